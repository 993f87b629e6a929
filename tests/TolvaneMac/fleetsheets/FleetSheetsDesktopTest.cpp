// The fleet sheets through the main window against the stand-in server's demo
// fleet, reached the way the owner does (the Fleet menu's flags, the tiles,
// the buttons): a new session on this computer, on another machine and the
// server's OpenCode, a headless and a live task, a fleet CLI update, the
// supervisor's cards and watches, and the rail's CLI filter. With
// TOLVANE_SCREENS_DIR set the sheets are also written there as screens.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/components/filterable/FilterablePickerSheet.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/supervisor/FleetSupervisorStore.h"
#include "TolvaneKit/stores/supervisor/SupervisorWatchStore.h"
#include "TolvaneKit/views/rail/RailFilterSections.h"
#include "TolvaneKit/views/rail/RailSearchDialog.h"
#include "TolvaneKit/views/supervisor/SupervisorApprovalCardView.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/fleetsheets/AssignTaskSheet.h"
#include "TolvaneMac/fleetsheets/FleetSheetsController.h"
#include "TolvaneMac/fleetsheets/FleetSheetsToast.h"
#include "TolvaneMac/fleetsheets/MacFleetSupervisorView.h"
#include "TolvaneMac/fleetsheets/MacNewSessionChoiceGrid.h"
#include "TolvaneMac/fleetsheets/MacNewSessionSheet.h"
#include "TolvaneMac/fleetsheets/NewSessionTile.h"
#include "TolvaneMac/fleetsheets/UpdateAllSheet.h"
#include "TolvaneMac/rail/controls/RailSidebarControls.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/MacFilterCLIs.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"
#include "TolvaneMac/terminal/TmuxCommands.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "homesim/demo/RemoteTerminalsDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace tolvane {
namespace {

using homesim::SimResponse;

// Runs the main window against the demo server, with a session listener, a launcher folder and a
// tmux folder that belong to the test alone. A test calls open(), raises a sheet by setting its
// FleetOps flag, works its widgets, and then compares what the sheet shows with the requests the
// server recorded. Answers arrive through the event loop, so results are awaited with waitUntil,
// while timed behaviour moves only when the test advances the clock. Server scripts that must
// affect the first reads have to be set before open().
class FleetSheetsDesktop : public test::AppShellTest {
protected:
    // Both the listener and the token file written in SetUp use this value, so the launcher
    // presents the token the listener expects.
    static constexpr const char* kSheetsListenerToken = "listener-token-sheets";

