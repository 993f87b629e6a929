// The organised rail through the main window against the stand-in server's
// demo fleet: the header and blocks, a click opens a tab, the context menu's
// "Kill session" opens the confirming card whose "Kill" posts the kill 200 ms
// later, "Pin" from the card moves the row under "Pinned", "Move up" posts
// the new order, and the action sheet of a header request is the row's card.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"
#include "TolvaneKit/views/rail/RailSortMenu.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarRowActions.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"
#include "homesim/demo/OrganizerDemo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

using namespace tolvane;

namespace {

// Runs the main window against a test server with a demo fleet and checks the rail by clicking,
// choosing actions and reading what reaches the server. open() prepares context, stored session,
// app and window in that order and waits for the rail's rows. The tests then find a row by its key
// "machine|cli|id", act on it and look at the tab state, the list's items or the posted bodies.
// Card actions run after a delay on the test's clock, so the clock has to be advanced before their
// request can be awaited.
const QString kRailOrganization = QStringLiteral("/api/home/session-organization");

class OrganizedRailWindowTest : public test::AppShellTest {
protected:
    // The window is built on the app, so it has to go before the base class tears its own state
    // down.
    void TearDown() override
    {
        window.reset();
        test::AppShellTest::TearDown();
    }

    /// The signed-in window with the rail's search list read (more than `rowsAtLeast` rows).
    FleetSidebar* open(qsizetype rowsAtLeast = 20)
    {
        // The demo session is stored before the app is made, so that the window comes up signed
        // in.
        makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        FleetSidebar* sidebar = window->fleetSidebar();
        // Both conditions count: enough rows, and no load under way that could still change them
        // during the test. The comparison is strict, so the default of 20 needs at least 21 rows.
        EXPECT_TRUE(test::waitUntil([sidebar, rowsAtLeast] {
            return sidebar->store().searchRows().size() > rowsAtLeast && !sidebar->store().searchLoading();
        }));
        // A timeout above is recorded as a failure but does not stop anything, and the sidebar is
        // returned all the same. A test that depends on the full list has to check HasFailure()
        // itself.
        return sidebar;
    }

    static QStringList lines(FleetSidebarList* list, MacSessionOrganizerItem::Kind kind)
    {
        QStringList out;
        for (const MacSessionOrganizerItem& item : list->rows().items())
            if (item.kind == kind) out << item.text;
        return out;
    }
    // Reads the number out of the block title: "Pinned · " is nine characters long, so "Pinned ·
    // 3" leaves "3" and gives 3. Without such a block the result is 0, the same as for an empty
    // one.
    static int pinnedCount(FleetSidebarList* list)
    {
        for (const QString& line : lines(list, MacSessionOrganizerItem::Kind::blockTitle))
            if (line.startsWith("Pinned · ")) return line.mid(9).toInt();
        return 0;
    }
    static int rowOf(FleetSidebarList* list, const QString& key) { return list->rows().indexOfKey(key); }
    // The sessions title separates the pinned rows above it from the other sessions below, so
    // comparing a row's index with this one tells on which side the row is. The result is -1 when
    // the title is not listed.
    static int sessionsTitleRow(FleetSidebarList* list)
    {
        const auto& items = list->rows().items();
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i).id == "sessions-title") return int(i);
        return -1;
    }
    // Keeps the POSTs alone, as a path can be read with GET too. Requests of earlier steps stay in
    // the list, so callers note the count before an action and wait for it to grow.
    QList<homesim::SimRequest> posts(const QString& path)
    {
        QList<homesim::SimRequest> out;
        for (const homesim::SimRequest& r : server().requestsTo(path))
            if (r.method == "POST") out << r;
        return out;
    }

    std::unique_ptr<MainWindow> window;
};

