/*
 * Adds up menu heights and picks the tallest row height that fits.
 */
#include "TolvaneKit/models/sessionactions/SessionActionMenuSizing.h"

namespace tolvane::SessionActionMenuSizing {

int contentHeight(const QList<SessionActionItem>& items, int rowHeight)
{
    int height = 0;
    for (const SessionActionItem& item : items) height += rowHeight + (item.detailLine() ? reasonHeight : 0);
    return height;
}

int totalHeight(const QList<SessionActionItem>& items, int rowHeight)
{
    return headerHeight + contentHeight(items, rowHeight) + bottomPadding;
}

int rowHeight(const QList<SessionActionItem>& items, int maxHeight)
{
    // Heights run from tall to short, so the first fit is the tallest. Ten items without detail
    // lines in 500 points need 544, 504, then 464, which gives 40.
    for (int candidate : rowHeights)
        if (totalHeight(items, candidate) <= maxHeight) return candidate;
    return rowHeights.back();
}

} // namespace tolvane::SessionActionMenuSizing
