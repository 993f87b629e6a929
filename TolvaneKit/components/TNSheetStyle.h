#pragma once
// The design's sheet background for any sheet or window: the sheet colour
// behind the view, and no default backgrounds or frames on the scrolling
// containers inside it (lists, forms and scroll views show the sheet colour),
// and the design's toolkit palette for the appearance in effect.

class QWidget;

namespace tolvane::TNSheetStyle {

/// Applies the style to `root` now, whenever it is shown and on appearance changes.
void apply(QWidget* root);

} // namespace tolvane::TNSheetStyle
