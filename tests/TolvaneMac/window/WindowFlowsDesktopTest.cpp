// Each flow the main window composes, driven the way the owner reaches it and
// checked only through what the window shows (widgets found by their ids):
// a kill from the rail's menu and from the header's action sheet, a hand-off
// with its confirmation and notice, the arrival banner, a Fleet menu item's
// sheet, and a notification tap opening its session.
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"
#include "TolvaneMac/terminal/TmuxCommands.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/window/PushCenter.h"
#include "homesim/demo/RemoteTerminalsDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Runs a whole MainWindow on a signed-in app against a simulated home server, a simulated session
// listener and a private tmux server. SetUp prepares the surroundings, but each test calls open()
// itself to make the context, the app and the window. The tests then act through rail actions,
// menu items, buttons, flags or push requests, and wait until a widget with a given object name is
// visible. Work that runs on the fixture's clock moves on only when a wait advances it.
const QString kFlowBackupID = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");

// The fixture changes process-wide state: the TMUX_TMPDIR variable, the launchers' folder and
// port, and stored preferences. Two of these tests must therefore not run at the same time in one
// process.
class WindowFlowsDesktop : public test::AppShellTest {
protected:
    // The listener is created with this token and the launchers' folder holds it in a file, so
    // both have to come from this one constant.
    static constexpr const char* kFlowListenerToken = "listener-token-1";

    void SetUp() override
    {
        AppShellTest::SetUp();
        ASSERT_TRUE(launchers.isValid());
        ASSERT_TRUE(tmuxDir.isValid());
        // Saved before it is overwritten, for TearDown to put back.
        previousTmux = qgetenv("TMUX_TMPDIR");
        // tmux keeps its sockets under this folder and child processes inherit the variable, so
        // tmux commands run from here reach a server of their own and not the one the developer is
        // using.
        qputenv("TMUX_TMPDIR", tmuxDir.path().toLocal8Bit());
        RemoteLaunchers::setFolder(launchers.path());
        listener = std::make_unique<homesim::SessionListenerSim>(kFlowListenerToken);
        ASSERT_TRUE(listener->listen());
        // The port is read only after listen() has succeeded, since it belongs to the running
        // listener.
        RemoteLaunchers::setListenerPort(listener->port());
        QFile token(launchers.path() + "/trigger-token.txt");
        ASSERT_TRUE(token.open(QIODevice::WriteOnly | QIODevice::Truncate));
        token.write(QByteArray(kFlowListenerToken) + "\n");
        // Closing flushes the token to disk before a launcher can look for it.
        token.close();
        // Values stored by an earlier run would otherwise carry over; without them both settings
        // start from their defaults.
        Preferences().remove(QStringLiteral("mac.rail.hidden"));
        Preferences().remove(QStringLiteral("notifySessionStartsElsewhere"));
        storeDemoSession(false);
    }
    void TearDown() override
    {
        // The window was built on a reference to the app, so it goes while the app still exists.
        window.reset();
        // Clears what a notification test may have left in the push center.
        app->pushCenter().setPendingOpen(std::nullopt);
        app->pushCenter().setOpenSession(std::nullopt);
        // This must run while TMUX_TMPDIR still names the private folder. After the variable is
        // restored below, the same command would end the developer's own tmux server and its
        // sessions.
        if (hasTmux()) TmuxCommands::run(TmuxCommands::tmuxProgram(), {"kill-server"});
        listener.reset();
        // An empty optional takes back the override set in SetUp.
        RemoteLaunchers::setFolder(std::nullopt);
        RemoteLaunchers::setListenerPort(std::nullopt);
        // An empty earlier value counts as unset, so a variable that was set to nothing is
        // removed.
        if (previousTmux.isEmpty()) qunsetenv("TMUX_TMPDIR");
        else qputenv("TMUX_TMPDIR", previousTmux);
        AppShellTest::TearDown();
    }

