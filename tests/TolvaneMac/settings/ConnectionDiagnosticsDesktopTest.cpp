// The Settings window's two diagnostics sheets through the main window
// against the demo fleet: a connection speed test and a send into a session,
// the session choices kept across a restart of the window, and a test of the
// remote machines' listeners. With TOLVANE_SCREENS_DIR set the two sheets are
// written there as settings-connection-speed.png and
// settings-remote-diagnostics.png.
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/MacConnectionSpeedView.h"
#include "TolvaneMac/settings/MacRemoteConnectionDiagnosticsView.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Used as the prefix of the target picker's value and again inside the note after a send, so one
// constant ties the session shown as chosen to the one the note names.
const QString kDiagnosticsFirstTitle = QStringLiteral("Fix the nightly backup job");

// The fixture owns just the window; the context and the app outlive it, so a test can drop the
// window and call openWindow() again for a restart within one run. The two stored session choices
// are removed both before and after a test, because they would otherwise carry over into the next
// one.
class ConnectionDiagnosticsDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        // A choice left behind by an earlier run would make the sheet open on that session, and
        // the tests that expect the first listed one would fail.
        Preferences().remove(QString::fromLatin1(ConnectionSpeedRunner::targetKey));
        Preferences().remove(QString::fromLatin1(ConnectionSpeedRunner::sendToKey));
        storeDemoSession(false);
    }
    void TearDown() override
    {
        // The window was built on *app, so it has to go before the base class tears its own state
        // down. The keys are removed after that, when the sheet can no longer write them.
        window.reset();
        Preferences().remove(QString::fromLatin1(ConnectionSpeedRunner::targetKey));
        Preferences().remove(QString::fromLatin1(ConnectionSpeedRunner::sendToKey));
        AppShellTest::TearDown();
    }
    // May be called more than once in a test: the context and the app are made only if absent,
    // while the window is new each time. It returns void because gtest's ASSERT macros need that.
    void openWindow()
    {
        if (!context) makeContext();
        if (!app) app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        window->openSettings();
        ASSERT_TRUE(window->settingsWindow());
    }
    // Searches the children of each top-level window, so it finds a sheet whichever window holds
    // it. A W that is itself top-level is not matched, since findChildren leaves out the root.
    // With several visible matches the last one wins, and the result is null if none appears
    // before the wait ends.
    template <class W> W* shown()
    {
        W* found = nullptr;
        test::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (W* widget : top->findChildren<W*>())
                    if (widget->isVisible()) found = widget;
            return found != nullptr;
        });
        return found;
    }
    /// Settings › Workspace › Diagnostics, then the sheet's button.
    template <class W> W* openSheet(const char* button)
    {
        // A failed step gives null instead of a gtest failure, so callers must ASSERT on the
        // pointer before they use it.
        if (!test::openSettingsTab(window->settingsWindow(), QStringLiteral("workspace"), QStringLiteral("diagnostics"))) return nullptr;
        if (!test::clickShownSettingsButton(window->settingsWindow(), QString::fromLatin1(button))) return nullptr;
        return shown<W>();
    }
    // Tries a QLabel first and then a SymbolLabel of the same name. If neither exists the result
    // is empty, so a missing label fails a comparison with real text instead of crashing the test.
    static QString text(QWidget* root, const QString& name)
    {
        if (auto* label = root->findChild<QLabel*>(name)) return label->text();
        if (auto* symbol = root->findChild<SymbolLabel*>(name)) return symbol->text();
        return {};
    }
    // A missing widget counts as not visible, so EXPECT_FALSE(visible(...)) passes both for a
    // hidden widget and for one that was never made. isVisible() is also false while a parent is
    // hidden.
    static bool visible(QWidget* root, const QString& name)
    {
        QWidget* w = root->findChild<QWidget*>(name);
        return w && w->isVisible();
    }
    /// Moves the manual clock on at twenty times real speed until `done`.
    template <class Pred> bool whileClockRuns(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(40))
    {
        QElapsedTimer real;
        real.start();
        qint64 moved = 0;
        return test::waitUntil(
            [&] {
                // Works from the total real time, not from the time since the last poll, so uneven
                // polling adds no drift. At 10 ms real time due is 200 and the clock moves 200; at
                // 15 ms due is 300 and it moves the missing 100. A second poll in the same
                // millisecond moves nothing.
                const qint64 due = real.elapsed() * 20;
                if (due > moved) {
                    clock.advance(due - moved);
                    moved = due;
                }
                // Asked after the clock has moved, so whatever that step set off is seen in the
                // same poll.
                return done();
            },
            limit);
    }
    /// At the sheet's own size (the test screen is smaller than a desktop's).
    static void saveScreen(QWidget* sheet, const QString& name)
    {
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        // expandedTo takes the larger value in each direction and so never shrinks the window: 600
        // x 400 with a hint of 500 x 700 becomes 600 x 700. The events are processed next so that
        // the layout has its new size before the grab.
        sheet->window()->resize(sheet->window()->size().expandedTo(sheet->sizeHint()));
        QApplication::processEvents();
        sheet->window()->repaint();
        EXPECT_TRUE(sheet->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    /// Picks the option whose title contains `words` in `picker`'s list.
    static void pick(FilterablePickerRow<QString>* picker, const QString& words)
    {
        // The list and its filter field exist for this helper only once the click has opened them,
        // so both are looked up afterwards.
        QTest::mouseClick(picker, Qt::LeftButton);
        QWidget* list = picker->presentedList();
        ASSERT_TRUE(list);
        QLineEdit* field = nullptr;
        for (QLineEdit* f : list->findChildren<QLineEdit*>())
            if (f->isVisible()) field = f;
        ASSERT_TRUE(field);
        // Return takes what the filter has left, so `words` should be specific enough to single
        // out one option. They may be any part of the title: "image resizer" finds "Speed up the
        // image resizer".
        QTest::keyClicks(field, words);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !picker->isPresented(); }));
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

