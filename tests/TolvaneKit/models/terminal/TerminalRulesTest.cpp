/*
 * Checks the small rules behind terminal scrolling, touch, keyboard and text handling, without a
 * screen. Most are plain calls whose results are compared with worked values, including infinite
 * and not-a-number input. The accumulator, momentum and keyboard hold keep state between calls, so
 * the order of the lines in their tests is part of what is checked. The follow state is timed by a
 * manual clock that moves when the test advances it, which lets callbacks record exact
 * milliseconds.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/terminal/TerminalDismissDragRule.h"
#include "TolvaneKit/models/terminal/TerminalKeyboardScrollHold.h"
#include "TolvaneKit/models/terminal/TerminalScrollAccumulator.h"
#include "TolvaneKit/models/terminal/TerminalScrollMomentum.h"
#include "TolvaneKit/models/terminal/TerminalTextSnapshot.h"
#include "TolvaneKit/models/terminal/TerminalTouchRule.h"
#include "TolvaneKit/models/terminal/TerminalViewportFollowState.h"
#include "TolvaneKit/models/terminal/TerminalWheelRoute.h"
#include "TolvaneKit/core/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(TerminalScrollAccumulator, KeepsFractionsAcrossCalls)
{
    TerminalScrollAccumulator acc;
    // Each call adds 10 points at 16 per row: 10 gives no row, 20 gives one and leaves 4, 14 gives
    // none, 24 gives one and leaves 8.
    const std::pair<qint64, double> steps[] = {{0, 10}, {1, 4}, {0, 14}, {1, 8}};
    for (const auto& [rows, remainder] : steps) {
        EXPECT_EQ(acc.consume(10, 16), rows);
        EXPECT_DOUBLE_EQ(acc.remainder, remainder);
    }
    acc.reset();
    // Rows are cut toward zero, so -20 is one row back with -4 kept, and the following +4 cancels
    // that remainder exactly.
    EXPECT_EQ(acc.consume(-20, 16), -1);
    EXPECT_DOUBLE_EQ(acc.remainder, -4);
    EXPECT_EQ(acc.consume(4, 16), 0);
    EXPECT_DOUBLE_EQ(acc.remainder, 0);
    EXPECT_EQ(acc.consume(3, 0.5), 3); // counts as one point per row
    // An unusable row height yields no rows and must leave the stored remainder alone, so the next
    // good call continues from it.
    for (double bad : {0.0, -1.0, kInf, kNaN}) {
        acc.remainder = 5;
        EXPECT_EQ(acc.consume(100, bad), 0);
        EXPECT_DOUBLE_EQ(acc.remainder, 5);
    }
    EXPECT_EQ(acc.consume(kNaN, 16), 0);
    EXPECT_EQ(acc.consume(1e300, 1), 0); // out of range: no rows, no crash
    // Over a run in one direction the rows add up to the total / height.
    TerminalScrollAccumulator run;
    qint64 total = 0;
    // A single 7.3 is less than one row, so dropping fractions would give 0; carrying them gives
    // 7300 / 16 = 456.25, thus 456 rows.
    for (int i = 0; i < 1000; ++i) total += run.consume(7.3, 16);
    EXPECT_EQ(total, qint64(7300 / 16));
}

TEST(TerminalScrollMomentum, ClampsDecaysAndEnds)
{
    // The starting speed is 0.35 of the given one, as 60 becoming 21 shows below; 2000 would
    // become 700 and is limited to 500 in either direction.
    EXPECT_DOUBLE_EQ(TerminalScrollMomentum(2000).velocity, 500);
    EXPECT_DOUBLE_EQ(TerminalScrollMomentum(-2000).velocity, -500);
    TerminalScrollMomentum slow(60);
    EXPECT_DOUBLE_EQ(slow.velocity, 21);
    // 21 is already too slow to go on: the first step moves nothing and sets the velocity to zero.
    EXPECT_EQ(slow.nextDelta(0.016), 0);
    EXPECT_EQ(slow.velocity, 0);
    TerminalScrollMomentum m(0);
    m.velocity = 100;
    // The step uses the velocity from before the decay, 100 * 0.016 = 1.6, and only then does it
    // drop to 72.
    EXPECT_DOUBLE_EQ(m.nextDelta(0.016), 1.6);
    EXPECT_DOUBLE_EQ(m.velocity, 72);
    // A step of no time ends the motion for good: the next ordinary step gives 0 too, although the
    // velocity had been 72.
    EXPECT_EQ(m.nextDelta(0), 0);
    EXPECT_EQ(m.nextDelta(0.016), 0);
}

TEST(TerminalKeyboardScrollHold, RestoresOrFollowsAsTheReaderLeftIt)
{
    TerminalKeyboardScrollHold hold;
    EXPECT_FALSE(hold.end(10));
    // 980 is within 24 of the end at 1000, so the reader counts as being at the latest output, and
    // end() goes to the new end, 1200, instead of back to 980.
    hold.begin(980, 1000, 24);
    EXPECT_FALSE(hold.allowsMove(false));
    EXPECT_TRUE(hold.allowsMove(true));
    EXPECT_EQ(hold.end(1200), 1200.0);
    EXPECT_TRUE(hold.allowsMove(false));

    hold.begin(300, 1000, 20);
    hold.begin(500, 1000, 20); // keeps the first saved offset
    EXPECT_EQ(hold.end(250), 250.0);
    // A reader further up gets the saved 300 back, limited to the range that exists at the end: a
    // new end of -5 gives 0, and 2000 leaves 300 as it is.
    hold.begin(300, 1000, 20);
    EXPECT_EQ(hold.end(-5), 0.0);
    hold.begin(300, 1000, 20);
    EXPECT_EQ(hold.end(2000), 300.0);

    hold.begin(300, 1000, 20);
    // Asking for the latest output during a hold replaces the saved 300, so end() returns the new
    // end.
    hold.followLatest();
    EXPECT_EQ(hold.end(900), 900.0);

    hold.begin(300, 1000, 20);
    // Scrolling by hand drops the hold, and end() then has no offset to give, so the reader's own
    // position stands.
    hold.readerScrolled();
    EXPECT_FALSE(hold.end(900));
    EXPECT_FALSE(hold.isHolding());
}

TEST(TerminalWheelAndTouchRules, Tables)
{
    using R = TerminalWheelRoute;
    EXPECT_EQ(TerminalWheelRouting::resolve(false, true), R::emulator);
    EXPECT_EQ(TerminalWheelRouting::resolve(false, false), R::emulator);
    EXPECT_EQ(TerminalWheelRouting::resolve(true, true), R::application);
    EXPECT_EQ(TerminalWheelRouting::resolve(true, false), R::localHistory);

    using I = TerminalTouchIntent;
    struct Case {
        double movement, elapsed;
        bool ended;
        I expected;
    };
    // Movement above 8 scrolls and below 8 may select or tap; exactly 8 does neither and stays
    // pending. Negative or non-finite values also stay pending, even when the touch has ended.
    const Case cases[] = {
        {8.5, 2, false, I::scroll}, {8, 0.6, true, I::pending}, {8, 0.1, true, I::pending},
        {7.9, 0.6, false, I::selectText}, {3, 0.2, true, I::tap}, {3, 0.2, false, I::pending},
        {-1, 0.1, true, I::pending}, {kNaN, 0.1, true, I::pending}, {1, -0.1, true, I::pending},
        {1, kInf, true, I::pending},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalTouchRule::classify(c.movement, c.elapsed, c.ended), c.expected) << c.movement << " " << c.elapsed;

    EXPECT_FALSE(TerminalDismissDragRule::claimsDismiss(false, 900, 1000));
    // Half of the third value is enough: 500 of 1000 claims the drag and 499.9 does not.
    EXPECT_TRUE(TerminalDismissDragRule::claimsDismiss(true, 500, 1000));
    EXPECT_FALSE(TerminalDismissDragRule::claimsDismiss(true, 499.9, 1000));
    // Only a positive movement with the flag set is kept from scrolling; zero and not-a-number
    // still scroll.
    EXPECT_FALSE(TerminalDismissDragRule::scrollsTmux(true, 30));
    EXPECT_TRUE(TerminalDismissDragRule::scrollsTmux(true, -30));
    EXPECT_TRUE(TerminalDismissDragRule::scrollsTmux(true, 0));
    EXPECT_TRUE(TerminalDismissDragRule::scrollsTmux(true, kNaN));
    EXPECT_TRUE(TerminalDismissDragRule::scrollsTmux(false, 30));
}

TEST(TerminalViewportFollowState, SettlesFourTimesAndAgainOnFirstOutput)
{
    ManualClock clock;
    const qint64 start = clock.uptimeMs();
    QList<qint64> scrolls;
    auto scroll = [&] { scrolls.append(clock.uptimeMs() - start); };
    TerminalViewportFollowState follow(&clock);
    follow.receivedOutput(scroll); // before open: nothing
    EXPECT_TRUE(scrolls.isEmpty());
    follow.open(scroll);
    clock.advance(1000);
    EXPECT_EQ(scrolls, (QList<qint64>{0, 120, 360, 720}));

    scrolls.clear();
    TerminalViewportFollowState second(&clock);
    const qint64 t0 = clock.uptimeMs();
    auto scroll2 = [&] { scrolls.append(clock.uptimeMs() - t0); };
    second.open(scroll2);
    clock.advance(200);
    // The first output at 200 replaces the waiting scrolls at 360 and 720 with a new series from
    // that moment: 200, 320, 560 and 920.
    second.receivedOutput(scroll2);
    second.receivedOutput(scroll2); // later output does nothing
    clock.advance(1000);
    EXPECT_EQ(scrolls, (QList<qint64>{0, 120, 200, 320, 560, 920}));

    scrolls.clear();
    TerminalViewportFollowState third(&clock);
    const qint64 t1 = clock.uptimeMs();
    third.open([&] { scrolls.append(clock.uptimeMs() - t1); });
    clock.advance(50);
    third.cancel();
    // The -1 would show up in the list if output after cancel() still scrolled.
    third.receivedOutput([&] { scrolls.append(-1); });
    clock.advance(1000);
    EXPECT_EQ(scrolls, (QList<qint64>{0}));
    // All three states share this clock, so this also shows that no finished or replaced series
    // left a timer behind.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(TerminalTextSnapshot, CleansAndDecodes)
{
    EXPECT_EQ(TerminalTextSnapshot::clean("abc  \r\nde  \r\n   \n\n \t"), "abc\nde");
    EXPECT_EQ(TerminalTextSnapshot::clean(""), "");
    EXPECT_EQ(TerminalTextSnapshot::clean("\n \n\n"), "");
    // Blank lines are removed at the end only; those at the start and in the middle stay, emptied
    // of their spaces.
    EXPECT_EQ(TerminalTextSnapshot::clean("\n\nx\n  \ny\t\t"), "\n\nx\n\ny");
    EXPECT_EQ(TerminalTextSnapshot::clean("a\tb \nend\r"), "a\tb\nend\r");
    // Equal text and note do not make two snapshots equal: each one built counts as new.
    EXPECT_NE(TerminalTextSnapshot("x", QString("n")), TerminalTextSnapshot("x", QString("n")));

    // "ok" is the one required key; the others may be missing and then stay unset, which differs
    // from false.
    EXPECT_THROW(TerminalTextReply::fromJson(json::parse(R"({"text":"x"})")), JsonError);
    const auto onlyOk = TerminalTextReply::fromJson(json::parse(R"({"ok":true})"));
    EXPECT_TRUE(onlyOk.ok);
    EXPECT_FALSE(onlyOk.text || onlyOk.note || onlyOk.error || onlyOk.history || onlyOk.truncated);
    const auto full = TerminalTextReply::fromJson(json::parse(R"({"ok":false,"text":"t","history":true,"truncated":false,"note":"n","error":"e"})"));
    EXPECT_EQ(full.error, QString("e"));
    EXPECT_EQ(full.history, true);
}
