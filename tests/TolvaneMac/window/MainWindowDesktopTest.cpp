// The main window driven as the owner uses it, against the stand-in server's
// demo fleet, a private tmux server and the loopback session-listener and
// ttyd stand-ins: layout and sidebar widths, tabs and their surfaces, the
// kill flow, conversation and terminal tabs, slash commands, attach-ended
// notices, arrivals, hand-offs, notification taps and fleet sheets.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"
#include "TolvaneKit/models/header/SessionActionsRequest.h"
#include "TolvaneKit/stores/header/SessionRailToggleSlot.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/components/rail/SessionRoundButton.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/window/SessionHistoryReader.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/terminal/LocalTerminalView.h"
#include "TolvaneMac/terminal/LocalTerminalWorkspace.h"
#include "TolvaneMac/terminal/MacTerminalAttachments.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"
#include "TolvaneMac/terminal/RemoteTerminalClient.h"
#include "TolvaneMac/terminal/RemoteTerminalView.h"
#include "TolvaneMac/terminal/TmuxCommands.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/arrivals/ArrivalBanner.h"
#include "TolvaneMac/arrivals/ArrivalController.h"
#include "TolvaneMac/fleet/FleetSheetController.h"
#include "TolvaneMac/sessionactions/SessionHandoffController.h"
#include "TolvaneMac/sessionactions/SessionKillController.h"
#include "TolvaneMac/terminal/AttachEndedNotice.h"
#include "TolvaneMac/window/SessionSheetsController.h"
#include "TolvaneMac/window/TabSurfaces.h"
#include "TolvaneMac/window/MacMainWindowMarker.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/ChatDockLayout.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresenter.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacChatSlashPaletteView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneMac/window/MacSidebarMinWidth.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/window/PushCenter.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "TolvaneMac/window/TabSurfaceContext.h"
#include "homesim/DemoFleet.h"
#include "homesim/demo/RemoteTerminalsDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QSplitterHandle>
#include <QtWidgets/QToolButton>

namespace tolvane {
namespace {


class MainWindowDesktop : public test::AppShellTest {
protected:
    static constexpr const char* kBasic = "ZGVtbzpzZWNyZXQ="; // demo:secret
    static constexpr const char* kListenerToken = "listener-token-1";

    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown. The folder,
    // ports and environment variable have to be in place before open(), which builds the code that
    // uses them.
    void SetUp() override
    {
        AppShellTest::SetUp();
        ASSERT_TRUE(launchers.isValid());
        ASSERT_TRUE(tmuxDir.isValid());
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so
        // TearDown treats empty as unset.
        previousTmux = qgetenv("TMUX_TMPDIR");
        // TMUX_TMPDIR names the directory under which tmux keeps its server socket. It is set
        // before the first tmux command, so the sessions a test creates do not mix with the user's
        // own.
        qputenv("TMUX_TMPDIR", tmuxDir.path().toLocal8Bit());
        // The folder and the listener port are static overrides that outlive this fixture object,
        // which is why TearDown puts both back to nullopt.
        RemoteLaunchers::setFolder(launchers.path());
        listener = std::make_unique<homesim::SessionListenerSim>(kListenerToken);
        ASSERT_TRUE(listener->listen());
        RemoteLaunchers::setListenerPort(listener->port());
        ttyd = std::make_unique<homesim::TtydPeerSim>(kBasic, "T");
        ASSERT_TRUE(ttyd->listen());
        writeFile("trigger-token.txt", QByteArray(kListenerToken) + "\n");
        // The studio-mac entry needs the port ttyd received in listen(), so the file is written
        // after that call. The mac entry names port 1, where this fixture starts nothing; tests
        // that need a live remote terminal therefore use studio-mac.
        writeFile("fleet-terminals.json",
                  QJsonDocument(QJsonObject{{"mac", QJsonObject{{"host", "127.0.0.1"}, {"port", 1}, {"basic", kBasic}}},
                                          {"studio-mac", QJsonObject{{"host", "127.0.0.1"}, {"port", int(ttyd->port())}, {"basic", kBasic}}}})
                      .toJson());
        // Both settings are persistent and would carry over from an earlier run, so they are
        // removed before the test as well as after it.
        Preferences().remove(MainWindowContent::railHiddenKey);
        Preferences().remove(ArrivalController::notifyElsewhereKey);
        storeDemoSession(false);
        // Conversation stores created through the shared registry get the manual clock from this
        // factory. It must be installed before a conversation tab asks for its store.
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    // The order matters. The window goes first because its surfaces use the app and the shared
    // conversation registry; the registry is emptied next, and its factory, which refers to this
    // fixture's clock, is dropped with it.
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        // The tests leave an open session or a pending tap in the push centre, so both are cleared
        // before the base teardown.
        app->pushCenter().setPendingOpen(std::nullopt);
        app->pushCenter().setOpenSession(std::nullopt);
        Preferences().remove(MainWindowContent::railHiddenKey);
        Preferences().remove(ArrivalController::notifyElsewhereKey);
        // This has to run while TMUX_TMPDIR still points to the private folder. After the variable
        // is restored below, kill-server would address the user's own tmux server.
        if (!QStandardPaths::findExecutable("tmux").isEmpty()) tmux({"kill-server"});
        listener.reset();
        ttyd.reset();
        RemoteLaunchers::setFolder(std::nullopt);
        RemoteLaunchers::setListenerPort(std::nullopt);
        if (previousTmux.isEmpty()) qunsetenv("TMUX_TMPDIR");
        else qputenv("TMUX_TMPDIR", previousTmux);
        AppShellTest::TearDown();
    }

    /// The signed-in window, shown, with the demo machine list loaded.
    MainWindowContent& open(QSize size = QSize(1280, 800))
    {
        // A second call in one test builds a new context and app, so the old window must be reset
        // first: it was built on the app that is replaced here.
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        options.listSessions = {}; // tmux itself, after the listener
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        // Runs to the end before the window exists, so that headers and dialogs can name machines,
        // such as "Home server" for the id "server", from the start.
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(size);
        window->show();
        // A function that returns a reference cannot use ASSERT, which needs a void return type,
        // so a missing content is recorded with EXPECT.
        EXPECT_TRUE(window->content());
        return *window->content();
    }
    MainWindowTabState& state() { return window->content()->state(); }
    /// The window's feature controllers.
    template <class T> T& feature()
    {
        // Looks the controller up by type in the current window on each call. A reference obtained
        // this way must not be kept across window.reset().
        T* found = window->content()->controller<T>();
        EXPECT_TRUE(found);
        return *found;
    }
    SessionKillController& kills() { return feature<SessionKillController>(); }
    SessionHandoffController& handoffs() { return feature<SessionHandoffController>(); }
    ArrivalController& arrivals() { return feature<ArrivalController>(); }
    AttachEndedNotice& attachNotice() { return feature<AttachEndedNotice>(); }
    FleetSheetController& fleetSheets() { return feature<FleetSheetController>(); }
    SessionSheetsController& sheets() { return feature<SessionSheetsController>(); }
    TmuxStore& store() { return app->store(); }

