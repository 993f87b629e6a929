/*
 * Creates and configures the single web engine profile that the settings pages share, on first
 * use, and clears its stored data. The profile is kept in one static slot, which get fills and
 * loaded only reads. Its script collection carries the preload, so the pages built on it receive
 * that script without further setup. Functions that must not create a profile, such as clearData,
 * go through loaded.
 */
#include "TolvaneKit/web/settings/SettingsWebProfile.h"

#include "TolvaneKit/views/settings/SettingsWebViews.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>

namespace tolvane::SettingsWebProfile {

namespace {

// The QPointer empties itself when the application deletes the profile, so loaded then returns
// null instead of a dangling pointer.
QPointer<QWebEngineProfile>& settingsWebProfileSlot()
{
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

} // namespace

QString storagePath()
{
    return SettingsWebViews::storagePath();
}

QString preloadSource()
{
    // Clearing storage has its own try block, so a page that denies localStorage still gets the
    // styling. The hiding needs exactly "embedded=1" in the query and skips "/login" and paths
    // below "/login/". At document creation there may be no element to attach the style to, so
    // mount is tried again at the next readystatechange; the id check keeps it from adding a
    // second one. The argument fills all three "%1" places.
    return QStringLiteral(R"JS((function () {
  try {
    window.localStorage.removeItem("tolvane.web-open-session-tabs.v1");
    window.localStorage.removeItem("tn-rail-snapshot-v1");
  } catch (error) {
    console.log("[TOLVANE] embedded settings preload storage clear failed:",
                error && error.message ? error.message : String(error));
  }
  var params = new URLSearchParams(window.location.search);
  if (params.get("embedded") !== "1") return;
  var path = window.location.pathname;
  if (path === "/login" || path.indexOf("/login/") === 0) return;
  var css = "#rail, #pane-head, #pane-empty, #pane-terminal, .tn-rail-snapshot, #fv-assign { display: none !important; } " +
            "#app { grid-template-columns: minmax(0, 1fr) !important; }";
  function mount() {
    if (document.getElementById("%1")) return;
    var parent = document.head || document.documentElement;
    if (!parent) return;
    var style = document.createElement("style");
    style.id = "%1";
    style.textContent = css;
    parent.appendChild(style);
  }
  mount();
  if (!document.getElementById("%1"))
    document.addEventListener("readystatechange", mount, { once: true });
})();)JS")
        .arg(QString::fromLatin1(styleId));
}

QWebEngineProfile* loaded()
{
    return settingsWebProfileSlot().data();
}

QWebEngineProfile* get()
{
    QPointer<QWebEngineProfile>& slot = settingsWebProfileSlot();
    if (slot) return slot.data();
    // The application object must exist by now, since it becomes the owner. Giving a name is what
    // makes the profile keep data on disk.
    auto* profile = new QWebEngineProfile(QString::fromLatin1(identifier), QCoreApplication::instance());
    profile->setPersistentStoragePath(storagePath());
    profile->setCachePath(storagePath() + QStringLiteral("/cache"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // A page's new window reaches the coordinator, which never makes one: it
    // loads an address on the origin in the same view and hands others out.
    profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // A failed load is the pane's sentence, not an error page that counts as a finished load.
    profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    QWebEngineScript preload;
    preload.setName(QStringLiteral("tn-native-embedded-preload"));
    // Runs before the page's own scripts, so the stored snapshots are gone before the web app can
    // read them.
    preload.setInjectionPoint(QWebEngineScript::DocumentCreation);
    preload.setRunsOnSubFrames(false);
    preload.setWorldId(QWebEngineScript::MainWorld);
    preload.setSourceCode(preloadSource());
    // The collection takes the script as it is now; later changes to the local object would have
    // no effect.
    profile->scripts()->insert(preload);
    slot = profile;
    return profile;
}

void clearData()
{
    if (QWebEngineProfile* profile = loaded()) {
        // A live profile has its folder in use, so it is asked to clear itself instead of having
        // files removed beneath it.
        profile->cookieStore()->deleteAllCookies();
        profile->clearHttpCache();
        return;
    }
    // This also removes the HTTP cache, which lies in the "cache" subfolder.
    QDir(storagePath()).removeRecursively();
}

} // namespace tolvane::SettingsWebProfile
