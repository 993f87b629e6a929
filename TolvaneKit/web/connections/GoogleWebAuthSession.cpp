/*
 * Runs a sign-in from `authenticate` through a runner to one answer. The runner's callback, a
 * forwarded link and a cancel all lead to `complete`, which emits `ended`; the waiting coroutine
 * picks its own generation out of that signal. `m_pendingGeneration` names the sign-in still
 * waiting, with 0 for none, and decides whether a report counts.
 */
#include "TolvaneKit/web/connections/GoogleWebAuthSession.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <qcoro/qcorosignal.h>

namespace tolvane {

namespace {

GoogleCallbackResult googleSessionStartFailed()
{
    GoogleCallbackResult result;
    result.reason = QStringLiteral("start_failed");
    result.message = QStringLiteral("Could not open the Google sign-in window. Tap Connect Google again.");
    return result;
}

} // namespace

GoogleWebAuthSession::GoogleWebAuthSession(QObject* parent)
    : QObject(parent)
{
    connect(&m_embedded, &GoogleEmbeddedSignInRunner::opened, this, &GoogleWebAuthSession::opened);
}

GoogleWebAuthSession::~GoogleWebAuthSession()
{
    // Only the provided session withdraws itself; one made separately must not unseat it.
    if (GoogleWebAuth::shared() == this) GoogleWebAuth::provide(nullptr);
    cancel();
}

GoogleWebAuthSession& GoogleWebAuthSession::shared()
{
    static GoogleWebAuthSession* session = [] {
        auto* made = new GoogleWebAuthSession(QCoreApplication::instance());
        GoogleWebAuth::provide(made);
        return made;
    }();
    return *session;
}

GoogleWebAuthRunner* GoogleWebAuthSession::chooseRunner()
{
    // The override comes first, then the browser, then the embedded window. A new browser runner
    // destroys the previous one, so `m_active` must no longer point to it; `authenticate` calls
    // `cancel()` beforehand.
    if (m_override) return m_override;
    if (URLOpener* opener = GoogleWebAuth::browserOpener()) {
        m_browser = std::make_unique<GoogleBrowserSignInRunner>(opener);
        return m_browser.get();
    }
    return &m_embedded;
}

void GoogleWebAuthSession::cancel()
{
    if (GoogleWebAuthRunner* runner = m_active) {
        m_active = nullptr;
        runner->cancel();
    }
    // Runners deliver nothing on cancel, so the waiting caller is answered here. A sign-in can
    // also be pending without an active runner, after a failed start.
    if (m_pendingGeneration != 0) complete(m_pendingGeneration, GoogleCallbackResult::failure(QStringLiteral("cancelled")));
}

void GoogleWebAuthSession::complete(quint64 generation, GoogleCallbackResult result)
{
    if (generation == 0 || generation != m_pendingGeneration) return; // superseded, or answered already
    // Cleared before the signal, so a second report is dropped and a listener sees no pending
    // sign-in.
    m_pendingGeneration = 0;
    m_active = nullptr;
    Q_EMIT ended(generation, result);
}

bool GoogleWebAuthSession::acceptReturn(const QUrl& link)
{
    const std::optional<GoogleCallbackResult> parsed =
        GoogleWebAuth::isForwardedReturn(link) ? GoogleCallbackResult::parse(link) : std::nullopt;
    if (!parsed || m_pendingGeneration == 0) {
        // The link's query may carry a code or an e-mail: only its place is logged.
        Log::failure(QStringLiteral("google sign-in return ignored (%1, %2)")
                         .arg(m_pendingGeneration == 0 ? QStringLiteral("no sign-in waits") : QStringLiteral("not a sign-in return"),
                              link.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString()));
        return false;
    }
    const quint64 generation = m_pendingGeneration;
    const GoogleCallbackResult result = *parsed;
    QPointer<GoogleWebAuthSession> self(this);
    // Later than the link's arrival, as every end of a sign-in.
    QTimer::singleShot(0, this, [self, generation, result] {
        if (self) self->complete(generation, result);
    });
    return true;
}

QCoro::Task<GoogleCallbackResult> GoogleWebAuthSession::authenticate(QUrl authURL, QString callbackScheme)
{
    cancel(); // one sign-in at a time: the older caller gets "cancelled" now
    // The older sign-in has already been cancelled by now, even when the new address is refused.
    if (!GoogleWebAuth::isAllowedSignInURL(authURL)) co_return GoogleWebAuth::unavailable();

    // Counting up first makes the first generation 1, which keeps 0 free for "none".
    const quint64 generation = ++m_sessionGeneration;
    m_pendingGeneration = generation;
    GoogleWebAuthRunner* runner = chooseRunner();
    m_active = runner;
    QPointer<GoogleWebAuthSession> self(this);
    const auto deliver = [self](quint64 which, GoogleCallbackResult result) {
        if (self) self->complete(which, std::move(result));
    };
    if (!runner->start(authURL, callbackScheme, generation, deliver)) {
        m_active = nullptr;
        // Delayed because the wait below has not begun: an `ended` emitted here would be missed.
        QTimer::singleShot(0, this, [self, generation] {
            if (self) self->complete(generation, googleSessionStartFailed());
        });
    }

    // Wait for this sign-in's end; the session outlives its sign-ins.
    std::optional<GoogleCallbackResult> outcome;
    // `ended` serves all generations. A caller waiting for 4 that sees the end of 3 goes round
    // again.
    while (!outcome) {
        auto next = qCoro(this, &GoogleWebAuthSession::ended);
        const auto [which, what] = co_await std::move(next);
        // The session may be deleted during the wait, so this check comes before its members are
        // used again.
        if (!self) co_return GoogleCallbackResult::failure(QStringLiteral("cancelled"));
        if (which == generation) outcome = what;
    }
    co_return *outcome;
}

} // namespace tolvane
