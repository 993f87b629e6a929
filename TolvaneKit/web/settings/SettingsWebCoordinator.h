#pragma once
// Drives the web view of one web-backed settings page: signs it in with the
// owner's "cli_session" cookie (secure, HttpOnly, no expiry) and the device
// cookie "tn_device" (400 days), loads the page, keeps navigation on the
// page's https origin (other http(s) links go to `external`, other schemes
// nowhere; a new-window request on the origin loads in the same view),
// notices the web app's sign-in page ("/login…": shown at once; the first
// page after it reloads the target), probes the page every 50 ms of the
// injected clock, at most 120 times, until "settings-v2-root" reports ready,
// and turns load failures into one sentence, "Settings could not load: …".
//
// A certificate error is refused. A cancelled load (a new load cutting a
// running one, code -999 or the engine's aborted code) is ignored. The cookie
// value is never logged. The page has no web channel. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkCookie>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWebEnginePage;
class QWebEngineView;

namespace tolvane {

class Clock;

class SettingsWebCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 probeIntervalMs = 50;
    static constexpr int probeLimit = 120;
    static constexpr qint64 deviceCookieSeconds = 34'560'000;
    /// The URL loading system's code of a cancelled request.
    static constexpr int cancelledCode = -999;
    /// The web engine's code of a navigation cut short (a new load, a refused navigation).
    static constexpr int abortedCode = -3;

    struct Callbacks {
        std::function<void(QString sentence)> failed;
        std::function<void(QUrl url)> external;
        std::function<void(bool ready)> onReadyChange;
    };
    struct Services {
        Clock* clock = nullptr;
        /// The stable device id (the cookie "tn_device").
        std::function<QString()> deviceId;
    };

    /// `target` is the page's https address on the server's origin (an
    /// empty or non-https one fails as a bad URL when loading).
    SettingsWebCoordinator(APIClient client, QUrl target, Callbacks callbacks, Services services, QObject* parent = nullptr);
    ~SettingsWebCoordinator() override;

    /// A page of the settings profile that asks this coordinator about every
    /// navigation and new window; owned by `parent`.
    QWebEnginePage* makePage(QObject* parent);
    /// Starts loading the target into `view` (whose page is `makePage`'s).
    void load(QWebEngineView* view);
    /// Ends the running load and probe.
    void cancel();
    /// Turns an error into the pane's failure (code -999 and the aborted code are ignored).
    void report(int code, const QString& description);
    /// Starts the readiness probe.
    void waitForEmbeddedSettingsReady();

    /// https, no user or password, the same host in any letter case and the
    /// same port (443 when none) as `origin`.
    static bool sameOrigin(const QUrl& url, const QUrl& origin);
    /// The "cli_session" cookies a "Cookie" header carries (value after the first "=").
    static QList<QNetworkCookie> sessionCookies(const QByteArray& cookieHeader, const QString& host);
    /// The JavaScript run by each probe: true, false or "error: …".
    static QString probeScript();

    const std::optional<QUrl>& origin() const { return m_origin; }
    bool sawLogin() const { return m_sawLogin; }

    /// The page's policy for a navigation (any frame).
    bool decideNavigation(const QUrl& url);
    /// A request for a new window.
    void newWindow(const QUrl& url);
    /// A navigation of the main frame finished with `url` shown.
    void finished(const QUrl& url);

private:
    QCoro::Task<void> loadAll(CancellationToken token);
    QCoro::Task<void> probe(CancellationToken token);
    void loadHere(const QUrl& url);
    QString pagePath() const;

    APIClient m_client;
    QUrl m_target;
    Callbacks m_callbacks;
    Services m_services;
    QPointer<QWebEngineView> m_view;
    std::optional<QUrl> m_origin;
    std::optional<QUrl> m_targetURL;
    bool m_sawLogin = false;
    std::optional<CancellationToken> m_loadTask;
    std::optional<CancellationToken> m_readyTask;
};

} // namespace tolvane
