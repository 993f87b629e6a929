#pragma once
// The connectors shown beside a chat: the owner's three Google services with
// the home server's tool catalogue and the status of each service, and the
// owner's external MCP servers with the tools loaded for each.
//
// Main thread only; nothing is kept on disk. Made over an `APIClient` and
// the owner's `ConnectionsStore` (given, and then outliving this store, or
// made here over the same client). Every observed field has its own signal,
// emitted only on a real change, and `changed` follows any of them and any
// change of the connections store (the Google rows read it). The rows
// (`googleConnectors`, `mcpConnectors`) are computed afresh on every read.
//
// Work runs through `OwnedTask` on this store and ends with it; each
// operation returns its token, so a caller may stop it. A cancelled request
// shows, logs and reports nothing. Failures are owner sentences in fields
// and one "DROVANIX" log line; this store sends no error reports (its own
// connections store reports its own failures).
//
// The Google half lives in ConnectorsStoreGoogleRows.cpp.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/connectors/ConnectorTools.h"
#include "TolvaneKit/models/connectors/MCPServers.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class ConnectionsStore;
class ErrorOutbox;

class ConnectorsStore : public QObject {
    Q_OBJECT
public:
    /// Starts nothing. Without `connections` a connections store of its own
    /// is made over `client`, reporting through `outbox` (none: no reports).
    ConnectorsStore(APIClient client, ConnectionsStore* connections, ErrorOutbox* outbox, QObject* parent = nullptr);
    ~ConnectorsStore() override;

    ConnectionsStore& connectionsStore() const;

    // ---- Observed state ---------------------------------------------------------
    const QMap<QString, QList<ConnectorToolItem>>& googleToolsByService() const { return m_googleToolsByService; }
    bool googleToolsLoaded() const { return m_googleToolsLoaded; }
    const QMap<QString, ConnectorServiceStatus>& googleServiceStatus() const { return m_googleServiceStatus; }
    bool loadingGoogleTools() const { return m_loadingGoogleTools; }
    const std::optional<QString>& googleToolsError() const { return m_googleToolsError; }
    const QList<MCPServerSummary>& mcpServers() const { return m_mcpServers; }
    const QMap<QString, QList<ConnectorToolItem>>& serverToolsByID() const { return m_serverToolsByID; }
    const QSet<QString>& loadingServerIDs() const { return m_loadingServerIDs; }
    const QMap<QString, QString>& serverErrorsByID() const { return m_serverErrorsByID; }
    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }

    // ---- Rows ---------------------------------------------------------------------
    /// "google-drive", "google-gmail", "google-calendar", in this order.
    QList<ConnectorItem> googleConnectors() const;
    /// One "mcp-<id>" row per listed server, in list order.
    QList<ConnectorItem> mcpConnectors() const;
    /// Whether to show the card that asks for the Google OAuth client.
    bool showsClientSetupCard() const;
    /// "Connect" with a configured client, else "Add the client first".
    QString connectActionLabel(const ConnectorItem& item) const;
    /// "drive" first, then in sign-in order the service and every service
    /// that already has a connected account.
    QStringList servicesToRequest(const QString& serviceKey) const;
    /// The tools to show for a row.
    QList<ConnectorToolItem> tools(const ConnectorItem& item) const;

    // ---- Work ---------------------------------------------------------------------
    /// The connections, then the Google catalogue, then the MCP list.
    CancellationToken refresh();
    /// Reloads the Google catalogue unless a load runs.
    CancellationToken refreshGoogleToolsCatalog();
    /// Connects one Google service (none: "drive") through the sign-in
    /// window, then reloads the connections and the catalogue; ends with
    /// `googleConnectFinished`.
    CancellationToken connectGoogle(std::optional<QString> serviceKey);
    /// Loads the row's tools unless they are loaded or loading.
    CancellationToken loadToolsIfNeeded(const ConnectorItem& item);

    /// The owner's sentence of a failed connectors load.
    static QString plainConnectorErrorMessage(const std::optional<QString>& raw, const QString& fallback);

    static constexpr const char* googleToolsFallback = "Could not load Google connector tools";
    static constexpr const char* serversFallback = "Could not load MCP servers";
    static constexpr const char* serverToolsFallback = "Could not load connector tools";

Q_SIGNALS:
    void googleToolsByServiceChanged();
    void googleToolsLoadedChanged();
    void googleServiceStatusChanged();
    void loadingGoogleToolsChanged();
    void googleToolsErrorChanged();
    void mcpServersChanged();
    void serverToolsByIDChanged();
    void loadingServerIDsChanged();
    void serverErrorsByIDChanged();
    void loadedChanged();
    void loadingChanged();
    void errorChanged();
    /// After any of the above, and after any change of the connections store.
    void changed();
    /// A `connectGoogle` ended; `ok` when the sign-in succeeded.
    void googleConnectFinished(bool ok);

private:
    template <class T> void assign(T& field, T value, void (ConnectorsStore::*signal)())
    {
        if (field == value) return;
        field = std::move(value);
        Q_EMIT(this->*signal)();
        Q_EMIT changed();
    }

    QCoro::Task<void> refreshWork(CancellationToken token);
    QCoro::Task<void> catalogWork(CancellationToken token);
    QCoro::Task<void> connectWork(QString key, CancellationToken token);
    QCoro::Task<void> serverListWork(CancellationToken token);
    QCoro::Task<void> serverToolsWork(QString id, CancellationToken token);

    ConnectorItem googleRow(const QString& serviceId, const QString& title, const QString& symbol) const;
    ConnectorItem mcpRow(const MCPServerSummary& server) const;
    void applyCatalog(const ConnectedToolsResponse& answer);
    void catalogFailed(const QString& text);
    void setServerError(const QString& id, const QString& text);
    void setServerLoading(const QString& id, bool loading);

    APIClient m_client;
    QPointer<ConnectionsStore> m_connectionsStore;

    QMap<QString, QList<ConnectorToolItem>> m_googleToolsByService;
    bool m_googleToolsLoaded = false;
    QMap<QString, ConnectorServiceStatus> m_googleServiceStatus;
    bool m_loadingGoogleTools = false;
    std::optional<QString> m_googleToolsError;
    QList<MCPServerSummary> m_mcpServers;
    QMap<QString, QList<ConnectorToolItem>> m_serverToolsByID;
    QSet<QString> m_loadingServerIDs;
    QMap<QString, QString> m_serverErrorsByID;
    bool m_loaded = false;
    bool m_loading = false;
    std::optional<QString> m_error;
};

} // namespace tolvane
