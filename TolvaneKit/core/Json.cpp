#include "TolvaneKit/core/Json.h"

#include "TolvaneKit/core/JsonBytes.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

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

void Path::appendTo(QString& out) const
{
    switch (m_kind) {
    case Kind::root: return;
    case Kind::text: out.append(*m_text); return;
    case Kind::index:
        if (m_parent) m_parent->appendTo(out);
        out.append(QLatin1Char('[')).append(QString::number(m_size)).append(QLatin1Char(']'));
        return;
    case Kind::utf16Key:
    case Kind::latin1Key:
    case Kind::utf8Key:
        if (m_parent) m_parent->appendTo(out);
        if (!out.isEmpty()) out.append(QLatin1Char('.'));
        if (m_kind == Kind::utf16Key) out.append(QStringView(static_cast<const QChar*>(m_data), m_size));
        else if (m_kind == Kind::latin1Key) out.append(QLatin1StringView(static_cast<const char*>(m_data), m_size));
        else out.append(QString::fromUtf8(static_cast<const char*>(m_data), m_size));
        return;
    }
}

QString Path::toString() const
{
    if (m_kind == Kind::text) return *m_text;
    QString out;
    appendTo(out);
    return out;
}

void fail(const QString& path, const QString& message)
{
    throw JsonError(path, message);
}

void fail(const Path& path, const QString& message)
{
    throw JsonError(path.toString(), message);
}

/// Qt's parser lets raw control characters through inside strings; JSON does
/// not. Outside strings, JSON allows only blanks (tab, LF, CR) below 0x20, and
/// Qt already refuses anything else there, so any byte below 0x20 that is not
/// one of those lies inside a string. Blanks inside strings need the string
/// walk, which runs only when the body holds a tab, LF or CR at all; the scan
/// for them takes machine words at a time. Returns the offset, or -1.
qsizetype rawControlCharacterInString(const QByteArray& bytes)
{
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    bool blanks = false;
    qsizetype i = 0;
    // Eight bytes at a time: a byte below 0x20 sets the high bit of (b - 0x20) & ~b.
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (((word - 0x20 * ones) & ~word & highs) == 0) continue;
        for (qsizetype k = i; k < i + 8; ++k) {
            const auto u = static_cast<unsigned char>(data[k]);
            if (u >= 0x20) continue;
            if (u != '\t' && u != '\n' && u != '\r') return k;
            blanks = true;
        }
    }
    for (; i < size; ++i) {
        const auto u = static_cast<unsigned char>(data[i]);
        if (u >= 0x20) continue;
        if (u != '\t' && u != '\n' && u != '\r') return i;
        blanks = true;
    }
    if (!blanks) return -1;
    bool inString = false;
    bool escaped = false;
    for (i = 0; i < size; ++i) {
        const char c = data[i];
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
            return i;
        }
    }
    return -1;
}

