/*
 * Follows one request's progress value through start, failure, retry, success and reset, with the
 * clock passed in as milliseconds so that no test has to wait. The percentage climbs linearly with
 * elapsed time over budget, stops at 95 while the request is open, and is 100 after succeed.
 */
#include "TolvaneKit/models/RequestProgress.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvane;

namespace {
constexpr qint64 kT0 = 5'000'000;
// Seconds after kT0 in milliseconds, so at(10) is 5'010'000; the cast drops any part below a
// millisecond.
qint64 at(double seconds)
{
    return kT0 + qint64(seconds * 1000);
}
} // namespace

TEST(RequestProgress, StartSucceedFailReset)
{
    RequestProgress p;
    EXPECT_EQ(p, RequestProgress{});
    EXPECT_EQ(p.percent(at(3)), 0);

    p.start(0, kT0);
    EXPECT_EQ(p.budget, 0.1); // never below 0.1
    p.start(-4, kT0);
    EXPECT_EQ(p.budget, 0.1);
    // NaN needs its own row because it compares false with every number, so a simple lower bound
    // could let it through into the division.
    p.start(std::numeric_limits<double>::quiet_NaN(), kT0);
    EXPECT_EQ(p.budget, 0.1);

    p.start(30, kT0);
    EXPECT_TRUE(p.isRunning());
    EXPECT_EQ(p.percent(kT0), 0);
    // The percentage is cut, not rounded: 95 * 10 / 30 = 31.67 gives 31, and half of 95 is 47.5,
    // which gives 47.
    EXPECT_EQ(p.percent(at(10)), 31); // a third
    EXPECT_EQ(p.percent(at(15)), 47); // half
    EXPECT_EQ(p.percent(at(30)), 95);
    EXPECT_EQ(p.percent(at(3000)), 95);
    EXPECT_EQ(p.percent(kT0 - 5000), 0); // a start in the future counts as just started

    p.fail(QStringLiteral("Mac mini didn't answer."));
    EXPECT_EQ(p.phase, RequestProgress::Phase::failed);
    EXPECT_EQ(p.startedAt, kT0);
    EXPECT_EQ(p.percent(at(15)), 47); // a failed request still answers from its start

    p.start(30, at(40)); // a retry keeps the failure text
    EXPECT_EQ(p.failureMessage, QStringLiteral("Mac mini didn't answer."));
    p.succeed();
    EXPECT_EQ(p.percent(at(41)), 100);
    EXPECT_FALSE(p.failureMessage.has_value());

    p.reset();
    EXPECT_EQ(p.phase, RequestProgress::Phase::idle);
    EXPECT_FALSE(p.startedAt.has_value());
    // reset clears the start time and the phase but keeps the last budget.
    EXPECT_EQ(p.budget, 30);
    EXPECT_EQ(p.percent(at(50)), 0);
}

TEST(RequestProgress, TimeoutOnlyWhileRunning)
{
    RequestProgress p;
    p.start(10, kT0);
    EXPECT_FALSE(p.hasTimedOut(at(9.999)));
    // The limit is inclusive, so exactly 10 s counts as timed out. After fail the same check is
    // false however late it is.
    EXPECT_TRUE(p.hasTimedOut(at(10)));
    p.fail(QStringLiteral("x"));
    EXPECT_FALSE(p.hasTimedOut(at(20)));

    // A budget of 0 on a value that never started: the quotient is not a number and counts as the ceiling.
    RequestProgress never;
    never.phase = RequestProgress::Phase::running;
    EXPECT_EQ(never.fraction(kT0), RequestProgress::ceiling);
    EXPECT_EQ(never.percent(kT0), 95);
}

TEST(RequestProgress, TimeoutMessageRoundsHalvesAwayFromZero)
{
    // Rounding halves to the even number would give 2 here.
    EXPECT_EQ(RequestProgress::timeoutMessage(QStringLiteral("Mac mini"), 2.5), QStringLiteral("Mac mini didn't answer in 3 s."));
    EXPECT_EQ(RequestProgress::timeoutMessage(QStringLiteral("Home"), 14.5), QStringLiteral("Home didn't answer in 15 s."));
    EXPECT_EQ(RequestProgress::timeoutMessage(QStringLiteral("Home"), 14.4), QStringLiteral("Home didn't answer in 14 s."));
    EXPECT_EQ(RequestProgress::timeoutMessage(QStringLiteral("Home"), 30), QStringLiteral("Home didn't answer in 30 s."));
    EXPECT_EQ(RequestProgress::timeoutMessage(QStringLiteral("Home"), std::numeric_limits<double>::quiet_NaN()),
        QStringLiteral("Home didn't answer in 0 s."));
}
