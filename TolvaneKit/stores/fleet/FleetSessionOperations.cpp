/*
 * Runs operations on existing sessions at the server and brings the fleet store in line with them.
 * An operation that changes a session sends its request, then runs a pass if the store still
 * exists. A failed request skips that pass, except where a rename sets both a terminal and a chat
 * title. Deletion also edits the store's lists at once through sessionRemoved, which shares
 * removeLive with sessionEnded.
 */
#include "TolvaneKit/stores/fleet/FleetSessionOperations.h"

#include "TolvaneKit/models/sessionactions/OkResponse.h"
#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/continuity/ResumeOnRestartAPI.h"
#include "TolvaneKit/networking/sessionactions/OpenCodeControlService.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionDeletionService.h"
#include "TolvaneKit/stores/fleet/FleetStore.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

namespace {

QByteArray fleetOperationsTitleBody(const QString& title)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("title"), title}}).toJson(QJsonDocument::Compact);
}

// A title call that finds no such session has nothing left to rename.
std::exception_ptr fleetOperationsTitleFailure(std::exception_ptr failure)
{
    // A 404 gives null, which the caller treats as success; a 500, or a failure without an HTTP
    // status, is handed back unchanged.
    const APIError error = APIError::from(failure);
    if (error.kind() == APIError::Case::httpStatus && error.status() == 404) return nullptr;
    return failure;
}

} // namespace

FleetSessionOperations::FleetSessionOperations(FleetStore* store) : m_store(store) {}

QString FleetSessionOperations::terminalKeptOldNamePrefix()
{
    return QStringLiteral("renamed in the chat list, but the terminal session kept its old name: ");
}

QString FleetSessionOperations::chatKeptOldNamePrefix()
{
    return QStringLiteral("renamed the terminal session, but the chat list kept its old name: ");
}

// Sets only the terminal title. A 404 is not forgiven here as it is in the merged rename: the
// failure reaches the caller and no pass runs.
QCoro::Task<void> FleetSessionOperations::rename(ServerSession session, QString title) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) co_return;
    const APIClient client = store->m_parts.client;
    co_await client.put<OkResponse>(Endpoint::sessionTitle(session.name), fleetOperationsTitleBody(title));
    if (store) co_await store->refresh(false);
}

// Outside OpenCode the terminal and the chat list each have a title, set by separate requests. The
// second is sent even if the first fails, so a rename can end half done; the thrown text then
// tells which name stayed old.
QCoro::Task<void> FleetSessionOperations::rename(MergedSession session, QString title) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) co_return;
    const APIClient client = store->m_parts.client;
    if (session.cli.rawValue == QLatin1String("opencode")) {
        co_await OpenCodeControlService(client).rename(session.sessionID, title, session.location());
        if (store) co_await store->refresh(false);
        co_return;
    }
    const QString terminal = session.tmuxName.value_or(session.cli.rawValue + QLatin1Char('-') + session.sessionID);
    const QByteArray body = fleetOperationsTitleBody(title);
    std::exception_ptr terminalFailure;
    std::exception_ptr chatFailure;
    try {
        co_await client.put<OkResponse>(Endpoint::sessionTitle(terminal), body);
    } catch (...) {
        terminalFailure = fleetOperationsTitleFailure(std::current_exception());
    }
    try {
        co_await client.put<OkResponse>(Endpoint::chatSessionTitle(session.sessionID), body);
    } catch (...) {
        chatFailure = fleetOperationsTitleFailure(std::current_exception());
    }
    // Comes before the throws below, because one of the two names may have changed even when the
    // other call failed.
    if (store) co_await store->refresh(false);
    // Two failures rethrow the terminal's error without a prefix. With a 500 from the terminal
    // call and a successful chat call, only terminalFailure is set, and the text is the prefix
    // followed by that error's description.
    if (terminalFailure && chatFailure) std::rethrow_exception(terminalFailure);
    if (terminalFailure)
        throw APIError::transport(terminalKeptOldNamePrefix() + APIError::from(terminalFailure).errorDescription());
    if (chatFailure)
        throw APIError::transport(chatKeptOldNamePrefix() + APIError::from(chatFailure).errorDescription());
}

QCoro::Task<void> FleetSessionOperations::kill(ServerSession session) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) co_return;
    const APIClient client = store->m_parts.client;
    co_await client.del<OkResponse>(Endpoint::sessionKill(session.name));
    if (store) co_await store->refresh(false);
}

// An answer that is not ok or names another parent throws, with the server's text if it gave one.
// A store that is gone gives an empty list, so an empty list alone does not prove that the server
// reported no workers.
QCoro::Task<QList<SessionWorker>> FleetSessionOperations::workers(FleetSearchSession row) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) co_return QList<SessionWorker>{};
    const APIClient client = store->m_parts.client;
    const SessionWorkersResponse answer = co_await client.get<SessionWorkersResponse>(
        Endpoint::sessionWorkers(row.machine.rawValue, row.cli.rawValue, row.sessionID));
    // The parent must be the very row asked about.
    if (!answer.ok || !answer.isFor(row.machine.rawValue, row.cli.rawValue, row.sessionID))
        throw APIError::decoding(QStringLiteral("session workers"),
                                 answer.error.value_or(SessionWorkersResponse::parentMismatchMessage()));
    co_return answer.workers;
}

