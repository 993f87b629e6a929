#pragma once
// The one JSON coding helper of the code base.
//
// Reading: `json::decode<T>(value, path)` converts one QJsonValue with exact
// type checks; `json::ObjectReader` reads members of an object with key paths
// for errors ("events[3].at: expected text"). Every failure throws
// `JsonError`; nothing here crashes on malformed input or silently defaults.
//
// Types of our own plug in with two members:
//   static Foo fromJson(const QJsonValue& value, const QString& path);
//   QJsonObject toJson() const;            // (or QJsonValue)
//
// Writing: `json::ObjectWriter` omits absent optionals (never null) and can
// keep member order (`toOrderedBytes`) where a request body needs it.

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tolvane {

/// A decoding failure with the key path of the offending value.
class JsonError : public std::runtime_error {
public:
    JsonError(QString path, QString message);
    const QString& path() const { return m_path; }
    const QString& message() const { return m_message; }
    /// "path: message", or the message alone when the path is empty.
    QString text() const;

private:
    QString m_path;
    QString m_message;
};

namespace json {

/// A key path that becomes text only when it is needed (when a read fails).
/// A path is a chain of parent links and key or index views on the stack of
/// the decoding calls: `Path child = parent.key(u"events");` costs no text.
/// Children point at their parent, so a child never outlives it (they are
/// made from named paths only, never from temporaries).
class Path {
public:
    Path() = default;
    /// A path already in text form (the root of a read, or a caller's path).
    /// The text must outlive the path.
    Path(const QString& text) : m_kind(Kind::text), m_text(&text) {}

    Path key(QStringView key) const& { return Path(this, Kind::utf16Key, key.data(), key.size()); }
    Path key(QLatin1StringView key) const& { return Path(this, Kind::latin1Key, key.data(), key.size()); }
    /// A key as UTF-8 bytes (as read straight from a document).
    Path utf8Key(const char* data, qsizetype size) const& { return Path(this, Kind::utf8Key, data, size); }
    Path index(qsizetype index) const& { return Path(this, index); }
    Path key(QStringView) const&& = delete;
    Path key(QLatin1StringView) const&& = delete;
    Path utf8Key(const char*, qsizetype) const&& = delete;
    Path index(qsizetype) const&& = delete;

    /// "events[3].at"; empty for the root.
    QString toString() const;
    bool isRoot() const { return m_kind == Kind::root || (m_kind == Kind::text && m_text->isEmpty()); }

private:
    enum class Kind : unsigned char { root, text, utf16Key, latin1Key, utf8Key, index };
    Path(const Path* parent, Kind kind, const void* data, qsizetype size)
        : m_parent(parent), m_kind(kind), m_data(data), m_size(size) {}
    Path(const Path* parent, qsizetype index) : m_parent(parent), m_kind(Kind::index), m_size(index) {}
    void appendTo(QString& out) const;

    const Path* m_parent = nullptr;
    Kind m_kind = Kind::root;
    const QString* m_text = nullptr;
    const void* m_data = nullptr;
    qsizetype m_size = 0;
};

/// Child key path: "a" + "b" -> "a.b"; "" + "b" -> "b".
QString keyPath(const QString& parent, QStringView key);
/// Element path: "events" + 3 -> "events[3]".
QString indexPath(const QString& parent, qsizetype index);

/// Parses bytes into a value. Throws JsonError("", "not valid JSON: ...").
QJsonValue parse(const QByteArray& bytes);
/// Parses bytes that must hold an object.
QJsonObject parseObject(const QByteArray& bytes);

/// Compact bytes of a value (scalars too).
QByteArray toBytes(const QJsonValue& value);

[[noreturn]] void fail(const QString& path, const QString& message);
[[noreturn]] void fail(const Path& path, const QString& message);

/// The kind of a value as error texts name it ("text", "a number", ...).
QString kindName(const QJsonValue& v);

// Exact scalar readers. The Path forms build the path's text only on failure.
QString decodeStringAt(const QJsonValue& v, const Path& path);
bool decodeBoolAt(const QJsonValue& v, const Path& path);
qint64 decodeInt64At(const QJsonValue& v, const Path& path);
int decodeIntAt(const QJsonValue& v, const Path& path);
double decodeDoubleAt(const QJsonValue& v, const Path& path);
QJsonObject decodeObjectAt(const QJsonValue& v, const Path& path);
QJsonArray decodeArrayAt(const QJsonValue& v, const Path& path);
QString decodeString(const QJsonValue& v, const QString& path);
bool decodeBool(const QJsonValue& v, const QString& path);
/// A whole number that fits int64 (an integral double in range is accepted;
/// a number that left the int64 range at either end fails, also one that
/// rounded to -2^63 on the way in).
qint64 decodeInt64(const QJsonValue& v, const QString& path);
/// A whole number that fits int32.
int decodeInt(const QJsonValue& v, const QString& path);
/// A finite number.
double decodeDouble(const QJsonValue& v, const QString& path);
QJsonObject decodeObject(const QJsonValue& v, const QString& path);
QJsonArray decodeArray(const QJsonValue& v, const QString& path);

/// Range-checked conversion of an outside double to int64: nullopt for NaN,
/// infinities, fractions (when `requireWhole`) and values outside int64.
std::optional<qint64> toInt64(double d, bool requireWhole = true);

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsList : std::false_type {};
template <class T> struct IsList<QList<T>> : std::true_type {};

class ValueNode;
/// Types that read themselves through a shared member table (see JsonNodes.h)
/// declare `template <class Node> static T readNode(Node&)`.
template <class T>
concept ReadsNodes = requires(ValueNode& node) { { T::template readNode<ValueNode>(node) } -> std::same_as<T>; };
namespace detail {
/// Runs `read(node, context)` on a ValueNode over `v` (core/JsonNodes.cpp), so
/// that this header needs only the node's name.
void withValueNode(const QJsonValue& v, const Path& path, void (*read)(ValueNode&, void*), void* context);
} // namespace detail
/// Reads a ReadsNodes type from a value. Defined here, beside its one
/// declaration, so every file that decodes such a type (also a list or an
/// optional of it) emits what it calls: an optimised build that inlines the
/// reader into its own file leaves no other file without it. `readNode` itself
/// is explicitly instantiated where it is defined.
template <class T> T readValueNode(const QJsonValue& v, const Path& path)
{
    std::optional<T> out;
    detail::withValueNode(
        v, path,
        [](ValueNode& node, void* into) {
            static_cast<std::optional<T>*>(into)->emplace(T::template readNode<ValueNode>(node));
        },
        &out);
    return std::move(*out);
}

/// The Path forms (`…At`) build the key path's text only on failure.
template <class T> T decodeAt(const QJsonValue& v, const Path& path);
template <class T> T decode(const QJsonValue& v, const QString& path) { return decodeAt<T>(v, Path(path)); }

template <class T> QList<T> decodeListAt(const QJsonValue& v, const Path& path)
{
    const QJsonArray array = decodeArrayAt(v, path);
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const Path element = path.index(i);
        out.append(decodeAt<T>(array.at(i), element));
    }
    return out;
}
template <class T> QList<T> decodeList(const QJsonValue& v, const QString& path) { return decodeListAt<T>(v, Path(path)); }

/// Lenient list: elements that fail to decode are skipped. A value that is not
/// a list at all still fails.
template <class T> QList<T> decodeLossyListAt(const QJsonValue& v, const Path& path)
{
    const QJsonArray array = decodeArrayAt(v, path);
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            const Path element = path.index(i);
            out.append(decodeAt<T>(array.at(i), element));
        } catch (const JsonError&) {
        }
    }
    return out;
}
template <class T> QList<T> decodeLossyList(const QJsonValue& v, const QString& path)
{
    return decodeLossyListAt<T>(v, Path(path));
}