    void SetUp() override
    {
        AppShellTest::SetUp();
        ASSERT_TRUE(launchers.isValid());
        ASSERT_TRUE(tmuxDir.isValid());
        // Kept before it is overwritten, so that TearDown can put the caller's value back.
        previousTmux = qgetenv("TMUX_TMPDIR");
        // tmux keeps its sockets under this folder, so the sessions started here live on a server
        // of their own, apart from the user's.
        qputenv("TMUX_TMPDIR", tmuxDir.path().toLocal8Bit());
        RemoteLaunchers::setFolder(launchers.path());
        listener = std::make_unique<homesim::SessionListenerSim>(kSheetsListenerToken);
        ASSERT_TRUE(listener->listen());
        // The port is known only after listen() has succeeded, so this and the endpoints file
        // below must come after it.
        RemoteLaunchers::setListenerPort(listener->port());
        QFile token(launchers.path() + "/trigger-token.txt");
        ASSERT_TRUE(token.open(QIODevice::WriteOnly | QIODevice::Truncate));
        token.write(QByteArray(kSheetsListenerToken) + "\n");
        // Closing flushes the token to disk before anything reads the file.
        token.close();
        // This computer's sessions start through the listener named in the endpoints file.
        QFile endpoints(launchers.path() + "/fleet-terminals.json");
        ASSERT_TRUE(endpoints.open(QIODevice::WriteOnly | QIODevice::Truncate));
        endpoints.write(R"({"mac":{"host":"127.0.0.1","basic":"","port":)" + QByteArray::number(listener->port()) + "}}");
        endpoints.close();
        // Machine and CLI choices are remembered between sheets. Without clearing them, a choice
        // from an earlier test would decide what the next sheet starts with.
        Preferences().remove(QStringLiteral("mac.new.machine"));
        Preferences().remove(QStringLiteral("mac.new.cli"));
        storeDemoSession(false);
    }
    void TearDown() override
    {
        // The window was built on the app and shows its state, so it goes before the listener and
        // before the base class takes down the rest.
        window.reset();
        // This must run while TMUX_TMPDIR still points at the test's folder; after the restore
        // below it would end the user's own tmux server.
        if (hasTmux()) TmuxCommands::run(TmuxCommands::tmuxProgram(), {"kill-server"});
        listener.reset();
        // The overrides are process-wide, so they are withdrawn here or they would reach the next
        // test.
        RemoteLaunchers::setFolder(std::nullopt);
        RemoteLaunchers::setListenerPort(std::nullopt);
        // An unset variable reads as empty, so it is unset again rather than set to an empty
        // value.
        if (previousTmux.isEmpty()) qunsetenv("TMUX_TMPDIR");
        else qputenv("TMUX_TMPDIR", previousTmux);
        AppShellTest::TearDown();
    }
    void open()
    {
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        options.listSessions = {}; // tmux itself, after the listener
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        // The machine list is read to the end before the window exists, so the sheets find the
        // demo machines when they open.
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(window->tabState());
    }
    bool hasTmux() const { return !QStandardPaths::findExecutable("tmux").isEmpty(); }
    // Valid only after open(), which checks that the tab state exists.
    MainWindowTabState& tabs() { return *window->tabState(); }
    FleetSheetsController* sheets() { return window->content()->controller<FleetSheetsController>(); }
    // Sets the flag and waits until a visible child of the window has the wanted type and name.
    // Hidden matches are passed over, so a sheet that exists but is not shown does not count. On a
    // timeout it records a failure and returns null, which is why callers assert the result before
    // using it.
    template <class W> W* raise(FleetOps::Flag flag, const QString& name)
    {
        app->ops().set(flag, true);
        W* found = nullptr;
        test::waitUntil([&] {
            for (W* w : window->findChildren<W*>(name))
                if (w->isVisible()) found = w;
            return found != nullptr;
        });
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    static void press(QWidget* in, const QString& name)
    {
        ASSERT_TRUE(in);
        auto* b = in->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(b) << name.toStdString();
        // click() does nothing on a disabled button, so a test would otherwise fail later, at some
        // wait far from the cause.
        ASSERT_TRUE(b->isEnabled()) << name.toStdString();
        b->click();
    }
    // Body of the latest request to the path. It is an empty object if there was none or if the
    // body is not a JSON object, so a comparison fails instead of crashing.
    QJsonObject lastBody(const QString& path)
    {
        const auto sent = server().requestsTo(path);
        return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
    }
    static void screen(QWidget* widget, const QString& name)
    {
        // Lets pending layout and painting finish, so the picture shows the state the test has
        // just checked.
        QApplication::processEvents();
        // Takes the whole window that holds the widget, not the widget alone.
        const QPixmap picture = widget->window()->grab();
        // A copy next to the test program is written on every call; the second copy below depends
        // on the environment variable.
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
        QDir().mkpath(dir);
        picture.save(dir + QStringLiteral("/fleet-sheets-") + name + QStringLiteral(".png"));
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        picture.save(screens + QStringLiteral("/fleet-sheets-") + name + QStringLiteral(".png"));
    }

    QTemporaryDir launchers;
    QTemporaryDir tmuxDir;
    QByteArray previousTmux;
    std::unique_ptr<homesim::SessionListenerSim> listener;
    std::unique_ptr<MainWindow> window;
};

TEST_F(FleetSheetsDesktop, ANewSessionOnThisComputerOpensItsTerminalWithTypeAndPin)
{
    // The session is really created in tmux, so without it there is nothing to wait for.
    if (!hasTmux()) GTEST_SKIP() << "tmux is not installed";
    open();
    auto* sheet = raise<MacNewSessionSheet>(FleetOps::Flag::newSession, "new-session-sheet");
    ASSERT_TRUE(sheet);
    // A first sheet starts on this computer with claude, and remembers that.
    EXPECT_EQ(Preferences().string("mac.new.machine"), QStringLiteral("workstation"));
    EXPECT_TRUE(sheet->grid()->machineTile("workstation")->isSelected());
    EXPECT_EQ(sheet->startButton()->text(), "Start session");
    // The folder field stays off for this computer; the test for another machine finds it enabled.
    EXPECT_FALSE(sheet->folderField()->isEnabled());
    screen(sheet, "new-session");

    // The pin and the type are part of the advanced section, which has to be unfolded before they
    // can be clicked.
    QTest::mouseClick(sheet->advancedToggle(), Qt::LeftButton);
    sheet->pinToggle()->click();
    QTest::mouseClick(sheet->typePicker(), Qt::LeftButton);
    // The list exists only once the row has been clicked. The dynamic cast gives null if no list,
    // or one of another kind, was presented, and the assertion below catches that.
    auto* picker = dynamic_cast<FilterablePickerSheet<SessionType>*>(
        static_cast<FilterablePickerRow<SessionType>*>(sheet->typePicker())->presentedList());
    ASSERT_TRUE(picker);
    // Typing narrows the list to the Worker type and Return picks it, so no row position is relied
    // on.
    QTest::keyClicks(picker->list()->searchBar()->field(), "Worker");
    QTest::keyClick(picker->list()->searchBar()->field(), Qt::Key_Return);

    // Starting can close and delete the sheet. The QPointer turns null then, so the failure
    // message and the last wait do not touch a dead widget.
    QPointer<MacNewSessionSheet> alive(sheet);
    press(sheet, "mac-new-session-start");
    // The store checks for the new tmux session every quarter second on the clock.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(250);
        return tabs().selected() && tabs().selected()->isLocal();
    }, std::chrono::seconds(15)))
        << (alive ? alive->errorLine()->text().toStdString() : std::string("sheet closed"));
    // The wait above has established that the tab is local, so the payload holds a LocalSession.
    const LocalSession started = std::get<LocalSession>(tabs().selected()->payload());
    EXPECT_EQ(started.cli, "claude");
    // The type is sent with the id of the session that was actually started, which ties the choice
    // in the sheet to the new terminal.
    EXPECT_EQ(lastBody("/api/home/sessions/type"),
              (QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", started.id}, {"type", "Worker"}}));
    // The rail posts its own organisation changes to the same route: find the pin.
    QJsonObject pin;
    for (const auto& r : server().requestsTo("/api/home/session-organization")) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (body.value("action") == "pin" && body.value("id") == started.id) pin = body;
    }
    EXPECT_EQ(pin.value("machine"), "workstation");
    EXPECT_EQ(pin.value("cli"), "claude");
    // Deleted and merely hidden both count as closed.
    ASSERT_TRUE(test::waitUntil([&] { return !alive || !alive->isVisible(); }));
    // The flag that raised the sheet has to fall with it; were it left set, the app would still
    // count the sheet as open.
    EXPECT_FALSE(app->ops().showNewSession());
}

