/*
 * Keeps the fleet's session lists current by loading search rows, the server catalog, OpenCode
 * sessions, machine catalogs, health and session groups in one pass. refresh starts the requests
 * and then merges the answers in a fixed order, so the shared members change in a predictable
 * sequence. The fetch methods called by refresh hand a failure back in an Outcome instead of
 * throwing it, while fetchMachine stores its own result through setMachine. Passes do not overlap:
 * a visible request made during one folds into a single follow-up pass. Generation counters keep a
 * slow answer from overwriting a newer local change.
 */
#include "TolvaneKit/stores/fleet/FleetStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/cli/CLIsResponse.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/machines/HealthResponse.h"
#include "TolvaneKit/models/machines/OfflineMachineHides.h"
#include "TolvaneKit/models/sessions/FleetSessionCatalogResponse.h"
#include "TolvaneKit/models/sessions/OpenCodeSessionsResponse.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/stores/fleet/FleetSearchDecoder.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/stores/machines/MachineNotifications.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"

#include <algorithm>
#include <vector>

namespace tolvane {

namespace {

// Thrown as the detail of a decoding error by both catalog checks, so fleetStoreErrorText puts it
// in parentheses behind the general message.
const QString kCatalogIdentityMismatch = QStringLiteral("Catalog identity mismatch");

// An answer that could not be read names what the decoder tripped on (the
// key path, or the identity check), so an error line says where it broke.
QString fleetStoreErrorText(const std::exception_ptr& failure)
{
    // Goes through APIError::from, so exceptions of other types also end up with a description to
    // show.
    const APIError error = APIError::from(failure);
    QString text = error.errorDescription();
    if (error.kind() == APIError::Case::decoding && !error.detail().isEmpty())
        text += QStringLiteral(" (") + error.detail() + QLatin1Char(')');
    return text;
}

// A cancelled request can arrive as a CancelledError or as an APIError of kind cancelled, and both
// count. The pointer must not be null, because rethrowing a null exception is undefined; callers
// test the failure first.
bool fleetStoreCancelled(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError&) {
        return true;
    } catch (...) {
        return APIError::from(failure).kind() == APIError::Case::cancelled;
    }
}

// Builds a list row from a live session. The caller passes the machine and the finished title in,
// and a missing local flag counts as not local.
MergedSession fleetStoreLiveRow(const LiveHomeSession& live, MachineID machine, QString title)
{
    MergedSession row;
    row.tmuxName = live.name;
    row.cli = live.cli;
    row.sessionID = live.id;
    row.title = std::move(title);
    row.attached = live.attached;
    row.created = live.created;
    row.machine = std::move(machine);
    row.local = live.local.value_or(false);
    return row;
}

} // namespace

// Holds one of two shapes: notModified set with no payload, or a payload with the tag that came
// with it. refresh dereferences the payload without a further check once notModified is false, so
// a new kind of answer must keep to this.
struct FleetStore::SearchAnswer {
    bool notModified = false;
    std::optional<FleetSearchDecoder::SearchPayload> payload;
    std::optional<QString> etag;
};

// liveGeneration is the value of m_serverLiveGeneration from before the request; refresh compares
// it with the current one to see whether the live list was changed locally meanwhile.
struct FleetStore::CatalogAnswer {
    FleetSessionCatalogResponse catalog;
    quint64 liveGeneration = 0;
};

// The gate and the creation time both read m_parts, and members are initialised in the order of
// their declaration, so m_parts has to stay declared ahead of them. The lambda lets the gate see
// m_hasCompletedFirstRefresh as it is when asked, not as it was at construction.
FleetStore::FleetStore(Parts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)),
      m_gate(FleetConnectionGate::Parts{m_parts.clock, m_parts.reporter, m_parts.client, m_parts.displayName,
                                        [this] { return m_hasCompletedFirstRefresh; }, m_parts.clock->uptimeMs()}),
      m_createdUptimeMs(m_parts.clock->uptimeMs())
{
    m_sessionTouch = new SessionTouchService(m_parts.client, m_parts.clock, this);
    // A saved-list store makes the search conditional.
    if (m_parts.instantLoad) m_parts.conditionalSearch = true;
    observeMachineConnectionChanges();
    paintSavedList();
}

