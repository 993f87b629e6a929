#pragma once
// A pointer on the remote page for hosts that drive it with relative,
// trackpad-style movements: the position is a fraction of the page per axis
// ((0, 0) top-left, (1, 1) bottom-right). Movements longer than 12 points are
// amplified, up to 1.4 times at 76 points. Pure.

#include "TolvaneKit/models/computer/ComputerZoomState.h"

namespace tolvane {

struct ComputerPointerState {
    QPointF position;

    ComputerPointerState() = default;
    /// Each axis limited to 0 … 1.
    explicit ComputerPointerState(const QPointF& at);

    /// Moves by `delta` viewport points with acceleration; returns how far the
    /// pointer went past the visible edges (negative left or up), measured
    /// before the position was limited. Nothing moves for a viewport or scale
    /// that is not positive.
    QPointF move(const QPointF& delta, const ComputerZoomState& zoom, const QSizeF& viewport);
    /// The pointer's point in the viewport.
    QPointF visiblePoint(const ComputerZoomState& zoom, const QSizeF& viewport) const;

    friend bool operator==(const ComputerPointerState&, const ComputerPointerState&) = default;
};

} // namespace tolvane
