/*
 * Polls the server for the state of a Computer screen and turns the owner's presses into server
 * calls. Each answer passes from refresh() into apply(), which stores it, notes the agents, picks
 * a first slot once and then brings the streams of the opened slots into line. Owner actions share
 * one path, run(), which marks the slot as busy, awaits the server step, sets a message and reads
 * the status again. Polling and actions are separate tasks, so stop() ends the loop but not an
 * action in progress.
 */
#include "TolvaneKit/views/computer/ComputerViewModel.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/computer/ComputerLabels.h"
#include "TolvaneKit/networking/computer/ComputerError.h"

namespace tolvane {

ComputerViewModel::ComputerViewModel(ComputerClient client, std::optional<int> openSlot, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_clock(clock ? clock : Clock::system())
    , m_viewers(new ComputerSlotViewers(m_clock, this))
    , m_requestedSlot(openSlot)
{
}

void ComputerViewModel::start()
{
    // The stored token doubles as the running flag, so a second start() adds no second loop.
    if (m_poll) return;
    m_poll = OwnedTask::start(this, QStringLiteral("computer status poll"), [this](CancellationToken token) -> QCoro::Task<void> {
        for (;;) {
            token.throwIfCancelled();
            QCoro::Task<void> reading = refresh(token);
            co_await std::move(reading);
            token.throwIfCancelled();
            QCoro::Task<void> waiting = m_clock->sleepFor(pollIntervalMs, token);
            co_await std::move(waiting);
        }
    });
}

void ComputerViewModel::stop()
{
    // Cancelling ends the loop at its next token check; dropping the token as well is what lets a
    // later start() run again.
    if (m_poll) m_poll->cancel();
    m_poll.reset();
}

QCoro::Task<void> ComputerViewModel::refresh(CancellationToken token)
{
    std::optional<ComputerStatus> answer;
    std::optional<QString> failure;
    try {
        QCoro::Task<ComputerStatus> reading = m_client.status(token);
        answer = co_await std::move(reading);
    } catch (...) {
        failure = ComputerError::textOf(std::current_exception());
    }
    // The catch above also swallows a cancellation, so the token is checked again before the
    // failure text is used. Without this, closing the screen in the middle of a read could show an
    // error message.
    token.throwIfCancelled();
    if (failure) {
        setMessage(failure, true);
        co_return;
    }
    apply(*answer);
}

// The order matters: the answer is stored first because select() reads m_status, and the first
// slot is chosen before the stream loop so that its new viewer is covered by the same pass.
void ComputerViewModel::apply(const ComputerStatus& answer)
{
    bool touched = false;
    if (m_status != answer) {
        m_status = answer;
        touched = true;
    }
    const QList<ComputerStatus> slotList = answer.slotStatuses();
    for (const ComputerStatus& s : slotList) {
        const int n = int(s.slotNumber());
        const auto remember = [&](const ComputerAgent& agent) {
            // value() gives a default agent for a missing key, so contains() is needed to tell
            // "nothing stored" from "stored and equal".
            if (m_rememberedAgents.value(n) == agent && m_rememberedAgents.contains(n)) return;
            m_rememberedAgents.insert(n, agent);
            touched = true;
        };
        // Entries are overwritten but not removed here, so the agent stays known after it has left
        // control.
        if (s.controllerWord() == QLatin1String("agent") && s.agent) remember(*s.agent);
        if (s.pausedAgent) remember(*s.pausedAgent);
    }
    if (touched) Q_EMIT changed();
    if (!m_chosenFirstSlot) chooseFirstSlot(answer);

    for (int n : m_viewers->openedSlots()) {
        const std::optional<ComputerStatus> slot = answer.status(n);
        // A slot that this answer does not list keeps its stream as it is.
        if (!slot) continue;
        ComputerStreamModel& stream = m_viewers->existing(n)->stream();
        if (slot->stateWord() == QLatin1String("ready")) {
            // The check keeps a stream that is already active from being connected anew on each
            // poll.
            if (!stream.isActive()) connectStream(*m_viewers->existing(n));
        } else {
            stream.disconnectStream();
        }
    }
}

void ComputerViewModel::chooseFirstSlot(const ComputerStatus& answer)
{
    m_chosenFirstSlot = true;
    // With a link to 3 and a screen opened for 2, wanted is 3; if the answer has no status for 3,
    // slot 1 is selected, not 2.
    const qint64 wanted = m_linkedSlot ? *m_linkedSlot : m_requestedSlot ? *m_requestedSlot : ComputerLabels::pickSlot(answer);
    select(answer.status(wanted) ? int(wanted) : 1);
}

void ComputerViewModel::connectStream(ComputerSlotViewer& viewer)
{
    viewer.stream().connectTo(m_client.apiClient().baseURL(), m_client.apiClient().auth());
}

void ComputerViewModel::select(int slot)
{
    if (slot < 1 || slot > 3) return;
    // Being the active slot is not enough to return early: m_activeSlot starts at 1 before any
    // viewer exists, so the first select(1) must go on and open one.
    if (slot == m_activeSlot && m_viewers->existing(slot)) return;
    const bool moved = m_activeSlot != slot;
    m_activeSlot = slot;
    // A slot selected before the first answer arrives counts as the choice, so apply() will not
    // replace it.
    m_chosenFirstSlot = true;
    ComputerSlotViewer* viewer = m_viewers->viewer(slot);
    // Connecting from the last known status spares a ready slot the wait for the next poll.
    if (m_status) {
        const std::optional<ComputerStatus> s = m_status->status(slot);
        if (s && s->stateWord() == QLatin1String("ready")) connectStream(*viewer);
    }
    if (moved) Q_EMIT changed();
}

void ComputerViewModel::open(int slot)
{
    // Until a status is known the slot cannot be checked, so it is kept for chooseFirstSlot(); a
    // second link arriving in that time replaces the first.
    if (!m_status) {
        m_linkedSlot = slot;
        return;
    }
    select(m_status->status(slot) ? slot : 1);
}

std::optional<ComputerStatus> ComputerViewModel::current() const
{
    return m_status ? m_status->status(m_activeSlot) : std::nullopt;
}

QString ComputerViewModel::name(int slot) const
{
    if (m_status && m_status->isPool()) return QStringLiteral("Computer ") + QString::number(slot);
    return QStringLiteral("Computer");
}

std::optional<QString> ComputerViewModel::pendingOp(int slot) const
{
    const auto it = m_pending.constFind(slot);
    return it == m_pending.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void ComputerViewModel::setMessage(std::optional<QString> message, bool isError)
{
    // A poll that keeps failing with the same text therefore causes no repeated changed() every 3
    // seconds.
    if (m_message == message && m_messageIsError == isError) return;
    m_message = std::move(message);
    m_messageIsError = isError;
    Q_EMIT changed();
}

// The entry in m_pending acts as the slot's lock. It is set before the task starts, so a second
// press on the same slot is dropped, not queued, while other slots stay free to act.
void ComputerViewModel::run(const QString& label, int slot, Operation operation, std::optional<QString> success)
{
    if (m_pending.contains(slot)) return;
    m_pending.insert(slot, label);
    Q_EMIT changed();
    OwnedTask::start(this, QStringLiteral("computer action"),
                     [this, slot, operation, success](CancellationToken token) -> QCoro::Task<void> {
                         std::optional<QString> failure;
                         try {
                             QCoro::Task<void> step = operation(m_client, slot, token);
                             co_await std::move(step);
                         } catch (...) {
                             failure = ComputerError::textOf(std::current_exception());
                         }
                         // A cancelled action leaves here, before the pending entry or the message
                         // is touched, so cancellation is not reported as a failure.
                         token.throwIfCancelled();
                         m_pending.remove(slot);
                         Q_EMIT changed();
                         if (failure) {
                             // In a pool the text names its slot, as in "Computer 2: " before the
                             // error, because the owner may have switched to another slot
                             // meanwhile.
                             const QString prefix = m_status && m_status->isPool() ? name(slot) + QStringLiteral(": ") : QString();
                             setMessage(prefix + *failure, true);
                         } else if (success) {
                             setMessage(success, false);
                         }
                         // Shows the effect without waiting for the next poll. The slot is already
                         // unlocked by now, and if this read fails its error replaces the message
                         // just set.
                         QCoro::Task<void> reading = refresh(token);
                         co_await std::move(reading);
                     });
}

void ComputerViewModel::turnOn(std::optional<int> slot)
{
    // The slot is fixed at the time of the call, so switching slots afterwards does not redirect
    // the action. The other actions do the same.
    const int n = slot.value_or(m_activeSlot);
    run(QStringLiteral("start"), n, [](ComputerClient c, qint64 s, CancellationToken t) -> QCoro::Task<void> {
        QCoro::Task<QString> sent = c.start(s, t);
        co_await std::move(sent);
    }, std::nullopt);
}

void ComputerViewModel::turnOff(std::optional<int> slot)
{
    const int n = slot.value_or(m_activeSlot);
    run(QStringLiteral("stop"), n, [](ComputerClient c, qint64 s, CancellationToken t) -> QCoro::Task<void> {
        QCoro::Task<QString> sent = c.stop(s, t);
        // The text is built now but shown only once the server call has succeeded.
        co_await std::move(sent);
    }, name(n) + QStringLiteral(" turned off."));
}

// Stop and start run as one action under one pending entry. If the stop throws, the start is not
// sent; if the start throws, the stop has already gone through and the start's error is shown.
void ComputerViewModel::restart(std::optional<int> slot)
{
    const int n = slot.value_or(m_activeSlot);
    run(QStringLiteral("restart"), n, [](ComputerClient c, qint64 s, CancellationToken t) -> QCoro::Task<void> {
        QCoro::Task<QString> stopped = c.stop(s, t);
        co_await std::move(stopped);
        QCoro::Task<QString> started = c.start(s, t);
        co_await std::move(started);
    }, QStringLiteral("Restarting ") + name(n) + QStringLiteral("."));
}

void ComputerViewModel::recheckInternet(std::optional<int> slot)
{
    const int n = slot.value_or(m_activeSlot);
    run(QStringLiteral("recheck-internet"), n, [](ComputerClient c, qint64 s, CancellationToken t) -> QCoro::Task<void> {
        QCoro::Task<void> sent = c.recheckInternet(s, t);
        co_await std::move(sent);
    }, QStringLiteral("Checking internet connection\u2026"));
}

void ComputerViewModel::act(const QString& mode, std::optional<ComputerAgent> agent, std::optional<int> slot)
{
    const int n = slot.value_or(m_activeSlot);
    // In a pool, mode "human" on slot 2 gives "You're in control of Computer 2."; outside a pool,
    // mode "agent" with an untitled agent gives "Given back to the agent."
    const QString suffix = m_status && m_status->isPool() ? QStringLiteral(" of ") + name(n) : QString();
    const QString who = agent && agent->title ? *agent->title : QStringLiteral("the agent");
    QString success;
    if (mode == QLatin1String("human")) success = QStringLiteral("You're in control") + suffix + QLatin1Char('.');
    else if (mode == QLatin1String("agent")) success = QStringLiteral("Given back to ") + who + suffix + QLatin1Char('.');
    else success = QStringLiteral("Done") + suffix + QLatin1Char('.');
    // The coroutine reads mode and agent through the closure, not from its own frame, so the
    // function object that run() captured must live until the step ends.
    run(QStringLiteral("control"), n, [mode, agent](ComputerClient c, qint64 s, CancellationToken t) -> QCoro::Task<void> {
        QCoro::Task<QString> sent = c.control(mode, agent, s, t);
        co_await std::move(sent);
    }, success);
}

} // namespace tolvane