    void open()
    {
        // The order matters: the app holds the context, the window holds the app, and the machines
        // are loaded before the window is made so that it starts with a known fleet.
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        options.listSessions = {}; // tmux itself, after the listener
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        // The fixed size gives the banner test its halves, 640 across and 400 down. The window
        // must also be shown, because the lookups below skip widgets that are not visible.
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(window->tabState());
    }
    MainWindowTabState& tabs() { return *window->tabState(); }
    bool hasTmux() const { return !QStandardPaths::findExecutable("tmux").isEmpty(); }
    void refreshTmux()
    {
        // The spy exists before the refresh starts, so even a publish sent from within refresh()
        // is counted.
        QSignalSpy published(&app->store(), &TmuxStore::refreshPublished);
        app->store().refresh();
        ASSERT_TRUE(test::waitUntil([&] { return published.count() > 0; }));
    }
    template <class W = QWidget> W* shown(const QString& name)
    {
        // Looks through all descendants of the window and skips hidden ones, so a dialog that was
        // closed but not yet deleted does not count. Null means that nothing by that name is on
        // screen.
        for (W* widget : window->findChildren<W*>(name))
            if (widget->isVisible()) return widget;
        return nullptr;
    }
    QMessageBox* box(const QString& name) { return shown<QMessageBox>(name); }
    void click(QWidget* in, const QString& button)
    {
        ASSERT_TRUE(in);
        auto* b = in->findChild<QAbstractButton*>(button);
        ASSERT_TRUE(b) << button.toStdString();
        // Runs the button's handlers before it returns, which lets callers check many results
        // without waiting. A disabled button ignores it.
        b->click();
    }
    /// The tab's header, its more button pressed: the rail's action sheet card.
    MacSessionActionCard* actionCard(const SelectedTerminal& tab)
    {
        // Selecting the tab brings up its surface, and with it the header whose more button is
        // pressed below.
        tabs().setSelected(tab);
        SessionHeaderBar* header = nullptr;
        // Other tabs may keep headers of their own in the window; the visible one belongs to the
        // selected tab.
        for (SessionHeaderBar* bar : window->findChildren<SessionHeaderBar*>())
            if (bar->isVisible()) header = bar;
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and null is returned below.
        EXPECT_TRUE(header);
        if (!header) return nullptr;
        // The rail's sheet is the session's card once the rail has loaded its row.
        if (!test::waitUntil([&] { return header->titleInfo().activity.has_value(); })) return nullptr;
        FleetSidebar* sidebar = window->fleetSidebar();
        MacSessionActionCard* card = nullptr;
        // Tried again on each pass: the button is pressed only while no sheet is up, so an open
        // sheet is not pressed a second time, and the card may turn up later than its sheet.
        test::waitUntil([&] {
            if (!sidebar->presentedSheet()) QTest::mouseClick(header->shell()->moreButton(), Qt::LeftButton);
            auto* frame = sidebar->presentedSheet() ? sidebar->presentedSheet()->findChild<MacSessionActionSheet*>() : nullptr;
            card = frame ? frame->card() : nullptr;
            return card != nullptr;
        });
        // Still null if the wait ran out, so callers must check it.
        return card;
    }
    // Finds the item among those the card shows now; empty when the card does not offer that
    // action.
    static std::optional<SessionActionItem> item(MacSessionActionCard* card, SessionActionID::Case kind)
    {
        for (const SessionActionItem& i : card->shownItems())
            if (i.id().kind() == kind) return i;
        return std::nullopt;
    }

    QTemporaryDir launchers;
    // A short path is needed here. A Unix socket path has to fit in about 100 bytes, and tmux adds
    // a folder and a socket name of its own to this one.
    QTemporaryDir tmuxDir{QStringLiteral("/tmp/twf-XXXXXX")};
    QByteArray previousTmux;
    std::unique_ptr<homesim::SessionListenerSim> listener;
    std::unique_ptr<MainWindow> window;
};

const SessionAccessTarget kFlowBackup{MachineID("server"), CLIKind("claude"), kFlowBackupID, "Fix the nightly backup job"};