void FleetStore::observeMachineConnectionChanges()
{
    // The registry takes the new state; a machine that came back is loaded
    // again with a visible pass. The connection ends with this store.
    connect(&MachineNotifications::shared(), &MachineNotifications::machineConnectionChanged, this,
            [this](const MachineConnectionState& state) {
                if (m_parts.registry)
                    m_parts.registry->updateConnection(state.key, state.disconnected, state.disconnectedAt);
                // A disconnect only updates the registry; loading is left to the event that
                // reports the machine as back.
                if (state.disconnected) return;
                // If a pass is already running, this visible refresh returns at once and leaves a
                // visible follow-up pending, so the machine is still loaded after that pass.
                OwnedTask::start(this, QStringLiteral("fleet reconnect refresh"),
                                 [this](CancellationToken) -> QCoro::Task<void> { co_await refresh(false); });
            });
}

FleetStore::~FleetStore() = default;

// Announces the pass flags and the organisation state. Callers change the members first and call
// this afterwards, so that listeners read the new values.
void FleetStore::noteState()
{
    Q_EMIT refreshStateChanged();
}

// Puts the merged rows first and appends the live rows of the machines, then sorts by creation,
// newest first. The sort is stable: for a merged row created at 50 and live rows at 70 and 50, the
// order is 70, merged 50, live 50. Without stability, equal rows could swap places between calls.
QList<MergedSession> FleetStore::allSessions() const
{
    QList<MergedSession> rows = mergedSessions();
    for (auto it = m_machines.cbegin(); it != m_machines.cend(); ++it) {
        const MachineID machine(it.key());
        for (const LiveHomeSession& live : it->live) rows.append(fleetStoreLiveRow(live, machine, titleForLive(live, machine)));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MergedSession& a, const MergedSession& b) { return a.created > b.created; });
    return rows;
}

// Without a registry the list is empty, so a pass loads no machine catalogs.
QList<QString> FleetStore::polledMachineIDs() const
{
    QList<QString> ids;
    if (!m_parts.registry) return ids;
    for (const MachineRow& row : m_parts.registry->activePolledHomeRows()) ids.append(row.id.rawValue);
    return ids;
}

// An equal fleet is neither stored nor announced, which keeps a pass that found nothing new from
// making the lists redraw.
void FleetStore::setMachine(const QString& id, MachineFleet fleet)
{
    auto it = m_machines.find(id);
    if (it != m_machines.end() && *it == fleet) return;
    m_machines.insert(id, std::move(fleet));
    Q_EMIT sessionsChanged();
}

