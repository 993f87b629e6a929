// The session rail through the main window against the stand-in server: the
// saved list paints before a slow first answer, reloads every 30 s carry the
// last entity tag and a 304 changes nothing, the reach-line retry forces a
// fresh search, overlapping loads keep the newest answer; rows open as
// conversations or terminals (resuming a saved local session in a private
// tmux server first), an open tab is reused; deleting asks first and reports;
// pinned rows drag into an order that is saved or rolled back; notices of
// ended and deleted sessions mark or drop rows.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/ProgressNotice.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneMac/sidebar/ContinuityRailSection.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/models/organizer/RailFleetDisclosure.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/components/rail/QuietRefreshDot.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarActions.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarNotices.h"
#include "TolvaneKit/views/machines/MachineReachLines.h"
#include "TolvaneMac/sidebar/FleetSidebarSheets.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/MacSessionOrganizer.h"
#include "TolvaneMac/rail/controls/RailSidebarControls.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sessionactions/MacResumeOnSheet.h"
#include "TolvaneMac/sidebar/RailLoadGate.h"
#include "TolvaneMac/terminal/TmuxCommands.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// Both routes serve twice, once to script an answer and once to count what was sent. The count
// matches the path without its query, since a search carrying refresh=1 is still found under this
// route.
const QString kSearch = QStringLiteral("/api/home/session-search");
const QString kOrganization = QStringLiteral("/api/home/session-organization");

// Builds one session in the server's JSON form. The list later finds it under machine, CLI and id
// joined with bars, so wireRow("server", "gemini", "new-3", ...) becomes the key
// server|gemini|new-3. The local field stays false even for rows of this computer; tests that need
// such a row rely on its machine name instead.
QJsonObject wireRow(const QString& machine, const QString& cli, const QString& id, bool live, const QString& title)
{
    return QJsonObject{{"machine", machine}, {"machineName", machine}, {"cli", cli},   {"cliName", cli},
                       {"id", id},           {"title", title},         {"live", live}, {"resumable", true},
                       {"local", false},     {"attached", false},      {"cwd", "/tmp"}};
}

// Wraps rows in a successful search body. The machines field is left out entirely when nothing is
// passed, so only tests that want reach lines send machine states.
QJsonObject searchAnswer(const QJsonArray& rows, const QJsonObject& machines = {})
{
    QJsonObject body{{"ok", true}, {"sessions", rows}, {"errors", QJsonObject{}}};
    if (!machines.isEmpty()) body.insert("machines", machines);
    return body;
}

class FleetSidebarWindowTest : public test::AppShellTest {
protected:
    // The window was built on the app that the base fixture looks after, so it has to be gone
    // before the base tears down.
    void TearDown() override
    {
        window.reset();
        test::AppShellTest::TearDown();
    }

    /// Opens the signed-in window; with `waitForFleet`, until the demo fleet's rows are in.
    FleetSidebar* open(bool waitForFleet = true)
    {
        // A test that seeds the saved list calls makeContext itself before open. That context must
        // be kept here, because a new one would not be the one the test has prepared.
        if (!context) makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        FleetSidebar* sidebar = window->fleetSidebar();
        EXPECT_NE(sidebar, nullptr);
        // The wait needs more than 20 rows as well as an idle store, because an idle store alone
        // is also what one sees before the first search starts. A test that scripts its own short
        // answer must pass false, or this wait can never be met.
        if (sidebar && waitForFleet) {
            EXPECT_TRUE(test::waitUntil([sidebar] { return sidebar->store().searchRows().size() > 20 && !sidebar->store().searchLoading(); }));
        }
        return sidebar;
    }

    // Returns a copy taken at the moment of the call. A copy held by a test keeps its old live
    // flag and title after the store changes, so a test must call this again to see the new state.
    std::optional<FleetSearchSession> row(FleetSidebar* sidebar, const QString& key) const
    {
        return sidebar->row(key);
    }

    /// Waits until every search sent so far has been answered and applied.
    void settle(FleetSidebar* sidebar)
    {
        // This looks only at the loading flag, which is also clear before a load begins. Callers
        // therefore first wait until the expected request has reached the server, and settle after
        // that. A failure here returns from this helper only, not from the test.
        ASSERT_TRUE(test::waitUntil([sidebar] { return !sidebar->store().searchLoading(); }));
    }