// "Connection speed…": the demo's sessions, a test of the first one (5
// pings, a 1 MB download, 3 open cycles) summed up per span, and the traces
// sent into that session.
TEST_F(ConnectionDiagnosticsDesktop, ASpeedTestRunsAndItsTracesAreSentIntoASession)
{
    openWindow();
    auto* view = openSheet<MacConnectionSpeedView>("settings-connection-speed");
    ASSERT_TRUE(view);
    EXPECT_EQ(text(view, "connection-speed-title"), "Connection speed");
    auto* run = view->findChild<QPushButton*>("connection-speed-run");
    ASSERT_TRUE(run);
    ASSERT_TRUE(test::waitUntil([&] { return run->isEnabled(); })) << "the sessions load and the first is chosen";
    EXPECT_TRUE(view->targetPicker()->displayValue().startsWith(kDiagnosticsFirstTitle + QStringLiteral(" \u00B7 ")))
        << view->targetPicker()->displayValue().toStdString();
    EXPECT_TRUE(visible(view, "connection-speed-empty")) << "no test has run yet";
    EXPECT_EQ(text(view, "connection-speed-empty"), "No test has run yet.");

    QTest::mouseClick(run, Qt::LeftButton);
    // These three checks follow the click with no wait between, so the view has to enter its
    // running state inside the click handler. Moving that to a later event would break them.
    EXPECT_EQ(run->text(), QStringLiteral("Running test\u2026"));
    EXPECT_FALSE(run->isEnabled());
    EXPECT_FALSE(view->targetPicker()->isEnabled());
    // The label going back to "Run test" is the end signal. The clock is moved meanwhile so that
    // waits measured on it can run out.
    ASSERT_TRUE(whileClockRuns([&] { return run->text() == "Run test"; })) << "the test ends";
    EXPECT_FALSE(visible(view, "connection-speed-error"));
    ASSERT_TRUE(view->runner()->lastRun());
    // An empty list would pass this loop; the token count of 3 further down is what shows that
    // three cycles really ran. The cycle's own error text is printed on a failure.
    for (const ConnectionSpeedTestRunner::CycleResult& cycle : view->runner()->lastRun()->cycles)
        EXPECT_TRUE(cycle.ok) << cycle.error.value_or("").toStdString();
    EXPECT_TRUE(visible(view, "connection-speed-results"));
    // The same four traces are counted again in the trace ring and in the note after the send, so
    // the three numbers have to change together.
    EXPECT_EQ(text(view, "connection-speed-trace-count"), "4 traces");
    EXPECT_EQ(text(view, "connection-speed-span-speedtest_download"), "1 MB download");
    EXPECT_EQ(text(view, "connection-speed-span-terminal_first_frame"), "First frame");
    // The measured times differ from run to run, so only the shape of the line is checked.
    EXPECT_TRUE(text(view, "connection-speed-figures-speedtest_ping").startsWith("p50 "));
    EXPECT_TRUE(text(view, "connection-speed-figures-speedtest_ping").contains(QStringLiteral(" \u00B7 max ")));
    EXPECT_TRUE(text(view, "connection-speed-slowest").startsWith("Slowest step: "));
    EXPECT_FALSE(visible(view, "connection-speed-empty"));
    EXPECT_EQ(context->traceRing()->recent().size(), 4);
    EXPECT_EQ(server().hitCount("/api/home/diagnostics/speedtest/ping"), 5);
    EXPECT_EQ(server().hitCount("/t/token"), 3) << "three cycles attached to the home server's terminal";

    auto* send = view->findChild<QPushButton*>("connection-speed-send");
    ASSERT_TRUE(send && send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return visible(view, "connection-speed-note"); }));
    EXPECT_EQ(text(view, "connection-speed-note"), "Sent 4 traces to " + kDiagnosticsFirstTitle + ".");
    const QJsonObject body = server().requestsTo("/api/home/diagnostics/connection-trace").last().json().toObject();
    // The note shows just a title; the id in the request body tells which session the server was
    // asked to deliver to. Nothing was picked for sending, so this also covers the default choice.
    EXPECT_EQ(body.value("deliverTo").toObject().value("id").toString(), "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
    saveScreen(view, QStringLiteral("settings-connection-speed"));
}

