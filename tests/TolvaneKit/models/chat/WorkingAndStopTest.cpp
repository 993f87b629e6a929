// The working indicator line and the stop window, on timelines of a manual clock.
#include "EventBuilder.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/ChatWorkingIndicatorModel.h"
#include "TolvaneKit/models/chat/SessionChatStopWindow.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;
using State = SessionChatActivity::State;

namespace {

// Builds a reading with just the state, label and phrase filled in; the defaults suit cases where
// only the state matters.
SessionChatActivity reading(State state, const QString& label = QStringLiteral("Ready"),
                            std::optional<QString> phrase = std::nullopt)
{
    SessionChatActivity a;
    a.state = state;
    a.label = label;
    a.phrase = std::move(phrase);
    return a;
}

// Writes a time as seconds since the epoch with three decimals, so that an offset of 0.001, one
// millisecond, survives in the text.
QString at(const QDateTime& t, double offsetSeconds = 0)
{
    return QString::number(double(t.toMSecsSinceEpoch()) / 1000.0 + offsetSeconds, 'f', 3);
}

} // namespace

// Checks the text, phrase and elapsed time of the line for each state. The model takes the current
// time as an argument, so one fixed now is enough.
TEST(WorkingIndicator, Model)
{
    ManualClock clock;
    const QDateTime now = clock.now();
    auto m = ChatWorkingIndicatorModel::make(reading(State::working), "Codex", std::nullopt, now);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, "Codex is working…");
    EXPECT_EQ(m->elapsed, "");
    EXPECT_EQ(ChatWorkingIndicatorModel::make(reading(State::working), "", std::nullopt, now)->text, "Working…");
    // The phrase is trimmed, so one made of blanks counts as no phrase.
    EXPECT_EQ(ChatWorkingIndicatorModel::make(reading(State::working, "Busy", QString("   ")), "", std::nullopt, now)->phrase,
              "");
    EXPECT_EQ(ChatWorkingIndicatorModel::make(reading(State::working, "Busy", QString(" editing ")), "", std::nullopt, now)
                  ->phrase,
              "editing");
    // 125 seconds are two minutes and five seconds; the seconds are padded to two digits.
    EXPECT_EQ(ChatWorkingIndicatorModel::make(reading(State::working), "", now.addSecs(-125), now)->elapsed, "2m 05s");
    // This stock label and an empty one both turn into the fixed wording, while a label that says
    // something else, such as a question, is shown as it is.
    EXPECT_EQ(ChatWorkingIndicatorModel::make(reading(State::waiting, "Waiting for input"), "", std::nullopt, now)->text,
              "Waiting for you");
    EXPECT_EQ(ChatWorkingIndicatorModel::make(reading(State::waiting, ""), "", std::nullopt, now)->text, "Waiting for you");
    EXPECT_EQ(ChatWorkingIndicatorModel::make(reading(State::waiting, "Approve?"), "", std::nullopt, now)->text, "Approve?");
    // Waiting on helpers still gives a model, but with empty text and no elapsed time even though
    // a start is passed. That differs from the states below, which give no model at all.
    const auto helpers = ChatWorkingIndicatorModel::make(reading(State::waiting_on_helpers, ""), "", now, now);
    ASSERT_TRUE(helpers);
    EXPECT_EQ(helpers->text, "");
    EXPECT_EQ(helpers->elapsed, "");
    for (State s : {State::idle, State::unknown, State::disconnected, State::error})
        EXPECT_FALSE(ChatWorkingIndicatorModel::make(reading(s), "", now, now));

    // Fractions are cut off and not rounded, negative spans read as zero, and minutes run past 59
    // without turning into hours.
    EXPECT_EQ(ChatWorkingIndicatorModel::elapsedText(59.9), "59s");
    EXPECT_EQ(ChatWorkingIndicatorModel::elapsedText(60), "1m 00s");
    EXPECT_EQ(ChatWorkingIndicatorModel::elapsedText(-3), "0s");
    EXPECT_EQ(ChatWorkingIndicatorModel::elapsedText(3600), "60m 00s");
}

// Feeds each result of track back in as the next start, the way a caller has to, since the start
// time is handed in and returned on each call.
TEST(WorkingIndicator, TrackOnTheClock)
{
    ManualClock clock;
    std::optional<QDateTime> since;
    const QDateTime start = clock.now();
    // The unknown reading in the middle must not restart the count: the start stays at the first
    // working reading while the clock moves on.
    for (State s : {State::working, State::working, State::unknown, State::working}) {
        since = ChatWorkingIndicatorModel::track(since, reading(s), clock.now());
        EXPECT_EQ(since, start);
        clock.advance(2000);
    }
    since = ChatWorkingIndicatorModel::track(since, reading(State::idle), clock.now());
    EXPECT_FALSE(since);
    clock.advance(2000);
    // Idle dropped the old start, so the next working reading counts from its own time.
    since = ChatWorkingIndicatorModel::track(since, reading(State::working), clock.now());
    EXPECT_EQ(since, clock.now());
    EXPECT_FALSE(ChatWorkingIndicatorModel::track(std::nullopt, reading(State::error), clock.now()));
}