TEST_F(FleetSheetsDesktop, ANewSessionOnAnotherMachineTriggersItAndANoticeSaysSo)
{
    open();
    auto* sheet = raise<MacNewSessionSheet>(FleetOps::Flag::newSession, "new-session-sheet");
    ASSERT_TRUE(sheet);
    // The Studio Mac's list is still being read: nothing to start yet.
    server().script("GET", "/api/home/clis", SimResponse::json(QJsonObject{{"ok", true}, {"clis", QJsonArray()}, {"pending", true}}), -1);
    // This click is what makes the sheet read the Studio Mac's list, so the pending answer is
    // scripted before it.
    QTest::mouseClick(sheet->grid()->machineTile("studio-mac"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->statusLine()->text().startsWith("Still reading"); }));
    EXPECT_FALSE(sheet->startButton()->isEnabled());
    // The pending answer was set to repeat, so it is removed before the next machine is chosen;
    // otherwise the Windows lab would look unread too.
    server().clearScripts();
    // The Windows lab offers codex; its claude waits for a terminal-service update.
    QTest::mouseClick(sheet->grid()->machineTile("win-lab"), Qt::LeftButton);
    // The tile is looked up afresh on each try because it appears only when the machine's list has
    // arrived.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->grid()->cliTile("codex") && sheet->grid()->cliTile("codex")->isVisible(); }));
    NewSessionTile* claude = sheet->grid()->cliTile("claude");
    ASSERT_TRUE(claude);
    // A waiting CLI is shown so the user knows about it, but it cannot be chosen, and its
    // accessible name carries the reason.
    EXPECT_FALSE(claude->isEnabled());
    EXPECT_TRUE(claude->accessibleName().endsWith("Launch on Windows waits for a terminal-service update"));
    EXPECT_EQ(Preferences().string("mac.new.cli"), QStringLiteral("codex")) << "claude is not offered there";
    EXPECT_TRUE(sheet->folderField()->isEnabled());
    // Spaces and a tab surround the path: the request must carry it trimmed, while the field keeps
    // it as typed.
    sheet->folderField()->setText("  /srv/app\t");

    // A refused trigger keeps the sheet open with the folder typed.
    server().script("POST", "/api/home/trigger", SimResponse::json(QJsonObject{{"ok", false}}));
    press(sheet, "mac-new-session-start");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
    // The line names the machine and keeps the status. The HTTP answer was 200, yet "ok": false
    // makes it a failure.
    EXPECT_EQ(sheet->errorLine()->text(), "Windows lab: fleet API 200: trigger failed");
    EXPECT_EQ(sheet->folderField()->text(), "  /srv/app\t");

    const auto selectedBefore = tabs().selected();
    // The refusal was scripted for one answer, so this second press gets the demo server's normal
    // one.
    press(sheet, "mac-new-session-start");
    ASSERT_TRUE(test::waitUntil([&] { return sheets()->toast()->isVisible(); }));
    // Comparing the whole object also shows that no further keys are sent. The folder typed as "
    // /srv/app" and a tab arrives as "/srv/app".
    EXPECT_EQ(lastBody("/api/home/trigger"),
              (QJsonObject{{"machine", "win-lab"}, {"action", "new"}, {"cli", "codex"}, {"dir", "/srv/app"}}));
    EXPECT_EQ(sheets()->toast()->title(), "New session");
    EXPECT_EQ(sheets()->toast()->text(), "Windows lab: Started");
    EXPECT_EQ(tabs().selected(), selectedBefore) << "a trigger opens no tab";
    EXPECT_FALSE(app->ops().showNewSession());
    // Moves the clock by exactly the time the notice is shown, so its disappearance is tested
    // without waiting.
    clock.advance(FleetSheetsToast::shownForMs);
    EXPECT_FALSE(sheets()->toast()->isVisible());
}

