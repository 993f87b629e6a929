// The interaction store against the stand-in server's demo prompts, on a
// manual clock: refused snapshots are counted and keep what is shown, late
// polls are dropped, a prompt is answered once, unconfirmed answers lock the
// prompt and are reported once through the throttled outbox, and the
// reconnecting state starts after 8 s without a success.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/NativeErrorEntry.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/interaction/SessionInteractionStore.h"
#include "homesim/demo/InteractionDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

namespace tolvane {
namespace {

// Fixture for the store tests. poll() and answer() run one store call to its end, so a test can
// check the state on its next line; posts() reads what reached the server and reports() what got
// through the outbox.
class SessionInteractionStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        homesim::installInteractionDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        clock.setNow(QDateTime::currentDateTimeUtc());
        client.emplace(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        // The outbox's own delivery is recorded; its throttle is the real one.
        const std::shared_ptr<QList<NativeErrorEntry>> sent = delivered;
        // The callback holds its own shared pointer to the list, so recording works for as long as
        // the outbox keeps the callback. It appends and returns without waiting, so a delivery is
        // over as soon as it starts.
        outbox = std::make_unique<ErrorOutbox>(
            outboxDir.path(),
            [sent](NativeErrorEntry entry) -> QCoro::Task<void> {
                sent->append(entry);
                co_return;
            },
            &clock);
        store = std::make_unique<SessionInteractionStore>(&clock, outbox.get());
    }
    void TearDown() override
    {
        // Reverse of the build order: the store holds a plain pointer to the outbox, which would
        // dangle if the outbox went first.
        store.reset();
        outbox.reset();
        test::HomesimTest::TearDown();
    }
    static SessionConversationTarget session(const char* id, const char* cli = "claude", const char* machine = "server")
    {
        return SessionConversationTarget{machine, cli, id};
    }
    void poll(const SessionConversationTarget& target) { test::runTask(store->refresh(*client, target)); }
    void answer(const SessionConversationTarget& target, const QString& id, const QString& action,
                std::optional<QString> option = std::nullopt, std::optional<QString> text = std::nullopt)
    {
        test::runTask(store->submit(*client, target, id, action, option, std::nullopt, text));
    }
    qsizetype posts(const QString& id)
    {
        qsizetype n = 0;
        // Polls use the same path with GET, so the method has to be checked. The id in the query
        // is the session's, such as s-logrotate, not the prompt id that answer() takes.
        for (const auto& r : server().requestsTo("/api/home/chat/interaction"))
            if (r.method == "POST" && r.queryValue("id") == id) ++n;
        return n;
    }
    QList<QJsonObject> reports()
    {
        QList<QJsonObject> out;
        for (const NativeErrorEntry& e : *delivered)
            out.append(QJsonObject{{"kind", e.kind}, {"build", e.build}, {"detail", e.detail}});
        return out;
    }

