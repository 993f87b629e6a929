// History pages, send/held/stop bodies with their exact bytes, and the
// reading of their replies.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionChatAbortRequest.h"
#include "TolvaneKit/models/chat/SessionConversationPage.h"
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"
#include "TolvaneKit/models/chat/SessionConversationSendResponse.h"
#include "TolvaneKit/models/chat/SessionHeldActionRequest.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

using namespace tolvane;

namespace {

const SessionConversationTarget kTarget{"server", "codex", "a1"};

QByteArray pageWith(const QByteArray& members)
{
    return R"({"ok":true,"machine":"server","cli":"codex","id":"a1","events":[],"hasMore":false)" +
           (members.isEmpty() ? QByteArray() : "," + members) + "}";
}

} // namespace

TEST(ConversationPage, MinimalAndOptionalFields)
{
    const auto p = SessionConversationPage::fromBytes(pageWith(""));
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.events.isEmpty());
    EXPECT_FALSE(p.nextCursor || p.liveOutput || p.ownerWarning || p.resetCursor || p.nextBefore || p.latestEventId ||
                 p.resetBefore || p.protocolVersion);
    EXPECT_TRUE(p.belongsTo(kTarget));

    const auto full = SessionConversationPage::fromBytes(pageWith(
        R"("protocol":"3","protocolVersion":"9","nextCursor":"c4","liveOutput":{"available":true,"source":"pane"},
           "ownerWarning":{"code":"x","message":"y"},"resetCursor":false,"nextBefore":"b2","latestEventId":"e9","resetBefore":true)"));
    EXPECT_EQ(full.protocolVersion, QString("3"));
    ASSERT_TRUE(full.liveOutput);
    EXPECT_FALSE(full.liveOutput->text);
    EXPECT_FALSE(full.liveOutput->showsPreview());
    ASSERT_TRUE(full.ownerWarning);
    EXPECT_FALSE(full.ownerWarning->retryable);
    EXPECT_EQ(full.cursorAfterReplacement(QString("old")), QString("e9"));
    EXPECT_FALSE(full.announcesOlder()); // nextBefore without hasMore

    const auto noLatest = SessionConversationPage::fromBytes(pageWith(R"("nextCursor":"c4")"));
    EXPECT_EQ(noLatest.cursorAfterReplacement(QString("old")), QString("c4"));
    EXPECT_EQ(SessionConversationPage::fromBytes(pageWith("")).cursorAfterReplacement(QString("old")), QString("old"));
}

TEST(ConversationPage, FailuresOfTheWholePage)
{
    const QByteArray bad[] = {
        R"({"ok":true,"machine":"server","cli":"codex","id":"a1","events":[]})",
        R"({"ok":true,"machine":"server","cli":"codex","id":"a1","events":[],"hasMore":null})",
        pageWith(R"("liveOutput":{"available":true})"),
        pageWith(R"("ownerWarning":{"code":"x"})"),
        pageWith(R"("nextCursor":5)"),
        R"({"ok":true,"machine":"server","cli":3,"id":"a1","events":[],"hasMore":false})",
    };
    for (const QByteArray& bytes : bad) EXPECT_THROW(SessionConversationPage::fromBytes(bytes), JsonError) << bytes.constData();

    // A non-text machine reads as the empty machine; the page then names another session.
    const auto other = SessionConversationPage::fromBytes(
        R"({"ok":true,"machine":1,"cli":"codex","id":"a1","events":[],"hasMore":false})");
    EXPECT_EQ(other.machine, "");
    EXPECT_FALSE(other.belongsTo(kTarget));
    EXPECT_FALSE(SessionConversationPage::fromBytes(R"({"ok":false,"machine":"server","cli":"codex","id":"a1","events":[],"hasMore":false})")
                     .belongsTo(kTarget));
}

TEST(ConversationPage, OneBadEventFailsThePageAndNamesIt)
{
    const QByteArray bytes =
        R"({"ok":true,"machine":"server","cli":"codex","id":"a1","hasMore":false,"events":[
            {"eventId":"e1","type":"t","source":"s"},
            {"eventId":"e2","type":"t","source":"s","at":17}]})";
    try {
        SessionConversationPage::fromBytes(bytes);
        FAIL() << "read";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), "events[1].at");
        EXPECT_TRUE(error.message().contains("e2")) << error.text().toStdString();
    }
    // Lenient parts of an event never fail the page.
    const auto ok = SessionConversationPage::fromBytes(
        R"({"ok":true,"machine":"server","cli":"codex","id":"a1","hasMore":true,"nextCursor":"n","events":[
            {"eventId":"e1","type":"t","source":"s","origin":1,"pathAttachments":"x"}]})");
    EXPECT_EQ(ok.events.size(), 1);
}

