// The organised rail list as a model: header, empty lines, pinned and
// sessions blocks, the 150-row limit, group modes and their shared collapse,
// manual pinned moves, the prefetch pairs, fine-grained updates, and the row
// label rules of the organised session row.
#include "TolvaneKit/models/machines/MachineRow.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/sidebar/FleetSidebarLoadHelper.h"
#include "TolvaneMac/sidebar/MacOrganizedSessionRow.h"
#include "TolvaneMac/sidebar/MacSessionOrganizer.h"
#include "TolvaneMac/sidebar/MacSessionOrganizerModel.h"
#include "tests/TolvaneMac/sessionactions/RailActionTestRows.h"
#include "tests/support/FakeContinuityStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <QtTest/QSignalSpy>

using namespace tolvane;
using namespace tolvane::test;
using Kind = MacSessionOrganizerItem::Kind;

namespace {

// Feeds sessions and organization entries to an organizer through setRows, then reads back the
// flat item list its model holds, telling headers, rows and notices apart by kind. Before each
// test the fixture publishes a registry with two machines beside the built-in one, then builds the
// organizer over a fake store with a fixed clock. Changes to filter, sort, status or selection act
// on the rows already set, so the tests make one change at a time and compare texts, or count
// model signals to see how much was redrawn. The registry is shared by all tests, so it is put
// back after each one.
class MacSessionOrganizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MachineRow ws;
        ws.id = MachineID("workstation");
        ws.name = "Workstation";
        MachineRow studio;
        studio.id = MachineID("studio-mac");
        studio.name = "Studio Mac mini";
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), studio, ws}, true);
        organizer = makeOrganizer();
    }
    // Every call gives an independent organizer with the same filter, sort, clock and store, so a
    // test can run two of them side by side and compare their items one by one.
    std::unique_ptr<MacSessionOrganizer> makeOrganizer()
    {
        MacSessionOrganizer::Parts parts;
        parts.continuity = &store;
        // A fixed noon in UTC keeps the grouping by day independent of when and where the tests
        // run.
        parts.now = [] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone::utc()); };
        parts.zone = QTimeZone::utc();
        auto made = std::make_unique<MacSessionOrganizer>(std::move(parts));
        SessionOrganizerFilter filter;
        filter.collection = SessionCollection::conversations;
        // Several tests give worker sessions and look them up in the list, so workers must pass
        // the filter.
        filter.includeWorkersAndAutomation = true;
        made->setFilter(filter);
        // Sorting by activity gives flat lists. Tests that count rows or items can then ignore
        // group headers unless they choose another sort mode.
        made->setSortMode(RailSortMode::activity);
        return made;
    }
    // Runs even when a failed ASSERT leaves a test early, so the two extra machines never reach
    // the next test.
    void TearDown() override { MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false); }

    // Keeps the order of the model, so comparing the result with a list checks the order of the
    // items as well as their texts.
    QStringList texts(Kind kind) const
    {
        QStringList out;
        for (const MacSessionOrganizerItem& item : organizer->model().items())
            if (item.kind == kind) out << item.text;
        return out;
    }
    int count(Kind kind) const { return int(texts(kind).size()); }

    // Ids are padded to four digits and titles are not: row 7 is "r-0007" with the title "Row 7".
    // The padding lets a query such as "r-00" pick exactly the hundred rows 0 to 99 out of 2000.
    static QList<FleetSearchSession> many(int n, const QString& machine = "workstation", bool live = false)
    {
        QList<FleetSearchSession> rows;
        for (int i = 0; i < n; ++i)
            rows << railSession(machine, "claude", QStringLiteral("r-%1").arg(i, 4, 10, QLatin1Char('0')), live,
                                QStringLiteral("Row %1").arg(i));
        return rows;
    }

    // Declared before the organizer, which holds a pointer to it. Members are destroyed in reverse
    // order, so the organizer goes first.
    FakeContinuityStore store;
    std::unique_ptr<MacSessionOrganizer> organizer;
};

} // namespace

