#pragma once
// Geometry of the plate that clips a CLI's mark art and draws its edge: a
// square box centred on the badge, clipped to a circle (the circular mark) or
// to a rounded square, with the edge stroked inside the clip shape.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/components/cli/CLIMarkEdge.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace tolvane {

struct CLIMarkPlate {
    /// The badge size in points.
    double size = 0;
    /// The mark's asset name (`CLIMarkFill::fullBleedKey`).
    QString markAsset;
    CLIMarkEdge edge;
    QColor brand;

    /// The plate of a CLI kind: its asset resolved once through the icon map.
    static CLIMarkPlate make(double size, const CLIKind& cli, const CLIMarkEdge& edge, const QColor& brand);

    /// Side of the plate's square box: size x fillFraction.
    double boxSide() const;
    bool clipsToCircle() const;
    double cornerRadius() const;
    /// The plate's box centred on `center` (the plate's own size is the box).
    QRectF box(QPointF center) const;
    /// The clip shape of the art: a circle, or a rounded square.
    QPainterPath clipShape(QPointF center) const;
    /// Whether an edge is drawn over the art.
    bool drawsEdge() const { return edge.hasEdge(); }
    /// The path to stroke with `edgeColor()` and `edge.lineWidth` so that the
    /// whole line lies inside the clip shape (the shape inset by half the
    /// width); empty when no edge is drawn.
    QPainterPath edgeStrokePath(QPointF center) const;
    QColor edgeColor() const { return edge.color(brand); }
};

} // namespace tolvane
