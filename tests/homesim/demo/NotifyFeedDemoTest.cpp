// The demo fleet's notification routes: the feed answers newer items at once
// and holds a poll until an item arrives (or its wait ends), bad queries are
// refused; replies answer as scripted (ok, refused with and without a reason,
// a page that is not JSON) and refuse wrongly shaped bodies; the fleet status
// report and the push registration routes.
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace tolvane::test {
namespace {

// Treats the feed as a long poll with a cursor: kFeed takes the last seen seq and the wait, and
// the seq in each answer becomes the cursor of the next request. addItem puts items into the feed
// through a simulator route, and the expected numbers are counted from the seq read at the start.
// Replies are built by replyBody, and their answers come from a queue that the reply-script route
// fills, so the order of scripting and replying has to match. The remaining cases cover the status
// report and the count of registered push devices.
const QString kFeed = QStringLiteral("/api/home/notify/feed?after=%1&wait=%2&device=mac-demo");

class NotifyFeedDemoTest : public DemoFleetTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever it starts finds the value in the
        // environment. The tests count exact seq steps, and an item arriving by itself would shift
        // them.
        qputenv("TOLVANE_HOMESIM_NOTIFY_INTERVAL_MS", "0");
        DemoFleetTest::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down while the variable is still set. Removing it afterwards keeps it
        // from reaching later tests in the same process.
        DemoFleetTest::TearDown();
        qunsetenv("TOLVANE_HOMESIM_NOTIFY_INTERVAL_MS");
    }
    // Returns the new item's seq, or 0 if the answer has none, since toInteger() falls back to 0.
    // With the default empty payload the fleet fills in the content, and the feed test checks that
    // such an item has a title.
    qint64 addItem(const QJsonObject& payload = {})
    {
        return signedIn("POST", "/api/homesim/notify/item", payload).json().toObject().value("seq").toInteger();
    }
    QJsonObject reply(const QJsonObject& body) { return signedIn("POST", "/api/home/notify/reply", body).json().toObject(); }
};

// Only the "reply" action carries text. The other actions must leave it out, because a "yes" with
// text is one of the bodies refused further down.
QJsonObject replyBody(const QString& action)
{
    QJsonObject body{{"machine", "server"}, {"cli", "claude"}, {"id", "s-1"}, {"action", action}, {"clientEventId", "0b7e-1"}};
    if (action == "reply") body.insert("text", " yes, go on ");
    return body;
}

} // namespace

TEST_F(NotifyFeedDemoTest, RoutesNeedTheSignIn)
{
    for (const auto& [method, path] : QList<QPair<QByteArray, QString>>{{"GET", kFeed.arg(0).arg(0)},
                                                                        {"POST", "/api/home/notify/reply"},
                                                                        {"GET", "/api/home/dozozaziviz-status"},
                                                                        {"POST", "/api/home/push/apns/register"},
                                                                        {"POST", "/api/home/push/apns/unregister"}})
        EXPECT_EQ(send(method, path, "{}").status, 401) << path.toStdString();
}

