/*
 * Carries out one update at a time and publishes its progress as state plus a `changed` signal.
 * `run` wraps `runTask` in an owned task; that coroutine clears the last operation and error,
 * calls `start`, then polls `status` with the operation's id until the answer is no longer
 * running. An exception from either call becomes the error text, and the elapsed time is set after
 * success and failure alike.
 */
#include "TolvaneMac/fleetsheets/UpdateAllFlow.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneMac/fleetsheets/FleetSheetTexts.h"
#include "TolvaneMac/sessionactions/MacFlowErrorText.h"
#include "TolvaneMac/services/FleetServices.h"

namespace tolvane {

UpdateAllFlow::UpdateAllFlow(Clock& clock, Calls calls, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_calls(std::move(calls))
{
    if (!m_calls.start) m_calls.start = [] { return FleetAPI::startCLIUpdate(); };
    if (!m_calls.status) m_calls.status = [](QString id) { return FleetAPI::cliUpdateStatus(std::move(id)); };
}

QString UpdateAllFlow::finishedLine() const
{
    // The previous run's time stays stored during a new run, so the running flag has to hide it.
    if (m_running || !m_elapsed) return {};
    return QStringLiteral("Finished in ") + QString::number(*m_elapsed) + QLatin1Char('s');
}

void UpdateAllFlow::run()
{
    if (m_running) return;
    OwnedTask::start(this, QStringLiteral("fleet CLI update"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto body = runTask();
        co_await std::move(body);
        token.throwIfCancelled();
    });
}

QCoro::Task<void> UpdateAllFlow::runTask()
{
    m_running = true;
    m_error.reset();
    m_operation.reset();
    const qint64 startedAt = m_clock.uptimeMs();
    Q_EMIT changed();
    try {
        auto start = m_calls.start();
        m_operation = co_await std::move(start);
        Q_EMIT changed();
        // The id is taken from the newest answer for each read. A start answer that is already
        // finished skips the loop without waiting.
        while (m_operation->isRunning()) {
            auto wait = m_clock.sleepFor(1000);
            co_await std::move(wait);
            auto read = m_calls.status(m_operation->id);
            m_operation = co_await std::move(read);
            Q_EMIT changed();
        }
    } catch (...) {
        m_error = MacFlowErrorText::of(std::current_exception());
    }
    m_elapsed = FleetSheetTexts::roundedSeconds(m_clock.uptimeMs() - startedAt);
    m_running = false;
    Q_EMIT changed();
}

} // namespace tolvane
