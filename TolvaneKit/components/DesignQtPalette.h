#pragma once
// The design's colours as a QPalette, so that the toolkit's own widgets (line
// edits, lists, labels, scroll bars) inside a window draw in the design's light
// or dark values. A window that follows it gets the palette again on every
// appearance change.

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtGui/QPalette>

#include <initializer_list>
#include <utility>

class QWidget;

namespace tolvane::DesignQtPalette {

/// The toolkit palette for one scheme, built from RedesignPalette.
QPalette palette(ColorScheme scheme);
/// Applies the palette of the scheme in which `window` is drawn, now and after
/// every change. Calling it again for the same widget does nothing more.
void follow(QWidget* window);
/// Makes every top-level window of the application (sheets, popups, message
/// boxes, menus) follow the palette from its first show, as the main window
/// does: a separate window inherits no palette from its parent. Windows that
/// set a palette of their own before they are shown are left alone. Main
/// thread; calling it again does nothing more.
void followEveryWindow();
/// Sets each role of `widget`'s own palette to its colour in the scheme the
/// widget is drawn in, now and after every appearance change. A role set once
/// by hand keeps the colour of the scheme it was set in (a window's palette
/// does not reach it), so a widget with colours of its own follows this way.
void followRoles(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, DynamicColor>> roles);

} // namespace tolvane::DesignQtPalette
