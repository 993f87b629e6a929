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

// Exact scalar readers.
QString decodeString(const QJsonValue& v, const QString& path);
bool decodeBool(const QJsonValue& v, const QString& path);
/// A whole number that fits int64 (an integral double in range is accepted).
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

template <class T> T decode(const QJsonValue& v, const QString& path);

template <class T> QList<T> decodeList(const QJsonValue& v, const QString& path)
{
    const QJsonArray array = decodeArray(v, path);
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        out.append(decode<T>(array.at(i), indexPath(path, i)));
    return out;
}

/// Lenient list: elements that fail to decode are skipped. A value that is not
/// a list at all still fails.
template <class T> QList<T> decodeLossyList(const QJsonValue& v, const QString& path)
{
    const QJsonArray array = decodeArray(v, path);
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            out.append(decode<T>(array.at(i), indexPath(path, i)));
        } catch (const JsonError&) {
        }
    }
    return out;
}

template <class T> T decode(const QJsonValue& v, const QString& path)
{
    if constexpr (std::is_same_v<T, QString>) return decodeString(v, path);
    else if constexpr (std::is_same_v<T, bool>) return decodeBool(v, path);
    else if constexpr (std::is_same_v<T, qint64>) return decodeInt64(v, path);
    else if constexpr (std::is_same_v<T, int>) return decodeInt(v, path);
    else if constexpr (std::is_same_v<T, double>) return decodeDouble(v, path);
    else if constexpr (std::is_same_v<T, QJsonObject>) return decodeObject(v, path);
    else if constexpr (std::is_same_v<T, QJsonArray>) return decodeArray(v, path);
    else if constexpr (std::is_same_v<T, QJsonValue>) return v;
    else if constexpr (std::is_same_v<T, QStringList>) {
        const QList<QString> list = decodeList<QString>(v, path);
        return QStringList(list);
    }
    else if constexpr (IsOptional<T>::value) {
        if (v.isNull() || v.isUndefined()) return T{};
        return T{decode<typename T::value_type>(v, path)};
    }
    else if constexpr (IsList<T>::value) return decodeList<typename T::value_type>(v, path);
    else return T::fromJson(v, path);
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
        if (v.isUndefined()) fail(pathOf(key), QStringLiteral("missing"));
        if (v.isNull()) fail(pathOf(key), QStringLiteral("is null"));
        return decode<T>(v, pathOf(key));
    }

    /// Absent or null gives nullopt; a present value of the wrong type fails.
    template <class T> std::optional<T> optional(QStringView key) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        return decode<T>(v, pathOf(key));
    }

    /// Absent or null gives `fallback`; a present value of the wrong type fails.
    template <class T> T value(QStringView key, T fallback) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return fallback;
        return decode<T>(v, pathOf(key));
    }

    /// Absent, null or of the wrong type gives `fallback` (tolerant reading).
    template <class T> T tolerant(QStringView key, T fallback) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return fallback;
        try {
            return decode<T>(v, pathOf(key));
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
        return decodeLossyList<T>(v, pathOf(key));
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
