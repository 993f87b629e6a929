#pragma once
// Reading records straight from the bytes of a document (simdjson's
// on-demand reader): the hot answers (conversation pages and stream events,
// session lists and search answers, machine lists) are read without building
// a QJsonDocument first. Records read through `json::BytesNode` with the same
// member table as their QJsonValue form (see core/JsonNodes.h).
//
// `json::bytes::decode<T>(bytes)` is the entry point. When the byte read
// fails for any reason (bytes that are not JSON, a member of the wrong kind,
// text after the document, a key repeated in one object), the same bytes are
// read once more through json::parse and the value form, which decides: it
// names the fault exactly as it always has ("not valid JSON: … (at byte 12)",
// "events[3].at: expected text, found a number") or reads the record.
// Failures are rare, so this costs nothing on the good path.
//
// The one rule both readers follow: the byte reader accepts a document only
// when the value reader accepts it and reads the same record. So the byte
// reader checks everything the value reader's parser checks, members no
// table reads included (their syntax is walked, nothing is built), refuses
// raw control characters in text as json::parse does, and hands a document
// with a key repeated in one object to the value reader (where the last of
// repeated keys wins, as in Qt's parser).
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
#include <QtCore/QVarLengthArray>

#include <array>
#include <exception>
#include <string_view>

namespace tolvane::json {

/// The offset of a raw control character (below 0x20) inside text, or -1:
/// json::parse refuses those; the byte reader checks for them too.
qsizetype rawControlCharacterInString(const QByteArray& bytes);

namespace bytes {
/// Throws JsonError("", "not valid JSON: …") for a reader error.
[[noreturn]] void failRead(simdjson::error_code error);
/// A value as a QJsonValue, the way Qt's parser makes it (whole numbers that
/// fit int64 stay exact). Nesting deeper than json::kMaxDepth fails.
QJsonValue toQJsonValue(simdjson::ondemand::value value, const Path& path, int depth = 0);
/// Walks a value to its end, checking its syntax as Qt's parser would and
/// building nothing; throws BytesSyntaxError.
void checkSyntax(simdjson::ondemand::value value, int depth = 0);
/// A value's nesting in its document, counted so that it is never below the
/// number of lists and objects around it: a walk from there refuses at least
/// everything that nests deeper than the value reader allows.
inline int depthOf(simdjson::ondemand::value& value)
{
    return int(value.current_depth()) + 1;
}

/// The keys of one object so far: a key seen twice hands the document to the
/// value reader (throws BytesSyntaxError), where the last one wins. A 64-bit
/// filter keeps the exact comparison off the common path.
class RepeatedKeys {
public:
    void add(std::string_view key)
    {
        const quint64 bit = quint64(1) << (filterHash(key) & 63);
        if ((m_filter & bit) && seen(key)) repeated();
        m_filter |= bit;
        m_keys.push_back(key);
    }

private:
    static unsigned filterHash(std::string_view key)
    {
        if (key.empty()) return 0;
        return unsigned(key.size()) * 31u + unsigned(static_cast<unsigned char>(key.front())) * 7u +
               unsigned(static_cast<unsigned char>(key.back()));
    }
    bool seen(std::string_view key) const
    {
        for (const std::string_view k : m_keys)
            if (k == key) return true;
        return false;
    }
    [[noreturn]] static void repeated();

    quint64 m_filter = 0;
    QVarLengthArray<std::string_view, 32> m_keys;
};

/// Texts that recur across the records of one document (machine and CLI
/// keys and names, states, tag names): the first reading of each is kept
/// and later readings share it, one allocation per distinct text instead of
/// one per record. Only short texts, and only so many of them: a document of
/// unique texts costs a failed look-up each, nothing more. The keys are the
/// reader's unescaped texts, which stay put until its next document: a
/// thread's reader keeps one pool and clears it after each document.
class TextPool {
public:
    /// Forgets every text (only the slots in use are touched).
    void clear()
    {
        for (size_t i = 0; i < m_used; ++i) m_slots[m_order[i]] = Slot();
        m_used = 0;
    }
    QString take(std::string_view utf8)
    {
        if (utf8.size() > kMaxBytes) return fromUtf8(utf8);
        const size_t hash = hashOf(utf8);
        for (size_t probe = 0; probe < kSlots; ++probe) {
            Slot& slot = m_slots[(hash + probe) & (kSlots - 1)];
            if (!slot.filled) {
                QString text = fromUtf8(utf8);
                if (m_used < kMaxEntries) {
                    slot.key = utf8;
                    slot.text = text;
                    slot.filled = true;
                    m_order[m_used++] = (hash + probe) & (kSlots - 1);
                }
                return text;
            }
            if (slot.key == utf8) return slot.text;
        }
        return fromUtf8(utf8);
    }

private:
    static constexpr size_t kSlots = 64;      // a power of two
    static constexpr size_t kMaxEntries = 48; // leaves free slots, so a miss ends early
    static constexpr size_t kMaxBytes = 64;

    static QString fromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
    static size_t hashOf(std::string_view utf8)
    {
        size_t h = 1469598103934665603ull; // FNV-1a
        for (const char c : utf8) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h ^ (h >> 29);
    }

