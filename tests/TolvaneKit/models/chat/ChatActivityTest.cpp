// Chat activity readings (display text, ageing, identity) and the live strip
// gate, on timelines driven by a manual clock.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/LiveStripGate.h"
#include "TolvaneKit/models/chat/SessionChatActivityResponse.h"
#include "TolvaneKit/networking/APIError.h"

#include <gtest/gtest.h>

using namespace tolvane;
using State = SessionChatActivity::State;

namespace {

// Lets the JsonError from fromJson pass through, which the EXPECT_THROW checks rely on.
SessionChatActivity reading(const char* text)
{
    return SessionChatActivity::fromJson(json::parseObject(QByteArray(text)));
}

// Writes a time as epoch seconds in text form, moved by an offset in seconds. Three decimals keep
// the milliseconds, so that checks at the exact edge of a time limit are not upset by rounding.
QString secondsText(const QDateTime& t, double offset)
{
    return QString::number(double(t.toMSecsSinceEpoch()) / 1000.0 + offset, 'f', 3);
}

} // namespace

TEST(ChatActivity, Reading)
{
    const auto empty = reading("{}");
    EXPECT_EQ(empty.state, State::idle);
    EXPECT_EQ(empty.label, "Ready");
    EXPECT_FALSE(empty.phrase);
    EXPECT_EQ(empty.source, "none");
    EXPECT_EQ(empty.observedAt, "");
    EXPECT_FALSE(empty.helperCount);
    // An unknown state name reads as unknown, while null is treated like a missing state and reads
    // as idle. A value of the wrong type throws instead of taking a default, and the string "3" is
    // not converted to a number.
    EXPECT_EQ(reading(R"({"state":"sleeping"})").state, State::unknown);
    EXPECT_EQ(reading(R"({"state":null})").state, State::idle);
    EXPECT_EQ(reading(R"({"state":"waiting_on_helpers","helperCount":3})").helperCount, 3);
    EXPECT_THROW(reading(R"({"state":1})"), JsonError);
    EXPECT_THROW(reading(R"({"label":2})"), JsonError);
    EXPECT_THROW(reading(R"({"helperCount":"3"})"), JsonError);
    // Converts each state to text and back, so a name that differs between the two directions
    // shows up.
    for (State s : {State::working, State::idle, State::waiting, State::waiting_on_helpers, State::unknown,
                    State::disconnected, State::error})
        EXPECT_EQ(SessionChatActivity::fromString(SessionChatActivity::toString(s)), s);
}

TEST(ChatActivity, DisplayText)
{
    // A phrase of blanks gives way to the label, and a phrase with text is trimmed and wins over
    // the label.
    EXPECT_EQ(reading(R"({"label":"Thinking","phrase":"  \n "})").displayText(), "Thinking");
    EXPECT_EQ(reading(R"({"label":"x","phrase":"  editing files\n"})").displayText(), "editing files");
    // The line break and the zero-width joiner are removed with no space put in their place, hence
    // "onetwo".
    EXPECT_EQ(reading(R"({"label":"one\ntwo\u200d"})").displayText(), "onetwo");
    const QString twoHundred(200, QLatin1Char('a'));
    SessionChatActivity a;
    a.phrase = twoHundred;
    EXPECT_EQ(a.displayText(), QString(180, QLatin1Char('a')));
    QString emoji;
    // An emoji takes two UTF-16 units, so this string has a size of 360 yet is within the limit of
    // 180. The limit counts code points: the skin tone added below is the 181st and is cut off,
    // although it would be drawn as part of the last emoji.
    for (int i = 0; i < 180; ++i) emoji += QStringLiteral("😀");
    a.phrase = emoji + QStringLiteral("🏽");
    EXPECT_EQ(a.displayText(), emoji);
    EXPECT_EQ(SessionChatActivity::checking().label, QStringLiteral("Checking activity…"));
}

