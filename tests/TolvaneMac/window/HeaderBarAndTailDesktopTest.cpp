// The session header, the history reader, the view-only tail and the rail's
// load notices, touches and jump-back chip, driven through the main window
// against the stand-in server's demo fleet.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/ProgressNotice.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/rail/SessionRoundButton.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorPaging.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sessionactions/SessionKillController.h"

#include <QtWidgets/QMessageBox>
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/MacSessionJumpBackChip.h"
#include "TolvaneMac/sidebar/MacSessionTouch.h"
#include "TolvaneKit/stores/organizer/SessionJumpBackTracker.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"
#include "TolvaneMac/sidebar/RailLoadGate.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MacSessionTailView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionSheetsController.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "TolvaneMac/window/SessionHistoryReader.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

using namespace tolvane;

namespace {

// The rail's search path, shared by the two scripted failures of the load test so that both hit
// the same request.
const QString kSearch = QStringLiteral("/api/home/session-search");

// Fixture for the header, tail and rail tests. A test may script the server first, then calls
// open(), which builds the app and the window over the demo fleet; from there it acts through the
// sidebar or the tab state and checks the surface that content() hands out for a tab. Results that
// depend on a server answer are awaited with waitUntil, while waits measured by the app's clock
// are passed by advancing the fixture's clock.
class HeaderBarAndTailDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        test::AppShellTest::SetUp();
        // The factory is given the address of this fixture's clock and put into a shared registry,
        // so conversation stores run on test time. TearDown() has to take it out again, because
        // the registry outlives the fixture.
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // The window goes first: it was built over the app, and its conversation views work with
        // stores that come from the registry emptied next.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        // An empty factory replaces the one from SetUp(), which was made with a pointer to a clock
        // that is about to be destroyed.
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        test::AppShellTest::TearDown();
    }
    // Returns null when the window has no sidebar, so callers assert the result before using it.
    // The checks inside are EXPECT ones because gtest's ASSERT macros can't be used in a function
    // that returns a value. Pass false for `waitForFleet` when the search is scripted to fail,
    // since the awaited rows would not arrive; a smaller `size` makes the list overflow sooner.
    FleetSidebar* open(bool waitForFleet = true, QSize size = QSize(1280, 860))
    {
        // A context that a test has already made is kept, so it can be prepared before the window
        // opens.
        if (!context) makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        FleetSidebar* sidebar = window->fleetSidebar();
        if (sidebar && waitForFleet) {
            // Both conditions matter: the row count alone could be met while another search is
            // still under way, and a test would then pick its row from a list about to change.
            EXPECT_TRUE(test::waitUntil([sidebar] { return sidebar->store().searchRows().size() > 20 && !sidebar->store().searchLoading(); }));
        }
        return sidebar;
    }
    // Valid only after open(): it dereferences the window, which is null until then. The same
    // holds for tabs() and snapshot().
    MainWindowContent& content() { return *window->content(); }
    MainWindowTabState& tabs() { return content().state(); }
    // Saves the whole main window as a PNG in a folder beside the test binary; a second snapshot
    // of the same name replaces the first. The picture is for looking at only, as nothing compares
    // it.
    void snapshot(const QString& name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
        QDir().mkpath(dir);
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<MainWindow> window;
};