    // Runs the same tmux program as the app's own commands and returns its status and output, so a
    // caller can inspect the result straight away.
    CommandResult tmux(const QStringList& arguments) { return TmuxCommands::run(TmuxCommands::tmuxProgram(), arguments); }
    bool hasTmux() const { return !QStandardPaths::findExecutable("tmux").isEmpty(); }
    // Starts a detached 80 by 24 session. Its command is cat, which keeps running and prints back
    // what is typed, so capture() can find the input on the screen. Names have the form cli-id,
    // for example "claude-slash1".
    void newTmuxSession(const QString& name)
    {
        const CommandResult made = tmux({"new-session", "-d", "-s", name, "-x", "80", "-y", "24", "cat"});
        ASSERT_EQ(made.status, 0) << made.standardError.toStdString();
    }
    QString capture(const QString& name)
    {
        // The leading "=" asks tmux for an exact name instead of a prefix match; without it
        // "claude-xyz" could also stand for "claude-xyz2". The closing colon marks the name as a
        // session, whose active pane is then captured.
        return tmux({"capture-pane", "-p", "-t", "=" + name + ":"}).standardOutput;
    }
    /// Refreshes the tmux store and waits for its list.
    void refreshTmux()
    {
        // The spy is connected before refresh() starts, so a list published early is still
        // counted.
        QSignalSpy published(&store(), &TmuxStore::refreshPublished);
        store().refresh();
        ASSERT_TRUE(test::waitUntil([&] { return published.count() > 0; }));
        ASSERT_FALSE(store().lastError()) << store().lastError()->toStdString();
        // A degraded list would also be published, so it is ruled out here instead of showing up
        // later as a puzzling missing session.
        ASSERT_FALSE(store().degraded()) << store().degraded()->toStdString();
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(launchers.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    template <class W = QWidget> W* shown(const QString& name)
    {
        // Several widgets can share an object name, and a closed dialog may still be a child of
        // the window, so visibility decides. The result is null when none is showing, which lets
        // callers poll for a dialog to appear.
        for (W* widget : window->findChildren<W*>(name))
            if (widget->isVisible()) return widget;
        return nullptr;
    }
    QMessageBox* box(const QString& name) { return shown<QMessageBox>(name); }
    // Finds the button by object name, not by its label, and calls click() on it without mouse
    // events. The ASSERTs leave this helper alone, so a missing dialog does not end the calling
    // test.
    void click(QMessageBox* dialog, const QString& button)
    {
        ASSERT_TRUE(dialog);
        auto* b = dialog->findChild<QPushButton*>(button);
        ASSERT_TRUE(b) << button.toStdString();
        b->click();
    }
    QStringList buttons(QMessageBox* dialog)
    {
        QStringList out;
        for (QAbstractButton* b : dialog->buttons()) out.append(b->text());
        // Qt orders the buttons of a message box by platform and role. Sorting the labels removes
        // that difference, so the expected lists in the tests must be alphabetical.
        out.sort();
        return out;
    }
    static SessionAccessTarget access(const QString& machine, const QString& cli, const QString& id, const QString& title = "T")
    {
        return SessionAccessTarget{MachineID(machine), CLIKind(cli), id, title};
    }
    static LocalSession localSession(const QString& name)
    {
        // The first dash separates the CLI from the id, and later dashes belong to the id:
        // "claude-s-onboarding" gives "claude" and "s-onboarding".
        const qsizetype dash = name.indexOf('-');
        return LocalSession{name, name.left(dash), name.mid(dash + 1), QDateTime::currentDateTimeUtc(), false, std::nullopt};
    }
    void snapshot(const QString& name)
    {
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
        window->grab().save(QCoreApplication::applicationDirPath() + "/snapshots/" + name + ".png");
    }
    // One search result in the server's format. The type is what the arrival tests vary, since it
    // decides whether a new session raises the banner.
    static QJsonObject searchRow(const QString& id, const QString& type)
    {
        return QJsonObject{{"machine", "mac"}, {"machineName", "This Mac"}, {"cli", "claude"}, {"cliName", "Claude Code"},
                           {"id", id}, {"title", "Arrived"}, {"live", true}, {"resumable", true}, {"local", true},
                           {"attached", false}, {"cwd", "/tmp"}, {"type", type}};
    }
    // Sets the answer to later session searches, and a further call replaces it. The id has to
    // match the tmux session under test: the default "xyz" belongs to "claude-xyz".
    void sessionSearch(const QString& type, const QString& id = "xyz")
    {
        server().routeJson("GET", "/api/home/session-search",
                           QJsonObject{{"ok", true}, {"errors", QJsonObject{}}, {"sessions", QJsonArray{searchRow(id, type)}}});
    }

    QTemporaryDir launchers;
    // Unix socket paths are limited to roughly a hundred bytes, and tmux places its socket below
    // this folder. A long temporary path could keep the server from starting.
    QTemporaryDir tmuxDir{QStringLiteral("/tmp/tmw-XXXXXX")};
    QByteArray previousTmux;
    std::unique_ptr<homesim::SessionListenerSim> listener;
    std::unique_ptr<homesim::TtydPeerSim> ttyd;
    std::unique_ptr<MainWindow> window;
};

// ---- Layout ---------------------------------------------------------------------------------

TEST_F(MainWindowDesktop, EmptyStateIdealWidthsAndTheMarker)
{
    // The widths sit on the edges of the rule: 1023 still gives a sidebar of 340, one pixel more
    // gives 360, and 1280 gives 400.
    MainWindowContent& content = open(QSize(1023, 700));
    auto* title = window->findChild<QLabel*>("no-session-selected");
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "No session selected");
    EXPECT_EQ(window->findChild<QLabel*>("no-session-description")->text(),
              "Pick a running session on the left, or start a new one.");
    EXPECT_EQ(MacMainWindowMarker::main(), window.get());
    EXPECT_EQ(window->objectName(), "tolvane-main");

    // The content gets its new width through layout events after the window is resized, so the
    // sidebar is not examined until that width has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return content.width() == 1023; }));
    EXPECT_EQ(content.idealSidebarWidth(), 340);
    EXPECT_EQ(content.splitter()->sizes().value(0), 340);
    window->resize(1024, 700);
    ASSERT_TRUE(test::waitUntil([&] { return content.width() == 1024; }));
    EXPECT_EQ(content.idealSidebarWidth(), 360);
    EXPECT_EQ(content.splitter()->sizes().value(0), 360); // the window's own choice follows the window
    window->resize(1280, 700);
    ASSERT_TRUE(test::waitUntil([&] { return content.width() == 1280; }));
    EXPECT_EQ(content.idealSidebarWidth(), 400);
    EXPECT_EQ(content.splitter()->sizes().value(0), 400);
    snapshot("main-window-empty");
}

// A drag of the divider below 339.5 springs back to 340; a collapse stays.
TEST_F(MainWindowDesktop, ADragBelowTheMinimumSpringsBack)
{
    MainWindowContent& content = open();
    QSplitter* splitter = content.splitter();
    content.sidebarPane()->setMinimumWidth(0); // the probe alone keeps the minimum
    QSplitterHandle* handle = splitter->handle(1);
    ASSERT_TRUE(handle);
    const QPoint start = handle->rect().center();
    // At a window width of 1280 the sidebar starts at 400. The events below move the handle left
    // by from - 200, here 200 pixels, which asks for a sidebar of 200 and so lies well below the
    // minimum of 340.
    const int from = splitter->sizes().value(0);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // Built by hand so that it carries the left button as held down. QSplitterHandle ignores a
    // move without it, and the drag would not happen.
    QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(from - 200, 0)), handle->mapToGlobal(QPointF(start - QPoint(from - 200, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start - QPoint(from - 200, 0));
    // Both the move and the release can trigger a correction, so the test asks for at least one
    // and not for an exact number.
    EXPECT_GE(content.sidebarMinWidth()->corrections(), 1);
    EXPECT_EQ(splitter->sizes().value(0), 340);

    // Collapsed panes are left alone.
    splitter->setSizes({0, 1280});
    EXPECT_FALSE(content.sidebarMinWidth()->enforce());
    EXPECT_EQ(splitter->sizes().value(0), 0);
}

TEST_F(MainWindowDesktop, AHiddenRailStaysHiddenOnReopening)
{
    // A pointer rather than a reference, because it is aimed at the second window's content
    // further down.
    MainWindowContent* content = &open();
    EXPECT_TRUE(content->railShowing());
    QAction* toggle = window->findChild<QAction*>("toggle-sidebar");
    ASSERT_TRUE(toggle);
    toggle->trigger();
    EXPECT_TRUE(Preferences().value(MainWindowContent::railHiddenKey).toBool());
    EXPECT_FALSE(content->railShowing());
    // The setting and railShowing() change within the trigger, while the pane itself may be hidden
    // a little later and has to be waited for.
    ASSERT_TRUE(test::waitUntil([&] { return content->sidebarPane()->isHidden(); }));

    // The first window is gone before the second is opened, so the hidden state can only come from
    // the stored setting.
    window.reset();
    content = &open();
    EXPECT_TRUE(content->sidebarPane()->isHidden());
    EXPECT_FALSE(content->railShowing());
    window->findChild<QAction*>("toggle-sidebar")->trigger();
    EXPECT_TRUE(content->railShowing());
    EXPECT_FALSE(Preferences().value(MainWindowContent::railHiddenKey).toBool());
    EXPECT_TRUE(content->sidebarPane()->isVisible());
    // Hiding the pane by other means writes nothing.
    content->sidebarPane()->hide();
    EXPECT_FALSE(Preferences().value(MainWindowContent::railHiddenKey).toBool());
}

// ---- Session header ---------------------------------------------------------------------------

TEST_F(MainWindowDesktop, TheSessionHeaderOfATabDrivesTheRailAndOpensTheRailsActionSheet)
{
    MainWindowContent& content = open();
    // Uses the id of the demo fleet's backup session, so the header can find a matching row in the
    // rail and take its status from there.
    const SelectedTerminal remote =
        SelectedTerminal::remote(RemoteTarget{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Backup"});
    state().setSelected(remote);
    QWidget* surface = content.detail()->surface(remote);
    ASSERT_TRUE(surface);
    auto* header = surface->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isVisible());
    SessionHeaderShell* shell = header->shell();
    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Backup"};
    EXPECT_EQ(shell->titleButton()->title(), content.surfaces().headerTitle(target));
    EXPECT_EQ(shell->titleButton()->subtitle(), QStringLiteral("Home server \u00B7 Claude Code"));
    // The status follows the session's row in the rail: the demo backup session is working.
    ASSERT_TRUE(test::waitUntil([&] {
        return header->titleInfo().activity && header->titleInfo().activity->state == SessionActivity::State::working;
    }));
    EXPECT_EQ(header->status()->state, SessionActivity::State::working);
    // The terminal's way back to its conversation is the pill's mode segment.
    ASSERT_TRUE(shell->findChild<QAbstractButton*>("session-header-chat"));
    snapshot("session-header-window");

    // The left button is the window's rail toggle.
    SessionRoundButton* left = shell->leftButton();
    EXPECT_EQ(left->accessibleName(), "Hide sessions");
    // Aims at the middle of the drawn circle, not of the widget, since the two need not coincide.
    QTest::mouseClick(left, Qt::LeftButton, {}, left->circleRect().center().toPoint());
    EXPECT_FALSE(content.railShowing());
    EXPECT_TRUE(Preferences().value(MainWindowContent::railHiddenKey).toBool());
    ASSERT_TRUE(test::waitUntil([&] { return content.sidebarPane()->isHidden(); }));
    EXPECT_EQ(left->accessibleName(), "Show sessions");
    QTest::mouseClick(left, Qt::LeftButton, {}, left->circleRect().center().toPoint());
    EXPECT_TRUE(content.railShowing());
    EXPECT_FALSE(Preferences().value(MainWindowContent::railHiddenKey).toBool());
    EXPECT_TRUE(content.sidebarPane()->isVisible());
    EXPECT_EQ(left->accessibleName(), "Hide sessions");
    // The window's menu item and the header agree.
    window->findChild<QAction*>("toggle-sidebar")->trigger();
    EXPECT_EQ(left->accessibleName(), "Show sessions");
    window->findChild<QAction*>("toggle-sidebar")->trigger();
    EXPECT_EQ(left->accessibleName(), "Hide sessions");

    // The more button posts the request; the rail opens its action sheet for
    // this session and keeps the header's menu.
    FleetSidebar* sidebar = window->fleetSidebar();
    ASSERT_TRUE(sidebar);
    QList<SessionActionsRequest> posted;
    // This QObject is the observer's owner and hides the fixture member of the same name within
    // this test. The observer remains active, so the later posts reach the lambda too; the count
    // is therefore checked right after the click.
    QObject listener;
    context->notifications().observe(SessionActionsRequest::notificationName(), &listener,
                                     [&](const QVariant& object, const QVariantMap& info) {
                                         // read() yields nothing for a malformed post, so the list
                                         // holds well-formed requests alone.
                                         if (auto r = SessionActionsRequest::read(object, info)) posted.append(*r);
                                     });
    QTest::mouseClick(shell->moreButton(), Qt::LeftButton);
    // No wait is needed: the post, the rail's reaction and the opening of the sheet all happen
    // inside the mouse click.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].target.id(), target.id());
    ASSERT_TRUE(sidebar->actionTarget());
    EXPECT_EQ(sidebar->actionTarget()->id(), target.id());
    ASSERT_TRUE(sidebar->presentedSheet());
    EXPECT_TRUE(sidebar->presentedSheet()->isVisible());
    ASSERT_TRUE(sidebar->actionHeaderMenu());
    // The request came from a remote terminal's header, and its menu context has to survive the
    // trip through the notification.
    EXPECT_TRUE(sidebar->actionHeaderMenu()->context().inTerminal);
    // The sheet lists the header's own items; its history item closes the
    // sheet and reaches the window's history sheet.
    auto* frame = sidebar->presentedSheet()->findChild<MacSessionActionSheet*>();
    ASSERT_TRUE(frame && frame->card()) << "the session's card is the rail's sheet";
    const QList<SessionActionItem> items = frame->card()->shownItems();
    // Searches by the kind of action, so a change of label or position does not affect the test.
    const auto history = std::find_if(items.begin(), items.end(), [](const SessionActionItem& i) {
        return i.id().kind() == SessionActionID::Case::readHistory;
    });
    ASSERT_NE(history, items.end()) << "the header items are in the rail's sheet";
    EXPECT_FALSE(history->isDisabled);
    // Choosing the item must do two things in order: clear the rail's target and menu, then open
    // the history sheet on the window. Both have happened when choose() returns.
    frame->card()->choose(*history);
    EXPECT_FALSE(sidebar->actionTarget()) << "the sheet closes first";
    EXPECT_FALSE(sidebar->actionHeaderMenu());
    ASSERT_TRUE(sheets().historySheet());
    // Closed again so that the history sheet does not stand over the window while the next
    // requests are posted.
    sheets().historySheet()->reject();

    // A bare target (no header menu) still opens the sheet; a post of anything
    // else is no request.
    const SessionAccessTarget other{MachineID("server"), CLIKind("claude"), "orch-7d41c2a9b3e5", "Release"};
    context->notifications().post(SessionActionsRequest::notificationName(), QVariant::fromValue(other));
    ASSERT_TRUE(sidebar->actionTarget());
    EXPECT_EQ(sidebar->actionTarget()->id(), other.id());
    EXPECT_FALSE(sidebar->actionHeaderMenu());
    // The earlier target is cleared first. Otherwise the checks after the next post could not tell
    // a refused request from one that was left over.
    sidebar->setActionTarget(std::nullopt);
    // Both halves have the wrong type: a string that merely looks like a session key, and a number
    // in place of the header menu. Neither may open a sheet.
    context->notifications().post(SessionActionsRequest::notificationName(), QVariant(QStringLiteral("server|claude|x")),
                                  {{SessionActionsRequest::headerMenuKey(), QVariant(42)}});
    EXPECT_FALSE(sidebar->actionTarget());
    EXPECT_FALSE(sidebar->presentedSheet());

    // A closed window leaves no toggle behind for later headers.
    window.reset();
    // The slot belongs to the context, which lives on after the window. If the window left its
    // function there, a later header could call into a destroyed object.
    EXPECT_FALSE(context->railToggle().toggle());
}

TEST_F(MainWindowDesktop, AConversationTabHasTheSessionHeaderToo)
{
    MainWindowContent& content = open();
    // The same session as in the terminal header test, this time as a conversation tab, so
    // differences in the menu context come from the kind of tab.
    const SessionAccessTarget backup = access("server", "claude", test::demoBackupID, "Fix the nightly backup job");
    const SelectedTerminal chat = SelectedTerminal::conversation(backup);
    state().setSelected(chat);
    auto* header = content.detail()->surface(chat)->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->shell()->titleButton()->subtitle(), QStringLiteral("Home server \u00B7 Claude Code"));
    EXPECT_TRUE(content.detail()->surface(chat)->findChild<MacSessionConversationView*>());
    // The conversation shows its history itself: the header offers no reader there.
    EXPECT_FALSE(header->menuContext().hasHistory);
    EXPECT_FALSE(header->menuContext().inTerminal);
}

// ---- Tabs -----------------------------------------------------------------------------------

TEST_F(MainWindowDesktop, OneMountedSurfacePerSessionAndHiddenConversationsAreInactive)
{
    // Follows one conversation through being selected, hidden, reselected, minimised and closed.
    // Visibility, the hold in the shared registry and the running store are checked separately,
    // because a kept widget must not keep its stream open.
    MainWindowContent& content = open();
    SessionDetailArea* detail = content.detail();
    const SessionAccessTarget backup = access("server", "claude", test::demoBackupID, "Fix the nightly backup job");
    const SelectedTerminal chat = SelectedTerminal::conversation(backup);
    state().setSelected(chat);
    auto* view = detail->surface(chat)->findChild<MacSessionConversationView*>();
    ASSERT_TRUE(view);
    SessionConversationSurface* transcript = view->surface();
    ASSERT_TRUE(transcript && transcript->store());
    EXPECT_TRUE(transcript->isVisible());
    // The registry identifies a conversation by machine, CLI and id without the title, so the key
    // is built from those three.
    const SessionConversationTarget key{"server", "claude", test::demoBackupID};
    ASSERT_TRUE(test::waitUntil([&] { return SessionConversationWorkspaceRegistry::shared().activeHolderCount(key) == 1; }));
    // The activation key joins the conversation's key with its active state, so hiding the tab
    // changes ":true" to ":false" without changing the conversation.
    EXPECT_EQ(transcript->activationKey(), key.workspaceKey() + ":true");
    EXPECT_TRUE(transcript->store()->isStarted());
    // One transcript in the window: the tab's surface, nothing beside it.
    EXPECT_EQ(window->findChildren<SessionConversationSurface*>().size(), 1);

    // A second session's tab: the conversation is hidden, inactive and kept.
    const SelectedTerminal tail = SelectedTerminal::viewOnly(access("server", "claude", "orch-7d41c2a9b3e5", "Release"));
    state().setSelected(tail);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(detail->context(chat)->conversationTabActive());
    EXPECT_FALSE(detail->context(chat)->chatTranscriptShown());
    EXPECT_FALSE(detail->context(chat)->workingSurfaceVisible());
    // Checked without a wait: the hold is released while the other tab is being selected, not at
    // some later event.
    EXPECT_EQ(SessionConversationWorkspaceRegistry::shared().activeHolderCount(key), 0);
    EXPECT_EQ(transcript->activationKey(), key.workspaceKey() + ":false");
    EXPECT_FALSE(transcript->isHolding());
    EXPECT_FALSE(transcript->store()->isStarted());
    EXPECT_TRUE(detail->context(tail)->workingSurfaceVisible());
    // Hiding does not unmount. Both surfaces are still there, which is what allows the same
    // widgets to return below.
    EXPECT_EQ(detail->mountedCount(), 2);

    // Reselecting shows the same widget again, built once, its store running again.
    const int builds = detail->buildCount();
    // The pointer comparisons and the unchanged build count show that the surface was reused. A
    // rebuild would lose state kept in the widget, such as the scroll position.
    state().setSelected(chat);
    EXPECT_EQ(detail->surface(chat)->findChild<MacSessionConversationView*>(), view);
    EXPECT_EQ(view->surface(), transcript);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(detail->buildCount(), builds);
    EXPECT_EQ(SessionConversationWorkspaceRegistry::shared().activeHolderCount(key), 1);
    ASSERT_TRUE(test::waitUntil([&] { return transcript->store()->isStarted(); }));

    // The tab's context rules, also while its widget still shows.
    detail->context(chat)->set(false, false, false);
    EXPECT_TRUE(transcript->isVisible());
    EXPECT_FALSE(transcript->isHolding());
    EXPECT_EQ(SessionConversationWorkspaceRegistry::shared().activeHolderCount(key), 0);
    EXPECT_FALSE(transcript->store()->isStarted());
    detail->context(chat)->set(true, true, true);
    EXPECT_TRUE(transcript->isHolding());
    EXPECT_EQ(SessionConversationWorkspaceRegistry::shared().activeHolderCount(key), 1);

    // A minimised window keeps the tab in front but pauses its animations and
    // closes the stream until the window comes back.
    window->showMinimized();
    // Delivers the window's state change before the flags are read.
    QCoreApplication::processEvents();
    // Being the selected tab and being visible to the user are two facts: minimising changes the
    // second and leaves the first.
    EXPECT_TRUE(detail->context(chat)->conversationTabActive());
    EXPECT_FALSE(detail->context(chat)->workingSurfaceVisible());
    EXPECT_FALSE(transcript->isHolding());
    EXPECT_EQ(SessionConversationWorkspaceRegistry::shared().activeHolderCount(key), 0);
    window->showNormal();
    // The window is shown and also activated before the hold is awaited, since showing a window
    // does not by itself make it active.
    window->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::waitUntil([&] { return SessionConversationWorkspaceRegistry::shared().activeHolderCount(key) == 1; }));

    // A conversation of a session whose local terminal is open takes its place.
    const SelectedTerminal terminal = SelectedTerminal::local(localSession("claude-l1"));
    state().setSelected(terminal);
    const SelectedTerminal localChat = SelectedTerminal::conversation(access("mac", "claude", "l1"));
    state().setSelected(localChat);
    // This local list hides the fixture's open() for the rest of the test.
    QStringList open;
    for (const SelectedTerminal& tab : state().openTabs()) open.append(tab.id());
    EXPECT_EQ(open, QStringList({chat.id(), tail.id(), localChat.id()}));
    EXPECT_EQ(detail->surface(terminal), nullptr);

    // The tail's close shows the empty state, keeps the tabs and drops the surfaces.
    state().setSelected(tail);
    // Closing the tail clears the selection, not the tab list: three tabs remain while the mounted
    // surfaces drop to none.
    QTest::mouseClick(detail->surface(tail)->findChild<QPushButton*>("tail-close"), Qt::LeftButton);
    EXPECT_FALSE(state().selected());
    EXPECT_EQ(state().openTabs().size(), 3);
    EXPECT_TRUE(window->findChild<QLabel*>("no-session-selected")->isVisible());
    EXPECT_EQ(detail->mountedCount(), 0);
    EXPECT_EQ(SessionConversationWorkspaceRegistry::shared().activeHolderCount(key), 0);
}

TEST_F(MainWindowDesktop, ClosingASessionsTabsThroughTheWindow)
{
    open();
    // Three sessions with one tab each. The last selection goes back to s, so the tab that gets
    // closed is the selected one and a successor has to be found.
    const SelectedTerminal a = SelectedTerminal::viewOnly(access("server", "claude", "a"));
    const SelectedTerminal s = SelectedTerminal::viewOnly(access("server", "codex", "s"));
    const SelectedTerminal b = SelectedTerminal::viewOnly(access("server", "claude", "b"));
    state().setSelected(a);
    state().setSelected(s);
    state().setSelected(b);
    state().setSelected(s);
    // The key joins machine, CLI and id with bars, and the tabs belonging to that session are
    // removed by it.
    state().closeTabs({"server|codex|s"});
    ASSERT_EQ(state().openTabs().size(), 2);
    EXPECT_EQ(state().openTabs()[0].id(), a.id());
    // b is both the tab after s and the one selected before it, so either way of choosing a
    // successor leads here.
    EXPECT_EQ(state().selected()->id(), b.id());
    EXPECT_EQ(window->content()->detail()->mountedCount(), 2);
}

// ---- Kill -----------------------------------------------------------------------------------

TEST_F(MainWindowDesktop, KillAsksFirstThenClosesTheSessionsTabs)
{
    MainWindowContent& content = open();
    // Records the hub's posts from now on. They may include notifications unrelated to the kill,
    // so the list is searched later instead of counted.
    QSignalSpy ended(&context->notifications(), &NotificationHub::posted);
    const SessionAccessTarget backup = access("server", "claude", test::demoBackupID, "Fix the nightly backup job");
    const SelectedTerminal other = SelectedTerminal::viewOnly(access("server", "claude", "orch-7d41c2a9b3e5"));
    state().setSelected(other);
    // Two selections for the same session in different forms. Ending the session must remove what
    // it has open and leave the unrelated tab, whichever form is current.
    state().setSelected(SelectedTerminal::conversation(backup));
    state().setSelected(SelectedTerminal::viewOnly(backup));

    kills().requestKill(backup);
    QMessageBox* dialog = box("kill-confirmation");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text().toStdString(), "Kill \u201CFix the nightly backup job\u201D on Home server?");
    EXPECT_EQ(dialog->informativeText(), "This ends only the running process. Resumable history and titles are preserved.");
    EXPECT_EQ(buttons(dialog), QStringList({"Cancel", "Kill session"}));
    snapshot("main-window-kill-confirmation");
    click(dialog, "kill-confirm");
    // The pending request is gone as soon as the dialog is answered, before the server has
    // replied.
    EXPECT_FALSE(content.state().pendingKill());