TEST(ChatActivity, AgeingOnTheClock)
{
    ManualClock clock;
    // The offsets are in seconds from the clock's time at the moment of the call, so a reading
    // built after an advance is freshly observed. Its age on receipt is tested separately through
    // the second argument of current().
    auto busy = [&](State state, double observedOffset, double expiresOffset) {
        SessionChatActivity a;
        a.state = state;
        a.label = "Working";
        a.observedAt = secondsText(clock.now(), observedOffset);
        a.expiresAt = secondsText(clock.now(), expiresOffset);
        return a;
    };
    // Observed 3 s ago, expiring in 30 s, received 2 s ago: kept.
    const QDateTime received = clock.now();
    clock.advance(2000);
    const auto fresh = busy(State::working, -3, 30);
    EXPECT_EQ(fresh.current(clock.now(), received), fresh);
    // Received exactly 10 s ago: unavailable.
    clock.advance(8000);
    // The two advances add up to 10 seconds since receipt. The reading itself was observed 3
    // seconds ago and is still valid, so the receipt time alone makes it unavailable.
    EXPECT_EQ(busy(State::working, -3, 30).current(clock.now(), received).label, "Activity status unavailable");
    // Observed up to 5 s in the future is accepted; 5.5 s is not.
    const QDateTime now = clock.now();
    EXPECT_EQ(busy(State::working, 5, 30).current(now, now).state, State::working);
    EXPECT_EQ(busy(State::working, 5.5, 30).current(now, now).state, State::unknown);
    // Observed 10 s ago exactly: stale. Expiry now: stale. Inverted window: stale.
    EXPECT_EQ(busy(State::waiting, -10, 30).current(now, now).state, State::unknown);
    EXPECT_EQ(busy(State::waiting, -1, 0).current(now, now).state, State::unknown);
    // Observed 2 seconds ahead is within the 5-second allowance and the expiry is still to come,
    // so what makes this reading stale is that it expires before it was observed.
    EXPECT_EQ(busy(State::waiting_on_helpers, 2, 1).current(now, now).state, State::unknown);
    // Unreadable times.
    auto noExpiry = busy(State::waiting, -1, 30);
    noExpiry.expiresAt.clear();
    EXPECT_EQ(noExpiry.current(now, now), SessionChatActivity::unavailable());
    // Other states are never aged.
    SessionChatActivity idle;
    // Received a day ago, an idle reading still comes back unchanged.
    EXPECT_EQ(idle.current(now, now.addDays(-1)), idle);
    // ISO times are read too.
    auto iso = busy(State::working, 0, 0);
    // This format drops the milliseconds and can move a time back by almost a second. Offsets of 1
    // and 20 seconds stay well inside the limits either way.
    iso.observedAt = now.addSecs(-1).toString(Qt::ISODate);
    iso.expiresAt = now.addSecs(20).toString(Qt::ISODate);
    EXPECT_EQ(iso.current(now, now), iso);
}

TEST(ChatActivityResponse, Validation)
{
    const SessionConversationTarget target{"server", "codex", "a1"};
    const auto good = SessionChatActivityResponse::fromBytes(
        R"({"ok":true,"machine":"server","cli":"codex","id":"a1","activity":{"state":"working"}})");
    EXPECT_EQ(good.validated(target).state, State::working);

    // Machine, CLI and ID match the target here, so it is the false "ok" that makes validated()
    // throw.
    const auto notOk = SessionChatActivityResponse::fromBytes(
        R"({"ok":false,"machine":"server","cli":"codex","id":"a1","activity":{},"error":"poll failed"})");
    try {
        notOk.validated(target);
        // Reached when nothing was thrown. Without it, a missing exception would let the test
        // pass.
        FAIL();
    } catch (const APIError& e) {
        EXPECT_EQ(e.kind(), APIError::Case::decoding);
        EXPECT_EQ(e.errorDescription(), "Unexpected response shape from session activity.");
        EXPECT_EQ(e.detail(), "poll failed"); // carried, not shown
        EXPECT_EQ(APIError::from(e), e);     // callers that map errors keep it as it is
    }
    // The CLI differs from the target just in its capital C, so the identity check is
    // case-sensitive.
    const auto otherCase = SessionChatActivityResponse::fromBytes(
        R"({"ok":true,"machine":"server","cli":"Codex","id":"a1","activity":{}})");
    try {
        otherCase.validated(target);
        FAIL();
    } catch (const APIError& e) {
        EXPECT_EQ(e.detail(), "Activity response identity mismatch");
    }
    // A response without an activity already fails while it is being read, before validated() can
    // be called.
    EXPECT_THROW(SessionChatActivityResponse::fromBytes(R"({"ok":true,"machine":"server","cli":"codex","id":"a1"})"),
                 JsonError);
}

