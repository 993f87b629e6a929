#include "TolvaneKit/models/recordings/RecordingOutputEvents.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <charconv>
#include <cmath>

namespace tolvane::RecordingOutputEvents {

namespace {

constexpr char16_t recordingEsc = 0x1B;
constexpr char16_t recordingBel = 0x07;

bool recordingAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool recordingAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

/// Length of a colour or cursor sequence at `i` (ESC "[" [0-9;?]* letter), or 0.
qsizetype recordingCsiAt(QStringView s, qsizetype i)
{
    if (i + 1 >= s.size() || s[i + 1] != u'[') return 0;
    qsizetype j = i + 2;
    while (j < s.size() && (recordingAsciiDigit(s[j].unicode()) || s[j] == u';' || s[j] == u'?')) ++j;
    if (j < s.size() && recordingAsciiLetter(s[j].unicode())) return j + 1 - i;
    return 0;
}

/// Length of a title sequence at `i` (ESC "]" anything but BEL, then BEL), or 0.
qsizetype recordingOscAt(QStringView s, qsizetype i)
{
    if (i + 1 >= s.size() || s[i + 1] != u']') return 0;
    for (qsizetype j = i + 2; j < s.size(); ++j)
        if (s[j] == recordingBel) return j + 1 - i;
    return 0;
}

/// Length of a keypad or charset switch at `i` (ESC one of "=>()" and at most one letter or digit), or 0.
qsizetype recordingSwitchAt(QStringView s, qsizetype i)
{
    if (i + 1 >= s.size()) return 0;
    const char16_t c = s[i + 1].unicode();
    if (c != u'=' && c != u'>' && c != u'(' && c != u')') return 0;
    if (i + 2 < s.size() && (recordingAsciiLetter(s[i + 2].unicode()) || recordingAsciiDigit(s[i + 2].unicode()))) return 3;
    return 2;
}

/// One left-to-right pass removing every match of `matchAt`, then every CR
/// (the same as a global regular-expression replacement: matches do not overlap).
QString recordingRemovePass(const QString& in, qsizetype (*matchAt)(QStringView, qsizetype))
{
    QString out;
    out.reserve(in.size());
    const QStringView s(in);
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] == recordingEsc) {
            if (const qsizetype length = matchAt(s, i)) {
                i += length;
                continue;
            }
        }
        out.append(s[i]);
        ++i;
    }
    out.remove(QLatin1Char('\r'));
    return out;
}

/// What the direct reader made of a line.
enum class RecordingLine { event, otherCode, unsure };

bool recordingJsonSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

/// One JSON string at `i` (at its opening quote) into `out`; false when it
/// is not one the direct reader is sure of (a raw control character, a bad
/// or surrogate escape, no closing quote).
bool recordingJsonString(QStringView s, qsizetype& i, QString& out)
{
    if (i >= s.size() || s[i] != u'"') return false;
    ++i;
    out.resize(0); // keeps the buffer of the line before
    qsizetype run = i;
    while (i < s.size()) {
        const char16_t c = s[i].unicode();
        if (c == u'"') {
            out.append(s.mid(run, i - run));
            ++i;
            return true;
        }
        if (c < 0x20) return false;
        if (QChar::isHighSurrogate(c)) {
            // A pair reads the same on both roads; a lone half is left to the JSON reader.
            if (i + 1 >= s.size() || !QChar::isLowSurrogate(s[i + 1].unicode())) return false;
            i += 2;
            continue;
        }
        if (QChar::isLowSurrogate(c)) return false;
        if (c != u'\\') {
            ++i;
            continue;
        }
        out.append(s.mid(run, i - run));
        if (i + 1 >= s.size()) return false;
        const char16_t e = s[i + 1].unicode();
        i += 2;
        switch (e) {
        case u'"': out.append(QChar(u'"')); break;
        case u'\\': out.append(QChar(u'\\')); break;
        case u'/': out.append(QChar(u'/')); break;
        case u'b': out.append(QChar(0x08)); break;
        case u'f': out.append(QChar(0x0C)); break;
        case u'n': out.append(QChar(u'\n')); break;
        case u'r': out.append(QChar(u'\r')); break;
        case u't': out.append(QChar(u'\t')); break;
        case u'u': {
            if (i + 4 > s.size()) return false;
            uint unit = 0;
            for (qsizetype k = i; k < i + 4; ++k) {
                const char16_t h = s[k].unicode();
                const int nibble = h >= u'0' && h <= u'9' ? h - u'0'
                                   : h >= u'a' && h <= u'f' ? h - u'a' + 10
                                   : h >= u'A' && h <= u'F' ? h - u'A' + 10
                                                            : -1;
                if (nibble < 0) return false;
                unit = unit * 16 + uint(nibble);
            }
            if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) return false;
            out.append(QChar(char16_t(unit)));
            i += 4;
            break;
        }
        default: return false;
        }
        run = i;
    }
    return false;
}

