#pragma once
// Tags the main window so that code outside it (a notification tap) can find
// it and bring it forward: the window is named "tolvane-main" and remembered
// weakly; once it is gone, the top-level windows are searched by that name.

#include <QtCore/QString>

class QWidget;

namespace tolvane::MacMainWindowMarker {

inline const QString identifier = QStringLiteral("tolvane-main");

/// Names `window` and remembers it.
void mark(QWidget* window);
/// The main window, or none.
QWidget* main();

} // namespace tolvane::MacMainWindowMarker