// Takes one session through a terminal tab and then a conversation tab. The header's More button
// opens its sheet through the sidebar, which is why the menu is checked there and not on the
// header.
TEST_F(HeaderBarAndTailDesktop, ATerminalTabCarriesTheHeaderWhoseMenuOpensTheHistoryReader)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    const SelectedTerminal remote =
        SelectedTerminal::remote(RemoteTarget{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Fix the nightly backup job"});
    // The same tab value is used twice: to select the tab and to ask the detail area for that
    // tab's surface.
    tabs().setSelected(remote);
    QWidget* surface = content().detail()->surface(remote);
    ASSERT_TRUE(surface);
    auto* header = surface->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(header);
    SessionHeaderShell* shell = header->shell();
    EXPECT_EQ(shell->titleButton()->subtitle(), QStringLiteral("Home server \u00B7 Claude Code"));
    EXPECT_EQ(shell->titleButton()->objectName(), QStringLiteral("session-header-title-button"));
    EXPECT_EQ(shell->moreButton()->objectName(), QStringLiteral("session-header-actions"));
    EXPECT_EQ(shell->leftButton()->objectName(), QStringLiteral("session-header-left"));
    auto* toChat = shell->findChild<QAbstractButton*>(QStringLiteral("session-header-chat"));
    ASSERT_TRUE(toChat);
    EXPECT_EQ(toChat->accessibleName(), QStringLiteral("Switch to Chat"));
    {
        // A click where the pill shows reaches the pill, not the title beside it.
        QWidget* top = toChat->window();
        // A narrow window brings the title and the pill close together, where an overlap would
        // show. The events are processed afterwards so that the positions below come from the new
        // layout.
        top->resize(862, 720); // the window's first size on a small screen
        QCoreApplication::processEvents();
        // childAt() gives the innermost visible widget at the point. That may be a part inside the
        // pill, so a descendant of the pill counts as a hit too; a title lying over the pill would
        // be returned instead and fail the check.
        QWidget* hit = top->childAt(toChat->mapTo(top, toChat->rect().center()));
        ASSERT_TRUE(hit);
        EXPECT_TRUE(hit == toChat || toChat->isAncestorOf(hit))
            << hit->metaObject()->className() << " " << hit->objectName().toStdString() << " at "
            << toChat->mapTo(top, toChat->rect().center()).x();
    }
    ASSERT_TRUE(header->status()) << "a live or unlisted session always has a status";
    EXPECT_FALSE(header->graphicsEffect());

    // The left button hides and shows the rail, and names what it will do.
    EXPECT_EQ(shell->leftButton()->accessibleName(), QStringLiteral("Hide sessions"));
    // The circle's centre is passed because a click without a position lands in the middle of the
    // widget, which need not be the middle of the drawn circle.
    QTest::mouseClick(shell->leftButton(), Qt::LeftButton, {}, shell->leftButton()->circleRect().center().toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->isVisible(); }));
    EXPECT_EQ(shell->leftButton()->accessibleName(), QStringLiteral("Show sessions"));
    QTest::mouseClick(shell->leftButton(), Qt::LeftButton, {}, shell->leftButton()->circleRect().center().toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->isVisible(); }));
    EXPECT_EQ(shell->leftButton()->accessibleName(), QStringLiteral("Hide sessions"));
    snapshot(QStringLiteral("header-on-terminal-tab"));

    // More: the rail's action sheet with the header's "Read history".
    QTest::mouseClick(shell->moreButton(), Qt::LeftButton);
    // Asserted without waiting: the click has to have presented the sheet by the time it returns.
    ASSERT_TRUE(sidebar->presentedSheet());
    ASSERT_TRUE(sidebar->actionHeaderMenu());
    EXPECT_TRUE(sidebar->actionHeaderMenu()->context().inTerminal);
    // The sheet shows the row's card with the header's items in it.
    auto* sheetFrame = sidebar->presentedSheet()->findChild<MacSessionActionSheet*>();
    ASSERT_TRUE(sheetFrame && sheetFrame->card());
    MacSessionActionCard* card = sheetFrame->card();
    std::optional<SessionActionItem> read;
    bool selectMessages = false;
    // One pass answers two questions: it keeps the whole "Read history" item, because choose()
    // below takes the item and not its id, and it notes whether message selection is offered.
    for (const SessionActionItem& item : card->shownItems()) {
        if (item.id().kind() == SessionActionID::Case::readHistory) read = item;
        if (item.id().kind() == SessionActionID::Case::selectMessages) selectMessages = true;
    }
    EXPECT_FALSE(selectMessages) << "a terminal tab offers no message selection";
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title(), QStringLiteral("Read history"));
    card->choose(*read);
    // Choosing the item leads to a sheet owned by the sheets controller, so the reader is looked
    // up there and not under the tab's surface.
    ASSERT_TRUE(test::waitUntil([&] { return content().controller<SessionSheetsController>()->historySheet() != nullptr; }));
    auto* reader = content().controller<SessionSheetsController>()->historySheet()->findChild<SessionHistoryReader*>();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->target().id, test::demoBackupID);
    // The reader fetches the history from the server, so its text is complete only once loading
    // has ended. The checks that follow would see a partial text if they ran earlier.
    ASSERT_TRUE(test::waitUntil([&] { return !reader->isLoading(); }));
    EXPECT_FALSE(reader->store()->hasMoreHistory()) << "read until no more history";
    EXPECT_FALSE(reader->errorLabel()->isVisible()) << reader->errorLabel()->text().toStdString();
    EXPECT_FALSE(reader->text().isEmpty());
    // Compares what the reader holds with what its text view shows, so text that was loaded but
    // not displayed would fail here.
    EXPECT_EQ(reader->textView()->toPlainText(), reader->text());
    EXPECT_FALSE(reader->progressLabel()->isVisible());
    // snapshot() grabs only the main window, so the sheet is saved directly. The folder already
    // exists because snapshot() created it earlier in this test; saving a pixmap does not create
    // folders.
    content().controller<SessionSheetsController>()->historySheet()->grab().save(QCoreApplication::applicationDirPath() + "/snapshots/history-reader-window.png");
    QTest::mouseClick(reader->doneButton(), Qt::LeftButton);
    // Closing the reader must also clear the history target in the tab state, not just hide the
    // sheet.
    ASSERT_TRUE(test::waitUntil([&] { return !tabs().historyTarget(); }));

    // A conversation tab carries the header too, without the history item.
    const SelectedTerminal chat = SelectedTerminal::conversation(
        SessionAccessTarget{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Fix the nightly backup job"});
    // This is the same machine, CLI and session id as the terminal tab above, so a difference in
    // the menu comes from the kind of tab and not from the session.
    tabs().setSelected(chat);
    auto* chatHeader = content().detail()->surface(chat)->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(chatHeader);
    EXPECT_FALSE(chatHeader->menuContext().hasHistory);
    EXPECT_FALSE(chatHeader->menuContext().inTerminal);
    // Its More opens the same sheet with the conversation's box: no history item.
    QTest::mouseClick(chatHeader->shell()->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->presentedSheet() && sidebar->actionHeaderMenu(); }));
    EXPECT_FALSE(sidebar->actionHeaderMenu()->context().inTerminal);
    EXPECT_FALSE(sidebar->actionHeaderMenu()->context().hasHistory);
    auto* chatSheet = sidebar->presentedSheet()->findChild<MacSessionActionSheet*>();
    ASSERT_TRUE(chatSheet && chatSheet->card());
    for (const SessionActionItem& item : chatSheet->card()->shownItems())
        EXPECT_NE(item.id().kind(), SessionActionID::Case::readHistory) << item.title().toStdString();
}