TEST_F(FleetSheetsDesktop, ServerOpenCodeChoosesItsModelInTheCreationSheet)
{
    open();
    auto* sheet = raise<MacNewSessionSheet>(FleetOps::Flag::newSession, "new-session-sheet");
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->grid()->machineTile("server"), Qt::LeftButton);
    NewSessionTile* openCode = sheet->grid()->cliTile("opencode");
    if (!openCode) GTEST_SKIP() << "the demo catalogue offers no OpenCode";
    QTest::mouseClick(openCode, Qt::LeftButton);
    EXPECT_EQ(sheet->startButton()->text(), "Choose model and start");
    EXPECT_FALSE(sheet->folderField()->isEnabled());
    // Counted before the press, so the comparison at the end shows that OpenCode opens its model
    // sheet instead of sending a trigger.
    const int triggers = server().hitCount("/api/home/trigger");
    press(sheet, "mac-new-session-start");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->openCodeSheet() && sheet->openCodeSheet()->isVisible(); }));
    EXPECT_EQ(server().hitCount("/api/home/trigger"), triggers);
}

TEST_F(FleetSheetsDesktop, AssignedTasksRunHeadlesslyOrOpenTheirLiveSession)
{
    open();
    auto* sheet = raise<AssignTaskSheet>(FleetOps::Flag::assign, "assign-task-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->placeholder()->isVisible());
    // Any typed text hides the placeholder, but the button judges the trimmed prompt: " x " leaves
    // one character, which is too short.
    QTest::keyClicks(sheet->promptEditor(), " x ");
    EXPECT_FALSE(sheet->placeholder()->isVisible());
    EXPECT_FALSE(sheet->headlessButton()->isEnabled()) << "one character after trimming";
    sheet->promptEditor()->setPlainText("Summarise the flaky tests");
    // A folder of spaces counts as none, so the request compared below has no "dir" key.
    sheet->folderField()->setText("   ");
    press(sheet, "assign-run-headless");
    // Checked straight after the press, without a wait: the progress line appears at once, and
    // reads 0s because the clock has not moved.
    EXPECT_TRUE(sheet->progressLine()->isVisible());
    EXPECT_EQ(sheet->progressLine()->text(), QStringLiteral("Running on Home server\u2026 0s"));
    ASSERT_TRUE(test::waitUntil([&] { return sheet->resultBody()->isVisible(); }));
    EXPECT_EQ(lastBody("/api/agent/run"), (QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"prompt", "Summarise the flaky tests"}}));
    EXPECT_EQ(sheet->resultBody()->text(), "Done: Summarise the flaky tests");
    EXPECT_TRUE(sheet->resultMeta()->text().contains("512 out tok"));
    screen(sheet, "assign");

    // A run that fails shows its error as the result, red.
    sheet->promptEditor()->setPlainText("please fail now");
    press(sheet, "assign-run-headless");
    // The body is still visible from the first run, so the wait has to look at its text and not at
    // its visibility.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->resultBody()->text() == "The CLI exited with status 2: not signed in."; }));

    // A live start that is not confirmed opens nothing and keeps the sheet.
    const auto before = tabs().selected();
    // The demo server answers this prompt without confirming delivery, which puts the sheet on its
    // error path.
    sheet->promptEditor()->setPlainText("undelivered prompt");
    press(sheet, "assign-start-live");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
    EXPECT_EQ(sheet->errorLine()->text(), "fleet API 200: The server did not confirm delivery to the new session.");
    // The prompt stays in the editor and the selected tab does not change, so the user can try
    // again from the same place.
    EXPECT_EQ(tabs().selected(), before);
    EXPECT_EQ(sheet->promptEditor()->toPlainText(), "undelivered prompt");

    sheet->promptEditor()->setPlainText("Fix the flaky checkout test");
    sheet->folderField()->setText(" /srv/shop ");
    press(sheet, "assign-start-live");
    // Only a tab with a session target ends this wait, so whatever tab was selected earlier cannot
    // satisfy it without one.
    ASSERT_TRUE(test::waitUntil([&] { return tabs().selected() && tabs().selected()->sessionTarget(); }));
    EXPECT_EQ(lastBody("/api/home/assign-live").value("dir"), "/srv/shop");
    const SessionAccessTarget opened = *tabs().selected()->sessionTarget();
    EXPECT_EQ(opened.machine.rawValue, "server");
    // The new session takes its title from the prompt.
    EXPECT_EQ(opened.title, "Fix the flaky checkout test");
    EXPECT_FALSE(app->ops().showAssign());
}

