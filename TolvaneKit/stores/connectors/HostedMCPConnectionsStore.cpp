/*
 * Reads the hosted MCP grants, switches automatic control on one of them and revokes one, holding
 * the list, endpoint, error and notice that views show. Each public method starts an owned task
 * and returns its token; the matching Work coroutine clears the old error, awaits one request and,
 * if the store still exists, publishes the outcome. A failure ends as error text and leaves grants
 * and endpoint as they were. Changes to the list are made on a copy taken after the answer
 * arrives.
 */
#include "TolvaneKit/stores/connectors/HostedMCPConnectionsStore.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/connections/ConnectionErrorText.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QPointer>

namespace tolvane {

HostedMCPConnectionsStore::HostedMCPConnectionsStore(APIClient client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
{
}

CancellationToken HostedMCPConnectionsStore::load()
{
    return OwnedTask::start(this, QStringLiteral("hosted MCP grants load"),
                            [this](CancellationToken token) { return loadWork(token); });
}

CancellationToken HostedMCPConnectionsStore::setAutomaticControl(const HostedMCPGrant& grant, bool enabled, QString password)
{
    // The id is copied out because the caller's reference may point into the list, which a
    // finished load replaces while this task still runs.
    const QString id = grant.id;
    // The password stays inside the task and its request body; the task's
    // name and any failure text never carry it.
    return OwnedTask::start(this, QStringLiteral("hosted MCP grant control"),
                            [this, id, enabled, password](CancellationToken token) {
                                return controlWork(id, enabled, password, token);
                            });
}

CancellationToken HostedMCPConnectionsStore::revoke(const HostedMCPGrant& grant)
{
    const QString id = grant.id;
    const QString label = grant.label;
    return OwnedTask::start(this, QStringLiteral("hosted MCP grant revoke"),
                            [this, id, label](CancellationToken token) { return revokeWork(id, label, token); });
}

QCoro::Task<void> HostedMCPConnectionsStore::loadWork(CancellationToken token)
{
    // The QPointer turns null when the store is destroyed, which can happen while the coroutine is
    // suspended.
    QPointer<HostedMCPConnectionsStore> self(this);
    publish(m_isLoading, true);
    // publish deduces one type from both arguments, so the empty value is spelled as the field's
    // exact type; a bare std::nullopt would not compile.
    publish(m_error, std::optional<QString>());
    // The copy lives in the coroutine frame, so the request does not depend on the store's member
    // while it is awaited.
    const APIClient client = m_client;
    std::optional<HostedMCPGrantsResponse> answer;
    std::exception_ptr failure;
    try {
        auto request = client.get<HostedMCPGrantsResponse>(Endpoint::hostedMCPGrants(), token);
        answer = co_await std::move(request);
    } catch (...) {
        // The exception is only stored here, so success and failure both pass the check on the
        // store before a member is touched.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        publish(m_error, std::optional<QString>(APIError::from(failure).errorDescription()));
    } else {
        // Each publish signals on its own, so a slot run by the first one sees the new grants
        // beside the previous endpoint.
        publish(m_grants, answer->grants);
        publish(m_endpoint, answer->endpoint);
    }
    // Reached after success and failure alike, so a failed load does not leave the loading flag
    // set.
    publish(m_isLoading, false);
}

QCoro::Task<void> HostedMCPConnectionsStore::controlWork(QString id, bool enabled, QString password, CancellationToken token)
{
    QPointer<HostedMCPConnectionsStore> self(this);
    publish(m_error, std::optional<QString>());
    publish(m_notice, std::optional<QString>());
    const APIClient client = m_client;
    std::optional<HostedMCPGrantControlResponse> answer;
    std::exception_ptr failure;
    try {
        auto request = client.put<HostedMCPGrantControlResponse>(Endpoint::hostedMCPGrantControl(),
                                                                 HostedMCPGrantBodies::control(id, enabled, password), token);
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        // A server that repeats the password in its answer does not get it shown.
        publish(m_error, std::optional<QString>(
                             ConnectionErrorText::redacted(APIError::from(failure).errorDescription(), password)));
        // Leaves with the list untouched and the notice still empty.
        co_return;
    }
    // Applied to the list as it stands now; an unknown grant is not added.
    QList<HostedMCPGrant> next = m_grants;
    // Only entries with the returned id are overwritten, in place, so the order stays: with a, b,
    // c and an answer for b, the middle entry changes. With no match the same list is published
    // again.
    for (HostedMCPGrant& grant : next)
        if (grant.id == answer->grant.id) grant = answer->grant;
    publish(m_grants, std::move(next));
    publish(m_notice, std::optional<QString>(answer->message));
}

QCoro::Task<void> HostedMCPConnectionsStore::revokeWork(QString id, QString label, CancellationToken token)
{
    QPointer<HostedMCPConnectionsStore> self(this);
    publish(m_error, std::optional<QString>());
    publish(m_notice, std::optional<QString>());
    const APIClient client = m_client;
    std::optional<HostedMCPGrantRevokeResponse> answer;
    std::exception_ptr failure;
    try {
        auto request = client.del<HostedMCPGrantRevokeResponse>(Endpoint::hostedMCPGrant(), HostedMCPGrantBodies::revoke(id), token);
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        publish(m_error, std::optional<QString>(APIError::from(failure).errorDescription()));
        co_return;
    }
    // Keyed on the grant the server returns; the notice names the one asked for.
    QList<HostedMCPGrant> next = m_grants;
    const QString removed = answer->grant.id;
    // An id that is no longer in the list removes nothing, and the notice still follows.
    next.removeIf([&](const HostedMCPGrant& grant) { return grant.id == removed; });
    publish(m_grants, std::move(next));
    publish(m_notice, std::optional<QString>(QStringLiteral("Disconnected ") + label + QLatin1Char('.')));
}

} // namespace tolvane
