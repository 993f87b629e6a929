#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QVariant>

#include <cmath>
#include <limits>

namespace tolvane {

JsonError::JsonError(QString path, QString message)
    : std::runtime_error((path.isEmpty() ? message : path + QStringLiteral(": ") + message).toStdString())
    , m_path(std::move(path))
    , m_message(std::move(message))
{
}

QString JsonError::text() const
{
    return m_path.isEmpty() ? m_message : m_path + QStringLiteral(": ") + m_message;
}

namespace json {

QString keyPath(const QString& parent, QStringView key)
{
    if (parent.isEmpty()) return key.toString();
    return parent + QLatin1Char('.') + key.toString();
}

QString indexPath(const QString& parent, qsizetype index)
{
    return parent + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

void fail(const QString& path, const QString& message)
{
    throw JsonError(path, message);
}

/// Qt's parser lets raw control characters through inside strings; JSON does not.
static bool hasRawControlCharacterInString(const QByteArray& bytes)
{
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (!inString) {
            if (c == '"') inString = true;
            continue;
        }
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            inString = false;
        } else if (u < 0x20) {
            return true;
        }
    }
    return false;
}

QJsonValue parse(const QByteArray& bytes)
{
    // Wrap in an array so that scalar documents parse too.
    QJsonParseError error{};
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes).append(']');
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        fail(QString(), QStringLiteral("not valid JSON: ") +
                            (error.error != QJsonParseError::NoError ? error.errorString()
                                                                     : QStringLiteral("expected one value")));
    if (hasRawControlCharacterInString(bytes))
        fail(QString(), QStringLiteral("not valid JSON: unescaped control character in text"));
    return doc.array().at(0);
}

QJsonObject parseObject(const QByteArray& bytes)
{
    return decodeObject(parse(bytes), QString());
}

QByteArray toBytes(const QJsonValue& value)
{
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

static QString kindName(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("true or false");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: return QStringLiteral("nothing");
    }
    return QStringLiteral("something else");
}

static void expect(bool ok, const QJsonValue& v, const QString& path, const char* what)
{
    if (!ok) fail(path, QStringLiteral("expected %1, found %2").arg(QLatin1String(what), kindName(v)));
}

QString decodeString(const QJsonValue& v, const QString& path)
{
    expect(v.isString(), v, path, "text");
    return v.toString();
}

bool decodeBool(const QJsonValue& v, const QString& path)
{
    expect(v.isBool(), v, path, "true or false");
    return v.toBool();
}

std::optional<qint64> toInt64(double d, bool requireWhole)
{
    if (!std::isfinite(d)) return std::nullopt;
    if (requireWhole && std::trunc(d) != d) return std::nullopt;
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit || d < -limit) return std::nullopt;
    return static_cast<qint64>(d);
}

qint64 decodeInt64(const QJsonValue& v, const QString& path)
{
    expect(v.isDouble(), v, path, "a whole number");
    // Qt keeps integers that fit int64 exactly; everything else arrives as double.
    const QVariant variant = v.toVariant();
    if (variant.typeId() == QMetaType::LongLong) return variant.toLongLong();
    if (variant.typeId() == QMetaType::Int) return variant.toInt();
    const auto whole = toInt64(v.toDouble());
    if (!whole) fail(path, QStringLiteral("expected a whole number that fits 64 bits"));
    return *whole;
}

int decodeInt(const QJsonValue& v, const QString& path)
{
    const qint64 n = decodeInt64(v, path);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(path, QStringLiteral("expected a whole number that fits 32 bits"));
    return static_cast<int>(n);
}

double decodeDouble(const QJsonValue& v, const QString& path)
{
    expect(v.isDouble(), v, path, "a number");
    const double d = v.toDouble();
    if (!std::isfinite(d)) fail(path, QStringLiteral("expected a finite number"));
    return d;
}

QJsonObject decodeObject(const QJsonValue& v, const QString& path)
{
    expect(v.isObject(), v, path, "an object");
    return v.toObject();
}

QJsonArray decodeArray(const QJsonValue& v, const QString& path)
{
    expect(v.isArray(), v, path, "a list");
    return v.toArray();
}

ObjectReader::ObjectReader(const QJsonValue& value, QString path)
    : m_object(decodeObject(value, path))
    , m_path(std::move(path))
{
}

ObjectReader::ObjectReader(QJsonObject object, QString path)
    : m_object(std::move(object))
    , m_path(std::move(path))
{
}

bool ObjectReader::has(QStringView key) const
{
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

ObjectReader ObjectReader::child(QStringView key) const
{
    return ObjectReader(required<QJsonObject>(key), pathOf(key));
}

ObjectWriter& ObjectWriter::set(const QString& key, const QJsonValue& value)
{
    for (Member& m : m_members) {
        if (m.key == key) {
            m.value = value;
            m.nested.reset();
            return *this;
        }
    }
    m_members.append(Member{key, value, nullptr});
    return *this;
}

ObjectWriter& ObjectWriter::set(const QString& key, const ObjectWriter& nested)
{
    set(key, QJsonValue(nested.toObject()));
    for (Member& m : m_members)
        if (m.key == key) m.nested = std::make_shared<ObjectWriter>(nested);
    return *this;
}

bool ObjectWriter::contains(const QString& key) const
{
    for (const Member& m : m_members)
        if (m.key == key) return true;
    return false;
}

QJsonObject ObjectWriter::toObject() const
{
    QJsonObject o;
    for (const Member& m : m_members) o.insert(m.key, m.value);
    return o;
}

QByteArray ObjectWriter::toOrderedBytes() const
{
    QByteArray out;
    out.append('{');
    bool first = true;
    for (const Member& m : m_members) {
        if (!first) out.append(',');
        first = false;
        out.append(toBytes(QJsonValue(m.key)));
        out.append(':');
        out.append(m.nested ? m.nested->toOrderedBytes() : toBytes(m.value));
    }
    out.append('}');
    return out;
}

} // namespace json
} // namespace tolvane
