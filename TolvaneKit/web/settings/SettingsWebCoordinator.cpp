/*
 * Loads one signed-in settings page into a web view and tells its owner, through callbacks, when
 * the page may be shown. A load first writes the session and device cookies, then navigates; the
 * page's loadingChanged signal brings the outcome back to finished or report. From there finished
 * shows the sign-in page, reloads the target after it, or starts the probe that asks the page
 * whether it is ready. m_origin, set by loadAll, decides which addresses stay in the view. The
 * coroutines check their token and a QPointer to the coordinator after waiting, before they touch
 * a member again.
 */
#include "TolvaneKit/web/settings/SettingsWebCoordinator.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/web/settings/SettingsWebProfile.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtWebEngineCore/QWebEngineCertificateError>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEngineNewWindowRequest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineWidgets/QWebEngineView>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <chrono>
#include <exception>

namespace tolvane {

namespace {

/// How long a cookie write may take before the load goes on without its word.
constexpr std::chrono::milliseconds kSettingsCookieWait{3000};

const QString& settingsWebBadURL()
{
    static const QString text = QStringLiteral("bad URL");
    return text;
}

/// Asks the coordinator about every navigation; never opens a second view.
class SettingsWebPage final : public QWebEnginePage {
public:
    SettingsWebPage(QWebEngineProfile* profile, SettingsWebCoordinator* coordinator, QObject* parent)
        : QWebEnginePage(profile, parent), m_coordinator(coordinator)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        // Once the coordinator is gone the navigation is refused: the page has its own parent and
        // may live longer.
        return m_coordinator && m_coordinator->decideNavigation(url);
    }

private:
    QPointer<SettingsWebCoordinator> m_coordinator;
};

/// Waits until `store` reports a cookie named `name` added (or the wait ends).
QCoro::Task<void> settingsWebCookieStored(QWebEngineCookieStore* store, QByteArray name)
{
    QPointer<QWebEngineCookieStore> guard(store);
    const auto until = std::chrono::steady_clock::now() + kSettingsCookieWait;
    while (guard) {
        // The deadline is fixed at the start, so other cookies reported meanwhile do not extend
        // it. If one arrives after 1000 ms, the next wait gets the remaining 2000 of the 3000 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) co_return;
        const std::optional<QNetworkCookie> added = co_await qCoro(store, &QWebEngineCookieStore::cookieAdded, left);
        // An empty result means the wait ran out. The caller goes on either way and is not told
        // which happened.
        if (!added || added->name() == name) co_return;
    }
}

} // namespace

SettingsWebCoordinator::SettingsWebCoordinator(APIClient client, QUrl target, Callbacks callbacks, Services services, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_target(std::move(target))
    , m_callbacks(std::move(callbacks))
    , m_services(std::move(services))
{
    // After this the clock is never null, so loadAll and probe use it without a check.
    if (!m_services.clock) m_services.clock = Clock::system();
}

SettingsWebCoordinator::~SettingsWebCoordinator()
{
    // A coroutine that resumes later finds its token cancelled or its QPointer empty and returns
    // without using the destroyed object.
    cancel();
}

QWebEnginePage* SettingsWebCoordinator::makePage(QObject* parent)
{
    auto* page = new SettingsWebPage(SettingsWebProfile::get(), this, parent);
    QPointer<SettingsWebCoordinator> self(this);
    connect(page, &QWebEnginePage::newWindowRequested, this, [self](QWebEngineNewWindowRequest& request) {
        // Never `openIn`: no second view is made.
        if (self) self->newWindow(request.requestedUrl());
    });
    connect(page, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
        // The signal hands over a const reference and rejectCertificate is not const, hence the
        // copy.
        QWebEngineCertificateError refused = error;
        refused.rejectCertificate();
    });
    connect(page, &QWebEnginePage::loadingChanged, this, [self, page](const QWebEngineLoadingInfo& info) {
        if (!self) return;
        // Only success and failure count; a started or stopped load changes nothing here.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) self->finished(page->url());
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) self->report(info.errorCode(), info.errorString());
    });
    return page;
}

void SettingsWebCoordinator::cancel()
{
    // Harmless when nothing runs or when called twice, since the handles are emptied below. A task
    // may also end up here itself, as loadAll does through report, and must then return at once.
    if (m_loadTask) m_loadTask->cancel();
    if (m_readyTask) m_readyTask->cancel();
    m_loadTask.reset();
    m_readyTask.reset();
}

void SettingsWebCoordinator::load(QWebEngineView* view)
{
    cancel();
    m_view = view;
    // Sent synchronously, before load returns, so the owner's handler must already be usable when
    // it calls load.
    if (m_callbacks.onReadyChange) m_callbacks.onReadyChange(false);
    m_loadTask = OwnedTask::start(this, QStringLiteral("shared settings load"),
                                  [this](CancellationToken token) { return loadAll(token); });
}