    // The notice depends on the server's answer, so it has to be waited for; once it shows, the
    // tabs have been closed as well.
    ASSERT_TRUE(test::waitUntil([&] { return box("session-notice") != nullptr; }));
    QMessageBox* notice = box("session-notice");
    EXPECT_EQ(notice->text(), "Session ended");
    EXPECT_EQ(notice->informativeText(), "The running process ended. Resumable history and titles were preserved.");
    ASSERT_EQ(state().openTabs().size(), 1);
    EXPECT_EQ(state().selected()->id(), other.id());
    EXPECT_EQ(server().requestsTo("/api/home/kill").size(), 1);
    bool posted = false;
    for (const QList<QVariant>& args : ended)
        posted = posted || (args[0].toString() == "TolvaneSessionEnded" && args[1].value<SessionAccessTarget>() == backup);
    EXPECT_TRUE(posted);
    click(notice, "notice-ok");
    EXPECT_FALSE(state().sessionNotice());

    // Cancel sends nothing.
    kills().requestKill(backup);
    // The request count is still 1 after this, so the question alone does not reach the server;
    // that takes the confirmation.
    click(box("kill-confirmation"), "kill-cancel");
    EXPECT_FALSE(state().pendingKill());
    EXPECT_EQ(server().requestsTo("/api/home/kill").size(), 1);
}

TEST_F(MainWindowDesktop, AFailedKillKeepsTheTabsAndAnOverlappingKillSendsNothing)
{
    open();
    const SessionAccessTarget target = access("server", "claude", test::demoBackupID, "Fix the nightly backup job");
    state().setSelected(SelectedTerminal::viewOnly(target));
    // The 200 ms delay holds the first kill open long enough for the second call to meet it. The
    // 409 then makes that first kill fail.
    server().script("POST", "/api/home/kill",
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "The session is not running."}}, 409)
                        .withDelay(200));
    Log::Capture log;
    // Both calls are made before either task is waited for, so they overlap. The single request
    // counted below shows that the second was turned away locally.
    auto first = kills().kill(target);
    auto second = kills().kill(target); // refused while the first runs
    test::runTask(std::move(second));
    test::runTask(std::move(first));
    EXPECT_EQ(server().requestsTo("/api/home/kill").size(), 1);
    ASSERT_TRUE(state().sessionNotice());
    EXPECT_EQ(state().sessionNotice()->title, "Kill session failed");
    EXPECT_TRUE(state().sessionNotice()->message.contains("not running")) << state().sessionNotice()->message.toStdString();
    EXPECT_TRUE(log.contains("kill session failed: "));
    EXPECT_EQ(state().openTabs().size(), 1);
    // A failed kill must leave the session reachable: its tab stays open and selected. The running
    // flag is lowered as well, because a flag left up would block the next attempt.
    EXPECT_EQ(state().selected()->id(), SelectedTerminal::viewOnly(target).id());
    EXPECT_FALSE(state().isKilling());
}

