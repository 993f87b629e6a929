/*
 * Turns a badge size and a mark's asset name into a plate's box, clip path and edge path. make()
 * looks the asset name up once; box side, shape and corner are then worked out from it on each
 * call. Both paths start from box() and shapeIn(), so they share a centre.
 */
#include "TolvaneKit/components/cli/CLIMarkPlate.h"

#include "TolvaneKit/components/cli/CLIMarkFill.h"

#include <algorithm>

namespace tolvane {

CLIMarkPlate CLIMarkPlate::make(double size, const CLIKind& cli, const CLIMarkEdge& edge, const QColor& brand)
{
    return CLIMarkPlate{size, CLIMarkFill::fullBleedKey(cli), edge, brand};
}

double CLIMarkPlate::boxSide() const
{
    return CLIMarkFill::markBox(size, markAsset);
}

bool CLIMarkPlate::clipsToCircle() const
{
    return CLIMarkFill::clipsToCircle(markAsset);
}

double CLIMarkPlate::cornerRadius() const
{
    return CLIMarkFill::cornerRadius(size, markAsset);
}

QRectF CLIMarkPlate::box(QPointF center) const
{
    const double side = boxSide();
    return QRectF(center.x() - side / 2, center.y() - side / 2, side, side);
}

static QPainterPath shapeIn(const QRectF& rect, bool circle, double radius)
{
    QPainterPath path;
    if (circle) path.addEllipse(rect);
    else path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath CLIMarkPlate::clipShape(QPointF center) const
{
    return shapeIn(box(center), clipsToCircle(), cornerRadius());
}

QPainterPath CLIMarkPlate::edgeStrokePath(QPointF center) const
{
    if (!drawsEdge()) return {};
    const double inset = edge.lineWidth / 2;
    const QRectF rect = box(center).adjusted(inset, inset, -inset, -inset);
    // A line as wide as the box leaves nothing to stroke.
    if (rect.width() <= 0 || rect.height() <= 0) return {};
    const double radius = clipsToCircle() ? rect.width() / 2 : std::max(0.0, cornerRadius() - inset);
    return shapeIn(rect, clipsToCircle(), radius);
}

} // namespace tolvane
