// Answers to notifications against the stand-in server with a fake desktop
// notifier: yes and no go without text, a reply with its text as typed; each
// way a reply fails (refused with and without a reason, a page that is not
// JSON, a server error, no client yet) raises the local notice and one
// report through the error outbox, and never logs the reply's text. A click
// or an answer that names no session follows the tap route instead.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneMac/notifications/PushNotificationDelegate.h"
#include "TolvaneMac/notifications/PushReplySender.h"
#include "TolvaneMac/window/PushCenter.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

// Sends answers through a PushReplySender to a local server and follows them to three places: the
// request body, the notice on a fake desktop and the report posted by an ErrorOutbox. The fixture
// routes a success for both addresses, and a test scripts another answer where it wants a failure.
// The sender gives back no value on success and the failure's text otherwise, and that text is
// compared with the notice, the log and the report. The last test puts a PushNotificationDelegate
// in front of the same sender, with a PushCenter and a ComputerDeepLink to receive the choices
// that send nothing.
const QString kReplyPath = QStringLiteral("/api/home/notify/reply");

class PushReplySenderTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The standing answer is a success. A scripted answer replaces it for one request, after
        // which this one applies again.
        server().routeJson("POST", kReplyPath, QJsonObject{{"ok", true}, {"delivered", "tmux"}});
        server().routeJson("POST", QStringLiteral("/api/app-log"), QJsonObject{{"ok", true}});
        // The outbox is built before the sender, which holds a pointer to it. It runs on the
        // manual clock, so a test can move past its throttle window without waiting.
        outbox = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        sender = std::make_unique<PushReplySender>(&desktop, outbox.get());
        // The sender gets a function and not a client. Until this call it has none and fails each
        // answer by itself.
        sender->configure([this] { return client(); });
    }
    void TearDown() override
    {
        // Taken down in the reverse order of building, since the sender points to the outbox.
        sender.reset();
        outbox.reset();
        HomesimTest::TearDown();
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), &session, nullptr, false); }
    // Runs the answer to its end before returning, so the server's record and the desktop can be
    // read straight after. An empty result means no failure, which also covers a reply that was
    // not sent because it was blank.
    std::optional<QString> answer(const QString& action, std::optional<QString> text = std::nullopt, const QString& title = "Backup")
    {
        const PushReplyAction a = PushReplyAction::make(action, std::move(text), PushSessionRef{"server", "claude", "s-1"}, {});
        return test::runTask(sender->handle(a, title));
    }
    // Gives the bodies in order of arrival. A body that is not a JSON object appears as an empty
    // object, so the number of entries still equals the number of requests.
    QList<QJsonObject> bodiesTo(const QString& path)
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo(path)) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }

    // The sender and outbox come last in this list and the things they use come first. The
    // temporary directory gives each test an empty outbox and is removed with the fixture.
    ManualClock clock;
    URLSession session;
    QTemporaryDir outboxDir;
    test::FakeDesktopNotifier desktop;
    std::unique_ptr<ErrorOutbox> outbox;
    std::unique_ptr<PushReplySender> sender;
};

} // namespace

TEST_F(PushReplySenderTest, YesAndNoGoWithoutTextAndAReplyAsTyped)
{
    EXPECT_FALSE(answer("yes"));
    EXPECT_FALSE(answer("no"));
    // The spaces in front and the line break at the end must arrive unchanged; they are not
    // trimmed before sending.
    EXPECT_FALSE(answer("reply", QString("  go on\n")));
    EXPECT_FALSE(answer("reply", QString(" \n\t"))) << "a blank reply sends nothing";
    const QList<QJsonObject> sent = bodiesTo(kReplyPath);
    // Four answers were given and the blank one sent nothing, so three bodies remain.
    ASSERT_EQ(sent.size(), 3);
    // QJsonObject gives its keys sorted, so the comparison does not depend on the order of
    // writing, and a full match rules out any extra field.
    EXPECT_EQ(sent[0].keys(), (QStringList{"action", "cli", "clientEventId", "id", "machine"})) << "yes carries no text";
    EXPECT_EQ(sent[0].value("action"), "yes");
    EXPECT_EQ(sent[1].value("action"), "no");
    EXPECT_FALSE(sent[1].contains("text"));
    EXPECT_EQ(sent[2].value("text"), "  go on\n");
    EXPECT_EQ(sent[2].value("machine"), "server");
    const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.match(sent[0].value("clientEventId").toString()).hasMatch());
    // Each answer gets an id of its own, even when session and client are the same.
    EXPECT_NE(sent[0].value("clientEventId"), sent[1].value("clientEventId"));
    EXPECT_TRUE(desktop.notifications.isEmpty()) << "a success shows nothing";
}

