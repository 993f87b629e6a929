// The organised rail through the main window against the stand-in server's
// demo fleet: the header and blocks, a click opens a tab, the context menu's
// "Kill session" opens the confirming card whose "Kill" posts the kill 200 ms
// later, "Pin" from the card moves the row under "Pinned", "Move up" posts
// the new order, and the action sheet of a header request is the row's card.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarRowActions.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

using namespace tolvane;

namespace {

const QString kOrganization = QStringLiteral("/api/home/session-organization");

class OrganizedRailWindowTest : public test::AppShellTest {
protected:
    void TearDown() override
    {
        window.reset();
        test::AppShellTest::TearDown();
    }

    FleetSidebar* open()
    {
        makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        FleetSidebar* sidebar = window->fleetSidebar();
        EXPECT_TRUE(test::waitUntil(
            [sidebar] { return sidebar->store().searchRows().size() > 20 && !sidebar->store().searchLoading(); }));
        return sidebar;
    }

    static QStringList lines(FleetSidebarList* list, MacSessionOrganizerItem::Kind kind)
    {
        QStringList out;
        for (const MacSessionOrganizerItem& item : list->rows().items())
            if (item.kind == kind) out << item.text;
        return out;
    }
    static int pinnedCount(FleetSidebarList* list)
    {
        for (const QString& line : lines(list, MacSessionOrganizerItem::Kind::blockTitle))
            if (line.startsWith("Pinned · ")) return line.mid(9).toInt();
        return 0;
    }
    static int rowOf(FleetSidebarList* list, const QString& key) { return list->rows().indexOfKey(key); }
    static int sessionsTitleRow(FleetSidebarList* list)
    {
        const auto& items = list->rows().items();
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i).id == "sessions-title") return int(i);
        return -1;
    }
    QList<homesim::SimRequest> posts(const QString& path)
    {
        QList<homesim::SimRequest> out;
        for (const homesim::SimRequest& r : server().requestsTo(path))
            if (r.method == "POST") out << r;
        return out;
    }

    std::unique_ptr<MainWindow> window;
};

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
    for (QAction* a : rows.contextMenu()->actions())
        if (a->text() == "Kill session") kill = a;
    ASSERT_TRUE(kill);
    const qsizetype killsBefore = posts("/api/home/kill").size();
    kill->trigger();
    rows.contextMenu()->close();
    ASSERT_TRUE(rows.card()) << "the menu opens the card instead of killing";
    EXPECT_TRUE(rows.card()->confirmingKill());
    EXPECT_EQ(posts("/api/home/kill").size(), killsBefore);
    rows.card()->grab().save(organizedSnapshotDir() + QStringLiteral("/organized-rail-kill-card.png"));
    auto* confirm = rows.card()->findChild<QAbstractButton*>("session-action-kill-confirm");
    ASSERT_TRUE(confirm);
    confirm->click();
    EXPECT_FALSE(rows.card()) << "closed at once";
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
    ASSERT_GT(rowOf(list, key), sessionsTitleRow(list));

    sidebar->rowActions().showCard(key);
    MacSessionActionCard* card = sidebar->rowActions().card();
    ASSERT_TRUE(card);
    const QList<SessionActionItem> shown = card->shownItems();
    const auto pin = std::find_if(shown.begin(), shown.end(), [](const SessionActionItem& i) { return i.title() == "Pin"; });
    ASSERT_NE(pin, shown.end());
    const qsizetype before = posts(kOrganization).size();
    card->choose(*pin);
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return posts(kOrganization).size() > before; }));
    const QJsonObject pinBody = posts(kOrganization).last().json().toObject();
    EXPECT_EQ(pinBody.value("action").toString(), "pin");
    EXPECT_EQ(pinBody.value("id").toString(), "s-grafana");
    ASSERT_TRUE(test::waitUntil([&] { return pinnedCount(list) == pinnedBefore + 1; }));
    EXPECT_LT(rowOf(list, key), sessionsTitleRow(list)) << "the row moved under Pinned";

    // Manual order: "Move up" on the second pinned row posts the new order.
    context->railSort().setPinnedManual(true);
    const QList<SessionTagIdentity> order = list->visiblePinned();
    ASSERT_GE(order.size(), 2);
    sidebar->rowActions().showCard(order.at(1).rowKey());
    card = sidebar->rowActions().card();
    ASSERT_TRUE(card);
    const QList<SessionActionItem> items = card->shownItems();
    const auto up = std::find_if(items.begin(), items.end(), [](const SessionActionItem& i) { return i.title() == "Move up"; });
    ASSERT_NE(up, items.end());
    const qsizetype beforeMove = posts(kOrganization).size();
    card->choose(*up);
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return posts(kOrganization).size() > beforeMove; }));
    const QJsonObject body = posts(kOrganization).last().json().toObject();
    EXPECT_EQ(body.value("action").toString(), "reorder-pins");
    const QJsonArray sent = body.value("order").toArray();
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.at(0).toObject(), order.at(1).toJson());
    EXPECT_EQ(sent.at(1).toObject(), order.at(0).toJson());
    // The save's answer and the reread come back; the new order shows.
    ASSERT_TRUE(test::waitUntil([&] { return list->visiblePinned().first() == order.at(1); }));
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
    performer->perform(SessionActionID::Case::archive);
    QMessageBox* box = sidebar->rowActions().archiveConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Archive Grafana dashboards for the fleet? History is kept; only the rail row is hidden.");
    const qsizetype before = posts(kOrganization).size();
    box->findChild<QAbstractButton*>("archive-confirm")->click();
    ASSERT_TRUE(test::waitUntil([&] { return posts(kOrganization).size() > before; }));
    const QJsonObject body = posts(kOrganization).last().json().toObject();
    EXPECT_EQ(body.value("action").toString(), "review-archive");
    EXPECT_EQ(body.value("reviewed").toBool(), true);
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->list()->rows().keys().contains(key); })) << "archived rows leave the list";
    QTest::qWait(100);
}

