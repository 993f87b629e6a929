// Three panes of the Settings window through the main window against the
// demo fleet: "Automatic updates" on the CLIs sheet (Run at saves once and
// the schedule is read again; Run now for a fresh, a reused and a refused
// run; a 500 reported once; a malformed schedule), "When the AI is working,
// Send:" with a failing save, and "Live activity" listing a click made in
// the main window while Pause freezes the list. Writes
// settings-auto-updates.png under TOLVANE_SCREENS_DIR.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePrimaryButton.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"
#include "TolvaneKit/views/settings/LiveActivityModel.h"
#include "TolvaneKit/views/settings/LiveActivityView.h"
#include "TolvaneKit/views/settings/MacCliAutoUpdateSection.h"
#include "TolvaneKit/views/settings/SendWhileWorkingSetting.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Drives three settings panes with synthetic mouse and key events through a main window, then
// compares what the widgets show with what the simulated server received. open() brings up the
// context, the app and the window; a test then walks Settings to its pane, and scripts a server
// answer first where it wants a failure. Answers arrive asynchronously, so most checks poll with
// waitUntil, and request counts are taken before an action and compared after it. The live
// activity test also swaps in its own recorder, which has to happen before open().
class SettingsPanesDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
    }
    // The resume keeps a test that stopped while paused from leaving that state on the shared
    // recorder. The window goes before the base's TearDown because it was built on the app that
    // the base still holds, and the recorder pointer is dropped so that it no longer refers to
    // this fixture's own recorder.
    void TearDown() override
    {
        InteractionRecorder::shared().resume();
        window.reset();
        recorder = nullptr;
        AppShellTest::TearDown();
    }
    // The order matters: the app takes the context, and the window takes the app. The machines are
    // refreshed to completion before the window exists, so it starts with them already read.
    // Whatever a test wants the context to pick up, such as its own recorder, must be set before
    // this call.
    void open()
    {
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
    }
    // Needs open() to have run, since the window is dereferenced without a check.
    SettingsWindow* settings() const { return window->settingsWindow(); }
    // Looks through every top-level widget, because a sheet may be a window of its own. Pending
    // events run first so that a show or hide already queued counts. It looks once and does not
    // wait: null means nothing visible has that name now, so callers wrap it in waitUntil when the
    // widget is still to come.
    template <class W = QWidget> W* shown(const QString& name)
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    // A label that is missing or hidden reads the same as one that is visible but empty. An
    // isEmpty() check therefore passes in both cases, while a check on the wording also proves
    // that the label is on screen.
    QString text(const QString& name)
    {
        auto* label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }
    /// Settings → "CLIs" → "CLIs…": the automatic updates section of the CLIs sheet.
    MacCliAutoUpdateSection* openAutoUpdates()
    {
        // Comes first because settings() is read as an argument on the next line, and
        // openSettingsTab gives up on a null window.
        window->openSettings();
        if (!test::openSettingsTab(settings(), "clis", "cli-list")) return nullptr;
        if (!test::clickShownSettingsButton(settings(), "settings-clis")) return nullptr;
        MacCliAutoUpdateSection* section = nullptr;
        // The result of the wait is not used: on a timeout the section is still null, and the
        // tests assert on that.
        test::waitUntil([&] { return (section = shown<MacCliAutoUpdateSection>("cli-auto-update-section")) != nullptr; });
        return section;
    }
    // Gives one entry per matching request, so the size of the list counts the requests. A body
    // that is not a JSON object still adds an entry, an empty object.
    QList<QJsonObject> bodiesTo(const QString& path, const QByteArray& method)
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo(path))
            if (r.method == method) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    // A running total over the whole test, as nothing here clears the server's list of requests.
    // Seeing 1 after an earlier 0 therefore means exactly one new report.
    int reportsOf(const QString& kind)
    {
        int n = 0;
        for (const QJsonObject& body : bodiesTo("/api/app-log", "POST"))
            if (body.value("kind").toString() == kind) ++n;
        return n;
    }
    // Does nothing unless the variable is set, so ordinary runs write no files. It grabs the
    // widget's whole window, so passing a section pictures the sheet around it.
    static void screen(QWidget* widget, const QString& name)
    {
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QApplication::processEvents();
        QDir().mkpath(screens);
        widget->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // The busy state is checked straight after the click with no events run in between, so the
    // section has to enter it within the click itself. The helper returns once the run has been
    // answered, whether it succeeded or failed. A failed ASSERT here leaves only this helper, not
    // the test that called it.
    void runNow(MacCliAutoUpdateSection* section)
    {
        ASSERT_TRUE(section->runButton()->isEnabled());
        QTest::mouseClick(section->runButton(), Qt::LeftButton);
        EXPECT_TRUE(section->runBusy());
        EXPECT_EQ(section->runButton()->text(), "Starting…");
        ASSERT_TRUE(test::waitUntil([&] { return !section->runBusy(); }));
        EXPECT_EQ(section->runButton()->text(), "Run now");
    }

    std::unique_ptr<MainWindow> window;
    // Declared before the recorder, which is built with its address: members are destroyed in
    // reverse order, so the preferences outlive it.
    Preferences ownPrefs;
    /// Outlives the context (the base's TearDown ends it first).
    std::unique_ptr<InteractionRecorder> ownRecorder;
};

} // namespace