    // Requests come in the order they arrived, so at(0) is the window's first search and at(1) the
    // second. Each call asks the server again, which lets the wait loops see the list grow.
    QList<homesim::SimRequest> searches() { return server().requestsTo(kSearch); }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(FleetSidebarWindowTest, SavedListPaintsFirstThenReloadsCarryTheTagAndA304ChangesNothing)
{
    // The context has to exist before open, since the saved list must be in its instant-load store
    // by the time the window is built.
    makeContext();
    const QList<FleetSearchSession> saved{
        FleetSearchSession::fromJson(wireRow("server", "claude", "saved-1", false, "Saved one"), "t"),
        FleetSearchSession::fromJson(wireRow("server", "codex", "saved-2", true, "Saved two"), "t")};
    // The snapshot is filed under the same scope the sidebar reads. The quotes are part of the
    // entity tag, as in the HTTP header, and must come back unchanged in If-None-Match.
    SessionListCache::save(SessionListSnapshot(clock.now(), saved, {}, QStringLiteral("\"saved-tag\"")),
                           FleetSidebarStore::snapshotScope, *context->instantLoad());
    // The 5 s delay is longer than the 2 s allowed below for the saved rows, so two rows on screen
    // can only have come from the saved copy. The third row exists in this answer alone, which
    // makes its arrival easy to recognise.
    server().script("GET", kSearch,
                    homesim::SimResponse::json(searchAnswer({wireRow("server", "claude", "saved-1", false, "Saved one"),
                                                             wireRow("server", "codex", "saved-2", true, "Saved two"),
                                                             wireRow("server", "gemini", "new-3", true, "Fresh three")}))
                        .withHeader("ETag", "\"t1\"")
                        .withDelay(5000));
    // Capturing starts before the window opens, because the line about the installed rows is
    // written while it opens.
    Log::Capture log;
    FleetSidebar* sidebar = open(false);
    ASSERT_NE(sidebar, nullptr);

    // The saved rows are on screen long before the slow answer, with the log line.
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->list()->rows().keys().size() == 2; }, std::chrono::seconds(2)));
    EXPECT_TRUE(log.contains("DROVANIX instant load: 2 saved rows installed and shown in ")) << log.lines().join('\n').toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 1; }));
    EXPECT_EQ(searches().first().header("If-None-Match"), "\"saved-tag\"") << "the saved copy's tag goes out";
    EXPECT_EQ(sidebar->list()->rows().keys().size(), 2) << "the answer is still on its way";

    ASSERT_TRUE(test::waitUntil([&] { return sidebar->list()->rows().keys().size() == 3; }, std::chrono::seconds(10)));
    EXPECT_TRUE(sidebar->store().changedRows().contains("server|gemini|new-3")) << "the new row glows";
    EXPECT_TRUE(sidebar->list()->glows().recent().contains("server|gemini|new-3"));
    settle(sidebar);
    // The glow is timed on the test clock, so this one step ends it without waiting in real time.
    // The list must drop its own glow together with the store's.
    clock.advance(FleetSidebarStore::glowMs);
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->list()->glows().recent().isEmpty(); })) << "the glow ends with the store's";

    // 30 s later the loop reloads with the answer's tag; a 304 changes nothing.
    server().script("GET", kSearch, homesim::SimResponse::empty(304).withHeader("ETag", "\"t1\""));
    // The spy is attached after the first answer has settled, so its count covers the 304 alone.
    // The 304 is scripted before the clock moves, because moving the clock is what sends the
    // request.
    QSignalSpy rowsChanged(&sidebar->store(), &FleetSidebarStore::searchRowsChanged);
    clock.advance(FleetSidebarStore::refreshIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 2; }));
    settle(sidebar);
    EXPECT_EQ(searches().at(1).header("If-None-Match"), "\"t1\"");
    // A reload by the timer is an ordinary one: it sends the tag and does not ask for a fresh
    // search, unlike the retry button on a reach line.
    EXPECT_FALSE(searches().at(1).rawPathAndQuery.contains("refresh=1"));
    EXPECT_EQ(rowsChanged.count(), 0);
    EXPECT_EQ(sidebar->list()->rows().keys().size(), 3);
    EXPECT_TRUE(sidebar->store().changedRows().isEmpty());
    EXPECT_EQ(sidebar->store().listETag(), QStringLiteral("\"t1\""));
}

// Counts how often the organizer joins rows with their entries. The total goes from 1 after the
// saved copy, stays at 1 through a 304 and a single renamed row, and reaches 2 when a new row and
// a new pin arrive together.
TEST_F(FleetSidebarWindowTest, StartFromSavedCopiesOrganisesOnceAndAReloadOrganisesOnlyWhatChanged)
{
    makeContext();
    // 30 saved rows, two of them pinned: rows, entries and pinned order all change at the install.
    QJsonArray wire;
    QList<FleetSearchSession> saved;
    for (int i = 0; i < 30; ++i) {
        // Odd numbers become codex and even ones claude, and every third is live. So s-4 is a
        // saved claude session, s-7 a saved codex one and s-9 a live codex one; the keys used
        // further down follow from this.
        const QJsonObject row = wireRow("server", i % 2 ? "codex" : "claude", QStringLiteral("s-%1").arg(i), i % 3 == 0,
                                        QStringLiteral("Session %1").arg(i));
        wire.append(row);
        saved.append(FleetSearchSession::fromJson(row, "t"));
    }
    QList<SessionOrganizationEntry> entries;
    QJsonArray wireEntries;
    // Pins s-4 and s-9. Each entry takes its CLI and id from the saved row, because an entry that
    // names another CLI would not match any session.
    for (int i : {4, 9}) {
        SessionOrganizationEntry e;
        e.machine = QStringLiteral("server");
        e.cli = saved.at(i).cli.rawValue;
        e.id = saved.at(i).sessionID;
        e.pinned = true;
        entries.append(e);
        wireEntries.append(e.toJson());
    }
    SessionListCache::save(SessionListSnapshot(clock.now(), saved, entries, QStringLiteral("\"saved-tag\"")),
                           FleetSidebarStore::snapshotScope, *context->instantLoad());
    // The server repeats exactly the entries of the saved copy and answers the search with a 304
    // under the saved tag. Nothing differs from the snapshot, so a second join would be wasted
    // work and would show in the count.
    server().routeJson("GET", kOrganization, QJsonObject{{"ok", true}, {"entries", wireEntries}});
    server().script("GET", kSearch, homesim::SimResponse::empty(304).withHeader("ETag", "\"saved-tag\"").withDelay(300));
    Log::Capture log;
    FleetSidebar* sidebar = open(false);
    ASSERT_NE(sidebar, nullptr);
    FleetSidebarList* list = sidebar->list();
    ASSERT_TRUE(test::waitUntil([&] { return list->sessions().size() == 30; }, std::chrono::seconds(3)));
    // This is a reference, not a copy, so the later checks read the running counts of the list's
    // own cache.
    const SessionOrganizerSnapshotCache& cache = list->organizer().cache();
    EXPECT_EQ(cache.joinCount(), 1) << "the saved copy is organised once";
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 1; }));
    settle(sidebar);
    EXPECT_EQ(cache.joinCount(), 1) << "the 304 organises nothing";
    EXPECT_TRUE(list->rows().keys().contains("server|claude|s-4"));
    // What the owner sees is timed by the first paint with rows, and the install's line says what it times.
    ASSERT_TRUE(test::waitUntil([&] { return log.contains("DROVANIX first rail rows painted: "); }));
    EXPECT_TRUE(log.contains("DROVANIX instant load: 30 saved rows installed and shown in "));
    // The filter counts read the list's own join (no organise of their own).
    EXPECT_EQ(sidebar->controls()->sessionCount(), 30);

    // One title changes: the reload patches that session alone into the join.
    QJsonArray renamed = wire;
    // Row 7 is odd, hence the key server|codex|s-7. Reading an object out of a JSON array gives a
    // copy, so the changed title counts only once the object is put back with replace.
    QJsonObject seven = renamed.at(7).toObject();
    seven.insert("title", "Session 7, renamed");
    renamed.replace(7, seven);
    server().script("GET", kSearch, homesim::SimResponse::json(searchAnswer(renamed)).withHeader("ETag", "\"t2\""));
    clock.advance(FleetSidebarStore::refreshIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 2; }));
    settle(sidebar);
    // The row is tested for presence before its title is read, because it comes as an optional and
    // may be empty while the list is changing.
    ASSERT_TRUE(test::waitUntil([&] { return row(sidebar, "server|codex|s-7") && row(sidebar, "server|codex|s-7")->title == "Session 7, renamed"; }));
    EXPECT_EQ(cache.joinCount(), 1) << "no whole organise for one changed title";
    ASSERT_TRUE(cache.lastPatch().has_value());
    // The patch must name this one key and no other. A set holding more keys would mean that
    // unchanged sessions were worked through as well.
    EXPECT_EQ(cache.lastPatch()->keys, QSet<QString>{"server|codex|s-7"});

    // A new session and a new pin in one reload: one organise for the settled change.
    QJsonArray grown = renamed;
    // The new row is added to the renamed list rather than to the first one. Otherwise the old
    // title of s-7 would return in the same reload and count as another change.
    grown.append(wireRow("server", "gemini", "s-new", true, "Fresh one"));
    SessionOrganizationEntry pin;
    pin.machine = QStringLiteral("server");
    pin.cli = QStringLiteral("claude");
    pin.id = QStringLiteral("s-2");
    pin.pinned = true;
    QJsonArray moreEntries = wireEntries;
    moreEntries.append(pin.toJson());
    // Both answers are in place before the clock moves, so that one reload brings the new row and
    // the new pin together. The spy is also attached first, to count each change signal of that
    // reload.
    server().routeJson("GET", kOrganization, QJsonObject{{"ok", true}, {"entries", moreEntries}});
    server().script("GET", kSearch, homesim::SimResponse::json(searchAnswer(grown)).withHeader("ETag", "\"t3\""));
    QSignalSpy settled(&sidebar->store(), &FleetSidebarStore::listChanged);
    clock.advance(FleetSidebarStore::refreshIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 3; }));
    settle(sidebar);
    ASSERT_TRUE(test::waitUntil([&] { return list->sessions().size() == 31; }));
    EXPECT_EQ(settled.count(), 1) << "rows, entries and pinned order settle as one change";
    EXPECT_EQ(cache.joinCount(), 2);
    // Two pins from the saved copy and one new make three. Of these only s-9 was sent as live (9 %
    // 3 is 0), while s-4 and s-2 were not, so livePinned does not mean running sessions only.
    EXPECT_EQ(list->organizer().livePinned().size(), 3);
}

