#pragma once
// One open page: its web page on the pages profile (the warm one when there
// is one), the open sequence and what the page may do.
//
// Opening: the page's direct address ("/p/<id>/?tnd=1"), which relies on the
// pages cookie; a one-time ticket only when the page has not committed within
// 6 s (then 8 s more before "This page is taking too long to open. Try
// again."), or when the page's own address answers 401 (one ticket until a
// 2xx answer; a second 401 shows "Sign in again to open this page."). The
// HTTP status is read at the end of the load (Qt 6.4 has no response hook).
// A commit is the page's document being created in the main frame.
// Navigations follow `PageViewerPolicy`; an outside link tap waits in
// `pendingExternal` for the owner. "tnPage" sets `submittedTo`;
// "tnSecretRequest" fetches a vault entry ticket and sets `secretEntry`.
// An identity change stops everything. Every timer runs on the
// environment's clock. Main thread.

#include "TolvaneKit/models/pages/PageLoadWatchdog.h"
#include "TolvaneKit/models/pages/PageOpenTiming.h"
#include "TolvaneKit/models/pages/PageVaultEntry.h"
#include "TolvaneKit/models/pages/PageVaultErrorThrottle.h"
#include "TolvaneKit/models/pages/PageViewerPolicy.h"
#include "TolvaneKit/networking/pages/PagesAPI.h"
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"

#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <optional>

class QWebEngineLoadingInfo;

namespace tolvane {

class PageWebPage;

class PageViewerModel : public QObject {
    Q_OBJECT
public:
    static QString signedOutText() { return QStringLiteral("Sign in to Tolvane to open pages."); }
    static QString timedOutText() { return QStringLiteral("This page is taking too long to open. Try again."); }
    static QString signInAgainText() { return QStringLiteral("Sign in again to open this page."); }
    static QString vaultEntryFailedText() { return QStringLiteral("Could not open the vault entry. Try again."); }

    /// `environment` outlives the model; `api` none: signed out.
    PageViewerModel(QString pageId, std::optional<PagesAPI> api, const PagesEnvironment* environment,
                    QObject* parent = nullptr);
    ~PageViewerModel() override;

    const QString& pageId() const { return m_pageId; }
    PageWebPage* page() const { return m_page; }
    const PageViewerPolicy& policy() const { return m_policy; }
    const PageOpenTiming& timing() const { return m_timing; }

    const std::optional<QString>& error() const { return m_error; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& notice() const { return m_notice; }
    const std::optional<QUrl>& pendingExternal() const { return m_pendingExternal; }
    const std::optional<QString>& submittedTo() const { return m_submittedTo; }
    const std::optional<PageVaultEntry>& secretEntry() const { return m_secretEntry; }
    void setNotice(std::optional<QString> notice);
    void setPendingExternal(std::optional<QUrl> url);

    /// The first open; later calls do nothing.
    void loadIfNeeded();
    /// Opens the page again from its direct address.
    void load() { load(true); }
    /// A fresh ticket address for the system browser; none on failure
    /// (`notice` says why).
    QCoro::Task<std::optional<QUrl>> browserURL();

    /// From the channels (and tests): a message body as posted.
    void pageMessage(const QJsonValue& body);
    void secretRequestMessage(const QJsonValue& body);
    void pageSecretRequested(const PageSecretRequest& request, const QUrl& frameURL, bool mainFrame);
    void completeSecretEntry(const QString& requestId, bool saved, const std::optional<QString>& name);
    void reportVaultEntryError(const QString& kind);

Q_SIGNALS:
    /// Any of the observed values above changed.
    void changed();

private:
    void load(bool direct);
    QCoro::Task<void> loadWithFreshTicket(CancellationToken token);
    void startLoad(const QUrl& url);
    void startWatchdog();
    void watchdogFired();
    void identityChanged();
    void committed();
    void loadingChanged(const QWebEngineLoadingInfo& info);
    /// The page's own answer of `status` at the end of a load: true when a
    /// ticketed open replaces it.
    bool answeredStatus(const QUrl& url, int status);
    void failed(const QString& description);
    bool decideNavigation(const QUrl& url, int type, bool mainFrame);
    void resolvePageSecret(const QString& requestId, bool saved, const std::optional<QString>& name);
    quint64 identityNow() const;
    qint64 nowMs() const;
    void set(std::optional<QString>& field, std::optional<QString> value);
    void setLoading(bool loading);

    QString m_pageId;
    std::optional<QString> m_error;
    bool m_loading = false;
    std::optional<QString> m_notice;
    std::optional<QUrl> m_pendingExternal;
    std::optional<QString> m_submittedTo;
    std::optional<PageVaultEntry> m_secretEntry;

    PageWebPage* m_page = nullptr;
    std::optional<PagesAPI> m_api;
    const PagesEnvironment* m_environment;
    PageViewerPolicy m_policy;
    bool m_viewerLoadPending = false;
    bool m_openStarted = false;
    bool m_retry = false;
    PageLoadWatchdog m_watchdog;
    CancellationToken m_watchdogToken;
    CancellationToken m_loadToken;
    qint64 m_loadGeneration = 0;
    /// Whether the load under way is one the model follows, and whether one
    /// the model asked for has not started yet.
    bool m_following = false;
    bool m_ownLoadPending = false;
    quint64 m_identityGeneration = 0;
    bool m_nextLoadIsDirect = true;
    PageOpenTiming m_timing;
    QSet<QString> m_resolvedSecretRequests;
    std::optional<QString> m_pendingSecretRequestId;
    PageVaultErrorThrottle m_vaultErrors;
};

} // namespace tolvane
