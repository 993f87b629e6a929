/*
 * Keeps the rail's rows, organisation entries and pinned order in step with the home server, and
 * tells the views through signals. The refresh loop paints the saved copy, then loads again and
 * again; a load runs two reads side by side and merges both answers into the members inside one
 * batch. Since loads can overlap, each carries a generation number that decides whether its answer
 * may still be applied. User actions write to the server first, or show their result early and
 * roll back on failure. After an await, the coroutines check that the store still exists before
 * they touch its members.
 */
#include "TolvaneMac/sidebar/FleetSidebarStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/models/organizer/SessionWorkers.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionDeletionService.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneMac/auth/FleetError.h"
#include "TolvaneMac/sidebar/FleetSidebarLoadHelper.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace tolvane {

namespace {

using FleetSidebarSearchPayload = FleetSidebarLoadHelper::SearchPayload;
using FleetSidebarOrganizationPayload = FleetSidebarLoadHelper::OrganizationPayload;

QStringList fleetSidebarPinnedKeys(const QList<SessionOrganizationEntry>& entries)
{
    return FleetSidebarLoadHelper::pinnedOrder(entries);
}

/// The organisation fetch's outcome, kept as a value so that the search's
/// outcome can be merged first either way.
struct FleetSidebarOrganizationOutcome {
    // At most one of these two is set; a cancelled fetch yields no outcome at all, because the
    // task throws instead.
    std::optional<FleetSidebarOrganizationPayload> payload;
    std::exception_ptr failure;
};

// The arguments are taken by value because the coroutine frame outlives the call that started it.
QCoro::Task<FleetSidebarOrganizationOutcome> fleetSidebarOrganizationOutcome(APIClient client,
                                                                             QList<SessionOrganizationEntry> entries,
                                                                             CancellationToken token)
{
    FleetSidebarOrganizationOutcome outcome;
    try {
        outcome.payload = co_await FleetSidebarLoadHelper::fetchOrganization(std::move(client), std::move(entries), token);
    } catch (const CancelledError&) {
        // Cancellation is passed on, not stored as a failure, so that the waiting load unwinds and
        // shows no error text.
        throw;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// A session is identified by machine, CLI and session id together; the title that a target also
// carries is not compared.
bool fleetSidebarSameSession(const FleetSearchSession& row, const SessionAccessTarget& target)
{
    return row.machine == target.machine && row.cli == target.cli && row.sessionID == target.sessionID;
}

} // namespace

FleetSidebarStore::FleetSidebarStore(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    // A notice whose payload is not a SessionAccessTarget is ignored. deleteSearchResult posts the
    // deleted notice and removes no rows itself, so the local removal is done in one place,
    // sessionDeleted.
    if (m_parts.notifications) {
        m_parts.notifications->observe(QStringLiteral("TolvaneSessionEnded"), this, [this](const QVariant& object) {
            if (object.canConvert<SessionAccessTarget>()) sessionEnded(object.value<SessionAccessTarget>());
        });
        m_parts.notifications->observe(QStringLiteral("TolvaneSessionDeleted"), this, [this](const QVariant& object) {
            if (object.canConvert<SessionAccessTarget>()) sessionDeleted(object.value<SessionAccessTarget>());
        });
    }
}

FleetSidebarStore::~FleetSidebarStore()
{
    stop();
}

QString FleetSidebarStore::userText(const std::exception_ptr& failure)
{
    // Rethrowing is how the stored error's type is found. The pointer must not be null, as
    // std::rethrow_exception requires one that holds an exception; errors of other types get their
    // text through APIError::from.
    try {
        std::rethrow_exception(failure);
    } catch (const FleetError& e) {
        return e.errorDescription();
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (...) {
        return APIError::from(failure).errorDescription();
    }
}

void FleetSidebarStore::setToast(std::optional<QString> toast)
{
    if (m_toast == toast) return;
    m_toast = std::move(toast);
    Q_EMIT toastChanged();
}

FleetSidebarStore::ListBatch::ListBatch(FleetSidebarStore& store)
    : m_store(&store)
{
    // Batches nest by counting, so a batch opened inside another does not release the signal
    // early.
    ++store.m_listBatches;
}

FleetSidebarStore::ListBatch::~ListBatch()
{
    // The store may be destroyed while a batch is still held in a suspended or unwinding frame;
    // the QPointer is null then.
    if (!m_store) return;
    FleetSidebarStore& store = *m_store;
    // The decrement comes first in the condition so that it happens on each path. With two nested
    // batches and a change, the inner end takes the count from 2 to 1 and returns; the outer end
    // takes it to 0 and emits listChanged once.
    if (--store.m_listBatches > 0 || !store.m_listDirty) return;
    store.m_listDirty = false;
    Q_EMIT store.listChanged();
}

void FleetSidebarStore::noteListChanged()
{
    if (m_listBatches > 0) {
        m_listDirty = true;
        return;
    }
    Q_EMIT listChanged();
}

void FleetSidebarStore::setSearchRows(QList<FleetSearchSession> rows)
{
    // Rows are not compared here, so a call signals even for equal rows; callers check for a real
    // change first. setOrganizationEntries works the same way, while setPinnedSessionOrder
    // compares for itself.
    m_searchRows = std::move(rows);
    Q_EMIT searchRowsChanged();
    noteListChanged();
}

void FleetSidebarStore::setOrganizationEntries(QList<SessionOrganizationEntry> entries)
{
    m_organizationEntries = std::move(entries);
    Q_EMIT organizationEntriesChanged();
    noteListChanged();
}

void FleetSidebarStore::setPinnedSessionOrder(QStringList order)
{
    if (m_pinnedSessionOrder == order) return;
    m_pinnedSessionOrder = std::move(order);
    Q_EMIT pinnedSessionOrderChanged();
    noteListChanged();
}

void FleetSidebarStore::setOrganizationError(std::optional<QString> error)
{
    if (m_organizationError == error) return;
    m_organizationError = std::move(error);
    Q_EMIT organizationErrorChanged();
}

void FleetSidebarStore::setPendingSearchDelete(std::optional<FleetSearchSession> row)
{
    // Only clearing what is already clear is silent. Setting a row signals even if the same row
    // was pending before.
    if (!row && !m_pendingSearchDelete) return;
    m_pendingSearchDelete = std::move(row);
    Q_EMIT pendingSearchDeleteChanged();
}

// One pass: the conditional search and the organisation read side by side,
// then a merge that never lets an older answer overwrite what a newer load
// already put there.
QCoro::Task<void> FleetSidebarStore::loadSearch(bool force, CancellationToken token)
{
    // The rows, entries and tag as they stand before the first await are the baseline of this
    // load: the answers are compared with them, and the merge uses them to see whether the members
    // changed meanwhile.
    const QList<FleetSearchSession> startRows = m_searchRows;
    const bool quiet = !startRows.isEmpty();
    // Counters, not flags, because a reload can overlap the loop's own load; loading ends when the
    // last of them ends. A load counts as quiet when rows were already shown at its start.
    ++m_loadsRunning;
    if (quiet) ++m_quietLoadsRunning;
    Q_EMIT loadingChanged();
    // The destructor lowers the counters on every way out, including exceptions and cancellation.
    // Its QPointer also serves the code below as the check that the store still exists.
    struct LoadEnd {
        QPointer<FleetSidebarStore> store;
        bool quiet;
        ~LoadEnd()
        {
            if (!store) return;
            --store->m_loadsRunning;
            if (quiet) --store->m_quietLoadsRunning;
            Q_EMIT store->loadingChanged();
        }
    } loadEnd{this, quiet};

    if (m_parts.onLoadStarted) m_parts.onLoadStarted();
    // Numbers are given in starting order. If load 5 and then load 6 start and 6 answers first,
    // the applied number becomes 6, and the late answer of 5 is dropped because 5 < 6.
    const quint64 generation = ++m_loadGeneration;
    const QList<SessionOrganizationEntry> startEntries = m_organizationEntries;
    const std::optional<QString> startTag = m_listETag;
    const APIClient client = m_parts.makeClient();

    // QCoro tasks start at once: the organisation read runs while the search does.
    QCoro::Task<FleetSidebarOrganizationOutcome> organization =
        fleetSidebarOrganizationOutcome(client, startEntries, token);

    std::optional<FleetSidebarSearchPayload> decoded;
    std::optional<QString> newTag;
    bool notModified = false;
    std::exception_ptr searchFailure;
    try {
        const Endpoint route = force ? Endpoint::homeSessionSearchRefresh() : Endpoint::homeSessionSearch();
        // A forced load sends no tag, so it asks for the full list and not for a 304.
        const std::optional<QString> sentTag = force ? std::nullopt : startTag;
        const ConditionalResponse answer = co_await client.getConditional(route, sentTag, token);
        token.throwIfCancelled();
        // A 304 carries no list to decode: the rows and the stored tag stay, and the merge below
        // only clears an earlier failure.
        if (answer.status == 304) {
            notModified = true;
        } else {
            decoded = co_await FleetSidebarLoadHelper::decodeSearch(answer.data, startRows);
            token.throwIfCancelled();
            newTag = answer.etag;
        }
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        // Kept for the merge instead of thrown, so that a failed search does not discard the
        // organisation answer.
        searchFailure = std::current_exception();
    }

    const FleetSidebarOrganizationOutcome org = co_await std::move(organization);
    // This check must come before any member is read, and before the batch, which takes a
    // reference to the store.
    if (!loadEnd.store) co_return; // the store went away during the load
    token.throwIfCancelled();

    QSet<QString> changed;
    bool tagChanged = false;
    // The rows, entries and pinned order below settle as one change.
    std::optional<ListBatch> listBatch;
    listBatch.emplace(*this);
    // A failed search leaves the rows, the tag and the applied generation alone, so the next
    // unforced load still sends the tag that belongs to the rows shown.
    if (searchFailure) {
        const QString text = userText(searchFailure);
        Log::line(QStringLiteral("DROVANIX session search failed: %1").arg(text));
        m_searchFailure = text;
        m_searchFailureError = searchFailure;
        Q_EMIT searchFailureChanged();
    } else if (notModified) {
        if (m_searchFailure) {
            m_searchFailure.reset();
            m_searchFailureError = nullptr;
            Q_EMIT searchFailureChanged();
        }
    } else if (generation < m_appliedSearchGeneration) {
        // A load that started later has already answered: this older answer
        // must not put older rows back.
    } else {
        m_appliedSearchGeneration = generation;
        const FleetSessionSearchResponse& response = decoded->response;
        changed.unite(decoded->changedKeys);
        // The decoded rowsChanged flag was worked out against startRows, so it counts only while
        // those rows are still in place. If a notice or another load replaced them during the
        // await, the answer is compared with the current rows instead.
        if (m_searchRows == startRows) {
            if (decoded->rowsChanged) setSearchRows(response.sessions);
        } else if (m_searchRows != response.sessions) {
            setSearchRows(response.sessions);
        }
        if (m_parts.titles) m_parts.titles->update(m_searchRows); // the rows kept, so the book shares them
        if (m_searchErrors != response.errors) {
            m_searchErrors = response.errors;
            Q_EMIT searchErrorsChanged();
        }
        const QSet<QString> disconnected =
            m_parts.disconnectedMachines ? m_parts.disconnectedMachines() : QSet<QString>{};
        // The lines depend on the current time as well as on the answer, so they are rebuilt for
        // each applied answer and signalled only when they differ.
        QList<MachineReachLine> lines = MachineReachLine::lines(response.machines, m_parts.clock->now(), disconnected);
        if (m_machineReachLines != lines) {
            m_machineReachLines = std::move(lines);
            Q_EMIT machineReachLinesChanged();
        }
        if (m_parts.onMachinesAnswered) m_parts.onMachinesAnswered(response.machines);
        // Compared with the tag held at the start of the load; a difference makes the snapshot due
        // at once. An answer without a tag clears the stored one, and the next search is then
        // unconditional.
        tagChanged = newTag != startTag;
        m_listETag = newTag;
        if (m_searchFailure) {
            m_searchFailure.reset();
            m_searchFailureError = nullptr;
            Q_EMIT searchFailureChanged();
        }
    }

    // The entries and the pinned order stay as they were; only the error text changes.
    if (org.failure) {
        const QString text = userText(org.failure);
        setOrganizationError(text);
        Log::line(QStringLiteral("DROVANIX session organization fetch failed: %1").arg(text));
    } else if (org.payload && generation >= m_appliedOrganizationGeneration) {
        // The organisation read has its own applied number because either half can fail alone: an
        // older load may still supply entries when the newer load's organisation read failed.
        m_appliedOrganizationGeneration = generation;
        changed.unite(org.payload->changedKeys);
        if (m_organizationEntries == startEntries) {
            if (org.payload->entriesChanged) setOrganizationEntries(org.payload->entries);
        } else if (m_organizationEntries != org.payload->entries) {
            setOrganizationEntries(org.payload->entries);
        }
        setPinnedSessionOrder(org.payload->pinnedOrder);
        setOrganizationError(std::nullopt);
    }
    // Ended by hand, since a batch left to the end of the scope would hold listChanged back while
    // afterLoad is awaited.
    listBatch.reset();

    // The glow starts after the batch has closed, so views have heard of the new rows before they
    // are told which of them changed.
    if (!changed.isEmpty()) startGlow(changed);
    // Also reached after a failure or a 304, because the interval alone can make a save due.
    saveSnapshotIfDue(tagChanged);

    if (m_parts.afterLoad) {
        co_await m_parts.afterLoad();
        if (!loadEnd.store) co_return;
        token.throwIfCancelled();
    }
    // LoadEnd has not run yet at this point, so searchLoading is still true in slots called
    // directly from this signal.
    Q_EMIT loadFinished();
}

void FleetSidebarStore::startGlow(QSet<QString> keys)
{
    m_changedRows = keys;
    // A new glow replaces the old keys and restarts the time. With glow 1 set at 0 ms and glow 2
    // at 1500 ms, the first sleep ends at 2000 ms and finds serial 2, so it clears nothing; the
    // second clears at 3500 ms.
    const quint64 serial = ++m_glowSerial;
    Q_EMIT changedRowsChanged();
    Clock* clock = m_parts.clock;
    OwnedTask::start(this, QStringLiteral("rail glow"),
                     [this, clock, serial](CancellationToken token) -> QCoro::Task<void> {
                         try {
                             co_await clock->sleepFor(glowMs, token);
                         } catch (const CancelledError&) {
                             // A sleep that is cancelled while this task's own token is not falls
                             // through, and the glow is cleared early.
                             if (token.isCancelled()) throw; // the store is gone
                         }
                         // Only the load that set this glow clears it.
                         if (m_glowSerial == serial) {
                             m_changedRows.clear();
                             Q_EMIT changedRowsChanged();
                         }
                     });
}

void FleetSidebarStore::saveSnapshotIfDue(bool tagChanged)
{
    // An empty list is not saved, so it cannot replace an earlier copy that has rows.
    if (m_searchRows.isEmpty() || !m_parts.instantLoad) return;
    const qint64 nowUptime = m_parts.clock->uptimeMs();
    // Due on a new tag, when no save time is known, or after the interval. With a save at uptime
    // 100,000 ms, a load at 129,000 ms does not save and one at 130,000 ms does.
    const bool due = tagChanged || !m_listSavedUptime || nowUptime - *m_listSavedUptime >= snapshotIntervalMs;
    if (!due) return;
    const QDateTime savedAt = m_parts.clock->now();
    SessionListCache::saveLater(SessionListSnapshot(savedAt, m_searchRows, m_organizationEntries, m_listETag),
                                snapshotScope, *m_parts.instantLoad);
    // The times are noted when the save is handed over, not when it has been written.
    m_listSavedAt = savedAt;
    m_listSavedUptime = nowUptime;
}

void FleetSidebarStore::reload(bool force)
{
    OwnedTask::start(this, QStringLiteral("session list load"), [this, force](CancellationToken token) -> QCoro::Task<void> {
        co_await loadSearch(force, token);
    });
}

QCoro::Task<void> FleetSidebarStore::paintSavedList(CancellationToken token)
{
    // A read started ahead is taken (or let go) by this paint alone.
    std::optional<QFuture<SessionListCache::SnapshotBox>> ahead = std::exchange(m_savedListRead, std::nullopt);
    // Rows already shown are newer than the saved copy or equal to it, so there is nothing to
    // paint.
    if (!m_searchRows.isEmpty() || !m_parts.instantLoad) co_return;
    if (!ahead) {
        SessionListCache::SnapshotPreparation prepare = m_savedListPreparation ? m_savedListPreparation() : nullptr;
        ahead = SessionListCache::readOnWorker(snapshotScope, m_parts.instantLoad, std::move(prepare));
    }
    const QPointer<FleetSidebarStore> alive(this);
    // The read may take a while, and both the store and the rows can change meanwhile; that is why
    // the checks are repeated after it.
    const SessionListCache::SnapshotBox box = co_await std::move(*ahead);
    // A store that went away cancelled its loop: the caller unwinds too.
    token.throwIfCancelled();
    if (!alive) co_return;
    const std::optional<SessionListSnapshot> snapshot = std::move(*box);
    if (!snapshot) co_return;
    const qint64 started = m_parts.clock->uptimeMs();
    QElapsedTimer elapsed;
    elapsed.start();
    // The server answered while the copy was read: its rows stay.
    if (!m_searchRows.isEmpty()) co_return;
    {
        // One settled change: the views organise the copy once.
        ListBatch batch(*this);
        setSearchRows(snapshot->sessions);
        if (m_organizationEntries != snapshot->entries) setOrganizationEntries(snapshot->entries);
        setPinnedSessionOrder(fleetSidebarPinnedKeys(snapshot->entries));
    }
    // The tag belongs to the rows just installed. With both in place, the first load can be
    // answered by a 304 and keep the painted list.
    m_listETag = snapshot->etag;
    m_listSavedAt = snapshot->savedAt;
    // The copy's age on this run's uptime clock, so the 30-second rule holds.
    const qint64 age = std::max<qint64>(0, snapshot->savedAt.msecsTo(m_parts.clock->now()));
    // A copy saved 12 s ago and painted at uptime 50,000 ms counts as saved at 38,000 ms, so the
    // interval next makes a save due at 68,000 ms. A save time in the future counts as age 0.
    m_listSavedUptime = started - age;
    const double ms = double(elapsed.nsecsElapsed()) / 1e6;
    const int count = int(snapshot->sessions.size());
    // The rows are installed and the views told (they organise and lay out
    // what shows); the paint itself follows in the next frame.
    Log::line(QString::asprintf("DROVANIX instant load: %d saved rows installed and shown in %.0f ms", count, ms));
    Q_EMIT savedListPainted(count, ms);
}

void FleetSidebarStore::setSavedListPreparation(std::function<std::function<void(const SessionListSnapshot&)>()> make)
{
    // Applies to reads started after this call; a read already under way keeps the preparation it
    // was given.
    m_savedListPreparation = std::move(make);
}

void FleetSidebarStore::readSavedListAhead()
{
    // Only one read is held at a time, until paintSavedList takes it.
    if (m_savedListRead || !m_searchRows.isEmpty() || !m_parts.instantLoad) return;
    SessionListCache::SnapshotPreparation prepare = m_savedListPreparation ? m_savedListPreparation() : nullptr;
    m_savedListRead = SessionListCache::readOnWorker(snapshotScope, m_parts.instantLoad, std::move(prepare));
}

void FleetSidebarStore::start()
{
    // The old loop is cancelled first, so that two loops do not reload side by side.
    stop();
    CancellationToken loop;
    // The member keeps a copy of the loop's token, which is how stop reaches the running task and
    // isRunning knows of it.
    m_loop = loop;
    Clock* clock = m_parts.clock;
    OwnedTask::start(
        this, QStringLiteral("session rail refresh loop"),
        [this, clock](CancellationToken token) -> QCoro::Task<void> {
            // Painting goes first so that the load after it can send the saved tag and compare the
            // answer with the saved rows.
            co_await paintSavedList(token);
            co_await loadSearch(false, token);
            for (;;) {
                token.throwIfCancelled();
                // The wait begins when a load has ended, so loads of this loop do not overlap:
                // with a load of 4 s, starts are 34 s apart. A failed search or organisation read
                // is kept as state by loadSearch and does not end the loop.
                co_await clock->sleepFor(refreshIntervalMs, token);
                co_await loadSearch(false, token);
            }
        },
        loop);
}

void FleetSidebarStore::stop()
{
    // Calling this twice is harmless. Only the loop's token is cancelled; tasks started by reload
    // or confirmDelete do not use it.
    if (!m_loop) return;
    m_loop->cancel();
    m_loop.reset();
}

void FleetSidebarStore::sessionEnded(const SessionAccessTarget& target)
{
    // The change is made on a copy and installed only if a row matched, so views get no signal for
    // an unknown session. The reload follows either way.
    QList<FleetSearchSession> rows = m_searchRows;
    bool any = false;
    for (FleetSearchSession& row : rows) {
        if (fleetSidebarSameSession(row, target)) {
            row = row.ended();
            any = true;
        }
    }
    if (any) setSearchRows(std::move(rows));
    reload(false);
}

void FleetSidebarStore::sessionDeleted(const SessionAccessTarget& target)
{
    QList<FleetSearchSession> rows = m_searchRows;
    const qsizetype removed =
        rows.removeIf([&target](const FleetSearchSession& row) { return fleetSidebarSameSession(row, target); });
    if (removed > 0) setSearchRows(std::move(rows));
    reload(false);
}

// The new order shows at once; only the newest save's reply may change the
// rail, and a failure puts back exactly the order shown before this drag.
// The store may be destroyed while the save is in flight (its window closed):
// after every await the guard is read before anything of the store is.
QCoro::Task<void> FleetSidebarStore::reorderPinned(QList<SessionTagIdentity> visibleOrder, CancellationToken token)
{
    const QPointer<FleetSidebarStore> alive(this);
    // The request carries this merged order, not the visible order as the view passed it.
    const QList<SessionTagIdentity> order =
        SessionOrganizer::mergedPinnedOrder(m_organizationEntries, m_pinnedSessionOrder, visibleOrder);
    // If a second drag raises the revision from 1 to 2 while the first save is out, the first
    // reply finds 2 and is dropped, whether it succeeded or failed.
    const qint64 revision = ++m_pinnedOrderRevision;
    // Must be read before the new order is set below, as it is what a failure restores.
    const QStringList previous = m_pinnedSessionOrder;
    QStringList keys;
    for (const SessionTagIdentity& identity : order) keys.append(identity.rowKey());
    setPinnedSessionOrder(keys);

    std::optional<QList<SessionOrganizationEntry>> adopted;
    std::exception_ptr failure;
    try {
        // The client lives in this frame, not in the store.
        const LaunchService service(m_parts.makeClient());
        const SessionOrganizationResponse saved = co_await service.reorderPinnedSessions(order, token);
        if (!alive) co_return;
        token.throwIfCancelled();
        // A reply can arrive normally and still refuse the change; throwing sends it down the same
        // path as a failed request.
        if (!saved.ok)
            throw FleetError::http(200, saved.error.value_or(SessionOrganizationReorderPinsRequest::notSavedMessage()));
        // A reply without entries does not show what was stored, so the organisation is read again
        // before the order is accepted.
        if (saved.entries) {
            adopted = *saved.entries;
        } else {
            const SessionOrganizationResponse reread = co_await service.fetchSessionOrganization(token);
            if (!alive) co_return;
            token.throwIfCancelled();
            if (!reread.ok)
                throw FleetError::http(200, reread.error.value_or(SessionOrganizationReorderPinsRequest::notConfirmedMessage()));
            adopted = reread.entries.value_or(QList<SessionOrganizationEntry>{});
        }
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // A request aborted because the store went away fails like any other:
    // nothing of the store may be read then, and nothing is reported.
    if (!alive) co_return;
    token.throwIfCancelled();

    // Tested before the failure, so that an outdated save neither rolls back the newer order nor
    // shows a toast.
    if (m_pinnedOrderRevision != revision) co_return; // a newer save decides
    if (failure) {
        const QString text = userText(failure);
        setPinnedSessionOrder(previous);
        setOrganizationError(text);
        setToast(QStringLiteral("Pinned order could not be saved: ") + text);
        Log::line(QStringLiteral("DROVANIX pinned session reorder failed: %1").arg(text));
        co_return;
    }
    if (*adopted != m_organizationEntries) setOrganizationEntries(*adopted);
    // The final order comes from the server's entries and replaces the one shown early if the two
    // differ.
    setPinnedSessionOrder(fleetSidebarPinnedKeys(*adopted));
    setOrganizationError(std::nullopt);
}

QCoro::Task<void> FleetSidebarStore::organize(FleetSearchSession row, SessionOrganizationAction action,
                                              std::optional<SessionOrganizationKind> kind, CancellationToken token)
{
    const QPointer<FleetSidebarStore> alive(this);
    bool confirmed = false;
    std::exception_ptr failure;
    try {
        const LaunchService service(m_parts.makeClient());
        // The reviewed mark is sent for reviewArchive alone; other actions leave it out.
        const std::optional<bool> reviewed =
            action == SessionOrganizationAction::reviewArchive ? std::optional<bool>(true) : std::nullopt;
        const SessionOrganizationActionResponse answer = co_await service.performOrganizationAction(
            row.machine.rawValue, row.cli.rawValue, row.sessionID, action, kind, reviewed, token);
        if (!alive) co_return;
        token.throwIfCancelled();
        if (!answer.ok)
            throw FleetError::http(200, answer.error.value_or(QStringLiteral("Organization update was not confirmed.")));
        confirmed = true;
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return;
    token.throwIfCancelled();
    // Failures end here as a toast and are not thrown to the caller, unlike in changeType.
    if (failure) {
        const QString text = userText(failure);
        setToast(QStringLiteral("Session organization failed: ") + text);
        Log::line(QStringLiteral("DROVANIX session organization failed: %1").arg(text));
    }
    // Nothing was changed locally, so this reload is what makes a confirmed action visible.
    if (confirmed) co_await loadSearch(false, token);
}

QCoro::Task<void> FleetSidebarStore::changeType(FleetSearchSession row, SessionType type, CancellationToken token)
{
    const QPointer<FleetSidebarStore> alive(this);
    const APIClient client = m_parts.makeClient();
    ChangeSessionTypeRequest request{row.machine.rawValue, row.cli.rawValue, row.sessionID, type};
    // There is no catch around the request: its errors, and a refusal turned into an APIError
    // below, reach the caller, who has to show them.
    const ChangeSessionTypeResponse answer =
        co_await client.post<ChangeSessionTypeResponse>(Endpoint::sessionType(), request.toBytes(), token);
    if (!alive) co_return;
    token.throwIfCancelled();
    if (!answer.ok) throw APIError::transport(answer.error.value_or(QStringLiteral("The session type was not changed.")));
    co_await loadSearch(false, token);
}

FleetSidebarStore::DeleteConfirmation FleetSidebarStore::deleteConfirmation(const FleetSearchSession& row)
{
    DeleteConfirmation texts;
    // A live session is also stopped by the delete, so the title and the button say so.
    texts.title = row.live ? QStringLiteral("Stop and delete this session?") : QStringLiteral("Delete this session?");
    texts.destructiveButton = row.live ? QStringLiteral("Stop and delete") : QStringLiteral("Delete session");
    texts.cancelButton = QStringLiteral("Cancel");
    texts.message = QStringLiteral("A private backup is made first.");
    return texts;
}

void FleetSidebarStore::requestDelete(const FleetSearchSession& row)
{
    setPendingSearchDelete(row);
}

void FleetSidebarStore::cancelDelete()
{
    setPendingSearchDelete(std::nullopt);
}

void FleetSidebarStore::confirmDelete()
{
    if (!m_pendingSearchDelete) return;
    // Copied because the pending row can be cancelled or replaced while the delete runs. It stays
    // pending until deleteSearchResult clears it on success or failure.
    const FleetSearchSession row = *m_pendingSearchDelete;
    OwnedTask::start(this, QStringLiteral("saved session delete"), [this, row](CancellationToken token) -> QCoro::Task<void> {
        co_await deleteSearchResult(row, token);
    });
}

QCoro::Task<void> FleetSidebarStore::deleteSearchResult(FleetSearchSession row, CancellationToken token)
{
    const QPointer<FleetSidebarStore> alive(this);
    // Filled only when the service answered; the failure path returns before the value is read for
    // the toast.
    std::optional<bool> stopped;
    std::exception_ptr failure;
    try {
        const SessionDeletionService service(m_parts.makeClient());
        stopped = co_await service.deleteSession(row.machine, row.cli, row.sessionID, token);
        if (!alive) co_return;
        token.throwIfCancelled();
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return;
    token.throwIfCancelled();
    if (failure) {
        const QString text = userText(failure);
        setToast(QStringLiteral("Delete failed: ") + text);
        Log::line(QStringLiteral("DROVANIX saved session delete failed: %1").arg(text));
        // Clearing the pending row ends the confirmation after a failure too; the row itself stays
        // in the list.
        setPendingSearchDelete(std::nullopt);
        co_return;
    }
    const SessionAccessTarget target{row.machine, row.cli, row.sessionID, row.displayTitle()};
    // The notice is what removes the row and starts a reload, through the observer set up in the
    // constructor. Without a hub, the row stays until a later load drops it.
    if (m_parts.notifications)
        m_parts.notifications->post(QStringLiteral("TolvaneSessionDeleted"), QVariant::fromValue(target));
    // For a live session titled Notes that was stopped, this reads "Stopped and deleted Notes
    // after creating a private backup."
    setToast((*stopped ? QStringLiteral("Stopped and deleted") : QStringLiteral("Deleted")) + QLatin1Char(' ') +
             row.displayTitle() + QStringLiteral(" after creating a private backup."));
    setPendingSearchDelete(std::nullopt);
}

} // namespace tolvane
