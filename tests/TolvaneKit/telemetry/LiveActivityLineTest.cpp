// The lines of the live activity panel: which text labels an event, the
// order of the lines and the outcome words.
#include "TolvaneKit/telemetry/LiveActivityLine.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Checks how recorded interaction events become display lines. One test feeds events with fewer
// and fewer naming fields to the label lookup and expects the next field in a fixed order to take
// over. The other passes two events through the list builder and checks order, kind and outcome,
// then the canned preview and the wording and colour rule for outcomes. The events come from a
// shared helper that sets just sequence number and kind, so each test adds what it needs.
InteractionEvent liveActivityEvent(qint64 seq, InteractionKind kind = InteractionKind::click)
{
    InteractionEvent e;
    e.seq = seq;
    e.kind = kind;
    return e;
}

} // namespace

TEST(LiveActivityLine, LabelIsTheFirstPresentOfTargetActionPathKeyAndKeyClass)
{
    InteractionEvent::Target labelled;
    labelled.label = QStringLiteral("Send");
    labelled.action = QStringLiteral("composer-send");
    InteractionEvent::Target actionOnly;
    actionOnly.action = QStringLiteral("composer-send");
    struct Case {
        std::optional<InteractionEvent::Target> target;
        std::optional<QString> key;
        std::optional<InteractionDetail> detail;
        QString label;
    };
    // The first rows each take away the previous winner, so a row fails if two sources swap
    // places. The third row has a target that is present but empty, and the lookup must go past it
    // to the path. Numbers and booleans in the detail still give text: 404 becomes "404" and false
    // becomes "false".
    const QList<Case> cases{
        {labelled, QStringLiteral("Enter"), InteractionDetail{{"path", "/api/x"}}, "Send"},
        {actionOnly, QStringLiteral("Enter"), InteractionDetail{{"path", "/api/x"}}, "composer-send"},
        {InteractionEvent::Target{}, QStringLiteral("Enter"), InteractionDetail{{"path", "/api/x"}, {"keyClass", "letter"}}, "/api/x"},
        {std::nullopt, QStringLiteral("Enter"), InteractionDetail{{"keyClass", "letter"}}, "Enter"},
        {std::nullopt, std::nullopt, InteractionDetail{{"keyClass", "letter"}}, "letter"},
        {std::nullopt, std::nullopt, InteractionDetail{{"path", qint64(404)}}, "404"},
        {std::nullopt, std::nullopt, InteractionDetail{{"keyClass", false}}, "false"},
        {std::nullopt, std::nullopt, InteractionDetail{{"other", "x"}}, "App event"},
        {std::nullopt, std::nullopt, std::nullopt, "App event"},
    };
    for (const Case& c : cases) {
        InteractionEvent e = liveActivityEvent(1);
        e.target = c.target;
        e.key = c.key;
        e.detail = c.detail;
        EXPECT_EQ(LiveActivityLines::labelOf(e), c.label);
    }
}

TEST(LiveActivityLine, LinesRunNewestFirstWithTheirKindAndOutcome)
{
    InteractionEvent a = liveActivityEvent(7, InteractionKind::termInput);
    InteractionEvent b = liveActivityEvent(8, InteractionKind::request);
    b.outcome = InteractionOutcome::responded;
    // The input runs oldest first, 7 then 8, and the builder reverses it, so index 0 holds event
    // 8.
    const QList<LiveActivityLine> lines = LiveActivityLines::fromRecent({a, b});
    // Stops the test here on a wrong size, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].id, 8);
    EXPECT_EQ(lines[0].kind, "request");
    EXPECT_EQ(lines[0].outcome, InteractionOutcome::responded);
    EXPECT_EQ(lines[1].kind, toString(InteractionKind::termInput));
    EXPECT_FALSE(lines[1].outcome) << "no outcome, no word";
    EXPECT_TRUE(LiveActivityLines::fromRecent({}).isEmpty());

    // The canned lines follow the same newest-first rule, with ids 3, 2, 1.
    const QList<LiveActivityLine> canned = LiveActivityLines::preview();
    ASSERT_EQ(canned.size(), 3);
    EXPECT_EQ(canned[0], (LiveActivityLine{3, "tap", "Send", InteractionOutcome::noStateChange}));
    EXPECT_EQ(canned[1], (LiveActivityLine{2, "request", "POST /api/home/session", InteractionOutcome::responded}));
    EXPECT_EQ(canned[2], (LiveActivityLine{1, "click", "Open terminal", InteractionOutcome::noStateChange}));

    EXPECT_EQ(LiveActivityLines::outcomeWord(InteractionOutcome::noStateChange), "NO_STATE_CHANGE");
    EXPECT_EQ(LiveActivityLines::outcomeWord(InteractionOutcome::interrupted), "INTERRUPTED");
    // Having an outcome word does not make a line amber: interrupted has one and stays plain,
    // while error and noStateChange are highlighted.
    EXPECT_TRUE(LiveActivityLines::isAmber(InteractionOutcome::error));
    EXPECT_TRUE(LiveActivityLines::isAmber(InteractionOutcome::noStateChange));
    EXPECT_FALSE(LiveActivityLines::isAmber(InteractionOutcome::responded));
    EXPECT_FALSE(LiveActivityLines::isAmber(InteractionOutcome::interrupted));
}