TEST_F(MacSessionOrganizerTest, EmptyCollectionsSayWhatIsMissing)
{
    organizer->setRows({}, {});
    EXPECT_EQ(texts(Kind::header), QStringList{"CONVERSATIONS · 0"});
    EXPECT_EQ(texts(Kind::emptyLine), QStringList{"No matching conversations."});
    EXPECT_EQ(count(Kind::blockTitle), 0);

    // The filter is copied, changed and set again. No rows are given a second time, so the new
    // texts must come from setFilter alone.
    SessionOrganizerFilter filter = organizer->filter();
    filter.collection = SessionCollection::archived;
    organizer->setFilter(filter);
    EXPECT_EQ(texts(Kind::header), QStringList{"ARCHIVED · 0"});
    EXPECT_EQ(texts(Kind::emptyLine), QStringList{"Nothing archived. History is always kept."});
    filter.collection = SessionCollection::agents;
    organizer->setFilter(filter);
    EXPECT_TRUE(texts(Kind::emptyLine).first().startsWith("No identified agents."));
}

TEST_F(MacSessionOrganizerTest, SessionsBlockDrawsAtMost150RowsThenTheNarrowingLine)
{
    // The two cases sit on either side of the limit. With 151 sessions and one pinned row the
    // header counts 152, the sessions block is titled with 151, and 150 + 1 rows are drawn,
    // followed by the narrowing line.
    const struct {
        int rows;
        int drawn;
        bool narrowing;
    } cases[] = {{150, 150, false}, {151, 150, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        QList<FleetSearchSession> rows = many(c.rows);
        const FleetSearchSession pinned = railSession("workstation", "codex", "pinned-1", false, "Pinned one");
        rows << pinned;
        // The entry pins the extra session, which moves it to its own block; it does not use up
        // one of the 150 places.
        organizer->setRows(rows, {railEntry(pinned, true)});
        EXPECT_EQ(texts(Kind::header), QStringList{QStringLiteral("CONVERSATIONS · %1").arg(c.rows + 1)})
            << "every visible row counts, pinned and past 150 too";
        EXPECT_EQ(texts(Kind::blockTitle), (QStringList{"Pinned · 1", QStringLiteral("Sessions · %1").arg(c.rows)}));
        EXPECT_EQ(count(Kind::row), c.drawn + 1);
        if (c.narrowing)
            EXPECT_EQ(texts(Kind::narrowing), QStringList{"Search or filter to narrow 151 sessions."});
        else
            EXPECT_EQ(count(Kind::narrowing), 0);
    }
}

TEST_F(MacSessionOrganizerTest, SortModesGroupByDayOrMachineWithOneCollapseStatePerGroupID)
{
    QList<FleetSearchSession> rows = many(2, "workstation") + many(2, "studio-mac");
    const FleetSearchSession pinned = railSession("studio-mac", "codex", "p", false, "Pinned");
    rows << pinned;
    organizer->setRows(rows, {railEntry(pinned, true)});
    EXPECT_EQ(count(Kind::groupHeader), 0) << "activity: flat lists";
    organizer->setSortMode(RailSortMode::name);
    EXPECT_EQ(count(Kind::groupHeader), 0);

    organizer->setSortMode(RailSortMode::machine);
    // The registry was published as server, studio, workstation. The pinned block has one studio
    // row and so one header; the sessions block has both machines, studio first. That makes three
    // headers, and the server, which has no rows, gets none.
    EXPECT_EQ(texts(Kind::groupHeader), (QStringList{"Studio Mac mini", "Studio Mac mini", "Workstation"}))
        << "registry order, in both blocks";

    organizer->setSortMode(RailSortMode::date);
    // Must be an ASSERT: the next statement dereferences the first group header it finds, which is
    // valid only if there is one.
    ASSERT_EQ(texts(Kind::groupHeader), (QStringList{"Today", "Today"}));
    // The group id is read from the list and not written out here, so the test does not depend on
    // how day ids are spelled.
    const QString today = organizer->model().items().at(organizer->model().items().indexOf(
        *std::find_if(organizer->model().items().begin(), organizer->model().items().end(),
                      [](const MacSessionOrganizerItem& i) { return i.kind == Kind::groupHeader; }))).groupID;
    organizer->setCollapsed(today, true);
    EXPECT_EQ(count(Kind::row), 0) << "collapsing Today in one block collapses it in the other";
    int collapsedHeaders = 0;
    for (const MacSessionOrganizerItem& item : organizer->model().items())
        if (item.kind == Kind::groupHeader && item.collapsed) ++collapsedHeaders;
    EXPECT_EQ(collapsedHeaders, 2);
    // Empty rows remove both Today groups from the list. The collapse is stored under the group id
    // and not in the items, so it is still there when the rows return.
    organizer->setRows({}, {});
    organizer->setRows(rows, {railEntry(pinned, true)});
    EXPECT_TRUE(organizer->isCollapsed(today)) << "kept while the group comes and goes";

    // Manual pinned order: never grouped.
    organizer->setPinnedManual(true);
    // The pinned block has lost its header, and the one Today left belongs to the sessions block.
    // The group is still collapsed, which hides its rows but not its header.
    EXPECT_EQ(texts(Kind::groupHeader), QStringList{"Today"});
}

TEST_F(MacSessionOrganizerTest, ManualPinnedRowsMoveAndReportTheNewOrder)
{
    const QList<FleetSearchSession> rows = many(3);
    QList<SessionOrganizationEntry> entries;
    for (const FleetSearchSession& r : rows) entries << railEntry(r, true);
    organizer->setPinnedManual(true);
    organizer->setRows(rows, entries);
    const auto& items = organizer->model().items();
    // These pointers lead into the model's own items and are good only until the list is rebuilt,
    // so they are read before anything else changes.
    QList<const MacSessionOrganizerItem*> pinned;
    for (const MacSessionOrganizerItem& item : items)
        if (item.kind == Kind::row) pinned << &item;
    ASSERT_EQ(pinned.size(), 3);
    // The ends of the block limit the moves: the first of the three rows can only go down and the
    // last can only go up.
    EXPECT_FALSE(pinned.at(0)->canMoveUp);
    EXPECT_TRUE(pinned.at(0)->canMoveDown);
    EXPECT_TRUE(pinned.at(2)->canMoveUp);
    EXPECT_FALSE(pinned.at(2)->canMoveDown);

    QSignalSpy reported(organizer.get(), &MacSessionOrganizer::pinnedOrderChanged);
    // An offset of 1 moves row 0 one place down, so the order 0, 1, 2 is returned as 1, 0, 2.
    const auto moved = organizer->movePinned(rows.at(0).id(), 1);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, (QList<SessionTagIdentity>{rows.at(1).tagIdentity(), rows.at(0).tagIdentity(), rows.at(2).tagIdentity()}));
    ASSERT_EQ(reported.size(), 1);
    // Row 0 still counts as first here, although the move before returned it in second place. The
    // new order is handed back and signalled, but the list keeps its order until it is given new
    // rows.
    EXPECT_FALSE(organizer->movePinned(rows.at(0).id(), -1)) << "the first row cannot move up";
    // Takes the row at index 2 and drops it at index 0, so row 2 leads the returned order.
    const auto dropped = organizer->dropPinned({2}, 0);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->first(), rows.at(2).tagIdentity());
    // One signal for the move and one for the drop; the refused move sent none.
    EXPECT_EQ(reported.size(), 2);

    // A single pinned row moves neither way.
    organizer->setRows({rows.first()}, {entries.first()});
    for (const MacSessionOrganizerItem& item : organizer->model().items())
        if (item.kind == Kind::row) {
            EXPECT_FALSE(item.canMoveUp || item.canMoveDown);
        }
}

