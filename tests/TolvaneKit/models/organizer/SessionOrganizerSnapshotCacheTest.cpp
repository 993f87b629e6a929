// The rail's memo: what it reuses, what makes it join again and what makes it
// only project again.
#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"

#include "OrganizerTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

class SnapshotCacheTest : public ::testing::Test {
protected:
    SnapshotCacheTest() : registry({machineRow("server", "Home"), machineRow("mac", "Mac")}) {}

    QList<FleetSearchSession> rows = {
        row("server", "claude", "a", QStringLiteral("2025-03-02T10:00:00Z"), "Alpha"),
        row("mac", "codex", "b", QStringLiteral("2025-03-01T10:00:00Z"), "Beta"),
        row("server", "claude", "c", QStringLiteral("2025-03-02T09:00:00Z"), "Gamma"),
    };
    QList<SessionOrganizationEntry> entries = {pinned(entry(std::nullopt, "claude", "c"), QStringLiteral("t"))};
    SessionOrganizerFilter filter;
    QStringList pins = {"server|claude|c"};
    QTimeZone utc = QTimeZone::utc();
    QDateTime now = QDateTime(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());
    ScopedRegistry registry;
    SessionOrganizerSnapshotCache cache;

    SessionOrganizerProjection resolve() { return cache.resolveProjection(rows, entries, filter, pins, false, now, utc); }
};

TEST_F(SnapshotCacheTest, ReusesEqualInputsAndRejoinsOnARowChange)
{
    const auto first = resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(cache.projectionComputeCount(), 1);
    EXPECT_EQ(keys(first.pinned), (QStringList{"server|claude|c"}));
    EXPECT_EQ(keys(first.recent), (QStringList{"server|claude|a", "mac|codex|b"}));
    ASSERT_EQ(first.recentDateGroups.size(), 2);
    EXPECT_EQ(first.recentDateGroups[0].title, "Today");
    EXPECT_EQ(first.pinnedDateGroups.size(), 1);

    const QList<FleetSearchSession> copy = rows; // equal, not shared
    rows = QList<FleetSearchSession>(copy.begin(), copy.end());
    const auto again = resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(cache.projectionComputeCount(), 1);
    EXPECT_EQ(keys(again.visible), keys(first.visible));

    rows[1].title = QStringLiteral("Beta renamed");
    const auto renamed = resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 2u);
    EXPECT_EQ(cache.projectionComputeCount(), 2);
    EXPECT_EQ(renamed.recent[1].session.title, "Beta renamed");

    entries[0].updatedAt = QStringLiteral("later");
    resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 3u);
    EXPECT_EQ(cache.projectionComputeCount(), 3);
}

TEST_F(SnapshotCacheTest, QueryDayAndRegistryChangesOnlyProject)
{
    resolve();
    filter.query = QStringLiteral("gamma");
    const auto queried = resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(cache.projectionComputeCount(), 2);
    EXPECT_EQ(keys(queried.visible), (QStringList{"server|claude|c"}));

    now = now.addSecs(3600); // same day
    resolve();
    EXPECT_EQ(cache.projectionComputeCount(), 2);

    now = QDateTime(QDate(2025, 3, 3), QTime(0, 0, 1), QTimeZone::utc());
    filter.query.clear();
    const auto nextDay = resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(cache.projectionComputeCount(), 3);
    ASSERT_FALSE(nextDay.recentDateGroups.isEmpty());
    EXPECT_EQ(nextDay.recentDateGroups[0].title, "Yesterday");

    registry.publish({machineRow("mac", "Mac"), machineRow("server", "Home")}); // reordered
    filter.sort = RailSortMode::machine;
    resolve();
    const int before = cache.projectionComputeCount();
    const auto sameOrder = resolve();
    EXPECT_EQ(cache.projectionComputeCount(), before);
    EXPECT_EQ(keys(sameOrder.recent), (QStringList{"mac|codex|b", "server|claude|a"}));
    registry.publish({machineRow("server", "Home"), machineRow("mac", "Mac")});
    const auto reordered = resolve();
    EXPECT_EQ(cache.projectionComputeCount(), before + 1);
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(keys(reordered.recent), (QStringList{"server|claude|a", "mac|codex|b"}));
    EXPECT_TRUE(reordered.recentDateGroups.isEmpty()); // no day groups outside the date sort
    EXPECT_FALSE(reordered.pinned.isEmpty());
}

TEST_F(SnapshotCacheTest, MapFormAfterListFormRejoins)
{
    resolve();
    QHash<QString, SessionOrganizationEntry> byKey;
    for (const auto& e : entries) byKey.insert(e.orgKey(), e);
    cache.resolveProjection(rows, byKey, filter, pins, false, now, utc);
    EXPECT_EQ(cache.snapshotGeneration(), 2u);
    cache.resolveProjection(rows, byKey, filter, pins, false, now, utc);
    EXPECT_EQ(cache.snapshotGeneration(), 2u);
    resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 3u);
}

TEST_F(SnapshotCacheTest, AgentsManualPinsAndTheRecentLimit)
{
    rows.append(typed(row("server", "codex", "w", QStringLiteral("2025-03-02T08:00:00Z")), SessionType::worker));
    rows.last().parent = ParentSessionReference{{}, "claude", "a"};
    filter.collection = SessionCollection::agents;
    filter.includeWorkersAndAutomation = true;
    const auto agents = resolve();
    EXPECT_EQ(keys(agents.visible), (QStringList{"server|codex|w"}));
    ASSERT_EQ(agents.agentGroups.size(), 1);
    EXPECT_EQ(agents.agentGroups[0].label, "Main: Alpha");
    EXPECT_TRUE(agents.pinned.isEmpty() && agents.recent.isEmpty());
    EXPECT_TRUE(agents.pinnedDateGroups.isEmpty() && agents.recentDateGroups.isEmpty());

    filter = SessionOrganizerFilter{};
    const auto manual = cache.resolveProjection(rows, entries, filter, pins, true, now, utc);
    EXPECT_TRUE(manual.pinnedDateGroups.isEmpty());
    EXPECT_FALSE(manual.recentDateGroups.isEmpty());

    rows.clear();
    for (int i = 0; i < 151; ++i)
        rows.append(row("server", "claude", QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')),
                        QDateTime(QDate(2025, 3, 2), QTime(0, 0), QTimeZone::utc()).addSecs(-i * 3600).toString(Qt::ISODate)));
    const auto many = resolve();
    EXPECT_EQ(many.recent.size(), 151);
    qsizetype grouped = 0;
    for (const auto& g : many.recentDateGroups) grouped += g.rows.size();
    EXPECT_EQ(grouped, 150);
    EXPECT_EQ(many.recentDateGroups.last().rows.last().session.sessionID, "r149");
}

} // namespace