    struct Slot {
        std::string_view key;
        QString text;
        bool filled = false;
    };
    std::array<Slot, kSlots> m_slots;
    std::array<unsigned char, kMaxEntries> m_order{}; // the slots in use
    size_t m_used = 0;
};
} // namespace bytes

/// One value of a document being read, with its key path.
class BytesNode {
public:
    /// `pool` shares recurring texts across the document (see repeatedText);
    /// the children of a node share its pool.
    BytesNode(simdjson::ondemand::value value, const Path& path, bytes::TextPool* pool = nullptr)
        : m_value(value), m_path(path), m_pool(pool) {}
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
            m_consumed = true;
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
        m_consumed = true;
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    /// The same for a text many records of the document hold alike (a
    /// machine or CLI key, a state): equal texts share one string.
    QString repeatedText()
    {
        expect(NodeKind::text, "text");
        std::string_view s;
        if (const auto error = m_value.get_string().get(s)) bytes::failRead(error);
        m_consumed = true;
        if (m_pool) return m_pool->take(s);
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    bool boolean()
    {
        expect(NodeKind::boolean, "true or false");
        bool b = false;
        if (const auto error = m_value.get_bool().get(b)) bytes::failRead(error);
        m_consumed = true;
        return b;
    }
    qint64 int64();
    int int32();
    double number()
    {
        expect(NodeKind::number, "a number");
        double d = 0;
        if (const auto error = m_value.get_double().get(d)) bytes::failRead(error);
        m_consumed = true;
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
        // Qt's parser refuses a number past the double range.
        if (!std::isfinite(d)) bytes::failRead(simdjson::NUMBER_ERROR);
        m_consumed = true;
        return d;
    }
    QJsonValue value()
    {
        if (kind() == NodeKind::absent) return QJsonValue(QJsonValue::Undefined);
        m_consumed = true;
        return bytes::toQJsonValue(m_value, m_path, bytes::depthOf(m_value));
    }
    /// Checks the syntax of whatever of this value was not read (a member no
    /// table reads, a member of another kind than the one asked for), as the
    /// value reader's parser would: throws BytesSyntaxError.
    void checkUnread()
    {
        if (m_consumed || m_kind == NodeKind::absent) return;
        m_consumed = true;
        bytes::checkSyntax(m_value, bytes::depthOf(m_value));
    }

    template <class F> void members(F&& f)
    {
        expect(NodeKind::object, "an object");
        simdjson::ondemand::object object;
        if (const auto error = m_value.get_object().get(object)) bytes::failRead(error);
        m_consumed = true;
        bytes::RepeatedKeys keys;
        std::exception_ptr failure;
        for (auto member : object) {
            simdjson::ondemand::field field;
            if (const auto error = std::move(member).get(field)) bytes::failRead(error);
            std::string_view key;
            if (const auto error = field.unescaped_key().get(key)) bytes::failRead(error);
            keys.add(key);
            const Path at = m_path.utf8Key(key.data(), qsizetype(key.size()));
            BytesNode child(field.value(), at, m_pool);
            if (!failure) readChild(failure, [&] { f(Key(key), child); });
            child.checkUnread();
        }
        if (failure) std::rethrow_exception(failure);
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
        m_consumed = true;
        std::exception_ptr failure;
        size_t count = 0;
        if (const auto error = array.count_elements().get(count)) bytes::failRead(error);
        sized(qsizetype(count));
        qsizetype i = 0;
        for (auto element : array) {
            simdjson::ondemand::value value;
            if (const auto error = std::move(element).get(value)) bytes::failRead(error);
            const Path at = m_path.index(i++);
            BytesNode child(value, at, m_pool);
            if (!failure) readChild(failure, [&] { f(child); });
            child.checkUnread();
        }
        if (failure) std::rethrow_exception(failure);
    }
    template <class F> void absent(QLatin1StringView key, F&& f) const
    {
        const Path at = m_path.key(key);
        BytesNode child(at);
        f(child);
    }

private:
    /// Reads one member or element. A record error (not a syntax error) is
    /// kept, and the rest of the object or list is still walked for its
    /// syntax and repeated keys before it is thrown: a caller that passes
    /// over the failed part (a lossy list, a tolerant member) must not accept
    /// bytes the value reader refuses or reads otherwise.
    template <class Read> static void readChild(std::exception_ptr& failure, Read&& read)
    {
        try {
            read();
        } catch (const BytesSyntaxError&) {
            throw;
        } catch (const JsonError&) {
            failure = std::current_exception();
        }
    }

    void expect(NodeKind wanted, const char* what)
    {
        const NodeKind found = kind();
        if (found != wanted) failKind(m_path, what, found);
    }

    simdjson::ondemand::value m_value;
    const Path& m_path;
    bytes::TextPool* m_pool = nullptr;
    std::optional<NodeKind> m_kind;
    bool m_consumed = false; // read to its end (or checked by checkUnread)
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
    // The record is read straight into `out` (no move of a finished record).
    struct ReadRecord {
        BytesNode& root;
        operator T() const { return T::template readNode<BytesNode>(root); }
    };
    if (readDocument(bytes, [&](BytesNode& root) { out.emplace(ReadRecord{root}); })) return std::move(*out);
    // The value reader decides (see the top of this file).
    return readValueNode<T>(json::parse(bytes), Path());
}

} // namespace bytes
} // namespace tolvane::json
