// The session side panel through the main window against the stand-in
// server's demo fleet: the header's pill opens and closes the panel (with
// its breadcrumbs), the panel docks beside a wide tab and lies over a narrow
// one, the dim and a drag close it, a question scrolls the transcript to its
// answer, a session file opens its preview, an added to-do reaches the
// server, an inactive tab stops polling, and a remote terminal tab has the
// pill too.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneKit/views/rail/RailPlacement.h"
#include "TolvaneKit/views/sidepanel/RailFilesView.h"
#include "TolvaneKit/views/sidepanel/RailPillButton.h"
#include "TolvaneKit/views/sidepanel/RailQuestionsView.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"
#include "TolvaneKit/views/sidepanel/RailSessionView.h"
#include "TolvaneKit/views/sidepanel/RailTodoView.h"
#include "TolvaneKit/views/sidepanel/SessionRailView.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/transcript/SessionFileQuickPreview.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// Runs the session side panel inside a real main window, with each test selecting a tab and then
// finding the pill and the placement below that tab's surface. Pill and panel share one RailStore,
// which holds whether the panel is open, which of its tabs is chosen and whether it polls, so a
// test can act by mouse or through the store and watch the other side follow. Opening is animated
// and data arrives through the event loop, so tests settle the placement and wait for the store
// before they measure or click. The conversation registry and the preferences outlive a test,
// which is why both are reset around each one.
const QString kBackupSessionID = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
const QString kRailRoutes = QStringLiteral("/api/home/session-rail");

class SidePanelDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        test::AppShellTest::SetUp();
        SessionConversationStore::Services services;
        services.clock = &clock;
        // Makes the conversation stores run on the test's clock. It has to be in place before a
        // test opens a conversation tab, as the registry is shared and creates its stores through
        // this factory.
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        // These values are stored across runs. A leftover one would start a test with another
        // panel tab, an open files section or a hidden session list.
        for (const QString& key : {RailStore::lastTabStorageKey, RailSessionView::openKey(RailSessionSection::files),
                                   MainWindowContent::railHiddenKey})
            Preferences().remove(key);
    }
    void TearDown() override
    {
        // The window goes first, as its tabs use the registry's stores. Then the stores are
        // dropped, and the factory last, because it holds a pointer to this fixture's clock, which
        // is about to be destroyed.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        Preferences().remove(RailStore::lastTabStorageKey);
        Preferences().remove(RailSessionView::openKey(RailSessionSection::files));
        // Narrowing a tab hides the session list, and the window keeps that.
        Preferences().remove(MainWindowContent::railHiddenKey);
        test::AppShellTest::TearDown();
    }
    void open(QSize size = QSize(1280, 860))
    {
        // A context that a test has already made is kept.
        if (!context) makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
    }
    MainWindowContent& content() { return *window->content(); }
    MainWindowTabState& tabs() { return content().state(); }
    // Selects the tab and returns its surface, with the events processed in between so that the
    // detail area can react to the selection. Calling it again for the same session leads back to
    // the tab opened before.
    QWidget* selectConversation(const QString& id = kBackupSessionID)
    {
        const SelectedTerminal tab = SelectedTerminal::conversation(
            SessionAccessTarget{MachineID("server"), CLIKind("claude"), id, QStringLiteral("Fix the nightly backup job")});
        tabs().setSelected(tab);
        QCoreApplication::processEvents();
        return content().detail()->surface(tab);
    }
    // Gives null for a missing surface, header or pill, so a test can assert on the result instead
    // of checking each step.
    static RailPillButton* pillOf(QWidget* surface)
    {
        auto* header = surface ? surface->findChild<SessionHeaderBar*>() : nullptr;
        return header ? header->findChild<RailPillButton*>(QStringLiteral("session-header-rail")) : nullptr;
    }
    static RailPlacement* placementOf(QWidget* surface) { return surface ? surface->findChild<RailPlacement*>() : nullptr; }
    /// Makes the tab `width` wide: the session list hidden through the header, then the window sized.
    void narrowTo(QWidget* surface, RailPlacement* placement, int width)
    {
        auto* header = surface->findChild<SessionHeaderBar*>();
        // The session list takes width of its own, so it is hidden before anything is measured. On
        // later calls it is already hidden, and pressing the button again would bring it back.
        if (window->fleetSidebar() && window->fleetSidebar()->isVisible()) {
            header->pressRail();
            ASSERT_TRUE(test::waitUntil([&] { return !window->fleetSidebar()->isVisible(); }));
        }
        // The window's own minimum follows the hidden list a moment later.
        ASSERT_TRUE(test::waitUntil([&] { return window->minimumWidth() <= width; })) << window->minimumWidth();
        // The part of the window's width that does not belong to the placement. If the window were
        // 1,280 wide and the placement 1,200, this would be 80, and a tab of 559 would need a
        // window of 639.
        const int chrome = window->width() - placement->width();
        window->resize(width + chrome, window->height());
        ASSERT_TRUE(test::waitUntil([&] { return placement->width() == width; }))
            << placement->width() << " in a window of " << window->width() << " (minimum " << window->minimumWidth() << ")";
    }
    // Sizes and visibility are only final once the animation has ended; the extra round of events
    // lets pending layout work finish.
    static void settle(RailPlacement* placement)
    {
        ASSERT_TRUE(test::waitUntil([&] { return !placement->isAnimating(); }));
        QCoreApplication::processEvents();
    }
    // Turns a crumb such as "rail:show_pill" into "show_pill" by cutting the five characters of
    // the prefix. Crumbs ending in "_mac" are left out, and without a launch marker the list is
    // empty.
    QStringList railBreadcrumbs()
    {
        QStringList names;
        if (const auto marker = MacCrashReporter::applicationLaunchContext()->currentLaunchMarker())
            for (const QString& crumb : marker->breadcrumbs)
                if (crumb.startsWith(QLatin1String("rail:")) && !crumb.endsWith(QLatin1String("_mac"))) names.append(crumb.mid(5));
        return names;
    }
    int summaryReads() { return server().hitCount(kRailRoutes + QStringLiteral("/summary")); }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(SidePanelDesktop, ThePillOpensAPanelThatDocksOrLiesOverTheTab)
{
    // Breadcrumbs are read from the current launch marker, so a launch has to begin before the
    // first one is recorded.
    MacCrashReporter::applicationLaunchContext()->begin("1.0", "linux", "desktop", clock.now());
    open();
    QWidget* surface = selectConversation();
    RailPillButton* pill = pillOf(surface);
    ASSERT_TRUE(pill) << "a conversation tab's header has the panel button";
    RailStore* store = pill->store();
    // The panel is still closed here, so the number on the pill comes from the summary alone, not
    // from the panel's own load.
    ASSERT_TRUE(test::waitUntil([&] { return store->badge() == 4; })) << "the summary is read at once: " << store->badge();
    EXPECT_EQ(pill->accessibleValue(), "4 waiting");
    EXPECT_EQ(pill->accessibleName(), "Show rail");

    RailPlacement* placement = placementOf(surface);
    ASSERT_TRUE(placement);
    auto* header = surface->findChild<SessionHeaderBar*>();
    EXPECT_FALSE(placement->isAncestorOf(header)) << "the header row stays above the panel, full width";
    // Aims at the middle of the pill's frame(); without a position, QTest would click the middle
    // of the whole widget.
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->frame().center());
    ASSERT_TRUE(store->isOpen());
    settle(placement);
    EXPECT_EQ(pill->accessibleName(), "Hide rail");
    ASSERT_GE(placement->width(), 560);
    EXPECT_FALSE(placement->isOverlay());
    // A docked panel takes 341 off the tab's width. At the narrowest docked width of 560 that
    // leaves 219 for the transcript.
    EXPECT_EQ(placement->surface()->width(), placement->width() - 341);
    ASSERT_TRUE(test::waitUntil([&] { return store->loaded(); }));

    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->frame().center());
    EXPECT_FALSE(store->isOpen());
    EXPECT_EQ(railBreadcrumbs(), (QStringList{"show_pill", "hide_pill"}));

    // Narrow tabs: 559 pt overlays, 560 pt docks.
    narrowTo(surface, placement, 559);
    // The second argument says what caused the change and ends up in the breadcrumb: "pill" is
    // recorded as show_pill, just like a real click.
    store->setOpen(true, QStringLiteral("pill"));
    settle(placement);
    EXPECT_TRUE(placement->isOverlay());
    EXPECT_TRUE(placement->dim()->isVisible());
    // Lying over the tab, the panel takes its full width instead of the docked share.
    EXPECT_EQ(placement->panel()->width(), 559);
    // The panel stays open across this resize, so it must change from overlay to docked by itself,
    // and back again below.
    narrowTo(surface, placement, 560);
    EXPECT_FALSE(placement->isOverlay());
    EXPECT_FALSE(placement->dim()->isVisible());
    narrowTo(surface, placement, 559);

    // QTest hands the event straight to the dim, so it arrives there even though the panel is as
    // wide as the tab.
    QTest::mouseClick(placement->dim(), Qt::LeftButton, {}, QPoint(4, placement->dim()->height() / 2));
    EXPECT_FALSE(store->isOpen()) << "a click on the dim closes";
    store->setOpen(true, QStringLiteral("pill"));
    settle(placement);
    QWidget* title = placement->panel()->findChild<QWidget*>(QStringLiteral("rail-title"));
    ASSERT_TRUE(title);
    // The mouse events go to the panel, so the middle of the title has to be converted into the
    // panel's coordinates.
    const QPoint from = title->mapTo(placement->panel(), title->rect().center());
    const auto drag = [&](int dx) {
        QTest::mousePress(placement->panel(), Qt::LeftButton, {}, from);
        // Integer division puts this move at 30 for both a 60 and a 61 pt drag, so the two differ
        // only in where the button is released.
        QTest::mouseMove(placement->panel(), from + QPoint(dx / 2, 0));
        QTest::mouseRelease(placement->panel(), Qt::LeftButton, {}, from + QPoint(dx, 0));
    };
    drag(60);
    EXPECT_TRUE(store->isOpen()) << "a 60 pt drag keeps it open";
    drag(61);
    EXPECT_FALSE(store->isOpen()) << "a 61 pt drag closes it";
    // The list grows over the whole test: two clicks on the pill, then open and dim, then open and
    // drag. The 60 pt drag and the changes of width leave no entry.
    EXPECT_EQ(railBreadcrumbs(), (QStringList{"show_pill", "hide_pill", "show_pill", "hide_scrim", "show_pill", "hide_drag"}));
}