TEST_F(SettingsPanesDesktop, RunAtSavesOnceAndTheScheduleIsReadAgain)
{
    open();
    MacCliAutoUpdateSection* section = openAutoUpdates();
    ASSERT_TRUE(section);
    // Both parts are needed: the switch must accept the click below, and the schedule must have
    // been read before an empty next run means anything.
    ASSERT_TRUE(test::waitUntil([&] { return section->toggle()->isEnabled() && section->status().has_value(); }));
    FilterablePickerRow<qint64>* picker = section->hourPicker();
    EXPECT_EQ(picker->displayValue(), "4:00 AM");
    EXPECT_TRUE(text("cli-auto-update-next-run").isEmpty()) << "no next run while the daily update is off";
    // The daily update on: saved, and the schedule read again shows the next run.
    QTest::mouseClick(section->toggle(), Qt::LeftButton, {}, section->toggle()->trackRect().center());
    ASSERT_TRUE(test::waitUntil([&] { return text("cli-auto-update-next-run").startsWith("Next run: "); }))
        << text("cli-auto-update-next-run").toStdString();
    // The save carries the whole setting, so switching it on also sends the untouched hour: 4,
    // shown above as 4:00 AM.
    ASSERT_EQ(bodiesTo("/api/cli-settings", "PUT").last(), (QJsonObject{{"cliAutoUpdate", QJsonObject{{"enabled", true}, {"hour", 4}}}}));
    ASSERT_TRUE(test::waitUntil([&] { return text("cli-auto-update-saving") == "Saved."; }));
    // These baselines are taken after the first save has finished and its next run is showing, so
    // what is counted past them belongs to the change of hour.
    const int reads = server().hitCount("/api/home/update/schedule");
    const qsizetype putsBefore = bodiesTo("/api/cli-settings", "PUT").size();
    const QString nextAtFour = text("cli-auto-update-next-run");

    QTest::mouseClick(picker, Qt::LeftButton);
    QWidget* list = picker->presentedList();
    ASSERT_TRUE(list);
    QLineEdit* field = nullptr;
    // The popup may hold several fields, so only a visible one is typed into.
    for (QLineEdit* f : list->findChildren<QLineEdit*>())
        if (f->isVisible()) field = f;
    ASSERT_TRUE(field);
    QTest::keyClicks(field, "5:00 AM");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !picker->isPresented(); }));
    EXPECT_EQ(picker->displayValue(), "5:00 AM");
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/update/schedule") > reads; })) << "read again after the save";
    const QList<QJsonObject> puts = bodiesTo("/api/cli-settings", "PUT");
    ASSERT_EQ(puts.size(), putsBefore + 1) << "saved once";
    // The label picked in the list is sent as a number: "5:00 AM" becomes hour 5, and enabled
    // stays true from the step before.
    EXPECT_EQ(puts.last(), (QJsonObject{{"cliAutoUpdate", QJsonObject{{"enabled", true}, {"hour", 5}}}}));
    EXPECT_TRUE(test::waitUntil([&] { return text("cli-auto-update-saving") == "Saved."; }));
    // Waited for separately from "Saved.", since the new next run comes from the schedule being
    // read again and not from the save's own answer.
    EXPECT_TRUE(test::waitUntil([&] { return text("cli-auto-update-next-run") != nextAtFour; }))
        << "the next run follows the saved hour: " << text("cli-auto-update-next-run").toStdString();
    // Counts once more after the remaining events, so that a second save sent late would still be
    // noticed.
    QApplication::processEvents();
    EXPECT_EQ(bodiesTo("/api/cli-settings", "PUT").size(), putsBefore + 1);
    runNow(section);
    EXPECT_EQ(text("cli-auto-update-note"), "Update started");
    screen(section, QStringLiteral("settings-auto-updates"));
}

