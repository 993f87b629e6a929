#pragma once
// The pages website data: one persistent web profile, named by the fixed
// identifier "7E4C1A62-9B3D-4F58-A2C1-0D6E5B8F3A47", kept under the app's data
// folder, so the pages host's cookie outlives viewers and launches. Every
// page web view is made on it (`makePage`).
//
// A removal deletes the profile's cookies and visited links, and has the
// profile's storage folder (HTTP cache, local storage, databases) removed
// before the profile is next made: deleting it under the live engine breaks
// its open cache files, and Qt 6.4's clearHttpCache leaves the profile's
// next loads hanging. Removals run one after
// another in the order they were started. Qt's cookie store deletes
// asynchronously and says nothing when it is done, so a removal ends only
// when the store has confirmed it: after the deletion, the removal sets a
// marker cookie through the same store and deletes it again; when the
// store reports the marker gone, every cookie deleted before it is gone
// too (the store applies its changes in order and reports them in order).
// `beginClear` records its removal even after it has ended; `clear` forgets
// its own once it has ended. Page loads wait for the recorded removal
// (`awaitPendingClear`). Main thread.

#include "TolvaneKit/core/Cancellation.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QString>

class QObject;
namespace tolvane { class PageWebPage; }
class QWebEngineProfile;

namespace tolvane::PagesDataStore {

inline const QString identifier = QStringLiteral("7E4C1A62-9B3D-4F58-A2C1-0D6E5B8F3A47");
/// How long a removal waits for the store's word before it ends anyway.
inline constexpr int confirmationLimitMs = 10'000;

QWebEngineProfile* profile();
/// A page on the pages profile, owned by `parent`.
PageWebPage* makePage(QObject* parent);
/// How many pages of the profile exist.
int livePages();

/// Starts a removal (after the ones before it) and records it.
void beginClear();
/// Starts a removal and waits until it has ended; then forgets it when it
/// is still the recorded one.
QCoro::Task<void> clear(CancellationToken token = {});
/// Waits until the recorded removal has ended; at once when none is
/// recorded or it has ended. Cancelling `token` ends the wait (throwing).
QCoro::Task<void> awaitPendingClear(CancellationToken token = {});
/// A removal is recorded (ended or not).
bool hasPendingClear();
/// The recorded removal is still under way.
bool clearUnderWay();
/// How many removals were started, and how many the store confirmed, in
/// this process.
int clears();
int confirmedClears();

} // namespace tolvane::PagesDataStore
