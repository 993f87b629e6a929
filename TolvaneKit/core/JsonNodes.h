#pragma once
// One member table per record type, read from either form of a document.
//
// A record that is read on a hot path declares
//   template <class Node> static Foo readNode(Node& node);
// and walks the object's members once, dispatching by key (absent optional
// keys cost nothing). The same function reads a `QJsonValue` (through
// `json::ValueNode`, below) and raw bytes (through `json::BytesNode` in
// core/JsonBytes.h), so the two forms share one table and one set of rules.
//
// Both node kinds offer the same reads; every failure throws JsonError with
// the node's key path, built as text only then:
//   kind(), isAbsentOrNull(), path()
//   text(), boolean(), int64(), int32(), number()   exact, like json::decode
//   repeatedText()  text() for a text many records hold alike (a machine
//                 key, a state): the byte reader shares equal ones
//   lenientText(), lenientBool()                    wrong kind gives none
//   members(f)    f(const Key&, Node& child) for each member, in order
//   elements(f)   f(Node& child) for each element, in order
//   elements(f, sized)  the same after sized(count) with the list's length
//                 (lists read into containers reserve their size first)
//   value()       the value as a QJsonValue (for records read the old way)
//   absent(key)   a node for a member that was not there (for required keys)

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLatin1StringView>
#include <QtCore/QStringList>

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace tolvane::json {

enum class NodeKind : unsigned char { absent, null, boolean, number, text, list, object };

/// The kind's name as error texts give it ("text", "a number", ...).
QString nodeKindName(NodeKind kind);

/// A member key as read: UTF-8 bytes from a document, or UTF-16 from a QJsonObject.
class Key {
public:
    explicit Key(std::string_view utf8) : m_utf8(utf8) {}
    explicit Key(QStringView utf16) : m_utf16(utf16), m_isUtf16(true) {}

    bool operator==(QLatin1StringView key) const
    {
        if (m_isUtf16) return m_utf16 == key;
        return qsizetype(m_utf8.size()) == key.size() && std::memcmp(m_utf8.data(), key.data(), m_utf8.size()) == 0;
    }
    QString toString() const
    {
        return m_isUtf16 ? m_utf16.toString() : QString::fromUtf8(m_utf8.data(), qsizetype(m_utf8.size()));
    }

private:
    std::string_view m_utf8;
    QStringView m_utf16;
    bool m_isUtf16 = false;
};

[[noreturn]] void failKind(const Path& path, const char* expected, NodeKind found);

/// Bytes that are not valid JSON, found while reading them: the whole read
/// fails, even where a member would be read tolerantly.
class BytesSyntaxError : public JsonError {
public:
    using JsonError::JsonError;
};

/// A QJsonValue with its key path.
class ValueNode {
public:
    ValueNode(QJsonValue value, const Path& path) : m_value(std::move(value)), m_path(path) {}
    ValueNode(const ValueNode&) = delete;
    ValueNode& operator=(const ValueNode&) = delete;

    const Path& path() const { return m_path; }
    NodeKind kind() const
    {
        switch (m_value.type()) {
        case QJsonValue::Null: return NodeKind::null;
        case QJsonValue::Bool: return NodeKind::boolean;
        case QJsonValue::Double: return NodeKind::number;
        case QJsonValue::String: return NodeKind::text;
        case QJsonValue::Array: return NodeKind::list;
        case QJsonValue::Object: return NodeKind::object;
        case QJsonValue::Undefined: break;
        }
        return NodeKind::absent;
    }
    bool isAbsentOrNull() const { return m_value.isUndefined() || m_value.isNull(); }

    QString text() const { return decodeStringAt(m_value, m_path); }
    QString repeatedText() const { return text(); }
    bool boolean() const { return decodeBoolAt(m_value, m_path); }
    qint64 int64() const { return decodeInt64At(m_value, m_path); }
    int int32() const { return decodeIntAt(m_value, m_path); }
    double number() const { return decodeDoubleAt(m_value, m_path); }
    std::optional<QString> lenientText() const
    {
        if (m_value.isString()) return m_value.toString();
        return std::nullopt;
    }
    std::optional<bool> lenientBool() const
    {
        if (m_value.isBool()) return m_value.toBool();
        return std::nullopt;
    }
    /// A number as a double (finite or not); none for any other kind.
    std::optional<double> anyNumber() const
    {
        if (m_value.isDouble()) return m_value.toDouble();
        return std::nullopt;
    }
    QJsonValue value() const { return m_value; }

    template <class F> void members(F&& f) const
    {
        const QJsonObject object = decodeObjectAt(m_value, m_path);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString key = it.key();
            const Path at = m_path.key(QStringView(key));
            ValueNode child(it.value(), at);
            f(Key(QStringView(key)), child);
        }
    }
    template <class F> void elements(F&& f) const
    {
        elements(std::forward<F>(f), [](qsizetype) {});
    }
    template <class F, class S> void elements(F&& f, S&& sized) const
    {
        const QJsonArray array = decodeArrayAt(m_value, m_path);
        sized(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const Path at = m_path.index(i);
            ValueNode child(array.at(i), at);
            f(child);
        }
    }
    /// Calls `f(absentNode)` for a member that was not present.
    template <class F> void absent(QLatin1StringView key, F&& f) const
    {
        const Path at = m_path.key(key);
        ValueNode child(QJsonValue(QJsonValue::Undefined), at);
        f(child);
    }

private:
    QJsonValue m_value;
    const Path& m_path;
};

