#include "TolvaneKit/telemetry/TelemetryText.h"

#include <QtCore/QTextBoundaryFinder>

namespace tolvane::TelemetryText {

namespace {

bool isPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80 || c.unicode() == u'\r') return false;
    return true;
}

} // namespace

qsizetype characterCount(const QString& text)
{
    // "\r\n" is one grapheme, so it takes the slow path with everything else.
    if (isPlainAscii(text)) return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString prefix(const QString& text, qsizetype limit)
{
    if (limit <= 0) return QString();
    // A character is at least one UTF-16 unit, so a short text needs no cut.
    if (text.size() <= limit) return text;
    if (isPlainAscii(text)) return text.left(limit);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

} // namespace tolvane::TelemetryText
