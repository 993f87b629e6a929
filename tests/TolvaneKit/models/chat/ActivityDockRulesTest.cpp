// The pure rules behind the activity chips, the live terminal strip, the
// working schedule, the dock's geometry and the attachment chips.
#include "TolvaneKit/models/animation/WorkingSchedule.h"
#include "TolvaneKit/models/attachments/AttachmentChipGeometry.h"
#include "TolvaneKit/models/attachments/SessionAttachmentDisplayName.h"
#include "TolvaneKit/models/chat/ChatActivityChipRules.h"
#include "TolvaneKit/models/chat/ChatDockGeometry.h"
#include "TolvaneKit/models/chat/LiveTerminalPreview.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityPoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

// The time and source are fixed, so steps differ just in what a test passes; std::nullopt gives a
// step without content.
SessionConversationEvent activityStep(const QString& id, const QString& type = QStringLiteral("tool.activity"),
                                      std::optional<QString> content = QStringLiteral("bash: ls"))
{
    SessionConversationEvent e;
    e.eventID = id;
    e.type = type;
    e.source = QStringLiteral("native");
    e.content = std::move(content);
    e.at = QStringLiteral("2026-12-17T09:00:00Z");
    return e;
}

// trailing is set by hand, independently of the steps, so a test can compare groups that differ in
// nothing else.
ChatActivityGroup groupOf(int steps, bool trailing)
{
    ChatActivityGroup group;
    for (int i = 0; i < steps; ++i) group.events.append(activityStep(QStringLiteral("s%1").arg(i)));
    group.isTrailing = trailing;
    return group;
}

TEST(ActivityChipRules, StepsShownAndTheShowAllButton)
{
    struct Case {
        qsizetype count;
        bool showAll;
        qsizetype first;
        bool button;
    };
    // At most the last ten steps show by default: 1000 steps start at index 990, 11 at index 1.
    // The button appears while steps are hidden, so not at 10 and not once all are shown.
    const Case cases[] = {{1, false, 0, false},  {10, false, 0, false}, {11, false, 1, true},
                          {11, true, 0, false},  {1000, false, 990, true}, {1000, true, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ChatActivityChipRules::firstShownStep(c.count, c.showAll), c.first) << c.count;
        EXPECT_EQ(ChatActivityChipRules::showsShowAll(c.count, c.showAll), c.button) << c.count;
    }
    EXPECT_EQ(ChatActivityChipRules::showAllTitle(11), "Show all 11");
}

TEST(ActivityChipRules, ExpandedFollowsTheSettingUntilTheOwnerChooses)
{
    // The first argument is the owner's own choice and wins when present; std::nullopt falls back
    // to the setting in the second.
    EXPECT_FALSE(ChatActivityChipRules::expanded(std::nullopt, false));
    EXPECT_TRUE(ChatActivityChipRules::expanded(std::nullopt, true));
    EXPECT_FALSE(ChatActivityChipRules::expanded(false, true));
    EXPECT_TRUE(ChatActivityChipRules::expanded(true, false));
    EXPECT_EQ(ChatActivityChipRules::showToolStepsStorageName, "chat.showToolSteps");
}

TEST(ActivityChipRules, OnlyTheTrailingGroupIsLive)
{
    const ChatActivityGroup trailing = groupOf(3, true);
    const ChatActivityGroup earlier = groupOf(3, false);
    // Being live takes both the trailing place and a true second argument.
    EXPECT_TRUE(ChatActivityChipRules::live(trailing, true));
    EXPECT_FALSE(ChatActivityChipRules::live(trailing, false));
    EXPECT_FALSE(ChatActivityChipRules::live(earlier, true));
    // The live chip announces the working line, every other one its summary.
    EXPECT_TRUE(ChatActivityChipRules::accessibilityLabelText(trailing, true).startsWith("Working"));
    EXPECT_FALSE(ChatActivityChipRules::accessibilityLabelText(earlier, true).startsWith("Working"));
    // The flag has no effect on the label of a group that is not trailing.
    EXPECT_EQ(ChatActivityChipRules::accessibilityLabelText(earlier, true),
              ChatActivityChipRules::accessibilityLabelText(earlier, false));
}