// The owner's two choices outlive the window: after a restart of the window
// the sheet opens on them, not on the first listed session.
TEST_F(ConnectionDiagnosticsDesktop, TheSessionChoicesAreKeptAfterTheWindowRestarts)
{
    openWindow();
    auto* view = openSheet<MacConnectionSpeedView>("settings-connection-speed");
    ASSERT_TRUE(view);
    // The runner may not be there yet when the sheet appears, hence the null check before its
    // sessions are read. Picking before they are loaded would find an empty list.
    ASSERT_TRUE(test::waitUntil([&] { return view->runner() && !view->runner()->sessions().isEmpty(); }));
    pick(view->targetPicker(), QStringLiteral("image resizer"));
    pick(view->sendToPicker(), QStringLiteral("release notes"));
    // What is stored is a key of three parts joined by bars, not the title shown in the picker.
    EXPECT_EQ(Preferences().string(QString::fromLatin1(ConnectionSpeedRunner::targetKey)), "workstation|codex|w-2291");
    EXPECT_EQ(Preferences().string(QString::fromLatin1(ConnectionSpeedRunner::sendToKey)), "server|codex|wk-release-notes");

    window.reset();
    // Widgets waiting in deleteLater() must be gone before the next window opens, because shown()
    // looks through every top-level window and could come upon the old sheet.
    flushDeferredDeletes();
    openWindow();
    auto* again = openSheet<MacConnectionSpeedView>("settings-connection-speed");
    ASSERT_TRUE(again);
    ASSERT_NE(again, view);
    ASSERT_TRUE(test::waitUntil([&] { return again->runner() && !again->runner()->sessions().isEmpty(); }));
    EXPECT_TRUE(again->targetPicker()->displayValue().startsWith("Speed up the image resizer \u00B7 "))
        << again->targetPicker()->displayValue().toStdString();
    EXPECT_TRUE(again->sendToPicker()->displayValue().startsWith("Draft the release notes \u00B7 "));
    EXPECT_TRUE(again->findChild<QPushButton*>("connection-speed-run")->isEnabled());
}

// "Remote diagnostics…": the saved evidence per machine, then a fresh test
// of every listener.
TEST_F(ConnectionDiagnosticsDesktop, ARemoteProbeShowsEachMachinesListenerAndCatalog)
{
    openWindow();
    auto* view = openSheet<MacRemoteConnectionDiagnosticsView>("settings-remote-diagnostics");
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return view->snapshot().has_value() && !view->isLoading(); }));
    // The label names inside a machine's row repeat from row to row, so each row is found first
    // and the lookups below start from it, not from the whole view.
    QWidget* studio = view->findChild<QWidget*>("remote-diagnostics-machine-studio-mac");
    QWidget* buildBox = view->findChild<QWidget*>("remote-diagnostics-machine-build-box");
    ASSERT_TRUE(studio && buildBox);
    EXPECT_EQ(text(studio, "remote-diagnostics-catalog"), QStringLiteral("Session catalog: 3 live \u00B7 2 resumable \u00B7 stale"));
    auto* down = buildBox->findChild<SymbolLabel*>("remote-diagnostics-label");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->text(), "Build box");
    EXPECT_TRUE(text(buildBox, "remote-diagnostics-attempt").startsWith(QStringLiteral("GET /live \u00B7 5000ms \u00B7 connect ETIMEDOUT")));
    // Looks for the label itself instead of using visible(): the line must not exist at all, and a
    // hidden one would fail here.
    EXPECT_FALSE(buildBox->findChild<QLabel*>("remote-diagnostics-catalog")) << "no catalog line without a catalog";
    // Opening the sheet only reads, with a GET; the button below sends a POST to the same path.
    // The method is what tells the two apart.
    EXPECT_EQ(server().requestsTo("/api/home/connection-diagnostics").last().method, "GET");

    auto* probe = view->findChild<QPushButton*>("remote-diagnostics-probe");
    ASSERT_TRUE(probe && probe->isEnabled());
    QTest::mouseClick(probe, Qt::LeftButton);
    EXPECT_FALSE(probe->isEnabled());
    EXPECT_TRUE(visible(view, "remote-diagnostics-progress"));
    // A snapshot is already there from the first load, so its presence says nothing here; only the
    // end of loading marks the new result.
    ASSERT_TRUE(test::waitUntil([&] { return !view->isLoading(); }));
    EXPECT_EQ(server().requestsTo("/api/home/connection-diagnostics").last().method, "POST");
    EXPECT_FALSE(view->error());
    EXPECT_NE(view->snapshot()->generatedAt, "2026-12-19T08:00:00.000Z");
    EXPECT_TRUE(view->findChild<QWidget*>("remote-diagnostics-machine-workstation"));
    saveScreen(view, QStringLiteral("settings-remote-diagnostics"));
}

} // namespace tolvane
