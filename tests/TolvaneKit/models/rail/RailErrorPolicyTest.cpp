/*
 * Checks when a run of failures puts an error text on show, and which kind of outcome each error
 * becomes. The fixture's policy is fed outcomes with a time, and record returns the text to show
 * or nullopt. State carries over from call to call, so the steps inside a test depend on their
 * order. The last test needs no policy state: it turns exceptions into outcomes and compares them.
 */
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/rail/RailErrorPolicy.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLError.h"

#include <gtest/gtest.h>

using namespace tolvane;
using Outcome = RailErrorPolicy::Outcome;

namespace {

// GoogleTest builds a new fixture for each test, so every test begins with an unused policy.
class RailErrorPolicyTest : public ::testing::Test {
protected:
    // Seconds count from `start`, not from the previous call: at(5) and then at(8) are 3 s apart.
    // The clock itself is never advanced.
    std::optional<QString> at(qint64 seconds, const Outcome& outcome)
    {
        return policy.record(outcome, start + seconds * 1000);
    }
    ManualClock clock;
    // Reads the clock while the members are being initialised, so `clock` must stay declared above
    // it.
    const qint64 start = clock.uptimeMs();
    RailErrorPolicy policy;
};

TEST_F(RailErrorPolicyTest, OrdinaryFailuresNeedTwoAttemptsAndEightSeconds)
{
    EXPECT_EQ(policy, RailErrorPolicy{});
    EXPECT_EQ(at(0, Outcome::failure("down")), std::nullopt);
    EXPECT_EQ(policy.consecutiveFailures, 1);
    EXPECT_EQ(policy.firstFailureAt, start);
    // The second failure meets the count, but only 5 of the 8 seconds have passed.
    EXPECT_EQ(at(5, Outcome::failure("down")), std::nullopt);
    // The text shown is that of the newest failure, not of the one that began the run.
    EXPECT_EQ(at(8, Outcome::failure("down 3")), "down 3") << "exactly 8 s is enough";
    // A cancellation returns the text already on show, whereas the success after it clears both
    // text and state.
    EXPECT_EQ(at(9, Outcome::cancelled()), "down 3");
    EXPECT_EQ(policy.consecutiveFailures, 3) << "a cancellation is not counted";
    EXPECT_EQ(at(10, Outcome::success()), std::nullopt);
    EXPECT_EQ(policy, RailErrorPolicy{});
    // The success ended the old run, so this failure counts as the first of a new one and the 100
    // seconds do not help it.
    EXPECT_EQ(at(100, Outcome::failure("again")), std::nullopt);
    EXPECT_EQ(policy.consecutiveFailures, 1);

    // A single failure, however late, is never shown.
    RailErrorPolicy late;
    // The hour is measured from `start`, but this policy has recorded nothing before, so its run
    // begins here.
    EXPECT_EQ(late.record(Outcome::restartFailure("x"), start + 3'600'000), std::nullopt);
}

TEST_F(RailErrorPolicyTest, RestartFailuresWaitAMinute)
{
    EXPECT_EQ(at(0, Outcome::restartFailure("restarting")), std::nullopt);
    // Two failures 59 s apart would be enough for an ordinary failure; the longer wait alone holds
    // this one back. Exactly 60 s is enough.
    EXPECT_EQ(at(59, Outcome::restartFailure("restarting")), std::nullopt);
    EXPECT_EQ(at(60, Outcome::restartFailure("restarting")), "restarting");
}

TEST_F(RailErrorPolicyTest, SignInFailuresAndTimeOutsShowAtOnce)
{
    EXPECT_EQ(at(0, Outcome::authFailure("signed out")), "signed out");
    RailErrorPolicy other;
    EXPECT_EQ(other.record(Outcome::timedOut("slow"), start), "slow");
    // A time-out shown at once still counts as a failure in the run.
    EXPECT_EQ(other.consecutiveFailures, 1);
    // A cancellation on an unused policy starts no run and leaves it equal to a new one.
    RailErrorPolicy untouched;
    EXPECT_EQ(untouched.record(Outcome::cancelled(), start), std::nullopt);
    EXPECT_EQ(untouched, RailErrorPolicy{});
}

// The newest outcome picks the waiting time, measured from the first failure of either kind. At 10
// s the restart failure still has to wait for 60, at 11 s the ordinary one is past its 8, and at
// 12 s the restart failure cannot show "d" but leaves "c" in place.
TEST_F(RailErrorPolicyTest, AMixedRunSharesItsStartAndCount)
{
    EXPECT_EQ(at(0, Outcome::failure("a")), std::nullopt);
    EXPECT_EQ(at(10, Outcome::restartFailure("b")), std::nullopt);
    EXPECT_EQ(at(11, Outcome::failure("c")), "c");
    EXPECT_EQ(at(12, Outcome::restartFailure("d")), "c") << "a failing test keeps the shown text";
}

TEST(RailErrorPolicyOutcome, ClassifiesErrors)
{
    const QString m = QStringLiteral("text");
    // An exception_ptr lets unrelated error types share one table.
    struct Case {
        const char* name;
        std::exception_ptr error;
        Outcome expected;
    };
    // For 500 and 503 the body decides: a JSON error is an ordinary failure, while an empty body
    // or an HTML page counts as a restart. The mixed case in "RESET" and "DOCTYPE HTML" checks
    // that matching ignores case. Both time-out rows expect an ordinary failure, not
    // Outcome::timedOut.
    const QList<Case> cases{
        {"401", std::make_exception_ptr(APIError::httpStatus(401, {})), Outcome::authFailure(m)},
        {"302", std::make_exception_ptr(APIError::httpStatus(302, {})), Outcome::authFailure(m)},
        {"not signed in", std::make_exception_ptr(APIError::notAuthenticated()), Outcome::authFailure(m)},
        {"503 with a message", std::make_exception_ptr(APIError::httpStatus(503, R"({"error":"busy"})")), Outcome::failure(m)},
        {"503 empty", std::make_exception_ptr(APIError::httpStatus(503, {})), Outcome::restartFailure(m)},
        {"500 html", std::make_exception_ptr(APIError::httpStatus(500, "<!DOCTYPE HTML><p>x")), Outcome::restartFailure(m)},
        {"500 json", std::make_exception_ptr(APIError::httpStatus(500, R"({"error":"bad"})")), Outcome::failure(m)},
        {"timed out", std::make_exception_ptr(APIError::transport("The request timed out.")), Outcome::failure(m)},
        {"connection reset", std::make_exception_ptr(APIError::transport("Socket: Connection RESET by peer now")), Outcome::restartFailure(m)},
        {"connection refused", std::make_exception_ptr(APIError::transport("connection refused")), Outcome::restartFailure(m)},
        {"could not connect", std::make_exception_ptr(APIError::transport("Could not connect to the server.")), Outcome::restartFailure(m)},
        {"other transport", std::make_exception_ptr(APIError::transport("TLS handshake failed")), Outcome::failure(m)},
        {"restarting", std::make_exception_ptr(APIError::serverRestarting()), Outcome::restartFailure(m)},
        {"decoding", std::make_exception_ptr(APIError::decoding("x", "y")), Outcome::failure(m)},
        {"url -1004", std::make_exception_ptr(URLError(URLError::cannotConnectToHost, "x")), Outcome::restartFailure(m)},
        {"url -1005", std::make_exception_ptr(URLError(URLError::networkConnectionLost, "x")), Outcome::restartFailure(m)},
        {"url -1001", std::make_exception_ptr(URLError(URLError::timedOut, "x")), Outcome::failure(m)},
        {"cancelled", std::make_exception_ptr(APIError::cancelled()), Outcome::cancelled()},
        {"task cancelled", std::make_exception_ptr(CancelledError()), Outcome::cancelled()},
        {"anything else", std::make_exception_ptr(std::runtime_error("boom")), Outcome::failure(m)},
    };
    for (const Case& c : cases) EXPECT_EQ(RailErrorPolicy::outcome(c.error, m), c.expected) << c.name;
}

} // namespace