// SessionChatStopWindow is used through static calls and keeps its records between them. Resetting
// before and after each test stops one test's readings from reaching the next, whatever order they
// run in.
class StopWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SessionChatStopWindow::reset(); }
    void TearDown() override { SessionChatStopWindow::reset(); }

    ManualClock clock;
    const SessionConversationTarget session{"server", "codex", "s1"};
};

// Checks what shouldShow decides from the events alone, with no readings recorded.
TEST_F(StopWindowTest, TimeWindowAndOutputs)
{
    const QDateTime sent = clock.now();
    QList<SessionConversationEvent> events{owner("m", "go", at(sent))};
    // A true first argument is enough by itself, even without events.
    EXPECT_TRUE(SessionChatStopWindow::shouldShow(true, {}, session, sent));
    EXPECT_FALSE(SessionChatStopWindow::shouldShow(false, {}, session, sent));
    // The window includes the moment of the send and excludes its end: 0 to just under 120
    // seconds. A time before the send is outside it.
    EXPECT_TRUE(SessionChatStopWindow::shouldShow(false, events, session, sent.addSecs(119)));
    EXPECT_FALSE(SessionChatStopWindow::shouldShow(false, events, session, sent.addSecs(120)));
    EXPECT_FALSE(SessionChatStopWindow::shouldShow(false, events, session, sent.addSecs(-1)));

    // An output ends the window only if it is strictly later than the send; the same time does not
    // count, one millisecond more does.
    auto same = output("o1", "x", at(sent));
    EXPECT_TRUE(SessionChatStopWindow::shouldShow(false, events + QList{same}, session, sent.addSecs(5)));
    auto later = output("o2", "x", at(sent, 0.001));
    EXPECT_FALSE(SessionChatStopWindow::shouldShow(false, events + QList{later}, session, sent.addSecs(5)));

    // Neither event opens a window: the first has an agent origin and the second has no time to
    // measure from.
    auto fromAgent = owner("a", "x", at(sent));
    fromAgent.origin = "agent";
    EXPECT_FALSE(SessionChatStopWindow::shouldShow(false, {fromAgent, owner("n", "no time")}, session, sent));
}

