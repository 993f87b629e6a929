/*
 * Turns the end of each session load into an online or offline state and keeps loading while the
 * server stays unreachable. When the store goes from loading to idle, loadEnded reads its failure
 * and sets the state. An unreachable server also starts a wait that ends in retry, whose load
 * comes back through the same path, so the cycle repeats for as long as loads fail that way.
 * m_retry stands for the pending wait.
 */
#include "TolvaneMac/connection/ServerConnectionWatch.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/rail/RailErrorPolicy.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"

#include <exception>

namespace tolvane {

namespace {

bool serverUnreachable(const std::exception_ptr& failure)
{
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return RailErrorPolicy::isRestartFailure(error);
    } catch (...) {
        return false;
    }
}

} // namespace

ServerConnectionWatch::ServerConnectionWatch(FleetSidebarStore& store, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_clock(clock)
    , m_wasLoading(store.searchLoading())
{
    connect(&store, &FleetSidebarStore::loadingChanged, this, [this] {
        if (!m_store) return;
        const bool loading = m_store->searchLoading();
        // Only the step from loading to idle is a load's end; a signal that leaves the flag
        // unchanged must not judge the same failure twice.
        if (m_wasLoading && !loading) loadEnded();
        m_wasLoading = loading;
    });
}

ServerConnectionWatch::~ServerConnectionWatch()
{
    m_retry.cancel();
}

void ServerConnectionWatch::loadEnded()
{
    const std::exception_ptr& failure = m_store->searchFailureError();
    if (!failure) {
        setOffline(false);
        return;
    }
    // Other failures (a refused sign-in, a bad answer) are the load notice's to word.
    if (!serverUnreachable(failure)) return;
    setOffline(true);
    scheduleRetry();
}

void ServerConnectionWatch::setOffline(bool offline)
{
    if (!offline) m_retry.cancel();
    if (offline == m_offline) return;
    m_offline = offline;
    Q_EMIT offlineChanged(offline);
}

void ServerConnectionWatch::scheduleRetry()
{
    // Cancelling the earlier wait first leaves one retry pending, 5000 ms after the latest failed
    // load.
    m_retry.cancel();
    m_retry = CancellationToken();
    QPointer<ServerConnectionWatch> self(this);
    Clock* clock = &m_clock;
    OwnedTask::start(
        this, QStringLiteral("home server retry"),
        [self, clock](CancellationToken token) -> QCoro::Task<void> {
            co_await clock->sleepFor(retryMs, token);
            // The watch may be gone or back online by the time the wait ends.
            if (!self || token.isCancelled() || !self->m_offline) co_return;
            self->retry();
        },
        m_retry);
}

void ServerConnectionWatch::retry()
{
    if (m_store && !m_store->searchLoading()) m_store->reload(false);
}

} // namespace tolvane
