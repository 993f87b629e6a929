/*
 * Turns recording metadata and asciicast text into plain values, and fetches the text of one
 * recording. The two parsers differ in strictness: `Asciicast::parse` skips what it cannot use,
 * while `Recording::fromJson` throws a `JsonError` naming the path of the field at fault.
 * `recordingCast` joins the steps: it builds the route, awaits the request, insists on valid UTF-8
 * and only then parses. The functions share no state.
 */
#include "TolvaneMac/terminal/Recording.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/recordings/RecordingRoute.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>

#include <cmath>

namespace tolvane {

namespace {

// JSON numbers arrive as doubles. The range is checked before the narrowing cast, so a width of
// 3000000000 gives nullopt instead of a wrapped int.
std::optional<int> integral(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const std::optional<qint64> whole = json::toInt64(value.toDouble());
    if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*whole);
}

} // namespace

Asciicast Asciicast::parse(const QString& text)
{
    Asciicast cast;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Empty text, or text of newlines alone, leaves no lines, and `first()` below needs one.
    if (lines.isEmpty()) return cast;
    const QJsonDocument header = QJsonDocument::fromJson(lines.first().toUtf8());
    // The first line is used up as the header even when it is not an object; the size then stays
    // at its defaults. Width and height are taken independently, so one can be missing without
    // losing the other.
    if (header.isObject()) {
        const QJsonObject object = header.object();
        if (const auto width = integral(object.value(QStringLiteral("width")))) cast.width = *width;
        if (const auto height = integral(object.value(QStringLiteral("height")))) cast.height = *height;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QJsonDocument line = QJsonDocument::fromJson(lines[i].toUtf8());
        if (!line.isArray()) continue;
        const QJsonArray array = line.array();
        if (array.size() < 3) continue;
        if (!array[0].isDouble()) continue;
        // Only output events are kept: `[1.5, "o", "hi"]` becomes time 1.5 with data "hi", while a
        // line of another kind is dropped. Events stay in file order and are not sorted by time.
        if (!array[1].isString() || array[1].toString() != QStringLiteral("o")) continue;
        if (!array[2].isString()) continue;
        const double time = array[0].toDouble();
        if (!std::isfinite(time)) continue;
        cast.events.append(Event{time, array[2].toString()});
    }
    return cast;
}

double Asciicast::recordedSeconds() const
{
    if (events.isEmpty()) return 0;
    // Times 2.0 and 64.5 give 62.5. The clamp covers a last event stamped earlier than the first.
    return std::max(events.last().time - events.first().time, 0.0);
}

QString Recording::shortName() const
{
    QString base = file;
    if (base.endsWith(QStringLiteral(".cast"))) base.chop(5);
    // Only the last two pieces matter, so the leading name may itself hold dashes:
    // "build-server-20261217-083015" splits into build, server, 20261217 and 083015. A name that
    // does not fit is returned whole, less its ".cast".
    const QStringList pieces = base.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() < 2) return base;
    const QString& date = pieces[pieces.size() - 2];
    const QString& time = pieces.last();
    // Characters are counted as the owner sees them (code points).
    const QList<uint> dateChars = date.toUcs4();
    const QList<uint> timeChars = time.toUcs4();
    // These exact lengths keep the fixed offsets of the slices below inside the lists.
    if (dateChars.size() != 8 || timeChars.size() != 6) return base;
    // The three tests together accept every Unicode number category, not just the ASCII digits.
    for (const uint c : dateChars)
        if (!QChar::isDigit(c) && QChar::category(c) != QChar::Number_Letter && QChar::category(c) != QChar::Number_Other)
            return base;
    const auto part = [](const QList<uint>& chars, int from, int count) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + from), count);
    };
    // The last two characters of the time are left out, so 083015 shows as 08:30.
    return part(dateChars, 0, 4) + QLatin1Char('-') + part(dateChars, 4, 2) + QLatin1Char('-') + part(dateChars, 6, 2) +
           QLatin1Char(' ') + part(timeChars, 0, 2) + QLatin1Char(':') + part(timeChars, 2, 2);
}

Recording Recording::fromJson(const QJsonValue& value, const QString& path)
{
    if (!value.isObject()) throw JsonError(path, QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    const QJsonValue file = object.value(QStringLiteral("file"));
    if (!file.isString()) throw JsonError(path + QStringLiteral(".file"), QStringLiteral("expected a string"));
    Recording recording;
    recording.file = file.toString();
    const QJsonValue size = object.value(QStringLiteral("size"));
    // A missing key and an explicit null both leave the optional empty; any other value of the
    // wrong type throws.
    if (!size.isUndefined() && !size.isNull()) {
        const std::optional<qint64> bytes = size.isDouble() ? json::toInt64(size.toDouble()) : std::nullopt;
        if (!bytes) throw JsonError(path + QStringLiteral(".size"), QStringLiteral("expected an integer"));
        recording.size = *bytes;
    }
    const QJsonValue modified = object.value(QStringLiteral("modified"));
    if (!modified.isUndefined() && !modified.isNull()) {
        if (!modified.isString()) throw JsonError(path + QStringLiteral(".modified"), QStringLiteral("expected a string"));
        recording.modified = modified.toString();
    }
    return recording;
}

// Covers the same fields as the defaulted `operator==`, so equal recordings hash alike. Mixing in
// `has_value()` separates an absent size from a size of 0.
size_t qHash(const Recording& recording, size_t seed)
{
    seed = ::qHash(recording.file, seed);
    seed = ::qHash(recording.size.has_value(), seed);
    if (recording.size) seed = ::qHash(*recording.size, seed);
    seed = ::qHash(recording.modified.has_value(), seed);
    if (recording.modified) seed = ::qHash(*recording.modified, seed);
    return seed;
}

namespace RecordingAPI {

QString castPath(const QString& file)
{
    return RecordingRoute::content(file).path();
}

QCoro::Task<Asciicast> recordingCast(QString file)
{
    const QString path = castPath(file);
    QCoro::Task<QByteArray> request = FleetAPI::request(path, QByteArrayLiteral("GET"), std::nullopt, fetchTimeoutSeconds);
    const QByteArray body = co_await request;
    // Stateless makes a character cut off at the end of the body an error, rather than a remainder
    // held back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // `decode` converts lazily, so the result must become a QString here, before `hasError()` is
    // asked.
    const QString text = decoder.decode(body);
    if (decoder.hasError()) {
        const FleetError error = FleetError::http(200, QString::fromUtf8(notTextBody));
        throw error;
    }
    co_return Asciicast::parse(text);
}

} // namespace RecordingAPI
} // namespace tolvane
