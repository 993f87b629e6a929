/*
 * Places sized boxes into wrapped lines; measure runs the same placement and keeps only its
 * height.
 */
#include "TolvaneKit/views/sessionmodels/ModelChipFlow.h"

#include <algorithm>

namespace tolvane::ModelChipFlow {

Arrangement arrange(const QList<QSize>& items, int width, int spacing)
{
    Arrangement out;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (const QSize& item : items) {
        // With width 100 and spacing 5, items 60, 30 and 20 wide give: the second spans 65 to 95
        // and fits, the third would span 100 to 120 and wraps.
        if (x > 0 && x + item.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        out.positions.append(QPoint(x, y));
        x += item.width() + spacing;
        lineHeight = std::max(lineHeight, item.height());
    }
    out.height = items.isEmpty() ? 0 : y + lineHeight;
    return out;
}

QSize measure(const QList<QSize>& items, std::optional<int> proposedWidth, int spacing)
{
    const int width = proposedWidth.value_or(defaultWidth);
    return QSize(width, arrange(items, width, spacing).height);
}

} // namespace tolvane::ModelChipFlow
