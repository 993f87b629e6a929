/*
 * Draws a status dot centred in the caller's rectangle, either as a flat circle or, for a pulsing
 * activity, through WorkingDot.
 */
#include "TolvaneKit/components/rail/SessionStatusDot.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/WorkingDot.h"

#include <QtGui/QPainter>

namespace tolvane {

// Leaves `pulses` at its default of false, so a dot made from a bare tint stays flat whatever the
// tint.
SessionStatusDot::SessionStatusDot(SessionActivity::Tint t, double s)
    : tint(t)
    , size(s)
{
}

SessionStatusDot::SessionStatusDot(const SessionActivity& activity, double s)
    : tint(activity.tint())
    , pulses(activity.pulses())
    , size(s)
{
}

QRectF SessionStatusDot::frame(const QRectF& rect) const
{
    return {rect.center().x() - size / 2, rect.center().y() - size / 2, size, size};
}

void SessionStatusDot::paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, qint64 wallMs, bool animate) const
{
    const QRectF box = frame(rect);
    // The working dot has its own colour, so `tint` has no effect here; wallMs and animate matter
    // to this branch alone.
    if (pulses) {
        WorkingDot::paint(painter, box, scheme, wallMs, animate);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(RedesignPalette::status(tint).resolve(scheme));
    painter.drawEllipse(box);
    painter.restore();
}

} // namespace tolvane
