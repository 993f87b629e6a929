// The typing half of the animation gate on a manual clock: typing lasts from
// a keystroke until 0.4 s pass without another, however the keys and the
// clock's steps fall, and `endTyping` ends it at once.
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include "TolvaneKit/core/Clock.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

struct GateTypingStep {
    const char* what;
    qint64 advanceMs; // the clock moves on this far first
    bool key;         // then a key, or none
    bool typing;      // and the gate says this
};

TEST(WorkingAnimationGateTyping, EndsAPauseAfterTheLastKey)
{
    const std::vector<std::vector<GateTypingStep>> runs = {
        {{"first key", 0, true, true},
         {"keys a typist's interval apart", 90, true, true},
         {"", 90, true, true},
         {"", 399, false, true},
         {"the pause after the last key", 1, false, false}},
        {{"first key", 0, true, true},
         {"just inside the pause, again", 399, true, true},
         {"the first key's pause is over, not the second's", 399, false, true},
         {"", 1, false, false}},
        {{"first key", 0, true, true},
         {"", 200, true, true},
         {"one long step past both pauses", 5000, false, false},
         {"a key after the end types again", 10, true, true},
         {"", 400, false, false}},
    };
    for (const auto& run : runs) {
        ManualClock clock;
        WorkingAnimationGate gate(&clock);
        int changes = 0;
        gate.addStateObserver([&changes] { ++changes; });
        int ends = 0;
        int keys = 0;
        for (const GateTypingStep& step : run) {
            clock.advance(step.advanceMs);
            if (step.key) {
                gate.noteKeystroke();
                ++keys;
                gate.addTypingEndObserver([&ends] { ++ends; });
            }
            EXPECT_EQ(gate.isTyping(), step.typing) << run.front().what << " / " << step.what << " at " << clock.uptimeMs();
        }
        // Each typing spell ends once, its end observers run once each, and
        // nothing keeps waiting on the clock after the end.
        EXPECT_EQ(ends, keys) << run.back().what;
        EXPECT_EQ(changes % 2, 0);
        EXPECT_EQ(clock.pendingSleepers(), 0);
    }
}

TEST(WorkingAnimationGateTyping, EndTypingEndsAtOnceAndALaterKeyStartsAFreshPause)
{
    ManualClock clock;
    WorkingAnimationGate gate(&clock);
    int ends = 0;
    gate.noteKeystroke();
    gate.addTypingEndObserver([&ends] { ++ends; });
    clock.advance(100);
    gate.endTyping();
    EXPECT_FALSE(gate.isTyping());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(clock.pendingSleepers(), 0) << "the idle wait went with the end";
    clock.advance(100);
    gate.noteKeystroke();
    gate.addTypingEndObserver([&ends] { ++ends; });
    clock.advance(399);
    EXPECT_TRUE(gate.isTyping()) << "the pause counts from the new key, not the first";
    clock.advance(1);
    EXPECT_FALSE(gate.isTyping());
    EXPECT_EQ(ends, 2);
    // Many keys keep a single wait on the clock.
    for (int i = 0; i < 50; ++i) {
        gate.noteKeystroke();
        clock.advance(10);
    }
    EXPECT_EQ(clock.pendingSleepers(), 1);
}

} // namespace
} // namespace tolvane
