#pragma once
// The outside apps connected to the owner's hosted MCP endpoint and the
// connection address the owner copies into an outside app: loading them,
// saving one app's permissions (scopes) and disconnecting one app. The
// other-apps settings pane holds one.
//
// Main thread only; nothing is kept on disk. Every assignment to a shown
// field emits `changed` once after the value is stored, also when the value
// did not change (the views re-read on each). Work runs through `OwnedTask`
// on this store and ends with it; each operation returns its token. Every
// failure, a cancelled request included, shows its user text in `error`,
// writes one log line ("Other apps <action> failed: <text>") and sends one
// report ("settings_other_apps_error", the text as detail) through the
// application's error outbox, which throttles and keeps it.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/connectors/MCPAppConnections.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tolvane {

class ErrorOutbox;

class MCPAppConnectionsStore : public QObject {
    Q_OBJECT
public:
    /// Starts nothing. Reports go to `outbox` (which outlives the store;
    /// none: no reports).
    MCPAppConnectionsStore(APIClient client, ErrorOutbox* outbox, QObject* parent = nullptr);

    const QList<MCPAppConnection>& connections() const { return m_connections; }
    const QString& endpoint() const { return m_endpoint; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& savingID() const { return m_savingID; }
    /// Whether a save or removal of the app `id` runs (overlapping ones of
    /// two apps both count, unlike the single `savingID`).
    bool isSaving(const QString& id) const { return m_savingIDs.contains(id); }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }

    /// Replaces the shown apps (kind "app", no duplicate) and the address.
    CancellationToken load();
    /// Saves the complete new list of the app's scopes, then reloads.
    CancellationToken saveScopes(const MCPAppConnection& app, QStringList scopes);
    /// Disconnects the app and drops it from the list.
    CancellationToken remove(const MCPAppConnection& app);

    static constexpr const char* reportKind = "settings_other_apps_error";
    static constexpr const char* savedNotice = "Permissions saved.";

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
    QCoro::Task<void> saveWork(QString id, QStringList scopes, CancellationToken token);
    QCoro::Task<void> removeWork(QString id, QString label, CancellationToken token);
    /// Shows, logs and reports a failure; ends when the report is queued and
    /// the outbox's flush is done.
    QCoro::Task<void> fail(std::exception_ptr failure, QString action);

    APIClient m_client;
    ErrorOutbox* m_outbox;
    QList<MCPAppConnection> m_connections;
    QString m_endpoint;
    bool m_loading = false;
    std::optional<QString> m_savingID;
    QStringList m_savingIDs;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
};

} // namespace tolvane