TEST_F(FleetSheetsDesktop, UpdateCLIsPollsOnceASecondUntilTheRunEnds)
{
    open();
    auto* sheet = raise<UpdateAllSheet>(FleetOps::Flag::update, "update-all-sheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheets()->updateFlow());
    // Listens from before the first request, so that the answers can be counted in the loop below.
    QSignalSpy answers(sheets()->updateFlow(), &UpdateAllFlow::changed);
    press(sheet, "update-now");
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/update") == 1 && sheet->summaryLine()->isVisible(); }));
    // While the run goes on, the button is both relabelled and disabled, which prevents a second
    // start.
    EXPECT_EQ(sheet->updateButton()->text(), QStringLiteral("Updating\u2026"));
    EXPECT_FALSE(sheet->updateButton()->isEnabled());
    // Each round proves both sides of the one-second limit. In round 1 there has been one request;
    // after 999 ms there is still one, and one more millisecond makes it two. After four rounds
    // there are five.
    for (int read = 1; read <= 4; ++read) {
        // Taken before the clock moves, so an answer that arrives quickly is still seen as new.
        const qsizetype seen = answers.count();
        clock.advance(999);
        QCoreApplication::processEvents();
        EXPECT_EQ(server().hitCount("/api/home/update"), read) << "no read before the second is up";
        clock.advance(1);
        // The second is counted from the previous answer: wait for this one before advancing again.
        ASSERT_TRUE(test::waitUntil([&] { return answers.count() > seen; }));
        EXPECT_EQ(server().hitCount("/api/home/update"), read + 1);
    }
    ASSERT_TRUE(test::waitUntil([&] { return sheet->finishedLine()->isVisible(); }));
    // Four rounds of 1000 ms on the test's clock make the 4s; real time plays no part.
    EXPECT_EQ(sheet->finishedLine()->text(), "Finished in 4s");
    EXPECT_EQ(sheet->summaryLine()->text(), "Update finished with errors");
    EXPECT_EQ(sheet->blocks().size(), 3);
    EXPECT_TRUE(sheet->updateButton()->isEnabled());
    screen(sheet, "update");
    // Five more seconds would bring five more reads if the polling went on. The count stays at
    // five, the first request and the four rounds.
    clock.advance(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount("/api/home/update"), 5);
}

TEST_F(FleetSheetsDesktop, TheSupervisorApprovesOnlyExactCardsAndKeepsWatches)
{
    open();
    auto* view = raise<MacFleetSupervisorView>(FleetOps::Flag::supervisor, "fleet-supervisor-sheet");
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return view->cardViews().size() == 3; }));
    // No session selected: nothing that needs a target can be asked for.
    for (const char* name : {"supervisor-preview", "supervisor-preflight", "supervisor-send", "supervisor-handoff", "supervisor-kill"})
        EXPECT_FALSE(view->button(name)->isEnabled()) << name;
    // Inspecting concerns the fleet as a whole, so it needs no selected session.
    EXPECT_TRUE(view->button("supervisor-inspect")->isEnabled());
    EXPECT_TRUE(view->findChild<QWidget*>("supervisor-watch-no-target"));
    ASSERT_TRUE(test::waitUntil([&] { return sheets()->watchStore()->hasLoaded(); }));
    screen(view, "supervisor");

    // Approve & run: the approval, then the run, and the card leaves the list.
    const int before = server().requests().size();
    press(view, "supervisor-approve-apr-7c1e");
    ASSERT_TRUE(test::waitUntil([&] { return view->cardViews().size() == 2; }));
    // Collects the supervisor paths beginning with "a" or "e", in the order sent. That keeps
    // approve and execute and leaves out the watch reads that may fall in between.
    QStringList sent;
    for (const auto& r : server().requests().mid(before))
        if (r.path.startsWith("/api/home/supervisor/a") || r.path.startsWith("/api/home/supervisor/e")) sent.append(r.path);
    // The order matters: the run may be asked for only after the approval has been given.
    EXPECT_EQ(sent, (QStringList{"/api/home/supervisor/approve", "/api/home/supervisor/execute"}));
    EXPECT_TRUE(view->findChild<SymbolLabel*>("supervisor-approval-result")->isVisible());

    press(view, "supervisor-deny-apr-91d2");
    ASSERT_TRUE(test::waitUntil([&] { return view->cardViews().size() == 1; }));
    EXPECT_EQ(lastBody("/api/home/supervisor/deny").value("reason"), "Denied from Fleet Supervisor on Mac.");

    press(view, "supervisor-inspect");
    // The title is checked as well, because the approval above may already have put a result on
    // the view.
    ASSERT_TRUE(test::waitUntil([&] { return view->resultSection()->isVisible() && view->resultSection()->title() == "Fleet status"; }));

    // Ten failed watch refreshes report no more than the outbox's throttle allows.
    server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
    // Fails every watch read from here on, so each refresh below gives the outbox something to
    // report.
    server().script("GET", "/api/home/supervisor/watches", SimResponse::error(500, "watch store offline"), -1);
    QSignalSpy watchChanges(sheets()->watchStore(), &SupervisorWatchStore::changed);
    // Each round advances ten seconds and then waits for the new request and for the store's
    // reaction to it. Without both waits, several advances could fall into one refresh and there
    // would be fewer than ten failures.
    for (int i = 0; i < 10; ++i) {
        const int reads = server().hitCount("/api/home/supervisor/watches");
        const qsizetype seen = watchChanges.count();
        clock.advance(10'000);
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/supervisor/watches") > reads && watchChanges.count() > seen; }));
    }
    ASSERT_TRUE(test::waitUntil([&] { return sheets()->watchStore()->error().has_value(); }));
    // The condition is never true, so this is a plain pause of 300 ms, in which late reports can
    // still reach the server before they are counted.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // An upper bound, because the throttle decides how many of the ten failures are sent.
    EXPECT_LE(server().hitCount("/api/app-log"), ErrorOutbox::kReportsPerWindow);
}