/// A JSON number at `i` without an exponent and with at most 15 digits
/// (one that reads the same by any correct reader); false otherwise.
bool recordingJsonNumber(QStringView s, qsizetype& i, double& value)
{
    const qsizetype start = i;
    if (i < s.size() && s[i] == u'-') ++i;
    const qsizetype intStart = i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    qsizetype digits = i - intStart;
    if (digits == 0 || (digits > 1 && s[intStart] == u'0')) return false;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
        if (i == fracStart) return false;
        digits += i - fracStart;
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) return false;
    if (digits > 15) return false;
    // At most 15 digits, a sign and a point: ASCII into a small buffer, read
    // with the standard's correctly rounded reader (no locale on the way).
    char ascii[20];
    const qsizetype length = i - start;
    for (qsizetype k = 0; k < length; ++k) ascii[k] = char(s[start + k].unicode());
    const std::from_chars_result read = std::from_chars(ascii, ascii + length, value);
    return read.ec == std::errc() && read.ptr == ascii + length;
}

/// The common event line, `[number, "code", "data"]`, read without building
/// a JSON document; anything else (another shape, a fourth element, an
/// exponent, an escape it is unsure of) is left to the JSON reader.
RecordingLine recordingDirectLine(QStringView s, double& time, QString& code, QString& data)
{
    qsizetype i = 0;
    const auto skip = [&] {
        while (i < s.size() && recordingJsonSpace(s[i])) ++i;
    };
    const auto expect = [&](char16_t c) {
        skip();
        if (i >= s.size() || s[i] != c) return false;
        ++i;
        skip();
        return true;
    };
    if (!expect(u'[')) return RecordingLine::unsure;
    if (!recordingJsonNumber(s, i, time)) return RecordingLine::unsure;
    if (!expect(u',') || !recordingJsonString(s, i, code)) return RecordingLine::unsure;
    if (!expect(u',') || !recordingJsonString(s, i, data)) return RecordingLine::unsure;
    if (!expect(u']') || i != s.size()) return RecordingLine::unsure;
    return code.size() == 1 && code.at(0) == u'o' ? RecordingLine::event : RecordingLine::otherCode;
}

} // namespace

std::optional<RecordingOutputEvent> fromLine(QStringView line, int id)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    if (!document.isArray()) return std::nullopt;
    const QJsonArray array = document.array();
    if (array.size() < 3) return std::nullopt;
    const QJsonValue time = array.at(0);
    const QJsonValue code = array.at(1);
    const QJsonValue data = array.at(2);
    if (!time.isDouble() || !code.isString() || !data.isString() || code.toString() != QLatin1String("o")) return std::nullopt;
    return RecordingOutputEvent{id, time.toDouble(), cleaned(data.toString())};
}

QString cleaned(const QString& data)
{
    if (!data.contains(QChar(recordingEsc))) {
        if (!data.contains(QLatin1Char('\r'))) return data;
        QString text = data;
        text.remove(QLatin1Char('\r'));
        return text;
    }
    QString text = recordingRemovePass(data, recordingCsiAt);
    text = recordingRemovePass(text, recordingOscAt);
    return recordingRemovePass(text, recordingSwitchAt);
}

QList<RecordingOutputEvent> fromText(const QString& text)
{
    QList<RecordingOutputEvent> events;
    const QStringView all(text);
    events.reserve(all.count(u'\n'));
    bool header = true;
    int position = 0;
    double time = 0;
    QString code;
    QString data;
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0) end = all.size();
        QStringView line = all.mid(start, end - start);
        start = end + 1;
        // A CR LF file reads like an LF file: its blank lines stay blank.
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        if (header) {
            header = false;
            continue;
        }
        const int id = position++;
        switch (recordingDirectLine(line, time, code, data)) {
        case RecordingLine::event: events.append(RecordingOutputEvent{id, time, cleaned(data)}); break;
        case RecordingLine::otherCode: break;
        case RecordingLine::unsure:
            if (std::optional<RecordingOutputEvent> event = fromLine(line, id)) events.append(std::move(*event));
            break;
        }
    }
    return events;
}

qint64 waitMs(double time, double next)
{
    const double gap = next - time;
    if (std::isnan(gap) || gap <= 0) return 0;
    return static_cast<qint64>(std::min(gap, 1.2) * 1000.0);
}

} // namespace tolvane::RecordingOutputEvents