TEST_F(SidePanelDesktop, AQuestionScrollsTheTranscriptAndClosesOnlyTheOverlay)
{
    open(QSize(1280, 860));
    QWidget* surface = selectConversation();
    auto* conversation = surface->findChild<SessionConversationSurface*>();
    ASSERT_TRUE(conversation);
    RailPlacement* placement = placementOf(surface);
    RailStore* store = placement->store();
    // Chosen before opening, so that the panel's content is the questions view when it is cast
    // below.
    store->setTab(RailTab::questions);
    store->setOpen(true, QStringLiteral("pill"));
    ASSERT_TRUE(test::waitUntil([&] { return store->loaded(); }));
    settle(placement);
    auto* questions = qobject_cast<RailQuestionsView*>(placement->panel()->content());
    ASSERT_TRUE(questions);
    ASSERT_EQ(questions->list()->rowModel()->rowCount(), 2);
    QCoreApplication::processEvents();
    // The second row, which belongs to answer bk-004; the first row, chosen further down, leads to
    // bk-007. The two anchors differ, so the second wait cannot pass on the first highlight.
    const QRect row = questions->list()->visualRect(questions->list()->model()->index(1, 0));
    QTest::mouseClick(questions->list()->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(test::waitUntil([&] { return conversation->scrollView()->highlightedAnchorID() == QStringLiteral("bk-004"); },
                                std::chrono::seconds(20)));
    EXPECT_TRUE(store->isOpen()) << "a docked panel stays open";

    // The panel is still open from the first half and turns into an overlay, as 520 is below 560.
    // The questions view must survive that change, because it is used again right after.
    narrowTo(surface, placement, 520);
    ASSERT_TRUE(placement->isOverlay());
    // Called directly rather than clicked, and the store must be closed as soon as the call
    // returns, before the transcript has scrolled.
    questions->choose(0);
    EXPECT_FALSE(store->isOpen()) << "an overlaid panel closes on a question";
    ASSERT_TRUE(test::waitUntil([&] { return conversation->scrollView()->highlightedAnchorID() == QStringLiteral("bk-007"); },
                                std::chrono::seconds(20)));
}

TEST_F(SidePanelDesktop, FilesPreviewAndAnAddedToDoReachesTheServer)
{
    open();
    QWidget* surface = selectConversation();
    RailPlacement* placement = placementOf(surface);
    RailStore* store = placement->store();
    store->setOpen(true, QStringLiteral("pill"));
    ASSERT_TRUE(test::waitUntil([&] { return store->loaded(); }));
    settle(placement);
    SessionRailView* panel = placement->panel();

    QTest::mouseClick(panel->tabButton(RailTab::session), Qt::LeftButton);
    // Read after the click, because content() is the view of the tab chosen last.
    auto* sessionTab = qobject_cast<RailSessionView*>(panel->content());
    ASSERT_TRUE(sessionTab);
    // SetUp removed the stored state of this section, so the click opens it; a remembered open
    // section would be closed by it instead.
    QTest::mouseClick(sessionTab->header(RailSessionSection::files), Qt::LeftButton);
    ASSERT_TRUE(sessionTab->filesView());
    RailRowList* files = sessionTab->filesView()->sessionFilesList();
    // The list needs a round of layout first, or visualRect() would not yet give the place where
    // the row is drawn.
    QCoreApplication::processEvents();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(files->model()->index(1, 0)).center());
    SessionFileQuickPreview* preview = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        preview = placement->findChild<SessionFileQuickPreview*>(QStringLiteral("rail-file-preview"));
        // The preview exists before its file is ready, so finding it is not enough; its state has
        // to be shown as well.
        return preview && preview->state() == SessionFileQuickPreview::State::shown;
    }));
    preview->close();
    // Closing does not remove the widget at once, so the test waits until it is gone from the
    // placement.
    ASSERT_TRUE(test::waitUntil([&] { return !placement->findChild<SessionFileQuickPreview*>(); }));

    QTest::mouseClick(panel->tabButton(RailTab::todo), Qt::LeftButton);
    auto* todo = qobject_cast<RailTodoView*>(panel->content());
    ASSERT_TRUE(todo);
    QTest::mouseClick(todo->addButton(), Qt::LeftButton);
    QTest::keyClicks(todo->addField(), QStringLiteral("Order a spare disk"));
    QTest::keyClick(todo->addField(), Qt::Key_Return);
    // The field leaves its adding state once the entry has been dealt with, so the posted requests
    // are read only after that.
    ASSERT_TRUE(test::waitUntil([&] { return !todo->isAdding(); }));
    QStringList posted;
    for (const homesim::SimRequest& r : server().requestsTo(kRailRoutes + QStringLiteral("/todos")))
        if (r.method == "POST") posted.append(r.json().toObject().value("text").toString());
    // Comparing the whole list also checks that Return sent the entry once and not twice.
    EXPECT_EQ(posted, (QStringList{"Order a spare disk"}));
    // Shows that the new entry has joined the list on screen as well, not just been sent.
    EXPECT_TRUE(todo->entryIds().contains(QStringLiteral("todo-td-new-1")));
}