TEST_F(MacSessionOrganizerTest, PrefetchPairsAreTheLiveMachineAndCLIPairsOnce)
{
    QSignalSpy requested(organizer.get(), &MacSessionOrganizer::prefetchRequested);
    organizer->setRows(many(3, "workstation", false), {});
    // Only live sessions add to the key, so three saved rows leave it empty, and an empty key asks
    // for nothing.
    EXPECT_EQ(organizer->prefetchKey(), "");
    EXPECT_EQ(requested.size(), 0) << "no live rows: no requests";
    // Three live rows make two pairs: both workstation rows use claude and share one, and the
    // studio row with codex adds the other.
    QList<FleetSearchSession> rows = many(2, "workstation", true);
    rows << railSession("studio-mac", "codex", "x", true);
    organizer->setRows(rows, {});
    // The key joins its pairs with commas. They are sorted before comparing because this test does
    // not depend on their order.
    QStringList pairs = organizer->prefetchKey().split(',');
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{"studio-mac|codex", "workstation|claude"})) << "one pair per machine and CLI";
    ASSERT_EQ(requested.size(), 1);
    organizer->setSelectedIdentity(rows.first().id());
    EXPECT_EQ(requested.size(), 1) << "same key: no new prefetch";
}

TEST_F(MacSessionOrganizerTest, ChangesUpdateOnlyTheRowsThatChanged)
{
    QList<FleetSearchSession> rows = many(40);
    organizer->setRows(rows, {});
    // The spies are attached after the first setRows, so filling the empty list is not counted.
    QSignalSpy reset(&organizer->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&organizer->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&organizer->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&organizer->model(), &QAbstractItemModel::rowsRemoved);
    rows[7].title = "A new title";
    organizer->setRows(rows, {});
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(inserted.size() + removed.size(), 0);
    // One signal for 40 rows shows that the new rows were compared with the old ones by content; a
    // blanket repaint would report a wider range or more signals.
    ASSERT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top left index, so its row number leads to the item
    // that was repainted.
    const int row = changed.first().at(0).toModelIndex().row();
    EXPECT_EQ(organizer->model().item(row)->text, "A new title");

    // The status line of a row is kept per key and repaints that row alone.
    changed.clear();
    organizer->setRowStatus(rows.at(3).id(), QStringLiteral("Restarting Row 3…"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(organizer->model().item(changed.first().at(0).toModelIndex().row())->status, "Restarting Row 3…");

    // A filter keystroke removes and inserts ranges, never resets.
    SessionOrganizerFilter filter = organizer->filter();
    // Of the titles "Row 0" to "Row 39", eleven contain this text: 1 and 10 to 19. The other rows
    // have to leave the list.
    filter.query = "Row 1";
    organizer->setFilter(filter);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_GT(removed.size(), 0);
}

TEST_F(MacSessionOrganizerTest, SearchingThroughManyRowsKeepsLabelsOfAFewScreensAndRedrawsThemRight)
{
    // Sessions "r-0000" to "r-1999", titled "Row 0" to "Row 1999".
    QList<FleetSearchSession> rows = many(2000);
    organizer->setRows(rows, {});
    const auto search = [this](const QString& query) {
        SessionOrganizerFilter filter = organizer->filter();
        filter.query = query;
        organizer->setFilter(filter);
    };
    // Takes what follows the last hyphen of the key and reads it as a number, which drops the
    // padding: "r-0042" gives 42 and so "Row 42".
    const auto titleOf = [](const QString& key) { return "Row " + QString::number(key.section(QLatin1Char('-'), -1).toInt()); };
    // Twenty searches of a hundred rows each draw every row once.
    qsizetype most = 0;
    for (int hundred = 0; hundred < 20; ++hundred) {
        // The number is padded to two digits, so 7 searches for "r-07" and finds r-0700 to r-0799.
        // A hundred rows stay below the 150-row limit, so each match is drawn and needs a label.
        search(QStringLiteral("r-%1").arg(hundred, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(count(Kind::row), 100);
        // The highest count is kept, not just the last one, so a peak in the middle of the
        // searches is caught too.
        most = std::max(most, organizer->labelCount());
    }
    EXPECT_LE(most, 2 * MacSessionOrganizer::labelKeep) << "labels of rows no longer drawn are let go";
    // The lower bound guards against letting go too much: the hundred rows now drawn must still
    // have their labels.
    EXPECT_GE(organizer->labelCount(), 100) << "the rows on screen keep theirs";

    // Rows whose labels were let go come back with their own texts, and a
    // kept label still follows its row.
    search(QStringLiteral("r-00"));
    // Row 42 is among the hundred on show, so its label exists already and has to be renewed when
    // the title changes.
    rows[42].title = QStringLiteral("Row 42 renamed");
    organizer->setRows(rows, {});
    ASSERT_EQ(count(Kind::row), 100);
    EXPECT_TRUE(texts(Kind::row).contains(QStringLiteral("Row 42 renamed")));
    for (const MacSessionOrganizerItem& item : organizer->model().items()) {
        // The renamed row was checked above and no longer matches the title worked out from its
        // key, so it is left out.
        if (item.kind != Kind::row || item.key.endsWith("r-0042")) continue;
        EXPECT_EQ(item.row.title, titleOf(item.key)) << "each row draws its own label";
    }
}

TEST_F(MacSessionOrganizerTest, ErrorLinesComeInKeyOrderBeforeTheRows)
{
    organizer->setRows(many(1), {});
    // Given with b first, so the expected order below can come only from sorting by machine key.
    organizer->setSearchErrors({{"b-machine", "timed out"}, {"a-machine", "offline"}});
    organizer->setOrganizationError(QStringLiteral("boom"));
    const auto& items = organizer->model().items();
    // Item 0 is the header, followed by two search errors and the organization error. The indexes
    // below need at least these four.
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.at(1).text, "a-machine: offline");
    EXPECT_EQ(items.at(2).text, "b-machine: timed out");
    EXPECT_EQ(items.at(3).text, "Organization unavailable: boom");
    // An empty selection marks no row open.
    organizer->setSelectedIdentity(QString());
    for (const MacSessionOrganizerItem& item : organizer->model().items()) EXPECT_FALSE(item.isOpen);
}

TEST_F(MacSessionOrganizerTest, RowLabelFollowsTheOrganizedSessionRules)
{
    // Not in the catalog: the note.
    OrganizedSession archived = railRow(railSession("workstation", "claude", "gone", false));
    archived.inCatalog = false;
    // Rows are passed straight to the label function here, without an organizer, so each rule can
    // be checked apart from filter and grouping.
    CompactSessionRailRow label = MacOrganizedSessionRow::label(archived, nullptr, &store, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(label.detailNote, "Not in current catalog · status unknown");
    EXPECT_EQ(label.accessibilityDetail, "Not in current catalog · status unknown");

    // A worker without entry and parent.
    FleetSearchSession worker = railSession("workstation", "claude", "w", true);
    worker.type = SessionType::worker;
    label = MacOrganizedSessionRow::label(railRow(worker), nullptr, &store, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(label.agentDetail, "Status: unknown · Main: Parent not recorded");
    EXPECT_EQ(label.accessibilityDetail, "");
    EXPECT_EQ(label.typeChip, "Worker");
    ASSERT_TRUE(label.activity) << "a live session without activity shows unknown";
    EXPECT_EQ(label.activity->state, SessionActivity::State::unknown);

    // Not live: no activity even with a record; a failed restart offers resume elsewhere.
    FleetSearchSession saved = railSession("workstation", "claude", "s", false);
    // A session that is not live drops even an activity record it was given, while a live one
    // without a record shows the unknown state, as above.
    saved.activity = SessionActivity{};
    saved.restart = SessionRestartStatus{"failed", "2026-12-17T10:00:00Z", std::nullopt};
    label = MacOrganizedSessionRow::label(railRow(saved), nullptr, &store, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(label.activity);
    EXPECT_TRUE(label.canResumeRestart);
    EXPECT_FALSE(label.restartInFlight) << "the store restarts nothing";
    // The fake store now names this session as restarting. The row itself is unchanged, so the
    // in-flight mark comes from the store and not from the session's own restart status.
    store.restarting = saved.id();
    EXPECT_TRUE(MacOrganizedSessionRow::label(railRow(saved), nullptr, &store, std::nullopt, std::nullopt, std::nullopt)
                    .restartInFlight);

    EXPECT_EQ(MacOrganizedSessionRow::moreButtonIdentifier(saved.id()), "session-actions-menu-workstation|claude|s");
    EXPECT_EQ(MacOrganizedSessionRow::archiveQuestion("Nightly"), "Archive Nightly? History is kept; only the rail row is hidden.");
}

// A reload that renames one session repaints that row alone, and the rows
// that name it as their main session follow the new title.
TEST_F(MacSessionOrganizerTest, ARenamedParentReachesItsWorkersLines)
{
    QList<FleetSearchSession> rows = many(30);
    FleetSearchSession parent = rows.at(5);
    // Rows 6 and 20 name row 5 as their parent by machine, CLI and session id. The reference holds
    // no title, so their lines have to look it up and can go stale when the parent is renamed.
    for (const int i : {6, 20}) {
        rows[i].type = SessionType::worker;
        rows[i].parent = ParentSessionReference{parent.machine.rawValue, "claude", parent.sessionID};
    }
    organizer->setRows(rows, {});
    // Gives no value when the row is not in the list, so a missing row fails the comparison and
    // index -1 is never read.
    const auto agentDetail = [&](int i) {
        const int at = organizer->model().indexOfKey(rows.at(i).id());
        return at < 0 ? std::optional<QString>() : organizer->model().item(at)->row.agentDetail;
    };
    EXPECT_EQ(agentDetail(6), "Status: unknown · Main: Row 5");
    // Taken before the rename, to show that a new title redraws labels without working out the
    // placement again.
    const int computed = organizer->cache().projectionComputeCount();
    QSignalSpy changed(&organizer->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&organizer->model(), &QAbstractItemModel::rowsInserted);
    rows[5].title = "Release train";
    organizer->setRows(rows, {});
    EXPECT_EQ(organizer->cache().projectionComputeCount(), computed) << "the title keeps every place";
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(agentDetail(6), "Status: unknown · Main: Release train");
    EXPECT_EQ(agentDetail(20), "Status: unknown · Main: Release train");
    QStringList repainted;
    // Only the first row of each signal is read, so the comparison below holds only if each of the
    // three rows is reported by itself, once, with no merged range and no repeats.
    for (const QList<QVariant>& signal : changed)
        repainted << organizer->model().item(signal.at(0).toModelIndex().row())->key;
    repainted.sort();
    QStringList expected{rows.at(5).id(), rows.at(6).id(), rows.at(20).id()};
    expected.sort();
    EXPECT_EQ(repainted, expected);

    // A title change that another row's label does not read repaints one row.
    changed.clear();
    // No row names row 12 as its parent, so nothing else has to follow its title.
    rows[12].title = "Only this one";
    organizer->setRows(rows, {});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(organizer->model().item(changed.first().at(0).toModelIndex().row())->key, rows.at(12).id());
}

// A row that reports no restart shows the one the restart centre holds for
// its key; the row's own status wins; another key's result shows nowhere.
TEST_F(MacSessionOrganizerTest, RowsWithoutARestartStatusReadTheRestartCentre)
{
    RestartProgressCenter center;
    FleetSearchSession quiet = railSession("workstation", "claude", "quiet", false);
    FleetSearchSession reported = railSession("workstation", "claude", "reported", false);
    reported.restart = SessionRestartStatus{"still_starting", "2026-12-17T10:00:00Z", std::nullopt};
    // Differs from the reported row's own status in both state and resume offer, so each case
    // shows which of the two sources was used.
    const SessionRestartStatus failed{"failed", "2026-12-17T11:00:00Z", QStringLiteral("exit 1")};
    struct Case {
        const char* name;
        std::optional<QString> resultKey;
        FleetSearchSession session;
        std::optional<QString> shownState;
        bool resume;
    };
    // In the last case the centre holds a failed result for that very row, yet the row shows
    // still_starting and offers no resume.
    const QList<Case> cases{
        {"nothing in the centre", std::nullopt, quiet, std::nullopt, false},
        {"the centre's result for the row", quiet.id(), quiet, QStringLiteral("failed"), true},
        {"another session's result", QStringLiteral("workstation|claude|other"), quiet, std::nullopt, false},
        {"the row's own status wins", reported.id(), reported, QStringLiteral("still_starting"), false},
    };
    for (const Case& c : cases) {
        // Result and key are set separately; the same result stays throughout and only the key
        // decides which row may show it.
        center.setResult(failed);
        center.setResultKey(c.resultKey);
        const CompactSessionRailRow label =
            MacOrganizedSessionRow::label(railRow(c.session), nullptr, &store, std::nullopt, std::nullopt, std::nullopt, &center);
        EXPECT_EQ(label.restartStatus ? std::optional<QString>(label.restartStatus->state) : std::nullopt, c.shownState) << c.name;
        EXPECT_EQ(label.canResumeRestart, c.resume) << c.name;
    }

    // The list follows the centre: a result that arrives repaints the row.
    MacSessionOrganizer::Parts parts;
    parts.continuity = &store;
    parts.restartCenter = &center;
    parts.now = [] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone::utc()); };
    MacSessionOrganizer list(std::move(parts));
    // The last case left the reported row's key in the centre. It is cleared so that the list
    // starts with no result to show.
    center.setResultKey(std::nullopt);
    list.setRows({quiet}, {});
    const auto shown = [&] { return list.model().item(list.model().indexOfKey(quiet.id()))->row.restartStatus; };
    EXPECT_FALSE(shown());
    // Setting the key alone makes the result already held belong to this row. setRows is not
    // called again, so the list must be listening to the centre.
    center.setResultKey(quiet.id());
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->reason, "exit 1");
}

TEST(RestartProgressCenterTest, NotifiesOnlyOnANewValueAndClampsThePercent)
{
    RestartProgressCenter center;
    QSignalSpy changed(&center, &RestartProgressCenter::changed);
    EXPECT_EQ(RestartProgressCenter::key("ws", "claude", "s-1"), "ws|claude|s-1");
    center.setKey(QStringLiteral("ws|claude|s-1"));
    center.setKey(QStringLiteral("ws|claude|s-1"));
    EXPECT_EQ(changed.size(), 1);
    // Each pair is the value given and the value kept, with cases below, at, inside and above the
    // range 0 to 100.
    const QList<std::pair<int, int>> percents{{-5, 0}, {0, 0}, {42, 42}, {100, 100}, {180, 100}};
    for (const auto& [given, kept] : percents) {
        center.setPercent(given);
        EXPECT_EQ(center.percent(), kept) << given;
    }
    // One signal from the first setKey, then one each for reaching 0, 42 and 100. The first 0
    // counts because no percent was set before it.
    EXPECT_EQ(changed.size(), 4) << "0 after -5, and 180 after 100, are no change";
    center.setResult(SessionRestartStatus{"failed", "t", std::nullopt});
    EXPECT_FALSE(center.status("ws|claude|s-1")) << "a result without its key belongs to no session";
    center.setResultKey(QStringLiteral("ws|claude|s-1"));
    EXPECT_TRUE(center.status("ws|claude|s-1"));
    EXPECT_FALSE(center.status("ws|claude|s-2"));
}

// Only a main session with at least one worker gets the workers disclosure.
TEST_F(MacSessionOrganizerTest, OnlyMainSessionsWithWorkersDiscloseThem)
{
    struct Case {
        const char* name;
        std::optional<SessionType> type;
        std::optional<SessionWorkerCounts> counts;
        bool discloses;
    };
    // Both conditions are needed, the main type and a total above 0; each of the other cases
    // breaks one of them.
    const QList<Case> cases{
        {"main with workers", SessionType::main, SessionWorkerCounts{3, 1, 2, std::nullopt}, true},
        {"main with a total of 0", SessionType::main, SessionWorkerCounts{0, 0, 0, std::nullopt}, false},
        {"main without counts", SessionType::main, std::nullopt, false},
        {"a worker with counts", SessionType::worker, SessionWorkerCounts{2, 2, 0, std::nullopt}, false},
        {"no type, with counts", std::nullopt, SessionWorkerCounts{2, 2, 0, std::nullopt}, false},
    };
    QList<FleetSearchSession> rows;
    for (int i = 0; i < cases.size(); ++i) {
        // The index is part of the id, so every case has its own key and can be found again
        // whatever order the list puts the rows in.
        FleetSearchSession s = railSession("workstation", "claude", QStringLiteral("w-%1").arg(i), true);
        s.type = cases.at(i).type;
        s.workers = cases.at(i).counts;
        rows << s;
    }
    organizer->setRows(rows, {});
    for (int i = 0; i < cases.size(); ++i) {
        const int at = organizer->model().indexOfKey(rows.at(i).id());
        ASSERT_GE(at, 0) << cases.at(i).name;
        // The role gives an invalid variant when there is nothing to disclose, so validity alone
        // answers the question, and the counts are read only when it holds.
        const QVariant role = organizer->model().index(at).data(MacSessionOrganizerModel::WorkersRole);
        EXPECT_EQ(role.isValid(), cases.at(i).discloses) << cases.at(i).name;
        if (cases.at(i).discloses) {
            EXPECT_EQ(role.value<SessionWorkerCounts>(), *cases.at(i).counts);
        }
    }
}

// A saved copy organised on the worker that read it: the first rows set take
// its join and placement (nothing is joined again on the main thread) and
// show what organising them here shows; rows other than the copy's, a filter
// changed meanwhile, or rows already on show are organised as always.
TEST_F(MacSessionOrganizerTest, ASavedCopyOrganisedOnItsWorkerIsTakenByTheFirstRowsSet)
{
    const QList<FleetSearchSession> rows = many(60);
    QList<SessionOrganizationEntry> entries;
    // Row 41 is also within the first 50 rows, so all three pins still apply in the case with
    // fewer rows.
    for (int i : {3, 7, 41}) {
        SessionOrganizationEntry e;
        e.machine = QStringLiteral("workstation");
        e.cli = QStringLiteral("claude");
        e.id = rows.at(i).sessionID;
        e.pinned = true;
        entries.append(e);
    }
    const SessionListSnapshot copy(QDateTime(QDate(2026, 12, 17), QTime(11, 0), QTimeZone::utc()), rows, entries, std::nullopt);
    const QStringList pinned = FleetSidebarLoadHelper::pinnedOrder(entries);
    const QList<FleetSearchSession> fewer = rows.mid(0, 50);
    SessionOrganizerFilter narrowed = organizer->filter();
    // Matches eleven of the 60 titles, 4 and 40 to 49, among them the pinned row 41.
    narrowed.query = QStringLiteral("Row 4");

    struct Case {
        const char* name;
        bool showRowsFirst;
        bool narrowFirst;
        const QList<FleetSearchSession>* given;
        bool taken;
    };
    for (const Case& c : {Case{"the copy's rows", false, false, &rows, true}, Case{"other rows", false, false, &fewer, true},
                          Case{"a filter changed meanwhile", false, true, &rows, true},
                          Case{"rows already on show", true, false, &rows, false}}) {
        SCOPED_TRACE(c.name);
        // What organising the same rows on the main thread alone shows.
        auto here = makeOrganizer();
        if (c.narrowFirst) here->setFilter(narrowed);
        here->setRows(*c.given, entries, pinned);

        auto taking = makeOrganizer();
        if (c.showRowsFirst) taking->setRows(many(5, QStringLiteral("studio-mac")), {}, QStringList{});
        // The function is fetched before the worker starts and before the filter is narrowed, so
        // in that case the copy is organised under the old filter and the list must still come out
        // narrowed.
        const std::function<void(const SessionListSnapshot&)> prepare = taking->savedListPreparation();
        std::thread worker([&] { prepare(copy); });
        // The worker has to end before this thread uses the organizer again; the hand-over is
        // tested here, not two threads at once.
        worker.join();
        if (c.narrowFirst) taking->setFilter(narrowed);
        // Read after the worker has finished, so the difference below counts only joins made by
        // the setRows that follows.
        const int joinsBefore = taking->cache().joinCount();
        taking->setRows(*c.given, entries, pinned);

        EXPECT_EQ(taking->model().items(), here->model().items());
        EXPECT_EQ(taking->projection().visibleCount, here->projection().visibleCount);
        // With the copy's own rows the worker's join is the only one, even after the filter was
        // narrowed. The 50-row case needs a second join, because its rows differ from the copy's.
        if (c.taken) {
            // The worker's memo: one join, its own; the rows here only patched in or reused.
            EXPECT_EQ(taking->cache().joinCount(), *c.given == rows ? 1 : 2);
        } else {
            EXPECT_EQ(taking->cache().joinCount(), joinsBefore + 1) << "joined here, the copy's memo let go";
        }
    }
}