TEST_F(SettingsPanesDesktop, RunNowReadsTheSameForAReusedAndARefusedRunAndReportsA500Once)
{
    open();
    MacCliAutoUpdateSection* section = openAutoUpdates();
    ASSERT_TRUE(section);
    ASSERT_TRUE(test::waitUntil([&] { return section->status().has_value(); }));
    runNow(section); // the demo: started, then reused, then 409
    EXPECT_EQ(text("cli-auto-update-note"), "Update started");
    runNow(section);
    EXPECT_EQ(text("cli-auto-update-note"), "An update is already running");
    runNow(section);
    EXPECT_EQ(text("cli-auto-update-note"), "An update is already running") << "409 reads the same";
    EXPECT_FALSE(section->runError());
    // Runs pending events before expecting zero, so that a report already queued would be counted.
    // A 409 is an expected answer here and must not be reported as an error.
    QApplication::processEvents();
    EXPECT_EQ(reportsOf("cli_auto_update_run_error"), 0);

    server().script("POST", "/api/home/update/schedule/run-now", homesim::SimResponse::error(500, QStringLiteral("updater crashed")));
    // Taken after the three earlier runs, so only a read caused by the failing run can raise the
    // count.
    const int reads = server().hitCount("/api/home/update/schedule");
    runNow(section);
    ASSERT_TRUE(section->runError());
    EXPECT_TRUE(section->runError()->startsWith("Run now failed: ")) << section->runError()->toStdString();
    EXPECT_EQ(text("cli-auto-update-error"), *section->runError());
    EXPECT_TRUE(text("cli-auto-update-note").isEmpty());
    // Checked without waiting: the read must have reached the server by the time runNow() sees the
    // section leave its busy state.
    EXPECT_GT(server().hitCount("/api/home/update/schedule"), reads) << "the status is read again";
    ASSERT_TRUE(test::waitUntil([&] { return reportsOf("cli_auto_update_run_error") == 1; }));
    // Picks the first report of this kind. Were there none, the empty object would fail both
    // expectations below instead of crashing.
    const QJsonObject report = [&] {
        for (const QJsonObject& body : bodiesTo("/api/app-log", "POST"))
            if (body.value("kind").toString() == "cli_auto_update_run_error") return body;
        return QJsonObject();
    }();
    EXPECT_FALSE(report.value("build").toString().isEmpty());
    EXPECT_TRUE(report.value("detail").toString().contains("updater crashed")) << report.value("detail").toString().toStdString();
    QApplication::processEvents();
    EXPECT_EQ(reportsOf("cli_auto_update_run_error"), 1) << "once";
}

TEST_F(SettingsPanesDesktop, AMalformedScheduleAnswerShowsTheStatusUnavailable)
{
    open();
    // Set before the CLIs sheet opens, so the section gets this answer when it reads the schedule.
    // The text is valid JSON of the wrong shape, an array [1, 2], so it is the decoding that has
    // to fail and not the transport.
    server().script("GET", "/api/home/update/schedule", homesim::SimResponse::json(QJsonArray{1, 2}), -1);
    MacCliAutoUpdateSection* section = openAutoUpdates();
    ASSERT_TRUE(section);
    ASSERT_TRUE(test::waitUntil([&] { return section->statusError().has_value(); }));
    EXPECT_FALSE(section->status());
    EXPECT_TRUE(text("cli-auto-update-status-error").startsWith("Schedule status unavailable: ")) << text("cli-auto-update-status-error").toStdString();
    EXPECT_TRUE(text("cli-auto-update-next-run").isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return reportsOf("cli_auto_update_schedule_error") >= 1; }));
    EXPECT_TRUE(section->runButton()->isEnabled()) << "the rest of the section works";
}

