/*
 * Measures a connection in one sequential run: pings, a timed download, then a fixed number of
 * open cycles, each loading a session's newest events page and attaching a terminal socket until
 * its first output. The run has one trace recorder and each cycle gets its own; the current trace
 * id in `ConnectionTraceContext` is switched to match before the work it covers. Socket events
 * feed a shared waiter that `attachCycle` polls. A failed cycle is returned as data in the
 * results, while cancellation leaves by exception and drops them.
 */
#include "TolvaneKit/stores/diagnostics/ConnectionSpeedTestRunner.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionDiagnosticsErrors.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/diagnostics/ConnectionTracePlatform.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRecorder.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/chat/SessionConversationPage.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/streams/TerminalWebSocket.h"

namespace tolvane {

namespace {

using Kind = ConnectionTraceContract::Kind;
using Span = ConnectionTraceContract::Span;
using SpeedSpan = ConnectionTraceContract::SpeedtestSpan;

/// Clears the current trace id however the run ends.
struct SpeedRunTraceReset {
    // Needed for cancellation, which leaves `run` by exception before its own clearing line.
    ~SpeedRunTraceReset() { ConnectionTraceContext::set(std::nullopt); }
};

/// The state of one attach's wait for its first frame. Every event arrives on
/// the main thread, where the poll reads it too.
struct SpeedRunFirstFrameWaiter {
    std::shared_ptr<ConnectionTraceRecorder> recorder;
    // Set once by the first output or failure; later events then change nothing here, so a close
    // after a good frame cannot spoil the result.
    bool isDone = false;
    bool ok = true;
    std::optional<QString> error;
    qint64 bytes = 0;
    double attachMs = 0;
    double firstFrameMs = 0;