// Opens a live session in the view-only tab and then goes through the recorded requests to show
// that watching it neither attaches to it nor stops it.
TEST_F(HeaderBarAndTailDesktop, ViewOnlyTailsASessionWithoutAttaching)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    std::optional<FleetSearchSession> live;
    for (const FleetSearchSession& row : sidebar->store().searchRows())
        if (row.live && row.machine.rawValue != "mac") {
            // The first live row on a machine other than "mac" will do; the test depends on no
            // particular session.
            live = row;
            break;
        }
    ASSERT_TRUE(live);
    const SessionAccessTarget target = SessionAccessTarget::fromRow(*live);
    // Forgets the requests made while the window opened. The loop at the end of the test then
    // judges only what was sent from the view-only action on, and the count of tail reads starts
    // at zero.
    server().clearRequests();
    // The action selects the tab itself, so the test reads the selected tab back instead of
    // building one.
    sidebar->organizerActions().viewOnly(target);
    ASSERT_TRUE(tabs().selected());
    QWidget* tailSurface = content().detail()->surface(*tabs().selected());
    ASSERT_TRUE(tailSurface) << tabs().selected()->id().toStdString();
    // The surface may be the tail view itself or a widget around it. findChild() looks only at
    // descendants and would miss the first case, so the cast is tried before it.
    auto* tail = qobject_cast<MacSessionTailView*>(tailSurface);
    if (!tail) tail = tailSurface->findChild<MacSessionTailView*>();
    ASSERT_TRUE(tail) << tailSurface->metaObject()->className();
    EXPECT_FALSE(tail->findChild<SessionHeaderBar*>()) << "the tail draws its own header";
    EXPECT_EQ(tail->titleLabel()->text(), QStringLiteral("View only \u2014 ") + target.title);
    EXPECT_TRUE(tail->subtitleLabel()->text().endsWith(QStringLiteral(" \u00B7 never attaches or moves the session")));
    // The pane text and the status come with the first answer, so they are checked only once a
    // snapshot is there; on a timeout the view's own error is printed.
    ASSERT_TRUE(test::waitUntil([&] { return tail->snapshot().has_value(); })) << (tail->error() ? tail->error()->toStdString() : "");
    EXPECT_TRUE(tail->text()->toPlainText().contains("All 412 tests passed."));
    EXPECT_EQ(tail->statusLabel()->text(), QStringLiteral("Live pane"));
    snapshot(QStringLiteral("view-only-tab"));
    // Polling reads the tail again; nothing else is asked of the session.
    clock.advance(MacSessionTailView::pollIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/tail").size() >= 2; }));
    // Covers every request since the clearing, the rail's own included, so an unwanted call fails
    // the test whichever part of the window sent it.
    for (const homesim::SimRequest& request : server().requests()) {
        EXPECT_FALSE(request.path.contains("attach")) << request.path.toStdString();
        EXPECT_FALSE(request.path.contains("terminal")) << request.path.toStdString();
        EXPECT_FALSE(request.path.contains("kill")) << request.path.toStdString();
    }
}