// Two clocks are at work here. The server's delay passes in real time and keeps the load open,
// while the notice counts its seconds on the test clock, which the test moves by hand.
TEST_F(FleetSidebarWindowTest, FirstLoadShowsRefreshingAfterOneSecondWithSeconds)
{
    server().script("GET", kSearch,
                    homesim::SimResponse::json(searchAnswer({wireRow("server", "claude", "a", true, "A")})).withDelay(1500));
    FleetSidebar* sidebar = open(false);
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().searchLoading(); }));
    ProgressNotice* notice = sidebar->loadNotice();
    EXPECT_TRUE(std::holds_alternative<ProgressNotice::Hidden>(notice->currentDisplay())) << "nothing before 1 s";
    EXPECT_EQ(sidebar->searchGate().progress().budget, FleetSidebar::searchBudgetSeconds);
    // Moving the clock by 2 s passes the 1 s threshold and fixes the counter at 2s for the check
    // below. The answer itself still needs its real 1.5 s.
    clock.advance(2'000);
    ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<ProgressNotice::Loading>(notice->currentDisplay()); }));
    const QString line = std::get<ProgressNotice::Loading>(notice->currentDisplay()).line;
    EXPECT_TRUE(line.startsWith("Refreshing sessions…")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" · 2s")) << line.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->list()->rows().keys().size() == 1; }));
    settle(sidebar);
    EXPECT_TRUE(std::holds_alternative<ProgressNotice::Hidden>(notice->currentDisplay()));

    // A later reload over shown rows is quiet: no notice, the dot's flag instead.
    server().script("GET", kSearch, homesim::SimResponse::empty(304).withDelay(800));
    sidebar->store().reload(false);
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().quietRefreshing(); }));
    // The same 2 s that brought up the notice on the first load pass again. Pending events are
    // then handled, so that a notice shown by mistake would be visible before the check that it is
    // hidden.
    clock.advance(2'000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sidebar->refreshDot()->refreshing());
    EXPECT_TRUE(std::holds_alternative<ProgressNotice::Hidden>(notice->currentDisplay()));
    settle(sidebar);
    EXPECT_FALSE(sidebar->refreshDot()->refreshing());
}

TEST_F(FleetSidebarWindowTest, ReachLineRetryForcesAFreshSearchAndOverlappingLoadsKeepTheNewest)
{
    // One machine is reported offline next to a normal row, which is what makes a reach line and
    // its retry button appear. The tag matters too: it gives the store something it could send, so
    // its absence from the forced search means something.
    server().script("GET", kSearch,
                    homesim::SimResponse::json(
                        searchAnswer({wireRow("server", "claude", "a", true, "A")},
                                     QJsonObject{{"studio-mac", QJsonObject{{"state", "offline"}, {"elapsedMs", 120000}}}}))
                        .withHeader("ETag", "\"reach\""));
    FleetSidebar* sidebar = open(false);
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->reachLines()->isVisible(); }));
    settle(sidebar);
    ASSERT_EQ(sidebar->reachLines()->texts().size(), 1);
    EXPECT_TRUE(sidebar->reachLines()->texts().first().endsWith(" is offline"));
    auto* retry = sidebar->reachLines()->findChild<QPushButton*>("rail-reach-retry");
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 2; }));
    settle(sidebar);
    EXPECT_TRUE(searches().at(1).rawPathAndQuery.contains("&refresh=1")) << searches().at(1).rawPathAndQuery.toStdString();
    // With the tag, the server could reply that nothing has changed, and the line about the
    // offline machine would stay as it was. Leaving the tag out asks for a full answer.
    EXPECT_TRUE(searches().at(1).header("If-None-Match").isEmpty()) << "a forced load sends no tag";

    // Two loads overlap: the older, slower answer never replaces the newer one.
    server().script("GET", kSearch,
                    homesim::SimResponse::json(searchAnswer({wireRow("server", "claude", "old", true, "Old")})).withDelay(900));
    sidebar->store().reload(false);
    // The slow search must have reached the server before the next answer is scripted. If it had
    // not, it might take the quick answer, and the two loads would no longer come back in reverse
    // order.
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 3; }));
    server().script("GET", kSearch,
                    homesim::SimResponse::json(searchAnswer({wireRow("server", "claude", "new", true, "New")})));
    // This load is forced because an ordinary reload during a running one shares its request. Only
    // a forced one puts a second request beside the slow one.
    sidebar->store().reload(true);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 4; }));
    settle(sidebar);
    ASSERT_EQ(sidebar->store().searchRows().size(), 1);
    EXPECT_EQ(sidebar->store().searchRows().first().sessionID, "new");
    EXPECT_EQ(sidebar->list()->rows().keys().first(), "server|claude|new");
}

