// The connections store's state, its derived readings, loading the facts,
// the error report and the row-action frame.
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/connections/ConnectionErrorText.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

// Compares exactly, so the name must already be in lower case, as `connectedEmail` makes it. An
// unknown name is false for every account but can still match a connection row there.
bool connectionsStoreIsServiceFlag(const GoogleConnectedServices& services, const QString& service)
{
    if (service == QLatin1String("drive")) return services.drive;
    if (service == QLatin1String("cloud")) return services.cloud;
    if (service == QLatin1String("gmail")) return services.gmail;
    if (service == QLatin1String("calendar")) return services.calendar;
    return false;
}

// A reason of only spaces counts as none, which lets `cloudFailureReason` go on to the accounts.
std::optional<QString> connectionsStoreTrimmedReason(const std::optional<QString>& reason)
{
    if (!reason) return std::nullopt;
    const QString trimmed = reason->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

ConnectionsStore::ConnectionsStore(APIClient client, ErrorOutbox* outbox, GoogleWebAuth* webAuth, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_outbox(outbox)
    , m_webAuth(webAuth)
    , m_redirectUrl(GoogleConnectionsResponse::defaultRedirectURL())
{
}

ConnectionsStore::~ConnectionsStore() = default;

void ConnectionsStore::setIncludeDriveInSignIn(bool include)
{
    assign(m_includeDriveInSignIn, include, &ConnectionsStore::includeDriveInSignInChanged);
}

void ConnectionsStore::setIncludeCloudInSignIn(bool include)
{
    assign(m_includeCloudInSignIn, include, &ConnectionsStore::includeCloudInSignInChanged);
}

void ConnectionsStore::setRepairOutcome(std::optional<QString> message, bool isError)
{
    assign(m_repairMessage, std::move(message), &ConnectionsStore::repairMessageChanged);
    assign(m_repairMessageIsError, isError, &ConnectionsStore::repairMessageIsErrorChanged);
}

// Changes a copy and replaces the whole map through its setter. None removes the entry, and
// removing a key that is not there does no harm.
void ConnectionsStore::setRowError(const QString& key, std::optional<QString> text)
{
    QMap<QString, QString> next = m_rowErrors;
    if (text) next.insert(key, *text);
    else next.remove(key);
    setRowErrors(std::move(next));
}

// ---- Derived readings --------------------------------------------------------

bool ConnectionsStore::clientConfigured() const
{
    return m_google && m_google->clientConfigured;
}

bool ConnectionsStore::hasDriveConnection() const
{
    return connectedEmail(QStringLiteral("drive")).has_value();
}

// The first enabled match wins, and Google accounts are searched before the connection rows.
// Within a row the app names come before the scopes.
std::optional<QString> ConnectionsStore::connectedEmail(const QString& service) const
{
    const QString name = service.toLower();
    for (const GoogleConnectedAccount& account : m_accounts) {
        if (!account.enabled) continue;
        if (connectionsStoreIsServiceFlag(account.services, name)) return account.email;
    }
    for (const ConnectedApp& row : m_connections) {
        if (!row.enabled) continue;
        for (const QString& app : row.apps)
            if (app.compare(name, Qt::CaseInsensitive) == 0) return row.account;
        // A scope matches on any part of its text, so "drive" matches "drive.readonly", while an
        // app name above must match whole.
        for (const QString& scope : row.scopes)
            if (scope.toLower().contains(name)) return row.account;
    }
    return std::nullopt;
}

QStringList ConnectionsStore::selectedServices() const
{
    QStringList out;
    if (m_includeDriveInSignIn) out.append(QStringLiteral("drive"));
    if (m_includeCloudInSignIn) out.append(QStringLiteral("cloud"));
    return out;
}

// Without cloud the list is empty even when Drive is chosen; with both chosen it is "drive",
// "cloud".
QStringList ConnectionsStore::cloudSignInServices() const
{
    return m_includeCloudInSignIn ? selectedServices() : QStringList();
}

// `m_loaded` alone does not tell, because `refreshFailed` sets it too. This separates "nothing is
// connected" from "could not find out".
bool ConnectionsStore::connectionStateKnown() const
{
    return m_loaded && !m_statusLoadFailed;
}

bool ConnectionsStore::googleAccountConnected() const
{
    // An enabled entry here counts without a provider check; the general connection rows below
    // must name "google".
    for (const GoogleConnectedAccount& account : m_accounts)
        if (account.enabled) return true;
    for (const ConnectedApp& row : m_connections)
        if (row.provider == QLatin1String("google") && row.enabled) return true;
    return false;
}

bool ConnectionsStore::googleCloudReady() const
{
    return m_cloud && m_cloud->signedIn.value_or(false);
}

// The cloud record's own reason comes first. Otherwise the first enabled account with cloud
// decides alone: when it has no reason, the result is none and later accounts are not asked.
std::optional<QString> ConnectionsStore::cloudFailureReason() const
{
    if (m_cloud)
        if (const auto reason = connectionsStoreTrimmedReason(m_cloud->reason)) return reason;
    for (const GoogleConnectedAccount& account : m_accounts) {
        if (!account.enabled || !account.services.cloud) continue;
        return account.cloudActivation ? connectionsStoreTrimmedReason(account.cloudActivation->reason) : std::nullopt;
    }
    return std::nullopt;
}

// ---- Loading -------------------------------------------------------------------

QCoro::Task<void> ConnectionsStore::refresh(CancellationToken token)
{
    // Marks this read as the newest. If one refresh holds 1 and a second takes 2, the first finds
    // 2 when its answer arrives and drops it. `applyResponse` raises the number too, so facts
    // applied from elsewhere also outrank a read still under way.
    const quint64 generation = ++m_refreshGeneration;
    // Becomes null when the store is destroyed during a wait. Until it is checked after the
    // requests, only locals may be used, which is why the client is copied as well.
    QPointer<ConnectionsStore> self(this);
    const APIClient client = m_client;
    std::optional<GoogleConnectionsResponse> answer;
    // Kept for later because C++ does not allow `co_await` inside a catch block, and the second
    // request has to be awaited.
    std::exception_ptr failure;
    try {
        auto first = client.get<GoogleConnectionsResponse>(Endpoint::googleConnections(), token);
        answer = co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const APIError error = APIError::from(failure);
        // Only a 404 leads to the second request; other failures go straight to the error handling
        // below.
        if (error.kind() == APIError::Case::httpStatus && error.status() == 404) {
            // An older server: the same record on the older route, once.
            failure = nullptr;
            try {
                auto second = client.get<GoogleConnectionsResponse>(Endpoint::connections(), token);
                answer = co_await std::move(second);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    if (!self) co_return;
    if (failure) {
        const APIError error = APIError::from(failure);
        // A cancelled read leaves the facts, the loaded flag and any earlier error as they were.
        if (error.kind() == APIError::Case::cancelled) co_return;
        if (m_refreshGeneration != generation) co_return;
        if (error.kind() == APIError::Case::httpStatus) {
            const QString text = plainRefreshErrorMessage(error.detail(), error.status());
            Log::failure(QStringLiteral("connections refresh HTTP %1: %2").arg(QString::number(error.status()), text));
            refreshFailed(text);
        } else {
            const QString text = plainRefreshErrorMessage(error.errorDescription(), std::nullopt);
            Log::failure(QStringLiteral("connections refresh failed: ") + text);
            refreshFailed(text);
        }
        co_return;
    }
    if (m_refreshGeneration != generation) co_return;
    // A request that succeeds can still carry `ok` false. It is handled before `applyResponse`, so
    // the facts already held stay.
    if (!answer->ok) {
        const QString text = plainRefreshErrorMessage(answer->error, std::nullopt);
        Log::failure(QStringLiteral("connections refresh failed: ") + text);
        refreshFailed(text);
        co_return;
    }
    // Raises the generation, so the comparison with `generation` has to come before this call.
    applyResponse(*answer, true);
    setStatusLoadFailed(false);
    setError(std::nullopt);
    setLoaded(true);
}

// Facts from an earlier read stay in place beside the error. The status counts as failed only when
// there are no accounts, no connections and no Google client record, so `connectionStateKnown` can
// stay true after a failed refresh.
void ConnectionsStore::refreshFailed(const QString& text)
{
    setError(text);
    setStatusLoadFailed(m_accounts.isEmpty() && m_connections.isEmpty() && !m_google);
    setLoaded(true);
    report(text);
}

void ConnectionsStore::applyResponse(const GoogleConnectionsResponse& response, bool loaded)
{
    // Makes a refresh that is still waiting drop its older answer instead of writing over these
    // facts.
    ++m_refreshGeneration;
    setLoaded(loaded);
    // With `loaded` false the facts are still stored, but the read time and the failure flag stay
    // as they are.
    if (loaded) {
        assign(m_factsReadAt, std::optional<QDateTime>(QDateTime::currentDateTimeUtc()), &ConnectionsStore::factsReadAtChanged);
        setStatusLoadFailed(false);
    }
    setGoogle(ConnectionsGoogleClient{response.clientConfigured, response.clientId, response.redirectUrl});
    assign(m_redirectUrl, response.redirectUrl, &ConnectionsStore::redirectUrlChanged);
    setAccounts(response.accounts);
    assign(m_cloud, response.cloud, &ConnectionsStore::cloudChanged);
    setConnections(response.connections);
}

// ---- Reports and the row-action frame ------------------------------------------

void ConnectionsStore::report(const QString& detail)
{
    if (!m_outbox) return;
    // The outbox keeps, throttles and posts the report; nothing waits for it.
    auto reporting = m_outbox->report(QLatin1String(reportKind), AppLogBuild::current(), detail);
    Q_UNUSED(reporting);
}

// Runs one action per key at a time: a second call with a busy key returns at once, while other
// keys run side by side. `key` and `action` are taken by value so that both last through the wait.
QCoro::Task<void> ConnectionsStore::run(QString key, Action action)
{
    if (m_busy.contains(key)) co_return;
    QSet<QString> busy = m_busy;
    busy.insert(key);
    setBusy(std::move(busy));
    setRowError(key, std::nullopt);

    QPointer<ConnectionsStore> self(this);
    std::exception_ptr failure;
    try {
        // `action` stays in this coroutine's frame until the work ends, so a lambda coroutine can
        // use its captures after its own waits.
        auto work = action();
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        const APIError error = APIError::from(failure);
        std::optional<QString> text;
        if (error.kind() == APIError::Case::httpStatus) {
            text = plainActionErrorMessage(error.detail(), error.status());
            Log::failure(QStringLiteral("connections action HTTP %1: %2").arg(QString::number(error.status()), *text));
        } else if (error.kind() != APIError::Case::cancelled) {
            text = plainActionErrorMessage(error.errorDescription(), std::nullopt);
            Log::failure(QStringLiteral("connections action failed: ") + *text);
        }
        if (text) {
            setRowError(key, text);
            report(*text);
        }
    }
    // Starts from the current set, not the one made before the wait, because other rows may have
    // started or finished meanwhile. If "b" began while "a" ran, the set goes from "a", "b" to
    // "b".
    QSet<QString> after = m_busy;
    after.remove(key);
    setBusy(std::move(after));
}

// ---- Owner texts ------------------------------------------------------------------

QString ConnectionsStore::plainRefreshErrorMessage(const std::optional<QString>& raw, std::optional<int> status)
{
    return ConnectionErrorText::refresh(raw, status);
}

QString ConnectionsStore::plainClientSaveErrorMessage(const std::optional<QString>& raw, std::optional<int> status)
{
    return ConnectionErrorText::clientSave(raw, status);
}

QString ConnectionsStore::plainActionErrorMessage(const std::optional<QString>& raw, std::optional<int> status)
{
    return ConnectionErrorText::action(raw, status);
}

} // namespace tolvane