// Runs one full pass and returns true at its end. False means that the request was folded into a
// running pass or that the store was destroyed while waiting. Several merges depend on earlier
// ones, so their order is part of the behaviour.
QCoro::Task<bool> FleetStore::refresh(bool silent)
{
    // 1. Folding, before the first await, so it is race-free on the main thread.
    if (m_isRefreshing) {
        // Only a visible request leaves a follow-up behind; a silent one is dropped here, since
        // the running pass already reloads the lists.
        if (!silent) {
            m_refreshPending = true;
            m_refreshPendingSilent = false; // a visible request wins over a pending silent one
        }
        co_return false;
    }
    // The store can be destroyed during a wait. After each co_await in this method the pointer is
    // tested before a member is touched; a new wait needs the same test.
    QPointer<FleetStore> alive(this);
    m_isRefreshing = true;
    m_isSilentRefresh = silent;
    if (!silent) m_showsRefreshActivity = true;
    // Numbers the pass, so that the search merge can tell an older answer from one already
    // applied.
    const quint64 generation = ++m_passGeneration;
    const qint64 startedUptime = m_parts.clock->uptimeMs();
    QStringList errorLines;
    bool etagChanged = false;
    // A visible pass shows progress with a time budget only while there are no rows. With rows on
    // screen it counts as a quiet refresh instead, and a silent pass does neither.
    if (!silent && m_searchSessions.isEmpty()) m_railProgress.start(emptyListBudgetSeconds, m_parts.clock->uptimeMs());
    m_isQuietRefreshing = !silent && !m_searchSessions.isEmpty();
    noteState();

    // Every family starts before any is awaited (QCoro tasks run eagerly up
    // to their first suspension).
    QCoro::Task<Outcome<QList<MachineHealth>>> health = fetchHealth();
    // Runs up to its first suspension right here, so the live generation it records is the one
    // from the start of the pass.
    QCoro::Task<Outcome<CatalogAnswer>> serverCatalog = fetchServerCatalog();
    QCoro::Task<Outcome<QList<OpenCodeSession>>> openCode = fetchOpenCode();
    std::optional<QCoro::Task<void>> registryReload;
    if (m_parts.registry) registryReload.emplace(m_parts.registry->refresh());

    // Without machine rows yet, the machine list comes first.
    if (m_parts.registry && m_parts.registry->fetchedRows().isEmpty() && registryReload) {
        co_await std::move(*registryReload);
        // Clears the optional because the task has been consumed; the later wait on the registry
        // reload would otherwise await it a second time.
        registryReload.reset();
        if (!alive) co_return false;
    }
    // Remembers which machines are started now. If this holds A and B and the reloaded registry
    // lists A, B and C, only C is loaded in the later loop.
    const QList<QString> firstIDs = polledMachineIDs();
    std::vector<QCoro::Task<void>> machineLoads;
    for (const QString& id : firstIDs) machineLoads.push_back(fetchMachine(MachineID(id), silent));

    // Hands over the rows now shown, so the decoder can report whether the answer changed them and
    // which keys differ.
    QCoro::Task<Outcome<SearchAnswer>> search = fetchSessionSearch(m_searchSessions);
    QCoro::Task<Outcome<SessionOrganizationResponse>> organization = fetchOrganization();
    QCoro::Task<void> companions = awaitAll(m_parts.companionReloads);

    // Merges, one at a time, in a fixed order whatever order the answers come in.
    {
        Outcome<SearchAnswer> outcome = co_await std::move(search);
        if (!alive) co_return false;
        // The gate is told of successes too, with a null failure, so it hears about both outcomes
        // of this request.
        m_gate.gate(outcome.failure, FleetConnectionGate::searchKey, Endpoint::homeSessionSearch().path(),
                    std::nullopt, startedUptime);
        // Ends the progress as soon as the search has answered, without waiting for slower
        // requests, unless a connection notice stands.
        if (!silent && !outcome.failure && !railConnectionNotice()) m_railProgress.succeed();
        if (outcome.failure) {
            // A cancelled request is not an error to show, so it adds no line. The catalog and
            // health merges follow the same rule.
            if (!fleetStoreCancelled(outcome.failure))
                errorLines.append(QStringLiteral("search: ") + fleetStoreErrorText(outcome.failure));
        } else if (outcome.value->notModified) {
            // The rows shown are current; nothing was decoded.
        } else if (generation >= m_appliedSearchGeneration) {
            m_appliedSearchGeneration = generation;
            FleetSearchDecoder::SearchPayload& payload = *outcome.value->payload;
            // Has to be read before the errors and notices are replaced below; the loop at the end
            // of this branch logs only error notices that are not in this earlier list.
            const QList<FleetStatusNotice> previousNotices = searchStatusNotices();
            if (m_searchSessions.isEmpty() && !payload.response.sessions.isEmpty())
                Log::line(QStringLiteral("DROVANIX instant load: rows from the network after %1 ms")
                              .arg(double(m_parts.clock->uptimeMs() - m_createdUptimeMs), 0, 'f', 0));
            // When the rows are unchanged the shown ones stay and no signal is sent, but the tag,
            // errors and notices are still taken from the answer.
            if (payload.rowsChanged) {
                glow(payload.changedKeys);
                m_searchSessions = std::move(payload.response.sessions);
                // The title book gets the new rows before the signal goes out, so a listener that
                // looks a title up finds it current.
                if (m_parts.titleBook) m_parts.titleBook->update(m_searchSessions);
                Q_EMIT sessionsChanged();
            }
            // Compared before the tag is overwritten. saveList receives the result at the end of
            // the pass, and a changed tag counts even when the rows did not change.
            etagChanged = outcome.value->etag != m_listETag;
            m_listETag = outcome.value->etag;
            if (m_searchErrors != payload.response.errors) m_searchErrors = payload.response.errors;
            if (m_searchNotices != payload.response.notices) m_searchNotices = payload.response.notices;
            // Collects the machines marked as disconnected, so that the reach lines can take them
            // into account.
            QSet<QString> disconnected;
            for (const MachineRow& row : MachineRegistrySnapshot::allRows())
                if (MachineRegistrySnapshot::isDisconnected(row.id)) disconnected.insert(row.id.rawValue);
            QList<MachineReachLine> reach = MachineReachLine::lines(payload.response.machines, m_parts.clock->now(), disconnected);
            if (m_machineReachLines != reach) {
                m_machineReachLines = std::move(reach);
                Q_EMIT machineReachLinesChanged();
            }
            // A machine that answered again is no longer hidden as offline.
            Preferences defaults;
            OfflineMachineHides::forgetAnswered(payload.response.machines, defaults);
            for (const FleetStatusNotice& notice : searchStatusNotices())
                if (notice.isError && !previousNotices.contains(notice))
                    Log::line(QStringLiteral("DROVANIX fleet catalog: %1: %2")
                                  .arg(MachineDisplayStore::defaultName(notice.owner), notice.message));
        }
    }
    {
        Outcome<CatalogAnswer> outcome = co_await std::move(serverCatalog);
        if (!alive) co_return false;
        m_gate.gate(outcome.failure, FleetConnectionGate::serverCatalogKey, Endpoint::serverSessionCatalog().path(),
                    std::nullopt, startedUptime);
        if (outcome.failure) {
            if (!fleetStoreCancelled(outcome.failure))
                errorLines.append(QStringLiteral("server catalog: ") + fleetStoreErrorText(outcome.failure));
        } else {
            const FleetSessionCatalogResponse& catalog = outcome.value->catalog;
            // A local insert or removal made while the catalog was asked for
            // stays: this answer is older than that change.
            if (outcome.value->liveGeneration == m_serverLiveGeneration && m_serverLive != catalog.live) {
                m_serverLive = catalog.live;
                Q_EMIT sessionsChanged();
            }
            // Conversations are not covered by the generation check. If the generation was 4 at
            // the request and is 5 now, the live list of the answer is skipped but its
            // conversations are still applied. A missing list counts as empty and clears the old
            // one.
            const QList<ServerCatalogConversation> conversations = catalog.conversations.value_or(
                QList<ServerCatalogConversation>{});
            if (m_serverConversations != conversations) {
                m_serverConversations = conversations;
                Q_EMIT sessionsChanged();
            }
        }
    }
    {
        Outcome<QList<OpenCodeSession>> outcome = co_await std::move(openCode);
        if (!alive) co_return false;
        if (outcome.failure) {
            // An OpenCode failure is only logged. It adds no error line, so it does not stop the
            // pass from counting as successful, and the earlier conversations stay.
            if (!fleetStoreCancelled(outcome.failure))
                Log::line(QStringLiteral("DROVANIX fleet OpenCode sessions failed: %1")
                              .arg(fleetStoreErrorText(outcome.failure)));
        } else if (m_openCodeSessions != *outcome.value) {
            m_openCodeSessions = std::move(*outcome.value);
            Q_EMIT sessionsChanged();
        }
    }
    // Still set only if the machine list was not already awaited above. It must finish before the
    // next loop, which looks for machines it added.
    if (registryReload) {
        co_await std::move(*registryReload);
        if (!alive) co_return false;
    }
    // Machines the fresh machine list added load now, one after the other.
    for (const QString& id : polledMachineIDs()) {
        if (firstIDs.contains(id)) continue;
        co_await fetchMachine(MachineID(id), silent);
        if (!alive) co_return false;
    }
    // These loads have been running since the start, so this only waits for them to end. Their
    // results and errors are already stored by fetchMachine and are not part of the error lines.
    for (QCoro::Task<void>& load : machineLoads) {
        co_await std::move(load);
        if (!alive) co_return false;
    }
    {
        Outcome<QList<MachineHealth>> outcome = co_await std::move(health);
        if (!alive) co_return false;
        m_gate.gate(outcome.failure, FleetConnectionGate::healthKey, Endpoint::homeHealth().path(), std::nullopt,
                    startedUptime);
        if (outcome.failure) {
            if (!fleetStoreCancelled(outcome.failure))
                errorLines.append(QStringLiteral("health: ") + fleetStoreErrorText(outcome.failure));
        } else if (m_health != *outcome.value) {
            m_health = std::move(*outcome.value);
        }
        // Settle the rail progress.
        using Phase = RequestProgress::Phase;
        // A connection notice wins and marks the progress as failed. Otherwise error lines put it
        // back to idle, unless the search had already made it succeed. With neither, a visible
        // pass ends as succeeded, while a silent one only lifts an earlier failure and leaves an
        // idle state alone.
        if (const std::optional<QString> notice = railConnectionNotice()) {
            if (m_railProgress.phase != Phase::failed || m_railProgress.failureMessage != notice)
                m_railProgress.fail(*notice);
        } else if (!errorLines.isEmpty() && m_railProgress.phase != Phase::succeeded) {
            if (m_railProgress.phase != Phase::idle || m_railProgress.startedAt) m_railProgress.reset();
        } else if (!silent || m_railProgress.phase == Phase::failed || m_railProgress.failureMessage) {
            if (m_railProgress.phase != Phase::succeeded || m_railProgress.failureMessage) m_railProgress.succeed();
        }
    }
    // Companion reloads belong to the pass: it is not reported as finished until they have ended.
    co_await std::move(companions);
    if (!alive) co_return false;
    {
        Outcome<SessionOrganizationResponse> outcome = co_await std::move(organization);
        if (!alive) co_return false;
        mergeOrganization(std::move(outcome));
    }

    // Error summary.
    std::optional<QString> joined;
    if (!errorLines.isEmpty()) joined = errorLines.join(QStringLiteral(" \u00B7 "));
    // Compared with the previous pass's text, so an error that persists is logged once and not on
    // each refresh.
    if (joined && joined != m_lastError) Log::line(QStringLiteral("DROVANIX fleet refresh: %1").arg(*joined));
    m_lastError = joined;
    const QDateTime ended = m_parts.clock->now();
    m_lastRefresh = ended;
    // The time of the last success moves only when no error line was added, and
    // refreshOnForeground measures from it. After a pass with errors, the next foreground refresh
    // is therefore not held back by that pass.
    if (errorLines.isEmpty()) {
        m_lastSuccessfulRefresh = ended;
        m_hasSucceededRefresh = true;
    }
    saveList(etagChanged);
    m_isQuietRefreshing = false;

    // End of pass.
    m_showsRefreshActivity = false;
    // The flags go down before the signals, so a listener of refreshFinished sees an idle store.
    m_isRefreshing = false;
    m_isSilentRefresh = false;
    m_hasCompletedFirstRefresh = true;
    noteState();
    Q_EMIT refreshFinished();
    if (m_refreshPending) {
        // The pending state is copied and cleared before the follow-up starts, so requests that
        // arrive during the follow-up are recorded anew. It runs as its own task, and the caller
        // of this pass does not wait for it.
        const bool followSilent = m_refreshPendingSilent;
        m_refreshPending = false;
        m_refreshPendingSilent = false;
        OwnedTask::start(this, QStringLiteral("fleet follow-up refresh"),
                         [this, followSilent](CancellationToken) -> QCoro::Task<void> {
                             co_await refresh(followSilent);
                         });
    }
    co_return true;
}

