#pragma once
// Reading records straight from the bytes of a document (simdjson's
// on-demand reader): the hot answers (conversation pages and stream events,
// session lists and search answers, machine lists) are read without building
// a QJsonDocument first. Records read through `json::BytesNode` with the same
// member table as their QJsonValue form (see core/JsonNodes.h).
//
// `json::bytes::decode<T>(bytes)` is the entry point. When the byte read
// fails for any reason (bytes that are not JSON, a member of the wrong kind,
// text after the document), the same bytes are read once more through
// json::parse and the value form, which names the fault exactly as it always
// has ("not valid JSON: … (at byte 12)", "events[3].at: expected text, found
// a number"). Failures are rare, so this costs nothing on the good path and
// keeps every error text the same.
//
// Include only from the .cpp files of records that read bytes: the simdjson
// header is large.

#include "TolvaneKit/core/JsonNodes.h"

// The reader's development checks assert on documents nested deeper than its
// depth table (they are on in unoptimised builds); the reader itself needs no
// table to pass over deep members, so they stay off in every build.
#ifndef SIMDJSON_DEVELOPMENT_CHECKS
#define SIMDJSON_DEVELOPMENT_CHECKS 0
#endif
#include <simdjson.h>

#include <QtCore/QByteArray>

namespace tolvane::json {

namespace bytes {
/// Throws JsonError("", "not valid JSON: …") for a reader error.
[[noreturn]] void failRead(simdjson::error_code error);
/// A value as a QJsonValue, the way Qt's parser makes it (whole numbers that
/// fit int64 stay exact). Nesting deeper than json::kMaxDepth fails.
QJsonValue toQJsonValue(simdjson::ondemand::value value, const Path& path, int depth = 0);
} // namespace bytes

/// One value of a document being read, with its key path.
class BytesNode {
public:
    BytesNode(simdjson::ondemand::value value, const Path& path) : m_value(value), m_path(path) {}
    /// A node for a member that is not present.
    explicit BytesNode(const Path& path) : m_path(path), m_kind(NodeKind::absent) {}
    BytesNode(const BytesNode&) = delete;
    BytesNode& operator=(const BytesNode&) = delete;

    const Path& path() const { return m_path; }
    NodeKind kind()
    {
        if (m_kind) return *m_kind;
        simdjson::ondemand::json_type type;
        if (const auto error = m_value.type().get(type)) bytes::failRead(error);
        switch (type) {
        case simdjson::ondemand::json_type::array: m_kind = NodeKind::list; break;
        case simdjson::ondemand::json_type::object: m_kind = NodeKind::object; break;
        case simdjson::ondemand::json_type::number: m_kind = NodeKind::number; break;
        case simdjson::ondemand::json_type::string: m_kind = NodeKind::text; break;
        case simdjson::ondemand::json_type::boolean: m_kind = NodeKind::boolean; break;
        case simdjson::ondemand::json_type::null:
            // "nul" or "nullx" looks like null by its first letter; read it.
            bool isNull = false;
            if (const auto error = m_value.is_null().get(isNull)) bytes::failRead(error);
            if (!isNull) bytes::failRead(simdjson::N_ATOM_ERROR);
            m_kind = NodeKind::null;
            break;
        }
        return *m_kind;
    }
    bool isAbsentOrNull()
    {
        const NodeKind k = kind();
        return k == NodeKind::absent || k == NodeKind::null;
    }

