/*
 * Runs the launch work as one cancellable coroutine. `run()` cancels the old token and starts
 * `body` with a new one; `body` either clears the signed-out state and ends, or starts the local
 * services, awaits the optional server steps and passes into `updateLoop`, which repeats until it
 * is cancelled or something throws.
 */
#include "TolvaneMac/app/LaunchTask.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include <algorithm>

namespace tolvane {

LaunchTask::LaunchTask(TmuxStore& store, DesktopUpdateStore& update, Clock& clock, ClientFactory client,
                       std::function<bool()> signedIn, QStringList arguments, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_update(update)
    , m_clock(clock)
    , m_client(std::move(client))
    , m_signedIn(std::move(signedIn))
    , m_arguments(std::move(arguments))
    , m_hooks(std::move(hooks))
{
}

bool LaunchTask::skipsServerWork(const QStringList& arguments)
{
    static const QStringList flags = {QStringLiteral("--settings-v2-fixture"), QStringLiteral("--profile-snapshot-fixture"),
                                      QStringLiteral("--session-header-fixture"),
                                      QStringLiteral("--hosted-provider-fixture")};
    return std::any_of(flags.begin(), flags.end(), [&](const QString& flag) { return arguments.contains(flag); });
}

void LaunchTask::cancel()
{
    m_running.cancel();
    // Cleared here because the loop does not reset it on its way out.
    m_inUpdateLoop = false;
}

void LaunchTask::run()
{
    cancel();
    // A cancelled token stays cancelled, so the new run needs its own; the earlier task still
    // holds the old one and stops by it.
    m_running = CancellationToken();
    ++m_runs;
    OwnedTask::start(
        this, QStringLiteral("launch task"), [this](CancellationToken token) { return body(token); }, m_running);
}

QCoro::Task<void> LaunchTask::body(CancellationToken token)
{
    if (m_hooks.startReporter) m_hooks.startReporter(m_client);
    if (m_hooks.refreshIconCache) m_hooks.refreshIconCache();
    if (!m_signedIn()) {
        m_store.invalidateTimer();
        m_store.setSessions({});
        m_store.setOpenCodeSessions({});
        if (m_hooks.stopNotifier) m_hooks.stopNotifier();
        co_return;
    }
    m_store.start();
    if (m_hooks.startNotifier) m_hooks.startNotifier(m_client);
    // The signed-in state is asked again after the store and the notifier have started. Returning
    // here leaves both of them running.
    if (!m_signedIn() || skipsServerWork(m_arguments)) co_return;

    if (m_hooks.resolveServerAfterReadiness) {
        auto resolve = m_hooks.resolveServerAfterReadiness();
        co_await std::move(resolve);
        // A newer run may have begun during the wait; this check ends the superseded one before
        // its next step.
        token.throwIfCancelled();
    }
    if (m_hooks.refreshCatalogue) {
        auto refresh = m_hooks.refreshCatalogue();
        co_await std::move(refresh);
        token.throwIfCancelled();
    }
    co_await updateLoop(token);
}

QCoro::Task<void> LaunchTask::updateLoop(CancellationToken token)
{
    // Set before the signal, so a slot that asks `inUpdateLoop()` gets true.
    m_inUpdateLoop = true;
    Q_EMIT updateLoopEntered();
    {
        auto check = m_update.checkAndApplyIfEnabled();
        co_await std::move(check);
    }
    for (;;) {
        token.throwIfCancelled();
        // Wall time, in steps: a machine that slept through the interval checks soon after it wakes.
        const QDateTime due = m_clock.now().addMSecs(updateIntervalMs);
        // With an invalid date `msecsTo` returns 0, which would read as already due and repeat the
        // checks without a pause, so the whole interval is slept in one go instead.
        if (!due.isValid()) co_await m_clock.sleepFor(updateIntervalMs, token);
        while (due.isValid()) {
            const qint64 left = m_clock.now().msecsTo(due);
            if (left <= 0) break;
            // The rest is measured anew after each step: with 150,000 ms left it sleeps 60,000,
            // 60,000 and then about 30,000, and a clock that jumped past `due` ends the wait at
            // the next reading.
            co_await m_clock.sleepFor(std::min(left, updateWaitStepMs), token);
        }
        token.throwIfCancelled();
        auto check = m_update.checkAndApplyIfEnabled();
        co_await std::move(check);
    }
}

} // namespace tolvane