    ManualClock clock;
    QTemporaryDir outboxDir;
    // Created with the fixture, before SetUp hands it to the outbox callback. Tests empty it with
    // clear() and must not put a new list here, as the callback would go on filling the old one.
    std::shared_ptr<QList<NativeErrorEntry>> delivered = std::make_shared<QList<NativeErrorEntry>>();
    std::optional<APIClient> client;
    std::unique_ptr<ErrorOutbox> outbox;
    std::unique_ptr<SessionInteractionStore> store;
};

TEST_F(SessionInteractionStoreTest, RefusedSnapshotsAreCountedAndNeverClearWhatIsShown)
{
    const auto shown = session("s-logrotate", "codex");
    poll(shown);
    ASSERT_TRUE(store->interaction());
    EXPECT_EQ(store->interaction()->id, "ip-logrotate-1");
    EXPECT_EQ(store->pollFailureCount(), 0);
    ASSERT_TRUE(store->lastSuccessAt());

    // A malformed answer and an HTML page: counted, the prompt stays.
    Log::Capture log;
    // A scripted answer serves one request and then the demo route is back, so each failing poll
    // needs a script of its own. Here ok holds a string, which is not accepted as true.
    server().script("GET", "/api/home/chat/interaction", homesim::SimResponse::json(QJsonObject{{"ok", "yes"}}));
    poll(shown);
    server().script("GET", "/api/home/chat/interaction", homesim::SimResponse::html("<html>500</html>", 500));
    poll(shown);
    EXPECT_EQ(store->pollFailureCount(), 2);
    ASSERT_TRUE(store->interaction());
    EXPECT_EQ(store->interaction()->id, "ip-logrotate-1");
    // QStringList::count compares whole entries, so both failures must have logged exactly this
    // text with nothing added.
    EXPECT_EQ(log.lines().count("DROVANIX session interaction refresh failed"), 2);
    EXPECT_FALSE(store->error());

    // A stale reading, another session's reading and a server page, each for its own session.
    for (const char* id : {"sim-stale", "sim-foreign", "sim-poll-html"}) {
        SessionInteractionStore fresh(&clock);
        test::runTask(fresh.refresh(*client, session(id)));
        EXPECT_EQ(fresh.pollFailureCount(), 1) << id;
        EXPECT_FALSE(fresh.interaction()) << id;
        EXPECT_FALSE(fresh.lastSuccessAt()) << id;
    }
    // The interval backs off from the third failure.
    EXPECT_EQ(store->pollIntervalMs(), 2000);
    // Two failures still gave 2000 ms above. Had the count carried over to this session it would
    // now become 3, and the s-logrotate prompt would still be on show.
    poll(session("sim-stale"));
    EXPECT_EQ(store->pollFailureCount(), 1); // another session: cleared first, then counted
    EXPECT_FALSE(store->interaction());
}

TEST_F(SessionInteractionStoreTest, APollBegunBeforeAnAnswerIsDropped)
{
    const auto target = session("s-logrotate", "codex");
    poll(target);
    ASSERT_TRUE(store->interaction());
    // A slow poll that would bring the prompt back.
    const SessionInteractionSnapshot late{true, "server", "codex", "s-logrotate",
                                          clock.now().toString(Qt::ISODateWithMs), store->interaction()};
    // The late snapshot names the right session, is stamped with the current time and carries the
    // very prompt on show, so its content gives no reason to refuse it. What must get it dropped
    // is that its poll began before the answer.
    Clock* c = &clock;
    bool answered = false;
    auto slow = store->refresh(target, [c, late](SessionConversationTarget) -> QCoro::Task<SessionInteractionSnapshot> {
        // Holds the poll open until the clock has moved 3000 ms. The clock stands still while the
        // answer below is sent, so the order is poll begun, answer confirmed, poll finished.
        auto waiting = c->sleepFor(3000, CancellationToken::none());
        co_await std::move(waiting);
        co_return late;
    });
    // Named, so the closure the coroutine reads lives as long as the task.
    const auto poll = [&slow, &answered]() -> QCoro::Task<void> {
        co_await std::move(slow);
        answered = true;
    };
    auto polling = poll();
    answer(target, "ip-logrotate-1", "select", QString("now"));
    EXPECT_FALSE(store->interaction());
    EXPECT_FALSE(store->error());
    clock.advance(3000);
    test::runTask(std::move(polling));
    // Shows that the slow poll really finished; without this, the missing prompt below could just
    // mean that the poll was still asleep.
    ASSERT_TRUE(answered);
    EXPECT_FALSE(store->interaction());
    EXPECT_EQ(store->pollFailureCount(), 0);
}

TEST_F(SessionInteractionStoreTest, APromptIsAnsweredOnceWhateverTheOwnerPresses)
{
    const auto target = session("s-logrotate", "codex");
    poll(target);
    ASSERT_TRUE(store->interaction());
    // Two presses while the first answer is on its way, then one after it.
    auto first = store->submit(*client, target, "ip-logrotate-1", "select", QString("now"), std::nullopt, std::nullopt);
    // QCoro tasks start running when called, so the first submit is already under way and this one
    // meets a busy store. It is refused and sends nothing, as the count of posts at the end shows.
    auto second = store->submit(*client, target, "ip-logrotate-1", "select", QString("keep"), std::nullopt, std::nullopt);
    test::runTask(std::move(second));
    EXPECT_EQ(store->error(), SessionInteractionStore::kChangedError);
    test::runTask(std::move(first));
    EXPECT_FALSE(store->interaction());
    EXPECT_FALSE(store->isSending());
    EXPECT_EQ(store->submittedID(), "ip-logrotate-1");
    // The confirmed answer leaves the refusal of the second press in place.
    EXPECT_EQ(store->error(), SessionInteractionStore::kChangedError);
    answer(target, "ip-logrotate-1", "select", QString("keep"));
    EXPECT_EQ(store->error(), SessionInteractionStore::kChangedError);
    EXPECT_EQ(posts("s-logrotate"), 1);
    // requestsTo() lists polls as well, but none ran after the answer, so the last entry is the
    // POST.
    const QJsonObject sent = server().requestsTo("/api/home/chat/interaction").last().json().toObject();
    EXPECT_EQ(sent.value("optionId").toString(), "now");
}

TEST_F(SessionInteractionStoreTest, AnUnconfirmedAnswerLocksThePromptAndIsReportedOnce)
{
    for (const char* id : {"sim-wrong-request", "sim-queued", "sim-not-ok", "sim-answer-html"}) {
        server().clearRequests();
        delivered->clear();
        // Each session gets its own store, so nothing is locked at the start, but all of them
        // share the fixture's outbox. Its throttle therefore carries over from one round to the
        // next.
        SessionInteractionStore locked(&clock, outbox.get());
        const auto target = session(id);
        test::runTask(locked.refresh(*client, target));
        ASSERT_TRUE(locked.interaction()) << id;
        Log::Capture log;
        test::runTask(locked.submit(*client, target, "ip-scripted", "select", QString("yes"), std::nullopt, std::nullopt));
        EXPECT_EQ(locked.error(), SessionInteractionStore::kUnconfirmedError) << id;
        EXPECT_FALSE(locked.isSending()) << id;
        // The id remains set while the prompt is still shown, and the later submit with "no" adds
        // no POST. A second answer could otherwise reach a server that has already taken the
        // first.
        EXPECT_EQ(locked.submittedID(), "ip-scripted") << id;
        ASSERT_TRUE(locked.interaction()) << id; // still shown, answered
        EXPECT_TRUE(log.contains("DROVANIX session interaction submission unconfirmed")) << id;
        // Polls that follow do not report the same text again, and nothing is resent.
        test::runTask(locked.refresh(*client, target));
        test::runTask(locked.refresh(*client, target));
        test::runTask(locked.submit(*client, target, "ip-scripted", "select", QString("no"), std::nullopt, std::nullopt));
        test::runTask(outbox->flush());
        EXPECT_EQ(posts(id), 1) << id;
        const QList<QJsonObject> sent = reports();
        QStringList details;
        for (const QJsonObject& r : sent) details.append(r.value("detail").toString());
        // Counts this one text, because the refused second submit may have put a different one in
        // the list. The number is what store and throttle let through together.
        EXPECT_EQ(details.count(SessionInteractionStore::kUnconfirmedError), 1) << id;
        EXPECT_EQ(sent.first().value("kind").toString(), "session_interaction_error") << id;
        EXPECT_TRUE(sent.first().value("build").toString().startsWith("mac-")) << id;
        // The throttle lets one report of a text through per minute; the
        // next session's report waits for the next minute.
        clock.advance(61'000);
        // The 61 s jump takes the throttle past its minute, and the wall time then goes back to
        // real time before the next store polls.
        clock.setNow(QDateTime::currentDateTimeUtc());
    }
}

TEST_F(SessionInteractionStoreTest, ThirtyFailuresInAMinutePostEachTextOnceAndAtMostTen)
{
    const qint64 start = clock.uptimeMs();
    const auto target = session("s-docs-search");
    poll(target);
    ASSERT_TRUE(store->interaction());
    for (int i = 0; i < 15; ++i) {
        answer(target, "ip-docs-1", "launch");    // not an action of the prompt
        answer(target, "other-prompt", "cancel"); // not the prompt shown
    }
    // Each alternation is a distinct report for the store...
    EXPECT_EQ(store->reportedErrors().size(), 30);
    // ...and the one outbox lets each text through once a minute, however
    // often it flushes within it.
    for (int i = 0; i < 5; ++i) {
        clock.advance(1000);
        test::runTask(outbox->flush());
    }
    // 15 rounds of two answers make 30 reports with two texts between them. One of each text goes
    // out, which leaves 30 - 2 = 28 files, one per report.
    EXPECT_EQ(reports().size(), 2);
    EXPECT_LT(clock.uptimeMs() - start, 60'000);
    // The rest stay in the outbox, for the minutes that follow.
    EXPECT_EQ(QDir(outboxDir.path()).entryList(QDir::Files).size(), 28);
    QStringList details;
    for (const QJsonObject& r : reports()) details.append(r.value("detail").toString());
    details.sort();
    // The list was sorted, so the expected texts must stand in sorted order too; rewording either
    // one may swap them.
    EXPECT_EQ(details, (QStringList{SessionInteractionStore::kActionError, SessionInteractionStore::kChangedError}));
    EXPECT_LE(reports().size(), 10);
    EXPECT_EQ(posts("s-docs-search"), 0);
}

TEST_F(SessionInteractionStoreTest, ReconnectingStartsMoreThanEightSecondsAfterTheLastSuccess)
{
    const auto target = session("s-docs-search");
    poll(target);
    ASSERT_TRUE(store->interaction());
    for (int i = 0; i < 3; ++i) {
        server().script("GET", "/api/home/chat/interaction", homesim::SimResponse::html("<html>502</html>", 502));
        poll(target);
    }
    // The third failure in a row lengthens the interval from 2000 to 5000 ms.
    EXPECT_EQ(store->pollFailureCount(), 3);
    EXPECT_EQ(store->pollIntervalMs(), 5000);
    clock.setNow(*store->lastSuccessAt());
    // The limit is strict: 8000 ms after the last success is not yet reconnecting, 8100 ms is. The
    // last row has the same 8100 ms but is offline, which rules the state out.
    const struct {
        qint64 afterMs;
        bool online;
        bool reconnecting;
    } cases[] = {{0, true, false}, {8000, true, false}, {8100, true, true}, {8100, false, false}};
    for (const auto& c : cases) {
        // Each time is counted from the last success, not from the row before, so the rows do not
        // depend on their order.
        clock.setNow(store->lastSuccessAt()->addMSecs(c.afterMs));
        store->setOnline(c.online);
        EXPECT_EQ(store->isReconnecting(), c.reconnecting) << c.afterMs << " online " << c.online;
    }
    // One accepted snapshot ends it and brings the interval back.
    store->setOnline(true);
    clock.setNow(QDateTime::currentDateTimeUtc());
    poll(target);
    EXPECT_FALSE(store->isReconnecting());
    EXPECT_EQ(store->pollIntervalMs(), 2000);
}

TEST_F(SessionInteractionStoreTest, OnlyNoticesAreDismissedAndAFailedDismissBringsTheNoticeBack)
{
    const auto target = session("s-a11y", "claude", "studio-mac");
    poll(target);
    ASSERT_TRUE(store->interaction());
    // The HTTP status is fine here and ok being false is what makes the dismissal fail. That uses
    // up the script, so the second dismissal reaches the demo route.
    server().script("POST", "/api/home/chat/interaction/dismiss", homesim::SimResponse::json(QJsonObject{{"ok", false}}));
    test::runTask(store->dismiss(*client, target, "ip-a11y-1"));
    ASSERT_TRUE(store->interaction());
    EXPECT_EQ(store->error(), SessionInteractionStore::kDismissError);
    test::runTask(store->dismiss(*client, target, "ip-a11y-1"));
    EXPECT_FALSE(store->interaction());
    EXPECT_FALSE(store->error());
    // A choice is never dismissed.
    const auto choice = session("s-logrotate", "codex");
    poll(choice);
    // The dismissals above have already reached this path, so the check compares with the count so
    // far and not with zero.
    const qsizetype before = server().requestsTo("/api/home/chat/interaction/dismiss").size();
    test::runTask(store->dismiss(*client, choice, "ip-logrotate-1"));
    EXPECT_TRUE(store->interaction());
    EXPECT_EQ(server().requestsTo("/api/home/chat/interaction/dismiss").size(), before);
}

TEST_F(SessionInteractionStoreTest, ActionsAreCheckedAgainstThePromptBeforeSending)
{
    // allows() is static, so the prompts are built by hand and no poll is needed. Each variant
    // copies the plain choice and changes one thing, so a different verdict comes from that
    // change.
    SessionInteraction choice;
    choice.kind = "choice";
    choice.options = {{"a", "A", std::nullopt}, {"b", "B", std::nullopt}};
    SessionInteraction multi = choice;
    multi.multiSelect = true;
    SessionInteraction confirm = choice;
    confirm.kind = "confirm";
    SessionInteraction text = choice;
    text.kind = "text";
    SessionInteraction withText = choice;
    withText.allowText = true;
    SessionInteraction cancellable = choice;
    cancellable.canCancel = true;
    const QStringList ab{"a", "b"};
    struct Case {
        const char* name;
        // Refers to the prompts above, which have to outlive the table.
        const SessionInteraction& prompt;
        QString action;
        std::optional<QString> option;
        // nullopt means no list was given, while an empty QStringList is a list with nothing in
        // it, refused even on a multi-select prompt. Text is told apart the same way and is not
        // trimmed: a single space passes, an empty string does not.
        std::optional<QStringList> options;
        std::optional<QString> text;
        bool allowed;
    };
    const Case cases[] = {
        {"select a listed option", choice, "select", QString("a"), {}, {}, true},
        {"select an unlisted option", choice, "select", QString("z"), {}, {}, false},
        {"several on a single choice", choice, "select", {}, ab, {}, false},
        {"several on a multi choice", multi, "select", {}, ab, {}, true},
        {"an empty list", multi, "select", {}, QStringList(), {}, false},
        {"one unlisted among several", multi, "select", {}, QStringList{"a", "z"}, {}, false},
        {"several on a confirm", confirm, "select", {}, ab, {}, false},
        {"one on a confirm", confirm, "select", QString("b"), {}, {}, true},
        {"text on a text prompt", text, "submit", {}, {}, QString(" "), true},
        {"empty text", text, "submit", {}, {}, QString(), false},
        {"text on a plain choice", choice, "submit", {}, {}, QString("x"), false},
        {"text on a choice that takes it", withText, "submit", {}, {}, QString("x"), true},
        {"cancel when allowed", cancellable, "cancel", {}, {}, {}, true},
        {"cancel when not", choice, "cancel", {}, {}, {}, false},
        {"an unknown action", cancellable, "skip", {}, {}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionInteractionStore::allows(c.prompt, c.action, c.option, c.options, c.text), c.allowed) << c.name;
}

} // namespace
} // namespace tolvane