// Creates the folder beside the test binary if needed; mkpath also succeeds when it exists. The
// images are for looking at, and no test here reads them back.
QString organizedSnapshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST_F(OrganizedRailWindowTest, HeaderBlocksAndAClickThatOpensATab)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    FleetSidebarList* list = sidebar->list();
    const QStringList header = lines(list, MacSessionOrganizerItem::Kind::header);
    ASSERT_EQ(header.size(), 1);
    EXPECT_TRUE(header.first().startsWith("CONVERSATIONS · ")) << header.first().toStdString();
    EXPECT_GT(pinnedCount(list), 0);
    EXPECT_GE(sessionsTitleRow(list), 0);
    window->grab().save(organizedSnapshotDir() + QStringLiteral("/organized-rail.png"));

    const QString key = "server|claude|s-grafana";
    const int row = rowOf(list, key);
    ASSERT_GE(row, 0);
    // visualRect answers in viewport coordinates for the current scroll position. The row has to
    // be scrolled into view and pending events handled first, or the click could miss it.
    list->scrollTo(list->rows().index(row));
    QCoreApplication::processEvents();
    const QRect rect = list->visualRect(list->rows().index(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.top() + 12));
    ASSERT_TRUE(test::waitUntil([&] { return window->tabState()->selected().has_value(); }));
    EXPECT_EQ(window->tabState()->selected()->sessionTarget()->id(), key);
}

TEST_F(OrganizedRailWindowTest, ContextMenuKillOpensTheConfirmingCardAndKillPostsLater)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    const QString key = "server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11";
    ASSERT_GE(rowOf(sidebar->list(), key), 0);
    FleetSidebarRowActions& rows = sidebar->rowActions();
    rows.showContextMenu(key, sidebar->list()->viewport()->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(rows.contextMenu());
    QAction* kill = nullptr;
    // The action is found by its visible text. If no text matches, kill stays null and the
    // assertion below ends the test before it is used.
    for (QAction* a : rows.contextMenu()->actions())
        if (a->text() == "Kill session") kill = a;
    ASSERT_TRUE(kill);
    const qsizetype killsBefore = posts("/api/home/kill").size();
    kill->trigger();
    // Triggering an action from code does not close its menu as a mouse click would, so the menu
    // is closed by hand.
    rows.contextMenu()->close();
    ASSERT_TRUE(rows.card()) << "the menu opens the card instead of killing";
    EXPECT_TRUE(rows.card()->confirmingKill());
    // The count must not have moved yet: choosing the menu entry leads to the question, and the
    // request belongs to the button on the card.
    EXPECT_EQ(posts("/api/home/kill").size(), killsBefore);
    rows.card()->grab().save(organizedSnapshotDir() + QStringLiteral("/organized-rail-kill-card.png"));
    auto* confirm = rows.card()->findChild<QAbstractButton*>("session-action-kill-confirm");
    ASSERT_TRUE(confirm);
    confirm->click();
    // The card goes away before the kill is sent, so neither it nor the button found in it may be
    // used from here on.
    EXPECT_FALSE(rows.card()) << "closed at once";
    // This wait is in real time and gives a request sent too early the chance to arrive. The
    // test's clock stands still meanwhile, so the card's own delay has not run out.
    QTest::qWait(50);
    EXPECT_EQ(posts("/api/home/kill").size(), killsBefore) << "nothing before 200 ms";
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return posts("/api/home/kill").size() > killsBefore; }));
    const QJsonObject body = posts("/api/home/kill").last().json().toObject();
    EXPECT_EQ(body.value("id").toString(), "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
}

