// The demo fleet's CLI updates routes: latest versions, a targeted update
// that shows its new version in the sign-in matrix, the schedule and its
// run-now answers, the subscription sign-in to its end, and bodies of the
// wrong shape refused.
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Walks the update, schedule and subscription routes as a client would: start something, poll it
// by the id in the reply, then confirm the result through a separate route such as the matrix or
// the status. Progress is checked by the order of reads, so the number of GETs in a test is part
// of what it checks. matrixVersion() gives the independent look at installed versions before and
// after an update.
class CLIUpdatesDemoTest : public test::DemoFleetTest {
protected:
    // Fetches the matrix anew on each call and returns the version of the first cell matching both
    // machine and CLI. With no match it returns an empty string, so a comparison with a real
    // version fails cleanly.
    QString matrixVersion(const QString& machine, const QString& cli)
    {
        for (const QJsonValue& v : signedIn("GET", "/api/home/harnesses?progress=1").json().toObject().value("cells").toArray())
            if (v["machine"].toString() == machine && v["cli"].toString() == cli) return v["version"].toString();
        return {};
    }
};

TEST_F(CLIUpdatesDemoTest, ATargetedUpdateRunsThenShowsInTheMatrix)
{
    const QJsonObject latest = signedIn("GET", "/api/home/harnesses/latest").json().toObject();
    EXPECT_EQ(latest["clis"]["codex"]["latest"].toString(), "0.62.0");
    EXPECT_EQ(latest["clis"]["gemini"]["status"].toString(), "unknown");
    // The starting point for the update: 0.61.0 is installed while 0.62.0 is the latest, so the
    // later change in the matrix can only be seen if the update took effect.
    EXPECT_EQ(matrixVersion("workstation", "codex"), "0.61.0");

    const QJsonObject started = signedIn("POST", "/api/home/update", QJsonObject{{"machines", QJsonArray{"workstation"}}, {"clis", QJsonArray{"codex"}}})
                                    .json()["operation"].toObject();
    EXPECT_EQ(started["state"].toString(), "running");
    const QString id = started["id"].toString();
    // The first poll still says "running" and the second says "complete"; a further GET placed
    // between them would upset these expectations.
    EXPECT_EQ(signedIn("GET", "/api/home/update?id=" + id).json()["operation"]["state"].toString(), "running");
    const QJsonObject done = signedIn("GET", "/api/home/update?id=" + id).json()["operation"].toObject();
    EXPECT_EQ(done["state"].toString(), "complete");
    // One machine and one CLI were asked for, so index 0 is the right entry in both arrays.
    const QJsonObject result = done["machines"][0]["results"][0].toObject();
    EXPECT_EQ(result["status"].toString(), "updated");
    EXPECT_EQ(result["after"].toString(), "0.62.0");
    EXPECT_EQ(matrixVersion("workstation", "codex"), "0.62.0");
    // Valid JSON, but an array where the route wants an object.
    EXPECT_EQ(signedIn("POST", "/api/home/update", QByteArray("[]")).status, 400);
}

TEST_F(CLIUpdatesDemoTest, TheScheduleFollowsTheSavedSettingAndRunNowAnswersInTurn)
{
    QJsonObject schedule = signedIn("GET", "/api/home/update/schedule").json().toObject();
    EXPECT_FALSE(schedule["enabled"].toBool());
    EXPECT_EQ(schedule["lastRun"].toObject()["summary"].toString(), "3 updated, 2 failed");
    const QString operation = schedule["lastRun"].toObject()["operationId"].toString();
    // The last run's id can be looked up through the ordinary update route, and its state matches
    // the summary: two failures make it complete_with_errors.
    EXPECT_EQ(signedIn("GET", "/api/home/update?id=" + operation).json()["operation"]["state"].toString(), "complete_with_errors");
    // The setting is saved through the general CLI settings route, and the schedule route must
    // then report it. ASSERT stops here on failure, since the reads below would mean nothing
    // without the save.
    ASSERT_EQ(signedIn("PUT", "/api/cli-settings", QJsonObject{{"cliAutoUpdate", QJsonObject{{"enabled", true}, {"hour", 6}}}}).status, 200);
    schedule = signedIn("GET", "/api/home/update/schedule").json().toObject();
    EXPECT_TRUE(schedule["enabled"].toBool());
    EXPECT_EQ(schedule["hour"].toInt(), 6);
    // Three equal requests get three different answers: a new run, the same run reused, then a
    // 409. Their order is what is being tested.
    EXPECT_FALSE(signedIn("POST", "/api/home/update/schedule/run-now", QByteArray("{}")).json()["reused"].toBool());
    EXPECT_TRUE(signedIn("POST", "/api/home/update/schedule/run-now", QByteArray("{}")).json()["reused"].toBool());
    EXPECT_EQ(signedIn("POST", "/api/home/update/schedule/run-now", QByteArray("{}")).status, 409);
}

TEST_F(CLIUpdatesDemoTest, ASubscriptionSignInWaitsTwoReadsAndAnotherProviderIsRefused)
{
    // Server starts signed out and workstation signed in, so the signed-in server further down can
    // be put down to the login made here.
    EXPECT_FALSE(signedIn("GET", "/api/home/tolvane-subscriptions/status?machine=server").json()["providers"][0]["signedIn"].toBool());
    EXPECT_TRUE(signedIn("GET", "/api/home/tolvane-subscriptions/status?machine=workstation").json()["providers"][0]["signedIn"].toBool());
    const QJsonObject login =
        signedIn("POST", "/api/home/tolvane-subscriptions/login", QJsonObject{{"machine", "server"}, {"provider", "openai-codex"}}).json().toObject();
    const QString path = "/api/home/tolvane-subscriptions/login/" + login["loginId"].toString();
    EXPECT_EQ(signedIn("GET", path).json()["state"].toString(), "waiting");
    EXPECT_EQ(signedIn("GET", path).json()["state"].toString(), "signed_in");
    EXPECT_TRUE(signedIn("GET", "/api/home/tolvane-subscriptions/status?machine=server").json()["providers"][0]["signedIn"].toBool());
    const Reply refused = signedIn("POST", "/api/home/tolvane-subscriptions/login", QJsonObject{{"machine", "server"}, {"provider", "other"}});
    EXPECT_EQ(refused.status, 400);
    // Clients can tell this refusal from other 400 answers by its code.
    EXPECT_EQ(refused.json()["code"].toString(), "unknown_provider");

    const QJsonObject expiring =
        signedIn("POST", "/api/home/tolvane-subscriptions/login", QJsonObject{{"machine", "studio-mac"}, {"provider", "openai-codex"}}).json().toObject();
    const QString expiringPath = "/api/home/tolvane-subscriptions/login/" + expiring["loginId"].toString();
    // The reply is dropped on purpose: this is the first of the two reads, and the end state is
    // expected on the second, as with the server's login above.
    signedIn("GET", expiringPath);
    EXPECT_EQ(signedIn("GET", expiringPath).json()["state"].toString(), "expired");
}

} // namespace
} // namespace tolvane
