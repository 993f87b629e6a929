// The dock layout's measured state on a manual clock: whole-point changes
// only, one refresh 80 ms after the last application, the 3-point threshold,
// hidden tabs that remember and apply on activation, and the expanded card.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/ChatDockGeometry.h"
#include "TolvaneKit/stores/chat/ChatDockLayoutState.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

using Size = ChatDockLayoutState::ComposerSize;

// The new height is compared after rounding: 120.2 and 120.4 both round to 120, while 120.6 rounds
// to 121 and counts as a change.
TEST(ChatDockLayoutState, DockHeightsApplyOnlyWhenTheirWholeValueChanges)
{
    ManualClock clock;
    ChatDockLayoutState state(&clock);
    state.reportDock(120.2, 600);
    EXPECT_EQ(state.lastWhole(), 120);
    clock.advance(100);
    // The baseline is read 100 ms after the first report, past the 80 ms delay, so that report's
    // own refresh is already counted in it.
    const int refreshes = state.refreshCount();
    QSignalSpy changed(&state, &ChatDockLayoutState::changed);
    state.reportDock(120.4, 600); // still 120: nothing, no refresh scheduled
    clock.advance(100);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(state.refreshCount(), refreshes);
    state.reportDock(120.6, 600); // 121
    EXPECT_EQ(state.lastWhole(), 121);
    // Rounding decides only whether a height is taken. The height kept is the measured 120.6, not
    // 121.
    EXPECT_DOUBLE_EQ(state.dockHeight(), 120.6);
    clock.advance(100);
    EXPECT_EQ(state.refreshCount(), refreshes + 1);
}

TEST(ChatDockLayoutState, TwoMeasurementsCloseTogetherRefreshOnce80msAfterTheSecond)
{
    ManualClock clock;
    ChatDockLayoutState state(&clock);
    state.reportEditorRow(60, 600);
    state.reportDock(100, 600);
    clock.advance(50);
    state.reportDock(110, 600);
    // By now 129 ms have passed since the first two reports but only 79 ms since the last one. A
    // count of 0 shows that a new measurement restarts the delay instead of leaving the first
    // timer to fire.
    clock.advance(79);
    EXPECT_EQ(state.refreshCount(), 0);
    EXPECT_EQ(state.stableEditorAvailable(), 0);
    clock.advance(1);
    EXPECT_EQ(state.refreshCount(), 1);
    // The editor may use the frame less the dock, with its own row added back and 23 points taken
    // off: 600 - 110 + 60 - 23 = 537. The dock height used is the second one, 110.
    EXPECT_DOUBLE_EQ(state.stableEditorAvailable(), 600 - 110 + 60 - 23);
    clock.advance(500);
    EXPECT_EQ(state.refreshCount(), 1);
}

TEST(ChatDockLayoutState, TheStoredEditorHeightMovesOnlyByMoreThanThreePoints)
{
    ManualClock clock;
    ChatDockLayoutState state(&clock);
    state.reportEditorRow(60, 600);
    state.reportDock(100, 600);
    clock.advance(80);
    const double stored = state.stableEditorAvailable();
    EXPECT_DOUBLE_EQ(stored, 537);
    // 600 - 103 + 60 - 23 = 534, exactly 3 below the stored 537, so the threshold is strict.
    state.reportDock(103, 600); // candidate 3 points lower: kept
    clock.advance(80);
    EXPECT_DOUBLE_EQ(state.stableEditorAvailable(), stored);
    // The dock height of 103 was applied even though the stored value stayed: 600 - 103 + 66.5 -
    // 23 = 540.5. The distance is measured from the stored value, so small steps that add up do
    // get through.
    state.reportEditorRow(66.5, 600); // candidate 540.5, 3.5 points from the stored 537: replaced
    clock.advance(80);
    EXPECT_DOUBLE_EQ(state.stableEditorAvailable(), 540.5);
    // A row of 23 points or less gives 0.
    state.reportEditorRow(23, 600);
    clock.advance(80);
    // The usual sum would give 600 - 103 + 23 - 23 = 497, so a row this low is a case of its own
    // and not the result of clamping.
    EXPECT_DOUBLE_EQ(state.stableEditorAvailable(), 0);
}

TEST(ChatDockLayoutState, AHiddenTabRemembersAndAppliesTheLastMeasurementsOnActivation)
{
    ManualClock clock;
    ChatDockLayoutState state(&clock);
    state.reportDock(90, 600);
    state.setTabActive(false, 600);
    // The two reports show that only the newest hidden height is kept: 150 replaces 140, and 140
    // is never applied.
    state.reportDock(140, 600);
    state.reportDock(150, 600);
    state.reportEditorRow(70, 600);
    state.reportReserved(19.6); // not gated
    EXPECT_DOUBLE_EQ(state.dockHeight(), 90);
    EXPECT_DOUBLE_EQ(state.editorRowHeight(), 0);
    // Reserved rows apply even while the tab is hidden, and they are stored as whole points: 19.6
    // becomes 20.
    EXPECT_DOUBLE_EQ(state.reservedDockRowsHeight(), 20);
    state.setTabActive(true, 600);
    EXPECT_DOUBLE_EQ(state.dockHeight(), 150);
    EXPECT_DOUBLE_EQ(state.editorRowHeight(), 70);
    clock.advance(100);
    EXPECT_DOUBLE_EQ(state.stableEditorAvailable(), 600 - 150 + 70 - 23);
    // Activation with a last height equal to the applied one changes nothing.
    state.setTabActive(false, 600);
    state.reportDock(150.3, 600);
    // The spy starts after the hidden report, so it counts only what activation emits. 150.3
    // rounds to the applied 150, so the height stays at 150 without the fraction, and the 100 ms
    // wait below would also catch a delayed signal.
    QSignalSpy changed(&state, &ChatDockLayoutState::changed);
    state.setTabActive(true, 600);
    EXPECT_DOUBLE_EQ(state.dockHeight(), 150);
    clock.advance(100);
    EXPECT_EQ(changed.count(), 0);
}

TEST(ChatDockLayoutState, ExpandedComposerTakesTheFrameLessEight)
{
    ManualClock clock;
    ChatDockLayoutState state(&clock);
    state.reportDock(120, 600);
    state.reportReserved(40);
    EXPECT_DOUBLE_EQ(state.layoutDock(600), 120);
    // The inset is the laid-out dock less 10: 120 gives 110 here, and 592 gives 582 once the
    // composer is expanded.
    EXPECT_DOUBLE_EQ(state.contentInset(600), 110);
    state.setComposerSize(Size::expanded);
    EXPECT_DOUBLE_EQ(state.layoutDock(600), 592);
    EXPECT_DOUBLE_EQ(state.contentInset(600), 582);
    // The expanded editor gets the frame less 8, less the 40 reserved and less 12 more, which is
    // 540. A frame of 4 would come out at -56, so the result stops at 0.
    EXPECT_DOUBLE_EQ(state.dockEditorAvailable(600), 600 - 8 - 40 - 12);
    EXPECT_DOUBLE_EQ(state.dockEditorAvailable(4), 0);
    state.setComposerSize(Size::collapsed);
    // Expanding did not overwrite the measured 120, so collapsing brings the old inset back
    // without a new report.
    EXPECT_DOUBLE_EQ(state.contentInset(600), 110);
}

} // namespace