TEST_F(OrganizedRailWindowTest, PinFromTheCardMovesTheRowUnderPinnedAndMoveUpPostsTheOrder)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    FleetSidebarList* list = sidebar->list();
    const QString key = "server|claude|s-grafana";
    const int pinnedBefore = pinnedCount(list);
    // The row must start below the sessions title, that is unpinned; otherwise its place above the
    // title after the pin would prove nothing.
    ASSERT_GT(rowOf(list, key), sessionsTitleRow(list));

    sidebar->rowActions().showCard(key);
    MacSessionActionCard* card = sidebar->rowActions().card();
    ASSERT_TRUE(card);
    // The list is kept in a variable because the iterator found in it is used until choose() is
    // called.
    const QList<SessionActionItem> shown = card->shownItems();
    const auto pin = std::find_if(shown.begin(), shown.end(), [](const SessionActionItem& i) { return i.title() == "Pin"; });
    ASSERT_NE(pin, shown.end());
    const qsizetype before = posts(kRailOrganization).size();
    card->choose(*pin);
    // The choice is acted on after the card's delay, so without this step the wait below would run
    // into its timeout.
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return posts(kRailOrganization).size() > before; }));
    const QJsonObject pinBody = posts(kRailOrganization).last().json().toObject();
    EXPECT_EQ(pinBody.value("action").toString(), "pin");
    EXPECT_EQ(pinBody.value("id").toString(), "s-grafana");
    // A POST seen by the server does not mean that the rail has changed, so the block title's
    // count is waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return pinnedCount(list) == pinnedBefore + 1; }));
    EXPECT_LT(rowOf(list, key), sessionsTitleRow(list)) << "the row moved under Pinned";

    // Manual order: "Move up" on the second pinned row posts the new order.
    context->railSort().setPinnedManual(true);
    // This copy holds the order from before the move and is what the request and the final list
    // are compared with. The second row is used because the first has nothing above it to change
    // places with.
    const QList<SessionTagIdentity> order = list->visiblePinned();
    ASSERT_GE(order.size(), 2);
    sidebar->rowActions().showCard(order.at(1).rowKey());
    card = sidebar->rowActions().card();
    ASSERT_TRUE(card);
    const QList<SessionActionItem> items = card->shownItems();
    const auto up = std::find_if(items.begin(), items.end(), [](const SessionActionItem& i) { return i.title() == "Move up"; });
    ASSERT_NE(up, items.end());
    const qsizetype beforeMove = posts(kRailOrganization).size();
    card->choose(*up);
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return posts(kRailOrganization).size() > beforeMove; }));
    const QJsonObject body = posts(kRailOrganization).last().json().toObject();
    EXPECT_EQ(body.value("action").toString(), "reorder-pins");
    const QJsonArray sent = body.value("order").toArray();
    ASSERT_GE(sent.size(), 2);
    // If the pinned rows were A, B before the move, the posted order must begin B, A. It lists
    // identities in their new places instead of naming one row and a direction.
    EXPECT_EQ(sent.at(0).toObject(), order.at(1).toJson());
    EXPECT_EQ(sent.at(1).toObject(), order.at(0).toJson());
    // The save's answer and the reread come back; the new order shows.
    ASSERT_TRUE(test::waitUntil([&] { return list->visiblePinned().first() == order.at(1); }));
    // Lets the reread finish, and the pause after it gives queued events time to be handled, while
    // the window still exists.
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->store().searchLoading(); }));
    QTest::qWait(100);
}

TEST_F(OrganizedRailWindowTest, ArchiveAsksFirstAndSendsReviewArchive)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    const QString key = "server|claude|s-grafana";
    const std::optional<MacSessionActionPerformer> performer = sidebar->rowActions().performerFor(key);
    ASSERT_TRUE(performer);
    // The performer is called directly and not through the card, so no clock step is needed before
    // the confirmation box is there.
    performer->perform(SessionActionID::Case::archive);
    QMessageBox* box = sidebar->rowActions().archiveConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Archive Grafana dashboards for the fleet? History is kept; only the rail row is hidden.");
    const qsizetype before = posts(kRailOrganization).size();
    box->findChild<QAbstractButton*>("archive-confirm")->click();
    ASSERT_TRUE(test::waitUntil([&] { return posts(kRailOrganization).size() > before; }));
    const QJsonObject body = posts(kRailOrganization).last().json().toObject();
    EXPECT_EQ(body.value("action").toString(), "review-archive");
    EXPECT_EQ(body.value("reviewed").toBool(), true);
    // The list drops the row some time after the request went out, so its key is polled for
    // instead of checked once.
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->list()->rows().keys().contains(key); })) << "archived rows leave the list";
    QTest::qWait(100);
}

TEST_F(OrganizedRailWindowTest, HeaderRequestShowsTheRowsCardInTheSheet)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    const std::optional<FleetSearchSession> target = sidebar->row("server|claude|s-grafana");
    ASSERT_TRUE(target);
    // The request travels through the notification hub with the session as its payload. The check
    // that follows does not wait, so the sheet has to be up when post() returns.
    context->notifications().post("TolvaneSessionActionsRequested", QVariant::fromValue(SessionAccessTarget::fromRow(*target)));
    ASSERT_NE(sidebar->presentedSheet(), nullptr);
    auto* frame = sidebar->presentedSheet()->findChild<MacSessionActionSheet*>();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->card());
    // Showing the sheet may refresh it once; a higher count would mean that the same request was
    // handled twice.
    EXPECT_EQ(frame->refreshCount(), 1);
}