template <class T> T decodeAt(const QJsonValue& v, const Path& path)
{
    if constexpr (std::is_same_v<T, QString>) return decodeStringAt(v, path);
    else if constexpr (std::is_same_v<T, bool>) return decodeBoolAt(v, path);
    else if constexpr (std::is_same_v<T, qint64>) return decodeInt64At(v, path);
    else if constexpr (std::is_same_v<T, int>) return decodeIntAt(v, path);
    else if constexpr (std::is_same_v<T, double>) return decodeDoubleAt(v, path);
    else if constexpr (std::is_same_v<T, QJsonObject>) return decodeObjectAt(v, path);
    else if constexpr (std::is_same_v<T, QJsonArray>) return decodeArrayAt(v, path);
    else if constexpr (std::is_same_v<T, QJsonValue>) return v;
    else if constexpr (std::is_same_v<T, QStringList>) {
        const QList<QString> list = decodeListAt<QString>(v, path);
        return QStringList(list);
    }
    else if constexpr (IsOptional<T>::value) {
        if (v.isNull() || v.isUndefined()) return T{};
        return T{decodeAt<typename T::value_type>(v, path)};
    }
    else if constexpr (IsList<T>::value) return decodeListAt<typename T::value_type>(v, path);
    else if constexpr (ReadsNodes<T>) return readValueNode<T>(v, path);
    else return T::fromJson(v, path.toString());
}