    QString text()
    {
        expect(NodeKind::text, "text");
        std::string_view s;
        if (const auto error = m_value.get_string().get(s)) bytes::failRead(error);
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    bool boolean()
    {
        expect(NodeKind::boolean, "true or false");
        bool b = false;
        if (const auto error = m_value.get_bool().get(b)) bytes::failRead(error);
        return b;
    }
    qint64 int64();
    int int32();
    double number()
    {
        expect(NodeKind::number, "a number");
        double d = 0;
        if (const auto error = m_value.get_double().get(d)) bytes::failRead(error);
        if (!std::isfinite(d)) fail(m_path, QStringLiteral("expected a finite number"));
        return d;
    }
    std::optional<QString> lenientText()
    {
        if (kind() != NodeKind::text) return std::nullopt;
        return text();
    }
    std::optional<bool> lenientBool()
    {
        if (kind() != NodeKind::boolean) return std::nullopt;
        return boolean();
    }
    std::optional<double> anyNumber()
    {
        if (kind() != NodeKind::number) return std::nullopt;
        double d = 0;
        if (const auto error = m_value.get_double().get(d)) bytes::failRead(error);
        return d;
    }
    QJsonValue value()
    {
        if (kind() == NodeKind::absent) return QJsonValue(QJsonValue::Undefined);
        return bytes::toQJsonValue(m_value, m_path);
    }

    template <class F> void members(F&& f)
    {
        expect(NodeKind::object, "an object");
        simdjson::ondemand::object object;
        if (const auto error = m_value.get_object().get(object)) bytes::failRead(error);
        for (auto member : object) {
            simdjson::ondemand::field field;
            if (const auto error = std::move(member).get(field)) bytes::failRead(error);
            std::string_view key;
            if (const auto error = field.unescaped_key().get(key)) bytes::failRead(error);
            const Path at = m_path.utf8Key(key.data(), qsizetype(key.size()));
            BytesNode child(field.value(), at);
            f(Key(key), child);
        }
    }
    template <class F> void elements(F&& f)
    {
        elements(std::forward<F>(f), [](qsizetype) {});
    }
    /// `sized(count)` first: a pass over the list's structure, far cheaper
    /// than growing a long list one element at a time.
    template <class F, class S> void elements(F&& f, S&& sized)
    {
        expect(NodeKind::list, "a list");
        simdjson::ondemand::array array;
        if (const auto error = m_value.get_array().get(array)) bytes::failRead(error);
        size_t count = 0;
        if (const auto error = array.count_elements().get(count)) bytes::failRead(error);
        sized(qsizetype(count));
        qsizetype i = 0;
        for (auto element : array) {
            simdjson::ondemand::value value;
            if (const auto error = std::move(element).get(value)) bytes::failRead(error);
            const Path at = m_path.index(i++);
            BytesNode child(value, at);
            f(child);
        }
    }
    template <class F> void absent(QLatin1StringView key, F&& f) const
    {
        const Path at = m_path.key(key);
        BytesNode child(at);
        f(child);
    }

private:
    void expect(NodeKind wanted, const char* what)
    {
        const NodeKind found = kind();
        if (found != wanted) failKind(m_path, what, found);
    }

    simdjson::ondemand::value m_value;
    const Path& m_path;
    std::optional<NodeKind> m_kind;
};

namespace bytes {

/// Reads `bytes` with `read(rootNode)`. False when the bytes are not one
/// complete JSON document for the byte reader or `read` threw JsonError.
/// A JsonError thrown by `read` that is not about the bytes themselves goes
/// to `recordError` when given.
bool readDocument(const QByteArray& bytes, const std::function<void(BytesNode&)>& read,
                  std::optional<JsonError>* recordError = nullptr);

/// `T::readNode` over the bytes; on any failure the value form reads them and
/// names the fault (see the top of this file).
template <class T> T decode(const QByteArray& bytes)
{
    std::optional<T> out;
    std::optional<JsonError> recordError;
    // The record is read straight into `out` (no move of a finished record).
    struct ReadRecord {
        BytesNode& root;
        operator T() const { return T::template readNode<BytesNode>(root); }
    };
    if (readDocument(bytes, [&](BytesNode& root) { out.emplace(ReadRecord{root}); }, &recordError))
        return std::move(*out);
    const QJsonValue value = json::parse(bytes);
    T read = readValueNode<T>(value, Path());
    // The value form cannot see what the bytes showed (a whole number past
    // the int64 range arrives there already rounded into it).
    if (recordError) throw *recordError;
    return read;
}

} // namespace bytes
} // namespace tolvane::json
