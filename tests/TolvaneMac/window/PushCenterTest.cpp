// The push centre's permission (read from the notification service's
// capability check), its once-only prompt flag, and the push registration
// record against the stand-in server: the same token twice, a new token
// withdrawing the old one, refused and wrongly shaped answers, and the
// withdrawal that forgets the record whatever the server says.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneMac/window/PushCenter.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

// Runs PushCenter against a fake desktop notifier and scripted server routes, and checks what it
// keeps in memory, in Preferences and in the log. Registrations and withdrawals go through an
// APIClient aimed at the fixture's server, and tokensSentTo reads the device tokens back from the
// requests that server recorded. The prompt flag and the accepted token outlive a single
// PushCenter through Preferences, so the fixture removes both keys before and after a test.
const QString kRegisterPath = QStringLiteral("/api/home/push/apns/register");
const QString kUnregisterPath = QStringLiteral("/api/home/push/apns/unregister");

class PushCenterTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        Preferences().remove(PushCenter::promptShownKey);
        Preferences().remove(PushCenter::registeredHexKey);
    }
    void TearDown() override
    {
        Preferences().remove(PushCenter::promptShownKey);
        Preferences().remove(PushCenter::registeredHexKey);
        HomesimTest::TearDown();
    }
    // Each client gets the address of the fixture's session, so it must not be used after the
    // fixture is gone.
    APIClient client() { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), &session, nullptr, false); }
    // Lists one entry per request, in the order the server returns them. A body without a token
    // adds an empty string instead of being skipped, so the size is also the number of requests.
    QStringList tokensSentTo(const QString& path)
    {
        QStringList out;
        for (const homesim::SimRequest& r : server().requestsTo(path))
            out.append(QJsonDocument::fromJson(r.body).object().value("deviceToken").toString());
        return out;
    }
    // Only the token varies; platform, environment and bundle id are fixed. The task is run here,
    // so callers can check the outcome on the next line.
    void registerToken(PushCenter& center, const QString& hex)
    {
        test::runTask(center.registerDevice(PushRegistration{hex, "ios", "production", "app.x"}, client()));
    }

    URLSession session;
    test::FakeDesktopNotifier desktop;
};

} // namespace

TEST_F(PushCenterTest, PermissionFollowsTheServiceAndHasItsLabels)
{
    EXPECT_EQ(PushPermissionText::label(PushPermission::unknown), "Checking…");
    EXPECT_EQ(PushPermissionText::label(PushPermission::notAsked), "Not turned on yet");
    EXPECT_EQ(PushPermissionText::label(PushPermission::allowed), "Allowed");
    EXPECT_EQ(PushPermissionText::label(PushPermission::off), "Off in System Settings");

    PushCenter center(&desktop);
    int registered = 0;
    center.registerWithSystem = [&registered] { ++registered; };
    QList<PushPermission> told;
    QObject::connect(&center, &PushCenter::permissionChanged, [&told](PushPermission p) { told.append(p); });
    EXPECT_EQ(center.permission(), PushPermission::unknown) << "until the first check";
    EXPECT_FALSE(center.shouldOfferPrompt());
    center.refreshPermission();
    // The repeated check finds the same answer: it registers again but reports no change, which is
    // why `registered` reaches 2 while `told` gains one entry.
    center.refreshPermission();
    EXPECT_EQ(center.permission(), PushPermission::allowed);
    EXPECT_EQ(registered, 2) << "every check that finds it allowed";
    desktop.answers = false;
    center.refreshPermission();
    EXPECT_EQ(center.permission(), PushPermission::off) << "no service on the bus";
    EXPECT_EQ(registered, 2);
    EXPECT_EQ(told, (QList<PushPermission>{PushPermission::allowed, PushPermission::off})) << "only changes are told";
    EXPECT_FALSE(center.shouldOfferPrompt()) << "no prompt on this desktop";

    // A centre without a notifier ends up off after its check, rather than staying unknown.
    PushCenter without;
    without.refreshPermission();
    EXPECT_EQ(without.permission(), PushPermission::off);

    // The capture starts before the request so that it can catch the line logged by it.
    Log::Capture log;
    EXPECT_FALSE(center.promptShown());
    center.requestPermission();
    EXPECT_TRUE(center.promptShown());
    EXPECT_TRUE(PushCenter().promptShown()) << "kept across launches";
    EXPECT_TRUE(log.contains("DROVANIX push permission requested"));
}

