// The demo's account profile: a PUT applies the fields it names (and never
// takes a revision), the demo's switch makes the next saves fail with nothing
// changed, a held read answers when another device changes the profile; the
// Xcode Cloud demo's check and fill.
#include "support/HomesimFixture.h"

#include "tests/support/DemoFleetTest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

namespace tolvane::test {
namespace {

// Talks to the demo home server over its HTTP routes: the homesim routes set up how it will
// behave, and the ordinary home routes then show the effect. signedIn() sends a request as the
// signed-in user and send() without signing in, which some homesim routes accept and others
// refuse. Revisions are read first and compared by difference, so the starting numbers do not
// matter. Many scripted effects are used up by the requests that follow, so the order and number
// of requests within a test are part of what it checks.
class AccountProfileDemoTest : public DemoFleetTest {
};

} // namespace

TEST_F(AccountProfileDemoTest, FailingSavesChangeNothingUntilTheyAreUsedUp)
{
    EXPECT_EQ(send("POST", "/api/homesim/account-profile/fail-saves", R"({"times":1})").status, 401);
    // Asks the server again on each call, so every comparison uses its current state and not an
    // earlier copy.
    const auto profile = [&] { return signedIn("GET", "/api/home/account-profile").json().toObject().value("profile").toObject(); };
    const qint64 revision = profile().value("revision").toInteger();
    EXPECT_EQ(signedIn("POST", "/api/homesim/account-profile/fail-saves", R"({"times":"two"})").status, 400);
    ASSERT_EQ(signedIn("POST", "/api/homesim/account-profile/fail-saves", R"({"times":2})").status, 200);
    const QByteArray queue = R"({"sendWhileWorking":"queue"})";
    const QByteArray withRevision = QByteArray(R"({"revision":)") + QByteArray::number(revision) + R"(,"sendWhileWorking":"queue"})";
    // Refused for naming a revision, and this does not use up one of the two failures: two 503
    // answers still follow before the save that works.
    EXPECT_EQ(signedIn("PUT", "/api/home/account-profile", withRevision).status, 400);
    EXPECT_EQ(signedIn("PUT", "/api/home/account-profile", queue).status, 503);
    EXPECT_EQ(signedIn("PUT", "/api/home/account-profile", queue).status, 503);
    EXPECT_FALSE(profile().contains("sendWhileWorking"));
    // Failed saves leave the revision alone; the one good save below raises it by exactly 1.
    EXPECT_EQ(profile().value("revision").toInteger(), revision);
    const auto saved = signedIn("PUT", "/api/home/account-profile", queue);
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(profile().value("sendWhileWorking"), "queue");
    EXPECT_EQ(profile().value("revision").toInteger(), revision + 1);
}

TEST_F(AccountProfileDemoTest, AHeldReadAnswersWhenAnotherDeviceChangesTheProfile)
{
    const QJsonObject first = signedIn("GET", "/api/home/account-profile").json().toObject();
    const qint64 revision = first.value("profile").toObject().value("revision").toInteger();
    // The machines have a revision of their own, apart from the profile's, and a read can wait on
    // both.
    const qint64 machines = first.value("machineRevision").toInteger();
    // Something newer than asked: at once; machines only: never held.
    EXPECT_EQ(signedIn("GET", QStringLiteral("/api/home/account-profile?after=%1&wait=1").arg(revision - 1)).status, 200);
    EXPECT_EQ(signedIn("GET", QStringLiteral("/api/home/account-profile?machinesAfter=%1").arg(machines)).status, 200);
    // An unknown answer is refused, so it cannot affect the reads that follow.
    EXPECT_EQ(send("POST", "/api/homesim/account-profile/script", R"({"answer":"maybe"})").status, 400);

    // Held, then answered by a change from elsewhere.
    QTimer::singleShot(150, [this] {
        // Runs while the read below is still being held: waiting for that answer keeps the event
        // loop going, which lets the timer fire on the same thread.
        send("POST", "/api/homesim/account-profile/script", R"({"profile":{"appearance":"dark"}})");
    });
    QElapsedTimer waited;
    waited.start();
    const QJsonObject held =
        signedIn("GET", QStringLiteral("/api/home/account-profile?after=%1&wait=1&machinesAfter=%2").arg(revision).arg(machines))
            .json().toObject();
    // The change is sent about 150 ms after the timer is set, so 100 leaves some slack, while a
    // read answered at once would fall well short.
    EXPECT_GE(waited.elapsed(), 100);
    EXPECT_EQ(held.value("profile").toObject().value("appearance"), "dark");
    EXPECT_EQ(held.value("profile").toObject().value("revision").toInteger(), revision + 1);

    // A machines change answers with "changed": "machines" and a higher machine revision.
    QTimer::singleShot(150, [this] { send("POST", "/api/homesim/account-profile/script", R"({"machines":true})"); });
    // Asks after revision + 1 because the change above raised the profile by one. With the old
    // number there would be something newer to report and the read would not be held.
    const QJsonObject moved =
        signedIn("GET", QStringLiteral("/api/home/account-profile?after=%1&wait=1&machinesAfter=%2").arg(revision + 1).arg(machines))
            .json().toObject();
    EXPECT_EQ(moved.value("changed"), "machines");
    EXPECT_EQ(moved.value("machineRevision").toInteger(), machines + 1);

    // Scripted answers of the next read.
    send("POST", "/api/homesim/account-profile/script", R"({"answer":"unauthorized"})");
    // This read uses up the scripted answer, so the next one can be set straight after it.
    EXPECT_EQ(signedIn("GET", "/api/home/account-profile").status, 401);
    send("POST", "/api/homesim/account-profile/script", R"({"answer":"not-ok"})");
    EXPECT_EQ(signedIn("GET", "/api/home/account-profile").json().toObject().value("ok"), false);
}

TEST_F(AccountProfileDemoTest, XcodeCloudChecksForTwoReadsAfterARefreshAndFillsOnlyAReadyApp)
{
    const QJsonObject plain = signedIn("GET", "/api/home/xcode-cloud/status").json().toObject();
    EXPECT_EQ(plain.value("apps").toArray().size(), 7);
    EXPECT_FALSE(plain.contains("refresh"));
    // The check lasts for two reads: this one, which starts it, and the next. The third no longer
    // has "refresh", so an extra status read in between would shift the result.
    EXPECT_TRUE(signedIn("GET", "/api/home/xcode-cloud/status?refresh=1").json().toObject().value("refresh").toObject().value("running").toBool());
    EXPECT_TRUE(signedIn("GET", "/api/home/xcode-cloud/status").json().toObject().contains("refresh"));
    EXPECT_FALSE(signedIn("GET", "/api/home/xcode-cloud/status").json().toObject().contains("refresh"));

    // A known app that is not ready gives 409, while an unknown bundle id gives 404.
    EXPECT_EQ(signedIn("POST", "/api/home/xcode-cloud/fill", QJsonObject{{"bundleId", "org.tolvane.timer"}}).status, 409);
    EXPECT_EQ(signedIn("POST", "/api/home/xcode-cloud/fill", QJsonObject{{"bundleId", "nope"}}).status, 404);
    const QJsonObject filled = signedIn("POST", "/api/home/xcode-cloud/fill", QJsonObject{{"bundleId", "org.tolvane.remote"}}).json().toObject();
    EXPECT_EQ(filled.value("workflowId"), "W-1");
    EXPECT_EQ(filled.value("buildNumber"), 12);
    // Turns writing off for the whole demo; the status reports it, and a fill is then refused even
    // for the app that was filled above.
    ASSERT_EQ(send("POST", "/api/homesim/xcode-cloud/script", R"({"canWrite":false})").status, 200);
    EXPECT_EQ(signedIn("GET", "/api/home/xcode-cloud/status").json().toObject().value("canWrite"), false);
    EXPECT_EQ(signedIn("POST", "/api/home/xcode-cloud/fill", QJsonObject{{"bundleId", "org.tolvane.remote"}}).status, 409);
}

} // namespace tolvane::test