TEST_F(PushReplySenderTest, EachFailureRaisesTheNoticeAndOneOutboxReport)
{
    struct Case {
        homesim::SimResponse answer;
        QString title;
        QString failure; // empty: the client's own text, whatever it is
        QString noticeTitle;
    };
    // The second case leaves out both the reason and the title, so both fallback texts are seen.
    // The fourth is valid JSON, but without "ok" it counts as unreadable, just like plain text.
    const QList<Case> cases{
        {homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Not waiting"}}), "Backup", "Not waiting",
         "Couldn't send your reply to Backup"},
        {homesim::SimResponse::json(QJsonObject{{"ok", false}}), "", "The server could not send your reply.",
         "Couldn't send your reply to the session"},
        {homesim::SimResponse::text("reply queued"), "Backup", "The server sent an unreadable reply result.",
         "Couldn't send your reply to Backup"},
        {homesim::SimResponse::json(QJsonObject{{"delivered", "tmux"}}), "Backup", "The server sent an unreadable reply result.",
         "Couldn't send your reply to Backup"},
        {homesim::SimResponse::error(502, "bad gateway"), "Backup", "", "Couldn't send your reply to Backup"},
    };
    // Reports stay in the server's record from case to case, so the expected number is a running
    // total.
    int expectedReports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.toStdString());
        clock.advance(61'000); // past the outbox's window: each case gets its report
        server().script("POST", kReplyPath, c.answer);
        // Emptied for each case, so that exactly one notice can be expected below.
        desktop.notifications.clear();
        Log::Capture log;
        const std::optional<QString> failure = answer("reply", QString("secret plan"), c.title);
        ASSERT_TRUE(failure);
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(*failure, c.failure);
        }
        ASSERT_EQ(desktop.notifications.size(), 1);
        const DesktopNotification& notice = desktop.notifications[0];
        EXPECT_EQ(notice.title, c.noticeTitle);
        EXPECT_EQ(notice.body, *failure);
        // The 36 characters are those of a UUID with its dashes and without braces.
        EXPECT_TRUE(QRegularExpression("^push-reply-error-[0-9a-f-]{36}$").match(notice.key).hasMatch()) << notice.key.toStdString();
        EXPECT_TRUE(notice.actions.isEmpty());
        EXPECT_TRUE(log.contains("DROVANIX push reply failed: " + *failure));
        for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("secret plan")) << "the reply never reaches a log line";
        ++expectedReports;
        // The report is posted apart from the answer and may arrive after handle has returned, so
        // it is waited for.
        ASSERT_TRUE(test::waitUntil([&] { return bodiesTo("/api/app-log").size() == expectedReports; }));
        const QJsonObject report = bodiesTo("/api/app-log").last();
        EXPECT_EQ(report.value("kind"), "notification_reply_error");
        EXPECT_EQ(report.value("detail"), *failure);
        EXPECT_FALSE(report.value("build").toString().isEmpty());
    }
    // The same failure again within the window: noticed again, reported once.
    server().script("POST", kReplyPath, homesim::SimResponse::json(QJsonObject{{"ok", false}}));
    desktop.notifications.clear();
    // This failure has the text of the second case, reported when the clock had moved 2 x 61 = 122
    // s. It now stands at 5 x 61 = 305 s, so this one is reported again, and the repeat after it,
    // with no time between, is held.
    EXPECT_TRUE(answer("yes"));
    EXPECT_EQ(desktop.notifications.size(), 1);
    server().script("POST", kReplyPath, homesim::SimResponse::json(QJsonObject{{"ok", false}}));
    EXPECT_TRUE(answer("yes"));
    // The condition is never true, so this waits the full 200 ms and gives a report that should
    // not come the time to arrive.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(bodiesTo("/api/app-log").size(), expectedReports + 1) << "the outbox's throttle holds the repeat";
}

TEST_F(PushReplySenderTest, WithoutAClientTheAnswerFailsAndNothingIsReported)
{
    // Configure is not called on this sender. The outbox it gets does have a client, so the
    // missing report is the sender's doing.
    PushReplySender unconfigured(&desktop, outbox.get());
    const PushReplyAction yes = PushReplyAction::make("yes", std::nullopt, PushSessionRef{"server", "claude", "s-1"}, {});
    EXPECT_EQ(test::runTask(unconfigured.handle(yes, "")), "Tolvane could not connect to the server.");
    ASSERT_EQ(desktop.notifications.size(), 1);
    EXPECT_EQ(desktop.notifications[0].title, "Couldn't send your reply to the session");
    QCoreApplication::processEvents();
    EXPECT_TRUE(bodiesTo(kReplyPath).isEmpty());
    EXPECT_TRUE(bodiesTo("/api/app-log").isEmpty());
}