template <class T, class Node> T read(Node& node);

/// Converts to the value read from a node: a list's `emplaceBack` builds the
/// element straight in the list's storage (no move of a finished record).
template <class T, class Node> struct ReadInPlace {
    Node& node;
    operator T() const { return read<T>(node); }
};

/// Reads one value of type T from a node, by the rules of json::decode.
template <class T, class Node> T read(Node& node)
{
    if constexpr (std::is_same_v<T, QString>) return node.text();
    else if constexpr (std::is_same_v<T, bool>) return node.boolean();
    else if constexpr (std::is_same_v<T, qint64>) return node.int64();
    else if constexpr (std::is_same_v<T, int>) return node.int32();
    else if constexpr (std::is_same_v<T, double>) return node.number();
    else if constexpr (std::is_same_v<T, QJsonValue>) return node.value();
    else if constexpr (std::is_same_v<T, QJsonObject>) return decodeObjectAt(node.value(), node.path());
    else if constexpr (std::is_same_v<T, QJsonArray>) return decodeArrayAt(node.value(), node.path());
    else if constexpr (std::is_same_v<T, QStringList> || IsList<T>::value) {
        T out;
        using Element = typename T::value_type;
        node.elements(
            [&](auto& element) {
                out.emplaceBack(ReadInPlace<Element, std::remove_reference_t<decltype(element)>>{element});
            },
            [&](qsizetype count) { out.reserve(count); });
        return out;
    }
    else if constexpr (IsOptional<T>::value) {
        if (node.isAbsentOrNull()) return T{};
        return T{read<typename T::value_type>(node)};
    }
    else if constexpr (ReadsNodes<T>) return T::template readNode<Node>(node);
    else return T::fromJson(node.value(), node.path().toString());
}

/// A required member's node: missing -> "missing", null -> "is null".
template <class Node> void requirePresent(Node& node)
{
    if (node.kind() == NodeKind::absent) fail(node.path(), QStringLiteral("missing"));
    if (node.kind() == NodeKind::null) fail(node.path(), QStringLiteral("is null"));
}

/// ObjectReader::required: must be present and not null.
template <class T, class Node> T required(Node& node)
{
    requirePresent(node);
    return read<T>(node);
}

/// ObjectReader::optional: absent or null gives none; a wrong kind fails.
template <class T, class Node> std::optional<T> optional(Node& node)
{
    if (node.isAbsentOrNull()) return std::nullopt;
    return read<T>(node);
}

/// ObjectReader::tolerant: absent, null or unreadable gives `fallback`.
template <class T, class Node> T tolerant(Node& node, T fallback)
{
    if (node.isAbsentOrNull()) return fallback;
    try {
        return read<T>(node);
    } catch (const BytesSyntaxError&) {
        throw;
    } catch (const JsonError&) {
        return fallback;
    }
}

/// ObjectReader::lossyList: absent or null gives an empty list, another kind
/// fails, elements that fail are skipped.
template <class T, class Node> QList<T> lossyList(Node& node)
{
    QList<T> out;
    if (node.isAbsentOrNull()) return out;
    node.elements(
        [&](auto& element) {
            try {
                out.emplaceBack(ReadInPlace<T, std::remove_reference_t<decltype(element)>>{element});
            } catch (const BytesSyntaxError&) {
                throw;
            } catch (const JsonError&) {
            }
        },
        [&](qsizetype count) { out.reserve(count); });
    return out;
}

/// An optional text member that stands in for another key when that one is
/// absent or null: read during the walk, but a wrong kind fails only if the
/// alias is then needed (`take`).
class AliasText {
public:
    template <class Node> void read(Node& node)
    {
        if (node.isAbsentOrNull()) return;
        try {
            m_text = node.text();
        } catch (const BytesSyntaxError&) {
            throw;
        } catch (const JsonError& error) {
            m_error = error;
        }
    }
    std::optional<QString> take() const
    {
        if (m_error) throw *m_error;
        return m_text;
    }

private:
    std::optional<QString> m_text;
    std::optional<JsonError> m_error;
};

/// An optional text member: absent or null gives none, another kind fails.
template <class Node> std::optional<QString> optionalText(Node& node)
{
    if (node.isAbsentOrNull()) return std::nullopt;
    return node.text();
}

} // namespace tolvane::json
