#include "TolvaneKit/components/rail/WorkingDot.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/animation/WorkingOpacityPulse.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace tolvane {

void WorkingDot::paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, qint64 wallMs, bool animate)
{
    const double side = std::min(rect.width(), rect.height());
    const QRectF dot(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QColor color = RedesignPalette::statusWorking.resolve(scheme);
    if (animate)
        color.setAlphaF(float(color.alphaF() * WorkingOpacityPulse::opacity(WorkingOpacityPulse::workingLowOpacity,
                                                                            WorkingOpacityPulse::workingDurationMs, wallMs)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(dot);
    painter.restore();
}

void WorkingWord::paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                        const QColor& tint, qint64 wallMs, bool shimmer, bool animate)
{
    painter.save();
    painter.setFont(font);
    if (shimmer && animate) {
        const double width = QFontMetricsF(font).horizontalAdvance(text);
        qint64 at = wallMs % shimmerPeriodMs;
        if (at < 0) at += shimmerPeriodMs;
        const double band = std::max(12.0, width * 0.35);
        const double centre = rect.left() - band + (width + 2 * band) * double(at) / double(shimmerPeriodMs);
        QLinearGradient gradient(centre - band, 0, centre + band, 0);
        QColor light = tint.lighter(165);
        gradient.setColorAt(0, tint);
        gradient.setColorAt(0.5, light);
        gradient.setColorAt(1, tint);
        painter.setPen(QPen(QBrush(gradient), 1));
    } else {
        painter.setPen(tint);
    }
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace tolvane
