/*
 * Attaches the rail's long-lived objects to a content widget and creates them on demand.
 * configure() must come first, since store() and placement() return null without a session;
 * question navigation works without one. While the tab is active, a single background loop keeps
 * the badge fresh for a closed rail.
 */
#include "TolvaneKit/views/rail/RailHost.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/sidepanel/RailClient.h"
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/rail/RailPlacement.h"

#include <QtWidgets/QWidget>

namespace tolvane {

// The content widget is the parent, so it owns the host and destroys it.
RailHost::RailHost(QWidget* content) : QObject(content)
{
    setObjectName(QStringLiteral("rail-host"));
}

RailHost* RailHost::wrap(QWidget* content)
{
    if (!content) return nullptr;
    if (RailHost* existing = of(content)) return existing;
    return new RailHost(content);
}

// Looks at direct children only, so a host attached to a nested widget is not taken for this
// widget's own.
RailHost* RailHost::of(const QWidget* widget)
{
    if (!widget) return nullptr;
    return widget->findChild<RailHost*>(QString(), Qt::FindDirectChildrenOnly);
}

// Prefers the root's own host over one deeper in the tree.
RailHost* RailHost::find(const QWidget* root)
{
    if (RailHost* own = of(root)) return own;
    return root ? root->findChild<RailHost*>() : nullptr;
}

// Walks up from the widget; the nearest host wins, and its navigation is created if needed.
RailQuestionNavigation* RailHost::railQuestionNavigation(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (RailHost* host = of(w)) return host->questionNavigation();
    }
    return nullptr;
}

// Stores the identity as "machine|cli|id", for example "m1|codex|42".
void RailHost::openHelperChat(const RailHelper& helper)
{
    Preferences().setValue(openSessionIdentityKey, helper.machine + QLatin1Char('|') + helper.cli + QLatin1Char('|') + helper.id);
}

// The cast holds because the constructor accepts only a QWidget as parent.
QWidget* RailHost::content() const
{
    return static_cast<QWidget*>(parent());
}

RailQuestionNavigation* RailHost::questionNavigation()
{
    if (!m_questionNavigation) m_questionNavigation = new RailQuestionNavigation(this);
    return m_questionNavigation;
}

// The first session wins and later calls are ignored, so a store already built on it never sees
// its client change.
void RailHost::configure(RailHostSession session)
{
    if (m_session) return;
    if (!session.clock) session.clock = Clock::system();
    if (!session.onOpenHelper) session.onOpenHelper = &RailHost::openHelperChat;
    m_session = std::make_unique<RailHostSession>(std::move(session));
}

RailStore* RailHost::store()
{
    if (!m_session) return nullptr;
    if (!m_store) {
        RailStoreServices services;
        services.clock = m_session->clock;
        services.breadcrumbs = m_session->breadcrumbs;
        m_store = new RailStore(RailClient::live(m_session->client, m_session->target), services, this);
        restartSummaryLoop();
    }
    return m_store;
}

// An existing placement is returned whatever surface is passed. A non-null store implies a
// session, so m_session needs no check below.
RailPlacement* RailHost::placement(QWidget* surface)
{
    if (m_placement) return m_placement;
    RailStore* panelStore = store();
    if (!panelStore || !surface) return nullptr;
    RailPlacement::Parts parts;
    parts.store = panelStore;
    parts.navigation = questionNavigation();
    parts.base = m_session->client.baseURL();
    parts.urlOpener = m_session->urlOpener;
    parts.onOpenHelper = m_session->onOpenHelper;
    parts.onOpenPath = m_session->onOpenPath;
    parts.pagesWarmup = m_session->pagesWarmup;
    m_placement = new RailPlacement(surface, std::move(parts));
    return m_placement;
}

void RailHost::setTabActive(bool active)
{
    if (active == m_tabActive) return;
    m_tabActive = active;
    restartSummaryLoop();
}

// Cancels the previous loop before anything else, so two never run side by side.
void RailHost::restartSummaryLoop()
{
    if (m_loop) m_loop->cancel();
    m_loop.reset();
    if (!m_store) return;
    if (!m_tabActive) {
        m_store->stopPolling();
        return;
    }
    if (m_store->isOpen()) m_store->startPolling();
    // The store may be destroyed while the loop sleeps, so it is held weakly and checked on each
    // round.
    QPointer<RailStore> store(m_store);
    Clock* clock = m_session->clock;
    m_loop = OwnedTask::start(this, QStringLiteral("rail summary loop"), [store, clock](CancellationToken token) -> QCoro::Task<void> {
        while (!token.isCancelled()) {
            if (!store) co_return;
            // An open store polls for itself. The loop keeps ticking meanwhile, so badge refreshes
            // resume after it closes.
            if (!store->isOpen()) {
                QCoro::Task<void> badge = store->refreshBadge();
                co_await std::move(badge);
                token.throwIfCancelled();
            }
            QCoro::Task<void> wait = clock->sleepFor(RailHost::summaryIntervalMs, token);
            co_await std::move(wait);
        }
    });
}

} // namespace tolvane
