/*
 * Loads the web module on demand and hands out its functions. sheetMaker is the gate: a provided
 * maker wins, otherwise the module gets a single load attempt whose result, good or null, is kept
 * for the rest of the run. moduleFunction passes through that gate before it looks up another
 * entry. All of it shares one state object, and a module folder has to be set before the first
 * load attempt to have an effect on it.
 */
#include "TolvaneKit/views/pages/WebViews.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QLoggingCategory>
#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>

#include <cstdio>
#include <unistd.h>

// Declared by hand, so the signatures must match what QtGui exports. The namespace macros keep the
// names right for a Qt built inside its own namespace.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace tolvane::WebViews {

namespace {

struct WebViewsState {
    SheetMaker provided = nullptr;
    SheetMaker loaded = nullptr;
    bool tried = false;
    QString folder;
};

WebViewsState& webViewsState()
{
    static WebViewsState state;
    return state;
}

/// What Qt WebEngine needs of the process before it loads: a global shared
/// OpenGL context (what Qt::AA_ShareOpenGLContexts would have made at start),
/// and no sandbox when running as root (the engine's sandbox cannot start as root).
void webViewsPrepareProcess()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fputs("tolvane: running as root: the web view sandbox is off\n", stderr);
    }
    // The cast fails for a plain QCoreApplication, which then gets no context. A share context
    // that already exists is kept.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !qt_gl_global_share_context()) {
        auto* context = new QOpenGLContext(QCoreApplication::instance());
        // Only a context that was really created becomes the global one. It belongs to the
        // application object, while a failed one is deleted here and the global stays null.
        if (context->create()) qt_gl_set_global_share_context(context);
        else delete context;
    }
}

SheetMaker webViewsLoadModule()
{
    const QString path = QDir(moduleFolder()).filePath(QString::fromLatin1(moduleFileName));
    if (!QFileInfo::exists(path)) {
        qWarning("DROVANIX web views module not found: %s", qPrintable(path));
        return nullptr;
    }
    // Placed after the existence check, so a missing module leaves the environment and OpenGL
    // state alone, and before resolve, which is what loads the library.
    webViewsPrepareProcess();
    QLibrary module(path);
    using Entry = SheetMaker (*)();
    const auto entry = reinterpret_cast<Entry>(module.resolve(moduleEntry));
    if (!entry) {
        qWarning("DROVANIX web views module did not load: %s", qPrintable(module.errorString()));
        return nullptr;
    }
    return entry(); // the library stays loaded for the rest of the run
}

} // namespace

void provide(SheetMaker maker)
{
    webViewsState().provided = maker;
}

SheetMaker sheetMaker()
{
    WebViewsState& state = webViewsState();
    if (state.provided) return state.provided;
    if (!state.tried) {
        // Set before the attempt, so a missing or broken module is not looked for again and warns
        // once.
        state.tried = true;
        state.loaded = webViewsLoadModule();
    }
    return state.loaded;
}

void setModuleFolder(const QString& folder)
{
    webViewsState().folder = folder;
}

QString moduleFolder()
{
    const QString& folder = webViewsState().folder;
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

bool moduleLoaded()
{
    return webViewsState().loaded != nullptr;
}

QFunctionPointer moduleFunction(const char* entry)
{
    // With a provided maker the module is not loaded, so this answers null even if the file is
    // there. Otherwise sheetMaker has prepared the process before the library is opened here.
    if (!sheetMaker() || !moduleLoaded()) return nullptr;
    QLibrary module(QDir(moduleFolder()).filePath(QString::fromLatin1(moduleFileName)));
    return module.resolve(entry);
}

} // namespace tolvane::WebViews