namespace {

/// Points tmux at a private server for the test's life and stops that server at the end.
struct PrivateTmux {
    // TMUX_TMPDIR is where tmux keeps its server socket, so a directory of its own means a server
    // of its own. The old value is read as the members are set up, before the constructor's body
    // replaces it.
    QTemporaryDir dir;
    QByteArray previous = qgetenv("TMUX_TMPDIR");
    PrivateTmux() { qputenv("TMUX_TMPDIR", dir.path().toLocal8Bit()); }
    ~PrivateTmux()
    {
        // The server is stopped while the variable still points at the private directory. After
        // restoring it, kill-server would reach the user's own tmux and end their sessions. The
        // directory goes last, as members are destroyed after this body.
        test::runTask(TmuxCommands::runAsync(QStringLiteral("tmux"), {QStringLiteral("kill-server")}));
        // qgetenv gives an empty value both for a variable that is unset and for one set to
        // nothing, so in both cases the variable ends up unset.
        if (previous.isEmpty()) qunsetenv("TMUX_TMPDIR");
        else qputenv("TMUX_TMPDIR", previous);
    }
};

/// A plain click in the middle of a row's text.
void clickRow(FleetSidebarList* list, const QString& key)
{
    const int row = list->rows().indexOfKey(key);
    // A key that is not listed gives -1. The assertion leaves this helper without a click, and the
    // calling test then fails at its next wait.
    ASSERT_GE(row, 0) << key.toStdString();
    const QModelIndex index = list->rows().index(row);
    // Scrolling comes first because the rectangle is in viewport coordinates, and a row out of
    // view could not be hit with a click.
    list->scrollTo(index);
    const QRect rect = list->visualRect(index);
    // The click goes to the viewport, which is the widget that receives mouse events in an item
    // view. It lands two fifths across: for a row 300 pixels wide, 120 pixels from its left edge.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + rect.width() * 2 / 5, rect.center().y()));
}

} // namespace

