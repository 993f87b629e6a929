#include "TolvaneKit/components/DPadRoamingBounds.h"

#include "TolvaneKit/components/DPadPlacement.h"

#include <algorithm>
#include <cmath>

namespace tolvane::DPadRoamingBounds {

namespace {
constexpr double kGap = 10;

QRectF padRect(QPointF center, QSizeF pad)
{
    return {center.x() - pad.width() / 2, center.y() - pad.height() / 2, pad.width(), pad.height()};
}
} // namespace

bool overlaps(const QRectF& a, const QRectF& b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

QRectF area(const QRectF& root, const QRectF& terminal, double safeBottom, std::optional<QRectF> keyboard)
{
    const double left = std::max(root.left(), terminal.left());
    const double right = std::min(root.right(), terminal.right());
    const double top = std::max(root.top(), terminal.top());
    double bottom = root.bottom() - std::max(0.0, safeBottom);
    if (keyboard && keyboard->bottom() >= root.bottom() - 1 && keyboard->width() >= 0.8 * root.width()
        && overlaps(*keyboard, root))
        bottom = std::min(bottom, keyboard->top());
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

QPointF clamp(QPointF point, const QRectF& area, QSizeF pad, std::optional<QRectF> avoiding)
{
    const DPadPlacement placement(area.size(), pad, kGap, 14, 0);
    const auto clamped = [&](QPointF p) { return area.topLeft() + placement.clamp(p - area.topLeft()); };
    const QPointF c = clamped(point);
    if (!avoiding || !overlaps(padRect(c, pad), *avoiding)) return c;

    const QRectF& obstacle = *avoiding;
    const QPointF candidates[] = {
        clamped({obstacle.left() - pad.width() / 2 - kGap, c.y()}),
        clamped({obstacle.right() + pad.width() / 2 + kGap, c.y()}),
        clamped({c.x(), obstacle.top() - pad.height() / 2 - kGap}),
        clamped({c.x(), obstacle.bottom() + pad.height() / 2 + kGap}),
    };
    std::optional<QPointF> best;
    double bestDistance = 0;
    for (const QPointF& candidate : candidates) {
        if (overlaps(padRect(candidate, pad), obstacle)) continue;
        const double distance = std::hypot(candidate.x() - point.x(), candidate.y() - point.y());
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best.value_or(c);
}

} // namespace tolvane::DPadRoamingBounds
