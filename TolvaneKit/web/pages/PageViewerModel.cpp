// The page viewer model: construction, the open sequence, the watchdog and
// the navigation rules. Messages and secrets: PageViewerModelMessages.cpp.
#include "TolvaneKit/web/pages/PageViewerModel.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/pages/PageSubmitMessage.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/web/pages/PageScriptChannel.h"
#include "TolvaneKit/web/pages/PageWebPage.h"
#include "TolvaneKit/web/pages/PagesDataStore.h"
#include "TolvaneKit/web/pages/PagesWarmup.h"

#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEngineNewWindowRequest>

namespace tolvane {

// Opens one page in a web view and carries it to a commit or to an error text. load() starts
// loadWithFreshTicket(), which waits for a pending data removal, arms the watchdog and hands an
// address to startLoad(); the web engine then reports back through the commit channel and
// loadingChanged(). m_following and m_ownLoadPending decide whether such a report belongs to the
// current load, while m_loadGeneration and the cancellation tokens make suspended coroutines drop
// stale results. Code that stops the web page lowers the two flags first, so that late reports of
// the old load are ignored.
PageViewerModel::PageViewerModel(QString pageId, std::optional<PagesAPI> api, const PagesEnvironment* environment,
                                 QObject* parent)
    : QObject(parent)
    , m_pageId(std::move(pageId))
    , m_api(std::move(api))
    , m_environment(environment)
    , m_policy(m_pageId, m_api ? m_api->pageOrigin() : TolvanePagesHost::origin())
{
    m_timing.createdMs = nowMs();
    m_page = PagesWarmup::take();
    m_timing.warm = m_page != nullptr;
    // The warm page is reparented so that it is deleted with the model.
    if (m_page) m_page->setParent(this);
    else m_page = PagesDataStore::makePage(this);

    // The commit: the page's document is made in the main frame.
    auto* commit = new PageScriptHandler(QStringLiteral("tnViewerCommit"), [this](const QJsonValue&) { committed(); }, this);
    auto* submit = new PageScriptHandler(PageSubmitMessage::handlerName, [this](const QJsonValue& body) { pageMessage(body); }, this);
    auto* secret = new PageScriptHandler(QStringLiteral("tnSecretRequest"),
                                         [this](const QJsonValue& body) { secretRequestMessage(body); }, this);
    PageScriptChannel::install(m_page, {commit, submit, secret}, QStringLiteral("tnViewerCommit"));

    m_page->setDecide([this](const QUrl& url, QWebEnginePage::NavigationType type, bool mainFrame) {
        return decideNavigation(url, int(type), mainFrame);
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, &PageViewerModel::loadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const PageNavigationDecision decision = m_policy.decideNewWindow(request.requestedUrl(), request.isUserInitiated());
        if (decision.kind == PageNavigationDecision::Kind::loadHere) {
            // Raised before startLoad() so that decideNavigation() presents this load to the
            // policy as the viewer's own and not as one the page began.
            m_viewerLoadPending = true;
            startLoad(decision.url);
        } else if (decision.kind == PageNavigationDecision::Kind::confirmExternal) {
            setPendingExternal(decision.url);
        } else {
            Log::failure(QStringLiteral("page new window refused (no tap): %1").arg(request.requestedUrl().host()));
        }
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        Log::failure(QStringLiteral("page web content process ended; reloading"));
        load(true);
    });
    if (m_environment && m_environment->identity)
        connect(m_environment->identity, &PagesIdentity::generationChanged, this, &PageViewerModel::identityChanged);
}

PageViewerModel::~PageViewerModel()
{
    // The page is a child object, deleted by ~QObject after this class's members are gone. The
    // decide callback, which captures this, and the signal connections are dropped first so that
    // no late event reaches destroyed members.
    m_page->setDecide({});
    m_page->disconnect(this);
}

qint64 PageViewerModel::nowMs() const
{
    const Clock* clock = m_environment && m_environment->clock ? m_environment->clock : Clock::system();
    return clock->uptimeMs();
}

// Without an identity store this is a constant 0, so the comparisons made before and after a wait
// come out equal.
quint64 PageViewerModel::identityNow() const
{
    return m_environment && m_environment->identity ? m_environment->identity->generation() : 0;
}

// changed() is sent after the field holds its new value. Two empty optionals compare equal, so
// clearing an error that is already clear sends nothing.
void PageViewerModel::set(std::optional<QString>& field, std::optional<QString> value)
{
    if (field == value) return;
    field = std::move(value);
    Q_EMIT changed();
}

void PageViewerModel::setLoading(bool loading)
{
    if (m_loading == loading) return;
    m_loading = loading;
    Q_EMIT changed();
}

void PageViewerModel::setNotice(std::optional<QString> notice)
{
    set(m_notice, std::move(notice));
}

void PageViewerModel::setPendingExternal(std::optional<QUrl> url)
{
    if (m_pendingExternal == url) return;
    m_pendingExternal = std::move(url);
    Q_EMIT changed();
}

void PageViewerModel::loadIfNeeded()
{
    if (m_openStarted) return;
    m_openStarted = true;
    load(true);
}

void PageViewerModel::load(bool direct)
{
    // Kept in a member because the coroutine reads it after its first wait. One open uses it up,
    // so the watchdog's retry finds false and fetches a ticket.
    m_nextLoadIsDirect = direct;
    m_watchdog.reset();
    // Lowered before Stop, because stopping makes the engine report on the old load and that
    // report must not count for the new one.
    m_following = false;
    m_ownLoadPending = false;
    m_page->triggerAction(QWebEnginePage::Stop);
    // Each open gets its own token: the old task is cancelled and the new one must not start out
    // cancelled.
    m_loadToken.cancel();
    m_loadToken = CancellationToken();
    OwnedTask::start(this, QStringLiteral("page open"),
                     [this](CancellationToken token) { return loadWithFreshTicket(token); }, m_loadToken);
}

void PageViewerModel::startLoad(const QUrl& url)
{
    // Both flags go up before load() so that a start reported at once is matched. Until that start
    // clears m_ownLoadPending, commits and load ends are taken for the previous document's and
    // ignored.
    m_following = true;
    m_ownLoadPending = true;
    m_page->load(url);
}

QCoro::Task<void> PageViewerModel::loadWithFreshTicket(CancellationToken token)
{
    if (!m_api) {
        set(m_error, signedOutText());
        co_return;
    }
    // A removal of the pages website data under way ends first: a load
    // must not carry the old identity's cookie.
    const quint64 identityBefore = identityNow();
    QCoro::Task<void> clearing = PagesDataStore::awaitPendingClear(token);
    co_await std::move(clearing);
    if (identityNow() != identityBefore) co_return; // identityChanged() has said why
    setLoading(true);
    set(m_error, std::nullopt);
    m_viewerLoadPending = true;
    // Armed before the ticket is fetched, so the time the ticket takes counts against the
    // deadline; the wait for the data removal above does not.
    startWatchdog();
    // Current until a commit, the final timeout, an identity change or a newer open raises the
    // counter. For example, a ticket fetched under number 3 is dropped once the counter reads 4.
    const qint64 generation = ++m_loadGeneration;
    m_identityGeneration = identityNow();
    m_timing.mark(QStringLiteral("start"), nowMs());
    if (m_nextLoadIsDirect) {
        m_nextLoadIsDirect = false;
        startLoad(m_api->directURL(m_pageId));
        m_timing.mark(QStringLiteral("ticket"), nowMs());
        co_return;
    }
    m_timing.path = QStringLiteral("ticket");
    const PagesAPI api = *m_api;
    try {
        QCoro::Task<QUrl> opening = api.openURL(m_pageId);
        const QUrl ticket = co_await std::move(opening);
        token.throwIfCancelled();
        m_timing.mark(QStringLiteral("ticket"), nowMs());
        if (generation != m_loadGeneration) co_return;
        // Another removal may have begun while the ticket was being fetched, so the wait is
        // repeated before the ticket is used.
        QCoro::Task<void> clearingAgain = PagesDataStore::awaitPendingClear(token);
        co_await std::move(clearingAgain);
        // The second test keeps a ticket fetched for one identity from being loaded under the
        // next.
        if (generation != m_loadGeneration || m_identityGeneration != identityNow()) co_return;
        startLoad(ticket);
    } catch (const PagesAPIError& error) {
        // An open that was cancelled or overtaken must not write its error over the state of the
        // one that replaced it.
        token.throwIfCancelled();
        if (generation != m_loadGeneration) co_return;
        m_viewerLoadPending = false;
        setLoading(false);
        m_watchdogToken.cancel();
        set(m_error, error.message());
        Log::failure(QStringLiteral("page open failed: %1").arg(error.message()));
    }
}

// Replaces a countdown that is still running. begin() gives the length of the wait: 6 s for a
// first attempt, 8 s for the second if m_watchdog was not reset in between.
void PageViewerModel::startWatchdog()
{
    m_watchdogToken.cancel();
    m_watchdogToken = CancellationToken();
    const qint64 deadline = m_watchdog.begin();
    QPointer<Clock> clock = m_environment && m_environment->clock ? m_environment->clock : Clock::system();
    OwnedTask::start(
        this, QStringLiteral("page load watchdog"),
        [this, clock, deadline](CancellationToken token) -> QCoro::Task<void> {
            if (!clock) co_return;
            QCoro::Task<void> waiting = clock->sleepFor(deadline, token);
            co_await std::move(waiting);
            token.throwIfCancelled();
            watchdogFired();
        },
        m_watchdogToken);
}

// Retries once, then gives up. Example: a direct load without a commit at 6 s is stopped and
// opened again with a ticket; without a commit 8 s after the watchdog is armed again, the timeout
// text is shown. The retry does not go through load(), because that resets m_watchdog and the
// retry would count as a first attempt again.
void PageViewerModel::watchdogFired()
{
    if (!m_watchdog.isWatching()) return;
    if (m_watchdog.timeout() == PageLoadWatchdog::Decision::retry) {
        Log::failure(QStringLiteral("page load watchdog: no paint after 6 s; retrying once with a fresh ticket"));
        m_following = false;
        m_ownLoadPending = false;
        m_page->triggerAction(QWebEnginePage::Stop);
        m_viewerLoadPending = false;
        // The watchdog carries on to its second attempt (8 s).
        m_loadToken.cancel();
        m_loadToken = CancellationToken();
        OwnedTask::start(this, QStringLiteral("page open"),
                         [this](CancellationToken token) { return loadWithFreshTicket(token); }, m_loadToken);
        return;
    }
    Log::failure(QStringLiteral("page load watchdog: no paint after the retry; showing the error view"));
    // A ticket request may still be running; the new number makes its result stale, so it cannot
    // load a page under the error text.
    ++m_loadGeneration;
    m_viewerLoadPending = false;
    m_following = false;
    m_ownLoadPending = false;
    m_watchdog.reset();
    m_page->triggerAction(QWebEnginePage::Stop);
    setLoading(false);
    set(m_error, timedOutText());
}

// Reached from the commit channel and from the end of a load, in either order, so a second call
// for the same load returns at the m_watchdog.committed test. m_following stays up, because
// loadingChanged() still has to handle the end of the load.
void PageViewerModel::committed()
{
    if (!m_following || m_ownLoadPending) return;
    if (m_watchdog.committed) return;
    ++m_loadGeneration; // a ticket still on its way is dropped
    m_viewerLoadPending = false;
    m_watchdog.commit();
    m_watchdogToken.cancel();
    setLoading(false);
    m_timing.mark(QStringLiteral("commit"), nowMs());
}

void PageViewerModel::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_timing.mark(QStringLiteral("nav"), nowMs());
        // This start answers startLoad(): reports from here on belong to the new document.
        if (m_ownLoadPending) {
            m_ownLoadPending = false;
            return;
        }
        if (!m_following && m_watchdog.attempt > 0) return; // a load the model gave up
        // A load the page started itself after it painted gets its own 6 s.
        m_following = true;
        // The reset makes this load a first attempt with the full 6 s. A load that is already
        // being watched keeps its running deadline.
        if (!m_watchdog.isWatching()) {
            m_watchdog.reset();
            startWatchdog();
        }
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus: return; // the model's own stop
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus: break;
    }
    if (!m_following || m_ownLoadPending) return;
    // Has to come before committed(): a 401 that a ticketed open replaces, or that ended in the
    // sign-in text, must not count as an opened page.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && answeredStatus(info.url(), info.errorCode()))
        return;
    // An HTTP error status is not a failure here, since the server did answer. A 404, for example,
    // is logged by answeredStatus() and then goes on to commit and finish.
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
        info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // -3: the load was aborted (a stop, a refused navigation or response).
        if (info.errorCode() == -3) return;
        failed(info.errorString());
        return;
    }
    if (m_error && *m_error == signInAgainText()) return;
    // The channel's word of the commit travels apart from the load's end
    // and may come after it (or never, when the page stops its scripts): a
    // load that ended with the page's document has committed it.
    committed();
    m_watchdog.finish();
    m_watchdogToken.cancel();
    m_following = false;
    setLoading(false);
    m_timing.mark(QStringLiteral("finish"), nowMs());
    Log::failure(m_timing.line());
}

