/*
 * Draws a thin progress bar and keeps its spoken description in step with the stored percent. The
 * widget paints through a static function that holds no state, so other painting code can draw the
 * same bar without a widget.
 */
#include "TolvaneKit/components/rail/RestartProgressBar.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace tolvane {

RestartProgressBar::RestartProgressBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("restart-progress-bar"));
    setAccessibleName(QStringLiteral("Restart progress"));
    setFixedHeight(height);
    // Goes through the setter so that the accessible description exists before the first real
    // value arrives.
    setPercent(0);
}

void RestartProgressBar::setPercent(int percent)
{
    m_percent = std::clamp(percent, 0, 100);
    setAccessibleDescription(QString::number(m_percent) + QStringLiteral(" percent"));
    update();
}

double RestartProgressBar::fillWidth(double trackWidth, int percent)
{
    // Clamps here too because `paint` passes its percent straight in: on a 200-wide track 45 gives
    // 90, and 130 gives 200, not 260.
    return trackWidth * std::clamp(percent, 0, 100) / 100.0;
}

void RestartProgressBar::paint(QPainter& painter, const QRectF& rect, int percent, const QColor& secondary)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor track = secondary;
    track.setAlphaF(0.25f);
    const double radius = rect.height() / 2;
    painter.setBrush(track);
    painter.drawRoundedRect(rect, radius, radius);
    painter.setBrush(QColor::fromRgbF(0.96f, 0.77f, 0.26f));
    painter.drawRoundedRect(QRectF(rect.left(), rect.top(), fillWidth(rect.width(), percent), rect.height()), radius, radius);
    painter.restore();
}

void RestartProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_percent, palette().color(QPalette::PlaceholderText));
}

} // namespace tolvane
