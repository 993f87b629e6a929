/*
 * Keeps a zoomed page within its viewport and maps viewport points onto the page. The functions
 * here that move the view all end in `setOffset`, which limits the offset against `contentSize`.
 * That size depends on the current scale, so zooming code must assign `scale` before it sets the
 * offset. The viewport is not stored: callers pass it each time and call `revalidate` when it
 * changes size.
 */
#include "TolvaneKit/models/computer/ComputerZoomState.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

double zoomLimitAxis(double value, double maximum)
{
    // NaN fails the `value > 0` test and becomes 0, so it never reaches the stored offset.
    return std::min(value > 0 ? value : 0.0, maximum);
}

} // namespace

double ComputerZoomState::clamp(double value)
{
    if (!std::isfinite(value)) return fit;
    return std::min(std::max(value, fit), maxScale);
}

QSizeF ComputerZoomState::aspectFitStage(const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    // Written as negated comparisons so that a NaN side is rejected too.
    if (!(w > 0) || !(h > 0)) return {0, 0};
    // 1000 × 500 has ratio 2, so the height decides and the result is 800 × 500.
    if (w / h > stageAspect) return {stageAspect * h, h};
    return {w, w / stageAspect};
}

QSizeF ComputerZoomState::fitWidthSize(const QSizeF& viewport) const
{
    const double w = viewport.width();
    const double h = viewport.height();
    // 1600 × 900 gives height 1000, which leaves 100 points to scroll even at scale 1; 400 × 800
    // would need only 250, so the height is stretched to 800.
    return {w, h <= w / stageAspect ? w / stageAspect : h};
}

QSizeF ComputerZoomState::contentSize(const QSizeF& viewport) const
{
    return fitWidthSize(viewport) * scale;
}

QPointF ComputerZoomState::clampedOffset(const QPointF& point, const QSizeF& viewport) const
{
    const QSizeF content = contentSize(viewport);
    const double maxX = std::max(0.0, content.width() - viewport.width());
    const double maxY = std::max(0.0, content.height() - viewport.height());
    return {zoomLimitAxis(point.x(), maxX), zoomLimitAxis(point.y(), maxY)};
}

void ComputerZoomState::setOffset(const QPointF& point, const QSizeF& viewport)
{
    const QPointF limited = clampedOffset(point, viewport);
    offsetX = limited.x();
    offsetY = limited.y();
}

void ComputerZoomState::pan(const QPointF& delta, const QSizeF& viewport)
{
    setOffset(offset() + delta, viewport);
}

void ComputerZoomState::revalidate(const QSizeF& viewport)
{
    setOffset(offset(), viewport);
}

void ComputerZoomState::zoomTo(double target, const QPointF& anchor, const QSizeF& viewport)
{
    const double next = clamp(target);
    // Dividing by the old scale gives the unscaled point under the anchor, so `scale` may change
    // only after this line. With offset 100, anchor 200 and scale 2 to 4: 300 / 2 × 4 − 200 = 400.
    // Near an edge the limit in `setOffset` can still shift that point.
    const QPointF wanted = (offset() + anchor) / scale * next - anchor;
    scale = next;
    setOffset(wanted, viewport);
}

void ComputerZoomState::zoomTo(double target, const QPointF& picture, const QPointF& anchor, const QSizeF& viewport)
{
    scale = clamp(target);
    setOffset(picture * scale - anchor, viewport);
}

void ComputerZoomState::synchronize(double newScale, const QPointF& newOffset, const QSizeF& viewport)
{
    scale = clamp(newScale);
    setOffset(newOffset, viewport);
}

void ComputerZoomState::stepIn(const QSizeF& viewport)
{
    // From 1.3 the floor of 5.201 is 5, so the target is 6 quarters, 1.5. The 0.001 lets a scale a
    // hair under 1.25 count as 1.25; otherwise the step would barely move. `zoomTo` caps the
    // target at 4.
    const double target = (std::floor(scale * 4 + 0.001) + 1) * step;
    zoomTo(target, QPointF(viewport.width() / 2, viewport.height() / 2), viewport);
}

void ComputerZoomState::stepOut(const QSizeF& viewport)
{
    // Mirror of `stepIn`: from 1.3 the ceiling of 5.199 is 6, so the target is 5 quarters, 1.25.
    const double target = (std::ceil(scale * 4 - 0.001) - 1) * step;
    zoomTo(target, QPointF(viewport.width() / 2, viewport.height() / 2), viewport);
}

int ComputerZoomState::percent() const
{
    return int(std::round(scale * 100));
}

QString ComputerZoomState::percentLabel() const
{
    return QString::number(percent()) + QLatin1Char('%');
}

ComputerPagePoint ComputerZoomState::pagePoint(const QPointF& viewPoint, const QSizeF& viewport) const
{
    const QSizeF content = contentSize(viewport);
    double x = 0;
    double y = 0;
    if (content.width() > 0 && content.height() > 0) {
        x = (offsetX + viewPoint.x()) / content.width() * stageWidth;
        y = (offsetY + viewPoint.y()) / content.height() * stageHeight;
    }
    const auto limit = [](double value, double top) {
        // Non-finite values are replaced before the cast, since converting them to int is
        // undefined.
        const double rounded = std::isfinite(value) ? std::round(value) : 0.0;
        return int(std::min(std::max(rounded, 0.0), top));
    };
    return {limit(x, stageWidth), limit(y, stageHeight)};
}

QPointF ComputerZoomState::remotePoint(const QPointF& viewPoint, const QSizeF& viewport) const
{
    const QSizeF content = contentSize(viewport);
    if (!(content.width() > 0) || !(content.height() > 0)) return {0, 0};
    return {(offsetX + viewPoint.x()) / content.width(), (offsetY + viewPoint.y()) / content.height()};
}

QPointF ComputerZoomState::picturePoint(const QPointF& viewPoint) const
{
    // Gives the unscaled point that the `zoomTo` overload with `picture` takes back.
    return (viewPoint + offset()) / scale;
}

void ComputerZoomState::keepRemotePointVisible(const QPointF& point, const QSizeF& viewport)
{
    // Only the vertical fraction is used; `point.x()` is ignored and the horizontal offset stays.
    if (!std::isfinite(point.y()) || !(viewport.height() > 0)) return;
    const double y = std::min(std::max(point.y(), 0.0), 1.0);
    // With content 2000 high, a viewport of 500 and y 0.5: 1000 − 210 = 790.
    setOffset(QPointF(offsetX, contentSize(viewport).height() * y - 0.42 * viewport.height()), viewport);
}

} // namespace tolvane
