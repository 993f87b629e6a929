/*
 * Finds the object that makes the web settings panes, loads its module at most once and clears its
 * stored data. One state shared by the whole process holds a provided object, a loaded one and
 * whether loading was tried. A provided object wins over the loaded one, and without a display
 * neither is returned.
 */
#include "TolvaneKit/views/settings/SettingsWebViews.h"

#include "TolvaneKit/views/pages/WebViews.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QtGlobal>

namespace tolvane {

namespace {

// `tried` is kept apart from `loaded` so that a failed attempt can be told from one not yet made.
struct SettingsWebViewsState {
    SettingsWebViews* provided = nullptr;
    SettingsWebViews* loaded = nullptr;
    bool tried = false;
};

SettingsWebViewsState& settingsWebViewsState()
{
    static SettingsWebViewsState state;
    return state;
}

bool settingsWebViewsHaveDisplay()
{
    // One non-empty variable is enough, whether for X11 or Wayland.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

void SettingsWebViews::provide(SettingsWebViews* views)
{
    settingsWebViewsState().provided = views;
}

SettingsWebViews* SettingsWebViews::get()
{
    SettingsWebViewsState& state = settingsWebViewsState();
    if (!settingsWebViewsHaveDisplay()) return nullptr;
    if (state.provided) return state.provided;
    if (!state.tried) {
        // Set before the attempt, so a missing module or a null answer is not looked up again in
        // this run.
        state.tried = true;
        using Entry = SettingsWebViews* (*)();
        // The cast is unchecked: the module's function must take no arguments and return a
        // `SettingsWebViews*`.
        if (const auto entry = reinterpret_cast<Entry>(WebViews::moduleFunction(moduleEntry))) state.loaded = entry();
    }
    return state.loaded;
}

SettingsWebViews* SettingsWebViews::loaded()
{
    SettingsWebViewsState& state = settingsWebViewsState();
    if (!settingsWebViewsHaveDisplay()) return nullptr;
    return state.provided ? state.provided : state.loaded;
}

QString SettingsWebViews::storagePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/settings-web/CF28666D-2DAE-4771-A20D-98285BF62AF3");
}

void SettingsWebViews::clearDataOfAnyRun()
{
    // Asks `loaded` rather than `get`, so clearing the data does not itself load the web module.
    if (SettingsWebViews* views = loaded()) {
        views->clearData();
        return;
    }
    // No profile in this run: the data on disk is all there is.
    QDir(storagePath()).removeRecursively();
}

} // namespace tolvane
