// Follow-the-newest policy, the follow tick loop and the layout signal, on a
// manual clock.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/ChatDockKeyboardOverlap.h"
#include "TolvaneKit/models/chat/ChatTranscriptFollowState.h"
#include "TolvaneKit/models/chat/ChatTranscriptLayoutSignal.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace tolvane;
using G = ChatScrollPolicy::Geometry;

TEST(ScrollPolicy, Samples)
{
    ChatScrollPolicy first;
    EXPECT_FALSE(first.observe(G{998.5, 1500, 500}, false)); // 1.5 from the bottom
    EXPECT_TRUE(first.followsLatest);
    ChatScrollPolicy far;
    EXPECT_TRUE(far.observe(G{990, 1500, 500}, false)); // 10 from the bottom while following

    ChatScrollPolicy p;
    p.observe(G{1000, 1500, 500}, false);
    const auto before = p.previous;
    EXPECT_FALSE(p.observe(G{999.6, 1500, 500}, true)); // a repeat
    EXPECT_EQ(p.previous, before);
    EXPECT_FALSE(p.viewportChanged);

    ChatScrollPolicy up = p;
    EXPECT_FALSE(up.observe(G{999.4, 1500, 500}, true));
    EXPECT_FALSE(up.followsLatest);
    ChatScrollPolicy notUser = p;
    notUser.observe(G{999.4, 1500, 500}, false);
    EXPECT_TRUE(notUser.followsLatest);

    ChatScrollPolicy grows = p;
    EXPECT_TRUE(grows.observe(G{1000, 1800, 500}, false));
    ChatScrollPolicy grewAway = up;
    EXPECT_FALSE(grewAway.observe(G{999.4, 1800, 500}, false));

    ChatScrollPolicy shrink = p;
    EXPECT_TRUE(shrink.observe(G{1000, 1500, 300}, false));
    EXPECT_TRUE(shrink.viewportChanged);

    ChatScrollPolicy bad = p;
    bad.viewportChanged = true;
    EXPECT_FALSE(bad.observe(G{0, 100, 0}, false));
    EXPECT_FALSE(bad.observe(G{0, -1, 100}, false));
    EXPECT_FALSE(bad.viewportChanged);
    EXPECT_EQ(bad.previous, p.previous);

    ChatScrollPolicy jump;
    jump.distanceFromBottom = 80;
    EXPECT_FALSE(jump.showsJump());
    jump.distanceFromBottom = 80.5;
    EXPECT_TRUE(jump.showsJump());
    // Back within 2 points of the bottom resumes following.
    up.observe(G{1000, 1500, 500}, true);
    EXPECT_TRUE(up.followsLatest);
}

TEST(FollowState, Requests)
{
    ManualClock clock;
    ChatTranscriptFollowState state(&clock);
    EXPECT_FALSE(state.requestFollow(true)); // not visible
    state.beginPresentation();
    EXPECT_EQ(state.requestSequence, 1);
    EXPECT_EQ(state.settleTicks, 8);
    state.policy.followsLatest = false;
    EXPECT_FALSE(state.requestFollow(false));
    EXPECT_EQ(state.requestFollow(true), 2);
    EXPECT_TRUE(state.policy.followsLatest);
    state.followSuspended = true;
    EXPECT_FALSE(state.requestFollow(true));
}

TEST(FollowState, TickLoopScrollsOnRequestAndSettleTicks)
{
    ManualClock clock;
    ChatTranscriptFollowState state(&clock);
    state.beginPresentation();
    std::vector<int> scrollTicks;
    int tick = 0;
    CancellationToken token;
    auto task = state.run([&] { scrollTicks.push_back(tick); }, token);
    // Two more requests within the first tick: carried out once.
    state.requestFollow(false);
    state.requestFollow(false);
    for (tick = 1; tick <= 12; ++tick) clock.advance(ChatTranscriptFollowState::tickMs);
    // The request on tick 1, then settle re-pins on the 3rd, 7th and 8th ticks.
    EXPECT_EQ(scrollTicks, (std::vector<int>{1, 3, 7, 8}));
    EXPECT_EQ(state.completedSequence, state.requestSequence);

    // Suspended after a request: the sequence is done on the next tick, nothing scrolls.
    scrollTicks.clear();
    state.requestFollow(false);
    state.followSuspended = true;
    tick = 100;
    clock.advance(ChatTranscriptFollowState::tickMs);
    EXPECT_EQ(state.completedSequence, state.requestSequence);
    EXPECT_TRUE(scrollTicks.empty());

    token.cancel();
    clock.advance(ChatTranscriptFollowState::tickMs);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(FollowState, HidingEndsTheLoop)
{
    ManualClock clock;
    ChatTranscriptFollowState state(&clock);
    state.beginPresentation();
    int scrolls = 0;
    auto task = state.run([&] { ++scrolls; });
    state.isVisible = false;
    clock.advance(ChatTranscriptFollowState::tickMs);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(scrolls, 0);
}

TEST(LayoutSignal, WaitForChange)
{
    {
        ManualClock clock;
        ChatTranscriptLayoutSignal signal(&clock);
        signal.observe(1000);
        std::optional<bool> result;
        // Named, so the closure the coroutine reads lives as long as the task.
        const auto wait = [&]() -> QCoro::Task<void> { result = co_await signal.waitForChange(1000.0); };
        auto task = wait();
        const double heights[] = {1000, 1500, 1500, 1500};
        int waits = 0;
        for (double h : heights) {
            signal.observe(h);
            clock.advance(ChatTranscriptLayoutSignal::sampleMs);
            ++waits;
            if (result) break;
        }
        EXPECT_EQ(result, true);
        EXPECT_EQ(waits, 4);
    }
    {
        ManualClock clock;
        ChatTranscriptLayoutSignal signal(&clock);
        signal.observe(1000);
        std::optional<bool> result;
        // Named, so the closure the coroutine reads lives as long as the task.
        const auto wait = [&]() -> QCoro::Task<void> { result = co_await signal.waitForChange(1000.0); };
        auto task = wait();
        int waits = 0;
        while (!result && waits < 100) {
            clock.advance(ChatTranscriptLayoutSignal::sampleMs);
            ++waits;
        }
        EXPECT_EQ(result, false);
        EXPECT_EQ(waits, 60); // about 0.96 seconds
    }
    {
        ManualClock clock;
        ChatTranscriptLayoutSignal signal(&clock);
        signal.observe(700);
        std::optional<bool> result;
        const auto wait = [&]() -> QCoro::Task<void> { result = co_await signal.waitForChange(std::nullopt); };
        auto task = wait();
        clock.advance(ChatTranscriptLayoutSignal::sampleMs);
        EXPECT_FALSE(result);
        clock.advance(ChatTranscriptLayoutSignal::sampleMs);
        EXPECT_EQ(result, true);
    }
}

TEST(DockKeyboardOverlap, Displacement)
{
    EXPECT_EQ(ChatDockKeyboardOverlap::displacement(QRectF(0, 500, 400, 100), QRectF(0, 550, 400, 350)), 50);
    EXPECT_EQ(ChatDockKeyboardOverlap::displacement(QRectF(0, 500, 400, 100), QRectF(0, 600, 400, 300)), 0);
    EXPECT_EQ(ChatDockKeyboardOverlap::displacement(QRectF(0, 500, 400, 100), QRectF(400, 550, 100, 300)), 0);
    EXPECT_EQ(ChatDockKeyboardOverlap::displacement(QRectF(0, 500, 400, 100), QRectF()), 0);
}
