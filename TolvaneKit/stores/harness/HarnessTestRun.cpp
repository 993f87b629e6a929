/*
 * Follows one CLI self-test through a chain of coroutines: `start` asks for a test, `read` fetches
 * its report, and both hand over to `beginPoll`, whose delayed task calls `read` again. `m_poller`
 * holds the token of the pending cycle, so cancelling or replacing it is what breaks the chain.
 * State changes go through setters that compare first, and `start` and `read` check after their
 * wait that the object still exists.
 */
#include "TolvaneKit/stores/harness/HarnessTestRun.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtCore/QPointer>

namespace tolvane {

HarnessTestRun::HarnessTestRun(HarnessManageAPI api, QString id, Clock* clock, ErrorOutbox* errors, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_id(std::move(id))
    , m_clock(clock ? clock : Clock::system())
    , m_errors(errors)
{
}

HarnessTestRun::~HarnessTestRun()
{
    stop();
}

void HarnessTestRun::setReport(std::optional<HarnessTestReport> report)
{
    if (m_report == report) return;
    m_report = std::move(report);
    Q_EMIT changed();
}

void HarnessTestRun::setError(std::optional<QString> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    Q_EMIT changed();
}

void HarnessTestRun::setLoaded()
{
    if (m_loaded) return;
    m_loaded = true;
    Q_EMIT changed();
}

void HarnessTestRun::reportFailure(const QString& text)
{
    Log::failure(QStringLiteral("harness test: ") + text);
    // Through the one throttled outbox; the run does not wait for it.
    if (m_errors) {
        auto reporting = m_errors->report(QStringLiteral("cli_connections_test_error"), AppLogBuild::current(), text);
        Q_UNUSED(reporting);
    }
}

QCoro::Task<void> HarnessTestRun::start(QString machine)
{
    QPointer<HarnessTestRun> self(this);
    setError(std::nullopt);
    // A copy in the coroutine frame stays valid even if the run is destroyed during the wait.
    const HarnessManageAPI api = m_api;
    try {
        auto starting = api.startTest(m_id, machine);
        std::optional<HarnessTestReport> report = co_await std::move(starting);
        if (!self) co_return;
        setReport(std::move(report));
        // Begins a poll whatever the answer says; the `read` that follows decides whether another
        // cycle is due.
        beginPoll(machine);
    } catch (...) {
        if (!self) co_return;
        const QString text = QStringLiteral("Could not start the test: ") + HarnessManageError::of(std::current_exception()).message();
        setError(text);
        reportFailure(text);
    }
}

QCoro::Task<void> HarnessTestRun::read(QString machine, CancellationToken token)
{
    QPointer<HarnessTestRun> self(this);
    const HarnessManageAPI api = m_api;
    try {
        auto reading = api.testReport(m_id, machine, token);
        std::optional<HarnessTestReport> report = co_await std::move(reading);
        if (!self || token.isCancelled()) co_return;
        setReport(std::move(report));
        setError(std::nullopt);
    } catch (...) {
        if (!self || token.isCancelled()) co_return;
        const QString text = QStringLiteral("Could not read the test: ") + HarnessManageError::of(std::current_exception()).message();
        setError(text);
        reportFailure(text);
    }
    // Reached after a failure too. A failed read leaves the old report in place, so a test last
    // seen running goes on being polled.
    setLoaded();
    if (running()) beginPoll(machine);
    else if (m_poller) {
        // The test is over: nothing is pending any more.
        m_poller->cancel();
        m_poller.reset();
    }
}

void HarnessTestRun::beginPoll(const QString& machine)
{
    // When a poll's own read gets here, this cancels the cycle that is just finishing, which has
    // nothing left to wait for.
    if (m_poller) m_poller->cancel();
    CancellationToken token;
    m_poller = token;
    Clock* clock = m_clock;
    OwnedTask::start(
        this, QStringLiteral("harness test poll"),
        [this, clock, machine, token](CancellationToken owned) -> QCoro::Task<void> {
            try {
                auto waiting = clock->sleepFor(pollMs, owned);
                co_await std::move(waiting);
            } catch (...) {
                // A wait ended early by cancellation is not an error.
            }
            // The catch above swallows the cancellation, so without this check a stopped poll
            // would go straight on to another read.
            if (owned.isCancelled() || token.isCancelled()) co_return;
            auto reading = read(machine, owned);
            co_await std::move(reading);
        },
        token);
}

void HarnessTestRun::stop()
{
    if (!m_poller) return;
    m_poller->cancel();
    m_poller.reset();
}

} // namespace tolvane
