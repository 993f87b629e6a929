/*
 * Runs one task start at a time and tells the sheet of each state change through `changed`. Both
 * public starts pass through `begin`, which clears the last outcome and starts the seconds ticker,
 * then await the server call in an owned task; `end` stops the ticker and lowers `m_running`. The
 * choice fields are copied at the start, so typing during a run does not alter it.
 */
#include "TolvaneMac/fleetsheets/AssignTaskFlow.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/sessionactions/MacFlowErrorText.h"
#include "TolvaneMac/services/FleetServices.h"

namespace tolvane {

AssignTaskFlow::AssignTaskFlow(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
}

AssignTaskFlow::~AssignTaskFlow()
{
    m_ticker.cancel();
}

bool AssignTaskFlow::isDisconnected() const
{
    return MachineRegistrySnapshot::isDisconnected(MachineID(machine));
}

bool AssignTaskFlow::canStartLive() const
{
    return CLIKind::fromSettingsKey(cli).canStartLiveTask();
}

bool AssignTaskFlow::launchWaits() const
{
    const MachineID id(machine);
    // The server is passed as no machine at all; any other choice is passed as its ID.
    const std::optional<MachineID> where = id == MachineID::server() ? std::nullopt : std::optional<MachineID>(id);
    return LaunchWait::shared().waits(CLIKind::fromSettingsKey(cli), where);
}

bool AssignTaskFlow::liveEnabled() const
{
    // Length counts after trimming: " a " gives 1 and stays disabled, "ok" gives 2 and passes.
    return !m_running && !launchWaits() && !isDisconnected() && trimmedPrompt().size() >= 2;
}

bool AssignTaskFlow::headlessEnabled() const
{
    // Leaves out `launchWaits`, so a pending terminal-service update holds back live starts only.
    return !m_running && !isDisconnected() && trimmedPrompt().size() >= 2;
}

bool AssignTaskFlow::begin()
{
    if (isDisconnected()) {
        m_error = MachineConnectionCopy::refusedMessage(MachineID(machine).nameOnThisMac());
        Q_EMIT changed();
        return false;
    }
    m_running = true;
    m_error.reset();
    m_result.reset();
    m_seconds = 0;
    // A cancelled token cannot be used again, so each run gets a new one. The ticker keeps its own
    // copy because the next run replaces the member.
    m_ticker = CancellationToken();
    const CancellationToken ticker = m_ticker;
    OwnedTask::start(this, QStringLiteral("assign task seconds"),
                     [this, ticker](CancellationToken token) -> QCoro::Task<void> {
                         auto ticking = tick(ticker, token);
                         co_await std::move(ticking);
                     });
    Q_EMIT changed();
    return true;
}

QCoro::Task<void> AssignTaskFlow::tick(CancellationToken ticker, CancellationToken owner)
{
    while (!ticker.isCancelled()) {
        try {
            auto wait = m_clock.sleepFor(1000, ticker);
            co_await std::move(wait);
        } catch (const CancelledError&) {
            // A wait cut short by the end of the flow still counts its second.
        }
        // Must stay between the wait and the first use of a member: after the owning task is
        // cancelled, the flow's state is left alone.
        if (owner.isCancelled()) co_return;
        ++m_seconds;
        Q_EMIT changed();
    }
}

void AssignTaskFlow::end()
{
    m_ticker.cancel();
    m_running = false;
    Q_EMIT changed();
}

void AssignTaskFlow::startLive()
{
    // `m_running` is tested first so that a second start cannot reach `begin` and reset the state
    // of the run under way.
    if (m_running || !begin()) return;
    const QString dir = cwd.trimmed();
    // A folder of blanks only trims to empty and is sent as none.
    const std::optional<QString> folder = dir.isEmpty() ? std::nullopt : std::optional<QString>(dir);
    OwnedTask::start(this, QStringLiteral("assign a live task"),
                     [this, m = machine, c = cli, p = trimmedPrompt(), folder](CancellationToken token) -> QCoro::Task<void> {
                         auto body = live(m, c, p, folder);
                         co_await std::move(body);
                         token.throwIfCancelled();
                     });
}

void AssignTaskFlow::runHeadlessly()
{
    if (m_running || !begin()) return;
    const QString dir = cwd.trimmed();
    const std::optional<QString> folder = dir.isEmpty() ? std::nullopt : std::optional<QString>(dir);
    OwnedTask::start(this, QStringLiteral("assign a headless task"),
                     [this, m = machine, c = cli, p = trimmedPrompt(), folder](CancellationToken token) -> QCoro::Task<void> {
                         auto body = headless(m, c, p, folder);
                         co_await std::move(body);
                         token.throwIfCancelled();
                     });
}

QCoro::Task<void> AssignTaskFlow::live(QString target, QString kind, QString text, std::optional<QString> dir)
{
    try {
        auto start = FleetAPI::agentStartLive(MachineID(target), kind, text, dir);
        const LiveTaskResponse answer = co_await std::move(start);
        const LiveTaskSession session = FleetAPI::confirmedLiveSession(answer);
        // Comes before the signals so that their receivers find the flow idle. If the confirmation
        // above throws, neither signal is sent and the error is shown instead.
        end();
        Q_EMIT openSession(session);
        Q_EMIT dismissed();
        co_return;
    } catch (...) {
        m_error = MacFlowErrorText::of(std::current_exception());
    }
    end();
}

QCoro::Task<void> AssignTaskFlow::headless(QString target, QString kind, QString text, std::optional<QString> dir)
{
    try {
        auto run = FleetAPI::agentRun(FleetAPI::FleetMachine{target}, kind, text, dir);
        // Assigned only when the call succeeds; a failure leaves the result empty, as `begin` set
        // it.
        m_result = co_await std::move(run);
    } catch (...) {
        m_error = MacFlowErrorText::of(std::current_exception());
    }
    // Runs on both paths, after the result or error is stored, so one `changed` shows the outcome
    // together with the idle state.
    end();
}

} // namespace tolvane
