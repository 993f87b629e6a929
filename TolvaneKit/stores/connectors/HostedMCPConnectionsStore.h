#pragma once
// The grants that outside apps hold on the owner's hosted MCP endpoint, and
// the endpoint's address: loading them, switching one grant's automatic
// control on or off, and revoking one grant. Kept in the kit for screens that
// list grants; the desktop makes none, and a screen that turns automatic
// control on asks the owner first.
//
// Main thread only; nothing is kept on disk. Every assignment to a shown
// field emits `changed` once after the value is stored, also when the value
// did not change (the views re-read on each). Work runs through `OwnedTask`
// on this store and ends with it; each operation returns its token. Every
// failure, a cancelled request included, shows its user text in `error`;
// nothing is logged or reported, and the control password never leaves the
// request body.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/connectors/HostedMCPGrants.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class HostedMCPConnectionsStore : public QObject {
    Q_OBJECT
public:
    /// Starts nothing.
    explicit HostedMCPConnectionsStore(APIClient client, QObject* parent = nullptr);

    const QList<HostedMCPGrant>& grants() const { return m_grants; }
    const QString& endpoint() const { return m_endpoint; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }

    /// Replaces the grants and the endpoint with the server's.
    CancellationToken load();
    /// Asks the server to switch the grant's automatic control; the grant
    /// comes back as the server returns it. `password` is sent as given.
    CancellationToken setAutomaticControl(const HostedMCPGrant& grant, bool enabled, QString password);
    /// Revokes the grant and drops it from the list.
    CancellationToken revoke(const HostedMCPGrant& grant);

Q_SIGNALS:
    /// After every assignment to a shown field, equal or not.
    void changed();

private:
    template <class T> void publish(T& field, T value)
    {
        field = std::move(value);
        Q_EMIT changed();
    }

    QCoro::Task<void> loadWork(CancellationToken token);
    QCoro::Task<void> controlWork(QString id, bool enabled, QString password, CancellationToken token);
    QCoro::Task<void> revokeWork(QString id, QString label, CancellationToken token);

    APIClient m_client;
    QList<HostedMCPGrant> m_grants;
    QString m_endpoint;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
};

} // namespace tolvane