TEST_F(SettingsPanesDesktop, QueueWithAFailingSaveGoesBackToSteerAndRefusesASecondChange)
{
    open();
    window->openSettings();
    ASSERT_TRUE(test::openSettingsTab(settings(), "general", "chat"));
    SendWhileWorkingSetting* row = nullptr;
    // Visible is not enough: the picker has to be enabled too, or the click below would change
    // nothing.
    ASSERT_TRUE(test::waitUntil([&] { return (row = settings()->findChild<SendWhileWorkingSetting*>()) != nullptr && row->isVisible() && row->pickerEnabled(); }));
    EXPECT_EQ(row->shownChoice(), SendWhileWorkingSetting::Choice::steer);
    // isHidden() reads the line's own flag, so the result does not depend on whether its parents
    // are on screen.
    EXPECT_TRUE(row->errorLine()->isHidden());
    homesim::SimResponse refused = homesim::SimResponse::error(503, QStringLiteral("The profile store is not answering."));
    // Holds the refusal back for 300 ms, so that the save is still under way while the interim
    // state is checked and the second click is made.
    refused.delayMs = 300;
    server().script("PUT", "/api/home/account-profile", refused);
    QTest::mouseClick(row->segment(SendWhileWorkingSetting::Choice::queue), Qt::LeftButton);
    EXPECT_EQ(row->shownChoice(), SendWhileWorkingSetting::Choice::queue) << "shown at once";
    EXPECT_FALSE(row->pickerEnabled());
    QTest::mouseClick(row->segment(SendWhileWorkingSetting::Choice::steer), Qt::LeftButton); // refused while saving
    // The store leaving its saving state marks the end of the failed save; the row must by then be
    // back on the earlier choice, enabled, with the error showing.
    ASSERT_TRUE(test::waitUntil([&] { return !app->accountProfile().saving(); }));
    EXPECT_EQ(row->shownChoice(), SendWhileWorkingSetting::Choice::steer);
    EXPECT_TRUE(row->segment(SendWhileWorkingSetting::Choice::steer)->isChecked());
    EXPECT_TRUE(row->pickerEnabled());
    EXPECT_FALSE(row->errorLine()->isHidden());
    EXPECT_TRUE(row->errorLine()->text().startsWith("Could not save: ")) << row->errorLine()->text().toStdString();
    const QList<QJsonObject> puts = bodiesTo("/api/home/account-profile", "PUT");
    // Two clicks but one request, and its body names queue, so the click on steer during the save
    // never reached the server.
    ASSERT_EQ(puts.size(), 1) << "the second change sent nothing";
    EXPECT_EQ(puts[0].value("sendWhileWorking").toString(), "queue");

    // The demo's saves go through again: Queue stays and the line goes.
    QTest::mouseClick(row->segment(SendWhileWorkingSetting::Choice::queue), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !app->accountProfile().saving(); }));
    EXPECT_EQ(row->shownChoice(), SendWhileWorkingSetting::Choice::queue);
    EXPECT_TRUE(row->errorLine()->isHidden());
    // Stops the test here if no profile is held, because the next line dereferences it.
    ASSERT_TRUE(app->accountProfile().profile());
    EXPECT_EQ(app->accountProfile().profile()->sendWhileWorking, "queue");
}

TEST_F(SettingsPanesDesktop, LiveActivityListsAMainWindowClickAndPauseFreezesTheList)
{
    // A recorder on the test's clock: its rate window (30 events a second) opens when the clock moves.
    ownRecorder = std::make_unique<InteractionRecorder>(&ownPrefs, std::nullopt, QStringLiteral("device"), &clock);
    // Must come before open(), where the context is made; the ASSERT_EQ below confirms that the
    // context really uses this recorder.
    recorder = ownRecorder.get();
    realTelemetry = true;
    open();
    InteractionRecorder& recorder = context->recorder();
    ASSERT_EQ(&recorder, ownRecorder.get());
    recorder.setEnabled(true);
    QAbstractButton* gear = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (gear = shown<QAbstractButton>("rail-settings-gear")) != nullptr; }));
    clock.advance(1000);
    QTest::mouseClick(gear, Qt::LeftButton); // opens Settings
    QCoreApplication::processEvents();       // the interaction monitor reads the click
    clock.advance(1500);                     // and judges its outcome 1.5 s after it
    ASSERT_TRUE(settings());
    ASSERT_TRUE(test::openSettingsTab(settings(), "workspace", "diagnostics"));
    LiveActivityView* live = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (live = shown<LiveActivityView>("live-activity")) != nullptr; }));
    const auto hasGearClick = [](const QList<LiveActivityLine>& lines) {
        for (const LiveActivityLine& line : lines)
            if (line.kind == "click" && line.label == "Settings") return true;
        return false;
    };
    EXPECT_TRUE(hasGearClick(live->model()->lines())) << "the main window's click is listed";
    // The two lists run in opposite directions: recent() ends with the newest event and lines()
    // begins with it, so the ids at those ends must match.
    EXPECT_EQ(live->model()->lines().first().id, recorder.recent().last().seq) << "newest first";

    QTest::mouseClick(live->pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(recorder.isPaused());
    EXPECT_EQ(live->pauseButton()->text(), "Resume");
    // A copy taken while paused, so the later comparison is with the list as it stood and not with
    // the model's current one.
    const QList<LiveActivityLine> frozen = live->model()->lines();
    const qsizetype kept = recorder.recent().size();
    clock.advance(1000);
    QTest::mouseClick(gear, Qt::LeftButton); // another click in the main window
    QCoreApplication::processEvents();
    clock.advance(1500);
    // The recorder must grow past the count taken while paused, which shows that the pause holds
    // back the view and does not drop events.
    ASSERT_TRUE(test::waitUntil([&] { return recorder.recent().size() > kept; })) << "recording goes on";
    EXPECT_EQ(live->model()->lines(), frozen) << "the list stands still";

    QTest::mouseClick(live->pauseButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder.isPaused());
    // Resuming must catch up at once: with no wait, the top line is already the newest event,
    // including what was recorded during the pause.
    EXPECT_EQ(live->model()->lines().first().id, recorder.recent().last().seq);
}

} // namespace tolvane