TEST_F(FleetSheetsDesktop, TheSupervisorActsOnTheSelectedSession)
{
    open();
    // Selected before the sheet is raised, so the supervisor opens with this session as its
    // target.
    tabs().setSelected(SelectedTerminal::conversation(
        SessionAccessTarget{MachineID("workstation"), CLIKind("codex"), "w-42", "Refactor"}));
    auto* view = raise<MacFleetSupervisorView>(FleetOps::Flag::supervisor, "fleet-supervisor-sheet");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->targetLine()->text().endsWith(QStringLiteral(" \u00B7 w-42")));
    EXPECT_NE(view->handoffTarget(), "codex") << "a codex session hands off to another CLI";
    EXPECT_FALSE(view->button("supervisor-send")->isEnabled());
    // Sent as "Rerun the tests", without the outer spaces and the newline, while the editor keeps
    // the text as typed.
    view->messageEditor()->setPlainText("  Rerun the tests \n");
    ASSERT_TRUE(test::waitUntil([&] { return view->button("supervisor-send")->isEnabled(); }));
    press(view, "supervisor-send");
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/supervisor/approval") == 1; }));
    const QJsonObject body = lastBody("/api/home/supervisor/approval");
    // The request names the session by machine, CLI and id; its title is not part of the identity.
    EXPECT_EQ(body.value("session").toObject(), (QJsonObject{{"machine", "workstation"}, {"cli", "codex"}, {"id", "w-42"}}));
    EXPECT_EQ(body.value("args").toObject().value("text"), "Rerun the tests");
    // The three demo cards and the newly requested one. Sending only asks for approval, so the
    // message stays in the editor.
    ASSERT_TRUE(test::waitUntil([&] { return view->cardViews().size() == 4; }));
    EXPECT_EQ(view->messageEditor()->toPlainText(), "  Rerun the tests \n");
    QPushButton* watch = view->findChild<QPushButton*>("supervisor-watch-target");
    ASSERT_TRUE(watch);
    ASSERT_TRUE(test::waitUntil([&] { return watch->isEnabled(); }));
    watch->click();
    // The button reports the watch itself and goes off, which keeps the same session from being
    // watched twice.
    ASSERT_TRUE(test::waitUntil([&] { return watch->text() == "Selected session is watched"; }));
    EXPECT_FALSE(watch->isEnabled());
}