TEST(ActivityChipRules, StepAndReceiptTexts)
{
    EXPECT_EQ(ChatActivityChipRules::stepTitle(activityStep("a", "assistant.thinking")), "Thinking");
    EXPECT_EQ(ChatActivityChipRules::stepSymbol(activityStep("a", "assistant.thinking")), "brain");
    EXPECT_EQ(ChatActivityChipRules::stepTitle(activityStep("a")), "Tool activity");
    // An output event has no title of its own and shares the one for tools.
    EXPECT_EQ(ChatActivityChipRules::stepTitle(activityStep("a", "assistant.output")), "Tool activity");
    EXPECT_EQ(ChatActivityChipRules::stepSymbol(activityStep("a")), "wrench.and.screwdriver");
    EXPECT_EQ(ChatActivityChipRules::stepText(activityStep("a", "tool.activity", std::nullopt)), "");
    // ESC starts a terminal colour sequence; the text between the two sequences must survive while
    // the escape character goes.
    const QString cleaned = ChatActivityChipRules::stepText(activityStep("a", "tool.activity", QStringLiteral("\x1b[31mred\x1b[0m")));
    EXPECT_TRUE(cleaned.contains("red"));
    EXPECT_FALSE(cleaned.contains(QChar(0x1b))) << cleaned.toStdString();
    SessionConversationEvent receipt = activityStep("r", "input.receipt", std::nullopt);
    EXPECT_EQ(ChatActivityChipRules::receiptText(receipt), "Input received");
    // Content replaces the default wording once it is set.
    receipt.content = QStringLiteral("Sent y");
    EXPECT_EQ(ChatActivityChipRules::receiptText(receipt), "Sent y");
}

TEST(LiveTerminalPreview, LastTwelveLinesAndTheNotes)
{
    QStringList thirty;
    for (int i = 1; i <= 30; ++i) thirty << QStringLiteral("line %1").arg(i);
    // The last twelve of 30 lines start at 30 - 12 + 1 = 19.
    const QStringList shown = LiveTerminalPreview::lastLines(thirty.join('\n')).split('\n');
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.first(), "line 19");
    EXPECT_EQ(shown.last(), "line 30");
    // A screen ending with a line feed counts its empty last line.
    const QStringList trailing = LiveTerminalPreview::lastLines(thirty.join('\n') + '\n').split('\n');
    ASSERT_EQ(trailing.size(), 12);
    EXPECT_EQ(trailing.first(), "line 20");
    EXPECT_EQ(trailing.last(), "");
    EXPECT_EQ(LiveTerminalPreview::lastLines("a\nb"), "a\nb");
    EXPECT_EQ(LiveTerminalPreview::note(std::nullopt), "Current terminal screen only \u2014 not complete conversation history.");
    // An unknown clipping state gets the same note as an unclipped one.
    EXPECT_EQ(LiveTerminalPreview::note(false), LiveTerminalPreview::note(std::nullopt));
    EXPECT_TRUE(LiveTerminalPreview::note(true).startsWith("This live screen preview is clipped."));
    EXPECT_EQ(LiveTerminalPreview::statusLine(std::nullopt), "Working\u2026");
    EXPECT_EQ(LiveTerminalPreview::statusLine(QStringLiteral("Tagging")), "Tagging");
    EXPECT_EQ(LiveTerminalPreview::toggleTitle(false), "Show terminal");
    EXPECT_EQ(LiveTerminalPreview::toggleTitle(true), "Hide terminal");
}

TEST(WorkingSchedule, AlignedEntriesAndThePausedFrame)
{
    const WorkingSchedule running{0.2, false};
    // The first entry is the multiple of the interval at or before the given time: 100.37 / 0.2 is
    // 501.85, so the grid starts at 501 × 0.2 = 100.2 and steps on from there. Schedules with the
    // same interval thus tick together.
    const QList<double> entries = running.entries(100.37, 3);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_NEAR(entries[0], 100.2, 1e-9);
    EXPECT_NEAR(entries[1], 100.4, 1e-9);
    EXPECT_NEAR(entries[2], 100.6, 1e-9);
    const WorkingSchedule paused{0.2, true};
    // When paused there is one entry, the given time itself without alignment, although five were
    // asked for, and nothing follows it.
    EXPECT_EQ(paused.entries(100.37, 5), QList<double>{100.37});
    EXPECT_FALSE(paused.nextAfter(100.37));
    const WorkingSchedule thirty{1.0 / WorkingClock::shimmerFramesPerSecond, false};
    const QList<double> fast = thirty.entries(0, 2);
    EXPECT_NEAR(fast[1] - fast[0], 1.0 / 30, 1e-9);
    const WorkingSchedule everySecond{1.0, false};
    EXPECT_NEAR(*everySecond.nextAfter(44.5), 45.0, 1e-9);
    // referenceSeconds() counts from Unix second 978,307,200, so ten seconds past it give 10.
    const QDateTime tenSeconds = QDateTime::fromSecsSinceEpoch(978'307'200 + 10, Qt::UTC);
    EXPECT_NEAR(WorkingClock::referenceSeconds(tenSeconds), 10.0, 1e-9);
}

TEST(WorkingSchedule, ShimmerProgress)
{
    // The pattern repeats every 2.6 seconds: 2.6 is back at 0, and -1.6 falls on the same point as
    // 1.0. Towards the end of a round, as at 2.3 and 2.5, there is no progress to draw.
    EXPECT_NEAR(*WorkingShimmer::progress(1.0), 0.5, 1e-9);
    EXPECT_FALSE(WorkingShimmer::progress(2.3));
    EXPECT_FALSE(WorkingShimmer::progress(2.5));
    EXPECT_NEAR(*WorkingShimmer::progress(2.6), 0.0, 1e-9);
    EXPECT_NEAR(*WorkingShimmer::progress(-1.6), 0.5, 1e-9);
}

