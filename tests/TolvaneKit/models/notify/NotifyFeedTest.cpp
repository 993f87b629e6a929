// The notification feed's records and the rules around a notification: the
// strict page decoding, the category and user info an item gets, the tap
// route and the intent of a response, the reply body and answer, the rule
// that holds back a banner for the session in front, the missing-session
// notice, and the fleet assistant's status texts.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/notify/DozozazivizStatus.h"
#include "TolvaneKit/models/notify/NotifyFeed.h"
#include "TolvaneKit/models/notify/PushReply.h"
#include "TolvaneKit/models/notify/PushSession.h"
#include "TolvaneKit/models/sessions/MergedSession.h"
#include "TolvaneKit/networking/notify/NotifyFeedAPI.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

using namespace tolvane;

namespace {

// QJsonDocument::object() gives an empty object when the text does not parse or its top level is
// no object. Malformed text therefore reaches the decoders as {}, not as a parse error. The broken
// page with "trailing" after it throws through this helper because {} has no seq.
QJsonValue notifyJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

NotifyFeedPage notifyPage(const char* text)
{
    return NotifyFeedPage::fromJson(notifyJson(text));
}

// Without a machine, s.machine stays as MergedSession builds it. The checks further down expect
// such a session to count as one on "server".
MergedSession notifySession(std::optional<QString> machine, const QString& cli, const QString& id,
                            std::optional<QString> tmux = std::nullopt)
{
    MergedSession s;
    if (machine) s.machine = MachineID(*machine);
    s.cli = CLIKind(cli);
    s.sessionID = id;
    s.tmuxName = std::move(tmux);
    return s;
}

} // namespace

TEST(NotifyFeed, APageDecodesWholeOrNotAtAll)
{
    const NotifyFeedPage page = notifyPage(R"({"seq": 42, "items": [
        {"seq": 41, "payload": {"aps": {"alert": {"title": "Backup", "subtitle": "server", "body": "Finished"},
                                        "thread-id": "t-1"},
                                "machine": "server", "cli": "claude", "id": "s-1", "kind": "finished", "link": ""}},
        {"seq": 42, "payload": {"aps": {"alert": {"title": "Deploy", "body": "Waiting for you"}}, "kind": "needs_input"}}]})");
    // ASSERT leaves the test at once, so the indexing of items[0] and items[1] below cannot run
    // past a short list.
    ASSERT_EQ(page.seq, 42);
    ASSERT_EQ(page.items.size(), 2);
    const NotifyFeedItem& first = page.items[0];
    EXPECT_EQ(first.title, "Backup");
    EXPECT_EQ(first.subtitle(), "server");
    EXPECT_EQ(first.threadID(), "t-1");
    // The user info is the payload's top-level keys without aps. The map is compared whole, so a
    // stray key would fail here as well as a missing one.
    EXPECT_EQ(first.userInfo(), (QVariantMap{{"machine", "server"}, {"cli", "claude"}, {"id", "s-1"}, {"kind", "finished"}}))
        << "an empty link is left out";
    EXPECT_EQ(first.session(), (PushSessionRef{"server", "claude", "s-1"}));
    // The identifier is built from the item's own seq, 41, not from the page's seq, 42. Two items
    // of one page thus get different identifiers.
    EXPECT_EQ(NotifyFeed::requestIdentifier(first), "tolvane-feed-41");
    const NotifyFeedItem& second = page.items[1];
    EXPECT_EQ(second.subtitle(), "");
    // Without a thread-id the item falls back to a fixed thread, while a missing subtitle reads as
    // empty text. Neither absence fails the page.
    EXPECT_EQ(second.threadID(), "tolvane-notify");
    // This payload has a kind but no machine, cli or id, so there is no session to refer to.
    EXPECT_FALSE(second.session().has_value());

    // A page needs a whole-number seq ("7" and 7.5 both fail) and an items array. An item needs
    // its own seq and an alert with both title and body. Optional keys are strict too: an id of 5
    // fails although a payload without an id decodes. One bad item fails the page, so a caller
    // never gets part of one.
    const char* broken[] = {
        R"({"items": []})",
        R"({"seq": "7", "items": []})",
        R"({"seq": 7})",
        R"({"seq": 7, "items": [{"seq": 1, "payload": {"aps": {"alert": {"title": "t"}}}}]})",
        R"({"seq": 7, "items": [{"seq": 1, "payload": {"aps": {}}}]})",
        R"({"seq": 7, "items": [{"payload": {"aps": {"alert": {"title": "t", "body": "b"}}}}]})",
        R"({"seq": 7, "items": [{"seq": 1, "payload": {"aps": {"alert": {"title": "t", "body": "b"}}, "id": 5}}]})",
        R"({"seq": 7.5, "items": []})",
        R"({"seq": 7, "items": [{"seq": 1, "payload": "server"}]})",
        R"({"seq": 7, "items": [{"seq": 1, "payload": {"aps": {"alert": null}}}]})",
        R"({"seq": 7, "items": [{"seq": 1, "payload": {"aps": {"alert": {"title": "t", "body": "b"}}}}]} trailing)",
    };
    // The two readers meet the last entry differently: fromJson is handed {}, while fromBytes sees
    // the raw text and must itself reject what follows the closing brace.
    for (const char* text : broken) {
        EXPECT_ANY_THROW(notifyPage(text)) << text;
        EXPECT_ANY_THROW(NotifyFeedPage::fromBytes(QByteArray(text))) << "read from bytes: " << text;
    }

    // The client reads the answer's bytes: the same page as the value reader.
    const QByteArray bytes = QJsonDocument(notifyJson(R"({"seq": 42, "items": [
        {"seq": 41, "payload": {"aps": {"alert": {"title": "Backup", "subtitle": "server", "body": "Finished"}, "thread-id": "t-1"},
                                "machine": "server", "cli": "claude", "id": "s-1", "kind": "finished", "extra": [1, {"a": 2}]}}]})").toObject())
                                 .toJson();
    // The "extra" key holds a nested array and object that no field takes. The byte reader has to
    // pass over the whole value and still find the end of the payload.
    const NotifyFeedPage fromBytes = NotifyFeedPage::fromBytes(bytes);
    // The value reader starts from the same bytes, so a difference between the two pages can come
    // only from the readers.
    const NotifyFeedPage fromValue = NotifyFeedPage::fromJson(QJsonDocument::fromJson(bytes).object());
    EXPECT_EQ(fromBytes.seq, fromValue.seq);
    EXPECT_EQ(fromBytes.items, fromValue.items);
    // Two empty lists would also compare equal above; the size check rules that out and guards
    // items[0].
    ASSERT_EQ(fromBytes.items.size(), 1);
    EXPECT_EQ(fromBytes.items[0].subtitle(), "server");
}