TEST_F(SidePanelDesktop, AnotherTabStopsPollingAndComingBackReadsTheSummaryAtOnce)
{
    open();
    QWidget* surface = selectConversation();
    RailStore* store = placementOf(surface)->store();
    RailHost* host = RailHost::find(surface);
    ASSERT_TRUE(host);
    store->setOpen(true, QStringLiteral("pill"));
    // Polling has to be running first, or the later check that it has stopped would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return store->loaded() && store->isPolling(); }));

    // Another session's tab in front: this one reads nothing any more.
    const SelectedTerminal other = SelectedTerminal::conversation(
        SessionAccessTarget{MachineID("workstation"), CLIKind("claude"), QStringLiteral("s-onboarding"), QStringLiteral("Onboarding")});
    tabs().setSelected(other);
    QCoreApplication::processEvents();
    EXPECT_FALSE(host->tabActive());
    EXPECT_FALSE(store->isPolling());
    // The other tab reads its own summary through the same route, so only requests with this
    // session's ID are counted.
    const auto backupReads = [&] {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(kRailRoutes + QStringLiteral("/summary")))
            n += r.queryValue(QStringLiteral("id")) == kBackupSessionID ? 1 : 0;
        return n;
    };
    QCoreApplication::processEvents();
    // Taken after the switch, so the reads from the time in front belong to the baseline.
    const int before = backupReads();
    // Two minutes in steps of 30 s, with events handled after each step, so that a timer still
    // running would get its chance to fire and be set again.
    for (int i = 0; i < 4; ++i) {
        clock.advance(30'000);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(backupReads(), before) << "an inactive tab reads nothing";
    EXPECT_TRUE(pillOf(content().detail()->surface(other))) << "every conversation tab has its own pill";

    // Back, with the panel closed: the summary at once.
    store->setOpen(false, QStringLiteral("close"));
    selectConversation();
    // The host found at the start is still the right one: the tab's surface is kept while another
    // tab is in front.
    EXPECT_TRUE(host->tabActive());
    ASSERT_TRUE(test::waitUntil([&] { return backupReads() > before; })) << "coming back reads the summary at once";
}

TEST_F(SidePanelDesktop, ARemoteTerminalTabHasThePillToo)
{
    open();
    // The same session as the conversation tab, but another kind of tab, so it has a surface of
    // its own to search for the pill.
    const SelectedTerminal remote =
        SelectedTerminal::remote(RemoteTarget{MachineID("server"), CLIKind("claude"), kBackupSessionID, "Fix the nightly backup job"});
    tabs().setSelected(remote);
    QCoreApplication::processEvents();
    QWidget* surface = content().detail()->surface(remote);
    RailPillButton* pill = pillOf(surface);
    ASSERT_TRUE(pill) << "a remote terminal tab has the pill too";
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->frame().center());
    // The store opens within the click; only the panel's appearance has to be waited for.
    EXPECT_TRUE(pill->store()->isOpen());
    RailPlacement* placement = placementOf(surface);
    ASSERT_TRUE(placement);
    settle(placement);
    EXPECT_TRUE(placement->panel()->isVisible());
}
