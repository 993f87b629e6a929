// The demo fleet's lifecycle routes behind the fleet's sign-in: the Windows
// machine in the machine list, its CLI that cannot be launched yet, and a
// hand-off job that passes both stages before it finishes.
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

using homesim::DemoFleet;

// Sends HTTP requests to the demo fleet with and without a session and checks the status codes and
// JSON fields that come back. Calls through get and send carry no sign-in and must end in 401,
// while signedIn reaches the routes themselves. The hand-off case depends on order: the job is
// posted first, then polls with no pause between them have to walk it through its stages, so the
// number of polls is part of what is checked.
class LaunchLifecycleDemoTest : public DemoFleetTest {
};

TEST_F(LaunchLifecycleDemoTest, RoutesNeedTheSignIn)
{
    for (const char* path : {"/api/home/clis?machine=server", "/api/home/handoff/status?requestId=x",
                             "/api/home/tail?machine=server&cli=claude&id=s-api-rate"})
        EXPECT_EQ(get(QString::fromLatin1(path)).status, 401) << path;
    EXPECT_EQ(send("POST", "/api/home/kill", "{}", {{"Content-Type", "application/json"}}).status, 401);
}

TEST_F(LaunchLifecycleDemoTest, TheWindowsMachineIsListedWithACLIThatWaits)
{
    const QJsonArray machines = signedIn("GET", "/api/home/machines").json().toObject().value("machines").toArray();
    const QJsonArray health = signedIn("GET", "/api/home/health").json().toObject().value("machines").toArray();
    // An assertion, because the checks below compare the last entry of both lists and mean nothing
    // if the lists differ in length.
    ASSERT_EQ(machines.size(), health.size());
    EXPECT_EQ(machines.last().toObject().value("os"), QJsonValue("windows"));
    EXPECT_EQ(machines.last().toObject().value("disconnected"), QJsonValue(false));
    EXPECT_EQ(health.last().toObject().value("machine"), machines.last().toObject().value("id"));

    const QJsonArray clis = signedIn("GET", "/api/home/clis?machine=win-lab").json().toObject().value("clis").toArray();
    int waiting = 0;
    for (const QJsonValue& c : clis) {
        const QJsonObject o = c.toObject();
        // Comparing with QJsonValue(false) counts only a launchable key that is present and false.
        // A toBool() here would also count CLIs that leave the key out.
        if (o.value("available").toBool() && o.value("launchable") == QJsonValue(false)) ++waiting;
    }
    EXPECT_EQ(waiting, 1);
}

TEST_F(LaunchLifecycleDemoTest, AHandoffJobPassesBothStagesAndTheSameIdIsOneJob)
{
    const QJsonObject request{{"machine", "server"}, {"sourceCli", "claude"}, {"sourceId", "s-api-rate"},
                              {"targetCli", "codex"}, {"requestId", "0f8b6a52-3c1d-4e2f-9a7b-1c2d3e4f5a6b"}, {"async", true}};
    const Reply posted = signedIn("POST", "/api/home/handoff", request);
    EXPECT_EQ(posted.status, 202);
    EXPECT_EQ(signedIn("POST", "/api/home/handoff", request).status, 202) << "the same id again is the same job";

    QStringList stages;
    Reply last;
    // Six polls cap the loop at two more than the four expected, so a job that never finishes
    // fails the stage comparison instead of hanging the test. The stage is appended before the
    // break, which is how the final "done" gets into the list.
    for (int i = 0; i < 6; ++i) {
        // The id was posted in lower case and is asked for in upper case, so the lookup has to
        // ignore case.
        last = signedIn("GET", "/api/home/handoff/status?requestId=0F8B6A52-3C1D-4E2F-9A7B-1C2D3E4F5A6B");
        const QJsonObject o = last.json().toObject();
        stages.append(o.value("stage").toString());
        if (o.value("pending") != QJsonValue(true)) break;
        EXPECT_EQ(last.status, 202);
    }
    EXPECT_EQ(stages, (QStringList{"preparing_source", "creating_target", "creating_target", "done"}));
    EXPECT_EQ(last.status, 200);
    EXPECT_EQ(last.json().toObject().value("target").toObject().value("cli"), QJsonValue("codex"));

    // An id that was never posted still gets a JSON answer: a failed stage, marked as one the
    // client may retry.
    const QJsonObject unknown = signedIn("GET", "/api/home/handoff/status?requestId=8a7b6c5d-4e3f-4a1b-9c8d-7e6f5a4b3c2d").json().toObject();
    EXPECT_EQ(unknown.value("ok"), QJsonValue(false));
    EXPECT_EQ(unknown.value("retrySafe"), QJsonValue(true));
    EXPECT_EQ(unknown.value("stage"), QJsonValue("failed"));
}

} // namespace
} // namespace tolvane::test
