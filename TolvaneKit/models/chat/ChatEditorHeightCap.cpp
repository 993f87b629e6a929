/*
 * Limits the editor's height in whole text lines, and derives the available space that the limit
 * works from.
 */
#include "TolvaneKit/models/chat/ChatEditorHeightCap.h"

#include <cmath>

namespace tolvane::ChatEditorHeightCap {

double maxHeight(double lineHeight, double verticalInset, double available)
{
    const double ceiling = ceilingLines * lineHeight + verticalInset;
    // The negated tests also catch NaN, so unmeasured space leaves the full ceiling.
    if (!(available > 0) || !(lineHeight > 0)) return ceiling;
    double lines = std::floor((available - minTranscriptPeek - verticalInset) / lineHeight);
    if (std::isnan(lines) || lines < floorLines) lines = floorLines;
    const double fit = lines * lineHeight + verticalInset;
    const double least = floorLines * lineHeight + verticalInset;
    const double bound = least <= fit ? fit : least;
    return ceiling > bound ? bound : ceiling;
}

bool wantsTightStrip(double editorAvailable)
{
    // The peek is taken off first, so 160 still counts as tight.
    return editorAvailable > 0 && editorAvailable - minTranscriptPeek <= tightStripThreshold;
}

double keyboardFallback(double windowHeight, double keyboardTop)
{
    if (windowHeight > 0 && keyboardTop > 0 && keyboardTop < windowHeight) return fallbackDockShare * keyboardTop;
    return 0;
}

double editorAvailable(double chatHeight, double dockHeight, double textViewHeight)
{
    if (!(chatHeight > 0) || !(dockHeight > 0) || !(textViewHeight > 0)) return 0;
    const double value = chatHeight - dockHeight + textViewHeight;
    return value >= 0 ? value : 0;
}

} // namespace tolvane::ChatEditorHeightCap