TEST_F(NotifyFeedDemoTest, NewerItemsComeAtOnceAndAHeldPollReturnsWhenAnItemArrives)
{
    // A cursor of -1 is used to learn the current seq. If start is 4, for example, the item added
    // next must be 5 and the late one 6.
    const QJsonObject primed = signedIn("GET", kFeed.arg(-1).arg(25)).json().toObject();
    const qint64 start = primed.value("seq").toInteger();
    EXPECT_EQ(addItem(), start + 1);
    // Asking with the old cursor must return the one item added since, and the page's seq must
    // equal that item's seq.
    const QJsonObject page = signedIn("GET", kFeed.arg(start).arg(25)).json().toObject();
    EXPECT_EQ(page.value("seq").toInteger(), start + 1);
    ASSERT_EQ(page.value("items").toArray().size(), 1);
    const QJsonObject item = page.value("items").toArray().first().toObject();
    EXPECT_EQ(item.value("seq").toInteger(), start + 1);
    EXPECT_FALSE(item.value("payload").toObject().value("aps").toObject().value("alert").toObject().value("title").toString().isEmpty());

    // Nothing newer: held until an item arrives (posted while the poll waits).
    QNetworkAccessManager other;
    // The signedIn call below does not return until it has its answer, so the item has to be
    // posted from a timer that fires during the wait. The request goes through its own manager and
    // sets the session cookie by hand. Naming the manager as the timer's context drops the
    // callback if the manager is destroyed first.
    QTimer::singleShot(400, &other, [&] {
        QNetworkRequest request(url("/api/homesim/notify/item"));
        request.setRawHeader("Cookie", cookie);
        request.setRawHeader("Content-Type", "application/json");
        other.post(request, QByteArray(R"({"aps":{"alert":{"title":"Late","body":"b"}},"kind":"finished"})"));
    });
    QElapsedTimer took;
    took.start();
    const QJsonObject held = signedIn("GET", kFeed.arg(start + 1).arg(25)).json().toObject();
    // The lower bound is 300 and not 400 because the timer was armed before the clock started and
    // timers are not exact. It shows that the poll was really held.
    EXPECT_GE(took.elapsed(), 300);
    // The wait is 25 seconds, so an answer within 10 can only have been released by the item.
    EXPECT_LT(took.elapsed(), 10'000) << "answered by the item, not the wait";
    ASSERT_EQ(held.value("items").toArray().size(), 1);
    EXPECT_EQ(held.value("seq").toInteger(), start + 2);
    EXPECT_EQ(held.value("items").toArray().first().toObject().value("payload").toObject().value("aps").toObject()
                  .value("alert").toObject().value("title"), "Late");

    // Nothing arrives: the wait ends with no items and the same cursor.
    took.restart();
    // A wait of 1 has to hold the poll for about a second; the 900 ms bound below leaves a little
    // slack for the timer.
    const QJsonObject empty = signedIn("GET", kFeed.arg(start + 2).arg(1)).json().toObject();
    EXPECT_GE(took.elapsed(), 900);
    // Comparing the whole object also rules out extra keys, and the unchanged seq lets a client
    // poll again from the same place.
    EXPECT_EQ(empty, (QJsonObject{{"seq", start + 2}, {"items", QJsonArray()}}));
}

TEST_F(NotifyFeedDemoTest, ABadFeedQueryIsRefused)
{
    // One fault in each query: a cursor that is not a number, no device, and a negative wait.
    for (const QString& path : {QStringLiteral("/api/home/notify/feed?after=x&wait=25&device=d"),
                                QStringLiteral("/api/home/notify/feed?after=1&wait=25"),
                                QStringLiteral("/api/home/notify/feed?after=1&wait=-3&device=d")})
        EXPECT_EQ(signedIn("GET", path).status, 400) << path.toStdString();
}

TEST_F(NotifyFeedDemoTest, RepliesAnswerAsScriptedAndRefuseWrongBodies)
{
    // Nothing is scripted yet, so this is the default answer.
    EXPECT_EQ(reply(replyBody("yes")), (QJsonObject{{"ok", true}, {"delivered", "tmux"}}));
    // The three answers queue up in the order they are posted, and each of the next three replies
    // takes one.
    ASSERT_EQ(signedIn("POST", "/api/homesim/notify/reply-script", QJsonObject{{"answer", "refused"}}).status, 200);
    ASSERT_EQ(signedIn("POST", "/api/homesim/notify/reply-script", QJsonObject{{"answer", "refused-bare"}}).status, 200);
    ASSERT_EQ(signedIn("POST", "/api/homesim/notify/reply-script", QJsonObject{{"answer", "unreadable"}}).status, 200);
    const QJsonObject refused = reply(replyBody("reply"));
    // The default of true makes a missing ok key fail here; a plain toBool() would let it pass as
    // false.
    EXPECT_FALSE(refused.value("ok").toBool(true));
    EXPECT_FALSE(refused.value("error").toString().isEmpty());
    // The bare refusal must have no error key, which the comparison of whole objects proves.
    EXPECT_EQ(reply(replyBody("no")), (QJsonObject{{"ok", false}}));
    // Posted without the reply helper because the status is needed too: the answer is a 200 whose
    // body does not parse, which json() shows as undefined.
    const Reply page = signedIn("POST", "/api/home/notify/reply", QJsonDocument(replyBody("yes")).toJson());
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.json().isUndefined()) << "not JSON";
    EXPECT_TRUE(reply(replyBody("yes")).value("ok").toBool()) << "the script is used up";
    // An answer name the simulator does not know is refused when it is scripted, not when a reply
    // comes to use it.
    EXPECT_EQ(signedIn("POST", "/api/homesim/notify/reply-script", QJsonObject{{"answer", "maybe"}}).status, 400);

    QJsonObject yesWithText = replyBody("yes");
    yesWithText.insert("text", "x");
    QJsonObject numberID = replyBody("no");
    numberID.insert("id", 12);
    QJsonObject unknown = replyBody("no");
    unknown.insert("action", "later");
    QJsonObject noEvent = replyBody("reply");
    noEvent.remove("clientEventId");
    // Each body is a valid one with a single change: text on a "yes", a number as id, an unknown
    // action, and a missing clientEventId.
    for (const QJsonObject& body : {yesWithText, numberID, unknown, noEvent})
        EXPECT_EQ(signedIn("POST", "/api/home/notify/reply", body).status, 400) << QJsonDocument(body).toJson().toStdString();
    // Passed as raw bytes so that it goes out as it stands.
    EXPECT_EQ(signedIn("POST", "/api/home/notify/reply", QByteArray("not json")).status, 400);
}

TEST_F(NotifyFeedDemoTest, StatusReportAndPushRegistration)
{
    const QJsonObject status = signedIn("GET", "/api/home/dozozaziviz-status").json().toObject();
    EXPECT_EQ(status.value("counts").toObject().value("stuck"), 1);
    EXPECT_EQ(status.value("attention").toArray().first().toObject().value("state"), "stuck");

    const QJsonObject registration{{"deviceToken", "0aff"}, {"platform", "ios"}, {"env", "production"}, {"bundleId", "app.tolvane"}};
    EXPECT_EQ(signedIn("POST", "/api/home/push/apns/register", registration).json().toObject(), (QJsonObject{{"ok", true}, {"devices", 1}}));
    QJsonObject badPlatform = registration;
    badPlatform.insert("platform", "windows");
    QJsonObject upperHex = registration;
    upperHex.insert("deviceToken", "0AFF");
    // The first two bodies differ from the accepted one in a single key, and the token check
    // accepts only lower case hex digits. The third has a token but none of the other keys.
    for (const QJsonObject& body : {badPlatform, upperHex, QJsonObject{{"deviceToken", "00"}}})
        EXPECT_EQ(signedIn("POST", "/api/home/push/apns/register", body).status, 400);
    // The count falls from 1 to 0, so none of the refused registrations above may have added a
    // device.
    EXPECT_EQ(signedIn("POST", "/api/home/push/apns/unregister", QJsonObject{{"deviceToken", "0aff"}}).json().toObject(),
              (QJsonObject{{"ok", true}, {"devices", 0}}));
}

} // namespace tolvane::test
