// The connectors store's Google half: the three Google rows, the tool
// catalogue with the status of each service, connecting one service from a
// row, the client card and the connect label.
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/connectors/GoogleConnectorCatalog.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include <algorithm>

namespace tolvane {

namespace {

// Fixed parts of one Google row. The id is also the key into the tool and status maps and the name
// under which the connected account is looked up, so it must match the ids the catalogue uses.
struct ConnectorsGoogleService {
    const char* id;
    const char* title;
    const char* symbol;
};

// The array order is the order of the rows. "cloud" has no row, though a sign-in may ask for it.
constexpr ConnectorsGoogleService kConnectorsGoogleServices[] = {
    {"drive", "Google Drive", "cloud"},
    {"gmail", "Gmail", "envelope.fill"},
    {"calendar", "Google Calendar", "calendar"},
};

/// The order in which services are asked for when a sign-in starts.
constexpr const char* kConnectorsSignInOrder[] = {"drive", "cloud", "gmail", "calendar"};

const QString kConnectorsDot = QStringLiteral(" \u00B7 ");

/// "cloud" -> "Cloud", "google cloud" -> "Google Cloud".
QString connectorsCapitalisedWords(const QString& text)
{
    QStringList words = text.split(QLatin1Char(' '));
    // Two spaces in a row give an empty word, which is skipped but kept in the list, so joining
    // restores the original spacing.
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

} // namespace

// ---- Rows -------------------------------------------------------------------------

QList<ConnectorItem> ConnectorsStore::googleConnectors() const
{
    QList<ConnectorItem> rows;
    for (const ConnectorsGoogleService& service : kConnectorsGoogleServices)
        rows.append(googleRow(QLatin1String(service.id), QString::fromUtf8(service.title), QLatin1String(service.symbol)));
    return rows;
}

// Joins two sources: the catalogue's status of the service, when there is one, and otherwise the
// account known to the connections store. Subtitle and connect flag are then chosen from the first
// case that fits, so the order of the checks below matters.
ConnectorItem ConnectorsStore::googleRow(const QString& serviceId, const QString& title, const QString& symbol) const
{
    const ConnectionsStore& facts = *m_connectionsStore;
    ConnectorItem row;
    row.id = QStringLiteral("google-") + serviceId;
    row.kind = ConnectorItem::Kind::google;
    row.serviceKey = serviceId;
    row.title = title;
    row.symbolName = symbol;
    row.tools = m_googleToolsByService.value(serviceId);
    // There is one error for the whole catalogue, so all three Google rows carry the same text.
    row.statusError = m_googleToolsError;

    // A failed catalogue hides its statuses: the row comes from the account facts.
    std::optional<ConnectorServiceStatus> status;
    if (!m_googleToolsError) {
        const auto found = m_googleServiceStatus.constFind(serviceId);
        if (found != m_googleServiceStatus.constEnd()) status = *found;
    }
    // The two sources are not mixed: when a status exists, its account is used even if it is
    // empty, and the connections store is asked only without one.
    const std::optional<QString> email = status ? status->account : facts.connectedEmail(serviceId);
    row.accountEmail = email;
    row.connected = status ? status->connected : email.has_value();
    const int toolCount = int(row.tools.size());
    // The status may name more tools than the catalogue lists: 3 listed and 5 named give 5.
    row.toolCount = status ? std::max(toolCount, int(status->tools.size())) : toolCount;
    row.statusKind = status ? status->state
                            : (row.connected ? ConnectorServiceStatus::State::connected : ConnectorServiceStatus::State::notConnected);

    if (row.connected && email) {
        row.canConnectDirectly = false;
        row.subtitle = QStringLiteral("Connected") + kConnectorsDot + *email;
        // A failed load has emptied the tool map, so a count would be misleading and the row says
        // that the catalogue is unavailable. Before the first load neither branch applies and the
        // subtitle ends with the account.
        if (m_googleToolsError) row.subtitle += QStringLiteral(" \u00B7 tool catalog unavailable");
        else if (m_googleToolsLoaded) row.subtitle += kConnectorsDot + ConnectorItem::countText(row.toolCount);
        return row;
    }
    // A direct connect is offered only where a sign-in is the next step; any other state of a
    // service that is not connected leaves it off.
    row.canConnectDirectly = !row.connected && (row.statusKind == ConnectorServiceStatus::State::notConnected ||
                                                row.statusKind == ConnectorServiceStatus::State::needsAccess);
    // Comes before the client check, because after a failed status load a missing client may only
    // mean that the answer never arrived.
    if (facts.statusLoadFailed() || facts.error()) {
        row.subtitle = QStringLiteral("Status unavailable \u00B7 tap Retry");
    } else if (!facts.clientConfigured() && facts.loaded()) {
        // Waits for `loaded`, so the row does not ask for a client before the first status has
        // been read.
        row.subtitle = QStringLiteral("Add Google OAuth client in Settings first");
        // Overrides the value set above: without a client there is nothing to sign in with.
        row.canConnectDirectly = false;
    } else if (status && !status->reason.isEmpty()) {
        // The reason given with the status is more exact than the general text below, so it goes
        // first.
        row.subtitle = status->reason;
    } else {
        row.subtitle = QStringLiteral("Not connected");
    }
    return row;
}

bool ConnectorsStore::showsClientSetupCard() const
{
    const ConnectionsStore& facts = *m_connectionsStore;
    // The same conditions under which a row that is not connected asks for the client, so card and
    // rows agree. Keep the two in step.
    return facts.loaded() && !facts.clientConfigured() && !facts.statusLoadFailed() && !facts.error();
}

QString ConnectorsStore::connectActionLabel(const ConnectorItem&) const
{
    return m_connectionsStore->clientConfigured() ? QStringLiteral("Connect") : QStringLiteral("Add the client first");
}

// Walks the fixed sign-in order, so the result does not depend on which service was tapped. For
// "gmail" with a connected calendar the loop gives gmail and calendar, and "drive" is then put in
// front: drive, gmail, calendar.
QStringList ConnectorsStore::servicesToRequest(const QString& serviceKey) const
{
    QStringList services;
    for (const char* name : kConnectorsSignInOrder) {
        const QString service = QLatin1String(name);
        // Services that already have an account are asked for again together with the new one;
        // "cloud" gets in this way when it is connected.
        if (service == serviceKey || m_connectionsStore->connectedEmail(service)) services.append(service);
    }
    if (!services.contains(QLatin1String("drive"))) services.prepend(QStringLiteral("drive"));
    return services;
}

// ---- Catalogue ----------------------------------------------------------------------

CancellationToken ConnectorsStore::refreshGoogleToolsCatalog()
{
    // A task is started in any case; the check for a running load is made inside `catalogWork`,
    // which `refreshWork` and `connectWork` also call.
    return OwnedTask::start(this, QStringLiteral("connectors tools catalog"),
                            [this](CancellationToken token) { return catalogWork(token); });
}

QCoro::Task<void> ConnectorsStore::catalogWork(CancellationToken token)
{
    // A load already running is not awaited.
    if (m_loadingGoogleTools) co_return;
    QPointer<ConnectorsStore> self(this);
    // Nothing is awaited between the check above and this line, so two loads cannot both get past
    // it on the main thread. Each later way out, except when the store is gone, must clear the
    // flag again, or no further load would start.
    assign(m_loadingGoogleTools, true, &ConnectorsStore::loadingGoogleToolsChanged);
    const APIClient client = m_client;
    std::optional<ConnectedToolsResponse> answer;
    std::exception_ptr failure;
    try {
        auto request = client.get<ConnectedToolsResponse>(Endpoint::connectionsTools(), token);
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    const QString fallback = QLatin1String(googleToolsFallback);
    if (failure) {
        const APIError error = APIError::from(failure);
        if (error.kind() == APIError::Case::cancelled) {
            // Only the flag is reset; tools, statuses and any earlier error stay as they were.
            assign(m_loadingGoogleTools, false, &ConnectorsStore::loadingGoogleToolsChanged);
            co_return;
        }
        QString text;
        if (error.kind() == APIError::Case::httpStatus) {
            text = plainConnectorErrorMessage(error.detail(), fallback);
            Log::failure(QStringLiteral("connections tools catalog HTTP %1: %2").arg(QString::number(error.status()), text));
        } else {
            text = plainConnectorErrorMessage(error.errorDescription(), fallback);
            Log::failure(QStringLiteral("connections tools catalog failed: ") + text);
        }
        catalogFailed(text);
        co_return;
    }
    // A failure reported in the body is treated like a failed request: the tools are emptied and
    // the rows show the error.
    if (!answer->ok) {
        catalogFailed(plainConnectorErrorMessage(answer->error, fallback));
        co_return;
    }
    applyCatalog(*answer);
}

void ConnectorsStore::applyCatalog(const ConnectedToolsResponse& answer)
{
    // The three services get an entry even when the answer has no tool for them, so the map shows
    // "loaded, but empty" for each.
    QMap<QString, QList<ConnectorToolItem>> byService{
        {QStringLiteral("drive"), {}}, {QStringLiteral("gmail"), {}}, {QStringLiteral("calendar"), {}}};
    for (const ConnectedCatalogTool& tool : answer.tools) {
        const std::optional<QString> service = tool.resolvedServiceId();
        // A tool that cannot be matched to a service has no row to appear in and is left out.
        if (!service) continue;
        const QString account = tool.account ? tool.account->trimmed() : QString();
        QList<ConnectorToolItem>& list = byService[*service];
        auto same = std::find_if(list.begin(), list.end(), [&](const ConnectorToolItem& t) { return t.name == tool.name; });
        // The same tool can be listed once per account. It becomes one entry that collects the
        // accounts: a tool sent for two accounts gives one item with two accounts, and the
        // description of the first is kept.
        if (same != list.end()) {
            if (!account.isEmpty() && !same->accounts.contains(account)) same->accounts.append(account);
            continue;
        }
        // The service in front of the name keeps ids apart when two services have a tool of the
        // same name: "drive:search" and "gmail:search".
        list.append(ConnectorToolItem::make(*service + QLatin1Char(':') + tool.name, tool.name,
                                            GoogleConnectorCatalog::title(tool.name), tool.description,
                                            ConnectorToolItem::readOnlyGuess(tool.name),
                                            account.isEmpty() ? QStringList() : QStringList{account}));
    }
    QMap<QString, ConnectorServiceStatus> statuses;
    // If a service is listed twice, the later status replaces the earlier one.
    for (const ConnectorServiceStatus& status : answer.services) statuses.insert(status.serviceId, status);

    // Each assignment can emit at once, so listeners may read the store between these lines. The
    // error is cleared after the new statuses are in, since the rows hide statuses until then, and
    // the loading flag falls last, when everything else is in place.
    assign(m_googleToolsByService, std::move(byService), &ConnectorsStore::googleToolsByServiceChanged);
    assign(m_googleServiceStatus, std::move(statuses), &ConnectorsStore::googleServiceStatusChanged);
    assign(m_googleToolsLoaded, true, &ConnectorsStore::googleToolsLoadedChanged);
    assign(m_googleToolsError, std::optional<QString>(), &ConnectorsStore::googleToolsErrorChanged);
    assign(m_loadingGoogleTools, false, &ConnectorsStore::loadingGoogleToolsChanged);
}

void ConnectorsStore::catalogFailed(const QString& text)
{
    // The statuses of the last good load stay; the rows hide them while failed.
    assign(m_googleToolsByService, QMap<QString, QList<ConnectorToolItem>>(), &ConnectorsStore::googleToolsByServiceChanged);
    // With `loaded` false and an error set, `loadToolsIfNeeded` loads the catalogue again the next
    // time a Google row asks for its tools.
    assign(m_googleToolsLoaded, false, &ConnectorsStore::googleToolsLoadedChanged);
    assign(m_googleToolsError, std::optional<QString>(text), &ConnectorsStore::googleToolsErrorChanged);
    assign(m_loadingGoogleTools, false, &ConnectorsStore::loadingGoogleToolsChanged);
}

// ---- Connecting one service ------------------------------------------------------------

CancellationToken ConnectorsStore::connectGoogle(std::optional<QString> serviceKey)
{
    // The key is normalised before it is compared: " Gmail " becomes "gmail", and no key at all
    // becomes "drive".
    const QString key = serviceKey.value_or(QStringLiteral("drive")).trimmed().toLower();
    return OwnedTask::start(this, QStringLiteral("connectors google connect"),
                            [this, key](CancellationToken token) { return connectWork(key, token); });
}

// Runs the sign-in, then reloads the accounts and the catalogue one after the other, so that the
// rows are up to date when the finishing signal goes out.
QCoro::Task<void> ConnectorsStore::connectWork(QString key, CancellationToken token)
{
    QPointer<ConnectorsStore> self(this);
    // Watched separately from this store, because a connections store that was given has its own
    // lifetime and can go away during a wait.
    QPointer<ConnectionsStore> facts = m_connectionsStore;
    if (key != QLatin1String("drive") && key != QLatin1String("gmail") && key != QLatin1String("calendar")) {
        // "cloud" is only ever asked for alongside; nothing is sent.
        if (facts) facts->setConnectError(connectorsCapitalisedWords(key) + QStringLiteral(" cannot be connected from this screen."));
        // Sent for a refused key as well, so that a view waiting for the end of the connect is not
        // left waiting.
        Q_EMIT googleConnectFinished(false);
        co_return;
    }
    bool ok = false;
    if (facts) {
        auto signIn = facts->connectWithWebAuthSession(servicesToRequest(key), token);
        ok = co_await std::move(signIn);
    }
    if (!self) co_return;
    if (facts) {
        // Done whatever the sign-in answered, so the rows show the accounts as the server now
        // reports them.
        auto reload = facts->refresh(token);
        co_await std::move(reload);
    }
    if (!self) co_return;
    // Returns at once if another catalogue load is running, in which case the finishing signal can
    // come before that load ends.
    auto catalog = catalogWork(token);
    co_await std::move(catalog);
    if (!self) co_return;
    // Reports the sign-in alone; a reload that failed afterwards shows in the error fields and
    // does not change `ok`.
    Q_EMIT googleConnectFinished(ok);
}

} // namespace tolvane