// A main session with workers shows their disclosure under its row: a click
// on its header loads the workers of exactly that session and opens no tab;
// the row grows by their lines, and a second click closes it again.
TEST_F(OrganizedRailWindowTest, WorkersDisclosureOpensUnderItsMainSession)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    FleetSidebarList* list = sidebar->list();
    int row = -1;
    // The session is found by its data, not by name: the loop ends at the first row whose
    // WorkersRole holds a value, and row stays -1 if there is none.
    for (int i = 0; i < list->rows().rowCount() && row < 0; ++i)
        if (list->rows().index(i).data(MacSessionOrganizerModel::WorkersRole).isValid()) row = i;
    ASSERT_GE(row, 0) << "the demo fleet lists a main session with workers";
    // The key is kept because a row's index can change when the list is rebuilt; itemRect below
    // looks the index up again at each call.
    const QString key = list->rows().item(row)->key;
    // Splitting at the bars gives machine, CLI and id as parts 0, 1 and 2. Both the scripted
    // answer and the expected query are made from them, so the test holds for whichever session
    // was found.
    const QStringList parts = key.split('|');
    const QJsonObject parent{{"machine", parts.at(0)}, {"cli", parts.at(1)}, {"id", parts.at(2)}};
    QJsonArray workers;
    for (const char* id : {"w-one", "w-two"})
        workers.append(QJsonObject{{"machine", parts.at(0)}, {"cli", "codex"}, {"id", id}, {"type", "Worker"}, {"parent", parent}});
    const QString workersPath = QStringLiteral("/api/home/sessions/workers");
    // The answer has to be in place before the click, since opening the disclosure is what sends
    // the request.
    server().script("GET", workersPath,
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"parent", parent}, {"workers", workers}}));

    // Centring the row, instead of just making it visible, leaves room below it for the lines that
    // will open.
    list->scrollTo(list->rows().index(row), QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    const auto itemRect = [&] { return list->visualRect(list->rows().index(list->rows().indexOfKey(key))); };
    const QRect before = itemRect();
    const std::optional<QRectF> area = list->rowDelegate().workersRect(list->rows().index(row), before);
    ASSERT_TRUE(area);
    EXPECT_LE(area->bottom(), before.bottom() + 1) << "the disclosure is inside the row";
    const auto input = list->rowDelegate().workersInput(list->rows().index(row));
    // The header's place comes from the painter's own geometry for this input and area, so the
    // click follows the layout and needs no fixed offsets.
    const std::optional<QRectF> header = SessionWorkersDisclosurePainter::rectOf(SessionWorkersDisclosurePainter::Part::header, *input, *area);
    ASSERT_TRUE(header);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header->center().toPoint());
    // Being expanded does not tell that the answer has come in, so the loading flag and the number
    // of workers are awaited too.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto s = list->workers().state(key);
        return s.expanded && !s.loading && s.workers.size() == 2;
    }));
    const QList<homesim::SimRequest> asked = server().requestsTo(workersPath);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().queryValue("machine"), parts.at(0));
    EXPECT_EQ(asked.first().queryValue("cli"), parts.at(1));
    EXPECT_EQ(asked.first().queryValue("id"), parts.at(2));
    EXPECT_FALSE(window->tabState()->selected().has_value()) << "the disclosure's header opens no session";
    ASSERT_TRUE(test::waitUntil([&] { return itemRect().height() > before.height(); }));
    // Two workers add two lines, each a line height plus its spacing. The sum is cut to a whole
    // number before it is doubled, and the tolerance of one pixel below leaves room for rounding.
    const int lines = 2 * int(SessionWorkersDisclosurePainter::lineHeight + SessionWorkersDisclosurePainter::spacing);
    EXPECT_NEAR(itemRect().height() - before.height(), lines, 1);
    list->viewport()->grab().save(organizedSnapshotDir() + QStringLiteral("/organized-rail-workers.png"));

    // The row is taller now, so rectangle, input and area are all taken anew for the second click.
    // From here on this local hides the fixture's open().
    const QRect open = itemRect();
    const std::optional<QRectF> openArea = list->rowDelegate().workersRect(list->rows().index(list->rows().indexOfKey(key)), open);
    ASSERT_TRUE(openArea);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      SessionWorkersDisclosurePainter::rectOf(SessionWorkersDisclosurePainter::Part::header,
                                                              *list->rowDelegate().workersInput(list->rows().index(list->rows().indexOfKey(key))),
                                                              *openArea)->center().toPoint());
    // The state closes within the click and is checked at once, while the row's height is waited
    // for because the list may lay out later.
    EXPECT_FALSE(list->workers().state(key).expanded);
    ASSERT_TRUE(test::waitUntil([&] { return itemRect().height() == before.height(); }));
    EXPECT_EQ(server().requestsTo(workersPath).size(), 1) << "closing loads nothing";
    EXPECT_FALSE(window->tabState()->selected().has_value());
}

