#pragma once
// Where the web views (the web library, which links Qt WebEngine) come from.
// Linking Qt WebEngine into the desktop would make every start load it and
// set up a shared OpenGL context; instead the desktop ships it as a module
// next to its executable ("libtolvane-web.so") and loads it the first time a
// web view is asked for. Before loading it, the loader sets what Qt WebEngine
// needs of the process: the shared OpenGL context, and, only when running as
// root, the engine's sandbox off with one warning line. A program that links
// the web library itself (the test suites) provides the views directly.
// Main thread.

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace tolvane {

class URLOpener;
class WebSheetView;

namespace WebViews {

using SheetMaker = WebSheetView* (*)(const QUrl& url, URLOpener* opener);

/// The module's file name, and the entry it exports (a function returning
/// its `SheetMaker`).
inline constexpr const char* moduleFileName = "libtolvane-web.so";
inline constexpr const char* moduleEntry = "tolvaneWebViewsSheetMaker";

/// Views linked into this program; they win over the module.
void provide(SheetMaker maker);

/// The web sheet maker: the provided one, else the module's (loaded once, on
/// the first call, from `moduleFolder`); null when there is none (the caller
/// opens the address outside the app instead).
SheetMaker sheetMaker();

/// Where the module is looked for: the executable's folder unless set.
void setModuleFolder(const QString& folder);
QString moduleFolder();

/// Whether this process loaded the module (start-up must not).
bool moduleLoaded();

/// Another entry of the module (loading it as `sheetMaker` does); null when
/// the module or the entry is missing.
QFunctionPointer moduleFunction(const char* entry);

} // namespace WebViews
} // namespace tolvane
