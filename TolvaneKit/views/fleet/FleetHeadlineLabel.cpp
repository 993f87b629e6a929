/*
 * Fits the headline when it is painted: shown() runs fit() for the current contents width, so a
 * resize leaves no stored result to update. The size hint asks for the full, unscaled text, while
 * the minimum width of 0 lets a layout squeeze the label, which is when the shrinking starts.
 */
#include "TolvaneKit/views/fleet/FleetHeadlineLabel.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace tolvane {

FleetHeadlineLabel::FleetHeadlineLabel(const QString& text, const QFont& font, const DynamicColor& color, qreal minimumScale,
                                       QWidget* parent)
    : DesignLabel(text, font, color, parent)
    , m_minimumScale(minimumScale)
{
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

FleetHeadlineLabel::Fit FleetHeadlineLabel::fit(const QString& text, const QFont& font, qreal width, qreal minimumScale)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // Also keeps a zero advance, as for empty text, out of the division below.
    if (natural <= width || natural <= 0) return {font, text};
    QFont scaled = font;
    qreal scale = std::max(minimumScale, width / natural);
    // Needs a font sized in points; pointSizeF() is -1 for one sized in pixels.
    scaled.setPointSizeF(font.pointSizeF() * scale);
    // Hinted advances do not scale exactly with the size: a few small steps
    // further down, never below the minimum, before the text is cut.
    while (QFontMetricsF(scaled).horizontalAdvance(text) > width && scale > minimumScale) {
        scale = std::max(minimumScale, scale - 0.02);
        scaled.setPointSizeF(font.pointSizeF() * scale);
    }
    const QFontMetricsF metrics(scaled);
    if (metrics.horizontalAdvance(text) <= width) return {scaled, text};
    return {scaled, metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width))};
}

QSize FleetHeadlineLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + margins.left() + margins.right(),
            int(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
}

QSize FleetHeadlineLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void FleetHeadlineLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Fit line = shown();
    painter.setFont(line.font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, line.text);
}

} // namespace tolvane
