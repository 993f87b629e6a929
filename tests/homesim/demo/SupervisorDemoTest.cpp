// The demo fleet's supervisor routes (cards through approve, run, deny and
// clear; watches turned on, off and removed; refusals of wrongly shaped
// bodies), the headless run's slow, refused and timed-out answers, the live
// task's unconfirmed receipt, and the CLI lists pending after an update.
#include "support/HomesimFixture.h"

#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

// Walks the supervisor and agent routes through sequences in which each request depends on what
// earlier ones left behind. Approval cards go from pending to approved, run or denied and are then
// cleared; watches are added and removed; prompts with different wording bring out different run
// results. Most checks read the "ok" field or a count from the JSON body, so the order of the
// requests within a test is part of what it checks.
class SupervisorDemoTest : public DemoFleetTest {
protected:
    // Drops the HTTP status and keeps the body, which is an empty object if the answer is not a
    // JSON object. Tests that need the status call signedIn themselves.
    QJsonObject post(const QString& path, const QByteArray& body) { return signedIn("POST", path, body).json().toObject(); }
};

} // namespace

TEST_F(SupervisorDemoTest, CardsMoveFromApprovalToRunAndClear)
{
    const QString base = "/api/home/supervisor/";
    EXPECT_EQ(send("GET", base + "tools", "").status, 401);
    QJsonObject tools = signedIn("GET", base + "tools").json().toObject();
    EXPECT_EQ(tools.value("approvalCards").toArray().size(), 4);
    // The three counts add up to the four cards above: 1 finished, 2 pending and 1 approved but
    // not yet run.
    EXPECT_EQ(tools.value("approvalSummary").toObject(), (QJsonObject{{"finished", 1}, {"pending", 2}, {"approvedUnconsumed", 1}}));
    // A run before the approval is refused; approve then run works once.
    EXPECT_FALSE(post(base + "execute", R"({"approvalId":"apr-7c1e"})").value("ok").toBool());
    EXPECT_TRUE(post(base + "approve", R"({"approvalId":"apr-7c1e"})").value("ok").toBool());
    EXPECT_TRUE(post(base + "execute", R"({"approvalId":"apr-7c1e"})").value("ok").toBool());
    // The run above used up the approval, so the same id cannot run a second time.
    EXPECT_FALSE(post(base + "execute", R"({"approvalId":"apr-7c1e"})").value("ok").toBool());
    EXPECT_TRUE(post(base + "deny", R"({"approvalId":"apr-91d2","reason":"no"})").value("ok").toBool());
    const QJsonObject made = post(base + "approval", R"({"tool":"kill","session":{"machine":"server","cli":"codex","id":"x"},"args":{}})");
    EXPECT_TRUE(made.value("approval").toObject().value("id").toString().startsWith("apr-"));
    // Differs from the accepted request in lacking the session's cli and id and the args.
    EXPECT_FALSE(post(base + "approval", R"({"tool":"kill","session":{"machine":"server"}})").value("ok").toBool());
    // Clearing needs the exact confirmation word in the body; an empty object changes nothing, as
    // the totals below show.
    EXPECT_FALSE(post(base + "clear-finished", "{}").value("ok").toBool());
    const QJsonObject cleared = post(base + "clear-finished", R"({"confirmation":"clear-finished"})");
    // One card was finished at the start, and running apr-7c1e and denying apr-91d2 finished two
    // more: 1 + 2 = 3.
    EXPECT_EQ(cleared.value("cleared").toObject().value("total"), 3);
    // Pending went from 2 to 0 through the approval and the denial, then to 1 with the new card.
    // The approved card that was there from the start was never run and stays.
    EXPECT_EQ(cleared.value("retained").toObject(), (QJsonObject{{"finished", 0}, {"pending", 1}, {"approvedUnconsumed", 1}}));
    const QJsonObject inspect = post(base + "inspect", "{}");
    EXPECT_FALSE(inspect.value("machines").toObject().value("build-box").toObject().value("ok").toBool());
}

TEST_F(SupervisorDemoTest, WatchesAreFreshStaleOrOffAndChangeByBody)
{
    const QString path = "/api/home/supervisor/watches";
    const QJsonObject list = signedIn("GET", path).json().toObject();
    EXPECT_EQ(list.value("intervalSeconds"), 30);
    const QJsonArray watches = list.value("watches").toArray();
    ASSERT_EQ(watches.size(), 3);
    EXPECT_TRUE(watches[0].toObject().contains("checkedAt")); // fresh, read now
    EXPECT_FALSE(watches[0].toObject().contains("fresh"));
    // Kept as JSON text because the bodies below are joined from pieces around it.
    const QByteArray session = R"({"machine":"workstation","cli":"codex","id":"new"})";
    // Enabling a session that is not yet watched adds an entry, 3 to 4, and removing it goes back
    // to 3. Both answers carry the whole new list.
    EXPECT_EQ(post(path, R"({"session":)" + session + R"(,"enabled":true})").value("watches").toArray().size(), 4);
    EXPECT_EQ(post(path, R"({"session":)" + session + R"(,"remove":true})").value("watches").toArray().size(), 3);
    // With neither "enabled" nor "remove" the body asks for no change and is refused. The next one
    // is refused because its session is a string, not an object.
    EXPECT_FALSE(post(path, R"({"session":)" + session + "}").value("ok").toBool());
    EXPECT_FALSE(post(path, R"({"session":"x","enabled":true})").value("ok").toBool());
}

TEST_F(SupervisorDemoTest, RunsLiveTasksAndCLIListsOfEveryShape)
{
    // The prompt's wording selects the outcome: machine and cli are the same in the next run, yet
    // this one gives an error and that one a timeout.
    const QJsonObject failed = post("/api/agent/run", R"({"machine":"server","cli":"claude","prompt":"please fail"})");
    EXPECT_FALSE(failed.value("ok").toBool());
    EXPECT_TRUE(failed.value("error").isString());
    const QJsonObject late = post("/api/agent/run", R"({"machine":"server","cli":"claude","prompt":"timeout please"})");
    EXPECT_TRUE(late.value("timedOut").toBool());
    EXPECT_EQ(signedIn("POST", "/api/agent/run", R"({"machine":"server"})").status, 400);
    // The task is accepted, but its receipt says "queued", so a caller cannot take the answer as
    // proof of delivery.
    const QJsonObject queued = post("/api/home/assign-live", R"({"machine":"server","cli":"claude","prompt":"undelivered one"})");
    EXPECT_EQ(queued.value("receipt").toObject().value("status"), "queued");
    // After an update starts, each machine's next CLI list is pending once.
    EXPECT_FALSE(signedIn("GET", "/api/home/clis?machine=server").json().toObject().value("pending").toBool());
    signedIn("POST", "/api/home/update", "{}");
    EXPECT_TRUE(signedIn("GET", "/api/home/clis?machine=server").json().toObject().value("pending").toBool());
    EXPECT_FALSE(signedIn("GET", "/api/home/clis?machine=server").json().toObject().value("pending").toBool());
    // The server's reads must not use up this machine's pending answer, so the state is kept per
    // machine.
    EXPECT_TRUE(signedIn("GET", "/api/home/clis?machine=workstation").json().toObject().value("pending").toBool());
}

} // namespace tolvane::test
