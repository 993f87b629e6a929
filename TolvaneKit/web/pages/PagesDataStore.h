#pragma once
// The pages website data: one persistent web profile, named by the fixed
// identifier "7E4C1A62-9B3D-4F58-A2C1-0D6E5B8F3A47", kept under the app's data
// folder, so the pages host's cookie outlives viewers and launches. Every
// page web view is made on it (`makePage`). `clear` deletes its cookies, HTTP
// cache and visited links at once and removes its storage folder once no
// page uses it. Main thread.

#include <QtCore/QString>

class QObject;
namespace tolvane { class PageWebPage; }
class QWebEngineProfile;

namespace tolvane::PagesDataStore {

inline const QString identifier = QStringLiteral("7E4C1A62-9B3D-4F58-A2C1-0D6E5B8F3A47");

QWebEngineProfile* profile();
/// A page on the pages profile, owned by `parent`.
PageWebPage* makePage(QObject* parent);
/// How many pages of the profile exist.
int livePages();
void clear();
/// How many clears ran in this process.
int clears();

} // namespace tolvane::PagesDataStore