TEST(ChatDockGeometry, DockCardInsetAndEditorCandidate)
{
    // Takes off 8 and stops at 0, so a height of 5 does not turn negative.
    EXPECT_EQ(ChatDockGeometry::dockLimit(600), 592);
    EXPECT_EQ(ChatDockGeometry::dockLimit(5), 0);
    EXPECT_EQ(ChatDockGeometry::expandedCard(600, 40), 600 - 8 - 40 - 12);
    EXPECT_EQ(ChatDockGeometry::expandedCard(600, -40), 600 - 8 - 12); // a negative reserve counts as none
    EXPECT_EQ(ChatDockGeometry::expandedCard(5, 0), 0);
    EXPECT_EQ(ChatDockGeometry::inset(592), 582);                     // expanded: H − 18
    EXPECT_EQ(ChatDockGeometry::inset(4), 0);
    // 600 - 120 + 60 - 23 is 517. A zero in either of the first two arguments gives 0, as does a
    // third argument of 23, which leaves nothing once the 23 is taken off.
    EXPECT_EQ(ChatDockGeometry::editorCandidate(600, 120, 60), 600 - 120 + 60 - 23);
    EXPECT_EQ(ChatDockGeometry::editorCandidate(0, 120, 60), 0);
    EXPECT_EQ(ChatDockGeometry::editorCandidate(600, 0, 60), 0);
    EXPECT_EQ(ChatDockGeometry::editorCandidate(600, 120, 23), 0);
    // A difference of 3 is still ignored, so small shifts cause no replacement; 3.5 is past the
    // threshold.
    EXPECT_FALSE(ChatDockGeometry::replaces(100, 103));
    EXPECT_TRUE(ChatDockGeometry::replaces(100, 103.5));
    // 20 and 30 add up to 50; the negative amount is counted as none rather than subtracted.
    EXPECT_EQ(ChatDockGeometry::addReserved(ChatDockGeometry::addReserved(ChatDockGeometry::addReserved(0, 20), 30), -5), 50);
    // Halves round away from zero, and NaN becomes 0 so that it cannot spread into the layout.
    EXPECT_EQ(ChatDockGeometry::whole(120.5), 121);
    EXPECT_EQ(ChatDockGeometry::whole(-0.5), -1);
    EXPECT_EQ(ChatDockGeometry::whole(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(AttachmentChipGeometry, DockPictureWidthAndPercent)
{
    // The width stays between 1 and 96: a very narrow picture still gets 1, a wide one stops at
    // 96, and a height of 0 gives 96 instead of a division by zero.
    EXPECT_EQ(AttachmentChipGeometry::dockPictureWidth(480, 12), 96);
    EXPECT_EQ(AttachmentChipGeometry::dockPictureWidth(5, 480), 1);
    EXPECT_EQ(AttachmentChipGeometry::dockPictureWidth(4000, 1000), 96);
    EXPECT_EQ(AttachmentChipGeometry::dockPictureWidth(100, 0), 96);
    EXPECT_EQ(AttachmentChipGeometry::dockPictureWidth(64, 64), 64);
    EXPECT_EQ(AttachmentChipGeometry::percentText(0.42), "42 percent");
    // Fractions outside 0 to 1 are clamped to the nearer end, and NaN reads as 0.
    EXPECT_EQ(AttachmentChipGeometry::percentText(1.7), "100 percent");
    EXPECT_EQ(AttachmentChipGeometry::percentText(-3), "0 percent");
    EXPECT_EQ(AttachmentChipGeometry::percentText(std::numeric_limits<double>::quiet_NaN()), "0 percent");
}

TEST(SessionAttachmentDisplayName, MiddleTruncation)
{
    const QString name = QStringLiteral("quarterly-report-final-draft-2.png"); // 34 characters
    ASSERT_EQ(name.size(), 34);
    const QString short22 = SessionAttachmentDisplayName::middleTruncated(name, 22);
    EXPECT_EQ(short22.size(), 22);
    // 14 characters, the ellipsis and the last 7, "t-2.png", make up the 22.
    EXPECT_EQ(short22, name.left(14) + QChar(0x2026) + name.right(7));
    EXPECT_EQ(SessionAttachmentDisplayName::middleTruncated(QStringLiteral("short.txt"), 22), "short.txt");
    EXPECT_LE(SessionAttachmentDisplayName::middleTruncated(QString(50, 'x'), 36).size(), 36);
}

TEST(SessionChatActivityPoll, TaskKey)
{
    const SessionConversationTarget target{QStringLiteral("m1"), QStringLiteral("codex"), QStringLiteral("s1")};
    // The flag is part of the key, so the same target gives two different keys.
    EXPECT_EQ(SessionChatActivityPoll::taskKey(target, true), "m1|codex|s1:true");
    EXPECT_EQ(SessionChatActivityPoll::taskKey(target, false), "m1|codex|s1:false");
}

} // namespace