QCoro::Task<bool> FleetStore::refreshOnForeground(QDateTime now)
{
    ResumeNetworkPolicy* policy = m_parts.client.resumePolicy();
    // Asking consumes the request, so it overrides the age check once, even if the refresh is then
    // only marked as pending.
    const bool asked = policy && policy->consumeForegroundRefreshRequest();
    // With an interval of 10 seconds and a last success 7 seconds ago, 7000 is below 10000 and
    // nothing runs. Before the first success there is no age to compare, so the refresh goes
    // ahead.
    if (!asked && m_lastSuccessfulRefresh
        && m_lastSuccessfulRefresh->msecsTo(now) < qint64(foregroundRefreshInterval * 1000))
        co_return false;
    if (m_isRefreshing) {
        if (!m_refreshPending) {
            m_refreshPending = true;
            m_refreshPendingSilent = true; // a pending visible pass stays visible
        }
        co_return false;
    }
    co_return co_await refresh(true);
}

// Starts all reloads before waiting for the first, so they overlap. The list is taken by value and
// lives in this coroutine until the end, which keeps the functions and their captures alive while
// their tasks run. Empty functions are skipped, and a failing reload does not stop the others from
// being awaited.
QCoro::Task<void> FleetStore::awaitAll(QList<std::function<QCoro::Task<void>()>> reloads)
{
    std::vector<QCoro::Task<void>> started;
    for (const auto& reload : reloads)
        if (reload) started.push_back(reload());
    for (QCoro::Task<void>& task : started) {
        try {
            co_await std::move(task);
        } catch (...) {
            // Awaited for completion only.
        }
    }
}

