// The demo fleet's notification settings routes: a patch changes only the
// keys it names (objects merged one level deep) and wrongly shaped patches
// are refused; unmute drops exactly the named session; the assistant's mute
// takes the durations and refuses a custom end without a time; scripted
// answers come once each.
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

// Checks the settings, unmute, mute and test routes by changing state through one request and
// reading it back from the answer or from a second request. settingsNow reads the stored document
// afresh, which tells a saved change from one that is merely echoed. The script route queues an
// answer for a named route; one request uses it up, and the next gets the normal answer again.
class NotifySettingsDemoTest : public DemoFleetTest {
protected:
    QJsonObject settingsNow() { return signedIn("GET", "/api/home/notify/settings").json().toObject().value("settings").toObject(); }
};

} // namespace

TEST_F(NotifySettingsDemoTest, RoutesNeedTheSignIn)
{
    for (const auto& [method, path] : QList<QPair<QByteArray, QString>>{{"GET", "/api/home/notify/settings"},
                                                                        {"PUT", "/api/home/notify/settings"},
                                                                        {"GET", "/api/home/notify/status"},
                                                                        {"POST", "/api/home/notify/test"},
                                                                        {"POST", "/api/home/notify/unmute"},
                                                                        {"GET", "/api/home/dozozaziviz/mute"},
                                                                        {"PUT", "/api/home/dozozaziviz/mute"}})
        EXPECT_EQ(send(method, path, "{}").status, 401) << path.toStdString();
}

TEST_F(NotifySettingsDemoTest, APatchChangesOnlyItsKeysAndBadPatchesAreRefused)
{
    // Taken before any patch, to compare with the untouched keys later.
    const QJsonObject before = settingsNow();
    EXPECT_EQ(before.value("version").toInt(), 1) << "the canned document";
    const auto put = [this](const QJsonObject& patch) { return signedIn("PUT", "/api/home/notify/settings", patch); };
    const Reply saved = put(QJsonObject{{"channels", QJsonObject{{"push", false}}}});
    ASSERT_EQ(saved.status, 200);
    const QJsonObject channels = saved.json().toObject().value("settings").toObject().value("channels").toObject();
    // The patch named only push, yet telegram and email are still there: the nested object is
    // merged and not replaced.
    EXPECT_EQ(channels, (QJsonObject{{"telegram", true}, {"push", false}, {"email", false}}));
    // Read back with a new request, so it also covers what was stored and not just what the PUT
    // answered.
    EXPECT_EQ(settingsNow().value("events"), before.value("events"));
    // A string for a boolean, a boolean for an object, a null start time, and mutes, which this
    // route refuses even as an empty array.
    for (const QJsonObject& bad : {QJsonObject{{"mainOnly", "yes"}}, QJsonObject{{"channels", true}},
                                   QJsonObject{{"quietHours", QJsonObject{{"start", QJsonValue::Null}}}}, QJsonObject{{"mutes", QJsonArray{}}}})
        EXPECT_EQ(put(bad).status, 400) << QJsonDocument(bad).toJson().toStdString();
}

TEST_F(NotifySettingsDemoTest, UnmuteAndTheMute)
{
    const auto unmute = [this](const QJsonObject& session) {
        return signedIn("POST", "/api/home/notify/unmute", QJsonObject{{"session", session}});
    };
    // All three parts are needed to name a session, so a body without the id is refused.
    EXPECT_EQ(unmute(QJsonObject{{"machine", "mac"}, {"cli", "codex"}}).status, 400);
    // Same machine and same id but another CLI: the one mute in the fixture is for codex, so the
    // list keeps its size of 1.
    EXPECT_EQ(unmute(QJsonObject{{"machine", "mac"}, {"cli", "claude"}, {"id", "m1"}}).json().toObject()
                  .value("settings").toObject().value("mutes").toArray().size(),
              1)
        << "another session's mute stays";
    // Now all three parts match and the list becomes empty. This has to come after the near miss,
    // which needs the mute to be there still.
    EXPECT_TRUE(unmute(QJsonObject{{"machine", "mac"}, {"cli", "codex"}, {"id", "m1"}}).json().toObject()
                    .value("settings").toObject().value("mutes").toArray().isEmpty());

    const auto mute = [this](const QJsonObject& body) { return signedIn("PUT", "/api/home/dozozaziviz/mute", body); };
    // The end time belongs to "custom" alone: it is required there and refused next to a fixed
    // duration such as "1h".
    EXPECT_EQ(mute(QJsonObject{{"duration", "custom"}, {"setBy", "mac"}}).status, 400);
    EXPECT_EQ(mute(QJsonObject{{"duration", "1h"}, {"until", "2026-05-01T12:00:00Z"}, {"setBy", "mac"}}).status, 400);
    // Well formed, but "2h" is not among the durations the route takes.
    EXPECT_EQ(mute(QJsonObject{{"duration", "2h"}, {"setBy", "mac"}}).status, 400);
    const QJsonObject custom = mute(QJsonObject{{"duration", "custom"}, {"until", "2026-10-31T19:40:00Z"}, {"setBy", "mac"}})
                                   .json().toObject().value("mute").toObject();
    // On 31 October 2026 Eastern time is still daylight time, four hours behind UTC, so 19:40
    // becomes 3:40 PM. A day later the clocks have gone back and the same hour would read 2:40 PM.
    EXPECT_EQ(custom.value("label").toString(), "Muted until 3:40 PM ET");
    // The time comes back with milliseconds although it was sent without them, so it cannot be
    // compared with the text that was sent.
    EXPECT_EQ(custom.value("mutedUntil").toString(), "2026-10-31T19:40:00.000Z");
    EXPECT_EQ(mute(QJsonObject{{"duration", "off"}, {"setBy", "mac"}}).json().toObject().value("mute").toObject().value("muted"), false);
}

TEST_F(NotifySettingsDemoTest, ScriptedAnswersComeOnceEach)
{
    ASSERT_EQ(signedIn("POST", "/api/homesim/notify-settings/script", QJsonObject{{"route", "status"}, {"answer", "html500"}}).status, 200);
    // Refused because of its route name. The 500 on the next line therefore comes from the first
    // script, and the 200 after it shows that nothing else was queued.
    EXPECT_EQ(signedIn("POST", "/api/homesim/notify-settings/script", QJsonObject{{"route", "nope"}, {"answer", "html500"}}).status, 400);
    EXPECT_EQ(signedIn("GET", "/api/home/notify/status").status, 500);
    EXPECT_EQ(signedIn("GET", "/api/home/notify/status").status, 200);
    ASSERT_EQ(signedIn("POST", "/api/homesim/notify-settings/script", QJsonObject{{"route", "test"}, {"answer", "wrong-type"}}).status, 200);
    // The scripted answer has a string where a boolean belongs; the following test request gets
    // the normal shape.
    EXPECT_EQ(signedIn("POST", "/api/home/notify/test").json().toObject().value("ok"), "yes");
    const QJsonObject test = signedIn("POST", "/api/home/notify/test").json().toObject();
    EXPECT_EQ(test.value("results").toObject().value("push").toObject().value("ok"), false);
    // Sending a test message leaves a trace: it is the first entry in the recent list of the
    // status route.
    EXPECT_EQ(signedIn("GET", "/api/home/notify/status").json().toObject().value("recent").toArray().first().toObject().value("title"),
              "Test message");
}

} // namespace tolvane::test