// The owner sorts the rail by machine: each live session's row in a machine
// section shows "View only here", and "Kill session" unless the session runs
// on this computer; a saved session shows neither. The eye opens the
// read-only view; the stop button asks the window's confirmation first.
TEST_F(OrganizedRailWindowTest, MachineSectionsShowAccessButtonsOnLiveRows)
{
    Preferences().remove(RailSortModes::storageKey());
    // The sort mode is kept in the preferences and would reach later tests. The guard removes it
    // on each way out, including a failed ASSERT, which returns from the test early.
    const auto sortedByDateAgain = qScopeGuard([] { Preferences().remove(RailSortModes::storageKey()); });
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    FleetSidebarList* list = sidebar->list();
    using Button = MacSessionAccessButtons::Button;
    const QString remote = "server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11";
    const QString local = "workstation|claude|s-signin";
    const QString saved = "server|claude|s-grafana";
    const auto access = [list](const QString& key) {
        const OrganizedSession* organized = list->organizer().organized(key);
        return organized ? SessionAccessTarget::fromRow(organized->session) : SessionAccessTarget{};
    };
    // Gives nothing both for a key that is not listed and for a row without buttons. The table
    // below therefore asserts the row's index first, to keep the two apart.
    const auto accessOf = [list](const QString& key) -> std::optional<MacSessionAccessButtons> {
        const int row = list->rows().indexOfKey(key);
        if (row < 0) return std::nullopt;
        return list->rows().item(row)->access;
    };
    ASSERT_GE(rowOf(list, remote), 0);
    EXPECT_FALSE(accessOf(remote)) << "the date groups are no machine sections";

    // Sort: Machine, through the sort menu.
    auto* panel = sidebar->findChild<RailSearchPanel*>();
    ASSERT_TRUE(panel);
    RailSortMenu* sort = panel->sortMenu();
    QTest::mouseClick(sort, Qt::LeftButton);
    ASSERT_TRUE(sort->isPresented());
    // Qt gives keyboard focus to widgets of the active window, so the popover is made active, and
    // that is awaited, before anything is typed.
    QApplication::setActiveWindow(sort->popover());
    ASSERT_TRUE(QTest::qWaitForWindowActive(sort->popover()));
    QLineEdit* field = sort->menu()->list()->searchBar()->field();
    // Typing narrows the menu to the wanted entry and Return takes it, which the sort mode below
    // confirms.
    QTest::keyClicks(field, QStringLiteral("Machine"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(context->railSort().sortMode(), RailSortMode::machine);
    // The setting changes at once but the rows are rebuilt from it, so the first sign of a machine
    // section on a row is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return accessOf(remote).has_value(); }));

    // The three rows cover the choices: a live session elsewhere gets both buttons, a live one on
    // this computer has no kill button, and a saved one has no access value at all.
    const struct {
        QString key;
        bool shown;
        QList<Button> buttons;
    } cases[] = {
        {remote, true, {Button::viewOnly, Button::kill}},
        {local, true, {Button::viewOnly}},
        {saved, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const int row = rowOf(list, c.key);
        ASSERT_GE(row, 0);
        const std::optional<MacSessionAccessButtons> access = accessOf(c.key);
        ASSERT_EQ(access.has_value(), c.shown);
        const QStringList parts = list->rows().index(row).data(SessionRailListModel::PartsRole).toStringList();
        // Presence is compared with the expected list in both directions, so a button too many
        // fails just as a lacking one does. The names end in the row's key, which ties a button to
        // its own row.
        EXPECT_EQ(parts.contains("session-access-view-" + c.key), c.buttons.contains(Button::viewOnly));
        EXPECT_EQ(parts.contains("session-access-kill-" + c.key), c.buttons.contains(Button::kill));
        // A row without access buttons has an empty optional, which must not be dereferenced
        // below.
        if (!access) continue;
        EXPECT_EQ(access->shown(), c.buttons);
        EXPECT_EQ(access->target.id(), c.key);
    }

    // The eye opens the read-only view of that session.
    list->scrollTo(list->rows().index(rowOf(list, remote)));
    QCoreApplication::processEvents();
    const std::optional<QRectF> eye = list->accessButtonRect(remote, Button::viewOnly);
    ASSERT_TRUE(eye);
    window->grab().save(organizedSnapshotDir() + QStringLiteral("/organized-rail-machine-sections.png"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, eye->center().toPoint());
    ASSERT_TRUE(window->tabState()->selected());
    // Tab ids differ by kind, so this equality also rules out that the click went through to the
    // row and opened its ordinary tab.
    EXPECT_EQ(window->tabState()->selected()->id(), SelectedTerminal::viewOnly(access(remote)).id());

    // The stop button asks first and kills nothing by itself.
    const qsizetype killsBefore = posts("/api/home/kill").size();
    const std::optional<QRectF> stop = list->accessButtonRect(remote, Button::kill);
    ASSERT_TRUE(stop);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, stop->center().toPoint());
    ASSERT_TRUE(window->tabState()->pendingKill());
    EXPECT_EQ(window->tabState()->pendingKill()->id(), remote);
    // Several boxes of this name may hang under the window, so the visible one is picked; with
    // none visible the assertion below stops the test.
    QMessageBox* confirm = nullptr;
    for (QMessageBox* box : window->findChildren<QMessageBox*>("kill-confirmation"))
        if (box->isVisible()) confirm = box;
    ASSERT_TRUE(confirm);
    EXPECT_EQ(posts("/api/home/kill").size(), killsBefore);
    // Declining must leave the count where it was, just as asking did.
    confirm->reject();
    EXPECT_EQ(posts("/api/home/kill").size(), killsBefore);
    EXPECT_FALSE(list->accessButtonRect(local, Button::kill)) << "this computer's session has no kill button";
}

// The demo's continuity read marks an update waiting for a server session:
// the row shows the mark and, with the rail's live continuity store behind
// it, its own "Restart now".
TEST_F(OrganizedRailWindowTest, AnUpdateMarkOffersRestartNowFromTheLiveContinuityStore)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    FleetSidebarList* list = sidebar->list();
    const QString key = "server|claude|rr-update-9e4";
    // The continuity state and the row can arrive in either order, and the row's parts depend on
    // both, so they are awaited together.
    ASSERT_TRUE(test::waitUntil([&] { return list->continuityOf(key).has_value() && rowOf(list, key) >= 0; }));
    const QStringList parts = list->rows().index(rowOf(list, key)).data(SessionRailListModel::PartsRole).toStringList();
    EXPECT_TRUE(parts.contains("rail-update-pending")) << parts.join(", ").toStdString();
    EXPECT_TRUE(parts.contains("rail-restart-now")) << parts.join(", ").toStdString();
}

// A session of this computer opens as a local tab; its header names the
// machine as its rail row does, not by the local key "mac".
TEST_F(OrganizedRailWindowTest, ALocalTabsHeaderNamesTheMachineAsTheRailDoes)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    FleetSidebarList* list = sidebar->list();
    const QString key = "workstation|claude|s-onboarding";
    const int row = rowOf(list, key);
    ASSERT_GE(row, 0);
    // The machine's name is first read from the rail row itself, which makes the header checks
    // below a comparison with what the rail shows.
    const CompactSessionRailRow shown = list->rows().index(row).data(SessionRailListModel::RowRole).value<CompactSessionRailRow>();
    ASSERT_EQ(shown.machineName, std::optional<QString>("Workstation"));
    list->scrollTo(list->rows().index(row));
    QCoreApplication::processEvents();
    const QRect rect = list->visualRect(list->rows().index(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.top() + 12));
    ASSERT_TRUE(test::waitUntil([&] { return window->tabState()->selected().has_value(); }));
    const SelectedTerminal tab = *window->tabState()->selected();
    ASSERT_TRUE(tab.isLocal()) << tab.id().toStdString();
    // The header is looked up inside this tab's own surface, so that the bar of another tab cannot
    // be taken for it.
    QWidget* surface = window->content()->detail()->surface(tab);
    ASSERT_TRUE(surface);
    auto* header = surface->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(header);
    // The subtitle is checked on the bar and again on the title button in its shell, and the bare
    // name in the title info, so a name corrected in one place alone would still fail.
    EXPECT_EQ(header->subtitle(), "Workstation \u00B7 Claude Code");
    EXPECT_EQ(header->shell()->titleButton()->subtitle(), "Workstation \u00B7 Claude Code");
    EXPECT_EQ(header->titleInfo().machineName, "Workstation");
}

namespace {

/// The demo fleet with 1,500 generated sessions besides its own.
class ManySessionsRailWindowTest : public OrganizedRailWindowTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the fixture comes up with the large fleet.
        homesim::setOrganizerDemoGeneratedSessions(1500);
        OrganizedRailWindowTest::SetUp();
    }
    void TearDown() override
    {
        OrganizedRailWindowTest::TearDown();
        // The number is a setting of the whole process, not of the fixture, so it goes back to 0
        // for the tests that run afterwards.
        homesim::setOrganizerDemoGeneratedSessions(0);
    }
};

} // namespace

