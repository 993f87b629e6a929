/*
 * Answers from one optional status whether a small badge shows, and with what text, colour and
 * opacity, and draws it; without a status or a badge text it takes no width and paints nothing.
 */
#include "TolvaneKit/components/rail/ResumeBadge.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/TolvaneIconMap.h"

#include <QtGui/QPainter>

namespace tolvane {

bool ResumeBadge::isShown() const
{
    return status && status->badgeText().has_value();
}

QString ResumeBadge::help() const
{
    return isShown() ? *status->badgeText() : QString();
}

bool ResumeBadge::isFailed() const
{
    return status && status->state == ResumeOnRestartState::resumeFailed;
}

double ResumeBadge::opacity() const
{
    return status && status->state == ResumeOnRestartState::paused ? 0.5 : 1.0;
}

QColor ResumeBadge::color(ColorScheme scheme) const
{
    if (isFailed()) return scheme == ColorScheme::dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    return SystemColors::secondary.resolve(scheme);
}

void ResumeBadge::paint(QPainter& painter, const QRectF& rect, ColorScheme scheme) const
{
    if (!isShown()) return;
    painter.save();
    // Multiplies the opacity rather than replacing it, so a painter already at 0.8 draws a paused
    // badge at 0.4.
    painter.setOpacity(painter.opacity() * opacity());
    // Centres the 11-point square in the rectangle whatever its size: a width of 20 leaves 4.5 on
    // each side.
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    SymbolIcon::paint(painter, box, TolvaneIconMap::symbol(QStringLiteral("resume-on-restart")), color(scheme));
    painter.restore();
}

} // namespace tolvane
