// The self-test run: a test followed from pending to its outcome at 2 s
// reads on the clock, "never tested", failures with their texts and one
// report each, stop, and a poll that brings an identical report.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/harness/HarnessTestRun.h"
#include "homesim/demo/HarnessManageDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

class HarnessTestRunTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // The wrapper hands each handler back unchanged, so the routes ask for no sign-in.
        homesim::installHarnessManageDemo(server(), [](homesim::HomeServer::Handler h) { return h; },
                                          std::make_shared<homesim::HarnessDemoState>());
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
    }
    void TearDown() override
    {
        // The outbox holds a client for the server of the base fixture, so it goes first.
        errors.reset();
        test::HomesimTest::TearDown();
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // The run gets raw pointers to the clock and the outbox and must not outlive the fixture's
    // members.
    std::unique_ptr<HarnessTestRun> makeRun(const QString& id = "crush")
    {
        return std::make_unique<HarnessTestRun>(HarnessManageAPI(client()), id, &clock, errors.get());
    }
    // Filtered by path alone, not by method, so callers compare a count before and after rather
    // than rely on its value.
    int reads() { return server().requestsTo("/api/home/harnesses/test").size(); }
    /// Moves the clock one poll on and waits for the read it starts.
    void nextPoll(HarnessTestRun&)
    {
        // Advancing before the run sleeps would wake nothing, and the poll would then wait for
        // time that has already passed.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
        const int before = reads();
        clock.advance(HarnessTestRun::pollMs);
        // Only shows that the request arrived. The run may not have taken in the answer yet, so
        // callers wait for its effect themselves.
        ASSERT_TRUE(test::waitUntil([&] { return reads() > before; }));
    }
    QStringList reportDetails()
    {
        QStringList out;
        for (const auto& r : server().requestsTo("/api/app-log")) {
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            out.append(o.value("kind").toString() + ": " + o.value("detail").toString());
        }
        return out;
    }

    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> errors;
};

} // namespace

TEST_F(HarnessTestRunTest, FollowsATestFromPendingToItsOutcome)
{
    auto run = makeRun();
    // Having no test on record is a successful read: loaded() turns true while report() stays
    // empty and no polling starts.
    test::runTask(run->read("server"));
    EXPECT_TRUE(run->loaded());
    EXPECT_FALSE(run->report()) << "never tested there";
    EXPECT_FALSE(run->polling());

    test::runTask(run->start("server"));
    ASSERT_TRUE(run->report());
    EXPECT_TRUE(run->running());
    EXPECT_EQ(run->report()->steps.first().status, "pending");
    // Pending for three reads, then the outcome; one read every 2 s.
    for (int i = 0; i < 3; ++i) {
        nextPoll(*run);
        // A new sleeper means the answer was handled and the next poll is set; if the run has
        // ended there is none to wait for, so that counts as done too.
        ASSERT_TRUE(test::waitUntil([&] { return run->report() && (run->running() ? clock.pendingSleepers() > 0 : true); }));
        EXPECT_TRUE(run->running()) << i;
    }
    // The fourth poll after the start brings the outcome.
    nextPoll(*run);
    ASSERT_TRUE(test::waitUntil([&] { return !run->running(); }));
    QStringList statuses;
    for (const auto& s : run->report()->steps) statuses.append(s.status);
    // A failed step does not end the test: a pass and a skip still follow the fail.
    EXPECT_EQ(statuses, (QStringList{"pass", "pass", "fail", "pass", "skip"})) << "Crush signs in with a browser link";
    EXPECT_TRUE(run->report()->finishedAt);
    EXPECT_FALSE(run->polling());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(HarnessTestRunTest, FailuresSayWhatFailedOnce)
{
    auto run = makeRun();
    server().script("GET", "/api/home/harnesses/test", SimResponse::text("Service unavailable", 503));
    test::runTask(run->read("server"));
    EXPECT_EQ(run->error(), QString("Could not read the test: Tolvane is not answering. Your last view is kept."));
    // True after a failed read as well, so loaded() means an attempt has finished, not that a
    // report exists.
    EXPECT_TRUE(run->loaded());
    EXPECT_FALSE(run->polling()) << "no report that runs: nothing to follow";

    // The server's own error text follows the prefix here, whereas the 503 above gets a general
    // sentence.
    server().script("POST", "/api/home/harnesses/test", SimResponse::json(QJsonObject{{"error", "The machine is offline."}}, 409));
    test::runTask(run->start("server"));
    EXPECT_EQ(run->error(), QString("Could not start the test: The machine is offline."));
    // No flush is called, so the outbox has to send by itself. Waiting for both reports before
    // comparing keeps the check independent of delivery time.
    ASSERT_TRUE(test::waitUntil([&] { return reportDetails().size() == 2; }));
    EXPECT_EQ(reportDetails(), (QStringList{"cli_connections_test_error: Could not read the test: Tolvane is not answering. Your last view is kept.",
                                            "cli_connections_test_error: Could not start the test: The machine is offline."}));
}

TEST_F(HarnessTestRunTest, AFailedReadWhileRunningKeepsFollowing)
{
    auto run = makeRun();
    test::runTask(run->start("server"));
    ASSERT_TRUE(run->running());
    // Scripted after start(), so the failure hits the first poll and not the start itself.
    server().script("GET", "/api/home/harnesses/test", SimResponse::text("Service unavailable", 503));
    nextPoll(*run);
    ASSERT_TRUE(test::waitUntil([&] { return run->error().has_value(); }));
    EXPECT_TRUE(run->running()) << "the earlier report stays";
    // The loop must set its next sleep despite the error, or a single bad answer would leave the
    // test looking as if it ran forever.
    EXPECT_TRUE(test::waitUntil([&] { return run->polling() && clock.pendingSleepers() > 0; }));
    nextPoll(*run);
    ASSERT_TRUE(test::waitUntil([&] { return !run->error(); })) << "the next read that works clears it";

    // Stop while a poll waits: nothing more is read.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    run->stop();
    const int before = reads();
    // Three intervals at once, so a poll that survived stop() would certainly fall due.
    clock.advance(HarnessTestRun::pollMs * 3);
    // Lets a woken loop run and send its request; without this an unchanged count would prove
    // little.
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), before);
}

TEST_F(HarnessTestRunTest, AnIdenticalReportNotifiesNoOne)
{
    // With running false no polling starts, so the two explicit reads are the only ones the test
    // makes.
    QJsonObject envelope{{"report", QJsonObject{{"id", "crush"}, {"machine", "server"}, {"running", false}, {"steps", QJsonArray{}}}}};
    server().script("GET", "/api/home/harnesses/test", SimResponse::json(envelope), -1);
    auto run = makeRun();
    test::runTask(run->read("server"));
    // Attached after the first read, which brings a new report and is not what is measured; only
    // the repeat must stay silent.
    QSignalSpy changed(run.get(), &HarnessTestRun::changed);
    test::runTask(run->read("server"));
    EXPECT_EQ(changed.count(), 0);
}