// Searching a rail of thousands of sessions from its search field: each
// search draws its own rows with their own titles, and what the rail keeps
// for drawn rows (labels, layouts) stays a few screens' worth instead of
// growing with every row ever shown.
TEST_F(ManySessionsRailWindowTest, SearchingThroughThousandsKeepsAFewScreensOfRowsDrawn)
{
    // The wait asks for more than 1,500 rows, which the generated sessions reach together with the
    // demo's own.
    FleetSidebar* sidebar = open(1500);
    // open() records a timeout without ending the test; stopping here keeps the searches from
    // running on a half-filled rail.
    ASSERT_FALSE(HasFailure());
    auto* rail = sidebar->findChild<FleetSidebarList*>(QStringLiteral("rail-list"));
    auto* panel = sidebar->findChild<RailSearchPanel*>();
    ASSERT_TRUE(rail && panel);
    // The delegate keeps at least two layouts per item of the list it draws.
    int mostItems = rail->rows().rowCount();
    qsizetype mostLabels = 0;
    qsizetype mostLayouts = 0;
    for (int hundred = 0; hundred < 15; ++hundred) {
        // The number is padded to two digits with a zero, so the queries run from "gen-00" to
        // "gen-14".
        const QString query = QStringLiteral("gen-%1").arg(hundred, 2, 10, QLatin1Char('0'));
        // Selecting the old text makes the typing replace it; otherwise the second query would
        // read "gen-00gen-01".
        panel->searchField()->selectAll();
        QTest::keyClicks(panel->searchField(), query);
        QTest::qWait(10); // the list lays out and paints what the search left
        const QStringList keys = rail->rows().keys();
        ASSERT_FALSE(keys.isEmpty()) << query.toStdString();
        for (const MacSessionOrganizerItem& item : rail->rows().items()) {
            // Headers and block titles are items as well, but they have no session to look up.
            if (item.kind != MacSessionOrganizerItem::Kind::row) continue;
            // The two iterators come from separate calls of sessions(), so that method has to hand
            // out the same container both times and not a fresh copy.
            const auto session = std::find_if(rail->sessions().begin(), rail->sessions().end(),
                                              [&](const FleetSearchSession& s) { return s.id() == item.key; });
            ASSERT_NE(session, rail->sessions().end());
            // A row left over from the previous search would fail here, as its session does not
            // match the new query.
            EXPECT_TRUE(session->matches(query, FleetSearchScope::all)) << item.key.toStdString();
            EXPECT_EQ(item.row.title, session->displayTitle()) << "the row draws its own label";
        }
        // The highest value over all searches is kept, since a cache that swelled and was trimmed
        // again would look small at the end.
        mostItems = std::max(mostItems, rail->rows().rowCount());
        mostLabels = std::max(mostLabels, rail->organizer().labelCount());
        mostLayouts = std::max(mostLayouts, rail->rowDelegate().cachedLayoutCount());
    }
    EXPECT_LE(mostLabels, 2 * MacSessionOrganizer::labelKeep) << "not a label for every row searched";
    // The limit grows with the longest list drawn. With 1,600 items, for example, twice that is
    // 3,200, and the bound is 6,400 unless layoutKeep is the larger of the two.
    EXPECT_LE(mostLayouts, 2 * std::max(SessionRailRowDelegate::layoutKeep, 2 * qsizetype(mostItems)))
        << "not a layout for every row searched";

    // Clearing the field must lift the filter itself and not just the text, which the empty search
    // and the returning rows show together.
    panel->clearButton()->click();
    EXPECT_EQ(context->railFilter().search(), "");
    ASSERT_TRUE(test::waitUntil([&] { return rail->rows().keys().size() > 100; }));
}

