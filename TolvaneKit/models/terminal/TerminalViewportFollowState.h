#pragma once
// Keeps a freshly opened terminal pinned to its newest line: scrolls at once
// and again after 120, 240 and 360 ms more, and settles once more when the
// first output arrives. Main thread only.

#include "TolvaneKit/core/Cancellation.h"

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class TerminalViewportFollowState {
public:
    using Scroll = std::function<void()>;

    explicit TerminalViewportFollowState(Clock* clock = nullptr);
    ~TerminalViewportFollowState();
    TerminalViewportFollowState(const TerminalViewportFollowState&) = delete;
    TerminalViewportFollowState& operator=(const TerminalViewportFollowState&) = delete;

    void open(Scroll scroll);
    void receivedOutput(Scroll scroll);
    void cancel();

    bool awaitsFirstOutput() const { return m_awaitsFirstOutput; }
    bool isSettling() const { return m_work.has_value() && !m_work->isCancelled(); }

private:
    void settle(Scroll scroll);

    Clock* m_clock;
    bool m_awaitsFirstOutput = false;
    std::optional<CancellationToken> m_work;
};

} // namespace tolvane