// Clicks rows of three kinds and follows them into tabs: sessions shown as conversations, a live
// session of this computer, and saved ones that must be started in tmux first. Starting is
// replaced by a function that creates a real tmux session, so the store's own check for it runs
// unchanged.
TEST_F(FleetSidebarWindowTest, RowsOpenAsConversationsOrTerminalsAndSavedLocalSessionsResumeInTmux)
{
    if (QStandardPaths::findExecutable("tmux").isEmpty()) GTEST_SKIP() << "tmux is not installed";
    PrivateTmux tmux;
    // The clock is later moved past the 30 s reload more than once, and rows clicked after that
    // must still be listed. This answer therefore has to serve more than the first search.
    server().script("GET", kSearch,
                    homesim::SimResponse::json(searchAnswer({wireRow("box", "openrouter", "or", true, "Router chat"),
                                                             wireRow("server", "opencode", "oc", false, "Server OpenCode"),
                                                             wireRow("workstation", "claude", "live-1", true, "Live here"),
                                                             wireRow("workstation", "codex", "saved-1", false, "Saved here"),
                                                             wireRow("workstation", "claude", "broken-1", false, "Broken one")})),
                    -1);
    FleetSidebar* sidebar = open(false);
    ASSERT_NE(sidebar, nullptr);
    // Rows alone are not enough. Until this computer is known to be "workstation", its rows cannot
    // be told from those of another machine, and a click could open a remote tab instead of a
    // local one.
    ASSERT_TRUE(test::waitUntil([&] {
        return sidebar->list()->rows().keys().size() == 5 && MachineRegistrySnapshot::thisMachineID() == MachineID("workstation");
    }));
    TmuxStore::Strategies strategies;
    strategies.tailscale = []() -> QCoro::Task<TailscaleStatus> { co_return TailscaleStatus{true, QStringLiteral("100.64.0.1"), QStringLiteral("Running")}; };
    QStringList launched;
    // The arguments are taken by value, so they live in the coroutine's own frame across the
    // await. The attempt is recorded before anything can fail, as kind, CLI and id: "resume
    // codex-saved-1".
    strategies.launch = [&launched](QString kind, QString cli, QString id) -> QCoro::Task<void> {
        launched.append(kind + ' ' + cli + '-' + id);
        if (id.startsWith("broken")) throw std::runtime_error("the saved conversation is gone");
        // The session gets the name the store will look for, CLI and id joined by a dash. The long
        // sleep keeps it alive, since tmux closes a session as soon as its command ends.
        auto run = TmuxCommands::runAsync(QStringLiteral("tmux"), {QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-s"),
                                                                   cli + '-' + id, QStringLiteral("sleep"), QStringLiteral("300")});
        co_await std::move(run);
    };
    app->store().setStrategies(strategies);
    MainWindowTabState* tabs = window->tabState();
    FleetSidebarList* list = sidebar->list();

    // Headless CLIs anywhere and OpenCode on the home server: conversations.
    clickRow(list, "box|openrouter|or");
    ASSERT_TRUE(test::waitUntil([&] { return tabs->selected().has_value(); }));
    EXPECT_EQ(tabs->selected()->id(), "conversation/box|openrouter|or");
    clickRow(list, "server|opencode|oc");
    ASSERT_TRUE(test::waitUntil([&] { return tabs->selected()->id() == "conversation/server|opencode|oc"; }));
    EXPECT_EQ(list->selectedKey(), QStringLiteral("server|opencode|oc")) << "the rail marks the open session";

    // A live session of this computer opens its terminal without a resume.
    clickRow(list, "workstation|claude|live-1");
    // (A local tab names this computer's tmux session, machine "mac".)
    ASSERT_TRUE(test::waitUntil([&] { return MacSessionTabPolicy::tabKey(*tabs->selected()) == "mac|claude|live-1"; }))
        << tabs->selected()->id().toStdString();
    EXPECT_TRUE(tabs->selected()->isLocal());
    // The tab's key begins with "mac" and the row's with "workstation". The sidebar has to
    // translate between the two, or no row would be marked for a local tab.
    EXPECT_EQ(list->selectedKey(), QStringLiteral("workstation|claude|live-1")) << "the row of this computer is marked";
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_EQ(tabs->openTabs().size(), 3);

    // An open tab is reused, and the session is still touched.
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/sessions/touch").size() == 3; }));
    clock.advance(31'000);
    clickRow(list, "box|openrouter|or");
    ASSERT_TRUE(test::waitUntil([&] { return tabs->selected()->id() == "conversation/box|openrouter|or"; }));
    EXPECT_EQ(tabs->openTabs().size(), 3) << "no second tab";
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/sessions/touch").size() == 4; }));
    EXPECT_EQ(server().requestsTo("/api/home/sessions/touch").last().json().toObject().value("id").toString(), "or");

    // A saved session of this computer resumes in tmux first, then opens it.
    QTimer ticker; // the store confirms a start on its clock, 250 ms per check
    // Each 5 ms of real time moves the store's clock by one check interval, so it looks for the
    // new session again and again without the test waiting 250 ms each time.
    QObject::connect(&ticker, &QTimer::timeout, [this] { clock.advance(TmuxStore::startCheckIntervalMs); });
    ticker.start(5);
    clickRow(list, "workstation|codex|saved-1");
    ASSERT_TRUE(test::waitUntil([&] { return tabs->selected()->id().contains("codex-saved-1"); }, std::chrono::seconds(15)))
        << tabs->selected()->id().toStdString();
    EXPECT_EQ(launched, QStringList{"resume codex-saved-1"});
    // Asks tmux itself, in the private directory, and so proves that the session exists and not
    // merely that a launch was recorded.
    EXPECT_TRUE(test::runTask(TmuxCommands::hasSession(QStringLiteral("codex-saved-1"))));

    // One that cannot be resumed leaves the selection and says why.
    const QString before = tabs->selected()->id();
    clickRow(list, "workstation|claude|broken-1");
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().toast().has_value(); }, std::chrono::seconds(15)));
    // With the ticker stopped, the store's time stands still while the toast is read and clicked,
    // so nothing timed on that clock can change it in between.
    ticker.stop();
    EXPECT_TRUE(sidebar->store().toast()->startsWith("Could not resume Broken one: Could not resume claude: "))
        << sidebar->store().toast()->toStdString();
    EXPECT_EQ(tabs->selected()->id(), before);
    QLabel* toast = sidebar->notices()->toast();
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->text(), *sidebar->store().toast());
    QTest::mouseClick(toast, Qt::LeftButton);
    EXPECT_FALSE(sidebar->store().toast().has_value()) << "a click clears the toast";
}

// Goes through four deletions with one dialog: a live session, a saved one that is cancelled, the
// same one confirmed, and one whose receipt is incomplete. The list of deletion notices grows only
// with the two that succeed.
TEST_F(FleetSidebarWindowTest, DeletingAsksWithBothDialogsAndReports)
{
    FleetSidebar* sidebar = open();
    ASSERT_NE(sidebar, nullptr);
    QStringList deletedNotices;
    context->notifications().observe("TolvaneSessionDeleted", window.get(), [&](const QVariant& object) {
        deletedNotices.append(object.value<SessionAccessTarget>().id());
    });
    // Waits for the dialog and hands it back, possibly null, so each caller checks the pointer
    // before using it. The check inside is an EXPECT because a fatal assertion cannot be used in a
    // function that returns a value.
    const auto confirmation = [&]() -> QMessageBox* {
        EXPECT_TRUE(test::waitUntil([&] { return sidebar->deleteConfirmation() && sidebar->deleteConfirmation()->isVisible(); }));
        return sidebar->deleteConfirmation();
    };

    // A live session: "Stop and delete".
    const std::optional<FleetSearchSession> live = row(sidebar, "server|claude|s-api-rate");
    ASSERT_TRUE(live && live->live);
    sidebar->organizerActions().deleteSaved(*live);
    QMessageBox* box = confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Stop and delete this session?");
    EXPECT_EQ(box->informativeText(), "A private backup is made first.");
    auto* confirm = box->findChild<QPushButton*>("delete-confirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "Stop and delete");
    // Taken before the click, because the deletion's notice sends the next search and could do so
    // before a later count.
    const int searchesBefore = int(searches().size());
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().toast().has_value(); }));
    EXPECT_EQ(*sidebar->store().toast(), "Stopped and deleted " + live->displayTitle() + " after creating a private backup.");
    EXPECT_EQ(deletedNotices, QStringList{"server|claude|s-api-rate"});
    EXPECT_FALSE(sidebar->store().pendingSearchDelete().has_value());
    ASSERT_TRUE(test::waitUntil([&] { return int(searches().size()) > searchesBefore; })) << "the notice reloads the list";

    // A saved session: "Delete session"; Cancel deletes nothing.
    const std::optional<FleetSearchSession> saved = row(sidebar, "server|codex|s-logrotate");
    ASSERT_TRUE(saved && !saved->live);
    const qsizetype deletes = server().requestsTo("/api/home/delete-saved").size();
    sidebar->organizerActions().deleteSaved(*saved);
    box = confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete this session?");
    EXPECT_EQ(box->findChild<QPushButton*>("delete-confirm")->text(), "Delete session");
    box->findChild<QPushButton*>("delete-cancel")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->deleteConfirmation(); }));
    EXPECT_FALSE(sidebar->store().pendingSearchDelete().has_value());
    // A request that must not happen cannot be waited for. This short pause gives a wrongly sent
    // one time to arrive before the count is compared.
    QTest::qWait(100);
    EXPECT_EQ(server().requestsTo("/api/home/delete-saved").size(), deletes);

    sidebar->organizerActions().deleteSaved(*saved);
    box = confirmation();
    ASSERT_NE(box, nullptr);
    // The toast of the first deletion is still set. Without clearing it the wait below would end
    // at once and compare the old text.
    sidebar->store().setToast(std::nullopt);
    box->findChild<QPushButton*>("delete-confirm")->click();
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().toast().has_value(); }));
    EXPECT_EQ(*sidebar->store().toast(), "Deleted " + saved->displayTitle() + " after creating a private backup.");

    // A receipt without the backup is a failure: no notice, the row stays.
    const std::optional<FleetSearchSession> other = row(sidebar, "server|claude|s-docs-search");
    ASSERT_TRUE(other);
    // The receipt says ok and names the right session, but carries no word of a backup. That must
    // be enough to treat the deletion as failed, because the app promises a backup first.
    server().script("POST", "/api/home/delete-saved",
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "claude"}, {"id", "s-docs-search"}}));
    sidebar->store().setToast(std::nullopt);
    sidebar->organizerActions().deleteSaved(*other);
    box = confirmation();
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>("delete-confirm")->click();
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().toast().has_value(); }));
    EXPECT_EQ(*sidebar->store().toast(),
              "Delete failed: Network error: The owner did not confirm this session and its private backup.");
    // Still the two notices from the deletions that went through; a third would have dropped a row
    // the server may still hold.
    EXPECT_EQ(deletedNotices.size(), 2);
    EXPECT_TRUE(row(sidebar, "server|claude|s-docs-search").has_value());
}