// Runs the search through a failure that stays silent, a slow failure that is shown and reported,
// and a success that clears the notice.
TEST_F(HeaderBarAndTailDesktop, TheRailWordsSlowAndFailedLoadsAndReportsTheShownOne)
{
    // Scripted before open(), so that the very first search of the window fails.
    server().script("GET", kSearch, homesim::SimResponse::error(500, QStringLiteral("database is locked")));
    FleetSidebar* sidebar = open(false);
    ASSERT_TRUE(sidebar);
    RailLoadGate& gate = sidebar->searchGate();
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().searchFailureError() && !sidebar->store().searchLoading(); }));
    EXPECT_FALSE(gate.notice()) << "a single failure of the repeating search is held back";
    // The failure that was held back is not reported either: the log entry goes with a notice the
    // owner sees.
    EXPECT_TRUE(server().requestsTo("/api/app-log").isEmpty());

    // A slow load: marked after one second.
    server().script("GET", kSearch, homesim::SimResponse::error(500, QStringLiteral("database is locked")).withDelay(800));
    clock.advance(8'000);
    sidebar->store().reload(false);
    // The load must have begun before the clock moves on. If the second passed earlier, it would
    // not count towards this load and the slow mark would not appear. The delayed answer keeps the
    // load open long enough to see the mark.
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().searchLoading(); }));
    clock.advance(1'000);
    ASSERT_TRUE(test::waitUntil([&] { return gate.isSlow(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->store().searchLoading(); }));
    // This is the second failure in a row, so the gate no longer holds it back.
    ASSERT_TRUE(gate.notice());
    EXPECT_TRUE(gate.notice()->startsWith(QStringLiteral("Couldn't reach Home server: "))) << gate.notice()->toStdString();
    EXPECT_FALSE(gate.isSlow());
    ASSERT_TRUE(test::waitUntil([&] {
        // The display is a variant. Waiting for its failed state also guards the std::get below,
        // which throws when another state is held.
        return std::holds_alternative<ProgressNotice::Failed>(sidebar->loadNotice()->currentDisplay());
    }));
    EXPECT_EQ(std::get<ProgressNotice::Failed>(sidebar->loadNotice()->currentDisplay()).message, *gate.notice());
    // Two loads have failed but a single report is expected. Its attempt number is 2, since the
    // first failure counts as an attempt even though it was neither shown nor reported.
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/app-log").size() == 1; }));
    const QJsonObject report = QJsonDocument::fromJson(server().requestsTo("/api/app-log").first().body).object();
    EXPECT_EQ(report.value("kind").toString(), "rail_connection_error");
    EXPECT_EQ(report.value("attempt").toInt(), 2);
    EXPECT_TRUE(report.value("detail").toString().endsWith(" attempt=2 shown=true"));
    snapshot(QStringLiteral("rail-failed-load"));

    // A good load clears the notice.
    sidebar->store().reload(false);
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->store().searchRows().isEmpty() && !sidebar->store().searchLoading(); }));
    EXPECT_FALSE(gate.notice());
}

