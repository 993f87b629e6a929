#pragma once
// The draft files of all sessions: one JSON envelope per draft key, named by
// the SHA-256 of the key, in AppDataLocation "/SessionDrafts".
//
// Promises:
// - an older write never replaces a newer one: every save reserves a write
//   order at the moment it is made, and a write whose order has been overtaken
//   (by a newer save, a newer write on disk, or a clear) is dropped;
// - a read right after a save sees that save (memory cache);
// - a file that exists but cannot be read is never overwritten blindly: every
//   later write merges with it first and is refused while it stays unreadable;
//   bytes that cannot be understood are copied aside as
//   "<stem>.recovery.<UPPER UUID>.json" (never read or deleted here);
// - a cleared key stays cleared, even while an older queued write is pending.
//
// Locks: `writeLock` is held across one whole file write or deletion, `lock`
// only for short bookkeeping steps, never across file I/O or a handler; the
// order is always writeLock, then lock. Deferred work runs on one serial
// writer thread. A write made off the writer thread (the synchronous saves
// of the main thread) returns once its file is synced and renamed into place;
// the folder's own sync, which makes the rename durable, then runs on a
// folder-sync thread, one at a time, and one sync covers every rename made
// before it started. `folderSynced()` tells when that has happened. Handlers run later on the main thread, and not at all once
// the store is gone. Every member may be called from any thread.

#include "TolvaneKit/models/drafts/SessionDraftDiskEnvelope.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace tolvane {

/// A failed read or write of a draft file, with the owner's description.
class SessionDraftDiskError : public std::runtime_error {
public:
    SessionDraftDiskError(QString description, int posixCode = 0);
    const QString& description() const { return m_description; }
    int posixCode() const { return m_code; }

private:
    QString m_description;
    int m_code;
};

struct SessionDraftDiskLoadResult {
    enum class Kind { loaded, unreadable, missing };
    Kind kind = Kind::missing;
    SessionDraftDiskEnvelope envelope; // loaded
    QString error;                     // unreadable: the read error's description

    bool isLoaded() const { return kind == Kind::loaded; }
};

struct SessionDraftWriteOutcome {
    SessionDraftDiskEnvelope envelope;
    bool recoveredFromUnreadable = false;
    bool corruptRecoverySaved = false;
};

class SessionDraftDiskStore {
public:
    using RecoveredHandler = std::function<void(const SessionDraftWriteOutcome&)>;
    using FailureHandler = std::function<void(const QString& description)>;

    /// No folder: AppDataLocation + "/SessionDrafts". Touches no file on the
    /// calling thread; the writer thread's first work is
    /// `removeStaleTemporaries`.
    explicit SessionDraftDiskStore(std::optional<QString> directory = std::nullopt);
    /// Finishes the queued work, then stops the writer thread.
    ~SessionDraftDiskStore();
    SessionDraftDiskStore(const SessionDraftDiskStore&) = delete;
    SessionDraftDiskStore& operator=(const SessionDraftDiskStore&) = delete;

    /// The process-wide store on the default folder.
    static SessionDraftDiskStore& shared();

    const QString& directory() const { return m_directory; }
    /// 64 lower-case hex digits of the SHA-256 of the key's UTF-8 bytes.
    static QString fileStem(const QString& key);
    QString filePath(const QString& key) const;

    // ---- Reading ----
    SessionDraftDiskLoadResult loadResult(const QString& key);
    std::optional<SessionDraftDiskEnvelope> load(const QString& key);
    QString plainText(const QString& key);
    bool hasRecord(const QString& key);
    bool isMarkedUnreadable(const QString& key);

    // ---- Orders ----
    quint64 reserveOrder(const QString& key);
    quint64 stageAndReserve(const SessionDraftDiskEnvelope& envelope, const QString& key);

