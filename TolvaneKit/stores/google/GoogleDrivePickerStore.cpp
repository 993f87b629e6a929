// The Drive picker store's connection check, browsing, search wait, listing
// failures and error report. Selection and attaching: GoogleDrivePickerAttach.cpp.

#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include <QtCore/QPointer>

namespace tolvane {

QString GoogleDrivePickerStore::tabTitle(BrowseTab tab)
{
    return tab == BrowseTab::recent ? QStringLiteral("Recent") : QStringLiteral("My Drive");
}

GoogleDrivePickerStore::GoogleDrivePickerStore(APIClient client, Services services, ConnectionsStore* connections,
                                               QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_services(services)
    , m_connections(connections)
    , m_clock(services.clock ? services.clock : Clock::system())
{
    // Without a given connections store the picker makes and owns one; a given one is only pointed
    // to and must outlive the picker.
    if (!m_connections) {
        m_ownedConnections = std::make_unique<ConnectionsStore>(m_client, m_services.errors, m_services.webAuth);
        m_connections = m_ownedConnections.get();
    }
}

GoogleDrivePickerStore::~GoogleDrivePickerStore()
{
    // A search wait still sleeping ends now (its task sees the store gone).
    m_searchWait.cancel();
}

std::optional<QString> GoogleDrivePickerStore::currentFolderID() const
{
    // The deepest open folder wins over the tab. At the top level My Drive lists "root", and
    // Recent has no folder.
    if (!m_folderStack.isEmpty()) return m_folderStack.last().id;
    if (m_tab == BrowseTab::myDrive) return QStringLiteral("root");
    return std::nullopt;
}

std::optional<QString> GoogleDrivePickerStore::trimmedSearchQuery() const
{
    const QString trimmed = m_searchQuery.trimmed();
    // A query of blanks counts as no search, so the normal listing is shown.
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

void GoogleDrivePickerStore::setFiles(QList<GoogleDriveFile> files)
{
    if (m_files == files) return;
    m_files = std::move(files);
    // The id set is rebuilt with the list because appendFiles relies on it to skip files already
    // shown.
    m_listedIDs.clear();
    m_listedIDs.reserve(m_files.size());
    for (const GoogleDriveFile& f : std::as_const(m_files)) m_listedIDs.insert(f.id);
    Q_EMIT filesReset();
    Q_EMIT changed();
}

void GoogleDrivePickerStore::appendFiles(const QList<GoogleDriveFile>& page)
{
    // Against the ids listed before this page: duplicates inside one page stay.
    const int first = int(m_files.size());
    QList<QString> added;
    for (const GoogleDriveFile& f : page) {
        if (m_listedIDs.contains(f.id)) continue;
        m_files.append(f);
        added.append(f.id);
    }
    // Recorded after the loop so that the page is compared with earlier pages and not with itself.
    for (const QString& id : std::as_const(added)) m_listedIDs.insert(id);
    if (m_files.size() == first) return;
    // `first` is the row where the new files begin: with 50 listed and a page of 50 that repeats
    // 3, it is 50 and the list grows to 97.
    Q_EMIT filesAppended(first);
    Q_EMIT changed();
}

void GoogleDrivePickerStore::raiseGeneration()
{
    // Makes any listing under way outdated: loadFiles compares its own copy of the number when the
    // answer comes and drops the result if they differ.
    ++m_browseGeneration;
    Q_EMIT changed();
}

void GoogleDrivePickerStore::markDisconnectedFromAuthFailure()
{
    // Raised first, so that a late listing cannot set the connection back to true through
    // applyListing. The loading flags are then cleared here, as that listing will leave them
    // alone.
    raiseGeneration();
    assign(m_loading, false);
    assign(m_loadingMore, false);
    assign(m_isConnected, false);
}

void GoogleDrivePickerStore::report(const QString& detail)
{
    // Without an outbox the failure is still shown and logged by the caller, just not reported.
    if (!m_services.errors) return;
    // The outbox keeps, throttles and posts the report; nothing waits for it.
    auto reporting = m_services.errors->report(QLatin1String(reportKind), AppLogBuild::current(), detail);
    Q_UNUSED(reporting);
}

void GoogleDrivePickerStore::start(const QString& what,
                                   std::function<QCoro::Task<void>(GoogleDrivePickerStore*, CancellationToken)> body)
{
    QPointer<GoogleDrivePickerStore> self(this);
    OwnedTask::start(this, what, [self, body = std::move(body)](CancellationToken token) -> QCoro::Task<void> {
        // The store may be gone before the task gets to run, so the body is called only while it
        // still exists.
        if (!self) co_return;
        co_await body(self.data(), token);
    });
}

// ---- Connection ---------------------------------------------------------------------

QCoro::Task<void> GoogleDrivePickerStore::loadInitial(CancellationToken token)
{
    assign(m_checkingConnection, true);
    assign(m_statusLoadFailed, false);
    setError(std::nullopt);
    QPointer<GoogleDrivePickerStore> self(this);
    ConnectionsStore* connections = m_connections;
    co_await connections->refresh(token);
    // The store can be destroyed during the wait; no member may be touched before this check, here
    // and after the other waits.
    if (!self) co_return;
    // Applied before the checking flag falls, so that an observer does not see a finished check
    // with the old connection state.
    applyConnectionCheck();
    assign(m_checkingConnection, false);
    if (m_isConnected) co_await loadFiles(true, token);
}

void GoogleDrivePickerStore::applyConnectionCheck()
{
    // Drive counts as connected when the connections store has an account email for it.
    assign(m_isConnected, m_connections->connectedEmail(QStringLiteral("drive")).has_value());
    // With Drive connected, a failed reload of the other facts does not matter here.
    if (m_connections->error() && !m_isConnected) {
        assign(m_statusLoadFailed, true);
        setError(m_connections->error());
    }
}

QCoro::Task<void> GoogleDrivePickerStore::connectGoogleDrive(CancellationToken token)
{
    setError(std::nullopt);
    assign(m_statusLoadFailed, false);
    QPointer<GoogleDrivePickerStore> self(this);
    ConnectionsStore* connections = m_connections;
    const QStringList services{QString::fromLatin1("drive")};
    const bool connected = co_await connections->connectWithWebAuthSession(services, token);
    if (!self) co_return;
    if (connected) {
        // Success is taken from the sign-in itself, without another connection check; the listing
        // that follows corrects it if the server refuses the account.
        assign(m_isConnected, true);
        co_await loadFiles(true, token);
        co_return;
    }
    // When the sign-in ends without success and without a stated error, no message is shown.
    if (m_connections->connectError()) setError(m_connections->connectError());
}

// ---- Browsing ------------------------------------------------------------------------

QCoro::Task<void> GoogleDrivePickerStore::selectTab(BrowseTab tab, CancellationToken token)
{
    if (m_attaching) co_return;
    // Choosing the current tab again does nothing at its top level, but from inside a folder it
    // leads back to the top.
    if (tab == m_tab && m_folderStack.isEmpty()) co_return;
    assign(m_tab, tab);
    m_folderStack.clear();
    Q_EMIT changed();
    co_await loadFiles(true, token);
}

QCoro::Task<void> GoogleDrivePickerStore::openFolder(GoogleDriveFile file, CancellationToken token)
{
    if (m_attaching || !file.isFolder) co_return;
    // A folder can also be opened from Recent or from search results; its path belongs to My
    // Drive.
    assign(m_tab, BrowseTab::myDrive);
    // Cleared before loading, because with a query left in place loadFiles would search inside the
    // folder instead of listing it.
    setSearchQuery(QString());
    bool onStack = false;
    for (const GoogleDriveFolderCrumb& crumb : std::as_const(m_folderStack)) onStack = onStack || crumb.id == file.id;
    if (!onStack) {
        m_folderStack.append(GoogleDriveFolderCrumb{file.id, file.name});
        Q_EMIT changed();
    }
    co_await loadFiles(true, token);
}

QCoro::Task<void> GoogleDrivePickerStore::navigateToRoot(CancellationToken token)
{
    if (m_attaching) co_return;
    // The tab is kept, so this leads to "root" in My Drive and to the recent files in Recent.
    m_folderStack.clear();
    Q_EMIT changed();
    co_await loadFiles(true, token);
}

QCoro::Task<void> GoogleDrivePickerStore::navigateToCrumb(GoogleDriveFolderCrumb crumb, CancellationToken token)
{
    if (m_attaching) co_return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_folderStack.size() && at < 0; ++i)
        if (m_folderStack.at(i).id == crumb.id) at = i;
    // A crumb that is no longer on the path changes nothing and loads nothing.
    if (at < 0) co_return;
    // Keeps the chosen crumb and drops the deeper ones: on a path of three, the first crumb has
    // index 0 and leaves a path of one.
    m_folderStack.resize(at + 1);
    Q_EMIT changed();
    co_await loadFiles(true, token);
}

QCoro::Task<void> GoogleDrivePickerStore::loadFiles(bool reset, CancellationToken token)
{
    if (m_attaching) co_return;
    if (reset) {
        // A reset may overtake a listing still under way, whose answer is then outdated. Loading a
        // further page never interrupts; it gives up if anything is loading.
        raiseGeneration();
        assign(m_loading, true);
        assign(m_loadingMore, false);
        setFiles({});
        assign(m_nextPageToken, std::optional<QString>());
    } else {
        // Without a page token the last page has been reached, so repeated calls at the end of the
        // list send no request.
        if (m_loading || m_loadingMore || !m_nextPageToken) co_return;
        assign(m_loadingMore, true);
    }
    // Copied after the reset has raised the number, since this is the value the answer is measured
    // against.
    const quint64 generation = m_browseGeneration;
    setError(std::nullopt);

    // A search at the top level runs over the whole Drive; inside a folder it stays there.
    const std::optional<QString> q = trimmedSearchQuery();
    std::optional<QString> folderId;
    // Searching "tax" with no folder open sends no folder id even in My Drive, where a plain
    // listing would send "root".
    if (q) {
        if (!m_folderStack.isEmpty()) folderId = m_folderStack.last().id;
    } else {
        folderId = currentFolderID();
    }
    const std::optional<QString> pageToken = reset ? std::nullopt : m_nextPageToken;

    QPointer<GoogleDrivePickerStore> self(this);
    const APIClient client = m_client;
    std::optional<GoogleDriveFilesResponse> answer;
    std::optional<APIError> failure;
    try {
        answer = co_await client.get<GoogleDriveFilesResponse>(Endpoint::googleDriveFiles(q, folderId, pageToken), token);
    } catch (...) {
        failure = APIError::from(std::current_exception());
    }
    if (!self) co_return;
    const bool current = generation == m_browseGeneration;
    // An outdated answer must not clear the flags, which by now belong to a newer listing.
    if (current) {
        assign(m_loading, false);
        assign(m_loadingMore, false);
    }
    if (failure) {
        // A cancelled or outdated request ends silently: no message, log line or report.
        if (failure->kind() == APIError::Case::cancelled || !current) co_return;
        listingFailed(*failure);
        co_return;
    }
    if (!current || token.isCancelled()) co_return;
    // The request itself succeeded but the server refused the listing in its answer, so there is
    // no HTTP status to build the text from.
    if (!answer->ok) {
        const bool auth = answer->error && isExplicitDriveAuthFailure(*answer->error);
        const QString text = plainDriveLoadErrorMessage(answer->error, auth);
        Log::failure(QStringLiteral("google drive files ok:false: ") + text);
        // Only a sign-in failure changes the connection; after other refusals the picker still
        // counts as connected and can retry.
        if (auth) assign(m_isConnected, false);
        setError(text);
        report(text);
        co_return;
    }
    applyListing(*answer, reset);
}

void GoogleDrivePickerStore::applyListing(const GoogleDriveFilesResponse& answer, bool reset)
{
    assign(m_statusLoadFailed, false);
    // A listing that worked proves the connection, whatever an earlier check or failure had left
    // here.
    assign(m_isConnected, true);
    if (reset) setFiles(answer.files);
    else appendFiles(answer.files);
    // Replaced by each page; an absent token ends the paging.
    assign(m_nextPageToken, answer.nextPageToken);
}

void GoogleDrivePickerStore::listingFailed(const APIError& error)
{
    QString text;
    bool auth = false;
    if (error.kind() == APIError::Case::httpStatus) {
        const QString body = error.detail();
        // The whole body is searched for sign-in words, while the text builders reduce it to one
        // detail themselves.
        auth = isExplicitDriveAuthFailure(body);
        // 403 gets its own text because it can mean that the Drive API is disabled for the
        // project, which needs another step than a plain retry.
        text = error.status() == 403 ? plainDriveAccessErrorMessage(error.status(), body, auth)
                                     : plainDriveLoadErrorMessage(body, auth);
        Log::failure(QStringLiteral("google drive files HTTP %1: %2").arg(QString::number(error.status()), text));
    } else {
        const QString description = error.errorDescription();
        auth = isExplicitDriveAuthFailure(description);
        text = plainDriveLoadErrorMessage(description, auth);
        Log::failure(QStringLiteral("google drive files failed: ") + text);
    }
    if (auth) assign(m_isConnected, false);
    setError(text);
    report(text);
}

// ---- Search --------------------------------------------------------------------------

void GoogleDrivePickerStore::setSearchQuery(const QString& text)
{
    // Setting the same text again must not restart the wait or reload the list.
    if (m_searchQuery == text) return;
    m_searchQuery = text;
    Q_EMIT changed();
    restartSearchWait(false);
}

void GoogleDrivePickerStore::submitSearch()
{
    // Return skips the wait and loads even if the query has not changed.
    restartSearchWait(true);
}

void GoogleDrivePickerStore::restartSearchWait(bool immediate)
{
    // During an attach the query may still change, but no search is started for it.
    if (m_attaching) return;
    // A newer change or Return ends the wait of the older one.
    m_searchWait.cancel();
    // The cancelled token cannot be used again, so the new wait gets its own. The task keeps a
    // copy, because this member will belong to a later wait after the next change.
    m_searchWait = CancellationToken();
    assign(m_searchPending, true);
    const CancellationToken wait = m_searchWait;
    QPointer<GoogleDrivePickerStore> self(this);
    Clock* clock = m_clock;
    OwnedTask::start(this, QStringLiteral("drive search"),
                     [self, clock, wait, immediate](CancellationToken token) -> QCoro::Task<void> {
                         bool load = true;
                         if (!immediate) {
                             try {
                                 // `wait` ends just the sleep. A listing already sent runs under
                                 // `token` and is dropped by its generation number when a newer
                                 // one starts.
                                 co_await clock->sleepFor(searchWaitMs, wait);
                             } catch (const std::exception&) {
                                 load = false;
                             }
                             if (!self) co_return;
                             // Checked again because the wait may be cancelled after the sleep has
                             // ended but before this task goes on.
                             load = load && !wait.isCancelled();
                         }
                         // An attach may have begun during the wait, and browsing must stay still
                         // while it runs.
                         if (load && !self->m_attaching) co_await self->loadFiles(true, token);
                         if (!self) co_return;
                         // Also a superseded wait clears the flag (its successor may still wait).
                         self->assign(self->m_searchPending, false);
                     });
}

} // namespace tolvane
