// The connectors store's frame, its sheet-wide refresh and its MCP half: the
// server list, one row per server and the tools of one server.
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/connectors/ConnectorErrorText.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include <algorithm>

namespace tolvane {

// The client is declared before the connections store in the class, so it is already set when a
// store of its own is made from it. That store is a child of this object and is deleted with it; a
// given one stays with its owner.
ConnectorsStore::ConnectorsStore(APIClient client, ConnectionsStore* connections, ErrorOutbox* outbox, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_connectionsStore(connections ? connections : new ConnectionsStore(m_client, outbox, nullptr, this))
{
    connect(m_connectionsStore.data(), &ConnectionsStore::changed, this, &ConnectorsStore::changed);
}

ConnectorsStore::~ConnectorsStore() = default;

ConnectionsStore& ConnectorsStore::connectionsStore() const
{
    // Dereferenced without a null check, so a connections store that was given must still be alive
    // here.
    return *m_connectionsStore;
}

QString ConnectorsStore::plainConnectorErrorMessage(const std::optional<QString>& raw, const QString& fallback)
{
    return ConnectorErrorText::message(raw, fallback);
}

QList<ConnectorToolItem> ConnectorsStore::tools(const ConnectorItem& item) const
{
    // Google tools are read from the current catalogue, not from the row, which may have been
    // computed before the last load. A service without an entry gives an empty list.
    if (item.kind == ConnectorItem::Kind::google && item.serviceKey)
        return m_googleToolsByService.value(*item.serviceKey);
    if (item.serverID) {
        const auto found = m_serverToolsByID.constFind(*item.serverID);
        // A stored but empty list does not count here; the tools the row itself carries are shown
        // instead.
        if (found != m_serverToolsByID.constEnd() && !found->isEmpty()) return *found;
    }
    return item.tools;
}

// ---- Refresh ----------------------------------------------------------------------

CancellationToken ConnectorsStore::refresh()
{
    return OwnedTask::start(this, QStringLiteral("connectors refresh"),
                            [this](CancellationToken token) { return refreshWork(token); });
}

QCoro::Task<void> ConnectorsStore::refreshWork(CancellationToken token)
{
    // The store can be destroyed while a step is suspended, so this pointer is tested after each
    // wait, before any member is touched.
    QPointer<ConnectorsStore> self(this);
    assign(m_loading, true, &ConnectorsStore::loadingChanged);
    // Each step ends before the next; a cancelled step is silent and the
    // next one ends at once with the same token.
    if (ConnectionsStore* connections = m_connectionsStore.data()) {
        auto facts = connections->refresh(token);
        co_await std::move(facts);
    }
    if (!self) co_return;
    auto catalog = catalogWork(token);
    co_await std::move(catalog);
    if (!self) co_return;
    auto servers = serverListWork(token);
    co_await std::move(servers);
    if (!self) co_return;
    // Reached after failed steps too: the catalogue and server steps catch their request failures
    // and leave a text in their error fields. So `loaded` says that a pass has ended, not that it
    // succeeded.
    assign(m_loading, false, &ConnectorsStore::loadingChanged);
    assign(m_loaded, true, &ConnectorsStore::loadedChanged);
}

// Fetches the MCP server list and merges the tools that come with it into those already loaded per
// server. A failure other than 404 changes only the error field, so the last good list stays on
// screen.
QCoro::Task<void> ConnectorsStore::serverListWork(CancellationToken token)
{
    QPointer<ConnectorsStore> self(this);
    // The copy lives in the coroutine's own frame, so the request does not lean on a member of a
    // store that may go away meanwhile.
    const APIClient client = m_client;
    std::optional<MCPServersResponse> answer;
    std::exception_ptr failure;
    try {
        auto list = client.get<MCPServersResponse>(Endpoint::mcpServers(), token);
        answer = co_await std::move(list);
    } catch (...) {
        // Kept for later, because handling it writes to members and the check that the store still
        // exists has to come first.
        failure = std::current_exception();
    }
    if (!self) co_return;
    const QString fallback = QLatin1String(serversFallback);
    if (failure) {
        const APIError error = APIError::from(failure);
        // Cancelled: the list, the tools and any earlier error stay as they were.
        if (error.kind() == APIError::Case::cancelled) co_return;
        if (error.kind() == APIError::Case::httpStatus && error.status() == 404) {
            // A server without external MCP servers: an empty list.
            assign(m_mcpServers, QList<MCPServerSummary>(), &ConnectorsStore::mcpServersChanged);
            assign(m_error, std::optional<QString>(), &ConnectorsStore::errorChanged);
            co_return;
        }
        QString text;
        // For an HTTP status the text comes from the detail of the answer; other failures, which
        // have no such answer, use the error's own description.
        if (error.kind() == APIError::Case::httpStatus) {
            text = plainConnectorErrorMessage(error.detail(), fallback);
            // The two-argument `arg` fills both places in one pass, so a "%1" inside the server's
            // text is not replaced by mistake. It takes strings only, hence the conversion of the
            // status number.
            Log::failure(QStringLiteral("connectors mcp list HTTP %1: %2").arg(QString::number(error.status()), text));
        } else {
            text = plainConnectorErrorMessage(error.errorDescription(), fallback);
            Log::failure(QStringLiteral("connectors mcp list failed: ") + text);
        }
        assign(m_error, std::optional<QString>(text), &ConnectorsStore::errorChanged);
        co_return;
    }
    // The request itself succeeded but the server reports a failure in the body; the old list is
    // kept here as well.
    if (!answer->ok) {
        assign(m_error, std::optional<QString>(plainConnectorErrorMessage(answer->error, fallback)),
               &ConnectorsStore::errorChanged);
        co_return;
    }
    assign(m_mcpServers, answer->servers, &ConnectorsStore::mcpServersChanged);
    // Starts from the tools already loaded, because a summary may come without any. If server A
    // had 4 tools loaded and the new list names none for it, A keeps its 4; if the list names 6,
    // those replace the 4.
    QMap<QString, QList<ConnectorToolItem>> tools = m_serverToolsByID;
    for (const MCPServerSummary& server : answer->servers)
        if (!server.tools.isEmpty()) tools.insert(server.id, server.tools);
    // Assigning the whole map at once gives one signal for all servers, or none when nothing
    // differs.
    assign(m_serverToolsByID, std::move(tools), &ConnectorsStore::serverToolsByIDChanged);
    assign(m_error, std::optional<QString>(), &ConnectorsStore::errorChanged);
}

// ---- MCP rows -----------------------------------------------------------------------

QList<ConnectorItem> ConnectorsStore::mcpConnectors() const
{
    QList<ConnectorItem> rows;
    rows.reserve(m_mcpServers.size());
    for (const MCPServerSummary& server : m_mcpServers) rows.append(mcpRow(server));
    return rows;
}

// Builds a row from the server's summary, the tools loaded for it and its last test. The row is a
// snapshot; later loads show up only in rows computed after them.
ConnectorItem ConnectorsStore::mcpRow(const MCPServerSummary& server) const
{
    ConnectorItem row;
    row.id = QStringLiteral("mcp-") + server.id;
    row.kind = ConnectorItem::Kind::mcp;
    row.title = server.label;
    row.symbolName = server.label == QLatin1String("Server") ? QStringLiteral("server.rack") : QStringLiteral("cable.connector");
    const auto loaded = m_serverToolsByID.constFind(server.id);
    // An entry in the loaded map wins over the summary's tools, even when that entry is empty.
    row.tools = loaded != m_serverToolsByID.constEnd() ? *loaded : server.tools;
    const int loadedCount = int(row.tools.size());
    // The larger count is shown, since the last test may have counted tools that are not loaded
    // yet: a test that found 12 with 5 loaded gives 12, and without a test the count is 5.
    row.toolCount = server.lastTest ? std::max(server.lastTest->toolCount, loadedCount) : loadedCount;
    const QString count = ConnectorItem::countText(row.toolCount);
    if (server.enabled) {
        // An enabled server that was never tested counts as connected; only a failed test turns
        // the row to "Needs check".
        row.connected = !server.lastTest || server.lastTest->ok;
        row.subtitle = (row.connected ? QStringLiteral("Connected \u00B7 ") : QStringLiteral("Needs check \u00B7 ")) + count;
    } else {
        row.connected = false;
        row.subtitle = row.toolCount == 0 ? QStringLiteral("Disabled") : QStringLiteral("Disabled \u00B7 ") + count;
    }
    // `tools` and `loadToolsIfNeeded` find the server by this bare id; the row id has the "mcp-"
    // prefix and would not match.
    row.serverID = server.id;
    if (server.lastTest) row.statusError = server.lastTest->error;
    return row;
}

// ---- Tools of one row ------------------------------------------------------------------

CancellationToken ConnectorsStore::loadToolsIfNeeded(const ConnectorItem& item)
{
    if (item.kind == ConnectorItem::Kind::google) {
        // A good catalogue needs no work, so the caller gets a token with no task behind it. After
        // an error the catalogue is loaded again.
        if (m_googleToolsLoaded && !m_googleToolsError) return CancellationToken();
        return refreshGoogleToolsCatalog();
    }
    if (!item.serverID) return CancellationToken();
    const QString id = *item.serverID;
    // A missing entry and an empty list look the same here, so both lead to a load. The set of
    // loading ids prevents a second request for a server whose load is still running.
    if (!m_serverToolsByID.value(id).isEmpty() || m_loadingServerIDs.contains(id)) return CancellationToken();
    // The id is captured by value because the row is only a reference that may be gone before the
    // task ends.
    return OwnedTask::start(this, QStringLiteral("connector tools load"),
                            [this, id](CancellationToken token) { return serverToolsWork(id, token); });
}

void ConnectorsStore::setServerLoading(const QString& id, bool loading)
{
    // Changing a copy lets `assign` compare old with new, so adding an id that is already there,
    // or removing one that is not, emits nothing.
    QSet<QString> ids = m_loadingServerIDs;
    if (loading) ids.insert(id);
    else ids.remove(id);
    assign(m_loadingServerIDs, std::move(ids), &ConnectorsStore::loadingServerIDsChanged);
}

void ConnectorsStore::setServerError(const QString& id, const QString& text)
{
    QMap<QString, QString> errors = m_serverErrorsByID;
    // An empty text removes the entry, so a key in this map means that the server has an error to
    // show.
    if (text.isEmpty()) errors.remove(id);
    else errors.insert(id, text);
    assign(m_serverErrorsByID, std::move(errors), &ConnectorsStore::serverErrorsByIDChanged);
}

// Loads the tools of one server. Loading and error state are kept per server id, so several
// servers can load side by side without touching each other's rows.
QCoro::Task<void> ConnectorsStore::serverToolsWork(QString id, CancellationToken token)
{
    QPointer<ConnectorsStore> self(this);
    setServerLoading(id, true);
    // The error of an earlier attempt is cleared before the request, so a retry does not show it
    // while loading.
    setServerError(id, QString());
    const QString fallback = QLatin1String(serverToolsFallback);
    const APIClient client = m_client;
    std::optional<MCPServerToolsResponse> answer;
    std::exception_ptr failure;
    bool refused = false;
    try {
        // An id that would change the route ("", ".", "..") is refused here.
        const Endpoint route = Endpoint::mcpServerTools(id);
        auto request = client.get<MCPServerToolsResponse>(route, token);
        answer = co_await std::move(request);
    } catch (const APIError& error) {
        // Remembered apart from other failures, because the id was turned down before a request
        // was made and there is no server text to show.
        refused = error.kind() == APIError::Case::badURL;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (refused) {
        const QString text = plainConnectorErrorMessage(std::nullopt, fallback);
        Log::failure(QStringLiteral("connector tools load refused (%1): %2").arg(id, text));
        setServerError(id, text);
    } else if (failure) {
        const APIError error = APIError::from(failure);
        if (error.kind() == APIError::Case::httpStatus) {
            const QString text = plainConnectorErrorMessage(error.detail(), fallback);
            Log::failure(QStringLiteral("connector tools load HTTP %1 (%2): %3").arg(QString::number(error.status()), id, text));
            // The tools loaded earlier, if any, are left in place; only the error text changes.
            setServerError(id, text);
        } else if (error.kind() != APIError::Case::cancelled) {
            const QString text = plainConnectorErrorMessage(error.errorDescription(), fallback);
            Log::failure(QStringLiteral("connector tools load failed (%1): %2").arg(id, text));
            setServerError(id, text);
        }
    } else {
        const QList<ConnectorToolItem> tools = answer->resolvedTools();
        const std::optional<QString> errorText = answer->resolvedError();
        // The order of these cases matters. Unreadable lists are sorted out first; after that,
        // tools that did arrive are stored even if the answer also has an error text, which counts
        // only when there are no tools.
        if (tools.isEmpty() && answer->toolsUnreadable) {
            // A list the server sent but that could not be read is a failed
            // load, not an empty one.
            const QString text = plainConnectorErrorMessage(errorText, fallback);
            Log::failure(QStringLiteral("connector tools unreadable (%1): %2").arg(id, text));
            setServerError(id, text);
        } else if (!tools.isEmpty() || !errorText) {
            // No tools and no error stores an empty list: the next call loads again.
            QMap<QString, QList<ConnectorToolItem>> all = m_serverToolsByID;
            all.insert(id, tools);
            assign(m_serverToolsByID, std::move(all), &ConnectorsStore::serverToolsByIDChanged);
        } else {
            setServerError(id, plainConnectorErrorMessage(errorText, fallback));
        }
    }
    // Success, failure and cancellation all come through here. An id left in the set would make
    // `loadToolsIfNeeded` skip that server from then on.
    setServerLoading(id, false);
}

} // namespace tolvane