// Opens a row twice to count its touches, then scrolls it away and returns by the chip. The chip
// and the jump-back tracker in the app context are checked side by side, as they must agree on
// whether the open row is in view.
TEST_F(HeaderBarAndTailDesktop, OpeningARowTouchesItOnceAndTheChipJumpsBackToTheOpenRow)
{
    // The low window leaves the list more rows than fit, so the open row can be scrolled out of
    // view.
    FleetSidebar* sidebar = open(true, QSize(1280, 620));
    ASSERT_TRUE(sidebar);
    const QList<FleetSearchSession> rows = sidebar->store().searchRows();
    std::optional<FleetSearchSession> pick;
    // A session found by the search need not have a row in the list, so the index is checked as
    // well. Without a break the loop keeps the last match.
    for (const FleetSearchSession& row : rows)
        if (row.machine.rawValue == "server" && sidebar->list()->rows().indexOfKey(row.id()) >= 0) pick = row;
    ASSERT_TRUE(pick);
    sidebar->organizerActions().open(*pick);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/sessions/touch").size() == 1; }));
    const QJsonObject body = QJsonDocument::fromJson(server().requestsTo("/api/home/sessions/touch").first().body).object();
    EXPECT_EQ(body.value("id").toString(), pick->sessionID);
    EXPECT_TRUE(sidebar->touch().service().hasMark(pick->id())) << "the touched session is marked";
    ASSERT_TRUE(tabs().selected());
    sidebar->organizerActions().open(*pick);
    // A request that should not come can't be waited for, so a short real pause gives a wrong
    // second touch time to arrive before the count. The test clock is not advanced between the two
    // openings.
    QTest::qWait(100);
    EXPECT_EQ(server().requestsTo("/api/home/sessions/touch").size(), 1) << "once in 30 s";

    // Scroll the open row out of sight: the chip names it; a click brings it back.
    FleetSidebarList* list = sidebar->list();
    // The chip is hidden while the open row is in view, so this is the state to start from.
    ASSERT_TRUE(test::waitUntil([&] { return list->isSelectedRowVisible(); }));
    MacSessionJumpBackChip* chip = sidebar->jumpBackChip();
    EXPECT_FALSE(chip->isVisible());
    QScrollBar* bar = list->verticalScrollBar();
    const int openRow = list->rows().indexOfKey(pick->id());
    // Scrolls to the end farther from the open row. With 40 rows, row 5 is below the half of 20,
    // so the list goes to its bottom; row 30 is not, so it goes to the top.
    bar->setValue(openRow < list->rows().rowCount() / 2 ? bar->maximum() : 0);
    ASSERT_TRUE(test::waitUntil([&] { return chip->isVisible(); })) << "rows " << list->model()->rowCount();
    EXPECT_EQ(chip->objectName(), QStringLiteral("sidebar-jumpback-chip"));
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Jump back to ") + pick->displayTitle());
    EXPECT_EQ(chip->cli(), pick->cli);
    EXPECT_FALSE(app->context().jumpBack().isOpenRowVisible());
    snapshot(QStringLiteral("rail-jump-back-chip"));
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return list->isSelectedRowVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !chip->isVisible(); }));
    EXPECT_TRUE(app->context().jumpBack().isOpenRowVisible());
}

