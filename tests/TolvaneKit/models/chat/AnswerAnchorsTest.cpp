// Owner questions, answers, paging to a target and the small session rules.
#include "EventBuilder.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorDebugFixture.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorLookup.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorPaging.h"
#include "TolvaneKit/models/chat/SessionArrivalNoticePolicy.h"
#include "TolvaneKit/models/chat/SessionCardLines.h"
#include "TolvaneKit/models/chat/SessionNewMessageCount.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/models/sessionactions/SessionRevisionRoot.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

TEST(AnswerAnchors, OwnerQuestions)
{
    EXPECT_TRUE(SessionAnswerAnchorLookup::isOwnerQuestion(owner("q", "what now?")));
    // The continuation phrase is found despite leading blank lines and a small first letter. It
    // has to open the message, though: after "Hi." in the next check the text is an ordinary
    // question.
    EXPECT_FALSE(SessionAnswerAnchorLookup::isOwnerQuestion(
        owner("q", "\n\n  this session is being continued from a previous conversation. Summary")));
    EXPECT_TRUE(SessionAnswerAnchorLookup::isOwnerQuestion(
        owner("q", "Hi. This session is being continued from a previous conversation")));
    // From here on, each copy changes one field of a question that would otherwise pass, so a
    // failure points to that field.
    auto notTurn = owner("q", "x");
    notTurn.userTurn = false;
    EXPECT_FALSE(SessionAnswerAnchorLookup::isOwnerQuestion(notTurn));
    auto activity = owner("q", "x");
    activity.renderAs = "activity";
    EXPECT_FALSE(SessionAnswerAnchorLookup::isOwnerQuestion(activity));
    auto fromAgent = owner("q", "x");
    fromAgent.origin = "agent";
    EXPECT_FALSE(SessionAnswerAnchorLookup::isOwnerQuestion(fromAgent));
    auto explicitOwner = owner("q", "x");
    // An origin of "owner" means the same as no origin at all.
    explicitOwner.origin = "owner";
    EXPECT_TRUE(SessionAnswerAnchorLookup::isOwnerQuestion(explicitOwner));
    auto copy = owner("q2", "x");
    // A revision repeats a question that is already there, so it does not count as a question of
    // its own.
    copy.revisionOf = "q";
    EXPECT_FALSE(SessionAnswerAnchorLookup::isOwnerQuestion(copy));
    EXPECT_FALSE(SessionAnswerAnchorLookup::isOwnerQuestion(make("t", "user.message", "terminal", "x")));
    // The helper marker in the text outweighs the owner's fields.
    EXPECT_FALSE(SessionAnswerAnchorLookup::isOwnerQuestion(owner("m", "[bot — helper, not from Vesk] hi")));
}

TEST(AnswerAnchors, Answers)
{
    const auto q = owner("q", "go");
    const QList<SessionConversationEvent> open{q, output("a1"), output("a2")};
    // With the last argument false, later outputs are not assumed to be the answer. With true, the
    // last output, a2, is taken.
    EXPECT_FALSE(SessionAnswerAnchorLookup::answeredBy(q, open, false));
    EXPECT_EQ(SessionAnswerAnchorLookup::answeredBy(q, open, true), QString("a2"));
    auto root = output("a1");
    // The question names a revision, "a1-v2", while the list holds the root event a1. The answer
    // is resolved to the root, so that the result is an ID found in the list.
    root.revisionEventIDs = {"a1-v2"};
    auto linked = q;
    linked.answeredBy = "a1-v2";
    EXPECT_EQ(SessionAnswerAnchorLookup::answeredBy(linked, {linked, root}, false), QString("a1"));
    // An ID that no event in the list knows comes back unchanged.
    EXPECT_EQ(SessionRevisionRoot::id("nowhere", open), "nowhere");
    EXPECT_FALSE(SessionAnswerAnchorLookup::answeredBy(output("o"), open, true));
}

