/*
 * Clamped arithmetic for the dock: each height function ends at zero or above, so a tiny or not
 * yet measured frame yields no negative size.
 */
#include "TolvaneKit/models/chat/ChatDockGeometry.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

long long ChatDockGeometry::whole(double value)
{
    // `llround` has no defined result for NaN or infinity, so these become 0.
    if (!std::isfinite(value)) return 0;
    return std::llround(value);
}

double ChatDockGeometry::dockLimit(double containerHeight)
{
    return std::max(containerHeight - outerGap, 0.0);
}

double ChatDockGeometry::available(double dockHeight, double reservedRowsHeight, double rowSpacing, double outerGaps)
{
    return std::max(dockHeight - std::max(reservedRowsHeight, 0.0) - rowSpacing * outerGaps, 0.0);
}

double ChatDockGeometry::expandedCard(double containerHeight, double reservedRowsHeight)
{
    // A container of 800 with 100 reserved gives 792 − 100 − 12 = 680.
    return available(dockLimit(containerHeight), reservedRowsHeight, cardGaps, 1);
}

double ChatDockGeometry::inset(double layoutDock, double lift)
{
    return std::max(layoutDock + lift - contentBottomPadding, 0.0);
}

double ChatDockGeometry::editorCandidate(double chatHeight, double dockHeight, double rowHeight)
{
    // With chat 600, dock 120 and row 60 the result is 600 − 120 + 60 − 23 = 517.
    if (chatHeight > 0 && dockHeight > 0 && rowHeight - editorRowOverhead > 0)
        return std::max(chatHeight - dockHeight + rowHeight - editorRowOverhead, 0.0);
    return 0;
}

bool ChatDockGeometry::replaces(double stored, double candidate)
{
    // Strictly greater: a stored 100 survives a candidate of 103 but not 103.5.
    return std::abs(candidate - stored) > refreshThreshold;
}

double ChatDockGeometry::addReserved(double sum, double value)
{
    return sum + std::max(value, 0.0);
}

} // namespace tolvane