TEST_F(StopWindowTest, ReadingTimelines)
{
    struct Step {
        // Seconds after the send; shows is the answer expected right after this reading has been
        // recorded.
        double at;
        State state;
        bool shows;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // An idle reading ends the window at once if working was seen since the send, as at 3 seconds
    // in the second case. Otherwise it ends it only from 5 seconds on: idle at 4 is ignored, idle
    // at 5 counts.
    const Case cases[] = {
        {"idle soon after the send does not end it", {{2, State::idle, true}, {4, State::idle, true}, {5, State::idle, false}}},
        {"idle after working ends it", {{1, State::working, true}, {3, State::idle, false}}},
        {"other states change nothing", {{1, State::waiting, true}, {6, State::unknown, true}, {7, State::idle, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one session and revision 1 but have different send times. The fixture
        // resets only around the whole test, so without this call a window or cached send from the
        // previous case could answer for this one.
        SessionChatStopWindow::reset();
        const QDateTime sent = clock.now();
        const QList<SessionConversationEvent> events{owner("m", "go", at(sent))};
        for (const Step& s : c.steps) {
            // Steps have to be in rising time order within a case, because a reading with the same
            // time as the last one is ignored.
            const QDateTime t = sent.addMSecs(qint64(s.at * 1000));
            SessionChatStopWindow::recordActivity(session, events, 1, s.state, t);
            EXPECT_EQ(SessionChatStopWindow::shouldShow(false, events, session, t), s.shows) << "at " << s.at;
        }
        clock.advance(200000);
    }
}

// Covers two limits on what a recorded end may do: it holds only for the send it was recorded for,
// and it needs a reading with a new time.
TEST_F(StopWindowTest, NewSendRestartsAndSameTimeIsIgnored)
{
    const QDateTime sent = clock.now();
    QList<SessionConversationEvent> events{owner("m1", "go", at(sent))};
    SessionChatStopWindow::recordActivity(session, events, State::working, sent.addSecs(1));
    SessionChatStopWindow::recordActivity(session, events, State::idle, sent.addSecs(2));
    EXPECT_FALSE(SessionChatStopWindow::shouldShow(false, events, session, sent.addSecs(3)));
    // The end recorded for m1 does not carry over. The newest send is now m2 at 10 seconds, so at
    // 11 seconds its own window is one second old.
    events << owner("m2", "again", at(sent, 10));
    EXPECT_TRUE(SessionChatStopWindow::shouldShow(false, events, session, sent.addSecs(11)));

    // Two readings with the same time: the second changes nothing.
    SessionChatStopWindow::reset();
    const QList<SessionConversationEvent> one{owner("m", "go", at(sent))};
    SessionChatStopWindow::recordActivity(session, one, State::idle, sent.addSecs(6));
    SessionChatStopWindow::reset();
    SessionChatStopWindow::recordActivity(session, one, State::waiting, sent.addSecs(6));
    // Idle six seconds after the send would normally end the window. Here it is dropped because
    // the waiting reading already used that time, so the button still shows a second later.
    SessionChatStopWindow::recordActivity(session, one, State::idle, sent.addSecs(6));
    EXPECT_TRUE(SessionChatStopWindow::shouldShow(false, one, session, sent.addSecs(7)));
}

// Sessions with the same id on different machines or CLIs keep separate windows.
TEST_F(StopWindowTest, KeyedByTheWholeSession)
{
    const QDateTime sent = clock.now();
    const QList<SessionConversationEvent> events{owner("m", "go", at(sent))};
    // Differs from the fixture's session only in the first field, and is asked about the very same
    // events.
    const SessionConversationTarget twin{"laptop", "codex", "s1"};
    SessionChatStopWindow::recordActivity(session, events, State::working, sent.addSecs(1));
    SessionChatStopWindow::recordActivity(session, events, State::idle, sent.addSecs(2));
    EXPECT_FALSE(SessionChatStopWindow::shouldShow(false, events, session, sent.addSecs(3)));
    EXPECT_TRUE(SessionChatStopWindow::shouldShow(false, events, twin, sent.addSecs(3)));
}

// Checks that recording for one session also clears out old records of others, in the windows and
// in the cached sends alike.
TEST_F(StopWindowTest, PruningOfWindowsAndCachedSends)
{
    const QDateTime base = clock.now();
    const SessionConversationTarget a{"server", "codex", "A"};
    const SessionConversationTarget b{"server", "codex", "B"};
    const QList<SessionConversationEvent> events{owner("m", "go", at(base))};
    SessionChatStopWindow::recordActivity(b, events, 1, State::working, base.addSecs(1));
    EXPECT_EQ(SessionChatStopWindow::windowCount(), 1);
    EXPECT_EQ(SessionChatStopWindow::sendCacheCount(), 1);
    // A reading for A two minutes later prunes B's window and B's cached send.
    const QList<SessionConversationEvent> later{owner("n", "go", at(base, 120))};
    // Both counts stay at one because A's entries arrive as B's leave; without pruning they would
    // be two.
    SessionChatStopWindow::recordActivity(a, later, 1, State::working, base.addSecs(121));
    EXPECT_EQ(SessionChatStopWindow::windowCount(), 1);
    EXPECT_EQ(SessionChatStopWindow::sendCacheCount(), 1);
    // Many sessions over time never pile up.
    for (int i = 0; i < 500; ++i) {
        const SessionConversationTarget s{"server", "codex", QStringLiteral("x%1").arg(i)};
        const QDateTime t = base.addSecs(200 + i * 10);
        // Sends are 10 seconds apart, so a span of 120 seconds holds the current session and at
        // most the 12 before it, which gives the bound of 13.
        SessionChatStopWindow::recordActivity(s, {owner("m", "go", at(t))}, i, State::working, t);
    }
    EXPECT_LE(SessionChatStopWindow::windowCount(), 13);
    EXPECT_LE(SessionChatStopWindow::sendCacheCount(), 13);
}

TEST_F(StopWindowTest, CachedSendIsUsedForTheSameRevision)
{
    const QDateTime sent = clock.now();
    const QList<SessionConversationEvent> events{owner("m", "go", at(sent))};
    // The cache says there is no send for revision 4: nothing is recorded.
    SessionChatStopWindow::cacheLatestSend(session, 4, std::nullopt);
    SessionChatStopWindow::recordActivity(session, events, 4, State::idle, sent.addSecs(10));
    EXPECT_EQ(SessionChatStopWindow::windowCount(), 0);
    // A new revision scans the events.
    SessionChatStopWindow::recordActivity(session, events, 5, State::idle, sent.addSecs(10));
    EXPECT_EQ(SessionChatStopWindow::windowCount(), 1);
    EXPECT_FALSE(SessionChatStopWindow::shouldShow(false, events, session, sent.addSecs(11)));
}