// ---- Conversation tab -------------------------------------------------------------------------

TEST_F(MainWindowDesktop, TheConversationTabShowsAndSendsTheDemoConversation)
{
    MainWindowContent& content = open();
    const SelectedTerminal chat = SelectedTerminal::conversation(access("server", "claude", test::demoBackupID, "Fix the nightly backup job"));
    state().setSelected(chat);
    auto* view = content.detail()->surface(chat)->findChild<MacSessionConversationView*>();
    ASSERT_TRUE(view && view->store());
    SessionConversationSurface* transcript = view->surface();
    ChatTranscriptModel* rows = transcript->model();
    // Waits for both the end of the history and the row of its last message, since the model may
    // be filled after the store has caught up.
    ASSERT_TRUE(test::waitUntil([&] { return transcript->store()->hasCaughtUpHistory() && rows->indexOf("bk-007") >= 0; }));
    // The demo transcript as rows: messages, the tool line and answers; routine receipts draw nothing.
    for (const char* id : {"bk-001", "bk-004", "bk-005", "bk-007"}) EXPECT_GE(rows->indexOf(id), 0) << id;
    // A negative index means that the event has no row, although it is part of the history.
    EXPECT_LT(rows->indexOf("bk-002"), 0);
    EXPECT_LT(rows->indexOf("bk-006"), 0);
    // Runs the layout now, so that widgetFor() can find the last message's widget without waiting
    // for a layout event.
    transcript->scrollView()->layoutNow();
    EXPECT_TRUE(transcript->scrollView()->isVisible());
    EXPECT_NE(transcript->scrollView()->widgetFor("bk-007"), nullptr);
    EXPECT_TRUE(transcript->scrollView()->follows());
    // The composer card sits in the dock in the plain field's place, under the
    // transcript's last visible row (the transcript scrolls its rows clear of
    // the dock's inset).
    MacComposerCard* composer = view->composer();
    ASSERT_TRUE(composer);
    MacAttachmentTextView* field = composer->textView();
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(view->sendField(), nullptr);
    EXPECT_EQ(view->dock()->composerCard(), composer);
    // The lower edge of the visible transcript in the view's coordinates: the transcript's bottom
    // less the part covered by the dock. With a bottom at 700 and an inset of 120 the edge is 580,
    // and the field has to begin below that.
    const int visibleEnd = transcript->mapTo(view, QPoint(0, transcript->height())).y() - view->dockLayout()->inset();
    EXPECT_GT(field->mapTo(view, QPoint(0, 0)).y(), visibleEnd);
    ASSERT_TRUE(test::waitUntil([&] { return composer->controller()->slashCatalog().has_value(); }));
    snapshot("main-window-conversation");

    // The sent message: an outbox bubble in the transcript first, then the acknowledged rows.
    const auto outboxRows = [&] {
        QStringList ids;
        for (const ChatTranscriptRow& row : rows->rows())
            if (row.id.startsWith("outbox-")) ids.append(row.id);
        return ids;
    };
    QStringList bubbles;
    // The bubble may come and go between two polls, so it is recorded at the moment rows are
    // inserted. Ids are stored once each, so a row inserted again does not raise the count.
    const QMetaObject::Connection watch = QObject::connect(rows, &QAbstractItemModel::rowsInserted, view, [&] {
        for (const QString& id : outboxRows())
            if (!bubbles.contains(id)) bubbles.append(id);
    });
    QTest::keyClicks(field, "ship the fix");
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return field->toPlainText().isEmpty(); }));
    QString acknowledged;
    // Success needs both halves at once: the acknowledged row with the sent text is present and
    // the outbox row is gone. Checking just the first would accept a message shown twice.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const ChatTranscriptRow& row : rows->rows())
            if (row.id.startsWith("u-") && row.row && row.row->event.content == "ship the fix") acknowledged = row.id;
        return !acknowledged.isEmpty() && outboxRows().isEmpty();
    }));
    QObject::disconnect(watch);
    EXPECT_EQ(bubbles.size(), 1); // the outbox bubble showed first, then gave way
    // The bubble belongs to the transcript model. It must not enter the store's events, which
    // stand for the conversation itself.
    for (const SessionConversationEvent& e : view->store()->events()) EXPECT_FALSE(e.eventID.startsWith("outbox-")) << e.eventID.toStdString();
    EXPECT_EQ(server().requestsTo("/api/home/chat/send").size(), 1);
    EXPECT_TRUE(view->noticeLine()->text().isEmpty()) << view->noticeLine()->text().toStdString();

    // A slash command goes to the session's terminal, not to the conversation:
    // its tab takes the conversation's place once the key press is over.
    QSignalSpy terminalInput(view, &MacSessionConversationView::terminalInput);
    // Becomes null when the view is destroyed. After the terminal tab has taken over, view and its
    // child widgets must not be used, so the remaining checks go through this pointer, the state
    // and the server.
    QPointer<MacSessionConversationView> alive(view);
    QTest::keyClicks(field, "/compact");
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return terminalInput.count() == 1; }));
    // The command goes out with a carriage return, which acts as the Enter key in a terminal.
    EXPECT_EQ(terminalInput.first().at(0).toString(), "/compact\r");
    const SelectedTerminal remote = SelectedTerminal::remote(RemoteTarget{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Fix the nightly backup job"});
    // The remote tab carries the same machine, CLI and id as the conversation, so it replaces that
    // tab and does not open beside it.
    ASSERT_TRUE(test::waitUntil([&] { return state().selected() && state().selected()->id() == remote.id(); }));
    EXPECT_FALSE(alive); // replaced in place
    EXPECT_EQ(server().requestsTo("/api/home/chat/send").size(), 1);
}

TEST_F(MainWindowDesktop, TheComposerSendsPastesExpandsAndTypesInteractiveCommandsIntoTheTerminal)
{
    MainWindowContent& content = open();
    const SelectedTerminal chat = SelectedTerminal::conversation(access("server", "claude", test::demoBackupID, "Fix the nightly backup job"));
    state().setSelected(chat);
    auto* view = content.detail()->surface(chat)->findChild<MacSessionConversationView*>();
    ASSERT_TRUE(view && view->composer());
    MacComposerCard* composer = view->composer();
    MacComposerController* controller = composer->controller();
    MacAttachmentTextView* field = composer->textView();
    // The composer needs the command list for its palette, and the store has to be up to date
    // before sends are observed.
    ASSERT_TRUE(test::waitUntil([&] { return controller->slashCatalog().has_value() && view->store()->hasCaughtUpHistory(); }));
    // Later checks compare with this number, so they do not depend on what was sent before.
    const qsizetype sendsBefore = server().requestsTo("/api/home/chat/send").size();

    // A pasted screenshot uploads and goes with the message.
    QSignalSpy uploads(controller, &MacComposerController::uploadsStarted);
    QImage shot(16, 10, QImage::Format_RGB32);
    shot.fill(Qt::blue);
    auto* clip = new QMimeData;
    clip->setImageData(shot);
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(clip);
    field->setFocus();
    field->paste();
    // The upload begins inside paste(); the attachment itself appears later, after the server has
    // answered.
    ASSERT_EQ(uploads.count(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return controller->attachments()->attachments().size() == 1; }));
    // Kept from the composer so that the request body can be compared with the id the upload
    // really received.
    const QString attachmentID = controller->attachments()->attachments().first().attachmentId;
    QTest::keyClicks(field, "hello");
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/chat/send").size() == sendsBefore + 1; }));
    const QJsonObject body = server().requestsTo("/api/home/chat/send").last().json().toObject();
    EXPECT_EQ(body.value("text").toString(), "hello");
    EXPECT_EQ(body.value("attachmentIds").toArray().first().toString(), attachmentID);
    // The empty field alone would not be enough, as it can be cleared while the store is still
    // sending.
    ASSERT_TRUE(test::waitUntil([&] { return field->toPlainText().isEmpty() && !view->store()->isSending(); }));
    // The send succeeded: nothing is left to check before sending again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(composer->draftLine()->isVisible()) << composer->draftLine()->text().toStdString();
    // A warning about the draft could be raised by a timer, so a further second passes on the
    // manual clock before the line is checked again.
    clock.advance(1000);
    EXPECT_FALSE(composer->draftLine()->isVisible());

    // Expanded, the card takes the dock; a send returns it to fit.
    controller->snap(0, -700);
    ASSERT_EQ(controller->composerSize(), ComposerSizeState::expanded);
    QCoreApplication::processEvents();
    // Three conditions together: the card takes over a third of the view, ends inside it, and has
    // the height the controller reports. That height is optional and fractional, so it is tested
    // for presence and rounded before the comparison.
    ASSERT_TRUE(test::waitUntil([&] {
        const QRect card(composer->cardFrame()->mapTo(view, QPoint(0, 0)), composer->cardFrame()->size());
        return card.height() > view->height() / 3 && card.bottom() < view->height() && controller->displayedCardHeight() &&
               card.height() == int(std::lround(*controller->displayedCardHeight()));
    })) << composer->cardFrame()->height() << " of " << view->height();
    snapshot("main-window-composer-expanded");
    // The field is empty at this point, so this key press adds no message: the send count at the
    // end is still sendsBefore + 1. The card returns to its fitted size all the same.
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(controller->composerSize(), ComposerSizeState::fit);
    // Back in fit the field is one line tall again, inside the tab.
    ASSERT_TRUE(test::waitUntil([&] { return field->height() >= 30 && field->height() < 100; }))
        << field->height() << " card " << composer->cardFrame()->height();

    // An interactive command is typed into the terminal: no chat post, no outbox entry.
    QSignalSpy terminalInput(view, &MacSessionConversationView::terminalInput);
    // Taken before the command is typed, so an entry made for it by mistake would show as a
    // difference.
    const qsizetype outboxBefore = controller->drafts()->outbox().size();
    QTest::keyClicks(field, "/cl");
    ASSERT_TRUE(composer->palette()->isVisible());
    EXPECT_FALSE(composer->draftLine()->isVisible());
    // Return without Ctrl belongs to the palette here: it completes "/cl" to "/clear" and sends
    // nothing. The Ctrl+Return that follows submits the command.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->toPlainText(), "/clear");
    snapshot("main-window-composer-palette");
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return terminalInput.count() == 1; }));
    EXPECT_EQ(terminalInput.first().at(0).toString(), "/clear\r");
    EXPECT_EQ(controller->drafts()->outbox().size(), outboxBefore);
    // The one additional request is the "hello" message. The command must not have been posted to
    // the chat as well.
    EXPECT_EQ(server().requestsTo("/api/home/chat/send").size(), sendsBefore + 1);
}

