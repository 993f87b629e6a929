#pragma once
// Gives a row of a list the design's grouped-background colour.

class QWidget;

namespace tolvane::TNRow {

/// Fills `row` with `RedesignPalette::group`, following the appearance.
void apply(QWidget* row);

} // namespace tolvane::TNRow
