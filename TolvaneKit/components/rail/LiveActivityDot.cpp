/*
 * Chooses and draws a row's status dot. `look` reduces the row's flags to one look, which the
 * other functions take together with `active`. The working look is drawn by `WorkingDot`, while
 * the steady and calm looks share one call that differs only in whether it animates.
 */
#include "TolvaneKit/components/rail/LiveActivityDot.h"

#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/components/rail/WorkingDot.h"
#include "TolvaneKit/models/animation/WorkingOpacityPulse.h"

#include <QtGui/QPainter>

namespace tolvane {

LiveActivityDot::Look LiveActivityDot::look(bool pulses, bool calmPulse, bool reduceMotion)
{
    if (pulses && !calmPulse) return LiveActivityDot::Look::working;
    // Only the calm pulse yields to `reduceMotion`; a pulse that is not calm has already returned
    // as working.
    if (pulses && calmPulse && !reduceMotion) return LiveActivityDot::Look::calmPulse;
    return LiveActivityDot::Look::steady;
}

bool LiveActivityDot::moves(LiveActivityDot::Look look, bool active)
{
    return look != LiveActivityDot::Look::steady && active;
}

double LiveActivityDot::calmOpacity(LiveActivityDot::Look look, bool active, qint64 wallMs)
{
    if (look != LiveActivityDot::Look::calmPulse || !active) return 1;
    return WorkingLayers::opacityPulse(WorkingOpacityPulse::calmLowOpacity, WorkingOpacityPulse::calmDurationMs, wallMs);
}

void LiveActivityDot::paint(QPainter& painter, const QRectF& rect, const QColor& color, LiveActivityDot::Look look, bool active,
                            ColorScheme scheme, qint64 wallMs)
{
    // The size is fixed whatever `rect` measures: in a 20 by 20 rectangle at (0, 0) the dot starts
    // at (6.5, 6.5).
    const QRectF dot(rect.center().x() - LiveActivityDot::size / 2, rect.center().y() - LiveActivityDot::size / 2, LiveActivityDot::size, LiveActivityDot::size);
    if (look == LiveActivityDot::Look::working) {
        WorkingDot::paint(painter, dot, scheme, wallMs, active);
        return;
    }
    WorkingLayers::pulsingDot(painter, dot, color, WorkingOpacityPulse::calmLowOpacity, WorkingOpacityPulse::calmDurationMs,
                              wallMs, look == LiveActivityDot::Look::calmPulse && active);
}

} // namespace tolvane