// Timelines of working/idle readings fed through the gate at clock times.
TEST(LiveStripGate, Timelines)
{
    using R = LiveStripGate::Reading;
    // A step happens at a number of seconds after the start, and visibleAfter is the state
    // expected once it has been applied.
    struct Step {
        double at;
        char what; // 'w' working, 'i' idle, '?' inconclusive, 'e' event noted
        bool visibleAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Hiding takes repeated idle readings over a long enough stretch. In the second case the idle
    // time is 1 second at second 2, too short, and 2 seconds at second 3, enough. An event at 2.5
    // keeps the strip up at 3 but no longer at 4. After the working reading at 3, idle time starts
    // again at 4: one second is too short at 5, and 1.5 seconds suffice at 5.5.
    const Case cases[] = {
        {"hides after two idle readings 2 s apart", {{0, 'w', true}, {2, 'i', true}, {4, 'i', false}}},
        {"idle time too short at 2 s", {{0, 'w', true}, {1, 'i', true}, {2, 'i', true}, {3, 'i', false}}},
        {"recent event keeps it", {{0, 'w', true}, {1, 'i', true}, {2, 'i', true}, {2.5, 'e', true}, {3, 'i', true}, {4, 'i', false}}},
        {"inconclusive neither resets nor counts", {{0, 'w', true}, {1, 'i', true}, {2, '?', true}, {3, 'i', false}}},
        {"working resets the idle count", {{0, 'w', true}, {2, 'i', true}, {3, 'w', true}, {4, 'i', true}, {5, 'i', true}, {5.5, 'i', false}}},
        {"minimum visible time counts from the first showing", {{0, 'w', true}, {1, 'w', true}, {1.5, 'i', true}, {3, 'i', false}}},
        {"idle while hidden changes nothing", {{0, 'i', false}, {1, 'i', false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock and gate for each case keep the idle count and the showing time of one
        // timeline out of the next.
        ManualClock clock;
        const QDateTime start = clock.now();
        LiveStripGate gate;
        double now = 0;
        for (const Step& s : c.steps) {
            // The clock moves by the difference to the previous step. The times are multiples of
            // half a second, which a double holds exactly, so the cast to milliseconds loses
            // nothing.
            clock.advance(qint64((s.at - now) * 1000));
            now = s.at;
            // Stops the test if the clock has strayed from the table, since the visibility checks
            // after it would mean nothing.
            ASSERT_EQ(clock.now(), start.addMSecs(qint64(s.at * 1000)));
            switch (s.what) {
            case 'w': gate.observe(R::working, clock.now()); break;
            case 'i': gate.observe(R::idle, clock.now()); break;
            case '?': gate.observe(R::inconclusive, clock.now()); break;
            case 'e': gate.noteEvent(clock.now()); break;
            }
            EXPECT_EQ(gate.isVisible, s.visibleAfter) << "at " << s.at;
        }
    }
}

TEST(LiveStripGate, ShownAtAndStateMapping)
{
    ManualClock clock;
    LiveStripGate gate;
    const QDateTime first = clock.now();
    gate.observe(LiveStripGate::Reading::working, first);
    clock.advance(1000);
    gate.observe(LiveStripGate::Reading::working, clock.now());
    // A second working reading does not restart the showing time, so the minimum visible time
    // still counts from the first one.
    EXPECT_EQ(gate.shownAt, first);
    // The mapping is not obvious from the names: waiting keeps the strip up like working, waiting
    // on helpers counts as idle, and an error says nothing either way.
    EXPECT_EQ(LiveStripGate::reading(State::waiting), LiveStripGate::Reading::working);
    EXPECT_EQ(LiveStripGate::reading(State::waiting_on_helpers), LiveStripGate::Reading::idle);
    EXPECT_EQ(LiveStripGate::reading(State::disconnected), LiveStripGate::Reading::idle);
    EXPECT_EQ(LiveStripGate::reading(State::error), LiveStripGate::Reading::inconclusive);
    // An invalid time never passes a time test.
    gate.observe(LiveStripGate::Reading::idle, QDateTime());
    // Two idle readings are enough in number to hide the strip, so it stays visible because of the
    // invalid times.
    gate.observe(LiveStripGate::Reading::idle, QDateTime());
    EXPECT_TRUE(gate.isVisible);
}

TEST(LiveStripGate, PreviewRepeats)
{
    const QString message = QStringLiteral("I updated the parser so that it handles nested quotes correctly, then ran the tests.");
    // With no message to compare against there is nothing to repeat. In the next check the text
    // does match, but the true flag rules a repeat out.
    EXPECT_FALSE(LiveStripGate::previewRepeats("anything at all here", std::nullopt, false));
    EXPECT_FALSE(LiveStripGate::previewRepeats("I updated the parser so that it handles", message, true));
    // The quote mark, the capitals and the comma are ignored in the comparison, and the short "ok"
    // does not stand in the way of the match.
    EXPECT_TRUE(LiveStripGate::previewRepeats("> I updated the PARSER, so that it handles\n  ok", message, false));
    // The long line matches, yet the short question under it makes the preview worth showing. Two
    // short new lines, in the next check, do the same where the single "ok" did not.
    EXPECT_FALSE(LiveStripGate::previewRepeats("I updated the parser so that it handles\nproceed?", message, false));
    EXPECT_FALSE(LiveStripGate::previewRepeats("I updated the parser so that it handles\nnew a\nnew b", message, false));
    // Neither line is long enough to be compared, so no repeat can be established.
    EXPECT_FALSE(LiveStripGate::previewRepeats("short\nlines only", message, false));
    // More than half of the long lines must match.
    EXPECT_FALSE(LiveStripGate::previewRepeats("I updated the parser so that it handles\nsomething entirely different here",
                                               message, false));
}
