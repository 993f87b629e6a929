// Settings › Workspace through the main window against the demo fleet: the
// four Open buttons and what they open, the diagnostics tab's screen mark,
// "Shared links" (one revoke, then revoke all after two presses, its notice
// kept through the reload) and "Recordings" (Open, Play, Pause, Restart on a
// demo cast, on the test clock). Writes settings-shared-links.png and
// settings-recordings-player.png under TOLVANE_SCREENS_DIR.
#include "TolvaneKit/stores/recordings/RecordingsStore.h"
#include "TolvaneKit/stores/sharing/SharedLinksStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/views/recordings/RecordingsView.h"
#include "TolvaneKit/views/settings/LiveActivityView.h"
#include "TolvaneKit/views/sharing/SharedLinksView.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"
#include "homesim/demo/RecordingsDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsDesktopTest.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace tolvane {
namespace {

// Works through the Workspace tabs of the Settings window by clicking what is visible, then
// compares the labels with the stores, sheets and recorded requests behind them. Lookups go by
// object name through shown() and waitShown(), and click() builds on these to press only enabled
// buttons. Tests first wait for a store to finish loading, because the panes fill from the server.
// Playback depends on the fixture's clock, so a recording advances only when a test moves it.
class WorkspaceTabsDesktop : public test::SettingsDesktopTest {
protected:
    void open()
    {
        openWindowAndSettings();
        ASSERT_TRUE(settings());
    }
    // Searches below every top-level window, because sheets may be windows of their own. Events
    // run first, so widgets that are about to appear or disappear are in their final state. Null
    // means that nothing visible has this name, which the tests also use to prove absence.
    template <class W = QWidget> W* shown(const QString& name)
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    // The outcome of the wait is not reported separately: on a timeout the pointer is null, so
    // callers must assert it before use.
    template <class W = QWidget> W* waitShown(const QString& name)
    {
        W* found = nullptr;
        test::waitUntil([&] { return (found = shown<W>(name)) != nullptr; });
        return found;
    }
    // Returns false if the button never appears or is disabled, so that a test can assert the
    // press itself. Events are processed after the click, but a server reply still has to be
    // awaited by the caller.
    bool click(const QString& name)
    {
        auto* button = waitShown<QAbstractButton>(name);
        if (!button || !button->isEnabled()) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        return true;
    }
    // Gives an empty string when the label is not visible. Comparisons inside a wait can therefore
    // run before the label exists without touching a null pointer.
    QString labelText(const QString& name)
    {
        auto* label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }
    // Returns the raw bodies, oldest first, so that a test can compare the exact bytes sent. Every
    // kind of share action posted to this route is included.
    QList<QByteArray> sharePosts()
    {
        QList<QByteArray> out;
        for (const auto& r : server().requestsTo("/api/home/sessions/share"))
            if (r.method == "POST") out << r.body;
        return out;
    }
    // Writes an image of the widget's whole window only when TOLVANE_SCREENS_DIR is set; otherwise
    // it returns at once.
    static void screen(QWidget* widget, const QString& name)
    {
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QApplication::processEvents();
        QDir().mkpath(screens);
        widget->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

TEST_F(WorkspaceTabsDesktop, TheOpenButtonsOpenTheirSheetsAndTheSupervisor)
{
    open();
    SettingsWindowSheets& sheets = settings()->sheets();
    const struct {
        const char* tab;
        const char* button;
        const char* title;
        // Empty for the fleet supervisor, which is not a sheet: its button sets a flag in the
        // fleet ops, and the loop checks that flag instead.
        std::optional<SettingsSheet> sheet;
    } cases[] = {
        {"diagnostics", "settings-remote-diagnostics", "Open Diagnostics", SettingsSheet::remoteDiagnostics},
        {"errors", "settings-errors", "Open Errors", SettingsSheet::errors},
        {"pages", "settings-pages", "Open Pages", SettingsSheet::pages},
        {"fleet-supervisor", "settings-fleet-supervisor", "Open Fleet Supervisor", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(test::openSettingsTab(settings(), "workspace", c.tab));
        auto* button = waitShown<QPushButton>(c.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), c.title);
        EXPECT_FALSE(shown("workspace-tab-unavailable")) << "the desktop always passes the action";
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        if (c.sheet) {
            EXPECT_TRUE(sheets.isShown(*c.sheet));
            // Closed again before the next case, so a sheet left open cannot stand in the way of
            // the next button.
            sheets.setShown(*c.sheet, false);
        } else {
            EXPECT_TRUE(settings()->ops().showSupervisor());
            settings()->ops().setShowSupervisor(false);
        }
    }

    // The diagnostics tab keeps the live list and "Connection speed…", and marks the screen on every appearance.
    InteractionRecorder& recorder = context->recorder();
    // Each round leaves for another tab and sets the screen to "chat", so only the new appearance
    // of diagnostics can set it back to "settings". The second round shows that this is not
    // limited to the first visit.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(test::openSettingsTab(settings(), "workspace", "errors"));
        recorder.setScreen("chat");
        ASSERT_TRUE(test::openSettingsTab(settings(), "workspace", "diagnostics"));
        ASSERT_TRUE(waitShown<LiveActivityView>("live-activity"));
        EXPECT_EQ(recorder.signature().screen, "settings") << "round " << round;
    }
    ASSERT_TRUE(click("settings-connection-speed"));
    EXPECT_TRUE(sheets.isShown(SettingsSheet::connectionSpeed));
}

TEST_F(WorkspaceTabsDesktop, SharedLinksRevokeOneThenAllAfterTwoPresses)
{
    open();
    ASSERT_TRUE(test::openSettingsTab(settings(), "workspace", "shared-links"));
    auto* pane = waitShown<SharedLinksView>("settings-shared-links");
    ASSERT_TRUE(pane);
    // Counting rows before the load has ended could see a partly filled or empty list, so both the
    // size and the loading flag are awaited.
    ASSERT_TRUE(test::waitUntil([&] { return pane->store()->links().size() == 3 && !pane->store()->loading(); }));
    // Counts only the visible widgets inside the pane, since a row may keep hidden parts under the
    // same name.
    const auto shownCount = [pane](const char* name) {
        QApplication::processEvents();
        int n = 0;
        for (QWidget* w : pane->findChildren<QWidget*>(name)) n += w->isVisible();
        return n;
    };
    ASSERT_EQ(shownCount("shared-link-revoke"), 1) << "only the active link offers Revoke";
    EXPECT_EQ(shownCount("shared-link-row"), 3);
    EXPECT_EQ(shownCount("shared-link-divider"), 2) << "no divider under the last row";

    ASSERT_TRUE(click("shared-link-revoke"));
    ASSERT_TRUE(test::waitUntil([&] { return labelText("shared-links-notice") == "Link revoked."; }));
    // The notice can appear before the list has been fetched again. The buttons are checked only
    // when the reload is over and no active link remains.
    ASSERT_TRUE(test::waitUntil([&] { return !pane->store()->loading() && !pane->store()->hasActiveLink(); }));
    EXPECT_FALSE(shown("shared-links-revoke-all")) << "no active link, no revoke-all";
    EXPECT_FALSE(shown("shared-link-revoke"));

    // Two active links again (made on the server through the session route), then revoke all.
    const QByteArray cookie = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
    ASSERT_FALSE(cookie.isEmpty());
    for (int i = 0; i < 2; ++i) {
        const auto reply = send("POST", "/api/home/sessions/share",
                                R"({"machine":"server","cli":"claude","id":"s-grafana","title":"Grafana","expires":"30d"})",
                                {{"Content-Type", "application/json"}, {"Cookie", cookie}});
        ASSERT_EQ(reply.status, 200);
    }
    // The pane does not know about links made behind its back, so it has to be refreshed before
    // Revoke all is offered.
    ASSERT_TRUE(click("shared-links-refresh"));
    ASSERT_TRUE(test::waitUntil([&] { return pane->store()->hasActiveLink() && !pane->store()->loading(); }));
    // The route has already been used in this test, so the presses below are measured against this
    // count.
    const qsizetype postsBefore = sharePosts().size();
    ASSERT_TRUE(click("shared-links-revoke-all"));
    EXPECT_EQ(sharePosts().size(), postsBefore) << "the first press only asks";
    EXPECT_EQ(labelText("shared-links-warning"), "This removes every active public link.");
    auto* confirm = waitShown<QAbstractButton>("shared-links-confirm-revoke-all");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "Confirm revoke all");
    screen(pane, "settings-shared-links");
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Checked without waiting for the server: the warning must go on the press itself, not on the
    // reply.
    EXPECT_FALSE(shown("shared-links-warning")) << "the warning goes with the second press";
    ASSERT_TRUE(test::waitUntil([&] { return sharePosts().size() == postsBefore + 1; }));
    // Compared byte for byte, so a changed key or an extra field in the request fails here.
    EXPECT_EQ(sharePosts().last(), R"({"action":"revokeAll"})");
    ASSERT_TRUE(test::waitUntil([&] { return !pane->store()->hasActiveLink() && !pane->store()->loading(); }));
    // Read only after the reload has finished, because a reload that cleared the notice would
    // otherwise go unnoticed.
    EXPECT_EQ(labelText("shared-links-notice"), "All active links were revoked.") << "the notice survives its reload";
    EXPECT_FALSE(shown("shared-links-revoke-all"));
}

TEST_F(WorkspaceTabsDesktop, RecordingsOpenPlayPauseAndRestartADemoCast)
{
    open();
    ASSERT_TRUE(test::openSettingsTab(settings(), "workspace", "recordings"));
    auto* pane = waitShown<RecordingsView>("settings-recordings");
    ASSERT_TRUE(pane);
    RecordingsStore* store = pane->store();
    ASSERT_TRUE(test::waitUntil([&] { return store->recordings().size() == 4 && !store->isLoading(); }));
    EXPECT_FALSE(shown("recording-player")) << "no player before Open";

    // The row's button name is "recording-play-" plus the file name, while the player's is plain
    // "recording-play". Lookups match the full name, so the two are not confused.
    const QString file = QString::fromLatin1(homesim::kDemoColourRecordingFile);
    auto* openButton = waitShown<QAbstractButton>("recording-play-" + file);
    ASSERT_TRUE(openButton);
    EXPECT_EQ(openButton->text(), "Open");
    QTest::mouseClick(openButton, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return store->events().size() == 7; }));
    EXPECT_EQ(waitShown<QAbstractButton>("recording-play-" + file)->text(), "Open again");
    // Opening loads all seven events but plays none, so the output stays empty and shows its
    // placeholder.
    EXPECT_EQ(labelText("recording-counter"), "7 events · 0 played");
    auto* output = waitShown<QPlainTextEdit>("recording-output");
    ASSERT_TRUE(output);
    EXPECT_EQ(output->toPlainText(), "");
    EXPECT_EQ(output->placeholderText(), "Press Play to start this recording.");

    auto* play = waitShown<QAbstractButton>("recording-play");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->text(), "Play");
    QTest::mouseClick(play, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(play->text(), "Pause");
    EXPECT_EQ(output->toPlainText(), "$ ") << "the title is cleaned away, the first event shown at once";
    // The first event stands at 0.25 s and was shown at once, so 750 ms more reaches 1.0 s, where
    // the second event is due.
    clock.advance(750); // 0.25 → 1.0 s
    QApplication::processEvents();
    EXPECT_EQ(output->toPlainText(), "$ make check\n");
    EXPECT_EQ(labelText("recording-counter"), "7 events · 2 played");
    QTest::mouseClick(play, Qt::LeftButton); // pause
    EXPECT_EQ(play->text(), "Play");
    // Five seconds would be enough to bring further events if the pause had left a timer running.
    clock.advance(5000);
    QApplication::processEvents();
    EXPECT_EQ(output->toPlainText(), "$ make check\n") << "paused";

    QTest::mouseClick(play, Qt::LeftButton); // resume: the next event at once
    QApplication::processEvents();
    EXPECT_TRUE(output->toPlainText().endsWith("==> Building tolvane-desktop\n")) << output->toPlainText().toStdString();
    // Moves the clock in steps, 6 x 1200 ms = 7.2 s in all, so that an event scheduled by the one
    // before it also gets its turn.
    for (int i = 0; i < 6; ++i) clock.advance(1200);
    ASSERT_TRUE(test::waitUntil([&] { return !store->isPlaying(); }));
    EXPECT_EQ(labelText("recording-counter"), "7 events · 7 played");
    // The button returns to "Play" by itself when the last event has been shown, without a click.
    EXPECT_EQ(play->text(), "Play");
    EXPECT_FALSE(output->toPlainText().contains(QChar(0x1B))) << "no control sequence reaches the output";
    // The page scrolls as a whole: bring the player's output into view for the capture.
    for (QWidget* up = pane->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    screen(pane, "settings-recordings-player");

    ASSERT_TRUE(click("recording-restart"));
    // Restart only rewinds. If it also started playback, the first event's "$ " would already be
    // in the output and the counter would not read 0.
    EXPECT_EQ(output->toPlainText(), "");
    EXPECT_EQ(labelText("recording-counter"), "7 events · 0 played");
}

} // namespace
} // namespace tolvane