TEST_F(OrganizedRailWindowTest, HeaderRequestShowsTheRowsCardInTheSheet)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    const std::optional<FleetSearchSession> target = sidebar->row("server|claude|s-grafana");
    ASSERT_TRUE(target);
    context->notifications().post("TolvaneSessionActionsRequested", QVariant::fromValue(SessionAccessTarget::fromRow(*target)));
    ASSERT_NE(sidebar->presentedSheet(), nullptr);
    auto* frame = sidebar->presentedSheet()->findChild<MacSessionActionSheet*>();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->card());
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
    for (int i = 0; i < list->rows().rowCount() && row < 0; ++i)
        if (list->rows().index(i).data(MacSessionOrganizerModel::WorkersRole).isValid()) row = i;
    ASSERT_GE(row, 0) << "the demo fleet lists a main session with workers";
    const QString key = list->rows().item(row)->key;
    const QStringList parts = key.split('|');
    const QJsonObject parent{{"machine", parts.at(0)}, {"cli", parts.at(1)}, {"id", parts.at(2)}};
    QJsonArray workers;
    for (const char* id : {"w-one", "w-two"})
        workers.append(QJsonObject{{"machine", parts.at(0)}, {"cli", "codex"}, {"id", id}, {"type", "Worker"}, {"parent", parent}});
    const QString workersPath = QStringLiteral("/api/home/sessions/workers");
    server().script("GET", workersPath,
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"parent", parent}, {"workers", workers}}));

    list->scrollTo(list->rows().index(row), QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    const auto itemRect = [&] { return list->visualRect(list->rows().index(list->rows().indexOfKey(key))); };
    const QRect before = itemRect();
    const std::optional<QRectF> area = list->rowDelegate().workersRect(list->rows().index(row), before);
    ASSERT_TRUE(area);
    EXPECT_LE(area->bottom(), before.bottom() + 1) << "the disclosure is inside the row";
    const auto input = list->rowDelegate().workersInput(list->rows().index(row));
    const std::optional<QRectF> header = SessionWorkersDisclosurePainter::rectOf(SessionWorkersDisclosurePainter::Part::header, *input, *area);
    ASSERT_TRUE(header);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header->center().toPoint());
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
    const int lines = 2 * int(SessionWorkersDisclosurePainter::lineHeight + SessionWorkersDisclosurePainter::spacing);
    EXPECT_NEAR(itemRect().height() - before.height(), lines, 1);
    list->viewport()->grab().save(organizedSnapshotDir() + QStringLiteral("/organized-rail-workers.png"));

    const QRect open = itemRect();
    const std::optional<QRectF> openArea = list->rowDelegate().workersRect(list->rows().index(list->rows().indexOfKey(key)), open);
    ASSERT_TRUE(openArea);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      SessionWorkersDisclosurePainter::rectOf(SessionWorkersDisclosurePainter::Part::header,
                                                              *list->rowDelegate().workersInput(list->rows().index(list->rows().indexOfKey(key))),
                                                              *openArea)->center().toPoint());
    EXPECT_FALSE(list->workers().state(key).expanded);
    ASSERT_TRUE(test::waitUntil([&] { return itemRect().height() == before.height(); }));
    EXPECT_EQ(server().requestsTo(workersPath).size(), 1) << "closing loads nothing";
    EXPECT_FALSE(window->tabState()->selected().has_value());
}
