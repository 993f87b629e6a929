/*
 * Measures text with a font's metrics and answers fonts, strings and heights; nothing is painted
 * here. The functions keep no state between calls, so a caller must paint with the same font it
 * measured, or with the one `fitLine` hands back. Heights count lines, not text, so the caller
 * passes the number of lines it wants room for.
 */
#include "TolvaneKit/components/TextFit.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvane::TextFit {

Line fitLine(const QString& text, const QFont& font, qreal width, qreal minimumScale)
{
    const QFontMetricsF metrics(font);
    const qreal natural = metrics.horizontalAdvance(text);
    // Empty text measures 0 and leaves here, which also keeps the division below from a zero
    // divisor.
    if (natural <= width || natural <= 0) return {font, text};
    QFont scaled = font;
    // Text 200 wide in a width of 150 with a minimum of 0.8 wants 0.75 and gets 0.8, so it is
    // still cut below.
    const qreal scale = std::max(minimumScale, width / natural);
    scaled.setPointSizeF(font.pointSizeF() * scale);
    const QFontMetricsF scaledMetrics(scaled);
    // Measured again because glyph widths need not shrink exactly in step with the point size.
    if (scaledMetrics.horizontalAdvance(text) <= width) return {scaled, text};
    return {scaled, scaledMetrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width))};
}

QStringList wrap(const QString& text, const QFont& font, qreal width, std::optional<int> maxLines)
{
    QStringList lines;
    QString prepared = text;
    // QTextLayout breaks at a line separator, not at a newline; swapping one character for one
    // keeps its offsets valid in `text`.
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const qreal lineWidth = std::max<qreal>(1, width);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        if (maxLines && lines.size() + 1 == *maxLines && line.textStart() + line.textLength() < prepared.size()) {
            // The last line takes all the remaining text, not just its own part, so the elision
            // has something to cut.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, lineWidth));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty()) lines.append(QString());
    return lines;
}

int linesHeight(const QFont& font, int lines)
{
    const QFontMetricsF metrics(font);
    // Leading counts only between lines: with spacing 16 and leading 2, three lines take 46.
    return int(std::ceil(metrics.lineSpacing() * std::max(1, lines) - metrics.leading()));
}

} // namespace tolvane::TextFit
