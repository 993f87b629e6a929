/*
 * Measures the time from each Enter to the next terminal output. Every Enter gets an entry in
 * m_pending and a time-out coroutine of its own, tied together by an id and a shared cancellation
 * token. Output and time-out both end in finish(), which removes the entry before it records, so
 * whichever comes second finds nothing to do.
 */
#include "TolvaneKit/telemetry/TerminalEchoProbe.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

namespace {

// The parameters are taken by value because the coroutine outlives the call that starts it. It
// reaches the probe only through the weak pointer, which can no longer be locked once the probe is
// destroyed.
QCoro::Task<void> timeOutLater(std::weak_ptr<TerminalEchoProbe*> probe, Clock* clock, QUuid id,
                               CancellationToken token, std::function<void(TerminalEchoProbe*, const QUuid&)> done)
{
    try {
        co_await clock->sleepFor(TerminalEchoProbe::timeoutMs, token);
    } catch (const CancelledError&) {
        co_return;
    }
    if (token.isCancelled()) co_return;
    if (auto self = probe.lock()) done(*self, id);
}

} // namespace

TerminalEchoProbe::TerminalEchoProbe(InteractionRecorder* recorder, Clock* clock)
    : m_recorder(recorder), m_clock(clock ? clock : Clock::system()), m_self(std::make_shared<TerminalEchoProbe*>(this))
{
}

TerminalEchoProbe::~TerminalEchoProbe()
{
    m_self.reset(); // time-outs still running find no probe
    // With m_self gone first, a coroutine that a cancel wakes cannot call finish() and change the
    // hash during this loop.
    for (auto& pending : m_pending) pending.timeout.cancel();
}

void TerminalEchoProbe::setClock(Clock* clock)
{
    m_clock = clock ? clock : Clock::system();
}

void TerminalEchoProbe::sentEnter()
{
    const QUuid id = QUuid::createUuid();
    CancellationToken token;
    // The entry goes in before the time-out starts, because a QCoro task runs at once up to its
    // first wait and its id must already be known.
    m_pending.insert(id, Pending{m_clock->now(), token});
    timeOutLater(m_self, m_clock, id, token,
                 [](TerminalEchoProbe* probe, const QUuid& expired) { probe->finish(expired, false); });
}

void TerminalEchoProbe::receivedOutput()
{
    // Works on a copy of the keys, since finish() erases from the hash.
    const QList<QUuid> ids = m_pending.keys();
    for (const QUuid& id : ids) finish(id, true);
}

void TerminalEchoProbe::cancel()
{
    const QHash<QUuid, Pending> pending = std::exchange(m_pending, {});
    for (const Pending& p : pending) p.timeout.cancel();
}

void TerminalEchoProbe::finish(const QUuid& id, bool responded)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    const Pending pending = *it;
    m_pending.erase(it);
    pending.timeout.cancel();
    // If the clock was set back in the meantime the difference is negative and is recorded as 0.
    const qint64 durationMs = std::max<qint64>(0, pending.started.msecsTo(m_clock->now()));
    if (!m_recorder) return;
    m_recorder->record(InteractionKind::termEcho, std::nullopt, std::nullopt,
                       responded ? InteractionOutcome::responded : InteractionOutcome::noStateChange, std::nullopt,
                       InteractionDetail{{QStringLiteral("state"), responded ? "output" : "no_output"},
                                         {QStringLiteral("durationMs"), InteractionDetailValue::integer(durationMs)}});
}

} // namespace tolvane