TEST_F(FleetSheetsDesktop, TheRailsFilterOffersEachMachinesInstalledCLIs)
{
    // The lists answer late, so they reach the Filters dialog while it is open.
    server().script("GET", "/api/home/clis", SimResponse::json(QJsonObject{{"ok", true},
                                                                          {"clis", QJsonArray{QJsonObject{{"key", "qwen"},
                                                                                                          {"name", "Qwen"},
                                                                                                          {"available", true},
                                                                                                          {"resumable", false}}}}})
                                                  .withDelay(400),
                    1);
    open();
    FleetSidebar* sidebar = window->fleetSidebar();
    ASSERT_TRUE(sidebar->filterCLIs());
    // The dialog is opened before the delayed answer arrives, so the qwen entry can get there only
    // by an update to the open dialog.
    sidebar->controls()->showFilters();
    RailSearchDialog* dialog = sidebar->controls()->dialog();
    ASSERT_TRUE(dialog && dialog->sections());
    // qwen appears only in the scripted answer, so its arrival proves that this answer was used.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->sections()->filterCLIs().contains(CLIKind("qwen")); }));
    // The workstation's OpenCode is installed though it cannot be launched yet: it can be filtered on.
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->filterCLIs()->clis().contains(CLIKind("opencode")); }));
    EXPECT_TRUE(dialog->sections()->filterCLIs().contains(CLIKind("opencode")));
    EXPECT_FALSE(sidebar->filterCLIs()->byMachine().contains(MachineID("build-box"))) << "disconnected machines are not asked";
}

} // namespace
} // namespace tolvane