// Sends jumps through the channel used by the side panel, first to an answer the session holds and
// then to an event it lacks.
TEST_F(HeaderBarAndTailDesktop, AQuestionPickedInTheSidePanelJumpsToItsAnswerInTheConversationTab)
{
    ASSERT_TRUE(open());
    const SelectedTerminal chat = SelectedTerminal::conversation(
        SessionAccessTarget{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Fix the nightly backup job"});
    tabs().setSelected(chat);
    auto* view = content().detail()->surface(chat)->findChild<MacSessionConversationView*>();
    ASSERT_TRUE(view && view->store());
    SessionConversationSurface* transcript = view->surface();
    // Waits for the history to catch up and for the row "bk-007" to be in the model; indexOf() is
    // negative for an id it does not hold. A jump or a height taken earlier would work on an
    // incomplete transcript.
    ASSERT_TRUE(test::waitUntil([&] { return transcript->store()->hasCaughtUpHistory() && transcript->model()->indexOf("bk-007") >= 0; }));
    // The channel the surface's side panel host gives the panel.
    RailQuestionNavigation* navigation = RailHost::railQuestionNavigation(transcript);
    ASSERT_TRUE(navigation);
    EXPECT_EQ(RailHost::railQuestionNavigation(transcript), navigation) << "one channel for the surface's life";

    // The owner's first question ("bk-001") is answered by "bk-004".
    ChatTranscriptScrollView* scroll = transcript->scrollView();
    // Forces the layout at once, so that the height read next is a measured one and not left from
    // before the rows arrived.
    scroll->layoutNow();
    const int questionHeight = scroll->rowHeight(QStringLiteral("bk-001"));
    // Makes the later comparison meaningful: a row that was never laid out could otherwise match
    // itself at a height of zero.
    ASSERT_GT(questionHeight, 40);
    // The answer to go to comes first and the question it belongs to second. The highlight lands
    // on the answer, while the question's row is the one that shows the loading.
    navigation->jump(QStringLiteral("bk-004"), QStringLiteral("bk-001"));
    ASSERT_TRUE(test::waitUntil([&] { return scroll->highlightedAnchorID() == QStringLiteral("bk-004"); }));
    EXPECT_EQ(transcript->anchorError(), std::nullopt);
    // The question's row showed its chip loading and back: it keeps its whole height.
    scroll->layoutNow();
    QWidget* question = scroll->widgetFor(QStringLiteral("bk-001"));
    ASSERT_TRUE(question);
    // The scroll view's recorded height and the widget's real height are compared separately,
    // since a row could keep its space while the widget in it has shrunk.
    EXPECT_EQ(scroll->rowHeight(QStringLiteral("bk-001")), questionHeight);
    EXPECT_EQ(question->height(), questionHeight);
    snapshot(QStringLiteral("question-jump-highlight"));

    // A question whose event the session does not hold ends with the jump failure line.
    navigation->jump(QStringLiteral("bk-missing"), QStringLiteral("bk-005"));
    // The error was empty after the good jump, so a value here can only come from this second one.
    ASSERT_TRUE(test::waitUntil([&] { return transcript->anchorError().has_value(); }));
    EXPECT_EQ(*transcript->anchorError(), QString::fromUtf8(SessionAnswerAnchorPaging::targetNotFoundMessage));
}

// Checks the wording of two kinds of failure: a tail whose session is gone, shown in the view's
// own banner, and refused kills, shown as a notice in the tab state.
TEST_F(HeaderBarAndTailDesktop, ViewOnlyAndKillFailuresReachTheOwnerAsSentences)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    std::optional<FleetSearchSession> live;
    for (const FleetSearchSession& row : sidebar->store().searchRows())
        if (row.live && row.machine.rawValue != "mac") {
            live = row;
            break;
        }
    ASSERT_TRUE(live);
    const SessionAccessTarget target = SessionAccessTarget::fromRow(*live);

    // View only of a session the server no longer has.
    server().script("GET", "/api/home/tail",
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "No such session."}}, 404), -1);
    sidebar->organizerActions().viewOnly(target);
    ASSERT_TRUE(tabs().selected());
    QWidget* tailSurface = content().detail()->surface(*tabs().selected());
    ASSERT_TRUE(tailSurface);
    auto* tail = qobject_cast<MacSessionTailView*>(tailSurface);
    if (!tail) tail = tailSurface->findChild<MacSessionTailView*>();
    ASSERT_TRUE(tail);
    ASSERT_TRUE(test::waitUntil([&] { return tail->error().has_value(); }));
    // Only the ending is compared, because the message may open with words of its own before this
    // sentence. The banner is checked against the error in the same way.
    EXPECT_TRUE(tail->error()->endsWith(QStringLiteral("The server no longer has this session: it may have ended or "
                                                       "been deleted. Refresh the sessions list.")))
        << tail->error()->toStdString();
    EXPECT_FALSE(tail->error()->contains("404")) << tail->error()->toStdString();
    EXPECT_TRUE(tail->errorBanner()->text().endsWith(*tail->error()));
    // Removes the scripted 404 of the tail before the kill answers are scripted.
    server().clearScripts();

    // Kill refusals: the server's sentence without its code, or a sentence for the code alone.
    struct Case {
        QJsonObject answer;
        QString shown;
        // A refusal is told by "ok": false in the body, even with status 200. Only the last case
        // sets another status, 409, to show that the same code gives the same sentence either way.
        int status = 200;
    };
    // The cases follow the choice of wording. An error text is shown as it came, except "No such
    // session.", which becomes the longer sentence also used by the tail. With a code alone,
    // "not_running" has its own sentence, and an unknown one such as "E42" falls back to the
    // general line.
    const Case cases[] = {
        {QJsonObject{{"ok", false}, {"error", "The session is not running."}, {"code", "not_running"}},
         QStringLiteral("The session is not running.")},
        {QJsonObject{{"ok", false}, {"code", "not_running"}},
         QStringLiteral("The session is not running, so there was nothing to stop.")},
        {QJsonObject{{"ok", false}, {"error", "No such session."}},
         QStringLiteral("The server no longer has this session: it may have ended or been deleted. Refresh the sessions list.")},
        {QJsonObject{{"ok", false}, {"code", "E42"}}, QStringLiteral("The session could not be killed.")},
        {QJsonObject{{"ok", false}, {"code", "not_running"}},
         QStringLiteral("The session is not running, so there was nothing to stop."), 409},
    };
    for (const Case& c : cases) {
        // Adds the scripted answer to any failure message, so the failing case can be told from
        // the others.
        SCOPED_TRACE(QJsonDocument(c.answer).toJson(QJsonDocument::Compact).toStdString());
        server().script("POST", "/api/home/kill", homesim::SimResponse::json(c.answer, c.status));
        // Runs the kill to its end, so the notice can be read straight away without waiting.
        test::runTask(content().controller<SessionKillController>()->kill(target));
        ASSERT_TRUE(tabs().sessionNotice());
        EXPECT_EQ(tabs().sessionNotice()->title, QStringLiteral("Kill session failed"));
        // Neighbouring cases expect different sentences, so a notice left over from the case
        // before would fail here.
        EXPECT_EQ(tabs().sessionNotice()->message, c.shown);
        EXPECT_FALSE(tabs().sessionNotice()->message.contains(QLatin1Char('('))) << "no bare code";
    }
}

} // namespace
