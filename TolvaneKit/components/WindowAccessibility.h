#pragma once
// Screen readers see a plain top-level window (a QWidget with the Qt::Window
// flag, such as the Settings window) as a window, not as a filler inside
// nothing: an accessibility factory gives it the Window role. Installed once
// per process by `install`.

namespace tolvane::WindowAccessibility {

void install();

} // namespace tolvane::WindowAccessibility
