// The conversation's saved copy on this device: painted at once when a
// session opens (read and prepared on a worker thread), written again after
// changes (throttled, change only, in the background), and the device store
// every conversation store shares.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/stores/instantload/ConversationCache.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <mutex>

namespace tolvane {

namespace {

// Guards the slot below. Both are function statics, so they are built on first use and do not
// depend on the order in which other globals are set up.
std::mutex& conversationStoreDeviceLock()
{
    static std::mutex lock;
    return lock;
}

// Returns a reference into shared state; the caller must hold the device lock for as long as it
// uses it.
std::shared_ptr<InstantLoadStore>& conversationStoreDeviceSlot()
{
    static std::shared_ptr<InstantLoadStore> slot;
    return slot;
}

/// A saved copy and its prepared history.
struct SavedCopyPrepared {
    ConversationSnapshot snapshot;
    SessionConversationPreparedHistory prepared;
};

/// The saved copy of `target` and its prepared events, or nothing. Any thread.
std::optional<SavedCopyPrepared> loadAndPrepareSavedCopy(const SessionConversationTarget& target,
                                                         InstantLoadStore& store, const QDateTime& now)
{
    std::optional<ConversationSnapshot> snapshot = ConversationCache::load(target, store);
    if (!snapshot) return std::nullopt;
    // Built while the snapshot still owns its events; the return below moves the snapshot away.
    SessionConversationPreparedHistory prepared = SessionConversationPrewarm::buildPreparedHistory(
        snapshot->events, target.machine, SessionConversationPrewarm::renderLimit, now);
    return SavedCopyPrepared{std::move(*snapshot), std::move(prepared)};
}

} // namespace

// ---- The device store ------------------------------------------------------------------

void SessionConversationStore::setDeviceCopy(std::shared_ptr<InstantLoadStore> store)
{
    // Replaces the store for later callers only. A save or restore already running holds its own
    // shared pointer and finishes on the old store.
    std::lock_guard guard(conversationStoreDeviceLock());
    conversationStoreDeviceSlot() = std::move(store);
}

// The copy of the pointer is made under the lock, so the caller can go on using the store after
// another thread has replaced it. It is null until one has been set.
std::shared_ptr<InstantLoadStore> SessionConversationStore::deviceCopy()
{
    std::lock_guard guard(conversationStoreDeviceLock());
    return conversationStoreDeviceSlot();
}

// ---- Saved copy ------------------------------------------------------------------------------------

bool SessionConversationStore::shouldSaveCopy(bool force, const QDateTime& at) const
{
    return ConversationMerge::shouldSaveCopy(force, at, m_savedAt, m_savedRevision, m_contentRevision);
}

QList<SessionConversationEvent> SessionConversationStore::serverRowsForCache() const
{
    return ConversationMerge::serverRowsForCache(m_list.events, m_list.localReceiptEventIDs);
}

// For a save made without a pause: the current revision is still the one whose rows were handed
// over. A save that waited must use `noteCopyLanded` with its own revision.
void SessionConversationStore::noteCopySaved(const QDateTime& at)
{
    assign(m_savedAt, std::optional<QDateTime>(at), Field::savedAt);
    assign(m_savedRevision, m_contentRevision, Field::savedRevision);
}

void SessionConversationStore::noteCopyLanded(const QDateTime& at, qint64 revision)
{
    // Saves can land out of order; the newest revision written stays recorded.
    if (m_savedAt && *m_savedAt > at && m_savedRevision >= revision) return;
    assign(m_savedAt, std::optional<QDateTime>(at), Field::savedAt);
    assign(m_savedRevision, std::max(m_savedRevision, revision), Field::savedRevision);
}

// Writes the server's rows to the device, either recorded at once or through a task that records
// it afterwards. It quietly does nothing without a device store, before the history has loaded, or
// when no save is due.
void SessionConversationStore::saveCopy(bool force, bool background)
{
    const std::shared_ptr<InstantLoadStore> store = deviceCopy();
    if (!store || !m_hasLoadedHistory) return;
    const QDateTime at = now();
    if (!shouldSaveCopy(force, at)) return;
    // An unforced save of a revision already on its way waits for it.
    if (!force && m_copySaveInFlight == m_contentRevision) return;
    QList<SessionConversationEvent> rows = serverRowsForCache();
    // An empty list is not written, so it cannot replace a copy that holds rows.
    if (rows.isEmpty()) return;
    if (!background) {
        ConversationCache::save(m_target, std::move(rows), m_cursor, m_olderCursor, m_hasOlderOnServer, store);
        noteCopySaved(at);
        return;
    }
    // The save is recorded once its write job has run, so a save that never
    // ran (the device store went away) is made again by the next save.
    const qint64 revision = m_contentRevision;
    m_copySaveInFlight = revision;
    QPointer<SessionConversationStore> self(this);
    // Started on the application object and not on the store, with everything it needs copied in,
    // so that closing the conversation need not end the write. Only the bookkeeping afterwards
    // needs the store.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("conversation copy save"),
                     [self, target = m_target, rows = std::move(rows), cursor = m_cursor, older = m_olderCursor,
                      hasOlder = m_hasOlderOnServer, store, at, revision](CancellationToken) -> QCoro::Task<void> {
                         co_await ConversationCache::saveAsync(target, rows, cursor, older, hasOlder, store);
                         if (!self) co_return;
                         // A forced save may have put a newer revision in the marker meanwhile. If
                         // revision 7 ends while 8 is on its way, the marker for 8 has to stay.
                         if (self->m_copySaveInFlight == revision) self->m_copySaveInFlight.reset();
                         self->noteCopyLanded(at, revision);
                     });
}

