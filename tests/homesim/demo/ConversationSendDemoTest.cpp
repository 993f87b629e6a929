// The demo fleet's chat send, held and stop routes behind the fleet's
// sign-in: one stored message per client event id, echoed on the session's
// events and answered after a working spell; wrongly shaped bodies refused.
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

namespace tolvane::test {
namespace {

// The one conversation that the send, held and stop requests here address. It is also the default
// of newestEvents(), so countOf() looks in the same place the messages were sent to.
const QString kID = QStringLiteral("a7c3e9d2-1f4b-4b8a-b6e0-3c2d1e0f9a88");

// Each test posts to the chat routes and then reads the conversation back over the events route,
// so it checks what was stored as well as what the send answered.
class ConversationSendDemoTest : public HomesimTest {
protected:
    void SetUp() override
    {
        // The order matters: the base set-up comes first because server() is used next, and the
        // fleet has to be installed before signing in because it supplies the sign-in route.
        HomesimTest::SetUp();
        fleet.install(server());
        cookie = signInToDemo(QStringLiteral("pw"));
        // The cookie is kept as the full "cli_session=..." pair, ready to be used as a Cookie
        // header. A fatal failure here makes GoogleTest skip the test body, so no test runs
        // unsigned by accident.
        ASSERT_TRUE(cookie.startsWith("cli_session="));
    }
    // Passing false for signedIn leaves out the Cookie header and changes nothing else, so a
    // refusal can be put down to the missing session.
    Reply post(const QString& path, const QJsonObject& body, bool signedIn = true)
    {
        HeaderList headers{{"Content-Type", "application/json"}};
        if (signedIn) headers.append({"Cookie", cookie});
        return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }
    // Asks for at most 50 events, newest first, which is ample for the few each test adds. A
    // refused or wrongly shaped answer yields an empty array and no error, so check for content
    // where an empty result would prove nothing.
    QJsonArray newestEvents(const QString& machine = QStringLiteral("server"), const QString& id = kID)
    {
        QUrlQuery q;
        q.addQueryItem("machine", machine);
        q.addQueryItem("cli", "claude");
        q.addQueryItem("id", id);
        q.addQueryItem("limit", "50");
        q.addQueryItem("order", "desc");
        const Reply r = send("GET", "/api/home/chat/events?" + q.toString(QUrl::FullyEncoded), {}, {{"Cookie", cookie}});
        return r.json().toObject().value("events").toArray();
    }
    // Fetches the events anew on each call. That lets the send test poll it inside qWaitFor until
    // the delayed answer turns up.
    int countOf(const QString& eventID)
    {
        int n = 0;
        for (const QJsonValue& e : newestEvents()) n += e.toObject().value("eventId").toString() == eventID ? 1 : 0;
        return n;
    }

