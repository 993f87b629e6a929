/*
 * Finds the tag under a point in one pass over the candidates, keeping the best one so far.
 */
#include "TolvaneKit/telemetry/TelemetryTagMatcher.h"

namespace tolvane::TelemetryTagMatcher {

std::optional<InteractionEvent::Target> resolve(QPointF point, const QList<TelemetryTagCandidate>& candidates)
{
    const TelemetryTagCandidate* best = nullptr;
    double bestArea = 0;
    for (const TelemetryTagCandidate& candidate : candidates) {
        const QRectF& frame = candidate.frameInWindow;
        if (!candidate.isVisible || frame.width() <= 0 || frame.height() <= 0 || !frame.contains(point)) continue;
        const double area = frame.width() * frame.height();
        // A 40 by 20 button (area 800) beats the 200 by 100 row around it (20000) in either list
        // order. Depth and then order count only when the areas are exactly equal; on a full tie
        // the earlier candidate stays.
        const bool better = !best || area < bestArea || (area == bestArea && candidate.depth > best->depth)
            || (area == bestArea && candidate.depth == best->depth && candidate.order > best->order);
        if (better) {
            best = &candidate;
            bestArea = area;
        }
    }
    if (!best) return std::nullopt;
    return best->tag.target();
}

} // namespace tolvane::TelemetryTagMatcher