QCoro::Task<void> SettingsWebCoordinator::loadAll(CancellationToken token)
{
    QPointer<SettingsWebCoordinator> self(this);
    std::optional<URLRequest> request;
    try {
        // The request is not sent from here. It is built for two things: its URL, which names the
        // server's host, and its "Cookie" header, which carries the session.
        auto building = m_client.authorizedRequest(Endpoint::homeHealth(), QStringLiteral("GET"));
        request = co_await std::move(building);
    } catch (const std::exception& e) {
        // A load that was replaced or cancelled must not report its failure over the newer one.
        if (!self || token.isCancelled()) co_return;
        report(0, QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || token.isCancelled() || !m_view) co_return;
    const QUrl base = request->url;
    // The host must equal the one the client builds its requests for, because the session cookie
    // is about to be written for that host. An empty or non-https target also stops here, before
    // any cookie is stored.
    const bool usable = m_target.isValid() && m_target.scheme() == QLatin1String("https") && !m_target.host().isEmpty()
                        && m_target.userInfo().isEmpty() && base.isValid()
                        && m_target.host().compare(base.host(), Qt::CaseInsensitive) == 0;
    if (!usable) {
        report(0, settingsWebBadURL());
        co_return;
    }
    // Set before navigating, because decideNavigation refuses every address while m_origin is
    // empty.
    m_origin = m_target;
    m_targetURL = m_target;
    const QString host = m_target.host();
    QWebEngineCookieStore* store = m_view->page()->profile()->cookieStore();
    for (const QNetworkCookie& cookie : sessionCookies(request->header("Cookie"), host)) {
        // The waiter starts running when called, so it is already listening before setCookie. In
        // the opposite order the signal could be missed and the full 3000 ms spent waiting.
        auto storing = settingsWebCookieStored(store, cookie.name());
        store->setCookie(cookie, m_target);
        co_await std::move(storing);
        // The view can be closed during the wait, and the store belongs to its page's profile.
        if (!self || token.isCancelled() || !m_view) co_return;
    }
    const QString device = m_services.deviceId ? m_services.deviceId() : QString();
    if (!device.isEmpty()) {
        QNetworkCookie cookie(QByteArrayLiteral("tn_device"), device.toUtf8());
        cookie.setDomain(host);
        cookie.setPath(QStringLiteral("/"));
        cookie.setSecure(true);
        cookie.setHttpOnly(true);
        // 34,560,000 s is 400 times 86,400 s. Having an expiry makes this cookie persistent, while
        // the session cookies have none and stay in memory.
        cookie.setExpirationDate(m_services.clock->now().addSecs(deviceCookieSeconds));
        auto storing = settingsWebCookieStored(store, cookie.name());
        store->setCookie(cookie, m_target);
        co_await std::move(storing);
    }
    if (!self || token.isCancelled() || !m_view) co_return;
    loadHere(m_target);
}

QList<QNetworkCookie> SettingsWebCoordinator::sessionCookies(const QByteArray& cookieHeader, const QString& host)
{
    QList<QNetworkCookie> out;
    // For "theme=dark; cli_session=ab=c; cli_session=" the result is one cookie with the value
    // "ab=c": the first piece has another name, the second is cut at its first "=" (index 11), and
    // the third has no value. Several matching pieces are all kept, in header order.
    for (const QByteArray& raw : cookieHeader.split(';')) {
        QByteArray piece = raw;
        while (!piece.isEmpty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove(0, 1);
        while (!piece.isEmpty() && (piece.back() == ' ' || piece.back() == '\t')) piece.chop(1);
        const qsizetype eq = piece.indexOf('=');
        // An index of -1 means no "=", and 0 means no name; an "=" in last place means no value.
        if (piece.isEmpty() || eq <= 0 || eq == piece.size() - 1) continue;
        if (piece.left(eq) != "cli_session") continue;
        QNetworkCookie cookie(piece.left(eq), piece.mid(eq + 1));
        cookie.setDomain(host);
        cookie.setPath(QStringLiteral("/"));
        cookie.setSecure(true);
        cookie.setHttpOnly(true);
        out.append(cookie);
    }
    return out;
}

void SettingsWebCoordinator::loadHere(const QUrl& url)
{
    if (m_view) m_view->load(url);
}

void SettingsWebCoordinator::report(int code, const QString& description)
{
    // Refusing a navigation or starting a new load cuts the old one short, which is no failure to
    // show. The coordinator's own errors use code 0 and so pass this test.
    if (code == cancelledCode || code == abortedCode) return;
    // Stops the probe before the failure is announced; otherwise it could still report the page as
    // ready afterwards.
    cancel();
    Log::failure(QStringLiteral("shared settings failed: ") + description);
    if (m_callbacks.failed) m_callbacks.failed(QStringLiteral("Settings could not load: ") + description);
}

bool SettingsWebCoordinator::sameOrigin(const QUrl& url, const QUrl& origin)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty()) return false;
    if (url.host().isEmpty() || url.host().compare(origin.host(), Qt::CaseInsensitive) != 0) return false;
    // A missing port counts as 443, so no port equals an explicit 443, while 8443 differs from
    // both.
    return url.port(443) == origin.port(443);
}

