/*
 * Checks when the policy replaces its URLSession and whether a failed GET is ignored, retried
 * silently or surfaced. Background, foreground, status-zero and path events move the epoch and may
 * rotate the session; failure decisions then weigh a request's start time and attempt number
 * against those events. Times are passed in explicitly through t(), so most tests never wait or
 * move a clock.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/transport/NetworkPathMonitor.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <gtest/gtest.h>

using namespace tolvane;
using PolicyAction = ResumeNetworkPolicy::FailureAction;

namespace {

// Seconds after a fixed instant, 2027-01-15T08:00:00Z, kept to the millisecond: t(200) is 08:03:20
// and t(199.75) lies 250 ms before it.
QDateTime t(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(1'800'000'000'000) + qint64(seconds * 1000), Qt::UTC);
}

// The flags are positional. The first is set only for the cancelled case, the second for the
// time-out and status zero, and the third separates those two from each other; an HTTP failure has
// none.
const GETFailure kCancelled{true, false, true};
const GETFailure kTimeout{false, true, true};
const GETFailure kStatusZero{false, true, false};
const GETFailure kHttp{false, false, false};

// The callbacks made here capture the fixture and the policy gets the address of its clock, so a
// policy must not outlive the test that made it.
struct ResumePolicy : ::testing::Test {
    ManualClock clock;
    int made = 0;
    QList<TransportResetReason> rotations;
    bool satisfied = true;
    std::unique_ptr<ResumeNetworkPolicy> make(bool resets = false)
    {
        ResumeNetworkPolicy::Options o;
        o.sessionFactory = [this] {
            ++made;
            return new URLSession();
        };
        o.statusZeroResetEnabled = resets;
        o.pathSatisfied = [this] { return satisfied; };
        o.onSessionRotated = [this](TransportResetReason r) { rotations.append(r); };
        o.clock = &clock;
        return std::make_unique<ResumeNetworkPolicy>(o);
    }
};

} // namespace

TEST_F(ResumePolicy, WithoutLifecycleCallsNothingIsRetriedAndEpochsStayZero)
{
    auto p = make();
    EXPECT_FALSE(p->spannedBackground(t(0), 0, t(5)));
    EXPECT_FALSE(p->appResumedAtISO(t(0)));
    EXPECT_FALSE(p->consumeForegroundRefreshRequest());
    // With no resume to blame, even a first attempt is not retried: a cancelled request is dropped
    // and every other failure is shown.
    EXPECT_EQ(p->failureAction(kCancelled, t(0), 1, t(1)), PolicyAction::ignore);
    EXPECT_EQ(p->failureAction(kTimeout, t(0), 1, t(1)), PolicyAction::surface);
    EXPECT_EQ(p->failureAction(kStatusZero, t(0), 1, t(1)), PolicyAction::surface);
    EXPECT_EQ(p->failureAction(kHttp, t(0), 1, t(1)), PolicyAction::surface);
    EXPECT_FALSE(p->recordStatusZeroGETFailure(kStatusZero, false, t(1)));
    EXPECT_EQ(p->currentEpoch(), 0);
    EXPECT_EQ(p->currentBackgroundEpoch(), 0);
}

TEST_F(ResumePolicy, LifecycleMovesEpochsAndRefreshRequests)
{
    auto p = make();
    p->didEnterBackground(t(100));
    EXPECT_EQ(p->currentEpoch(), 1);
    EXPECT_EQ(p->currentBackgroundEpoch(), 1);
    EXPECT_FALSE(p->consumeForegroundRefreshRequest());
    EXPECT_EQ(p->failureAction(kHttp, t(99), 1, t(101)), PolicyAction::surface);
    EXPECT_EQ(p->failureAction(kTimeout, t(99), 1, t(101)), PolicyAction::ignore); // in the background
    // Both times lie before the background entry at t(100), so only the request's epoch 0 against
    // the current 1 can give true.
    EXPECT_TRUE(p->spannedBackground(t(90), 0, t(95)));                      // epoch moved
    URLSession* before = p->session();
    p->willEnterForeground(t(200));
    EXPECT_NE(p->session(), before);
    // Three factory calls match the three epochs, 0, 1 and 2.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(p->currentEpoch(), 2);
    EXPECT_TRUE(p->consumeForegroundRefreshRequest());
    // Reading the request clears it, so one resume leads to one refresh.
    EXPECT_FALSE(p->consumeForegroundRefreshRequest());
    // Resume stamp window: 0.25 s before to 10 s after.
    EXPECT_TRUE(p->appResumedAtISO(t(199.75)));
    EXPECT_FALSE(p->appResumedAtISO(t(199.7)));
    EXPECT_FALSE(p->appResumedAtISO(t(210.5)));
    // The stamp is the moment of the resume, t(200), and not the t(201) asked about: 200 s after
    // 08:00:00 is 08:03:20.
    EXPECT_EQ(p->appResumedAtISO(t(201)), QString("2027-01-15T08:03:20Z"));
    // Failure actions after a resume.
    EXPECT_EQ(p->failureAction(kTimeout, t(203), 1, t(230)), PolicyAction::retrySilently);
    // Only the first attempt earns a silent retry; the same failure on attempt 2 is surfaced.
    EXPECT_EQ(p->failureAction(kTimeout, t(203), 2, t(230)), PolicyAction::surface);
    EXPECT_EQ(p->failureAction(kCancelled, t(203), 2, t(230)), PolicyAction::ignore);
    EXPECT_EQ(p->failureAction(kTimeout, t(150), 1, t(230)), PolicyAction::surface);
    // Differs from the line above only in when the request failed: 5 s after the resume it is
    // retried, 30 s after it is surfaced.
    EXPECT_EQ(p->failureAction(kTimeout, t(150), 1, t(205)), PolicyAction::retrySilently);
    EXPECT_EQ(p->failureAction(kTimeout, t(90), 1, t(300)), PolicyAction::retrySilently); // spanned the background
    EXPECT_TRUE(p->spannedSuspension(t(150), t(250)));
}

// A rotation while a GET still uses the old session only retires it, so the running request is not
// cut off. Ending the last borrow invalidates it.
TEST_F(ResumePolicy, BorrowedSessionsRetireUntilTheirLastBorrowEnds)
{
    auto p = make();
    auto borrow = p->borrowGETSession();
    QPointer<URLSession> old = borrow->session();
    p->willEnterForeground(t(10));
    EXPECT_EQ(p->retiredCount(), 1);
    EXPECT_FALSE(old->isInvalidated());
    borrow->end();
    // Ending a borrow twice must count once, or the number of borrows would go wrong for other
    // users of the session.
    borrow->end();
    // Reads through the QPointer, which is null once the object is deleted, so the session must
    // still exist right after it is invalidated.
    EXPECT_TRUE(old->isInvalidated());
    EXPECT_EQ(p->retiredCount(), 0);
    EXPECT_EQ(p->borrowCount(old), 0);
}

TEST_F(ResumePolicy, StatusZeroFailuresResetTheSessionWithinTheWindowAndCooldown)
{
    auto p = make(true);
    EXPECT_FALSE(p->recordStatusZeroGETFailure(kStatusZero, false, t(0)));
    // The second failure comes exactly 20 s after the first, which still counts as inside the
    // window, and triggers the reset.
    EXPECT_TRUE(p->recordStatusZeroGETFailure(kStatusZero, false, t(20)));
    EXPECT_EQ(rotations, QList<TransportResetReason>{TransportResetReason::status0Twice});
    EXPECT_EQ(p->currentEpoch(), 1);
    EXPECT_FALSE(p->recordStatusZeroGETFailure(kStatusZero, false, t(25))); // cooldown: not even recorded
    // Only 6 s after the failure at t(25), so a reset here would mean that failure had been
    // recorded during the cooldown.
    EXPECT_FALSE(p->recordStatusZeroGETFailure(kStatusZero, false, t(31)));
    EXPECT_FALSE(p->recordStatusZeroGETFailure(kStatusZero, false, t(51.5)));  // 20.5 s apart
    // Just after a reset, a first-attempt failure retries silently.
    EXPECT_EQ(p->failureAction(kStatusZero, t(19), 1, t(21)), PolicyAction::retrySilently);
    // The request began before the reset at t(20) in both cases; failing 1 s after it is retried,
    // 2.5 s after it is not.
    EXPECT_EQ(p->failureAction(kStatusZero, t(19), 1, t(22.5)), PolicyAction::surface);
    satisfied = false;
    // This is 8.5 s after the failure at t(51.5), well inside the window, so the missing path is
    // what holds the reset back.
    EXPECT_FALSE(p->recordStatusZeroGETFailure(kStatusZero, false, t(60)));
    satisfied = true;
    EXPECT_FALSE(p->recordStatusZeroGETFailure(kStatusZero, true, t(61)));
    // The cooldown is shared by all reasons: 5 s after the status-zero reset, a path change is
    // refused too.
    EXPECT_FALSE(p->rotateSessionForTransportReset(TransportResetReason::pathChange, t(25)));
}

TEST_F(ResumePolicy, PathChangesResetTheSession)
{
    // Declared before the policy that observes it, so it is destroyed after the policy.
    NetworkPathMonitor monitor;
    ResumeNetworkPolicy::Options o;
    o.sessionFactory = [] { return new URLSession(); };
    o.observeNetworkPath = true;
    o.pathMonitor = &monitor;
    o.pathSatisfied = [] { return true; };
    o.onSessionRotated = [this](TransportResetReason r) { rotations.append(r); };
    o.clock = &clock;
    ResumeNetworkPolicy p(o);
    const NetworkPathSnapshot wifi{true, {NetworkInterfaceKind::wifi}};
    monitor.report(wifi); // primes only
    EXPECT_TRUE(rotations.isEmpty());
    EXPECT_FALSE(p.handleNetworkPathUpdate(wifi, clock.now()));
    // Losing the path resets nothing; the reset comes when the path returns, even with the same
    // interface.
    EXPECT_FALSE(p.handleNetworkPathUpdate(NetworkPathSnapshot{false, {}}, clock.now()));
    EXPECT_TRUE(p.handleNetworkPathUpdate(wifi, clock.now()));
    EXPECT_EQ(rotations.last(), TransportResetReason::pathChange);
    // Moves past the cooldown begun by the reset above, which would otherwise refuse the next one.
    clock.advance(11'000);
    // Wi-Fi stays and an interface of kind other joins it, which is reported as a VPN change and
    // not a path change.
    EXPECT_TRUE(p.handleNetworkPathUpdate(NetworkPathSnapshot{true, {NetworkInterfaceKind::wifi, NetworkInterfaceKind::other}}, clock.now()));
    EXPECT_EQ(rotations.last(), TransportResetReason::vpnChange);
    EXPECT_EQ(toString(TransportResetReason::status0Twice), "status0_twice");
    EXPECT_EQ(transportResetReasonFromString("vpn_change"), TransportResetReason::vpnChange);
    EXPECT_FALSE(transportResetReasonFromString("nope"));
}

// Compares elapsed wall time with elapsed uptime in milliseconds. A gap of 3 s counts as sleep and
// 1.5 s does not; without uptime readings or lifecycle events there is no evidence, so the answer
// is false.
TEST_F(ResumePolicy, SleepDuringARequestIsSeenFromTheUptimeGap)
{
    auto p = make();
    EXPECT_FALSE(p->spannedSuspension(t(0), t(10), std::nullopt, std::nullopt));
    EXPECT_TRUE(p->spannedSuspension(t(0), t(10), 1000, 8000));   // 10 s wall, 7 s uptime
    EXPECT_FALSE(p->spannedSuspension(t(0), t(10), 1000, 9500));  // 1.5 s gap
}
