/*
 * Keeps at most one page loaded ahead of use, in state shared by the whole process. `prepare`
 * makes the page, starts its load and sets its expiry; the page then leaves in one of two ways:
 * `take` hands it to the caller, or `discard` stops and deletes it. Expiry and a change of
 * identity both end in `discard`. Both ways clear the held pointer, so a later `prepare` can make
 * a new page.
 */
#include "TolvaneKit/web/pages/PagesWarmup.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/pages/TolvanePagesHost.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneKit/web/pages/PagesDataStore.h"
#include "TolvaneKit/web/pages/PageWebPage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWebEngineCore/QWebEnginePage>

namespace tolvane::PagesWarmup {

namespace {

struct PagesWarmupState {
    // The page belongs to the application object, which can delete it before this static state
    // goes; the guarded pointer then reads null.
    QPointer<PageWebPage> page;
    /// Owns the expiry task; replaced (cancelling it) on every new view.
    QPointer<QObject> expiryOwner;
    QPointer<PagesIdentity> watched;
};

PagesWarmupState& pagesWarmupState()
{
    static PagesWarmupState state;
    return state;
}

void pagesWarmupEndExpiry()
{
    PagesWarmupState& state = pagesWarmupState();
    // Deferred, because the call can come through `discard` from the very task this owner holds.
    if (state.expiryOwner) state.expiryOwner->deleteLater();
    state.expiryOwner = nullptr;
}

} // namespace

void prepare(const PagesEnvironment& environment)
{
    PagesWarmupState& state = pagesWarmupState();
    // Nothing warm while a removal of the pages data is recorded: the view
    // would load over data that is going, or that went for a reason.
    if (state.page || PagesDataStore::hasPendingClear()) return;
    // Repeated calls with the same identity add no second connection.
    if (environment.identity && state.watched != environment.identity) {
        state.watched = environment.identity;
        QObject::connect(environment.identity, &PagesIdentity::generationChanged, QCoreApplication::instance(),
                         [] { discard(); });
    }
    PageWebPage* page = PagesDataStore::makePage(QCoreApplication::instance());
    QUrl root = TolvanePagesHost::origin().url();
    root.setPath(QStringLiteral("/"));
    // Without a usable origin the page is still kept, but blank: `isWarm` is true and `isLoaded`
    // false.
    if (root.isValid() && !root.host().isEmpty()) page->load(root);
    state.page = page;

    pagesWarmupEndExpiry();
    auto* owner = new QObject(QCoreApplication::instance());
    state.expiryOwner = owner;
    QPointer<Clock> clock = environment.clock ? environment.clock : Clock::system();
    QPointer<QWebEnginePage> warm = page;
    OwnedTask::start(owner, QStringLiteral("pages warm-up expiry"), [clock, warm](CancellationToken token) -> QCoro::Task<void> {
        if (!clock) co_return;
        QCoro::Task<void> waiting = clock->sleepFor(lifetimeMs, token);
        co_await std::move(waiting);
        token.throwIfCancelled();
        // Only the view this expiry was made for, and only while nobody took it.
        if (warm && pagesWarmupState().page == warm) discard();
    });
}

PageWebPage* take()
{
    PagesWarmupState& state = pagesWarmupState();
    PageWebPage* page = state.page;
    if (!page) return nullptr;
    state.page = nullptr;
    pagesWarmupEndExpiry();
    return page;
}

void discard()
{
    PagesWarmupState& state = pagesWarmupState();
    pagesWarmupEndExpiry();
    if (PageWebPage* page = state.page) {
        // Deletion waits for the event loop, so the pointer is cleared here for `isWarm` and
        // `prepare` to see no page at once.
        state.page = nullptr;
        page->triggerAction(QWebEnginePage::Stop);
        page->deleteLater();
    }
}

bool isWarm()
{
    return !pagesWarmupState().page.isNull();
}


bool isLoaded()
{
    const PageWebPage* page = pagesWarmupState().page;
    // A page that never started a load is not loading either; its empty address tells it apart.
    return page && !page->isLoading() && !page->url().isEmpty();
}

} // namespace tolvane::PagesWarmup