// A reload of thousands of unchanged sessions goes out with the first
// answer's entity tag, which the server answers with 304: the rail keeps the
// rows it holds (nothing comes back to decode) and the tag stays.
TEST_F(ManySessionsRailWindowTest, AnUnchangedReloadOfThousandsSendsTheTagAndKeepsTheRows)
{
    FleetSidebar* sidebar = open(1500);
    ASSERT_FALSE(HasFailure());
    const QString searchPath = QStringLiteral("/api/home/session-search");
    // This copy from before the reload is compared with the tag that goes out and with the one
    // held afterwards.
    const std::optional<QString> tag = sidebar->store().listETag();
    ASSERT_TRUE(tag && !tag->isEmpty()) << "the answer of thousands of sessions carries an entity tag";
    const qsizetype searchesBefore = server().requestsTo(searchPath).size();
    const qsizetype shown = sidebar->list()->rows().keys().size();
    // Attached after the first load has finished, so it counts changes made by the reload and not
    // the filling of the list.
    QSignalSpy rowsChanged(&sidebar->store(), &FleetSidebarStore::searchRowsChanged);

    // One refresh interval on the test's clock sets off the reload. The wait wants exactly one
    // more search, so a second one would make it run into its timeout.
    clock.advance(FleetSidebarStore::refreshIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] {
        return server().requestsTo(searchPath).size() == searchesBefore + 1 && !sidebar->store().searchLoading();
    }));
    const homesim::SimRequest reload = server().requestsTo(searchPath).last();
    EXPECT_EQ(reload.header("If-None-Match"), tag->toUtf8());
    EXPECT_FALSE(reload.rawPathAndQuery.contains("refresh=1"));
    // The same request with that tag is what the server answers 304 to.
    const QByteArray cookie = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
    // The status of the rail's own request is not at hand, so the same path and tag are sent again
    // with a sign-in of their own. This adds a search request, which is why it comes after the
    // counting.
    EXPECT_EQ(send("GET", reload.rawPathAndQuery, {}, {{"Cookie", cookie}, {"If-None-Match", tag->toUtf8()}}).status, 304);
    // No change signal, the same tag, no failure and the same number of rows together show that
    // the 304 was taken as leave to keep what is held, neither as an error nor as an empty list.
    EXPECT_EQ(rowsChanged.count(), 0);
    EXPECT_EQ(sidebar->store().listETag(), tag);
    EXPECT_FALSE(sidebar->store().searchFailure().has_value());
    EXPECT_EQ(sidebar->list()->rows().keys().size(), shown);
}
