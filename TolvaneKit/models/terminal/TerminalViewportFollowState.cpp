/*
 * Runs the timed scrolls that hold a terminal at its newest line. `open` and the first
 * `receivedOutput` after it both go through `settle`, which cancels the series in progress before
 * it starts another. Cancelling also clears the wait for first output, so later output scrolls
 * nothing until the next `open`.
 */
#include "TolvaneKit/models/terminal/TerminalViewportFollowState.h"

#include "TolvaneKit/core/Clock.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

QCoro::Task<void> runSettling(Clock* clock, CancellationToken token, TerminalViewportFollowState::Scroll scroll)
{
    try {
        // Each wait starts after the scroll before it, so the scrolls come about 0, 120, 360 and
        // 720 ms after the start.
        for (const qint64 wait : {0, 120, 240, 360}) {
            co_await clock->sleepFor(wait, token);
            if (token.isCancelled()) co_return;
            scroll();
        }
    } catch (const CancelledError&) {
    }
}

} // namespace

TerminalViewportFollowState::TerminalViewportFollowState(Clock* clock)
    : m_clock(clock ? clock : Clock::system())
{
}

TerminalViewportFollowState::~TerminalViewportFollowState()
{
    cancel();
}

void TerminalViewportFollowState::open(Scroll scroll)
{
    m_awaitsFirstOutput = true;
    settle(std::move(scroll));
}

void TerminalViewportFollowState::receivedOutput(Scroll scroll)
{
    if (!m_awaitsFirstOutput) return;
    m_awaitsFirstOutput = false;
    settle(std::move(scroll));
}

void TerminalViewportFollowState::cancel()
{
    m_awaitsFirstOutput = false;
    if (m_work) m_work->cancel();
    m_work.reset();
}

void TerminalViewportFollowState::settle(Scroll scroll)
{
    if (m_work) m_work->cancel();
    m_work = CancellationToken();
    runSettling(m_clock, *m_work, std::move(scroll));
}

} // namespace tolvane