TEST_F(PushCenterTest, RegistrationRecordsTheAcceptedTokenAndWithdrawsAnOlderOne)
{
    server().routeJson("POST", kRegisterPath, QJsonObject{{"ok", true}, {"devices", 1}});
    // Withdrawals fail throughout this test, which shows that recording a new token does not
    // depend on removing the old one.
    server().route("POST", kUnregisterPath, [](const homesim::SimRequest&) { return homesim::SimResponse::error(500, "down"); });
    PushCenter center(&desktop);
    registerToken(center, "aa01");
    EXPECT_EQ(center.registeredHex(), "aa01");
    EXPECT_EQ(PushCenter().registeredHex(), "aa01") << "kept across launches";
    // Planted so that the next successful registration has a failure to clear.
    center.setLastError(QString("old failure"));
    registerToken(center, "aa01");
    EXPECT_TRUE(tokensSentTo(kUnregisterPath).isEmpty()) << "the same token withdraws nothing";
    EXPECT_FALSE(center.lastError()) << "a success clears the failure";
    registerToken(center, "bb02");
    EXPECT_EQ(tokensSentTo(kUnregisterPath), QStringList{"aa01"});
    EXPECT_EQ(center.registeredHex(), "bb02") << "recorded although the withdrawal failed";
    EXPECT_EQ(tokensSentTo(kRegisterPath), (QStringList{"aa01", "aa01", "bb02"}));
}

TEST_F(PushCenterTest, ARefusedOrWronglyShapedRegisterKeepsTheOldRecord)
{
    PushCenter center(&desktop);
    server().routeJson("POST", kRegisterPath, QJsonObject{{"ok", true}});
    registerToken(center, "aa01");
    // Three ways to fail: JSON without "ok", an error status, and a page that is not JSON although
    // its status is 200.
    const QList<homesim::SimResponse> answers{homesim::SimResponse::json(QJsonObject{{"devices", 2}}),
                                              homesim::SimResponse::error(503, "busy"),
                                              homesim::SimResponse::text("<html>", 200, "text/html")};
    for (const homesim::SimResponse& answer : answers) {
        // The scripted answer stands in for the route above for one request; the last registration
        // in this test gets the accepting route again.
        server().script("POST", kRegisterPath, answer);
        // A new capture for each answer, so a line logged for an earlier one cannot satisfy the
        // check.
        Log::Capture log;
        registerToken(center, "cc03");
        ASSERT_TRUE(center.lastError());
        EXPECT_TRUE(center.lastError()->startsWith("This device could not be added for push: ")) << center.lastError()->toStdString();
        EXPECT_TRUE(log.contains("DROVANIX push register failed: "));
        EXPECT_EQ(center.registeredHex(), "aa01");
    }
    // The old token is withdrawn only after a new one is accepted, so three refusals send no
    // withdrawal.
    EXPECT_TRUE(tokensSentTo(kUnregisterPath).isEmpty());

    center.registrationFailed("no aps-environment");
    EXPECT_EQ(center.lastError(), "Apple push is not available: no aps-environment");
    EXPECT_EQ(center.registeredHex(), "aa01");

    // No client from the host: nothing is sent or recorded.
    const qsizetype sent = tokensSentTo(kRegisterPath).size();
    // Four requests have gone out by now, one accepted and three refused, and the count must stay
    // at 4.
    test::runTask(center.didRegister(QByteArray::fromHex("dd04")));
    EXPECT_EQ(tokensSentTo(kRegisterPath).size(), sent);
    center.makeClient = [this] { return std::optional<APIClient>(client()); };
    center.isPad = true;
    // The token arrives as raw bytes and is sent as hex text: the two bytes dd and 04 become
    // "dd04".
    test::runTask(center.didRegister(QByteArray::fromHex("dd04")));
    const QJsonObject body = QJsonDocument::fromJson(server().requestsTo(kRegisterPath).last().body).object();
    EXPECT_EQ(body.value("deviceToken"), "dd04");
    EXPECT_EQ(body.value("platform"), "ipados");
    EXPECT_EQ(body.value("env"), "production");
    EXPECT_FALSE(body.value("bundleId").toString().isEmpty());
    EXPECT_EQ(center.registeredHex(), "dd04");
}

TEST_F(PushCenterTest, UnregisterForgetsTheRecordWhateverTheServerSays)
{
    PushCenter center(&desktop);
    test::runTask(center.unregisterDevice(client()));
    EXPECT_TRUE(tokensSentTo(kUnregisterPath).isEmpty()) << "nothing recorded, nothing sent";
    server().routeJson("POST", kRegisterPath, QJsonObject{{"ok", true}});
    registerToken(center, "aa01");
    // Set only now, after the token was accepted, so the withdrawal below has a record to forget
    // and a failure to meet.
    server().route("POST", kUnregisterPath, [](const homesim::SimRequest&) { return homesim::SimResponse::error(500, "down"); });
    Log::Capture log;
    test::runTask(center.unregisterDevice(client()));
    EXPECT_EQ(tokensSentTo(kUnregisterPath), QStringList{"aa01"});
    EXPECT_FALSE(center.registeredHex());
    // The stored key must go as well, or a later PushCenter would read the withdrawn token back.
    EXPECT_FALSE(Preferences().contains(PushCenter::registeredHexKey));
    EXPECT_TRUE(log.contains("DROVANIX push unregister failed: "));
    EXPECT_FALSE(center.lastError()) << "a failed withdrawal is only logged";
}
