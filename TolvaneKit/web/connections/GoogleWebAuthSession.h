#pragma once
// The Google sign-in of this process: one sign-in at a time, shown by the
// runner chosen when it starts: the system browser when the application
// set a browser opener (`GoogleWebAuth::setBrowserOpener`: Google refuses
// sign-in inside embedded views), else the embedded sign-in window.
//
// Every `authenticate` answers exactly one result and never throws. A newer
// sign-in first answers the older caller with "cancelled"; a generation
// number makes a late report of an older sign-in answer nobody. A browser
// sign-in ends when the running app hands its forwarded return link to
// `acceptReturn`; a link that is no sign-in return, or one that arrives
// while nothing waits, changes nothing. `authenticate` refuses an address
// that is neither https nor plain http on a loopback host without showing
// anything. The link's query (a code or an e-mail) is never logged. Main
// thread.

#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/web/connections/GoogleEmbeddedSignInRunner.h"
#include "TolvaneKit/web/connections/GoogleWebAuthRunner.h"

#include <QtCore/QObject>

#include <memory>

class QWidget;

namespace tolvane {

class GoogleWebAuthSession : public QObject, public GoogleWebAuth {
    Q_OBJECT
public:
    explicit GoogleWebAuthSession(QObject* parent = nullptr);
    ~GoogleWebAuthSession() override;

    /// The process's session, made on first use and provided as `GoogleWebAuth::shared()`.
    static GoogleWebAuthSession& shared();

    /// The window the embedded window opens over.
    void setParentWindow(QWidget* window) { m_embedded.setParentWindow(window); }
    /// A runner of the caller's (tests), used for every later sign-in; none: the chosen one.
    void setRunner(GoogleWebAuthRunner* runner) { m_override = runner; }

    QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString callbackScheme) override;
    bool acceptReturn(const QUrl& link) override;
    void cancelPending() override { cancel(); }
    bool isPending() const override { return m_pendingGeneration != 0; }

    /// Hands `result` to the waiting caller when `generation` is still the pending one.
    void complete(quint64 generation, GoogleCallbackResult result);
    /// Ends the waiting sign-in with the "cancelled" failure.
    void cancel();

    quint64 sessionGeneration() const { return m_sessionGeneration; }
    quint64 pendingGeneration() const { return m_pendingGeneration; }

    /// The open embedded window, if any.
    SheetWindow* window() const { return m_embedded.window(); }
    GoogleSignInSheet* sheet() const { return m_embedded.sheet(); }

Q_SIGNALS:
    /// An embedded window opened (its sheet is `sheet()`).
    void opened();
    /// The sign-in of `generation` ended with this result.
    void ended(quint64 generation, const tolvane::GoogleCallbackResult& result);

private:
    GoogleWebAuthRunner* chooseRunner();

    GoogleEmbeddedSignInRunner m_embedded;
    std::unique_ptr<GoogleBrowserSignInRunner> m_browser;
    GoogleWebAuthRunner* m_override = nullptr;
    GoogleWebAuthRunner* m_active = nullptr;
    quint64 m_sessionGeneration = 0;
    quint64 m_pendingGeneration = 0;
};

} // namespace tolvane