TEST_F(PushReplySenderTest, TheDelegateSendsAnswersAsksForReplyTextAndFollowsTapRoutes)
{
    PushCenter center(&desktop);
    ComputerDeepLink link;
    // A fixed time lets the moment of the request be compared exactly.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    PushNotificationDelegate delegate({&desktop, &center, &link, sender.get(), [at] { return at; }});
    const QVariantMap session{{"machine", "server"}, {"cli", "claude"}, {"id", "s-1"}, {"kind", "needs_input"}};

    // Through the notifier's signal, as the service reports a chosen action.
    DesktopNotification shown{"tolvane-feed-4", "Backup", "b", {}, {}, session};
    // The shown notification carries the session in its user info, and the delegate builds the
    // answer from that when the action is chosen by key.
    desktop.post(shown);
    desktop.choose("tolvane-feed-4", "yes");
    ASSERT_TRUE(test::waitUntil([&] { return bodiesTo(kReplyPath).size() == 1; }));
    EXPECT_EQ(bodiesTo(kReplyPath)[0].value("action"), "yes");
    EXPECT_FALSE(center.pendingOpen()) << "an answer opens nothing";

    // Chosen without text, a reply is not sent. The center keeps the session and the title until
    // the text is there.
    desktop.choose("tolvane-feed-4", "reply");
    EXPECT_EQ(center.pendingReply(), (PushReplyTarget{PushSessionRef{"server", "claude", "s-1"}, "Backup"}));
    EXPECT_EQ(bodiesTo(kReplyPath).size(), 1) << "the reply waits for its text";

    struct Case {
        QString action;
        QVariantMap userInfo;
        QString title;
        std::optional<PushSessionRef> open;
        std::optional<QString> openTitle;
        std::optional<CLISignInTarget> signIn;
        std::optional<int> slot;
    };
    // The third case has no id, so its "yes" names no session and leads nowhere. In the fourth, "
    // 2 " is trimmed to slot 2 and goes before the complete session beside it. In the fifth,
    // signed_out turns a tap into a sign-in for the machine and cli, and the id is not opened.
    const QList<Case> cases{
        {"default", session, "Backup", PushSessionRef{"server", "claude", "s-1"}, QString("Backup"), std::nullopt, std::nullopt},
        {"default", session, "", PushSessionRef{"server", "claude", "s-1"}, std::nullopt, std::nullopt, std::nullopt},
        {"yes", QVariantMap{{"machine", "server"}, {"cli", "claude"}}, "T", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"default", QVariantMap{{"openComputer", " 2 "}, {"machine", "server"}, {"cli", "claude"}, {"id", "s-1"}}, "T", std::nullopt,
         std::nullopt, std::nullopt, 2},
        {"default", QVariantMap{{"kind", "signed_out"}, {"machine", "server"}, {"cli", "codex"}, {"id", "s-1"}}, "T", std::nullopt,
         std::nullopt, CLISignInTarget{"server", "codex"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.toStdString() + " " + c.title.toStdString());
        // A new center and link for each case, so nothing pending is left from the one before.
        PushCenter fresh(&desktop);
        ComputerDeepLink freshLink;
        // Without a notifier this delegate gets its choices straight from respond, while the first
        // delegate keeps listening to the desktop.
        PushNotificationDelegate tapped({nullptr, &fresh, &freshLink, sender.get(), [at] { return at; }});
        // The title is read inside the signal. Reading it after respond would not show whether it
        // was already there when the listeners were told.
        std::optional<QString> titleWhenOpened;
        QObject::connect(&fresh, &PushCenter::pendingOpenChanged, [&] { titleWhenOpened = fresh.pendingOpenTitle(); });
        tapped.respond(c.action, c.userInfo, c.title);
        EXPECT_EQ(fresh.pendingOpen(), c.open);
        EXPECT_EQ(titleWhenOpened, c.openTitle) << "the title is set with the reference";
        EXPECT_EQ(fresh.pendingSignIn(), c.signIn);
        EXPECT_EQ(freshLink.pendingSlot(), c.slot);
        if (c.slot) {
            EXPECT_EQ(freshLink.requestedAt(), at);
        }
    }
    QCoreApplication::processEvents();
    // The one request is the "yes" from the start of the test; the "yes" without an id in the
    // table has added none.
    EXPECT_EQ(bodiesTo(kReplyPath).size(), 1) << "a tap sends nothing";
}