    // ---- Writing ----
    /// Writes now on the calling thread; returns after the file and its folder
    /// are synced. Throws SessionDraftDiskError (nothing written).
    SessionDraftWriteOutcome writeReserved(const SessionDraftDiskEnvelope& envelope, const QString& key, quint64 order,
                                           bool requiresDiskMerge, const std::optional<QString>& excludingSentText,
                                           const QSet<QString>& excludingAttemptIDs);
    SessionDraftWriteOutcome saveInline(const SessionDraftDiskEnvelope& envelope, const QString& key,
                                        bool requiresDiskMerge, const std::optional<QString>& excludingSentText,
                                        const QSet<QString>& excludingAttemptIDs);
    void saveLater(const SessionDraftDiskEnvelope& envelope, const QString& key, bool requiresDiskMerge,
                   const QSet<QString>& excludingAttemptIDs, RecoveredHandler onRecovered = {},
                   FailureHandler onFailure = {});
    /// Replaces the key's composer text, keeping the record already saved.
    void savePlainText(const QString& text, const QString& key, FailureHandler onFailure = {});
    /// Queues a recovery copy of raw bytes.
    void saveRecovery(const QByteArray& bytes, const QString& key, FailureHandler onFailure = {});
    /// Forgets the key at once and deletes its file on the writer thread.
    void clear(const QString& key, FailureHandler onFailure = {});
    /// Waits for all work queued before the call, and for the folder sync
    /// after every write made so far (returns at once on the writer thread).
    void flushWrites();
    /// Finishes once the folder has been synced after every file written so
    /// far (at once when it already has); its result is the failed sync's
    /// description, empty when the writes are durable.
    QFuture<QString> folderSynced();
    /// Folder syncs finished by the folder-sync thread so far.
    quint64 folderSyncCount() const;
    /// Tests: runs on the folder-sync thread before each folder sync; a
    /// non-zero answer is taken as that sync's errno instead of syncing.
    void setFolderSyncHookForTesting(std::function<int()> hook);

    /// Deletes the temporary copies ("<stem>.json.XXXXXX") that a process
    /// killed inside a commit left in the folder; draft files, recovery copies
    /// and other names stay. Holds the write lock meanwhile.
    void removeStaleTemporaries();

    /// Whether the calling thread is this store's writer thread.
    bool isOnWriteQueue() const;
    /// Runs `work` on the writer thread after everything queued so far.
    void enqueueOnWriteQueue(std::function<void()> work) { enqueue(std::move(work)); }
    /// Draft files (not recovery copies) written by this store so far.
    quint64 fileWriteCount() const { return m_fileWrites.load(); }

private:
    class WriteQueue;
    class FolderSyncer;

    static bool isMissingFileError(int posixCode, const QString& path);
    /// Reads the whole file; throws SessionDraftDiskError with the errno.
    static QByteArray readFile(const QString& path);
    /// Deletes the file (a missing one is no failure); throws
    /// SessionDraftDiskError with the errno.
    static void deleteFile(const QString& path);
    /// Writes, syncs and renames the file into place; the folder is synced
    /// here on the writer thread, on the folder-sync thread otherwise.
    void writeFileSynced(const QString& path, const QByteArray& bytes);
    void writeRecoverySynchronously(const QByteArray& bytes, const QString& key);
    void enqueue(std::function<void()> work);
    void onMain(std::function<void()> call) const;

    QString m_directory;
    std::mutex m_lock;
    std::mutex m_writeLock;
    std::unique_ptr<FolderSyncer> m_folderSync;
    std::unique_ptr<WriteQueue> m_queue;
    std::shared_ptr<int> m_alive;
    std::atomic<quint64> m_fileWrites{0};

    // Guarded by m_lock.
    quint64 m_nextOrder = 0;
    QHash<QString, quint64> m_stagedOrder;
    QHash<QString, quint64> m_diskWrittenOrder;
    QHash<QString, SessionDraftDiskEnvelope> m_memoryCache;
    QSet<QString> m_clearedKeys;
    QSet<QString> m_unreadableKeys;
};

} // namespace tolvane