// ---- Terminals on a private tmux server -------------------------------------------------------

TEST_F(MainWindowDesktop, ASlashCommandReachesTmuxBeforeItsTabIsSelected)
{
    if (!hasTmux()) GTEST_SKIP() << "tmux is not installed";
    MainWindowContent& content = open();
    // The targets below name "workstation". They lead to local tmux sessions just as long as that
    // is this computer's id.
    ASSERT_EQ(MachineRegistrySnapshot::thisMachineID(), MachineID("workstation"));
    newTmuxSession("claude-slash1");
    refreshTmux();
    const SessionAccessTarget target = access("workstation", "claude", "slash1", "Slash");
    state().setSelected(SelectedTerminal::conversation(target));
    // Connected after the conversation was selected, so the count covers the change made by
    // openTerminal() alone.
    QSignalSpy selections(&state(), &MainWindowTabState::selectedChanged);
    std::optional<QString> screenAtSelection;
    // Captures the pane inside the signal handler, at the moment the tab changes. Looking
    // afterwards could not show whether the text arrived before the selection or after it. Later
    // signals do not overwrite the first capture.
    const QMetaObject::Connection watch = QObject::connect(&state(), &MainWindowTabState::selectedChanged, &content, [&] {
        if (!screenAtSelection) screenAtSelection = capture("claude-slash1");
    });
    // The text contains a command substitution, a semicolon and quotes. It has to reach the pane
    // character for character, without a shell interpreting it on the way.
    content.openTerminal(target, QString("/compact $(x); 'q'\r"));
    const bool selectedOnce = test::waitUntil([&] { return selections.count() == 1; });
    // The handler writes to a local variable, so it is disconnected before an ASSERT can leave the
    // test. That is why the result of the wait is stored first.
    QObject::disconnect(watch);
    ASSERT_TRUE(selectedOnce);
    ASSERT_TRUE(screenAtSelection);
    EXPECT_TRUE(screenAtSelection->contains("/compact $(x); 'q'")) << screenAtSelection->toStdString();
    ASSERT_TRUE(state().selected()->isLocal());
    EXPECT_EQ(std::get<LocalSession>(state().selected()->payload()).name, "claude-slash1");

    // A session tmux does not have: the notice, and the tab stays.
    Log::Capture log;
    // tmux has no "claude-nobody", so delivery fails. Selecting the terminal tab depends on
    // delivery, and the conversation therefore stays in front.
    const SessionAccessTarget missing = access("workstation", "claude", "nobody", "Missing");
    state().setSelected(SelectedTerminal::conversation(missing));
    content.openTerminal(missing, QString("/status\r"));
    ASSERT_TRUE(test::waitUntil([&] { return state().sessionNotice().has_value(); }));
    EXPECT_EQ(state().sessionNotice()->title, "Command not delivered");
    EXPECT_FALSE(state().sessionNotice()->message.isEmpty());
    EXPECT_TRUE(log.contains("slash command not delivered to claude-nobody: "));
    EXPECT_EQ(state().selected()->id(), SelectedTerminal::conversation(missing).id());

    // A CLI without a terminal surface.
    const SessionAccessTarget headless = access("server", "openrouter", "or-1", "Headless");
    state().setSelected(SelectedTerminal::conversation(headless));
    content.openTerminal(headless, QString("/x\r"));
    // Read without waiting, because the missing terminal is known before a command would be run.
    // The new title also replaces the notice of the previous step.
    EXPECT_EQ(state().sessionNotice()->title, "Terminal unavailable");
    EXPECT_EQ(state().sessionNotice()->message, "This session has no terminal surface to open.");
}