QCoro::Task<void> FleetSessionOperations::changeType(FleetSearchSession row, SessionType type) const
{
    co_await changeType(row.machine, row.cli, row.sessionID, type);
}

QCoro::Task<void> FleetSessionOperations::changeType(MachineID machine, CLIKind cli, QString id, SessionType type) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) co_return;
    const APIClient client = store->m_parts.client;
    ChangeSessionTypeRequest request{machine.rawValue, cli.rawValue, id, type};
    const ChangeSessionTypeResponse answer =
        co_await client.post<ChangeSessionTypeResponse>(Endpoint::sessionType(), request.toBytes());
    // A refusal can arrive as a normal answer, so a request that went through is not yet a
    // success.
    if (!answer.ok) throw APIError::transport(answer.failureMessage());
    if (store) co_await store->refresh(false);
}

QCoro::Task<void> FleetSessionOperations::applyResumeOnRestart(ResumeOnRestartMenuChoice choice,
                                                               FleetSearchSession row) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) co_return;
    const APIClient client = store->m_parts.client;
    co_await ResumeOnRestartAPI(client).apply(choice, row.machine.rawValue, row.cli.rawValue, row.sessionID);
    if (store) co_await store->refresh(false);
}

// Passes on the deletion service's result, even if the store has gone during the request. False is
// also returned when the store was gone beforehand and nothing was sent.
QCoro::Task<bool> FleetSessionOperations::deleteSession(MergedSession session) const
{
    if (const std::optional<QString> reason = SessionRowCapabilities::deleteReason(session))
        throw APIError::transport(*reason);
    QPointer<FleetStore> store = m_store;
    if (!store) co_return false;
    const APIClient client = store->m_parts.client;
    const MachineID location = session.location();
    const bool stopped = co_await SessionDeletionService(client).deleteSession(location, session.cli, session.sessionID);
    if (!store) co_return stopped;
    // Done ahead of the pass, so the rows disappear without waiting for it.
    sessionRemoved(location, session.cli, session.sessionID);
    co_await store->refresh(false);
    co_return stopped;
}

// Takes the session out of the search rows and of its machine's live rows. Each list signals only
// if it lost a row, so an unknown session changes nothing.
void FleetSessionOperations::sessionRemoved(const MachineID& machine, const CLIKind& cli, const QString& id) const
{
    if (!m_store) return;
    QList<FleetSearchSession>& rows = m_store->m_searchSessions;
    const qsizetype removed = rows.removeIf([&](const FleetSearchSession& row) {
        return row.machine == machine && row.cli == cli && row.sessionID == id;
    });
    if (removed > 0) Q_EMIT m_store->sessionsChanged();
    removeLive(machine, cli, id);
}

// The search row stays, in its ended form, while the live row is removed. The edit is made on a
// copy and compared, so rows that come out equal cause no signal.
void FleetSessionOperations::sessionEnded(const MachineID& machine, const CLIKind& cli, const QString& id) const
{
    if (!m_store) return;
    QList<FleetSearchSession> rows = m_store->m_searchSessions;
    for (FleetSearchSession& row : rows)
        if (row.machine == machine && row.cli == cli && row.sessionID == id) row = row.ended();
    if (rows != m_store->m_searchSessions) {
        m_store->m_searchSessions = std::move(rows);
        Q_EMIT m_store->sessionsChanged();
    }
    removeLive(machine, cli, id);
}

// Uses m_store unchecked; both callers test it on entry. Only the given machine's list is
// searched, so a row with the same CLI and id on another machine stays.
void FleetSessionOperations::removeLive(const MachineID& machine, const CLIKind& cli, const QString& id) const
{
    const auto matches = [&](const LiveHomeSession& live) { return live.cli == cli && live.id == id; };
    if (machine.isServer()) {
        if (m_store->m_serverLive.removeIf(matches) > 0) {
            ++m_store->m_serverLiveGeneration;
            Q_EMIT m_store->sessionsChanged();
        }
        return;
    }
    // find() does not add an entry for an unknown machine, as operator[] would.
    auto it = m_store->m_machines.find(machine.rawValue);
    if (it == m_store->m_machines.end()) return;
    if (it->live.removeIf(matches) > 0) Q_EMIT m_store->sessionsChanged();
}

std::optional<SessionOrganizationEntry> FleetSessionOperations::organizationEntry(const MergedSession& session) const
{
    if (!m_store) return std::nullopt;
    auto it = m_store->m_organizationEntries.constFind(session.id());
    if (it == m_store->m_organizationEntries.cend()) return std::nullopt;
    return *it;
}

// Prefers the store's title to the one the caller holds, which may predate a rename: first a
// search row with the same id, then a combined row with the same id, CLI and machine, and last the
// session's own title.
QString FleetSessionOperations::title(const MergedSession& session) const
{
    if (!m_store) return session.displayTitle();
    const QString key = session.id();
    for (const FleetSearchSession& row : m_store->m_searchSessions)
        if (row.id() == key) return row.displayTitle();
    for (const MergedSession& merged : m_store->allSessions())
        if (merged.sessionID == session.sessionID && merged.cli == session.cli && merged.machine == session.machine)
            return merged.displayTitle();
    return session.displayTitle();
}

} // namespace tolvane