bool SettingsWebCoordinator::decideNavigation(const QUrl& url)
{
    if (!url.isValid() || !m_origin) return false;
    // An http address on the same host fails this test, since sameOrigin demands https, and is
    // handed to the external callback below while the view stays where it is.
    if (sameOrigin(url, *m_origin)) return true;
    if ((url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && m_callbacks.external)
        m_callbacks.external(url);
    return false;
}

void SettingsWebCoordinator::newWindow(const QUrl& url)
{
    if (!url.isValid() || !m_origin) return;
    // Unlike decideNavigation, which only lets a navigation proceed, this has to load the address
    // itself, as the requested window is never made.
    if (sameOrigin(url, *m_origin)) {
        loadHere(url);
        return;
    }
    if ((url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && m_callbacks.external)
        m_callbacks.external(url);
}

void SettingsWebCoordinator::finished(const QUrl& url)
{
    if (!url.isValid()) return;
    // A prefix test, so "/login/code" counts too. The owner is told "ready" without a probe,
    // because the user must see the page to sign in.
    if (url.path().startsWith(QLatin1String("/login"))) {
        m_sawLogin = true;
        cancel();
        if (m_callbacks.onReadyChange) m_callbacks.onReadyChange(true);
        return;
    }
    if (m_sawLogin && m_targetURL) {
        // Cleared before the reload, so that when the target finishes it goes on to the probe
        // instead of being reloaded again. If the server answers with the sign-in page once more,
        // the flag is simply set anew.
        m_sawLogin = false;
        cancel();
        if (m_callbacks.onReadyChange) m_callbacks.onReadyChange(false);
        loadHere(*m_targetURL);
        return;
    }
    waitForEmbeddedSettingsReady();
}

QString SettingsWebCoordinator::probeScript()
{
    // Without the root element the page counts as ready unless "pane-empty" is present. The error
    // states count as ready as well, so the probe ends there instead of running to its limit.
    return QStringLiteral(R"JS((function () {
  try {
    var root = document.getElementById("settings-v2-root");
    if (!root) return !document.getElementById("pane-empty");
    var tab = root.dataset.settingsTab, catalog = root.dataset.settingsCatalog;
    return tab === "ready" || tab === "error" || catalog === "error";
  } catch (error) {
    return "error: " + (error && error.message ? error.message : String(error));
  }
})())JS");
}

QString SettingsWebCoordinator::pagePath() const
{
    // Used in log lines, which thereby leave out the host and the query.
    return m_target.path();
}

void SettingsWebCoordinator::waitForEmbeddedSettingsReady()
{
    // Keeps a single probe alive when pages finish in quick succession.
    cancel();
    m_readyTask = OwnedTask::start(this, QStringLiteral("shared settings ready-probe"),
                                   [this](CancellationToken token) { return probe(token); });
}

QCoro::Task<void> SettingsWebCoordinator::probe(CancellationToken token)
{
    QPointer<SettingsWebCoordinator> self(this);
    const QString path = pagePath();
    Clock* clock = m_services.clock;
    QString lastError;
    for (int count = 0;; ++count) {
        if (!self || token.isCancelled() || !m_view) co_return;
        // Shared, because the JavaScript callback has to be copyable and QPromise can only be
        // moved.
        auto promise = std::make_shared<QPromise<QVariant>>();
        promise->start();
        QFuture<QVariant> answer = promise->future();
        // The application world shares the page's document but not its script variables, so the
        // page's own scripts cannot change what the probe calls.
        m_view->page()->runJavaScript(probeScript(), QWebEngineScript::ApplicationWorld, [promise](const QVariant& result) {
            promise->addResult(result);
            promise->finish();
        });
        const QVariant result = co_await std::move(answer);
        if (!self || token.isCancelled()) co_return;
        // The prefix "error: " is 7 characters long. The last message is kept through later false
        // answers and logged once, on recovery or at the limit.
        if (result.typeId() == QMetaType::QString && result.toString().startsWith(QLatin1String("error: ")))
            lastError = result.toString().mid(7);
        // Anything other than a true Boolean, such as an undefined result, counts as not ready
        // yet.
        if (result.typeId() == QMetaType::Bool && result.toBool()) {
            if (!lastError.isEmpty())
                Log::failure(QStringLiteral("shared settings ready-probe recovered for %1 after error: %2").arg(path, lastError));
            if (m_callbacks.onReadyChange) m_callbacks.onReadyChange(true);
            co_return;
        }
        try {
            co_await clock->sleepFor(probeIntervalMs, token);
        } catch (const CancelledError&) {
            co_return;
        }
        if (!self || token.isCancelled()) co_return;
        // Count 119 is the 120th probe; 120 sleeps of 50 ms make the 6 s in the message. The page
        // is then reported ready all the same, so the user sees it as it is rather than a cover
        // that never lifts.
        if (count == probeLimit - 1) {
            if (!lastError.isEmpty()) Log::failure(QStringLiteral("shared settings ready-probe failed for %1: %2").arg(path, lastError));
            Log::failure(QStringLiteral("shared settings ready-timeout for %1 after 6s").arg(path));
            if (m_callbacks.onReadyChange) m_callbacks.onReadyChange(true);
            co_return;
        }
    }
}

} // namespace tolvane