TEST_F(MainWindowDesktop, ARemoteTabConnectsResizesAndTypesPendingInputOnceOpen)
{
    MainWindowContent& content = open();
    const SessionAccessTarget target = access("studio-mac", "claude", "s-xcode-cloud", "Set up the Xcode Cloud workflow");
    state().setSelected(SelectedTerminal::conversation(target));
    // The pending input is cleared once it has been typed, so its first value is caught in the
    // handler while it is still set.
    std::optional<MacPendingTerminalInput> handed;
    const QMetaObject::Connection watch = QObject::connect(&state(), &MainWindowTabState::pendingTerminalInputChanged, &content, [&] {
        if (!handed) handed = state().pendingTerminalInput();
    });
    content.openTerminal(target, QString("/cost\r"));
    QObject::disconnect(watch);
    ASSERT_TRUE(handed);
    // This id joins machine, CLI and id with slashes, unlike the bars in session keys. It ties the
    // text to one terminal, so that another one does not type it.
    EXPECT_EQ(handed->destinationID, "studio-mac/claude/s-xcode-cloud");
    EXPECT_EQ(handed->text, "/cost\r");
    ASSERT_TRUE(state().selected()->isRemote());
    auto* view = content.detail()->surface(*state().selected())->findChild<RemoteTerminalView*>();
    ASSERT_TRUE(view);
    // Looks up the newest connection on each call and gives an empty list while there is none, so
    // it can be polled from before the terminal connects.
    const auto frames = [&] { return ttyd->peers().isEmpty() ? QList<QByteArray>{} : ttyd->peers().last()->binaryMessages; };
    // In ttyd's protocol the first byte of a binary message is its command, and "0" means input.
    // The frame is therefore a zero followed by the typed text.
    ASSERT_TRUE(test::waitUntil([&] { return frames().contains("0/cost\r"); }));
    // The input must be typed once. A second frame would run the command twice in the session.
    EXPECT_EQ(frames().count("0/cost\r"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !state().pendingTerminalInput(); }));
    const QStringList texts = ttyd->peers().last()->textMessages;
    ASSERT_FALSE(texts.isEmpty());
    // ttyd expects a JSON text message with the token as the greeting of a connection, so it has
    // to be the first one.
    EXPECT_TRUE(texts.first().contains("\"AuthToken\":\"T\""));

    // The window grows: the new size reaches the remote terminal.
    const int before = view->terminal()->columns();
    window->resize(1700, 900);
    // The terminal recomputes its size in frames driven by the manual clock, so each round of the
    // wait advances the clock by one frame.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(TerminalView::frameIntervalMs);
        return view->terminal()->columns() > before;
    }));
    // "1" is ttyd's resize command. Only the start of the message is compared: with 150 columns it
    // would begin with 1{"columns":150, and the rows that follow are left open.
    const QByteArray resize = "1{\"columns\":" + QByteArray::number(view->terminal()->columns());
    ASSERT_TRUE(test::waitUntil([&] {
        for (const QByteArray& f : frames())
            if (f.startsWith(resize)) return true;
        return false;
    }));

    // The attachment bar types a plain message without asking the server.
    MacTerminalAttachments* bar = view->attachments();
    ASSERT_TRUE(bar);
    QTest::keyClicks(bar->messageField(), "run the tests");
    QSignalSpy finished(bar, &MacTerminalAttachments::sendFinished);
    QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    // The message is typed as a bracketed paste: the opening marker, a space, the text, the
    // closing marker, and then a carriage return outside the paste to submit it.
    ASSERT_TRUE(test::waitUntil([&] { return frames().contains("0\x1b[200~ run the tests\x1b[201~\r"); }));
    EXPECT_EQ(server().hitCount("/api/home/chat/attachment-input"), 0);
    snapshot("main-window-remote-terminal");

    // A server text with a control character types nothing: "Not confirmed…".
    QTemporaryDir files;
    QFile file(files.path() + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some notes\n");
    file.close();
    // With a file attached, the text to type comes from the server's answer and no longer from the
    // message field alone.
    bar->handleItems(MacTerminalAttachments::itemsFromFiles({file.fileName()}));
    ASSERT_TRUE(test::waitUntil([&] { return bar->store().attachments().size() == 1 && bar->store().uploads().isEmpty(); }))
        << bar->store().error().value_or("-").toStdString();
    // The earlier message left a paste marker among the frames, so the search below begins after
    // them.
    const qsizetype typedBefore = frames().size();
    // The answer is well formed and names the right session, but its text ends in a bell
    // character. Typed into a terminal, control characters can act as commands, so the whole text
    // has to be refused.
    server().script("POST", "/api/home/chat/attachment-input",
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "studio-mac"}, {"cli", "claude"},
                                                           {"id", "s-xcode-cloud"}, {"text", "ref\u0007"}}));
    bar->send();
    // The spy still holds the first message, so the second send brings the count to 2.
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(bar->store().notice(), TerminalAttachmentStore::noticeNotConfirmed);
    EXPECT_TRUE(bar->store().notice().value_or("").startsWith("Not confirmed"));
    // Other frames, such as a resize, may arrive in the meantime. The test therefore looks for a
    // paste marker and does not demand that no frame was added.
    for (qsizetype i = typedBefore; i < frames().size(); ++i) EXPECT_FALSE(frames()[i].contains("\x1b[200~")) << i;
}

