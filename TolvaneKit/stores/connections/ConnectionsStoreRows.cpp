// The connections store's row actions: switching a connected app on or off,
// testing it and removing it (a Google account's removal is its disconnect).
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include "TolvaneKit/models/connections/GoogleConnectionRequests.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QPointer>

namespace tolvane {

// The account's own record of the id wins; otherwise the first row with the same e-mail, in any
// case, supplies it.
std::optional<QString> ConnectionsStore::legacyConnectionID(const GoogleConnectedAccount& account) const
{
    // An id that is present but empty counts as none and falls through to the rows.
    if (account.legacyConnectionID && !account.legacyConnectionID->isEmpty()) return account.legacyConnectionID;
    for (const ConnectedApp& row : m_connections)
        if (row.account.compare(account.email, Qt::CaseInsensitive) == 0) return row.id;
    return std::nullopt;
}

// Turns `key` into a connection id and runs the switch under that id. Rows are searched before
// accounts and the first match decides. For example, an account "g1" with the legacy id "c7" that
// matches no row is switched as "c7".
QCoro::Task<void> ConnectionsStore::setEnabled(QString key, bool enabled, CancellationToken token)
{
    std::optional<QString> id;
    for (const ConnectedApp& row : m_connections) {
        if (row.id == key || row.account.compare(key, Qt::CaseInsensitive) == 0) {
            id = row.id;
            break;
        }
    }
    if (!id) {
        for (const GoogleConnectedAccount& account : m_accounts) {
            if (account.id == key || account.email.compare(key, Qt::CaseInsensitive) == 0) {
                if (account.legacyConnectionID && !account.legacyConnectionID->isEmpty()) id = account.legacyConnectionID;
                // The search ends at the first matching account even when it has no legacy id;
                // `id` then stays empty.
                break;
            }
        }
    }
    // The server's switch route needs a connection id, so nothing is sent. The text is filed under
    // the key the caller used, as no row id is known.
    if (!id) {
        const QString text = QString::fromLatin1(legacyRecordMessage);
        setRowError(key, text);
        report(text);
        co_return;
    }
    // Running under the resolved id makes a switch by e-mail and one by row id share the same busy
    // key.
    const QString rowKey = *id;
    auto running = run(rowKey, [this, rowKey, key, enabled, token] { return enableWork(rowKey, key, enabled, token); });
    co_await std::move(running);
}

// Nothing is switched in advance: the lists change only after the server's answer, so a thrown
// failure leaves the old state showing. There is no reload, so the row and the account are both
// patched here.
QCoro::Task<void> ConnectionsStore::enableWork(QString id, QString key, bool wanted, CancellationToken token)
{
    QPointer<ConnectionsStore> self(this);
    const APIClient client = m_client;
    auto post = client.post<ConnectedAppReply>(Endpoint::connectionEnabled(id), EnabledBody{wanted}.toJsonBytes(), token);
    const ConnectedAppReply reply = co_await std::move(post);
    if (!self) co_return;
    if (!reply.ok) throw APIError::transport(reply.error.value_or(QStringLiteral("The server refused the change.")));
    // The server's word beats the wish: with `wanted` true and a returned row that is off, `state`
    // is false. Without a returned row the wish is taken as done.
    const bool state = reply.connection ? reply.connection->enabled : wanted;

    const auto matches = [&id, &key](const ConnectedApp& row) {
        return row.id == id || row.account.compare(key, Qt::CaseInsensitive) == 0;
    };
    // Copied after the await, so a load that ended in the meantime is not overwritten with older
    // rows.
    QList<ConnectedApp> connections = m_connections;
    for (ConnectedApp& row : connections) {
        if (!matches(row)) continue;
        if (reply.connection) row = *reply.connection;
        else row.enabled = state;
        break;
    }
    QList<GoogleConnectedAccount> accounts = m_accounts;
    for (GoogleConnectedAccount& account : accounts) {
        // An account without a legacy id compares unequal to `id`, so it can match only by its own
        // id or its e-mail.
        if (account.id != id && account.legacyConnectionID != id && account.email.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        GoogleConnectedAccount rebuilt = account;
        // With its own id filled in as the legacy id, a later `setEnabled` for this account finds
        // something to address.
        if (!rebuilt.legacyConnectionID) rebuilt.legacyConnectionID = account.id;
        rebuilt.enabled = state;
        rebuilt.hasExplicitEnabled = true;
        // A new error replaces the old one; a reply without an error leaves the old one standing.
        if (reply.connection && reply.connection->lastError) rebuilt.lastError = reply.connection->lastError;
        rebuilt.cloudActivation = std::nullopt;
        account = rebuilt;
        break;
    }
    setConnections(std::move(connections));
    setAccounts(std::move(accounts));
}

QCoro::Task<void> ConnectionsStore::test(QString id, CancellationToken token)
{
    auto running = run(id, [this, id, token] { return testWork(id, token); });
    co_await std::move(running);
}

QCoro::Task<void> ConnectionsStore::testWork(QString id, CancellationToken token)
{
    QPointer<ConnectionsStore> self(this);
    const APIClient client = m_client;
    auto post = client.post<ConnectionTestReply>(Endpoint::connectionTest(id), QByteArray("{}"), token);
    const ConnectionTestReply reply = co_await std::move(post);
    if (!self) co_return;
    // A failed test that lists its checks is still a result and is stored; only a refusal without
    // checks is thrown.
    if (!reply.ok && !reply.checks) throw APIError::transport(reply.error.value_or(QStringLiteral("The test could not run.")));
    QMap<QString, QList<ConnectionCheck>> checks = m_checks;
    // Replaces the results of the previous test. An `ok` answer without checks stores an empty
    // list, so old results don't linger.
    checks.insert(id, reply.checks.value_or(QList<ConnectionCheck>()));
    setChecks(std::move(checks));
}

// Accounts are looked up before rows, by exact id or e-mail; a key that matches none is taken as a
// connected app's id.
QCoro::Task<void> ConnectionsStore::remove(QString key, CancellationToken token)
{
    for (const GoogleConnectedAccount& account : m_accounts) {
        if (account.id != key && account.email != key) continue;
        // Copied out because the disconnect replaces `m_accounts`, and `account` refers into that
        // list.
        const QString email = account.email;
        const QString rowKey = account.id;
        // The account id serves as row key and as connection id, so on a server without the newer
        // route it is the id that gets deleted.
        auto running = run(rowKey, [this, email, rowKey, token] { return disconnectWork(email, rowKey, rowKey, token); });
        co_await std::move(running);
        // The list may have been replaced during the await, so the loop must not go on.
        co_return;
    }
    auto running = run(key, [this, key, token] { return removeWork(key, token); });
    co_await std::move(running);
}

QCoro::Task<void> ConnectionsStore::removeWork(QString id, CancellationToken token)
{
    QPointer<ConnectionsStore> self(this);
    const APIClient client = m_client;
    auto removal = client.del<Ack>(Endpoint::connection(id), std::nullopt, token);
    const Ack ack = co_await std::move(removal);
    if (!self) co_return;
    if (!ack.ok) throw APIError::transport(ack.error.value_or(QStringLiteral("The server refused to disconnect.")));
    // Only this row and its checks are dropped, without a reload; the Google accounts stay as they
    // are.
    QList<ConnectedApp> connections;
    for (const ConnectedApp& row : m_connections)
        if (row.id != id) connections.append(row);
    QMap<QString, QList<ConnectionCheck>> checks = m_checks;
    checks.remove(id);
    setConnections(std::move(connections));
    setChecks(std::move(checks));
}

} // namespace tolvane
