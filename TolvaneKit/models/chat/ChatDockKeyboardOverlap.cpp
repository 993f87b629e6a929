/*
 * Computes the upward shift that brings a dock's bottom edge level with the keyboard's top.
 */
#include "TolvaneKit/models/chat/ChatDockKeyboardOverlap.h"

#include <algorithm>

namespace tolvane::ChatDockKeyboardOverlap {

double displacement(const QRectF& dock, const QRectF& keyboard)
{
    if (dock.isEmpty() || keyboard.isEmpty()) return 0;
    // Strict comparisons: rectangles that only share an edge do not overlap.
    const bool overlaps = dock.right() > keyboard.left() && keyboard.right() > dock.left() &&
                          keyboard.top() < dock.bottom() && keyboard.bottom() > dock.top();
    if (!overlaps) return 0;
    return std::max(0.0, dock.bottom() - keyboard.top());
}

} // namespace tolvane::ChatDockKeyboardOverlap
