/*
 * Keeps a pointer as a fraction of the page, so the stored value does not depend on zoom or
 * viewport size. A move turns the fraction into viewport points, adds the amplified delta, then
 * converts back and limits the result. visiblePoint does the first conversion alone.
 */
#include "TolvaneKit/models/computer/ComputerPointerState.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

double pointerUnit(double value)
{
    // NaN fails the comparison and becomes 0, so this never returns NaN.
    return value > 0 ? std::min(value, 1.0) : 0.0;
}

} // namespace

ComputerPointerState::ComputerPointerState(const QPointF& at)
    : position(pointerUnit(at.x()), pointerUnit(at.y()))
{
}

QPointF ComputerPointerState::move(const QPointF& delta, const ComputerZoomState& zoom, const QSizeF& viewport)
{
    const double w = viewport.width();
    const double h = viewport.height();
    const double s = zoom.scale;
    if (!(w > 0) || !(h > 0) || !(s > 0)) return {0, 0};
    const double length = std::hypot(delta.x(), delta.y());
    // A 44-point move gives 1 + 32 / 160 = 1.2, so the pointer travels 52.8 points.
    const double factor = length <= 12 ? 1.0 : std::min(1.0 + (length - 12) / 160, 1.4);
    const QPointF v(position.x() * w * s - zoom.offsetX + factor * delta.x(),
                    position.y() * h * s - zoom.offsetY + factor * delta.y());
    position = QPointF(pointerUnit((zoom.offsetX + v.x()) / (w * s)), pointerUnit((zoom.offsetY + v.y()) / (h * s)));
    // For a width of 400, 430 gives 30, -5 gives -5 and 200 gives 0.
    const auto overshoot = [](double at, double size) {
        if (at < 0) return at;
        if (at - size >= 0) return at - size;
        return 0.0;
    };
    return {overshoot(v.x(), w), overshoot(v.y(), h)};
}

QPointF ComputerPointerState::visiblePoint(const ComputerZoomState& zoom, const QSizeF& viewport) const
{
    return {position.x() * viewport.width() * zoom.scale - zoom.offsetX,
            position.y() * viewport.height() * zoom.scale - zoom.offsetY};
}

} // namespace tolvane