// Follows the pinned order through a drag that is saved, one the server refuses, and two that
// overlap. The new order is shown before the server has replied, so a refusal has to restore the
// earlier one.
TEST_F(FleetSidebarWindowTest, PinnedRowsDragIntoASavedOrderOrRollBack)
{
    FleetSidebar* sidebar = open();
    ASSERT_NE(sidebar, nullptr);
    FleetSidebarList* list = sidebar->list();
    const QList<SessionTagIdentity> pinned = list->visiblePinned();
    // Three pins are the least this test can work with, since the later drags take the row at
    // index 2.
    ASSERT_GE(pinned.size(), 3);
    const QStringList shownBefore = sidebar->store().pinnedSessionOrder();

    // A real drag: the second pinned row onto the top half of the first.
    const auto drag = [list](const QString& from, const QString& onto) {
        const QRect a = list->visualRect(list->rows().index(list->rows().indexOfKey(from)));
        const QRect b = list->visualRect(list->rows().index(list->rows().indexOfKey(onto)));
        QWidget* vp = list->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, a.center());
        for (int step = 1; step <= 6; ++step) {
            // Six even steps lead from the row's centre to a point 3 pixels below the target's top
            // edge: step 3 is halfway and step 6 is exactly where the button is let go. Ending in
            // the target's upper half means placing the row before it.
            const QPoint at = a.center() + (QPoint(b.center().x(), b.top() + 3) - a.center()) * step / 6;
            // The event is built by hand to say that no button changed while the left one is held
            // down. Without the held button the list would see plain hovering and no drag.
            QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(b.center().x(), b.top() + 3));
    };
    const qsizetype posts = server().requestsTo(kOrganization).size();
    drag(pinned.at(1).rowKey(), pinned.at(0).rowKey());
    EXPECT_TRUE(context->railSort().pinnedManual()) << "a drag turns the manual order on";
    EXPECT_EQ(sidebar->store().pinnedSessionOrder().first(), pinned.at(1).rowKey()) << "shown at once";
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kOrganization).size() > posts; }));
    // The route also receives the GETs that fetch the entries, so the loop keeps the last request
    // that was a POST.
    homesim::SimRequest post;
    for (const homesim::SimRequest& r : server().requestsTo(kOrganization))
        if (r.method == "POST") post = r;
    const QJsonObject body = post.json().toObject();
    EXPECT_EQ(body.value("action").toString(), "reorder-pins");
    const QJsonArray order = body.value("order").toArray();
    ASSERT_GE(order.size(), 3);
    EXPECT_EQ(order.at(0).toObject(), pinned.at(1).toJson());
    EXPECT_EQ(order.at(1).toObject(), pinned.at(0).toJson());
    ASSERT_TRUE(test::waitUntil([&] { return list->visiblePinned().first() == pinned.at(1); }));
    EXPECT_FALSE(sidebar->store().toast().has_value());

    // The server refuses: the order shown before the drag comes back, with the toast.
    const QStringList beforeRefusal = sidebar->store().pinnedSessionOrder();
    // The refusal comes with HTTP status 200 and ok set to false, which is why the toast reads
    // "fleet API 200". Success must be judged by the body, not by the status.
    server().script("POST", kOrganization, homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Pins are locked"}}));
    drag(list->visiblePinned().at(2).rowKey(), list->visiblePinned().at(0).rowKey());
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().toast().has_value(); }));
    EXPECT_EQ(*sidebar->store().toast(), "Pinned order could not be saved: fleet API 200: Pins are locked");
    EXPECT_EQ(sidebar->store().pinnedSessionOrder(), beforeRefusal);
    EXPECT_EQ(list->visiblePinned().first(), pinned.at(1));
    // The order from before the first drag differs from the one before the refusal. This shows
    // that the rollback went back one step, to the last saved order, and not to the order at the
    // start.
    EXPECT_NE(shownBefore, beforeRefusal);

    // Two quick drags: the first, slow reply is ignored; only the second counts.
    sidebar->store().setToast(std::nullopt);
    server().script("POST", kOrganization,
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "late"}}).withDelay(700));
    const QList<SessionTagIdentity> now = list->visiblePinned();
    // Take pins P, Q, R. The first drag gives Q, P, R, and the second puts R before the row then
    // on top, giving R, Q, P. The expected first row is therefore now.at(2).
    drag(now.at(1).rowKey(), now.at(0).rowKey());
    drag(now.at(2).rowKey(), list->visiblePinned().at(0).rowKey());
    const QString expectedFirst = now.at(2).rowKey();
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->store().pinnedSessionOrder().first() == expectedFirst; }));
    // The wait is longer than the refusal's 700 ms, so the late reply has come in by the time the
    // order is checked again.
    QTest::qWait(1200); // the late refusal arrives and changes nothing
    EXPECT_FALSE(sidebar->store().toast().has_value());
    EXPECT_EQ(sidebar->store().pinnedSessionOrder().first(), expectedFirst);
    EXPECT_EQ(list->visiblePinned().first().rowKey(), expectedFirst);
}