TEST_F(WindowFlowsDesktop, KillFromTheHeaderSheetConfirmsInlineAndFromTheRailAsksFirst)
{
    open();
    // A tab of a different session, there to show that the kill closes only its own session's tabs
    // and that the selection falls back to this one.
    const SelectedTerminal other = SelectedTerminal::viewOnly(
        SessionAccessTarget{MachineID("server"), CLIKind("claude"), "orch-7d41c2a9b3e5", "Release"});
    tabs().setSelected(other);
    tabs().setSelected(SelectedTerminal::viewOnly(kFlowBackup));

    // The header's action sheet confirms in its own card, then the window kills.
    QSignalSpy posted(&context->notifications(), &NotificationHub::posted);
    // A second tab for the session already open as view-only. With `other` that makes three tabs,
    // and the kill must close two of them.
    const SelectedTerminal remote = SelectedTerminal::remote(RemoteTarget{MachineID("server"), CLIKind("claude"), kFlowBackupID, "Backup"});
    MacSessionActionCard* card = actionCard(remote);
    ASSERT_TRUE(card);
    const std::optional<SessionActionItem> kill = item(card, SessionActionID::Case::kill);
    ASSERT_TRUE(kill);
    // Choosing Kill sends nothing yet; it brings up the confirm button inside the card.
    card->choose(*kill);
    auto* confirm = card->findChild<QAbstractButton*>("session-action-kill-confirm");
    ASSERT_TRUE(confirm && confirm->isVisible());
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] {
        // The kill waits on the fixture's clock, so each pass moves it on by 50 until the notice
        // comes up.
        clock.advance(50);
        return box("session-notice") != nullptr;
    }));
    EXPECT_FALSE(box("kill-confirmation")) << "the sheet's own confirmation was enough";
    EXPECT_EQ(box("session-notice")->text(), "Session ended");
    EXPECT_EQ(server().requestsTo("/api/home/kill").size(), 1);
    ASSERT_EQ(tabs().openTabs().size(), 1) << "every tab of the session closed";
    EXPECT_EQ(tabs().selected()->id(), other.id());
    // Other notifications may be posted along the way, so the name is looked for in all of them
    // and not just in the last.
    bool ended = false;
    for (const QList<QVariant>& args : posted) ended = ended || args[0].toString() == "TolvaneSessionEnded";
    EXPECT_TRUE(ended);
    // Dismissing also matters for later: the wait near the end looks for a box of the same name
    // and would be met at once by this one.
    click(box("session-notice"), "notice-ok");
    EXPECT_FALSE(tabs().sessionNotice());

    // The rail's Kill: the window's confirmation; Cancel sends nothing.
    tabs().setSelected(SelectedTerminal::viewOnly(kFlowBackup));
    // The rail's menu calls these functions; the test calls them directly and leaves the menu
    // closed.
    const MacOrganizerActions rail = window->fleetSidebar()->organizerActions();
    ASSERT_TRUE(rail.kill);
    rail.kill(kFlowBackup);
    QMessageBox* dialog = box("kill-confirmation");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text().toStdString(), "Kill \u201CFix the nightly backup job\u201D on Home server?");
    click(dialog, "kill-cancel");
    EXPECT_FALSE(tabs().pendingKill());
    EXPECT_FALSE(box("kill-confirmation"));
    // Still the one request from the header's sheet, so Cancel sent nothing.
    EXPECT_EQ(server().requestsTo("/api/home/kill").size(), 1);

    // Confirmed, the kill reaches the server; the session no longer runs, so
    // the notice gives the server's reason and the tab stays.
    rail.kill(kFlowBackup);
    click(box("kill-confirmation"), "kill-confirm");
    ASSERT_TRUE(test::waitUntil([&] { return box("session-notice") != nullptr; }));
    EXPECT_EQ(box("session-notice")->text(), "Kill session failed");
    EXPECT_TRUE(box("session-notice")->informativeText().contains("not running")) << box("session-notice")->informativeText().toStdString();
    EXPECT_EQ(server().requestsTo("/api/home/kill").size(), 2);
    // The tabs are `other` and the view-only tab selected again above; a failed kill closes
    // neither.
    EXPECT_EQ(tabs().openTabs().size(), 2);
}

TEST_F(WindowFlowsDesktop, AHandoffAsksShowsItsProgressOpensItsTargetOrEndsInANotice)
{
    open();
    const MacOrganizerActions rail = window->fleetSidebar()->organizerActions();
    const SessionHandoffSource source{MachineID("server"), CLIKind("claude"), kFlowBackupID, "Fix the nightly backup job"};
    rail.handoff(source, CLIKind("codex"));
    QMessageBox* dialog = box("handoff-confirmation");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), "Hand off \u201CFix the nightly backup job\u201D to Codex?");
    click(dialog, "handoff-confirm");
    // The hand-off counts as running as soon as the confirm click returns, before the server has
    // answered.
    EXPECT_TRUE(rail.isHandingOff(source));
    EXPECT_TRUE(shown("handoffProgress")) << "the progress strip shows while it runs";
    ASSERT_TRUE(test::waitUntil([&] {
        // Progress depends on the fixture's clock, moved on by 500 a pass until the hand-off ends.
        clock.advance(500);
        return !rail.isHandingOff(source);
    }));
    EXPECT_FALSE(shown("handoffProgress"));
    EXPECT_FALSE(box("handoff-notice")) << "a hand-off that simply succeeded opens its target";
    ASSERT_TRUE(tabs().selected() && tabs().selected()->isRemote());
    // std::get throws if the payload is of another kind, so the isRemote() check above has to come
    // first.
    const RemoteTarget target = std::get<RemoteTarget>(tabs().selected()->payload());
    EXPECT_EQ(target.machine, MachineID("server"));
    EXPECT_EQ(target.cli, CLIKind("codex"));

    // A refused hand-off ends in the notice, with only Dismiss.
    server().script("POST", "/api/home/handoff", homesim::SimResponse::error(500, "The source is busy."));
    rail.handoff(source, CLIKind("codex"));
    click(box("handoff-confirmation"), "handoff-confirm");
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(500);
        return box("handoff-notice") != nullptr;
    }));
    QMessageBox* notice = box("handoff-notice");
    EXPECT_EQ(notice->text(), "Handoff failed");
    // A failed hand-off has no target, so the button that would open one is missing.
    EXPECT_FALSE(notice->findChild<QPushButton*>("handoff-open-target"));
    click(notice, "handoff-dismiss");
    EXPECT_FALSE(box("handoff-notice"));
}