    void connected()
    {
        if (isDone) return;
        // Connect and first frame are timed back to back: one span ends where the next begins.
        attachMs = recorder->finish(Span::terminalWSConnect, std::nullopt, true);
        recorder->start(Span::terminalFirstFrame);
    }
    void output(qint64 n)
    {
        if (isDone) return;
        // Only the first output gets this far, so `bytes` is that frame's size, not a running
        // total.
        bytes += n;
        firstFrameMs = recorder->finish(Span::terminalFirstFrame, bytes, true);
        recorder->record(ConnectionTraceContract::toString(Span::terminalReplayBytes), firstFrameMs, bytes, true);
        // With 120 ms to attach and 80 ms to the first frame this records 200; the history load is
        // not in it.
        recorder->record(ConnectionTraceContract::toString(Span::readyTotal), attachMs + firstFrameMs, std::nullopt, true);
        isDone = true;
    }
    void fail(const QString& reason)
    {
        if (isDone) return;
        isDone = true;
        ok = false;
        error = reason;
        recorder->finish(Span::terminalFirstFrame, std::nullopt, false, reason);
    }
};

} // namespace

ConnectionSpeedTestRunner::ConnectionSpeedTestRunner(Services services)
    : m_services(std::move(services))
{
    // From here on the clock is expected to be non-null; `attachCycle` uses it unchecked.
    if (!m_services.clock) m_services.clock = Clock::system();
}

// Only the exact text "server" maps to none, and the socket is then made without a machine id;
// other names pass through.
std::optional<QString> ConnectionSpeedTestRunner::socketMachine(const QString& machine)
{
    if (machine == QLatin1String("server")) return std::nullopt;
    return machine;
}

std::shared_ptr<ConnectionTraceRecorder> ConnectionSpeedTestRunner::makeRecorder(Kind kind,
                                                                                 const SessionConversationTarget& target) const
{
    // Asked anew for each recorder, so a cycle can record a network that changed during the run.
    const ConnectionTrace::Network network = m_services.network ? m_services.network() : ConnectionTrace::Network{};
    return std::make_shared<ConnectionTraceRecorder>(kind, ConnectionTrace::Target{target.machine, target.cli},
                                                     ConnectionTracePlatform::current, m_services.appVersion, network,
                                                     m_services.ring, m_services.clock);
}

QCoro::Task<ConnectionSpeedTestRunner::RunResult> ConnectionSpeedTestRunner::run(SessionConversationTarget target,
                                                                                 CancellationToken token) const
{
    const ConnectionSpeedTestRunner self = *this; // the caller may drop the runner meanwhile
    const SpeedRunTraceReset reset;
    const std::shared_ptr<ConnectionTraceRecorder> recorder = self.makeRecorder(Kind::speedtest, target);
    recorder->start(SpeedSpan::total);
    ConnectionTraceContext::set(recorder->traceId());

    RunResult result;
    auto pinging = ConnectionSpeedProbe::ping(self.m_services.client, recorder, token);
    result.pings = co_await std::move(pinging);
    auto downloading = ConnectionSpeedProbe::download(self.m_services.client, recorder, ConnectionSpeedProbe::payloadBytes, token);
    const ConnectionSpeedProbe::DownloadResult download = co_await std::move(downloading);
    result.downloadMs = download.ms;
    // Only a download error reaches the run's own `error`; a failed cycle keeps its text in its
    // `CycleResult`, and the next cycle still runs.
    result.error = download.error;

    for (int i = 0; i < cycleCount; ++i) {
        const std::shared_ptr<ConnectionTraceRecorder> cycle = self.makeRecorder(Kind::open, target);
        ConnectionTraceContext::set(cycle->traceId());
        auto opening = self.openCycle(target, cycle, token);
        const CycleResult outcome = co_await std::move(opening);
        // Failed cycles are completed too, as `openCycle` returns them instead of throwing; a
        // cancelled one is not.
        cycle->complete();
        result.cycles.append(outcome);
    }
    ConnectionTraceContext::set(std::nullopt);
    recorder->finish(SpeedSpan::total, std::nullopt, true);
    result.traceId = recorder->complete().traceId;
    co_return result;
}

QCoro::Task<ConnectionSpeedTestRunner::CycleResult> ConnectionSpeedTestRunner::openCycle(
    SessionConversationTarget target, std::shared_ptr<ConnectionTraceRecorder> recorder, CancellationToken token) const
{
    const ConnectionSpeedTestRunner self = *this;
    recorder->start(Span::historyFirstPage);
    // Held past the `catch` so that the cancellation check comes first: otherwise a cancelled read
    // would be returned as a failed cycle.
    std::exception_ptr failure;
    qsizetype events = 0;
    try {
        const Endpoint route = Endpoint::sessionEventsNewest(MachineID(target.machine), CLIKind(target.cli), target.id, std::nullopt);
        auto reading = self.m_services.client.get<SessionConversationPage>(route, token);
        const SessionConversationPage page = co_await std::move(reading);
        // Only a page of this very session counts.
        if (!page.belongsTo(target))
            throw APIError::decoding(QStringLiteral("/api/home/chat/events"), QStringLiteral("the page names another session"));
        events = page.events.size();
    } catch (...) {
        failure = std::current_exception();
    }
    token.throwIfCancelled();
    if (failure) {
        const QString text = ConnectionDiagnosticsErrors::text(failure);
        const double historyMs = recorder->finish(Span::historyFirstPage, std::nullopt, false, text);
        // No socket is opened after a failed history load; attach time, first-frame time and bytes
        // stay 0.
        co_return CycleResult{historyMs, 0, 0, 0, false, text};
    }
    const double historyMs = recorder->finish(Span::historyFirstPage, qint64(events), true);
    auto attaching = self.attachCycle(target, recorder, historyMs, token);
    CycleResult outcome = co_await std::move(attaching);
    co_return outcome;
}

// Opens the socket and polls the waiter, which the event handler fills in between sleeps. Timings
// are taken in the handler, so `pollMs` delays only the return, not the measured values.
QCoro::Task<ConnectionSpeedTestRunner::CycleResult> ConnectionSpeedTestRunner::attachCycle(
    SessionConversationTarget target, std::shared_ptr<ConnectionTraceRecorder> recorder, double historyMs,
    CancellationToken token) const
{
    const ConnectionSpeedTestRunner self = *this;
    Clock* const clock = self.m_services.clock;
    const std::optional<QString> machine = socketMachine(target.machine);
    auto waiter = std::make_shared<SpeedRunFirstFrameWaiter>();
    waiter->recorder = recorder;
    auto socket = std::make_unique<TerminalWebSocket>(self.m_services.client, CLIKind(target.cli), target.id,
                                                      machine ? std::optional<MachineID>(MachineID(*machine)) : std::nullopt,
                                                      clock);
    socket->setRecorder(self.m_services.telemetry);
    // Connected before `open` so that no early event is missed; the socket as context ends the
    // connection with it. `Reconnecting` is only recorded, so the wait goes on within the same
    // deadline.
    QObject::connect(socket.get(), &TerminalWebSocket::terminalEvent, socket.get(),
                     [waiter, recorder](const TerminalWebSocket::Event& event) {
                         if (std::holds_alternative<TerminalWebSocket::Connected>(event)) waiter->connected();
                         else if (const auto* output = std::get_if<TerminalWebSocket::Output>(&event))
                             waiter->output(output->bytes.size());
                         else if (const auto* again = std::get_if<TerminalWebSocket::Reconnecting>(&event))
                             recorder->record(ConnectionTraceContract::toString(Span::reconnectAttempt), 0, std::nullopt, false,
                                              QStringLiteral("attempt ") + QString::number(again->attempt));
                         else if (const auto* closed = std::get_if<TerminalWebSocket::Closed>(&event))
                             waiter->fail(closed->reason);
                         else if (std::holds_alternative<TerminalWebSocket::NeedsSignIn>(event))
                             waiter->fail(QStringLiteral("sign-in required"));
                     });
    recorder->start(Span::terminalWSConnect);
    socket->open(terminalColumns, terminalRows);
    // One limit for connecting and first output together: a connection that takes 3 s leaves 3 s
    // less for the frame.
    const qint64 deadline = clock->uptimeMs() + firstFrameWaitMs;
    while (!waiter->isDone && clock->uptimeMs() < deadline) {
        auto sleeping = clock->sleepFor(pollMs, token);
        co_await std::move(sleeping); // a cancelled run ends here, and the socket closes with the frame
    }
    // Must come before `close`: the waiter is then settled, and a `Closed` event cannot replace
    // "timeout" as the reason.
    if (!waiter->isDone) waiter->fail(QStringLiteral("timeout"));
    socket->close();
    // Partial timings survive: connected after 120 ms but no output in time gives attach 120,
    // first frame 0, bytes 0 and "timeout".
    co_return CycleResult{historyMs, waiter->attachMs, waiter->firstFrameMs, waiter->bytes, waiter->ok, waiter->error};
}

} // namespace tolvane