/// Reads the members of one JSON object, carrying the key path for errors.
class ObjectReader {
public:
    /// Throws when `value` is not an object.
    ObjectReader(const QJsonValue& value, QString path = {});
    explicit ObjectReader(QJsonObject object, QString path = {});

    const QJsonObject& object() const { return m_object; }
    const QString& path() const { return m_path; }
    QString pathOf(QStringView key) const { return keyPath(m_path, key); }

    /// Present and not null.
    bool has(QStringView key) const;
    /// Present (possibly null).
    bool contains(QStringView key) const { return m_object.contains(key); }
    QJsonValue raw(QStringView key) const { return m_object.value(key); }

    /// Must be present and not null.
    template <class T> T required(QStringView key) const
    {
        const QJsonValue v = m_object.value(key);
        const Path base(m_path);
        const Path at = base.key(key);
        if (v.isUndefined()) fail(at, QStringLiteral("missing"));
        if (v.isNull()) fail(at, QStringLiteral("is null"));
        return decodeAt<T>(v, at);
    }

    /// Absent or null gives nullopt; a present value of the wrong type fails.
    template <class T> std::optional<T> optional(QStringView key) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        const Path base(m_path);
        return decodeAt<T>(v, base.key(key));
    }

    /// Absent or null gives `fallback`; a present value of the wrong type fails.
    template <class T> T value(QStringView key, T fallback) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return fallback;
        const Path base(m_path);
        return decodeAt<T>(v, base.key(key));
    }

    /// Absent, null or of the wrong type gives `fallback` (tolerant reading).
    template <class T> T tolerant(QStringView key, T fallback) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return fallback;
        try {
            const Path base(m_path);
            return decodeAt<T>(v, base.key(key));
        } catch (const JsonError&) {
            return fallback;
        }
    }

    /// Lenient list member: absent or null gives an empty list, a value that is
    /// not a list fails, elements that fail are skipped.
    template <class T> QList<T> lossyList(QStringView key) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return {};
        const Path base(m_path);
        return decodeLossyListAt<T>(v, base.key(key));
    }

    /// Nested object reader for a required member.
    ObjectReader child(QStringView key) const;

private:
    QJsonObject m_object;
    QString m_path;
};

/// Builds a JSON object member by member. Keeps insertion order for
/// `toOrderedBytes()`; absent optionals are left out.
class ObjectWriter {
public:
    ObjectWriter& set(const QString& key, const QJsonValue& value);
    ObjectWriter& set(const QString& key, const ObjectWriter& nested);
    ObjectWriter& set(const QString& key, const char* text) { return set(key, QJsonValue(QString::fromUtf8(text))); }
    ObjectWriter& set(const QString& key, qint64 number) { return set(key, QJsonValue(number)); }
    ObjectWriter& set(const QString& key, int number) { return set(key, QJsonValue(number)); }
    ObjectWriter& set(const QString& key, bool flag) { return set(key, QJsonValue(flag)); }
    ObjectWriter& set(const QString& key, double number) { return set(key, QJsonValue(number)); }
    ObjectWriter& set(const QString& key, const QString& text) { return set(key, QJsonValue(text)); }

    template <class T> ObjectWriter& setOptional(const QString& key, const std::optional<T>& value)
    {
        if (value) set(key, encode(*value));
        return *this;
    }

    bool isEmpty() const { return m_members.isEmpty(); }
    bool contains(const QString& key) const;

    /// Keys sorted the way QJsonObject sorts them.
    QJsonObject toObject() const;
    /// Compact bytes with members in insertion order.
    QByteArray toOrderedBytes() const;

    template <class T> static QJsonValue encode(const T& value)
    {
        if constexpr (std::is_constructible_v<QJsonValue, T>) return QJsonValue(value);
        else if constexpr (IsList<T>::value) {
            QJsonArray a;
            for (const auto& e : value) a.append(encode(e));
            return a;
        }
        else return QJsonValue(value.toJson());
    }

private:
    struct Member {
        QString key;
        QJsonValue value;
        std::shared_ptr<ObjectWriter> nested;
    };
    QList<Member> m_members;
};

} // namespace json
} // namespace tolvane