TEST_F(MainWindowDesktop, ARemoteTerminalShowsTheSelectionHintAndOpensWebLinksOnCtrlClick)
{
    MainWindowContent& content = open();
    const SessionAccessTarget target = access("studio-mac", "claude", "s-xcode-cloud", "Set up the Xcode Cloud workflow");
    state().setSelected(SelectedTerminal::conversation(target));
    // Without pending input the tab just connects, and nothing is typed that could disturb the
    // screen used below.
    content.openTerminal(target, std::nullopt);
    ASSERT_TRUE(state().selected()->isRemote());
    auto* view = content.detail()->surface(*state().selected())->findChild<RemoteTerminalView*>();
    ASSERT_TRUE(view);
    TerminalView* terminal = view->terminal();
    QLabel* hint = terminal->selectionHintLabel();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().startsWith("Shift-drag selects"));
    EXPECT_TRUE(terminal->rect().contains(hint->geometry()));

    // Output can be sent only to a connected terminal, so the connection is awaited first.
    ASSERT_TRUE(test::waitUntil([&] {
        return view->client()->status().kind == RemoteTerminalClient::Status::Kind::connected;
    }));
    // The first two sequences move the cursor home and clear the screen, which fixes the columns:
    // "docs: " fills 0 to 5, "the guide" 6 to 14, a space and "local: " 15 to 22, and "passwd" 23
    // to 28. Columns 8 and 9 below are thus on the web link and column 25 is on the file link.
    ttyd->sendOutput("\x1b[H\x1b[2Jdocs: \x1b]8;;https://example.com/guide\x1b\\the guide\x1b]8;;\x1b\\ "
                     "local: \x1b]8;;file:///etc/passwd\x1b\\passwd\x1b]8;;\x1b\\");
    // Frames are drawn on the manual clock, so it is advanced until the first line shows both
    // links.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(TerminalView::frameIntervalMs);
        const TerminalFramePtr& frame = terminal->shownFrame();
        return frame && !frame->lines.empty() && frame->lines[0]->links.size() == 2;
    }));
    // The middle of a cell in the first row. With cells 10 pixels wide, column 8 gives x = 85.
    const auto cell = [&](int column) {
        return QPointF((column + 0.5) * terminal->cellSize().width(), 0.5 * terminal->cellSize().height());
    };
    // A move with no button held, which counts as hovering and not as a selection drag.
    QMouseEvent hover(QEvent::MouseMove, cell(8), terminal->mapToGlobal(cell(8)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(terminal, &hover);
    EXPECT_EQ(terminal->hoveredLink(), "https://example.com/guide");
    EXPECT_TRUE(terminal->toolTip().contains("https://example.com/guide"));

    QTest::mouseClick(terminal, Qt::LeftButton, Qt::ControlModifier, cell(8).toPoint());
    // The opener is a fake that records addresses, so no browser is started and the exact address
    // can be compared.
    ASSERT_EQ(fake.urlOpener->opened.size(), 1);
    EXPECT_EQ(fake.urlOpener->opened.first(), QUrl("https://example.com/guide"));
    // A file link is shown but never opened; a plain click opens nothing.
    QTest::mouseClick(terminal, Qt::LeftButton, Qt::ControlModifier, cell(25).toPoint());
    QTest::mouseClick(terminal, Qt::LeftButton, Qt::NoModifier, cell(9).toPoint());
    EXPECT_EQ(fake.urlOpener->opened.size(), 1);
}

// An endpoints file someone else could have swapped (here a symbolic link to
// a file naming the terminal) is refused: the remote tab says why, naming the
// file, and the terminal's credentials go nowhere.
TEST_F(MainWindowDesktop, ARemoteTabRefusesAnEndpointsFileOthersCouldHaveSwapped)
{
    const QString endpoints = launchers.path() + "/fleet-terminals.json";
    // SetUp has already written a valid file. Moving it aside and linking to it leaves the
    // contents readable, so the link itself is the one reason to refuse. This happens before
    // open(), so the terminal does not find the plain file first.
    ASSERT_TRUE(QFile::rename(endpoints, endpoints + ".elsewhere"));
    ASSERT_TRUE(QFile::link(endpoints + ".elsewhere", endpoints));
    MainWindowContent& content = open();
    const SessionAccessTarget target = access("studio-mac", "claude", "s-xcode-cloud", "Set up the Xcode Cloud workflow");
    state().setSelected(SelectedTerminal::conversation(target));
    content.openTerminal(target, std::nullopt);
    ASSERT_TRUE(state().selected() && state().selected()->isRemote());
    auto* view = content.detail()->surface(*state().selected())->findChild<RemoteTerminalView*>();
    ASSERT_TRUE(view);
    // The expected text includes the full path, which tells the user which file to replace.
    const QString shown = "Disconnected: Refused " + endpoints + ": it is a symbolic link.";
    ASSERT_TRUE(test::waitUntil([&] { return view->statusCapsule()->text() == shown; }))
        << view->statusCapsule()->text().toStdString();
    EXPECT_TRUE(view->statusCapsule()->isVisible());
    EXPECT_EQ(ttyd->server().hitCount("/token"), 0);
    EXPECT_TRUE(ttyd->peers().isEmpty());
}

TEST_F(MainWindowDesktop, AttachEndedShowsOnItsSelectedLocalTabForEightSecondsExceptAfterAFleetKill)
{
    if (!hasTmux()) GTEST_SKIP() << "tmux is not installed";
    MainWindowContent& content = open();
    newTmuxSession("claude-ends1");
    // The title is registered with the listener before the refresh, because the notice takes it
    // from the session list.
    listener->setTitle("claude-ends1", "build server");
    refreshTmux();
    const SelectedTerminal tab = SelectedTerminal::local(localSession("claude-ends1"));
    state().setSelected(tab);
    auto* workspace = content.detail()->surface(tab)->findChild<LocalTerminalWorkspace*>();
    ASSERT_TRUE(workspace);
    // The session must be attached before it is killed; otherwise there would be no attach that
    // could end.
    ASSERT_TRUE(test::waitUntil([&] { return workspace->bridge().canInsert(); }));

    // Ended elsewhere: the notice with the session's title, on this tab only.
    tmux({"kill-session", "-t", "=claude-ends1"});
    ASSERT_TRUE(test::waitUntil([&] { return store().attachError().has_value(); }));
    EXPECT_TRUE(store().attachError()->startsWith("Attach ended")) << store().attachError()->toStdString();
    EXPECT_TRUE(store().attachError()->endsWith(" \u2014 build server")) << store().attachError()->toStdString();
    EXPECT_TRUE(attachNotice().label()->isVisible());
    snapshot("main-window-attach-ended");
    const SelectedTerminal other = SelectedTerminal::viewOnly(access("server", "claude", "other"));
    state().setSelected(other);
    EXPECT_FALSE(attachNotice().label()->isVisible());
    // The error belongs to the store and survives the change of tab. The label is what hides, so
    // returning to the tab brings the same notice back.
    EXPECT_TRUE(store().attachError().has_value());
    state().setSelected(tab);
    EXPECT_TRUE(attachNotice().label()->isVisible());

    // A second error restarts the 8 seconds (the session runs again, so its
    // title is listed).
    clock.advance(5000);
    newTmuxSession("claude-ends1");
    refreshTmux();
    // Calls the notice's own function with a chosen exit code, so the text can be compared exactly
    // without a real process ending.
    AttachEndedNotice::record(store(), "claude-ends1", 7);
    EXPECT_EQ(store().attachError()->toStdString(), "Attach ended (exit 7) \u2014 build server");
    clock.advance(7999);
    EXPECT_TRUE(store().attachError().has_value());
    // Completes 8,000 ms since the second error and 13,000 since the clock first moved, so the
    // period is counted from the newer error.
    clock.advance(1);
    EXPECT_FALSE(store().attachError().has_value());
    EXPECT_FALSE(attachNotice().label()->isVisible());

    // An end the fleet kill announced raises nothing; this computer's registry
    // id and "mac" name the same session.
    store().expectExitAfterFleetKill("claude-ends1");
    AttachEndedNotice::record(store(), "claude-ends1", 1);
    EXPECT_FALSE(store().attachError().has_value());
}

TEST_F(MainWindowDesktop, AMainSessionStartedElsewhereRaisesTheBannerForSixSeconds)
{
    if (!hasTmux()) GTEST_SKIP() << "tmux is not installed";
    open();
    // The answer is in place before the session appears, because its arrival triggers the lookup
    // that decides on the banner.
    sessionSearch("Main");
    refreshTmux(); // the first listing queues nothing
    EXPECT_FALSE(store().appeared());
    QSignalSpy appearedSpy(&store(), &TmuxStore::appearedChanged);
    newTmuxSession("claude-xyz");
    refreshTmux();
    QStringList names;
    for (const LocalSession& s : store().sessions()) names.append(s.name);
    // The names of the listed sessions are added to the message, so a failure shows whether tmux
    // did not list the session or the store did not announce it.
    ASSERT_GE(appearedSpy.count(), 1) << names.join(",").toStdString();
    // The banner follows the server's answer about the session type, not the tmux listing, so it
    // takes a further wait.
    ASSERT_TRUE(test::waitUntil([&] { return arrivals().banner()->isVisible(); }));
    EXPECT_EQ(arrivals().arrivalType(), SessionType::main);
    EXPECT_EQ(arrivals().banner()->subtitle()->text().toStdString(), "claude session xyz"); // the listener's title
    snapshot("main-window-arrival-banner");
    // 5,999 ms leave the banner up; the next millisecond completes six seconds, which hides it and
    // ends the arrival in the store as well.
    clock.advance(5999);
    EXPECT_TRUE(arrivals().banner()->isVisible());
    clock.advance(1);
    EXPECT_FALSE(arrivals().banner()->isVisible());
    EXPECT_FALSE(store().appeared());

    // Open selects its local tab and ends the arrival.
    newTmuxSession("claude-xyz2");
    sessionSearch("Main", "xyz2");
    refreshTmux();
    ASSERT_TRUE(test::waitUntil([&] { return arrivals().banner()->isVisible(); }));
    QTest::mouseClick(arrivals().banner()->openButton(), Qt::LeftButton);
    EXPECT_FALSE(store().appeared());
    ASSERT_TRUE(state().selected() && state().selected()->isLocal());
    EXPECT_EQ(std::get<LocalSession>(state().selected()->payload()).name, "claude-xyz2");
}

TEST_F(MainWindowDesktop, WorkerArrivalsAndFailedLookupsRaiseNoBanner)
{
    if (!hasTmux()) GTEST_SKIP() << "tmux is not installed";
    open();
    // Takes the first listing, against which later sessions are recognised as new.
    refreshTmux();
    sessionSearch("Worker");
    // Shows that the store did announce the session. Without this, the missing banner could also
    // mean that the arrival was not noticed at all.
    QSignalSpy appearances(&store(), &TmuxStore::appearedChanged);
    const int before = server().hitCount("/api/home/session-search");
    newTmuxSession("claude-xyz");
    refreshTmux();
    ASSERT_GE(appearances.count(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !store().appeared(); }));
    EXPECT_EQ(server().hitCount("/api/home/session-search"), before + 1);
    EXPECT_FALSE(arrivals().banner()->isVisible());

    // A truncated body with status 200: the request succeeds and the failure comes from reading
    // the JSON.
    server().script("GET", "/api/home/session-search", homesim::SimResponse::text("{\"ok\": tru", 200, "application/json"));
    Log::Capture log;
    newTmuxSession("claude-broken");
    refreshTmux();
    ASSERT_TRUE(test::waitUntil([&] { return !store().appeared(); }));
    EXPECT_FALSE(arrivals().banner()->isVisible());
    // Counts the lines rather than testing for one, so a failed lookup that is repeated or logged
    // twice would be noticed.
    int lines = 0;
    for (const QString& line : log.lines()) lines += line.contains("session arrival type lookup failed: ") ? 1 : 0;
    EXPECT_EQ(lines, 1);

    // With the setting off every arrival ends at once, without a lookup.
    arrivals().setNotifySessionStartsElsewhere(false);
    sessionSearch("Main");
    QSignalSpy appeared(&store(), &TmuxStore::appearedChanged);
    const int lookups = server().hitCount("/api/home/session-search");
    newTmuxSession("claude-off");
    refreshTmux();
    // The arrival still passes through the store and is ended there, so the signal fires although
    // appeared() is already empty when it is read.
    EXPECT_GE(appeared.count(), 1);
    EXPECT_FALSE(store().appeared());
    EXPECT_FALSE(arrivals().banner()->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount("/api/home/session-search"), lookups);
}

// ---- Hand-offs, notification taps and sheets ----------------------------------------------------

TEST_F(MainWindowDesktop, AHandoffHereOpensALocalTabThatIsNeverAnnounced)
{
    if (!hasTmux()) GTEST_SKIP() << "tmux is not installed";
    open();
    // The listing before the hand-off is the baseline; a first listing announces nothing and would
    // make the check below meaningless.
    refreshTmux();
    // The tab is opened before tmux lists the session. That order lets the app recognise
    // "codex-h1" as its own start when it turns up in the next listing.
    handoffs().openTarget(SessionHandoffTarget{CLIKind("codex"), "h1", "codex-h1"}, MachineID("workstation"));
    ASSERT_TRUE(state().selected()->isLocal());
    EXPECT_EQ(std::get<LocalSession>(state().selected()->payload()).name, "codex-h1");
    newTmuxSession("codex-h1");
    refreshTmux();
    EXPECT_FALSE(store().appeared());

    // Elsewhere: a remote tab titled with the started session's name.
    handoffs().openTarget(SessionHandoffTarget{CLIKind("codex"), "h2", "codex-h2"}, MachineID("studio-mac"));
    ASSERT_TRUE(state().selected()->isRemote());
    EXPECT_EQ(std::get<RemoteTarget>(state().selected()->payload()).title, "codex-h2");
}

