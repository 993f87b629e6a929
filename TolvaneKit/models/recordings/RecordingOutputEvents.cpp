#include "TolvaneKit/models/recordings/RecordingOutputEvents.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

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

} // namespace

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
    bool header = true;
    int position = 0;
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
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
        if (!document.isArray()) continue;
        const QJsonArray array = document.array();
        if (array.size() < 3) continue;
        const QJsonValue time = array.at(0);
        const QJsonValue code = array.at(1);
        const QJsonValue data = array.at(2);
        if (!time.isDouble() || !code.isString() || code.toString() != QLatin1String("o") || !data.isString()) continue;
        events.append(RecordingOutputEvent{id, time.toDouble(), cleaned(data.toString())});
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