// m_retry allows one ticket until a 2xx answer. Example: 401, ticket, 200 clears the flag, so a
// later 401 may fetch a ticket again; 401, ticket, 401 ends in the sign-in text. load() does not
// clear the flag, so opening again after that text and getting another 401 leads straight back to
// it.
bool PageViewerModel::answeredStatus(const QUrl& url, int status)
{
    if (!m_policy.isThisPage(url)) return false;
    if (status < 200 || status > 299) Log::failure(QStringLiteral("page answered %1").arg(status));
    if (status >= 200 && status <= 299) {
        m_retry = false;
        return false;
    }
    if (status != 401) return false;
    if (!m_retry) {
        m_retry = true;
        Log::failure(QStringLiteral("page cookie expired; fetching one fresh ticket"));
        m_viewerLoadPending = true;
        load(false);
        return true;
    }
    // The ticket did not bring a cookie either: the owner must sign in again.
    m_following = false;
    m_viewerLoadPending = false;
    m_watchdog.reset();
    m_watchdogToken.cancel();
    setLoading(false);
    set(m_error, signInAgainText());
    return true;
}

void PageViewerModel::failed(const QString& description)
{
    m_viewerLoadPending = false;
    m_following = false;
    setLoading(false);
    // Without the reset the watchdog could later retry, or put the timeout text in place of this
    // reason.
    m_watchdog.reset();
    m_watchdogToken.cancel();
    set(m_error, description);
    Log::failure(QStringLiteral("page load failed: %1").arg(description));
}