TEST(ConversationPage, MoreHistoryRule)
{
    const auto p = SessionConversationPage::fromBytes(
        R"({"ok":true,"machine":"server","cli":"codex","id":"a1","events":[],"hasMore":true,"nextCursor":"c1"})");
    EXPECT_FALSE(p.announcesMoreAfter(QString("c1")));
    EXPECT_TRUE(p.announcesMoreAfter(QString("c0")));
    EXPECT_TRUE(p.announcesMoreAfter(std::nullopt));
}

TEST(SendRequest, ExactBytes)
{
    struct Case {
        const char* name;
        SessionConversationSendRequest request;
        const char* bytes;
    };
    auto base = SessionConversationSendRequest::make(kTarget, "hi", "c1");
    auto withAll = base;
    withAll.attachmentIds = QStringList{"x1", "x2"};
    withAll.retryOf = "c0";
    withAll.inputMode = "queue";
    withAll.acceptFirst = false;
    withAll.undoOf = "u9";
    auto emptyList = base;
    emptyList.attachmentIds = QStringList{};
    const Case cases[] = {
        {"minimal", base, R"({"machine":"server","cli":"codex","id":"a1","text":"hi","acceptFirst":true,"clientEventId":"c1"})"},
        {"everything", withAll,
         R"({"machine":"server","cli":"codex","id":"a1","text":"hi","attachmentIds":["x1","x2"],"retryOf":"c0","inputMode":"queue","acceptFirst":false,"undoOf":"u9","clientEventId":"c1"})"},
        {"empty list given directly", emptyList,
         R"({"machine":"server","cli":"codex","id":"a1","text":"hi","attachmentIds":[],"acceptFirst":true,"clientEventId":"c1"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.request.toBytes().toStdString(), std::string(c.bytes)) << c.name;

    EXPECT_EQ(SessionHeldActionRequest::make(kTarget, "c1", "cancel").toBytes(),
              QByteArray(R"({"machine":"server","cli":"codex","id":"a1","action":"cancel","clientEventId":"c1"})"));
    EXPECT_EQ(SessionChatAbortRequest::make(kTarget).toBytes(), QByteArray(R"({"machine":"server","cli":"codex","id":"a1"})"));
}

TEST(SendRequest, HowTheStoreFillsIt)
{
    const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const auto send = SessionConversationSendRequest::forSend(kTarget, "hello", {}, false);
    EXPECT_TRUE(uuid.match(send.clientEventID).hasMatch()) << send.clientEventID.toStdString();
    EXPECT_FALSE(send.attachmentIds);
    EXPECT_EQ(send.inputMode, QString("auto"));
    EXPECT_TRUE(send.acceptFirst);
    EXPECT_NE(send.clientEventID, SessionConversationSendRequest::forSend(kTarget, "hello", {}, false).clientEventID);

    const auto queued = SessionConversationSendRequest::forSend({"m", "gemini", "s"}, "x", {"a"}, true, QString("u1"));
    EXPECT_EQ(queued.inputMode, QString("queue"));
    EXPECT_EQ(queued.attachmentIds, QStringList{"a"});
    EXPECT_EQ(queued.undoOf, QString("u1"));

    const auto again = SessionConversationSendRequest::forSendAgain({"m", "tolvane", "s"}, "x", "old");
    EXPECT_EQ(again.retryOf, QString("old"));
    EXPECT_EQ(again.inputMode, QString("steer"));
    EXPECT_FALSE(again.attachmentIds || again.undoOf);

    EXPECT_FALSE(SessionConversationSendRequest::defaultInputMode("gemini"));
    EXPECT_FALSE(SessionConversationSendRequest::defaultInputMode("Claude"));
    EXPECT_EQ(SessionConversationSendRequest::defaultInputMode("codex"), QString("auto"));

    for (const char* cli : {"claude", "codex", "tolvane", "antigravity", "gemini", "qwen", "opencode", "grok", "kimi", "dsh", "cursor"})
        EXPECT_TRUE(SessionChatAbortRequest::supports(QString::fromLatin1(cli))) << cli;
    EXPECT_FALSE(SessionChatAbortRequest::supports("openrouter"));
    EXPECT_FALSE(SessionChatAbortRequest::supports("Codex"));
}

TEST(SendResponse, ReadingAndOutcomes)
{
    using Kind = SessionConversationSendResponse::Outcome::Kind;
    EXPECT_THROW(SessionConversationSendResponse::fromBytes("{}"), JsonError);
    EXPECT_THROW(SessionConversationSendResponse::fromBytes(R"({"ok":"yes"})"), JsonError);
    EXPECT_THROW(SessionConversationSendResponse::fromBytes(R"({"ok":true,"receipt":{"status":1}})"), JsonError);

    struct Case {
        const char* name;
        const char* reply;
        Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {"notice", R"({"ok":true,"notice":"Queued for later","machine":"server","cli":"codex","id":"a1"})", Kind::Notice,
         "Queued for later"},
        {"notice without identity", R"({"ok":true,"notice":"n"})", Kind::NoReceipt,
         "The server did not return a message receipt."},
        {"no receipt with error", R"({"ok":false,"error":"busy"})", Kind::NoReceipt, "busy"},
        {"other client id", R"({"ok":true,"machine":"server","cli":"codex","id":"a1","receipt":{"clientEventId":"c2","status":"accepted"}})",
         Kind::Mismatched, "Not sent: the answer did not match this message."},
        {"other session", R"({"ok":true,"machine":"server","cli":"codex","id":"zz","receipt":{"clientEventId":"c1","status":"accepted"}})",
         Kind::Mismatched, "Not sent: the answer did not match this message."},
        {"rejected", R"({"ok":true,"machine":"server","cli":"codex","id":"a1","receipt":{"clientEventId":"c1","status":"FAILED","error":"pane gone"}})",
         Kind::Rejected, "Message was not delivered: pane gone"},
        {"rejected, reply error first", R"({"ok":true,"error":"top","machine":"server","cli":"codex","id":"a1","receipt":{"clientEventId":"c1","status":"failed","error":"inner"}})",
         Kind::Rejected, "Message was not delivered: top"},
        {"rejected without reason", R"({"ok":true,"machine":"server","cli":"codex","id":"a1","receipt":{"clientEventId":"c1","status":"failed"}})",
         Kind::Rejected, "Message was not delivered: The session rejected it."},
        {"delivered", R"({"ok":true,"machine":"server","cli":"codex","id":"a1","userEventId":"u","nextCursor":"r","receipt":{"clientEventId":"c1","status":"delivered"}})",
         Kind::Receipt, ""},
    };
    for (const Case& c : cases) {
        const auto outcome = SessionConversationSendResponse::fromBytes(c.reply).evaluate(kTarget, "c1");
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(StopAndHeldReplies, Texts)
{
    const auto refused = SessionChatAbortRequest::evaluate(false, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(refused.refused);
    EXPECT_EQ(refused.refused->errorDescription(), QString("The session did not stop."));
    EXPECT_EQ(SessionChatAbortRequest::evaluate(std::nullopt, std::nullopt, std::nullopt, QString("busy")).refused->localizedDescription(),
              "busy");
    EXPECT_EQ(SessionChatAbortRequest::evaluate(false, std::nullopt, QString("e"), QString("m")).refused->localizedDescription(), "e");
    const auto stoppedFalse = SessionChatAbortRequest::evaluate(true, false, std::nullopt, std::nullopt);
    EXPECT_FALSE(stoppedFalse.refused);
    EXPECT_FALSE(stoppedFalse.notice);
    EXPECT_EQ(SessionChatAbortRequest::evaluate(true, std::nullopt, std::nullopt, std::nullopt).notice, QString("Stopped"));
    EXPECT_EQ(SessionChatAbortRequest::failureText("The session did not stop."),
              "Could not stop this session: The session did not stop.");

    EXPECT_EQ(SessionHeldActionRequest::failureText("cancel", std::nullopt), "Could not cancel: The action did not complete.");
    EXPECT_EQ(SessionHeldActionRequest::failureText("clear_and_send", QString("no pane")),
              "Could not clear the input box: no pane");
}