// Like the background save, but the caller waits until the write has ended. It does not set the
// in-flight marker.
QCoro::Task<void> SessionConversationStore::saveCopyAsync(bool force)
{
    const std::shared_ptr<InstantLoadStore> store = deviceCopy();
    if (!store || !m_hasLoadedHistory) co_return;
    const QDateTime at = now();
    if (!shouldSaveCopy(force, at)) co_return;
    QList<SessionConversationEvent> rows = serverRowsForCache();
    if (rows.isEmpty()) co_return;
    const qint64 revision = m_contentRevision;
    QPointer<SessionConversationStore> self(this);
    co_await ConversationCache::saveAsync(m_target, std::move(rows), m_cursor, m_olderCursor, m_hasOlderOnServer, store);
    // The store may have gone during the write; the copy is then written but there is nothing left
    // to record it on.
    if (self) noteCopyLanded(at, revision);
}

void SessionConversationStore::saveCopyIfNeededInBackground()
{
    saveCopy(false, true);
}

// Reads and prepares the saved copy on a worker thread, then installs it if the conversation is
// still empty. The token ties the flags to this one restore, so a run that has been replaced
// cannot change the state of its successor.
void SessionConversationStore::beginSavedCopyRestore()
{
    const std::shared_ptr<InstantLoadStore> store = deviceCopy();
    // A saved copy must not cover rows that came from the server, and a second restore must not
    // start beside the first.
    if (!store || m_hasLoadedHistory || m_savedCopyRestoreTask || holdsServerRows()) return;
    if (!ConversationCache::hasSavedCopy(m_target, *store)) return;
    const QUuid token = QUuid::createUuid();
    m_savedCopyRestoreToken = token;
    assign(m_isRestoringSavedCopy, true, Field::isRestoringSavedCopy);
    const qint64 started = uptime();
    const QDateTime at = now();
    // Held by the task as well as the store, so whoever waits on it can be woken even if the store
    // is destroyed first.
    const auto waker = std::make_shared<Waker>();
    m_restoreEnded = waker;
    QPointer<SessionConversationStore> self(this);
    const SessionConversationTarget target = m_target;
    CancellationToken task;
    m_savedCopyRestoreTask = task;
    OwnedTask::start(
        this, QStringLiteral("saved copy restore"),
        [self, token, store, target, started, at, waker](CancellationToken cancel) -> QCoro::Task<void> {
            std::optional<SavedCopyPrepared> result;
            try {
                // The restore always finishes after the call that began it returned.
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                // The worker gets copies and a shared pointer to the device store and never
                // touches the conversation store, which belongs to the calling thread.
                auto future = QtConcurrent::run([target, store, at] {
                    return loadAndPrepareSavedCopy(target, *store, at);
                });
                result = co_await future;
            } catch (...) {
                // A copy that cannot be read counts as no copy: the conversation stays empty and
                // its history is left to the normal load.
                result.reset();
            }
            // Everything is checked again because the server's history may have arrived, or the
            // restore been cancelled or replaced, during the read.
            if (self && !cancel.isCancelled() && self->m_savedCopyRestoreToken == token && !self->m_hasLoadedHistory
                && !self->holdsServerRows() && result) {
                self->installPrepared(result->prepared);
                self->applySavedSnapshotMetadata(result->snapshot, started);
            }
            // Runs for failed and cancelled restores too, so the restoring flag does not stay on.
            // A replaced restore leaves it to the newer one.
            if (self && self->m_savedCopyRestoreToken == token) {
                self->assign(self->m_isRestoringSavedCopy, false, Field::isRestoringSavedCopy);
                self->m_savedCopyRestoreTask.reset();
            }
            // Outside all the conditions: a waiter must be released however the restore ended.
            waker->wake();
        },
        task);
}

void SessionConversationStore::applySavedSnapshotMetadata(const ConversationSnapshot& snapshot, qint64 started)
{
    // The cursors come from the same snapshot as the rows, so further reading in either direction
    // starts at the edges of what is shown.
    assign(m_cursor, snapshot.cursor, Field::cursor);
    assign(m_olderCursor, snapshot.olderBefore, Field::olderCursor);
    assign(m_hasOlderOnServer, snapshot.serverOlder, Field::hasOlderOnServer);
    assign(m_hasLoadedHistory, true, Field::hasLoadedHistory);
    assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
    assign(m_triedNewestFirst, true, Field::triedNewestFirst);
    assign(m_firstReadAfterSavedCopy, true, Field::firstReadAfterSavedCopy);
    // The history counts as loaded so that it can be shown, yet it may be old. This flag keeps the
    // need to compare it with the server.
    assign(m_needsResync, true, Field::needsResync);
    // The time of the original save and not the time now, because `shouldSaveCopy` decides with
    // it.
    assign(m_savedAt, std::optional<QDateTime>(snapshot.savedAt), Field::savedAt);
    assign(m_savedConversationShownAt, std::optional<QDateTime>(now()), Field::savedConversationShownAt);
    Log::failure(QStringLiteral("instant load: conversation %1 saved rows shown in %2 ms (%3 ms after open)")
                     .arg(snapshot.events.size())
                     .arg(double(uptime() - started), 0, 'f', 0)
                     .arg(double(m_createdAt.msecsTo(now())), 0, 'f', 0));
}

} // namespace tolvane