/// Qt's parser keeps a number whose double is exactly -2^63 as the integer
/// INT64_MIN, whatever its text: "-9223372036854775809" (below the int64
/// range) arrives as -9223372036854775808 and would pass the range check.
/// True when the bytes hold such a number in any form other than that exact
/// integer (a scan of every "-" followed by a digit; inside text the match is
/// only a false alarm that costs one more read).
static bool holdsNumberQtRoundsToInt64Min(const QByteArray& bytes)
{
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    constexpr std::string_view exactMin = "-9223372036854775808";
    for (const char* p = static_cast<const char*>(std::memchr(begin, '-', size_t(end - begin))); p;
         p = p + 1 < end ? static_cast<const char*>(std::memchr(p + 1, '-', size_t(end - p - 1))) : nullptr) {
        if (p + 1 >= end || p[1] < '0' || p[1] > '9') continue;
        const char* q = p + 1;
        while (q < end && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E' ||
                           ((*q == '+' || *q == '-') && (q[-1] == 'e' || q[-1] == 'E'))))
            ++q;
        const std::string_view token(p, size_t(q - p));
        if (token == exactMin) continue;
        double d = 0;
        const auto [rest, error] = std::from_chars(token.data(), token.data() + token.size(), d);
        if (error == std::errc() && d == -9223372036854775808.0) return true;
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
    if (error.error != QJsonParseError::NoError) {
        // The offset is counted in the caller's bytes, not the wrapped ones.
        const qsizetype at = std::clamp<qsizetype>(error.offset - 1, 0, bytes.size());
        fail(QString(), QStringLiteral("not valid JSON: %1 (at byte %2)").arg(error.errorString()).arg(at));
    }
    if (!doc.isArray() || doc.array().size() != 1)
        fail(QString(), QStringLiteral("not valid JSON: expected one value (at byte 0)"));
    if (const qsizetype at = rawControlCharacterInString(bytes); at >= 0)
        fail(QString(), QStringLiteral("not valid JSON: unescaped control character in text (at byte %1)").arg(at));
    if (holdsNumberQtRoundsToInt64Min(bytes)) {
        // Read again by the byte reader, which keeps a whole number only
        // when it fits int64 and makes every other number a double.
        // In a list, as above: the reader takes a scalar document only
        // through calls of its own.
        std::optional<QJsonValue> exact;
        if (!bytes::readDocument(wrapped, [&exact](BytesNode& root) { exact = root.value(); }) || !exact ||
            !exact->isArray() || exact->toArray().size() != 1)
            fail(QString(), QStringLiteral("not valid JSON: a number could not be read exactly (at byte 0)"));
        return exact->toArray().at(0);
    }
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

QString kindName(const QJsonValue& v)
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

static void expect(bool ok, const QJsonValue& v, const Path& path, const char* what)
{
    if (!ok) fail(path, QStringLiteral("expected %1, found %2").arg(QLatin1String(what), kindName(v)));
}

QString decodeStringAt(const QJsonValue& v, const Path& path)
{
    expect(v.isString(), v, path, "text");
    return v.toString();
}

bool decodeBoolAt(const QJsonValue& v, const Path& path)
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

qint64 decodeInt64At(const QJsonValue& v, const Path& path)
{
    expect(v.isDouble(), v, path, "a whole number");
    // Qt keeps integers that fit int64 exactly; everything else arrives as double.
    const QVariant variant = v.toVariant();
    if (variant.typeId() == QMetaType::LongLong) return variant.toLongLong();
    if (variant.typeId() == QMetaType::Int) return variant.toInt();
    // A double of -2^63 is what every whole number just below the int64 range
    // rounds to ("-9223372036854775809"); Qt's parser would keep such a number
    // as the integer INT64_MIN, so `parse` reads those documents again into
    // doubles. The integer -2^63 itself arrives as an integer above, so the
    // double is refused.
    const double d = v.toDouble();
    const auto whole = toInt64(d);
    if (!whole || d <= -9223372036854775808.0) fail(path, QStringLiteral("expected a whole number that fits 64 bits"));
    return *whole;
}

int decodeIntAt(const QJsonValue& v, const Path& path)
{
    const qint64 n = decodeInt64At(v, path);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(path, QStringLiteral("expected a whole number that fits 32 bits"));
    return static_cast<int>(n);
}

double decodeDoubleAt(const QJsonValue& v, const Path& path)
{
    expect(v.isDouble(), v, path, "a number");
    const double d = v.toDouble();
    if (!std::isfinite(d)) fail(path, QStringLiteral("expected a finite number"));
    return d;
}

QJsonObject decodeObjectAt(const QJsonValue& v, const Path& path)
{
    expect(v.isObject(), v, path, "an object");
    return v.toObject();
}

QJsonArray decodeArrayAt(const QJsonValue& v, const Path& path)
{
    expect(v.isArray(), v, path, "a list");
    return v.toArray();
}

QString decodeString(const QJsonValue& v, const QString& path) { return decodeStringAt(v, Path(path)); }
bool decodeBool(const QJsonValue& v, const QString& path) { return decodeBoolAt(v, Path(path)); }
qint64 decodeInt64(const QJsonValue& v, const QString& path) { return decodeInt64At(v, Path(path)); }
int decodeInt(const QJsonValue& v, const QString& path) { return decodeIntAt(v, Path(path)); }
double decodeDouble(const QJsonValue& v, const QString& path) { return decodeDoubleAt(v, Path(path)); }
QJsonObject decodeObject(const QJsonValue& v, const QString& path) { return decodeObjectAt(v, Path(path)); }
QJsonArray decodeArray(const QJsonValue& v, const QString& path) { return decodeArrayAt(v, Path(path)); }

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
