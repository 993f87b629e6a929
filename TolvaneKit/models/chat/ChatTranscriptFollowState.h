#pragma once
// The follow state of one transcript view: queues follow requests and replays
// them on a fixed 0.06-second tick of the injected clock, with settle re-pins
// on the 3rd, 7th and 8th ticks after a request. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/ChatScrollPolicy.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class ChatTranscriptFollowState {
public:
    static constexpr qint64 tickMs = 60;
    static constexpr int settleTicksPerRequest = 8;

    explicit ChatTranscriptFollowState(Clock* clock = nullptr);

    ChatScrollPolicy policy;
    qint64 requestSequence = 0;
    qint64 completedSequence = 0;
    int settleTicks = 0;
    bool userScrolling = false;
    bool isVisible = false;
    bool followSuspended = false;
    std::optional<ChatScrollPolicy::Geometry> lastGeometry;

    /// The new request number, or none when refused (hidden, suspended, or
    /// not following and not a jump).
    std::optional<qint64> requestFollow(bool jump);
    /// The transcript appeared: visible, policy reset, one follow queued.
    void beginPresentation();
    /// The tick loop; runs until `token` is cancelled or the view is hidden.
    QCoro::Task<void> run(std::function<void()> scrollToNewest, CancellationToken token = CancellationToken::none());

private:
    Clock* m_clock;
};

} // namespace tolvane
