// "Live activity": the panel over a recorder (newest first, one row added per
// event, Pause freezing the list while recording goes on, the switch, the
// dropped line) and the fixture on canned lines; writes
// settings-live-activity.png under TOLVANE_SCREENS_DIR.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/settings/LiveActivityLineDelegate.h"
#include "TolvaneKit/components/settings/LiveActivityListView.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/views/settings/LiveActivityModel.h"
#include "TolvaneKit/views/settings/LiveActivityView.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

using namespace tolvane;

namespace {

// Feeds events to a real recorder on a manual clock and checks what the panel, its list model and
// its controls show, then saves the fixture window as a picture. The paused and enabled flags
// belong to the recorder, so a change made through one panel shows in another panel on the same
// recorder. The lines held still during a pause belong to the panel that was paused. The list
// model is also tested by itself, to see which row changes it announces when its lines are
// replaced.
void liveActivityScreen(QWidget* widget, const QString& name)
{
    // Pending show and layout events are handled first, so that the grab sees the widget in its
    // settled state.
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    // The picture is always saved beside the test binary; this variable only adds a second copy in
    // a directory of the caller's choice.
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        picture.save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

class LiveActivityViewTest : public ::testing::Test {
protected:
    void SetUp() override { prefs.remove(InteractionRecorder::enabledKey); }
    // Kind and outcome are fixed, so events differ only by label; that is where the "click" and
    // "RESPONDED" around the label come from in the row text checked below.
    void click(const QString& label)
    {
        InteractionEvent::Target target;
        target.label = label;
        recorder.record(InteractionKind::click, target, std::nullopt, InteractionOutcome::responded);
    }
    QStringList labels(const LiveActivityView& view) const
    {
        QStringList out;
        for (const LiveActivityLine& line : view.model()->lines()) out << line.label;
        return out;
    }

    Preferences prefs;
    ManualClock clock;
    // The recorder is given pointers to the preferences and the clock, so both are declared before
    // it: they are built first and destroyed after it.
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("device"), &clock};
};

TEST_F(LiveActivityViewTest, ListsNewestFirstAndAddsOneRowPerEvent)
{
    LiveActivityView view(&recorder, false);
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_GE(view.list()->minimumHeight(), 100) << "the empty list keeps its height";
    click("Open");
    click("Send");
    EXPECT_EQ(labels(view), (QStringList{"Send", "Open"}));

    // Attached after the first two events, so the spies see only what the third one does to the
    // list.
    QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(view.model(), &QAbstractItemModel::modelReset);
    click("Stop");
    ASSERT_EQ(inserted.size(), 1);
    // The arguments of rowsInserted are the parent, the first row and the last row; first and last
    // both 0 means exactly one row, at the top.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0) << "one row at the top";
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(labels(view), (QStringList{"Stop", "Send", "Open"}));
    EXPECT_EQ(view.model()->index(0).data().toString(), "click Stop RESPONDED");
}

TEST_F(LiveActivityViewTest, TheRingMovingOnDropsRowsAtTheBottomOnly)
{
    LiveActivityModel model;
    QList<LiveActivityLine> lines;
    // Ids run from 500 at the top down to 1 at the bottom. The next update puts 501 on top and
    // drops id 1, leaving 501 to 2 and still 500 rows.
    for (qint64 i = 500; i >= 1; --i) lines.append({i, "click", QString::number(i), std::nullopt});
    model.setLines(lines);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    lines.prepend({501, "tap", "501", InteractionOutcome::error});
    lines.removeLast();
    model.setLines(lines);
    EXPECT_EQ(reset.size(), 0);
    ASSERT_EQ(removed.size(), 1);
    // Row 499 is where id 1 sits before anything is inserted. Had the new row gone in first, the
    // bottom row would be 500, so this also fixes the order: remove, then insert.
    EXPECT_EQ(removed[0][1].toInt(), 499);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(model.rowCount(), 500);
    EXPECT_EQ(model.line(0)->id, 501);
    EXPECT_EQ(model.line(499)->id, 2);
    // Lines that are not the old ones moved on reset the model.
    model.setLines({{7, "key", "x", std::nullopt}, {900, "key", "y", std::nullopt}});
    // Id 7 was far down the old list and 900 is new but stands below it, so no insert at the top
    // with a removal at the bottom leads from the old lines to these.
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(LiveActivityViewTest, PauseFreezesTheListWhileRecordingGoesOn)
{
    LiveActivityView view(&recorder, false);
    click("Open");
    ASSERT_EQ(view.pauseButton()->text(), "Pause");
    QTest::mouseClick(view.pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(recorder.isPaused());
    EXPECT_EQ(view.pauseButton()->text(), "Resume");
    // This event arrives during the pause: the recorder then holds two events while the paused
    // panel still lists one.
    click("Send");
    EXPECT_EQ(recorder.recent().size(), 2) << "recording goes on";
    EXPECT_EQ(labels(view), QStringList{"Open"}) << "the list stands still";

    // Another panel shows the same flag, with live lines.
    LiveActivityView second(&recorder, false);
    // Built during the pause, this panel takes its button text from the recorder's flag but has no
    // frozen lines of its own, so it lists both events.
    EXPECT_EQ(second.pauseButton()->text(), "Resume");
    EXPECT_EQ(labels(second), (QStringList{"Send", "Open"}));

    // Resuming through the first panel changes the button on both, and the first panel catches up
    // with the event it held back.
    QTest::mouseClick(view.pauseButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder.isPaused());
    EXPECT_EQ(view.pauseButton()->text(), "Pause");
    EXPECT_EQ(second.pauseButton()->text(), "Pause");
    EXPECT_EQ(labels(view), (QStringList{"Send", "Open"}));
}

TEST_F(LiveActivityViewTest, SwitchAndDroppedLineFollowTheRecorder)
{
    LiveActivityView view(&recorder, false);
    view.show();
    EXPECT_TRUE(view.reportSwitch()->isOn());
    // isHidden reads the line's own hidden flag, so it tells a line that was hidden on purpose
    // from one that is merely not on screen.
    EXPECT_TRUE(view.droppedLine()->isHidden());
    // The clock is not advanced, and all five events are still queued when reporting is switched
    // off, which is why the dropped count is exactly 5.
    for (int i = 0; i < 5; ++i) click(QString::number(i));
    // Without a position mouseClick would hit the widget's centre; the click is aimed at the
    // middle of the track itself.
    QTest::mouseClick(view.reportSwitch(), Qt::LeftButton, {}, view.reportSwitch()->trackRect().center());
    EXPECT_FALSE(recorder.enabled());
    EXPECT_FALSE(prefs.value(InteractionRecorder::enabledKey).toBool());
    EXPECT_EQ(recorder.droppedCount(), 5) << "turning reporting off drops the queue";
    EXPECT_FALSE(view.droppedLine()->isHidden());
    EXPECT_EQ(view.droppedLine()->text(), "Server dropped 5 events.");
    // A count of zero gives no text at all instead of an empty string.
    EXPECT_EQ(LiveActivityView::droppedText(0), std::nullopt);
    EXPECT_EQ(LiveActivityView::droppedText(1), "Server dropped 1 events.");
    // Set on the recorder this time and not through the switch, so the update is checked in both
    // directions.
    recorder.setEnabled(true);
    EXPECT_TRUE(view.reportSwitch()->isOn());
}

TEST_F(LiveActivityViewTest, FixtureShowsTheCannedLinesLightOrDark)
{
    LiveActivityFixtureView light(QStringList{"tolvane-desktop", "--interaction-telemetry-fixture"});
    EXPECT_FALSE(light.isDark());
    EXPECT_EQ(Appearance::of(&light), ColorScheme::light);
    LiveActivityFixtureView dark(QStringList{"tolvane-desktop", "--interaction-telemetry-fixture-dark"});
    EXPECT_TRUE(dark.isDark());
    // Asked of the panel inside the window, to check that the scheme reaches the child as well as
    // the window that sets it.
    EXPECT_EQ(Appearance::of(dark.panel()), ColorScheme::dark);
    EXPECT_TRUE(LiveActivityFixtureView::wanted({"--interaction-telemetry-fixture-dark"}));
    // This argument is the beginning of both fixture flags, so a match on a mere prefix would
    // wrongly open the fixture.
    EXPECT_FALSE(LiveActivityFixtureView::wanted({"--interaction-telemetry"}));
    EXPECT_EQ(dark.windowTitle(), "Diagnostics");
    ASSERT_EQ(dark.panel()->model()->rowCount(), 3);
    EXPECT_EQ(dark.panel()->model()->line(0)->label, "Send");
    // Pausing the canned lines keeps them as they are.
    dark.panel()->togglePause();
    EXPECT_EQ(dark.panel()->model()->lines(), LiveActivityLines::preview());
    EXPECT_EQ(dark.panel()->pauseButton()->text(), "Resume");
    dark.panel()->togglePause();
    EXPECT_EQ(dark.panel()->pauseButton()->text(), "Pause");
    // After resuming, the panel keeps no frozen rows and shows the model's live lines again.
    EXPECT_FALSE(dark.panel()->frozenRows());
    EXPECT_EQ(LiveActivityLineDelegate::outcomeColor(InteractionOutcome::error, true), QColor::fromRgbF(1.0f, 0.62f, 0.3f));
    EXPECT_EQ(LiveActivityLineDelegate::outcomeColor(InteractionOutcome::noStateChange, false), QColor::fromRgbF(0.48f, 0.16f, 0.0f));
    // The window is shown before the picture is taken, since the helper only handles pending
    // events and does not show the widget itself.
    dark.show();
    liveActivityScreen(&dark, QStringLiteral("settings-live-activity"));
}

} // namespace
