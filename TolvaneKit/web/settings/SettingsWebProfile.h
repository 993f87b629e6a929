#pragma once
// The one website data store of the web-backed settings pages: a named,
// persistent profile "CF28666D-2DAE-4771-A20D-98285BF62AF3" under
// <app data>/settings-web/<identifier>, so what the web app keeps (local
// storage, cookies with an expiry) lasts across panes and runs. It carries the
// preload script and no web channel: the page cannot reach the app. Unknown
// URL schemes launch nothing; a page's request for a window goes to its
// coordinator, which never opens one.
// Main thread.

#include <QtCore/QString>

class QWebEngineProfile;

namespace tolvane::SettingsWebProfile {

inline constexpr const char* identifier = "CF28666D-2DAE-4771-A20D-98285BF62AF3";
/// The id of the style element the preload mounts.
inline constexpr const char* styleId = "tn-native-embedded-preload";

/// Made on the first call; lives as long as the application.
QWebEngineProfile* get();
/// The profile when it was made already (never makes it).
QWebEngineProfile* loaded();
QString storagePath();
/// The script run at the start of every main-frame document: it clears the
/// web app's session-tab and rail snapshots and, on an embedded page that is
/// not the sign-in page, hides the web app's own chrome.
QString preloadSource();
/// Deletes every cookie and the HTTP cache of the profile; without a
/// profile this run, removes its storage folder instead. Used when the
/// signed-in account goes away or changes.
void clearData();

} // namespace tolvane::SettingsWebProfile
