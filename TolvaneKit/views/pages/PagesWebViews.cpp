#include "TolvaneKit/views/pages/PagesWebViews.h"

#include "TolvaneKit/views/pages/WebViews.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QtGlobal>

namespace tolvane {

namespace {

struct PagesWebViewsState {
    PagesWebViews* provided = nullptr;
    PagesWebViews* loaded = nullptr;
    bool tried = false;
};

PagesWebViewsState& pagesWebViewsState()
{
    static PagesWebViewsState state;
    return state;
}

/// The web engine draws through the display server; the offscreen runs of
/// the test suites have none (their web tests run again under Xvfb).
bool pagesWebViewsHaveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

void PagesWebViews::provide(PagesWebViews* views)
{
    pagesWebViewsState().provided = views;
}

PagesWebViews* PagesWebViews::get()
{
    PagesWebViewsState& state = pagesWebViewsState();
    if (!pagesWebViewsHaveDisplay()) return nullptr;
    if (state.provided) return state.provided;
    if (!state.tried) {
        state.tried = true;
        using Entry = PagesWebViews* (*)();
        if (const auto entry = reinterpret_cast<Entry>(WebViews::moduleFunction(moduleEntry))) state.loaded = entry();
    }
    return state.loaded;
}

PagesWebViews* PagesWebViews::loaded()
{
    PagesWebViewsState& state = pagesWebViewsState();
    if (!pagesWebViewsHaveDisplay()) return nullptr;
    return state.provided ? state.provided : state.loaded;
}

QString PagesWebViews::storagePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/pages-web/7E4C1A62-9B3D-4F58-A2C1-0D6E5B8F3A47");
}

void PagesWebViews::clearDataOfAnyRun()
{
    if (PagesWebViews* views = loaded()) {
        views->clearData();
        return;
    }
    // No profile in this run: the data on disk is all there is.
    QDir(storagePath()).removeRecursively();
}

} // namespace tolvane