TEST(AnswerAnchors, PagingToATarget)
{
    using Paging = SessionAnswerAnchorPaging::Callbacks;
    // Simulates a chat with one counter: the target is loaded once the counter reaches it, and
    // older pages exist until it reaches the page count. The counters are captured by reference
    // and must outlive the callbacks. The counter also serves as the progress revision, so a
    // successful load is seen as progress.
    auto makePaging = [](int& loaded, int target, int pages, int& loads) {
        Paging cb;
        cb.isTargetLoaded = [&loaded, target] { return loaded >= target; };
        cb.hasOlderPage = [&loaded, pages] { return loaded < pages; };
        cb.isLoadingOlder = [] { return false; };
        cb.progressRevision = [&loaded] { return qint64(loaded); };
        // A lambda coroutine reads its captures through the closure object, which cb.loadOlder
        // holds, so the closure must live until the task ends.
        cb.loadOlder = [&loaded, &loads]() -> QCoro::Task<bool> {
            ++loads;
            ++loaded;
            co_return true;
        };
        return cb;
    };
    int loaded = 0, loads = 0;
    EXPECT_TRUE(test::runTask(SessionAnswerAnchorPaging::loadUntilTarget(makePaging(loaded, 3, 10, loads))));
    EXPECT_EQ(loads, 3);
    loaded = 5, loads = 0;
    EXPECT_TRUE(test::runTask(SessionAnswerAnchorPaging::loadUntilTarget(makePaging(loaded, 3, 10, loads))));
    EXPECT_EQ(loads, 0);
    loaded = 0, loads = 0;
    // The target is at 9 but the pages end at 4, so paging gives up after four loads, when
    // hasOlderPage turns false.
    EXPECT_FALSE(test::runTask(SessionAnswerAnchorPaging::loadUntilTarget(makePaging(loaded, 9, 4, loads))));
    EXPECT_EQ(loads, 4);

    // A load that changes nothing ends the paging after one load.
    int stuck = 0, stuckLoads = 0;
    auto cb = makePaging(stuck, 3, 10, stuckLoads);
    // This load leaves the counter at 0, so hasOlderPage stays true and cannot end the paging. The
    // unchanged revision and the false result have to.
    cb.loadOlder = [&stuckLoads]() -> QCoro::Task<bool> {
        ++stuckLoads;
        co_return false;
    };
    EXPECT_FALSE(test::runTask(SessionAnswerAnchorPaging::loadUntilTarget(cb)));
    EXPECT_EQ(stuckLoads, 1);

    // While another load runs it waits on the clock, then goes on.
    ManualClock clock;
    int busyRounds = 2, waited = 0, done = 0, doneLoads = 0;
    auto waiting = makePaging(done, 1, 10, doneLoads);
    waiting.isLoadingOlder = [&busyRounds] { return busyRounds > 0; };
    std::optional<bool> result;
    // Named, so the closure the coroutine reads lives as long as the task.
    const auto load = [&]() -> QCoro::Task<void> {
        result = co_await SessionAnswerAnchorPaging::loadUntilTarget(waiting, CancellationToken::none(), &clock);
    };
    // The task runs at once up to its first wait, because the simulated load is still busy. After
    // that it continues when the clock is moved.
    auto task = load();
    // busyRounds drops before the clock advances, because the woken task checks it again during
    // advance(). The first pass leaves one busy round and the task waits again. The second leaves
    // none, so it loads and sets the result with waited at 2. The limit of 10 keeps a task that
    // never finishes from hanging the test.
    while (!result && waited < 10) {
        --busyRounds;
        clock.advance(40);
        ++waited;
    }
    EXPECT_EQ(result, true);
    EXPECT_EQ(waited, 2);

    CancellationToken cancelled;
    // The token is cancelled before paging starts, so it returns false without a single load.
    cancelled.cancel();
    int c = 0, cl = 0;
    EXPECT_FALSE(test::runTask(SessionAnswerAnchorPaging::loadUntilTarget(makePaging(c, 3, 10, cl), cancelled)));
    EXPECT_EQ(cl, 0);
    // The message is a C string, so the texts have to be compared, not the pointers.
    EXPECT_STREQ(SessionAnswerAnchorPaging::targetNotFoundMessage,
                 "Could not open that chat message: The target message is not in the loaded chat.");
}