TEST_F(WindowFlowsDesktop, AMainSessionStartedElsewhereRaisesTheBannerWhoseOpenSelectsIt)
{
    if (!hasTmux()) GTEST_SKIP() << "tmux is not installed";
    open();
    refreshTmux(); // the first listing queues nothing
    // The answer is ready before the tmux session exists. Its cli and id, "claude" and "flow1",
    // joined by a dash give the tmux name used below, which ties the two together.
    server().routeJson("GET", "/api/home/session-search",
                       QJsonObject{{"ok", true},
                                   {"errors", QJsonObject{}},
                                   {"sessions", QJsonArray{QJsonObject{
                                                    {"machine", "mac"}, {"machineName", "This Mac"}, {"cli", "claude"},
                                                    {"cliName", "Claude Code"}, {"id", "flow1"}, {"title", "Arrived"},
                                                    {"live", true}, {"resumable", true}, {"local", true}, {"attached", false},
                                                    {"cwd", "/tmp"}, {"type", "Main"}}}}});
    // The session is detached, so its size is given by hand as no client supplies one. `cat` waits
    // for input, which keeps the session alive until TearDown.
    const CommandResult made = TmuxCommands::run(TmuxCommands::tmuxProgram(),
                                                 {"new-session", "-d", "-s", "claude-flow1", "-x", "80", "-y", "24", "cat"});
    ASSERT_EQ(made.status, 0) << made.standardError.toStdString();
    // The second listing has a session the first one lacked, and that difference makes it an
    // arrival.
    refreshTmux();
    ASSERT_TRUE(test::waitUntil([&] { return shown("arrival-banner") != nullptr; }));
    QWidget* banner = shown("arrival-banner");
    // In the window's bottom trailing corner.
    const QRect area(banner->mapTo(window.get(), QPoint(0, 0)), banner->size());
    // In a window of 1280 by 800 the banner must start right of 640 and below 400.
    EXPECT_GT(area.left(), window->width() / 2);
    EXPECT_GT(area.top(), window->height() / 2);
    click(banner, "arrival-open");
    EXPECT_FALSE(shown("arrival-banner"));
    // Opening the arrival also takes it out of the store, so it is not offered again.
    EXPECT_FALSE(app->store().appeared());
    ASSERT_TRUE(tabs().selected() && tabs().selected()->isLocal());
    EXPECT_EQ(std::get<LocalSession>(tabs().selected()->payload()).name, "claude-flow1");
}