TEST(NotifyFeed, CategoryRule)
{
    // The source can cancel a category: needs_input alone gets TN_NEEDS_INPUT, but with source
    // "ask" it gets none. A source such as "watcher" leaves the category in place. A kind that is
    // absent or not known, like "started", gets none, and so does the capitalised "Finished".
    const struct {
        std::optional<QString> kind, source;
        std::optional<QString> category;
    } cases[] = {
        {"needs_input", std::nullopt, "TN_NEEDS_INPUT"},
        {"needs_input", "ask", std::nullopt},
        {"finished", "computer", std::nullopt},
        {"idle", std::nullopt, "TN_SESSION"},
        {"stuck", "watcher", "TN_SESSION"},
        {"error", std::nullopt, "TN_SESSION"},
        {"turn_failed", std::nullopt, "TN_SESSION"},
        {"Finished", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {"started", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PushReplyCategories::identifier(c.kind, c.source), c.category)
            << c.kind.value_or("-").toStdString() << " " << c.source.value_or("-").toStdString();
    using Action = PushReplyCategories::Action;
    // Lists compare in order, so this fixes the order of the buttons too. The first text of a pair
    // is the action identifier that PushReplyAction::fromNotification later receives; changing it
    // here alone would break the way back to an intent.
    EXPECT_EQ(PushReplyCategories::actions("TN_NEEDS_INPUT"), (QList<Action>{{"yes", "Yes"}, {"no", "No"}, {"reply", "Reply"}}));
    EXPECT_EQ(PushReplyCategories::actions("TN_SESSION"), (QList<Action>{{"reply", "Reply"}}));
    EXPECT_TRUE(PushReplyCategories::actions("").isEmpty());
}

TEST(NotifyFeed, TapRouteAndIntent)
{
    const QStringList machines{"server", "studio"};
    const QVariantMap session{{"machine", "studio"}, {"cli", "claude"}, {"id", "s-9"}};
    // QVariantMap copies are independent once written to, so the inserts into these three maps
    // leave session plain for the cases that follow.
    QVariantMap signIn = session;
    signIn.insert("kind", "signed_out");
    QVariantMap computer = session;
    computer.insert("openComputer", " 2 ");
    QVariantMap numericId = session;
    numericId.insert("id", 9);

    // The sign-in's id joins machine and cli with a slash and leaves out the session id "s-9".
    EXPECT_EQ(PushTapRoute::fromUserInfo(signIn, "Sign in", machines).signIn()->id(), "studio/claude")
        << "a sign-in wins over the session it also names";
    // The slot arrives as text and may have blanks around it: " 2 " reads as 2. This map names a
    // session too, and the computer route wins. A slot of "7" is not refused but falls back to 1.
    EXPECT_EQ(PushTapRoute::fromUserInfo(computer, "t", machines).computer()->slot, 2);
    EXPECT_EQ(PushTapRoute::fromUserInfo(QVariantMap{{"openComputer", "7"}}, "t", machines).computer()->slot, 1);
    const PushTapRoute untitled = PushTapRoute::fromUserInfo(session, "", machines);
    ASSERT_TRUE(untitled.session());
    EXPECT_FALSE(untitled.session()->title.has_value()) << "an empty title is none";
    EXPECT_EQ(PushTapRoute::fromUserInfo(session, "Backup", machines).session()->title, "Backup");
    // The number 9 is not turned into the text "9"; a wrong type leaves the route empty although
    // machine and cli are good.
    EXPECT_TRUE(PushTapRoute::fromUserInfo(numericId, "t", machines).isNone()) << "an id that is a number names nothing";

    using Intent = PushReplyAction::Intent;
    // An action acts on a session only when it has all it needs. A reply needs text that is more
    // than white space, and yes needs a complete session, so the entry without an id becomes open.
    // Other identifiers, such as "default" and "dismiss", also become open.
    const struct {
        const char* action;
        std::optional<QString> text;
        QVariantMap info;
        Intent intent;
    } cases[] = {
        {"reply", "  ship it  ", session, Intent::reply},
        {"reply", " \n\t ", session, Intent::open},
        {"reply", std::nullopt, session, Intent::open},
        {"yes", std::nullopt, session, Intent::yes},
        {"no", std::nullopt, session, Intent::no},
        {"yes", std::nullopt, QVariantMap{{"machine", "studio"}, {"cli", "claude"}}, Intent::open},
        {"default", std::nullopt, session, Intent::open},
        {"dismiss", std::nullopt, session, Intent::open},
    };
    for (const auto& c : cases) {
        const PushReplyAction a = PushReplyAction::fromNotification(c.action, c.text, c.info, "Backup", machines);
        EXPECT_EQ(a.intent, c.intent) << c.action << " " << c.text.value_or("-").toStdString();
        // The raw action and text are kept even when the intent falls back: a reply of white space
        // has intent open but still reports "reply" and its original text.
        EXPECT_EQ(a.actionIdentifier, c.action);
        EXPECT_EQ(a.userText, c.text);
    }
    EXPECT_EQ(PushReplyAction::fromNotification("reply", "  ship it  ", session, "B", machines).text, "  ship it  ")
        << "sent as typed";
    // Both sides are built from the same user info and title, so a blank reply and a plain tap
    // lead to the same place.
    EXPECT_EQ(PushReplyAction::fromNotification("reply", " ", session, "Backup", machines).route,
              PushTapRoute::fromUserInfo(session, "Backup", machines))
        << "a blank reply opens the notification's route";
}

TEST(NotifyFeed, ReplyBodiesAndAnswers)
{
    const std::optional<PushSessionRef> ref = PushSessionRef{"studio", "claude", "s-9"};
    // Passes an empty route, since the request is made from the action, the text and the session.
    // An empty optional back from make() means there is nothing to send.
    const auto body = [&](const char* action, std::optional<QString> text) {
        return PushReplyRequest::make(PushReplyAction::make(action, std::move(text), ref, {}));
    };
    const std::optional<PushReplyRequest> reply = body("reply", " ok ");
    ASSERT_TRUE(reply);
    // The anchors allow just the bare lowercase form with dashes. The form with braces, which
    // QUuid::toString() gives by default, would not match.
    const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid.match(reply->clientEventId).hasMatch()) << reply->clientEventId.toStdString();
    // Comparing bytes fixes the key order and the compact form. The event id differs from run to
    // run, so it is spliced in from the request itself. The blanks around "ok" must survive into
    // the body.
    EXPECT_EQ(reply->toJsonBytes(),
              QByteArray(R"({"machine":"studio","cli":"claude","id":"s-9","action":"reply","text":" ok ","clientEventId":")")
                  + reply->clientEventId.toUtf8() + "\"}");
    const std::optional<PushReplyRequest> yes = body("yes", std::nullopt);
    ASSERT_TRUE(yes);
    EXPECT_FALSE(yes->toJsonBytes().contains("\"text\"")) << "yes carries no text";
    // The second request is made from the same action and session, so the id cannot be derived
    // from the contents alone.
    EXPECT_NE(yes->clientEventId, body("yes", std::nullopt)->clientEventId) << "one event id per request";
    EXPECT_FALSE(body("default", std::nullopt).has_value()) << "a tap sends nothing";

    // No failure means the reply was taken. With ok false, the server's error text is shown if it
    // has more than blanks, otherwise a general sentence. When ok is missing, is the text "true",
    // or the answer is not JSON, the result counts as unreadable rather than refused.
    const struct {
        const char* answer;
        std::optional<QString> failure;
    } answers[] = {
        {R"({"ok": true, "delivered": "tmux"})", std::nullopt},
        {R"({"ok": false, "error": "The session has ended."})", "The session has ended."},
        {R"({"ok": false})", "The server could not send your reply."},
        {R"({"ok": false, "error": "  "})", "The server could not send your reply."},
        {R"({"delivered": "tmux"})", "The server sent an unreadable reply result."},
        {R"({"ok": "true"})", "The server sent an unreadable reply result."},
        {"<html>busy</html>", "The server sent an unreadable reply result."},
    };
    for (const auto& a : answers) EXPECT_EQ(NotifyFeedAPI::judgeReplyAnswer(a.answer), a.failure) << a.answer;
    EXPECT_EQ(PushReplyTexts::noticeTitle(""), "Couldn't send your reply to the session");
    EXPECT_EQ(PushReplyTexts::noticeTitle("Backup"), "Couldn't send your reply to Backup");
}

TEST(NotifyFeed, ForegroundRuleAndMissingSession)
{
    // A notification may name a session by its id or by its tmux name, so the open session carries
    // both, with the session id first.
    const PushOpenSession open = PushOpenSession::fromSession(notifySession("studio", "claude", "1234", "claude-1234"));
    EXPECT_EQ(open.ids, (QStringList{"1234", "claude-1234"}));
    // A banner is held back when machine and cli are equal and the notification's id is among the
    // open ids. Case counts: "Claude" does not match "claude". With no reference or no open
    // session the banner shows. In the last entry both sides have just empty ids, which must not
    // match each other.
    const struct {
        std::optional<PushSessionRef> ref;
        std::optional<PushOpenSession> open;
        bool banner;
    } cases[] = {
        {PushSessionRef{"studio", "claude", "1234"}, open, false},
        {PushSessionRef{"studio", "claude", "claude-1234"}, open, false},
        {PushSessionRef{"studio", "claude", "5678"}, open, true},
        {PushSessionRef{"studio", "Claude", "1234"}, open, true},
        {PushSessionRef{"server", "claude", "1234"}, open, true},
        {std::nullopt, open, true},
        {PushSessionRef{"studio", "claude", "1234"}, std::nullopt, true},
        {PushSessionRef{"studio", "claude", ""}, PushOpenSession::make("studio", "claude", {"", ""}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(PushForegroundRule::showsBanner(c.ref, c.open), c.banner);
    // make() drops empty ids but keeps order and repeats; a repeat does no harm to a membership
    // test.
    EXPECT_EQ(PushOpenSession::make("m", "c", {"", "a", "a"}).ids, (QStringList{"a", "a"}));
    EXPECT_EQ(PushSessionRef::fromSession(notifySession(std::nullopt, "codex", "s")).machine, "server");

    // The first session has no machine and so makes "server" a machine with a listed session,
    // which the first notice below depends on.
    const QList<MergedSession> listed{notifySession(std::nullopt, "codex", "s-1"), notifySession("studio", "claude", "s-2")};
    // An empty result means the machine has no display name; the notice then shows the raw machine
    // id, as with "pi".
    const auto names = [](const QString& machine) -> std::optional<QString> {
        if (machine == QLatin1String("laptop")) return QStringLiteral("Travel laptop");
        return std::nullopt;
    };
    // The wording depends on the machine. "server" has a session in the list, so it is answering
    // and "gone" must have ended. "laptop" and "pi" have none listed, so the machine itself is
    // reported as out of reach.
    EXPECT_EQ(PushMissingSession::notice({"server", "codex", "gone"}, listed, names), "That session has ended, so it cannot open.")
        << "a session without a machine lives on the server";
    EXPECT_EQ(PushMissingSession::notice({"laptop", "codex", "x"}, listed, names),
              "Travel laptop is offline or not answering, so this session cannot open.");
    EXPECT_EQ(PushMissingSession::notice({"pi", "codex", "x"}, listed, names),
              "pi is offline or not answering, so this session cannot open.");
    // Comparing addresses shows that the result points into the caller's list and is no copy. It
    // is valid only while that list lives unchanged.
    EXPECT_EQ(PushSessionRef({"studio", "claude", "s-2"}).session(listed), &listed[1]);
}

TEST(NotifyFeed, FleetStatusTexts)
{
    using Tint = DozozazivizStatus::Tint;
    // Pending wins over attention and counts. The state ignores case, and with waiting and stuck
    // together waiting gives the headline. The number comes from counts, so one stuck entry with a
    // count of 5 reads "5 stuck"; a waiting count of 0 gives way to the one entry listed. An entry
    // without a state reads "Needs you". Supporting text skips zero counts and uses total when
    // working and idle are absent. An empty time is treated like a missing one.
    const struct {
        const char* json;
        const char* headline;
        const char* symbol;
        Tint tint;
        const char* supporting;
        const char* stamp;
    } cases[] = {
        {"{}", "All clear", "checkmark.circle.fill", Tint::green, "", "as of \u2014"},
        {R"({"pending": true, "counts": {"working": 3}, "attention": [{"state": "stuck"}]})", "Waking up", "hourglass", Tint::muted,
         "waiting for the first sweep", "as of \u2014"},
        {R"({"attention": [{"state": "STUCK"}], "counts": {"stuck": 5, "working": 2, "idle": 3}, "generatedAtET": "9:05 AM"})",
         "5 stuck", "exclamationmark.triangle.fill", Tint::danger, "2 working \u00B7 3 idle", "as of 9:05 AM"},
        {R"({"attention": [{"state": "waiting"}], "counts": {"waiting": 0, "working": 2, "idle": 0, "total": 9}})", "1 waiting",
         "hand.raised.fill", Tint::accent, "2 working", "as of \u2014"},
        {R"({"attention": [{"state": "waiting"}, {"state": "stuck"}], "counts": {"waiting": 3, "total": 1}, "generatedAtET": ""})",
         "3 waiting", "hand.raised.fill", Tint::accent, "1 sessions", "as of \u2014"},
        {R"({"attention": [{"machine": "a"}], "counts": {"working": 0, "idle": 0}})", "Needs you", "hand.raised.fill", Tint::accent, "",
         "as of \u2014"},
    };
    for (const auto& c : cases) {
        const DozozazivizStatus s = DozozazivizStatus::fromJson(notifyJson(c.json));
        EXPECT_EQ(s.headline(), QString::fromUtf8(c.headline)) << c.json;
        EXPECT_EQ(s.headlineSymbol(), c.symbol) << c.json;
        EXPECT_EQ(s.tint(), c.tint) << c.json;
        EXPECT_EQ(s.supporting(), QString::fromUtf8(c.supporting)) << c.json;
        EXPECT_EQ(s.stamp(), QString::fromUtf8(c.stamp)) << c.json;
    }
    const DozozazivizStatus twice = DozozazivizStatus::fromJson(
        notifyJson(R"({"attention": [{"machine": "a", "session": "1"}, {"machine": "a", "session": "1"}, {}], "machines": [{"online": true}]})"));
    // The id is made from machine and session, with "?" for a missing part, so repeated entries
    // share one id and it cannot be used as a unique key.
    EXPECT_EQ((*twice.attention)[0].id(), (*twice.attention)[1].id());
    EXPECT_EQ((*twice.attention)[2].id(), "?|?");
    // The id is made anew on each call, even for the same row. Code that needs to find such a row
    // again must read the id once and keep it.
    EXPECT_NE((*twice.machines)[0].id(), (*twice.machines)[0].id()) << "a machine without a name gets a new id each read";
    // These fields may be absent, but a value of the wrong type still fails the whole status; the
    // text "2" is not read as a number.
    EXPECT_ANY_THROW(DozozazivizStatus::fromJson(notifyJson(R"({"attention": [{"note": 5}]})")));
    EXPECT_ANY_THROW(DozozazivizStatus::fromJson(notifyJson(R"({"counts": {"working": "2"}})")));
}