TEST_F(FleetSidebarWindowTest, EndedAndDeletedNoticesMarkOrDropRowsAndReload)
{
    FleetSidebar* sidebar = open();
    ASSERT_NE(sidebar, nullptr);
    const std::optional<FleetSearchSession> live = row(sidebar, "workstation|claude|s-onboarding");
    ASSERT_TRUE(live && live->live);
    const qsizetype before = searches().size();
    // Both reloads that follow are answered with a 304, so the server's reply cannot be what
    // changes the row. The mark and the removal must come from the notices themselves.
    server().script("GET", kSearch, homesim::SimResponse::empty(304).withDelay(300), 2);
    context->notifications().post("TolvaneSessionEnded", QVariant::fromValue(SessionAccessTarget::fromRow(*live)));
    // There is no wait before this check: the row has to be changed by the time post returns. It
    // is fetched anew because the copy held in live still says it is running.
    EXPECT_FALSE(row(sidebar, live->id())->live) << "marked not live at once";
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == before + 1; }));
    settle(sidebar); // (a reload while one runs shares its request)
    context->notifications().post("TolvaneSessionDeleted", QVariant::fromValue(SessionAccessTarget::fromRow(*live)));
    EXPECT_FALSE(row(sidebar, live->id()).has_value()) << "dropped at once";
    EXPECT_EQ(sidebar->list()->rows().indexOfKey(live->id()), -1);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == before + 2; }));
    settle(sidebar);
}

// Two delays on the test clock follow one another: the card's pause after a choice, which closes
// the sheet, and the pause before the chosen action runs. The clock is moved once for each, so the
// state between them can be checked.
TEST_F(FleetSidebarWindowTest, HeaderActionRequestOpensTheSheetWhoseActionsRunAfterItCloses)
{
    FleetSidebar* sidebar = open();
    ASSERT_NE(sidebar, nullptr);
    const std::optional<FleetSearchSession> target = row(sidebar, "server|claude|s-grafana");
    ASSERT_TRUE(target);
    context->notifications().post("TolvaneSessionActionsRequested", QVariant::fromValue(SessionAccessTarget::fromRow(*target)));
    ASSERT_NE(sidebar->presentedSheet(), nullptr);
    EXPECT_EQ(sidebar->actionTarget()->id(), target->id());
    auto* frame = sidebar->presentedSheet()->findChild<MacSessionActionSheet*>();
    ASSERT_TRUE(frame && frame->card());
    // The items are kept in a local list so that the iterator found below, and the end it is
    // compared with, belong to the same list and stay valid until the choice is made.
    const QList<SessionActionItem> items = frame->card()->shownItems();
    const auto open = std::find_if(items.begin(), items.end(), [](const SessionActionItem& i) { return i.title() == "Open"; });
    ASSERT_NE(open, items.end());
    frame->card()->choose(*open);
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->actionTarget().has_value(); })) << "the sheet closes first";
    EXPECT_FALSE(window->tabState()->selected().has_value()) << "the action waits 0.25 s";
    clock.advance(FleetSidebarActions::toolbarActionDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return window->tabState()->selected().has_value(); }));
    EXPECT_EQ(window->tabState()->selected()->sessionTarget()->id(), target->id());
}

TEST_F(FleetSidebarWindowTest, ResumeOnAnotherMachineFromTheActionSheetSelectsItsTerminalTab)
{
    FleetSidebar* sidebar = open();
    ASSERT_NE(sidebar, nullptr);
    const std::optional<FleetSearchSession> saved = row(sidebar, "server|claude|s-grafana");
    ASSERT_TRUE(saved);
    context->notifications().post("TolvaneSessionActionsRequested", QVariant::fromValue(SessionAccessTarget::fromRow(*saved)));
    ASSERT_NE(sidebar->presentedSheet(), nullptr);
    auto* frame = sidebar->presentedSheet()->findChild<MacSessionActionSheet*>();
    ASSERT_TRUE(frame && frame->card());
    const QList<SessionActionItem> items = frame->card()->shownItems();
    const auto resumeOn =
        std::find_if(items.begin(), items.end(), [](const SessionActionItem& i) { return i.title() == "Open on machine…"; });
    ASSERT_NE(resumeOn, items.end());
    frame->card()->choose(*resumeOn);
    // As for any action of this sheet, the first step of the clock closes it and the second runs
    // the action. Here the action opens another sheet, so the first one must be gone before.
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->actionTarget().has_value(); }));
    clock.advance(FleetSidebarActions::toolbarActionDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->sheets().resumeOnSheet() != nullptr; }));
    MacResumeOnSheet* sheet = sidebar->sheets().resumeOnSheet();
    EXPECT_EQ(sidebar->sheets().resumeOnRequest()->target.id(), SessionAccessTarget::fromRow(*saved).id());
    QAbstractButton* studio = sheet->machineButton(MachineID("studio-mac"));
    ASSERT_NE(studio, nullptr);
    studio->click();
    // A remote terminal's tab id joins machine, CLI and id with slashes. The machine is now
    // studio-mac although the row belongs to server, which shows that the tab follows the place of
    // the resume.
    ASSERT_TRUE(test::waitUntil([&] {
        return window->tabState()->selected() && window->tabState()->selected()->id() == QStringLiteral("studio-mac/claude/s-grafana");
    }));
    EXPECT_TRUE(window->tabState()->selected()->isRemote()) << "another machine's session is a remote terminal";
    EXPECT_TRUE(test::waitUntil([&] { return !sidebar->sheets().resumeOnRequest(); })) << "the sheet closes";
    const QList<homesim::SimRequest> transfers = server().requestsTo(QStringLiteral("/api/home/sessions/transfer-resume"));
    // Exactly one transfer is expected, and its destination is read from the body sent, so the tab
    // cannot be right by chance while the request names another machine.
    ASSERT_EQ(transfers.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(transfers.first().body).object().value("to").toObject().value("machine").toString(),
              QStringLiteral("studio-mac"));
}