TEST_F(WindowFlowsDesktop, EachFleetMenuItemOpensItsSheetAndDoneLowersTheFlag)
{
    open();
    // Ties a menu item's text to the object name of its sheet and to the flag that the item
    // raises.
    struct Case {
        QString item;
        QString sheet;
        FleetOps::Flag flag;
    };
    const QList<Case> cases{
        {"New session…", "new-session-sheet", FleetOps::Flag::newSession},
        {"Machine icons & names…", "machine-display-sheet", FleetOps::Flag::machineDisplay},
        {"Update CLIs…", "update-all-sheet", FleetOps::Flag::update},
        {"Assign a task…", "assign-task-sheet", FleetOps::Flag::assign},
        {"Fleet Supervisor…", "fleet-supervisor-sheet", FleetOps::Flag::supervisor},
    };
    auto* menu = window->menuBar()->findChild<QMenu*>("fleet-menu");
    ASSERT_TRUE(menu);
    for (const Case& c : cases) {
        QAction* action = nullptr;
        // Qt writes a literal ampersand in menu text as two, so "Machine icons && names…" is
        // turned into "Machine icons & names…" before comparing. text() returns a copy, so the
        // action itself is unchanged.
        for (QAction* a : menu->actions())
            if (a->text().replace("&&", "&") == c.item) action = a;
        ASSERT_TRUE(action) << c.item.toStdString();
        action->trigger();
        EXPECT_TRUE(app->ops().flag(c.flag)) << c.item.toStdString();
        QWidget* sheet = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // A sheet may be a top-level window itself or sit inside one, so both the window's own
            // name and its descendants are tried.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (QWidget* frame = top->objectName() == c.sheet ? top : top->findChild<QWidget*>(c.sheet); frame && frame->isVisible())
                    sheet = frame;
            return sheet != nullptr;
        })) << c.sheet.toStdString();
        // A second raise of the flag opens no second sheet.
        app->ops().set(c.flag, true);
        // Only visible frames count, so a closed one that is not yet deleted does not raise the
        // number.
        int frames = 0;
        for (QWidget* frame : window->findChildren<QWidget*>(c.sheet)) frames += frame->isVisible() ? 1 : 0;
        EXPECT_EQ(frames, 1) << c.sheet.toStdString();
        // Done works at once: the flag is down and the sheet hidden when the click returns, with
        // no wait.
        QTest::mouseClick(sheet->findChild<QPushButton*>("sheet-done"), Qt::LeftButton);
        EXPECT_FALSE(app->ops().flag(c.flag)) << c.item.toStdString();
        EXPECT_FALSE(sheet->isVisible());
    }
    // Lowered from elsewhere, the sheet closes.
    app->ops().set(FleetOps::Flag::assign, true);
    ASSERT_TRUE(test::waitUntil([&] { return window->findChild<QWidget*>("assign-task-sheet") != nullptr; }));
    // Closing may delete the sheet or merely hide it. The QPointer turns null in the first case,
    // so the check below never reads a deleted widget.
    QPointer<QWidget> assign = window->findChild<QWidget*>("assign-task-sheet");
    app->ops().set(FleetOps::Flag::assign, false);
    EXPECT_TRUE(!assign || !assign->isVisible());
}

TEST_F(WindowFlowsDesktop, ANotificationTapOpensItsConversationOverAnOpenSheet)
{
    open();
    app->ops().set(FleetOps::Flag::update, true);
    ASSERT_TRUE(test::waitUntil([&] { return shown("update-all-sheet") != nullptr; }));
    app->pushCenter().setPendingOpen(PushSessionRef{"studio-mac", "codex", "n1"});
    // The window takes the request within the call that sets it, so nothing is left pending by
    // this line.
    EXPECT_FALSE(app->pushCenter().pendingOpen()) << "taken by the window";
    ASSERT_TRUE(tabs().selected());
    // The id is made of the kind of tab and the three parts of the request: machine, CLI and
    // session.
    EXPECT_EQ(tabs().selected()->id(), "conversation/studio-mac|codex|n1");
    // The request carries no title, so the tab gets one made from the names of the CLI and the
    // machine.
    EXPECT_EQ(tabs().selected()->sessionTarget()->title.toStdString(), "Codex session on Studio Mac mini");
    ASSERT_TRUE(test::waitUntil([&] { return !app->ops().showUpdate(); })) << "the open sheet ends";
    // The push center is told which conversation is now open.
    EXPECT_EQ(app->pushCenter().openSession(), (PushOpenSession{"studio-mac", "codex", {"n1"}}));
    // Its conversation surface shows under the session's header.
    ASSERT_TRUE(test::waitUntil([&] {
        // The surface may come up after the selection has changed, hence the wait for a visible
        // header with this title.
        for (SessionHeaderBar* bar : window->findChildren<SessionHeaderBar*>())
            if (bar->isVisible() && bar->title() == "Codex session on Studio Mac mini") return true;
        return false;
    }));

    // A sign-in request from a notification opens the CLI sign-in sheet.
    app->pushCenter().setPendingSignIn(CLISignInTarget{"studio-mac", "codex"});
    EXPECT_FALSE(app->pushCenter().pendingSignIn());
    ASSERT_TRUE(test::waitUntil([&] { return shown("cli-sign-in-sheet") != nullptr; }));
    QWidget* sheet = shown("cli-sign-in-sheet");
    // The sentence may be in any of the sheet's labels, so all of them are searched.
    bool named = false;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        named = named || label->text() == "Sign in to Codex on Studio Mac mini";
    EXPECT_TRUE(named);
    click(sheet, "sheet-done");
    // Done also clears the target in the tab state, so the request is finished and not just
    // hidden.
    EXPECT_FALSE(tabs().signInTarget());
}

} // namespace
} // namespace tolvane