// The page asks here before it navigates, and false stops the navigation. The type arrives as an
// int, since the header does not include the web engine's page type, and is cast back below.
bool PageViewerModel::decideNavigation(const QUrl& url, int type, bool mainFrame)
{
    if (url.isEmpty()) return false;
    const auto kindOf = QWebEnginePage::NavigationType(type);
    const PageNavigationKind kind =
        PageViewerPolicy::navigationKind(kindOf == QWebEnginePage::NavigationTypeLinkClicked,
                                         kindOf == QWebEnginePage::NavigationTypeReload,
                                         kindOf == QWebEnginePage::NavigationTypeBackForward, m_viewerLoadPending, mainFrame);
    const PageNavigationDecision decision = m_policy.decide(url, kind, mainFrame);
    switch (decision.kind) {
    case PageNavigationDecision::Kind::allow: return true;
    // Refused for now and kept, so the page stays in place while the owner decides.
    case PageNavigationDecision::Kind::confirmExternal: setPendingExternal(decision.url); return false;
    default: {
        const QString what = !url.host().isEmpty() ? url.host() : url.scheme();
        Log::failure(QStringLiteral("page navigation refused: %1").arg(what));
        return false;
    }
    }
}

void PageViewerModel::identityChanged()
{
    // A request whose ticket is still being fetched is refused here. Clearing the id tells the
    // waiting coroutine that the page has its answer, so it gets one and not two. An entry that is
    // already open is left as it is.
    if (!m_secretEntry && m_pendingSecretRequestId) {
        const QString id = *m_pendingSecretRequestId;
        m_pendingSecretRequestId.reset();
        resolvePageSecret(id, false, std::nullopt);
    }
    // The counter outdates a ticket in flight, the tokens cancel the waiting tasks, and the
    // lowered flags silence the reports that Stop brings.
    ++m_loadGeneration;
    m_watchdog.reset();
    m_watchdogToken.cancel();
    m_loadToken.cancel();
    m_following = false;
    m_ownLoadPending = false;
    m_viewerLoadPending = false;
    m_page->triggerAction(QWebEnginePage::Stop);
    setLoading(false);
    set(m_error, signInAgainText());
}

} // namespace tolvane