TEST_F(FleetSidebarWindowTest, NewSessionButtonRaisesTheFlagAndTheEmptySpaceCollapsesTheFleet)
{
    FleetSidebar* sidebar = open(false);
    ASSERT_NE(sidebar, nullptr);
    auto* button = sidebar->findChild<QAbstractButton*>("rail-new-session");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "New session");
    EXPECT_GE(button->height(), 44);
    // The empty area right of the text reacts too.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 20));
    EXPECT_TRUE(app->ops().showNewSession());
    // The second click finds the flag already up and must leave it up. The button raises the flag
    // and does not toggle it.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 20));
    EXPECT_TRUE(app->ops().showNewSession());

    QStringList collapses;
    context->notifications().observe(RailFleetDisclosure::collapseNotificationName(), window.get(),
                                     [&](const QVariant& object) { collapses.append(object.toString()); });
    auto* empty = sidebar->findChild<QPushButton*>("rail-empty-space");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->accessibleName(), "Empty rail space");
    EXPECT_EQ(empty->height(), 72);
    empty->click();
    ASSERT_EQ(collapses.size(), 1);
}

// The worker-and-automation choice is kept across runs and hides the restore
// section like any active search.
TEST_F(FleetSidebarWindowTest, ShowingWorkersIsKeptAndCountsAsAnActiveSearch)
{
    // The choice is stored outside the window and could remain from an earlier run, so it is
    // removed before the window reads it. The last line of the test removes it again for the tests
    // that follow.
    Preferences().remove(FleetSidebar::showWorkersKey);
    FleetSidebar* sidebar = open(false);
    ASSERT_NE(sidebar, nullptr);
    EXPECT_FALSE(sidebar->searchActive());
    context->railFilter().setSearch(QStringLiteral("  \n"));
    EXPECT_FALSE(sidebar->searchActive()) << "white space alone searches nothing";
    // The search text is emptied first, so that the workers choice alone accounts for the search
    // being active.
    context->railFilter().setSearch(QString());
    context->railFilter().setIncludeWorkersAndAutomation(true);
    EXPECT_TRUE(sidebar->searchActive());
    EXPECT_FALSE(sidebar->restoreSection()->isVisible());
    EXPECT_TRUE(Preferences().boolean(FleetSidebar::showWorkersKey, false));

    // A new window reads it back.
    window.reset();
    // The filter is switched off while no window exists, and the stored choice is then set to
    // true. The context is the same as before, so a filter found on again can only have been set
    // by the new window reading the preference.
    context->railFilter().setIncludeWorkersAndAutomation(false);
    Preferences().setValue(FleetSidebar::showWorkersKey, true);
    window = std::make_unique<MainWindow>(*app);
    EXPECT_TRUE(context->railFilter().includeWorkersAndAutomation());
    Preferences().remove(FleetSidebar::showWorkersKey);
}

// The window's tab state: every selection takes its slot among the open tabs
// (the same session keeps its place), an open tab wins a plain pick, and
// closing the selected tab clears the selection.
TEST(MainWindowTabState, SelectionsAreRememberedInTheirSlots)
{
    MainWindowTabState tabs;
    const SessionAccessTarget a{MachineID("box"), CLIKind("claude"), "a", "A"};
    const SessionAccessTarget b{MachineID("box"), CLIKind("codex"), "b", "B"};
    QSignalSpy opened(&tabs, &MainWindowTabState::openTabsChanged);
    // Tabs are matched by session and not by kind. The terminal of "a" and its conversation share
    // the key box|claude|a, so whichever is chosen later takes over the same slot.
    tabs.setSelected(SelectedTerminal::remote(RemoteTarget{a.machine, a.cli, a.sessionID, a.title}));
    tabs.setSelected(SelectedTerminal::conversation(b));
    ASSERT_EQ(tabs.openTabs().size(), 2);
    // The conversation of "a" replaces its terminal tab in place.
    tabs.direct().set(SelectedTerminal::conversation(a));
    ASSERT_EQ(tabs.openTabs().size(), 2);
    EXPECT_EQ(tabs.openTabs().at(0).id(), "conversation/box|claude|a");
    // Two tabs were added and one was replaced in its slot. The replacement also signals, although
    // the number of tabs stays at two.
    EXPECT_EQ(opened.count(), 3);

    // A routed pick of "b" as a terminal lands on its open conversation tab.
    tabs.routed().set(SelectedTerminal::remote(RemoteTarget{b.machine, b.cli, b.sessionID, b.title}));
    // The direct binding above put its value in as given, while the routed one first looks for an
    // open tab of the same session. That is why a terminal was asked for here and the conversation
    // was selected.
    EXPECT_EQ(tabs.selected()->id(), "conversation/box|codex|b");
    EXPECT_TRUE(tabs.openExisting(SelectedTerminal::remote(RemoteTarget{a.machine, a.cli, a.sessionID, a.title})));
    EXPECT_EQ(tabs.selected()->id(), "conversation/box|claude|a");
    // Session "c" has no tab, so the call reports false. The caller then knows that it has to open
    // one itself.
    EXPECT_FALSE(tabs.openExisting(SelectedTerminal::conversation({MachineID("box"), CLIKind("codex"), "c", "C"})));

    // Closing goes by the session's key and not by the tab's id, which here is
    // "conversation/box|claude|a". The tab was the selected one, so the selection is cleared and
    // does not move on to the tab of "b".
    tabs.closeTab(QStringLiteral("box|claude|a"));
    EXPECT_FALSE(tabs.selected().has_value());
    EXPECT_EQ(tabs.openTabs().size(), 1);
    tabs.setSelected(std::nullopt);
    EXPECT_EQ(tabs.openTabs().size(), 1) << "clearing the selection keeps the tabs";
}
