#pragma once
// The saved copy of the rail's session list (rows, organisation entries and
// the list answer's entity tag), kept in an InstantLoadStore, and the
// comparisons that name the rows and entries a fresh list changed.

#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class InstantLoadStore;

struct SessionListSnapshot {
    int v = 1;
    QDateTime savedAt;
    QList<FleetSearchSession> sessions;
    QList<SessionOrganizationEntry> entries;
    std::optional<QString> etag;

    SessionListSnapshot() = default;
    SessionListSnapshot(QDateTime savedAt, QList<FleetSearchSession> sessions,
                        QList<SessionOrganizationEntry> entries, std::optional<QString> etag);

    /// Keys "v", "savedAt" (seconds since 2001), "sessions", "entries",
    /// "etag"?, in that order.
    QByteArray toOrderedBytes() const;
    /// Strict: a missing required key or a wrong type fails.
    static SessionListSnapshot fromJson(const QJsonValue& value, const QString& path = {});
    /// `fromJson` of the parsed bytes, read straight from the bytes (the
    /// same rules; a fault is named as `fromJson` names it).
    static SessionListSnapshot fromBytes(const QByteArray& bytes);

    bool operator==(const SessionListSnapshot&) const = default;
};

namespace SessionListCache {

/// "all" when workers and automation sessions are shown, else "main".
QString scope(bool showWorkersAndAutomation);
/// "session-list." + scope.
QString key(const QString& scope);

/// The snapshot, or nothing (missing, unreadable — then dropped — or
/// another version). Decodes on the calling thread.
std::optional<SessionListSnapshot> load(const QString& scope, InstantLoadStore& store);
/// As `load`, decoding on a worker thread.
QCoro::Task<std::optional<SessionListSnapshot>> loadAsync(QString scope, std::shared_ptr<InstantLoadStore> store);
/// Work on a snapshot that is read, on the worker thread that decoded it.
using SnapshotPreparation = std::function<void(const SessionListSnapshot&)>;
/// As `loadAsync`; `prepare` (when set) runs on the same worker right after
/// a snapshot is decoded, before the caller resumes.
QCoro::Task<std::optional<SessionListSnapshot>> loadAsync(QString scope, std::shared_ptr<InstantLoadStore> store,
                                                          SnapshotPreparation prepare);
/// The snapshot (none when missing, unreadable or the store is gone) in a box
/// its reader empties.
using SnapshotBox = std::shared_ptr<std::optional<SessionListSnapshot>>;
/// The read, decode and `prepare` of `loadAsync`, started now on a worker
/// thread, for a caller that awaits it later (or never: the work then ends
/// unread). The worker holds the store weakly.
QFuture<SnapshotBox> readOnWorker(QString scope, std::shared_ptr<InstantLoadStore> store, SnapshotPreparation prepare);
/// Encodes and writes now.
void save(const SessionListSnapshot& snapshot, const QString& scope, InstantLoadStore& store);
/// Encodes and writes on the store's worker, numbered now.
void saveLater(SessionListSnapshot snapshot, const QString& scope, InstantLoadStore& store);

/// Identities ("machine|cli|id") of new rows that are new or whose title,
/// live flag, activity state or type changed; empty when `old` is empty.
QSet<QString> changedKeys(const QList<FleetSearchSession>& old, const QList<FleetSearchSession>& fresh);
/// Entry keys whose "pinned|archived" state differs (missing counts as
/// "false|false"); empty when `old` is empty.
QSet<QString> changedOrganization(const QList<SessionOrganizationEntry>& old,
                                  const QList<SessionOrganizationEntry>& fresh);

} // namespace SessionListCache

} // namespace tolvane