TEST(SmallSessionRules, NoticesCardsCounts)
{
    // With the same flags, a main session notifies while a worker, an automation or a session
    // without a type does not. Setting the last flag silences the main session too.
    EXPECT_TRUE(SessionArrivalNoticePolicy::shouldNotify(SessionType::main, true, false));
    EXPECT_FALSE(SessionArrivalNoticePolicy::shouldNotify(SessionType::worker, true, false));
    EXPECT_FALSE(SessionArrivalNoticePolicy::shouldNotify(SessionType::automation, true, false));
    EXPECT_FALSE(SessionArrivalNoticePolicy::shouldNotify(std::nullopt, true, false));
    EXPECT_FALSE(SessionArrivalNoticePolicy::shouldNotify(SessionType::main, true, true));

    // Missing and empty parts are left out together with their separator. In cliModel below, a
    // model of blanks counts as missing and a real one is trimmed.
    EXPECT_EQ(SessionCardLines::status(std::nullopt, QString("Laptop"), QString("")), "Laptop");
    EXPECT_EQ(SessionCardLines::status(std::nullopt, std::nullopt, std::nullopt), "");
    EXPECT_EQ(SessionCardLines::status(QString("Working"), QString("server"), QString("2m")), "Working · server · 2m");
    EXPECT_EQ(SessionCardLines::cliModel("codex", QString("  ")).second, std::nullopt);
    EXPECT_EQ(SessionCardLines::cliModel("codex", QString(" gpt-5 ")).second, QString("gpt-5"));

    EXPECT_FALSE(SessionNewMessageCount::counts(make("o", "assistant.output", "terminal", "x")));
    EXPECT_TRUE(SessionNewMessageCount::counts(output("o")));
    auto failedTurn = make("e", "error", "native");
    failedTurn.code = "turn_failed";
    // A failed turn counts as a new message although it is not an output, whereas outputs from the
    // terminal or helper source do not count.
    EXPECT_TRUE(SessionNewMessageCount::counts(failedTurn));
    EXPECT_FALSE(SessionNewMessageCount::counts(make("h", "assistant.output", "helper", "x")));

    EXPECT_EQ(SessionAnswerAnchorDebugFixture::helperMessagesMode(QString("expanded")), HelperMessagesMode::expanded);
    EXPECT_EQ(SessionAnswerAnchorDebugFixture::helperMessagesMode(QString("EXPANDED")), HelperMessagesMode::collapsed);
}

TEST(SessionActivityBadge, FromChatReading)
{
    SessionChatActivity reading;
    reading.state = SessionChatActivity::State::error;
    // With no count in the reading, it is taken from the label. "(x)" holds no number and is
    // passed over, which leaves 12.
    reading.label = "Waiting on helpers (x) then (12)";
    const auto badge = SessionActivity::fromChat(reading);
    EXPECT_EQ(badge.state, SessionActivity::State::unknown);
    EXPECT_EQ(badge.helperCount, 12);
    EXPECT_FALSE(badge.at);
    reading.helperCount = 2;
    // A count in the reading wins over the 12 that is still in the label.
    EXPECT_EQ(SessionActivity::fromChat(reading).helperCount, 2);
    reading.helperCount.reset();
    reading.label = "none";
    EXPECT_EQ(SessionActivity::fromChat(reading).helperCount, 0);
    // A state name that is not known reads as unknown, but a missing state is an error.
    EXPECT_EQ(SessionActivity::fromJson(json::parseObject(R"({"state":"future"})")).state, SessionActivity::State::unknown);
    EXPECT_THROW(SessionActivity::fromJson(json::parseObject(R"({"phrase":"x"})")), JsonError);
    const SessionActivity idle{SessionActivity::State::idle, {}, {}, {}};
    // Empty optional fields are left out of the JSON, not written as null.
    EXPECT_EQ(idle.toJson(), json::parseObject(R"({"state":"idle"})"));
}
