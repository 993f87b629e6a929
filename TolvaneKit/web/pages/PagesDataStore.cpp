#include "TolvaneKit/web/pages/PagesDataStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/views/pages/PagesWebViews.h"
#include "TolvaneKit/web/pages/PageWebPage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkCookie>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>

#include <memory>
#include <vector>

namespace tolvane::PagesDataStore {

namespace {

struct PagesDataWaiter {
    Waker waker;
    QObject context; // scope of the cancellation connection
};

/// One removal: started when the one before it has ended.
struct PagesDataRemoval {
    bool ended = false;
    std::vector<std::shared_ptr<PagesDataWaiter>> waiters;
    std::shared_ptr<PagesDataRemoval> next;
    /// Scope of the confirmation limit.
    std::unique_ptr<QObject> context;
    QByteArray marker;
};

struct PagesDataState {
    QWebEngineProfile* profile = nullptr;
    int pages = 0;
    int clears = 0;
    int confirmed = 0;
    std::shared_ptr<PagesDataRemoval> pending;
    /// The removal that waits for the store's word.
    std::shared_ptr<PagesDataRemoval> running;
    /// The store is up: the probe set when the profile was made came back.
    bool storeUp = false;
};

PagesDataState& pagesDataState()
{
    static PagesDataState state;
    return state;
}

const QByteArray kPagesDataMarkerName = "tolvane-pages-clear";
const QUrl kPagesDataMarkerOrigin(QStringLiteral("https://clear.pages.invalid/"));
const QByteArray kPagesDataProbe = "probe";

/// The profile's folder holds what the engine cannot remove itself (local
/// storage, databases); it is removed before the profile is next made, as
/// deleting it under a live profile breaks the engine's open cache files.
const QString kPagesDataRemoveAtStartKey = QStringLiteral("pages.removeWebDataAtStart");

void pagesDataPerform(const std::shared_ptr<PagesDataRemoval>& removal);

void pagesDataEnd(const std::shared_ptr<PagesDataRemoval>& removal, bool confirmed)
{
    if (removal->ended) return;
    removal->ended = true;
    if (pagesDataState().running == removal) pagesDataState().running.reset();
    if (confirmed) ++pagesDataState().confirmed;
    else Log::failure(QStringLiteral("pages website data removal not confirmed by the cookie store; going on"));
    if (QObject* context = removal->context.release()) context->deleteLater();
    const std::vector<std::shared_ptr<PagesDataWaiter>> waiters = std::exchange(removal->waiters, {});
    for (const std::shared_ptr<PagesDataWaiter>& waiter : waiters) waiter->waker.wake();
    // The next one starts from the event loop, not inside the store's signal.
    if (std::shared_ptr<PagesDataRemoval> next = std::exchange(removal->next, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [next] { pagesDataPerform(next); });
}

/// The store's word of a change: the probe set when the profile was made
/// (the store is up), and the marker of the removal under way.
void pagesDataCookieChanged(const QNetworkCookie& cookie, bool removed)
{
    if (cookie.name() != kPagesDataMarkerName) return;
    PagesDataState& state = pagesDataState();
    const std::shared_ptr<PagesDataRemoval> removal = state.running;
    const bool current = removal && cookie.value() == removal->marker;
    if (!removed) {
        if (cookie.value() == kPagesDataProbe) state.storeUp = true;
        // Never left behind: the probe, this removal's marker, or one of a
        // removal that ended without it.
        state.profile->cookieStore()->deleteCookie(cookie, kPagesDataMarkerOrigin);
        return;
    }
    if (current) pagesDataEnd(removal, true);
}

void pagesDataPerform(const std::shared_ptr<PagesDataRemoval>& removal)
{
    PagesDataState& state = pagesDataState();
    QWebEngineProfile* pages = profile();
    QWebEngineCookieStore* cookies = pages->cookieStore();
    cookies->deleteAllCookies();
    // (Not clearHttpCache: on Qt 6.4 it leaves the profile's next loads
    // hanging; the cache is in the folder removed before the next start.)
    pages->clearAllVisitedLinks();
    Preferences().setValue(kPagesDataRemoveAtStartKey, true);
    if (!state.storeUp) {
        // Qt keeps the calls of a store that is not up yet and makes them,
        // in order, before the store serves anyone: nothing to wait for.
        pagesDataEnd(removal, true);
        return;
    }
    state.running = removal;
    removal->context = std::make_unique<QObject>();
    std::weak_ptr<PagesDataRemoval> weak = removal;
    QTimer::singleShot(confirmationLimitMs, removal->context.get(), [weak] {
        if (std::shared_ptr<PagesDataRemoval> r = weak.lock()) pagesDataEnd(r, false);
    });
    // The marker goes into the store after the deletion and is reported
    // back after every cookie the deletion removed.
    removal->marker = QUuid::createUuid().toByteArray(QUuid::Id128);
    cookies->setCookie(QNetworkCookie(kPagesDataMarkerName, removal->marker), kPagesDataMarkerOrigin);
}

QCoro::Task<void> pagesDataAwait(std::shared_ptr<PagesDataRemoval> removal, CancellationToken token)
{
    token.throwIfCancelled();
    if (!removal || removal->ended) co_return;
    auto waiter = std::make_shared<PagesDataWaiter>();
    removal->waiters.push_back(waiter);
    std::weak_ptr<PagesDataWaiter> weak = waiter;
    QObject::connect(token.state(), &CancellationState::cancelled, &waiter->context, [weak] {
        if (std::shared_ptr<PagesDataWaiter> w = weak.lock()) w->waker.wake();
    });
    co_await waiter->waker.wait();
    token.throwIfCancelled();
}

} // namespace

QWebEngineProfile* profile()
{
    PagesDataState& state = pagesDataState();
    if (!state.profile) {
        Preferences preferences;
        if (preferences.value(kPagesDataRemoveAtStartKey).toBool()) {
            QDir(PagesWebViews::storagePath()).removeRecursively();
            preferences.remove(kPagesDataRemoveAtStartKey);
        }
        state.profile = new QWebEngineProfile(identifier, QCoreApplication::instance());
        state.profile->setPersistentStoragePath(PagesWebViews::storagePath());
        state.profile->setCachePath(PagesWebViews::storagePath() + QStringLiteral("/cache"));
        state.profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        state.profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        state.profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        QWebEngineCookieStore* cookies = state.profile->cookieStore();
        QObject::connect(cookies, &QWebEngineCookieStore::cookieAdded, state.profile,
                         [](const QNetworkCookie& cookie) { pagesDataCookieChanged(cookie, false); });
        QObject::connect(cookies, &QWebEngineCookieStore::cookieRemoved, state.profile,
                         [](const QNetworkCookie& cookie) { pagesDataCookieChanged(cookie, true); });
        // Qt keeps a store's calls until the profile's network side is up
        // (the first load brings it); the probe comes back then. A blank
        // page of the profile, kept for the run, brings it up at once.
        cookies->setCookie(QNetworkCookie(kPagesDataMarkerName, kPagesDataProbe), kPagesDataMarkerOrigin);
        (new PageWebPage(state.profile, state.profile))->load(QUrl(QStringLiteral("about:blank")));
    }
    return state.profile;
}

PageWebPage* makePage(QObject* parent)
{
    auto* page = new PageWebPage(profile(), parent);
    ++pagesDataState().pages;
    QObject::connect(page, &QObject::destroyed, [] { --pagesDataState().pages; });
    return page;
}

int livePages()
{
    return pagesDataState().pages;
}

void beginClear()
{
    PagesDataState& state = pagesDataState();
    ++state.clears;
    auto removal = std::make_shared<PagesDataRemoval>();
    std::shared_ptr<PagesDataRemoval> previous = std::exchange(state.pending, removal);
    if (previous && !previous->ended) previous->next = removal;
    else pagesDataPerform(removal);
}

QCoro::Task<void> clear(CancellationToken token)
{
    beginClear();
    const std::shared_ptr<PagesDataRemoval> own = pagesDataState().pending;
    QCoro::Task<void> waiting = pagesDataAwait(own, token);
    co_await std::move(waiting);
    PagesDataState& state = pagesDataState();
    if (state.pending == own) state.pending.reset();
}

QCoro::Task<void> awaitPendingClear(CancellationToken token)
{
    return pagesDataAwait(pagesDataState().pending, std::move(token));
}

bool hasPendingClear()
{
    return pagesDataState().pending != nullptr;
}

bool clearUnderWay()
{
    const std::shared_ptr<PagesDataRemoval>& pending = pagesDataState().pending;
    return pending && !pending->ended;
}

int clears()
{
    return pagesDataState().clears;
}

int confirmedClears()
{
    return pagesDataState().confirmed;
}

} // namespace tolvane::PagesDataStore