    homesim::DemoFleet fleet{QStringLiteral("pw")};
    QByteArray cookie;
};

TEST_F(ConversationSendDemoTest, ASendIsStoredOnceEchoedAndAnswered)
{
    // The same body is posted twice below, "clientEventId" included, because that id is what marks
    // the second post as a repeat.
    const QJsonObject body{{"machine", "server"}, {"cli", "claude"}, {"id", kID}, {"text", "hello"},
                           {"clientEventId", "c-demo-1"}, {"acceptFirst", true}, {"inputMode", "auto"}};
    const Reply first = post("/api/home/chat/send", body);
    ASSERT_EQ(first.status, 200);
    const QJsonObject answer = first.json().toObject();
    EXPECT_EQ(answer.value("ok"), QJsonValue(true));
    EXPECT_EQ(answer.value("receipt").toObject().value("clientEventId").toString(), "c-demo-1");
    EXPECT_EQ(answer.value("receipt").toObject().value("status").toString(), "delivered");
    // Event ids are built from the client's id with a prefix: "c-demo-1" gives "u-c-demo-1" for
    // the message, "r-c-demo-1" for its receipt and "a-c-demo-1" for the later answer. The cursor
    // handed back is the receipt's id.
    EXPECT_EQ(answer.value("userEventId").toString(), "u-c-demo-1");
    EXPECT_EQ(answer.value("nextCursor").toString(), "r-c-demo-1");

    const Reply again = post("/api/home/chat/send", body);
    // Compares the whole object, so a repeat gets the same receipt, event id and cursor as the
    // first send. A client that lost the first answer can retry without special handling.
    EXPECT_EQ(again.json().toObject(), answer) << "a repeated id is answered again";
    EXPECT_EQ(countOf("u-c-demo-1"), 1) << "and stored once";
    EXPECT_EQ(countOf("r-c-demo-1"), 1);

    // The session works for a spell, then answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return countOf("a-c-demo-1") == 1; }, 8000));
}

TEST_F(ConversationSendDemoTest, WronglyShapedOrUnsignedRequestsAreRefused)
{
    // A number as the text is refused here, and a missing "clientEventId" in the next request;
    // both give 400.
    EXPECT_EQ(post("/api/home/chat/send", {{"machine", "server"}, {"cli", "claude"}, {"id", kID}, {"text", 5},
                                            {"clientEventId", "c-x"}})
                  .status,
              400);
    EXPECT_EQ(post("/api/home/chat/send", {{"machine", "server"}, {"cli", "claude"}, {"id", kID}, {"text", "x"}}).status,
              400);
    EXPECT_NE(post("/api/home/chat/send",
                   {{"machine", "server"}, {"cli", "claude"}, {"id", kID}, {"text", "x"}, {"clientEventId", "c-y"}},
                   false)
                  .status,
              200);
    // Lacks both "clientEventId" and "action"; the accepted request below has the same
    // conversation and adds those two.
    EXPECT_EQ(post("/api/home/chat/held", {{"machine", "server"}, {"cli", "claude"}, {"id", kID}}).status, 400);

    // Unscripted, a cancel succeeds and answers with exactly {"ok": true}. Keep this ahead of the
    // script below, which makes a later cancel answer "not_held".
    const Reply held = post("/api/home/chat/held", {{"machine", "server"}, {"cli", "claude"}, {"id", kID},
                                                   {"clientEventId", "c-demo-1"}, {"action", "cancel"}});
    EXPECT_EQ(held.json().toObject(), QJsonObject({{"ok", true}}));
    const Reply stop = post("/api/home/chat/abort", {{"machine", "server"}, {"cli", "claude"}, {"id", kID}});
    EXPECT_EQ(stop.json().toObject().value("stopped"), QJsonValue(true));

    // Scripted answers through the demo's script route.
    ASSERT_EQ(post("/api/homesim/chat/script", {{"receipts", QJsonArray{"failed"}}, {"held", QJsonArray{"not_held"}}})
                  .status,
              200);
    // The send takes the scripted "failed" receipt and the held request after it takes "not_held";
    // the two lists are scripted together but belong to different routes.
    const Reply refused = post("/api/home/chat/send", {{"machine", "server"}, {"cli", "claude"}, {"id", kID},
                                                       {"text", "x"}, {"clientEventId", "c-z"}});
    EXPECT_EQ(refused.json().toObject().value("receipt").toObject().value("status").toString(), "failed");
    const Reply notHeld = post("/api/home/chat/held", {{"machine", "server"}, {"cli", "claude"}, {"id", kID},
                                                      {"clientEventId", "c-z"}, {"action", "cancel"}});
    EXPECT_EQ(notHeld.json().toObject().value("code").toString(), "not_held");
}

TEST_F(ConversationSendDemoTest, ARefusedSendIsKeptWithItsFailedReceiptAndANoticeNamesWhatItUndoes)
{
    // The script word is "refused", yet the receipt a client sees says "failed".
    ASSERT_EQ(post("/api/homesim/chat/script", {{"receipts", QJsonArray{"refused"}}}).status, 200);
    const Reply refused = post("/api/home/chat/send", {{"machine", "server"}, {"cli", "claude"}, {"id", kID},
                                                       {"text", "try this"}, {"clientEventId", "c-refused"}});
    const QJsonObject answer = refused.json().toObject();
    EXPECT_EQ(answer.value("receipt").toObject().value("status").toString(), "failed");
    EXPECT_EQ(countOf("u-c-refused"), 1) << "the message is kept";
    // Starts out empty, so the check after the loop also fails when no "r-c-refused" event was
    // stored. The failure must be in the stored events too, where a client that never saw the
    // send's answer can find it.
    QString receiptStatus;
    for (const QJsonValue& e : newestEvents())
        if (e.toObject().value("eventId").toString() == "r-c-refused")
            receiptStatus = e.toObject().value("receipt").toObject().value("status").toString();
    EXPECT_EQ(receiptStatus, "failed");

    // "undoOf" names the stored event, "u-c-refused", and not the client's own id "c-refused". The
    // notice is an ordinary send with its own client id, and the link must come back on its stored
    // event.
    const Reply notice = post("/api/home/chat/send", {{"machine", "server"}, {"cli", "claude"}, {"id", kID},
                                                      {"text", "[undo]"}, {"clientEventId", "c-undo"},
                                                      {"undoOf", "u-c-refused"}});
    ASSERT_EQ(notice.status, 200);
    QString undoOf;
    for (const QJsonValue& e : newestEvents())
        if (e.toObject().value("eventId").toString() == "u-c-undo") undoOf = e.toObject().value("undoOf").toString();
    EXPECT_EQ(undoOf, "u-c-refused");
}

// A tab of a session on this computer names the machine "mac": the demo answers
// it with the workstation's conversation, the computer the app runs on.
TEST_F(ConversationSendDemoTest, ThisComputerAsMacReadsTheWorkstationsConversation)
{
    const QJsonArray workstation = newestEvents(QStringLiteral("workstation"), QStringLiteral("s-onboarding"));
    // Without this, two empty lists would compare equal below and prove nothing about "mac".
    ASSERT_FALSE(workstation.isEmpty());
    EXPECT_EQ(newestEvents(QStringLiteral("mac"), QStringLiteral("s-onboarding")), workstation);
    // The same conversation id on another machine finds nothing, so events are looked up by
    // machine and id together.
    EXPECT_TRUE(newestEvents(QStringLiteral("build-box"), QStringLiteral("s-onboarding")).isEmpty());
}

} // namespace
} // namespace tolvane::test
