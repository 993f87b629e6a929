/*
 * Measures and paints a button whose label may wrap, so its height depends on its width.
 * labelLines is the single source of the line breaks: heightForWidth counts its lines and
 * paintButton draws them, which keeps the painted text in step with the measured height. A change
 * to the font, padding or line limit has to go through the shared helpers to preserve that.
 */
#include "TolvaneKit/components/ConsoleSecondaryButton.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/TextFit.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {
QFont secondaryLabelFont()
{
    return DesignFont::system(13, QFont::Medium);
}
constexpr int kSecondaryPadding = 12;
constexpr int kSecondaryMinimumHeight = 40;
constexpr qreal kSecondaryRadius = 10;
constexpr int kSecondaryVerticalTextMargin = 8;
} // namespace

ConsoleSecondaryButton::ConsoleSecondaryButton(const QString& text, std::optional<int> lineLimit, QWidget* parent)
    : DesignButton(parent)
    , m_lineLimit(lineLimit)
{
    setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Layouts consult heightForWidth only when the size policy carries this flag; without it a
    // narrow button would keep the height of its preferred width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double ConsoleSecondaryButton::opacity(bool enabled, bool pressed)
{
    if (pressed) return 0.72;
    return enabled ? 1.0 : 0.5;
}

QStringList ConsoleSecondaryButton::labelLines(int width) const
{
    // At widths of 24 or less the padding leaves nothing, so the wrap width is held at 1 instead
    // of going to zero or below.
    return TextFit::wrap(text(), secondaryLabelFont(), std::max(1, width - 2 * kSecondaryPadding), m_lineLimit);
}

QSize ConsoleSecondaryButton::sizeHint() const
{
    const QFontMetricsF metrics(secondaryLabelFont());
    qreal widest = 0;
    // Explicit line breaks are measured separately, so the longest single line sets the preferred
    // width, not the whole text run together.
    for (const QString& line : text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = int(std::ceil(widest)) + 2 * kSecondaryPadding;
    return {width, heightForWidth(width)};
}

QSize ConsoleSecondaryButton::minimumSizeHint() const
{
    // That is 44 wide, leaving 20 for text; a label that wraps at this width can need more height
    // than the 40 given here.
    return {2 * kSecondaryPadding + 20, kSecondaryMinimumHeight};
}

int ConsoleSecondaryButton::heightForWidth(int width) const
{
    const int lines = int(labelLines(width).size());
    return std::max(kSecondaryMinimumHeight, TextFit::linesHeight(secondaryLabelFont(), lines) + 2 * kSecondaryVerticalTextMargin);
}

void ConsoleSecondaryButton::paintButton(QPainter& painter)
{
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, kSecondaryRadius, kSecondaryRadius);
    painter.fillPath(shape, ConsolePalette::panel.resolve(this));
    // The border lies inside the bounds: the stroke is inset by half its width.
    painter.setPen(QPen(ConsolePalette::line.resolve(this), 1));
    // The corner radius shrinks by the same half point as the rectangle, so the border runs
    // parallel to the edge of the fill.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kSecondaryRadius - 0.5, kSecondaryRadius - 0.5);

    const QFont font = secondaryLabelFont();
    const QFontMetricsF metrics(font);
    const QStringList lines = labelLines(width());
    // Line spacing includes the leading, which the last line does not need. Three lines with
    // spacing 18 and leading 2 make a block of 52, which starts at 14 in a button 80 high.
    const qreal block = metrics.lineSpacing() * lines.size() - metrics.leading();
    qreal top = bounds.center().y() - block / 2;
    painter.setFont(font);
    painter.setPen(ConsolePalette::text.resolve(this));
    for (const QString& line : lines) {
        painter.drawText(QRectF(bounds.left() + kSecondaryPadding, top, bounds.width() - 2 * kSecondaryPadding, metrics.height()),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        // Steps by the full line spacing, the same measure the block height was built from, so the
        // text stays vertically centred.
        top += metrics.lineSpacing();
    }
}

} // namespace tolvane