TEST_F(MainWindowDesktop, HandoffConfirmationProgressAndNotices)
{
    open();
    // Only asks the question. The presenter keeps the request pending until a button is pressed,
    // and cancelling has to clear it.
    handoffs().requestHandoff(SessionHandoffSource{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Fix the nightly backup job"},
                           CLIKind("codex"));
    QMessageBox* dialog = box("handoff-confirmation");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), "Hand off \u201CFix the nightly backup job\u201D to Codex?");
    EXPECT_EQ(buttons(dialog), QStringList({"Cancel", "Hand off to Codex"}));
    click(dialog, "handoff-cancel");
    EXPECT_FALSE(handoffs().presenter().pending());

    // A notice without a target offers only Dismiss.
    handoffs().presenter().setNotice(MacSessionHandoffNotice{QUuid::createUuid(), "Handoff failed", "No.", {}, {}, {}});
    QMessageBox* notice = box("handoff-notice");
    ASSERT_TRUE(notice);
    EXPECT_EQ(buttons(notice), QStringList({"Dismiss"}));
    click(notice, "handoff-dismiss");
    EXPECT_FALSE(handoffs().presenter().notice());

    // A started target: Open target and Copy briefing (plain text).
    handoffs().presenter().setNotice(MacSessionHandoffNotice{QUuid::createUuid(), "Target started; briefing needs help", "Partly.",
                                                                 MachineID("studio-mac"),
                                                                 SessionHandoffTarget{CLIKind("codex"), "t9", "codex-t9"},
                                                                 QString("<b>brief</b>")});
    notice = box("handoff-notice");
    EXPECT_EQ(buttons(notice), QStringList({"Copy briefing", "Dismiss", "Open target"}));
    // The briefing contains markup on purpose: the clipboard must receive those characters as they
    // are and not formatted text.
    notice->findChild<QPushButton*>("handoff-copy-briefing")->click();
    EXPECT_EQ(fake.clipboard->text(), "<b>brief</b>");
    // Copying may or may not close the notice. The test goes on through the button if the dialog
    // is still there and through the controller if not, so both ways end in the same remote tab.
    notice = box("handoff-notice");
    if (notice) click(notice, "handoff-open-target");
    else handoffs().openTarget(SessionHandoffTarget{CLIKind("codex"), "t9", "codex-t9"}, MachineID("studio-mac"));
    ASSERT_TRUE(state().selected()->isRemote());

    // The progress pill shows while a text is set.
    handoffs().presenter().setProgress(QString("Asking source…"));
    EXPECT_TRUE(handoffs().progressStrip()->isVisible());
    handoffs().presenter().setProgress(std::nullopt);
    EXPECT_FALSE(handoffs().progressStrip()->isVisible());
}

TEST_F(MainWindowDesktop, ANotificationTapOpensAConversationAndFleetItemsOpenTheirSheets)
{
    MainWindowContent& content = open();
    // A sheet open on the window is ended by the tap.
    app->ops().set(FleetOps::Flag::newSession, true);
    SheetWindow* sheet = fleetSheets().sheet(FleetOps::Flag::newSession);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    app->pushCenter().setPendingOpen(PushSessionRef{"studio-mac", "codex", "n1"});
    // The request is consumed while it is being set, so a later window would not open the same
    // session again.
    EXPECT_FALSE(app->pushCenter().pendingOpen());
    ASSERT_TRUE(state().selected());
    EXPECT_EQ(state().selected()->id(), "conversation/studio-mac|codex|n1");
    // No title came with the tap, so one is put together from the names of the CLI and the
    // machine: "codex" becomes Codex and "studio-mac" becomes Studio Mac mini.
    EXPECT_EQ(state().selected()->sessionTarget()->title.toStdString(), "Codex session on Studio Mac mini");
    // Closing the sheet may take a few events, unlike the change of tab, so its flag is waited
    // for.
    ASSERT_TRUE(test::waitUntil([&] { return !app->ops().showNewSession(); }));
    // The push centre also learns which session is now in front, identified by machine, CLI and a
    // list of ids.
    EXPECT_EQ(app->pushCenter().openSession(), (PushOpenSession{"studio-mac", "codex", {"n1"}}));

    // An unknown machine is named by its raw id; a title given is used as is.
    app->pushCenter().setPendingOpen(PushSessionRef{"box-9", "claude", "n2"});
    EXPECT_EQ(state().selected()->sessionTarget()->title.toStdString(), "Claude Code session on box-9");
    app->pushCenter().setPendingOpen(PushSessionRef{"box-9", "claude", "n3"}, QString("Build failed"));
    EXPECT_EQ(state().selected()->sessionTarget()->title.toStdString(), "Build failed");

    // A Fleet menu item opens its sheet; closing it lowers the flag.
    app->ops().set(FleetOps::Flag::update, true);
    sheet = fleetSheets().sheet(FleetOps::Flag::update);
    ASSERT_TRUE(sheet);
    // Uses the sheet's own button, so the test covers the way back from the sheet to the flag. A
    // flag left up would make the next menu choice look like no change.
    QTest::mouseClick(sheet->findChild<QPushButton*>("sheet-done"), Qt::LeftButton);
    EXPECT_FALSE(app->ops().showUpdate());

    // The history sheet of a terminal header.
    const SelectedTerminal remote = SelectedTerminal::remote(RemoteTarget{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Backup"});
    state().setSelected(remote);
    auto* remoteHeader = content.detail()->surface(remote)->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(remoteHeader);
    // A remote terminal offers the history reader, in contrast to a conversation tab, which shows
    // the history itself.
    EXPECT_TRUE(remoteHeader->menuContext().hasHistory);
    remoteHeader->run(SessionActionID::Case::readHistory);
    ASSERT_TRUE(sheets().historySheet());
    auto* reader = sheets().historySheet()->findChild<SessionHistoryReader*>();
    ASSERT_TRUE(reader);
    // The reader loads from the server. Its error label has meaning once loading is over.
    ASSERT_TRUE(test::waitUntil([&] { return !reader->isLoading(); }));
    EXPECT_FALSE(reader->errorLabel()->isVisible()) << reader->errorLabel()->text().toStdString();
    // The header's Chat opens the session's conversation.
    QTest::mouseClick(content.detail()->surface(remote)->findChild<QAbstractButton*>("session-header-chat"), Qt::LeftButton);
    EXPECT_EQ(state().selected()->id(), "conversation/server|claude|" + test::demoBackupID);
}

TEST_F(MainWindowDesktop, TheDemosLocalSessionsAreListedAndOpenTheirTmuxSessions)
{
    if (!hasTmux()) GTEST_SKIP() << "tmux is not installed";
    // What a demo run starts in tmux: the fleet's live sessions of this computer.
    const QStringList names = homesim::DemoFleet::localTmuxNames();
    ASSERT_FALSE(names.isEmpty());
    // The sessions run before the app first lists them, so they belong to the starting state and
    // are not treated as arrivals.
    for (const QString& name : names) newTmuxSession(name);
    MainWindowContent& content = open();
    refreshTmux();
    FleetSidebar* sidebar = window->fleetSidebar();
    ASSERT_TRUE(sidebar);
    // Both conditions are needed: an empty result can exist before the search has begun, and rows
    // can be present while a newer search is still running.
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->store().searchRows().isEmpty() && !sidebar->store().searchLoading(); }));
    const std::optional<MachineID> here = MachineRegistrySnapshot::thisMachineID();
    ASSERT_TRUE(here);
    // Each is a row of the rail, on this computer, live.
    for (const QString& name : names) {
        // Splits the tmux name at its first dash to form the rail's key. On a computer with the id
        // "workstation", "claude-s-onboarding" becomes "workstation|claude|s-onboarding".
        const qsizetype dash = name.indexOf('-');
        const std::optional<FleetSearchSession> row =
            sidebar->row(here->rawValue + "|" + name.left(dash) + "|" + name.mid(dash + 1));
        ASSERT_TRUE(row) << name.toStdString();
        EXPECT_TRUE(row->live) << name.toStdString();
    }
    // Opening the pinned "Rewrite the onboarding flow" attaches to its running tmux session.
    const std::optional<FleetSearchSession> onboarding = sidebar->row(here->rawValue + "|claude|s-onboarding");
    ASSERT_TRUE(onboarding);
    EXPECT_EQ(onboarding->displayTitle(), "Rewrite the onboarding flow");
    // Goes through the rail's own open action, which has to recognise that the session lives on
    // this computer and choose a local tab.
    sidebar->organizerActions().open(*onboarding);
    ASSERT_TRUE(test::waitUntil([&] { return state().selected().has_value(); }));
    const auto* local = std::get_if<LocalSession>(&state().selected()->payload());
    ASSERT_TRUE(local) << state().selected()->id().toStdString();
    EXPECT_EQ(local->name, "claude-s-onboarding");
    // The tab's name alone proves little, so it is also looked up among the sessions that tmux
    // reported.
    EXPECT_TRUE(std::any_of(store().sessions().begin(), store().sessions().end(),
                            [&](const LocalSession& s) { return s.name == local->name; }))
        << "the tab's tmux session runs";
    auto* terminal = content.detail()->surface(*state().selected())->findChild<LocalTerminalView*>();
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->sessionName(), "claude-s-onboarding");
    EXPECT_TRUE(terminal->errorString().isEmpty()) << terminal->errorString().toStdString();
    // A failed attach would be reported a moment later by the ending process. Its absence cannot
    // be waited for, so the test allows 300 ms of real time before it looks.
    QTest::qWait(300);
    EXPECT_FALSE(store().attachError()) << store().attachError()->toStdString();
}

} // namespace
} // namespace tolvane
