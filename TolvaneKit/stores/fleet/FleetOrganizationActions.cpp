/*
 * Sends organisation changes to the server and writes the outcome into the fleet store. The
 * single-session actions end in one of two shared coroutines, which differ in whether a record is
 * kept from an answer that is not ok. Both hold the store through a QPointer and check it again
 * after the request, because the store can be destroyed while they wait. A reorder changes the
 * store first and asks the server second, so it must be able to undo itself and to ignore an
 * outcome overtaken by a later call.
 */
#include "TolvaneKit/stores/fleet/FleetOrganizationActions.h"

#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/stores/fleet/FleetStore.h"

namespace tolvane {

namespace {

// An equal record already in the map ends the call without a signal, so an action that changes
// nothing does not wake observers. FleetSessionOperations::organizationEntry reads the same map by
// the session's id, so that id and orgKey() must agree.
void fleetOrganizationStoreEntry(FleetStore& store, QMap<QString, SessionOrganizationEntry>& entries,
                                 const SessionOrganizationEntry& entry)
{
    auto it = entries.constFind(entry.orgKey());
    if (it != entries.cend() && *it == entry) return;
    entries.insert(entry.orgKey(), entry);
    Q_EMIT store.organizationChanged();
}

} // namespace

FleetOrganizationActions::FleetOrganizationActions(FleetStore* store) : m_store(store) {}

QString FleetOrganizationActions::archiveRefusal()
{
    return QStringLiteral("Cannot archive an active/live terminal session. Detach or close the session first.");
}

QCoro::Task<void> FleetOrganizationActions::pinSession(MergedSession session) const
{
    return send(m_store, std::move(session), SessionOrganizationAction::pin, std::nullopt);
}

QCoro::Task<void> FleetOrganizationActions::unpinSession(MergedSession session) const
{
    return send(m_store, std::move(session), SessionOrganizationAction::unpin, std::nullopt);
}

QCoro::Task<void> FleetOrganizationActions::classifySession(MergedSession session, SessionOrganizationKind kind) const
{
    return send(m_store, std::move(session), SessionOrganizationAction::classify, kind);
}

// Being a coroutine, this delivers the refusal below through the returned task, when it is
// awaited, and not at the call. The reviewed flag does not bypass that check.
QCoro::Task<void> FleetOrganizationActions::archiveSession(MergedSession session, bool reviewed) const
{
    // Refused here, before anything is sent: the server would archive a
    // session whose terminal is still in use.
    if (session.attached) throw APIError::transport(archiveRefusal());
    co_await sendChecked(m_store, std::move(session), SessionOrganizationAction::reviewArchive, reviewed);
}

QCoro::Task<void> FleetOrganizationActions::restoreSession(MergedSession session) const
{
    return sendChecked(m_store, std::move(session), SessionOrganizationAction::restore, std::nullopt);
}

// Pin, unpin and classify store a returned record whatever `ok` says.
QCoro::Task<void> FleetOrganizationActions::send(QPointer<FleetStore> store, MergedSession session,
                                                 SessionOrganizationAction action,
                                                 std::optional<SessionOrganizationKind> kind)
{
    if (!store) co_return;
    const LaunchService service(store->m_parts.client);
    const SessionOrganizationActionResponse answer = co_await service.performOrganizationAction(
        session.location().rawValue, session.cli.rawValue, session.sessionID, action, kind, std::nullopt);
    // The server may have carried out the action by now, but there is no store left to record it
    // in or to refresh.
    if (!store) co_return;
    if (answer.entry) fleetOrganizationStoreEntry(*store, store->m_organizationEntries, *answer.entry);
    co_await store->refresh(false);
}

// Archive and restore store a record only from an accepted answer; a
// refusal with a reason is thrown and nothing is refreshed.
QCoro::Task<void> FleetOrganizationActions::sendChecked(QPointer<FleetStore> store, MergedSession session,
                                                        SessionOrganizationAction action, std::optional<bool> reviewed)
{
    if (!store) co_return;
    const LaunchService service(store->m_parts.client);
    const SessionOrganizationActionResponse answer = co_await service.performOrganizationAction(
        session.location().rawValue, session.cli.rawValue, session.sessionID, action, std::nullopt, reviewed);
    if (!store) co_return;
    // With ok true and a record present, an error text is not looked at. In the other cases an
    // error text throws and skips the pass.
    if (answer.ok && answer.entry) fleetOrganizationStoreEntry(*store, store->m_organizationEntries, *answer.entry);
    else if (answer.error) throw APIError::transport(*answer.error);
    co_await store->refresh(false);
}

QCoro::Task<void> FleetOrganizationActions::reorderPinnedSessions(QList<SessionTagIdentity> order) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) co_return;
    // Identifies this call across its waits. If the counter stood at 4, this call keeps 5; a
    // second reorder started before the answer makes it 6, and the check after the request then
    // drops this call's outcome, failure included: no rollback, no error text, no exception.
    const int revision = ++store->m_pinnedOrderRevision;
    // Must be read before the new order is written, since a failed call puts it back.
    const QStringList previous = store->m_pinnedSessionOrder;
    QStringList keys;
    for (const SessionTagIdentity& identity : order) keys.append(identity.rowKey());
    if (keys != store->m_pinnedSessionOrder) {
        store->m_pinnedSessionOrder = keys;
        Q_EMIT store->organizationChanged();
    }

    std::optional<QList<SessionOrganizationEntry>> received;
    std::exception_ptr failure;
    // Failures are held and dealt with after the block, so that the revision check comes first for
    // success and failure alike.
    try {
        const LaunchService service(store->m_parts.client);
        const SessionOrganizationResponse saved = co_await service.reorderPinnedSessions(order);
        if (!saved.ok)
            throw APIError::transport(saved.error.value_or(SessionOrganizationReorderPinsRequest::notSavedMessage()));
        if (saved.entries) {
            received = *saved.entries;
        } else {
            // An ok answer without records needs this second request. If it fails, the reorder
            // counts as failed; if it is ok but has no records either, the list is empty.
            const SessionOrganizationResponse reread = co_await service.fetchSessionOrganization();
            if (!reread.ok)
                throw APIError::transport(
                    reread.error.value_or(SessionOrganizationReorderPinsRequest::notConfirmedMessage()));
            received = reread.entries.value_or(QList<SessionOrganizationEntry>{});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!store || store->m_pinnedOrderRevision != revision) co_return; // a newer reorder decides
    if (failure) {
        if (store->m_pinnedSessionOrder != previous) store->m_pinnedSessionOrder = previous;
        const QString text = APIError::from(failure).errorDescription();
        if (store->m_organizationError != text) store->m_organizationError = text;
        Q_EMIT store->organizationChanged();
        std::rethrow_exception(failure);
    }
    // Holds a value here, because without a failure both branches above have filled it.
    store->setOrganizationEntries(*received);
    if (store->m_organizationError) {
        store->m_organizationError.reset();
        Q_EMIT store->organizationChanged();
    }
}

// A null error or a text already shown changes nothing, so the same failure reported twice signals
// once.
void FleetOrganizationActions::reportOrganizationError(std::exception_ptr error) const
{
    if (!m_store || !error) return;
    const QString text = APIError::from(error).errorDescription();
    if (m_store->m_organizationError == text) return;
    m_store->m_organizationError = text;
    Q_EMIT m_store->organizationChanged();
}

} // namespace tolvane
