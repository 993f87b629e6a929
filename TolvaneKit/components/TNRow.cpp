/*
 * Colours a widget's background through its palette, refreshed by a callback registered with
 * Appearance::follow.
 */
#include "TolvaneKit/components/TNRow.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtWidgets/QWidget>

namespace tolvane::TNRow {

void apply(QWidget* row)
{
    if (!row) return;
    row->setAutoFillBackground(true);
    row->setBackgroundRole(QPalette::Window);
    Appearance::follow(row, [row] {
        // Starting from the row's current palette changes the Window role and keeps its other
        // colours.
        QPalette palette = row->palette();
        palette.setColor(QPalette::Window, RedesignPalette::group.resolve(row));
        row->setPalette(palette);
    });
}

} // namespace tolvane::TNRow
