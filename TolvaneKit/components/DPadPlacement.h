#pragma once
// Where a draggable arrow-key pad rests inside a space of known size, how a
// dragged position is kept inside the allowed range, and how a position is
// stored as a fraction of the space so that it survives a change of size.
// Coordinates have their origin at the top left, y downwards.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

#include <optional>

namespace tolvane {

struct DPadPlacement {
    QSizeF bounds;             // the space, W x H
    QSizeF padSize;            // the pad, pw x ph
    double inset = 0;          // margin to the edges of the usable space
    double bottomInset = 0;    // gap under the pad at rest
    double bottomObstruction = 0; // height at the bottom of `bounds` covered by something else

    DPadPlacement(QSizeF bounds, QSizeF padSize, double inset, double bottomInset, double bottomObstruction);

    /// The larger of H - o and the smaller of ph + 2i and H.
    double usableHeight() const;
    /// The bottom-right resting place (not clamped).
    QPointF restCenter() const;
    /// The pad's centre for a stored fraction; the clamped rest centre without a usable one.
    QPointF center(std::optional<QPointF> fraction) const;
    /// `point` kept inside the centre's range (unchanged when the bounds are exactly 0 x 0).
    QPointF clamp(QPointF point) const;
    /// The clamped position as a fraction of the bounds; absent for an empty bounds.
    std::optional<QPointF> fraction(QPointF point) const;

    bool operator==(const DPadPlacement& other) const;

private:
    double clampX(double x) const;
    double clampY(double y) const;
};

} // namespace tolvane