QCoro::Task<FleetStore::Outcome<QList<MachineHealth>>> FleetStore::fetchHealth()
{
    // A local copy of the client means that nothing after the wait reads a member of the store,
    // which may be gone by then. The other fetch methods that return an Outcome do the same.
    const APIClient client = m_parts.client;
    Outcome<QList<MachineHealth>> outcome;
    try {
        outcome.value = (co_await client.get<HealthResponse>(Endpoint::homeHealth())).machines;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<FleetStore::Outcome<SessionOrganizationResponse>> FleetStore::fetchOrganization()
{
    const APIClient client = m_parts.client;
    Outcome<SessionOrganizationResponse> outcome;
    try {
        outcome.value = co_await LaunchService(client).fetchSessionOrganization();
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Organisation failures follow their own policy and never add an error line.
void FleetStore::mergeOrganization(Outcome<SessionOrganizationResponse> outcome)
{
    const qint64 now = m_parts.clock->uptimeMs();
    if (outcome.failure) {
        // A cancelled load is recorded with the policy but changes neither the groups nor an error
        // already shown.
        if (fleetStoreCancelled(outcome.failure)) {
            m_organizationLoadErrorPolicy.record(RailErrorPolicy::Outcome::cancelled(), now);
            return;
        }
        const QString text = APIError::from(outcome.failure).errorDescription();
        const std::optional<QString> shown =
            m_organizationLoadErrorPolicy.record(RailErrorPolicy::outcome(outcome.failure, text), now);
        // The policy decides whether this failure is shown yet. If not, it is only logged; in both
        // cases the groups loaded earlier stay.
        if (shown) {
            m_organizationLoadErrorVisible = true;
            m_organizationError = QStringLiteral("Couldn't load your session groups.");
        }
        Log::line(QStringLiteral("DROVANIX optional session organization fetch failed: %1").arg(text));
        noteState();
        return;
    }
    const SessionOrganizationResponse& answer = *outcome.value;
    // An answer without entries leaves the current groups in place, while one with an empty list
    // clears them. The policy is replaced either way.
    if (answer.entries) {
        QMap<QString, SessionOrganizationEntry> byKey;
        for (const SessionOrganizationEntry& entry : *answer.entries) byKey.insert(entry.orgKey(), entry);
        if (byKey != m_organizationEntries) {
            // Starts from the rows already marked as changed, so that rows the search merge marked
            // in this pass keep their glow when the group changes are added.
            QSet<QString> changed = m_recentlyChangedRows;
            changed.unite(SessionListCache::changedOrganization(m_organizationEntries.values(), *answer.entries));
            glow(std::move(changed));
        }
        // Comes after the comparison, which needs the old entries to find what changed.
        setOrganizationEntries(*answer.entries);
    }
    m_organizationPolicy = answer.policy;
    m_organizationError.reset();
    m_organizationLoadErrorVisible = false;
    m_organizationLoadErrorPolicy.record(RailErrorPolicy::Outcome::success(), now);
    noteState();
}

QCoro::Task<FleetStore::Outcome<QList<OpenCodeSession>>> FleetStore::fetchOpenCode()
{
    const APIClient client = m_parts.client;
    Outcome<QList<OpenCodeSession>> outcome;
    try {
        outcome.value = (co_await client.get<OpenCodeSessionsResponse>(Endpoint::openCodeSessions())).sessions;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<FleetStore::Outcome<FleetStore::CatalogAnswer>> FleetStore::fetchServerCatalog()
{
    const APIClient client = m_parts.client;
    Outcome<CatalogAnswer> outcome;
    CatalogAnswer answer;
    // Must be read before the request: taken after the wait, it would match the current value and
    // hide a local change made in between.
    answer.liveGeneration = m_serverLiveGeneration;
    try {
        answer.catalog = co_await client.get<FleetSessionCatalogResponse>(Endpoint::serverSessionCatalog());
        // The answer must be about the server itself; another machine's
        // catalog under the server's name would put its rows in the wrong place.
        if (!answer.catalog.ok || !answer.catalog.machine.isServer())
            throw APIError::decoding(QStringLiteral("server catalog"), kCatalogIdentityMismatch);
        // Set only after the identity check, so a catalog of the wrong machine leaves as a failure
        // and never as a value.
        outcome.value = std::move(answer);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<FleetStore::Outcome<FleetStore::SearchAnswer>> FleetStore::fetchSessionSearch(
    QList<FleetSearchSession> shown)
{
    const APIClient client = m_parts.client;
    const bool force = m_forceSearchRefresh;
    // Cleared before the wait, so one forced rebuild serves one request, and a new one asked for
    // during this request is kept for the next.
    m_forceSearchRefresh = false;
    // The entity tag goes only with a saved-list store and never with a forced rebuild.
    const std::optional<QString> sentTag = (m_parts.conditionalSearch && !force) ? m_listETag : std::nullopt;
    Outcome<SearchAnswer> outcome;
    try {
        const Endpoint route = force ? Endpoint::homeSessionSearchRefresh() : Endpoint::homeSessionSearch();
        ConditionalResponse answer = co_await client.getConditional(route, sentTag);
        SearchAnswer result;
        // Not modified carries neither rows nor a tag; refresh then leaves m_listETag as it is,
        // and the next request sends the same tag again.
        if (answer.status == 304) {
            result.notModified = true;
        } else {
            // An unchanged answer's rows are freed on the worker: the rows
            // shown stay, and the main thread frees nothing.
            result.etag = answer.etag;
            result.payload = co_await FleetSearchDecoder::decodeSearch(std::move(answer.data), std::move(shown), false);
        }
        outcome.value = std::move(result);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Loads a machine's CLI list and then its session catalog, and stores both as one fleet. Failures
// do not leave as exceptions: they go to the gate and, unless cancelled, into the fleet's error
// text.
QCoro::Task<void> FleetStore::fetchMachine(MachineID machine, bool silent)
{
    const APIClient client = m_parts.client;
    QPointer<FleetStore> alive(this);
    const QString id = machine.rawValue;
    // The result starts as a copy of this fleet, so a failed load keeps the earlier rows and CLIs
    // and changes only the error.
    const MachineFleet current = m_machines.value(id);
    if (!machine.isServer() && m_parts.registry) {
        const std::optional<MachineRow> row = m_parts.registry->row(machine);
        if (row && row->disconnected) co_return; // the owner disconnected it: no request
    }
    // Taken before the requests and compared at the end, to notice a live row that was added while
    // they ran.
    const quint64 generation = m_runtimeAdmissionGeneration.value(id, 0);
    const qint64 started = m_parts.clock->uptimeMs();
    if (!silent) {
        RequestProgress& progress = m_machineProgress[id];
        progress.start(machineBudgetSeconds, started);
        Q_EMIT machineProgressChanged();
        // The slow marker: a load still running after a second is marked.
        Clock* clock = m_parts.clock;
        OwnedTask::start(this, QStringLiteral("fleet slow marker"),
                         [this, clock, id, started](CancellationToken token) -> QCoro::Task<void> {
                             try {
                                 co_await clock->sleepFor(slowMarkerMs, token);
                             } catch (const CancelledError&) {
                                 if (token.isCancelled()) throw; // the store is gone
                             }
                             auto it = m_machineProgress.constFind(id);
                             // The start time ties the timer to its own load. If a load began at
                             // 5000 and the next one for this machine at 5600, the first timer
                             // finds 5600 and stops instead of marking the newer load as slow.
                             if (it == m_machineProgress.cend() || !it->isRunning() || it->startedAt != started) co_return;
                             if (!m_slowMachines.contains(id)) {
                                 m_slowMachines.insert(id);
                                 Q_EMIT machineProgressChanged();
                             }
                         });
    }

    MachineFleet result = current;
    std::optional<CLIsResponse> clis;
    std::exception_ptr failure;
    try {
        clis = co_await client.get<CLIsResponse>(Endpoint::homeCLIs(machine));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return;
    if (failure) {
        // A cancelled request leaves the error from the earlier load in place instead of replacing
        // it.
        if (!fleetStoreCancelled(failure)) result.error = fleetStoreErrorText(failure);
        m_gate.gate(failure, FleetConnectionGate::machineKey(machine), Endpoint::homeCLIs(machine).path(), machine,
                    started);
    } else {
        // The catalog is requested only once the CLI list has arrived. Its own try block keeps a
        // catalog failure apart, so that the new CLI list can still be stored.
        std::optional<FleetSessionCatalogResponse> catalog;
        try {
            catalog = co_await client.get<FleetSessionCatalogResponse>(Endpoint::homeSessionCatalog(machine));
            // The answer must be this machine's own.
            if (!catalog->ok || catalog->machine.isServer() || catalog->machine != machine)
                throw APIError::decoding(QStringLiteral("machine catalog"), kCatalogIdentityMismatch);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive) co_return;
        result.clis = clis->clis; // the new CLI list stays even when the catalog fails
        m_gate.gate(failure, FleetConnectionGate::machineKey(machine), Endpoint::homeSessionCatalog(machine).path(),
                    machine, started);
        if (failure) {
            if (!fleetStoreCancelled(failure)) result.error = fleetStoreErrorText(failure);
        } else {
            for (const CLIInfo& cli : clis->clis)
                if (cli.available && cli.resumable)
                    result.resumable.insert(cli.key.rawValue, catalog->history.value(cli.key.rawValue));
            result.live = std::move(catalog->live);
            result.error.reset();
        }
    }

    // End step.
    bool progressChanged = m_slowMachines.remove(id);
    auto progress = m_machineProgress.find(id);
    if (progress != m_machineProgress.end()) {
        const RequestProgress before = *progress;
        // The gate's notice comes first and shows as a failure; an error without a notice only
        // returns the progress to idle.
        if (const std::optional<QString> notice = m_gate.machineNotice(machine)) progress->fail(*notice);
        else if (result.error) progress->reset();
        else progress->succeed();
        progressChanged = progressChanged || before.phase != progress->phase;
    } else if (const std::optional<QString> notice = m_gate.machineNotice(machine)) {
        // A silent load creates no progress entry, so one is added here only when there is a
        // notice to show.
        RequestProgress failed;
        failed.fail(*notice);
        m_machineProgress.insert(id, failed);
        progressChanged = true;
    }
    if (progressChanged) Q_EMIT machineProgressChanged();
    // A live row a runtime start added during the fetch survives it.
    if (m_runtimeAdmissionGeneration.value(id, 0) != generation) result.live = m_machines.value(id).live;
    // Read before setMachine replaces the fleet, so that the same error is logged only when it
    // first appears or its text changes.
    const std::optional<QString> storedError = m_machines.contains(id) ? m_machines.value(id).error : std::nullopt;
    if (result.error && result.error != storedError)
        Log::line(QStringLiteral("DROVANIX %1 catalog: %2").arg(id, *result.error));
    setMachine(id, std::move(result));
}

} // namespace tolvane
