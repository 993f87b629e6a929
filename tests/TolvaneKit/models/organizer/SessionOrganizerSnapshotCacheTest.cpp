// The rail's memo: what it reuses, what makes it join again and what makes it
// only project again.
#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"

#include "OrganizerTestSupport.h"

#include <QtCore/QTimeZone>

#include <functional>

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

// Checks a memo that joins session rows with their entries, then filters, sorts and groups the
// result into a projection or a placement. Its counters tell the steps apart: snapshotGeneration
// moves when the joined rows are patched or rebuilt, joinCount when they are joined whole, and
// projectionComputeCount when a projection is built anew. The fixture holds the inputs as plain
// members, so a test edits one and calls resolve again on the same cache. The table tests compare
// a reused cache with a fresh one, or with the free functions behind it.
class SnapshotCacheTest : public ::testing::Test {
protected:
    SnapshotCacheTest() : registry({machineRow("server", "Home"), machineRow("mac", "Mac")}) {}

    // Rows a and c fall on the day of now and b on the day before, so an unpinned a and b need two
    // day groups. Tests address these rows by index, so their order matters.
    QList<FleetSearchSession> rows = {
        row("server", "claude", "a", QStringLiteral("2025-03-02T10:00:00Z"), "Alpha"),
        row("mac", "codex", "b", QStringLiteral("2025-03-01T10:00:00Z"), "Beta"),
        row("server", "claude", "c", QStringLiteral("2025-03-02T09:00:00Z"), "Gamma"),
    };
    // The entry has no machine and therefore joins the row on "server". Its key is the one listed
    // in pins.
    QList<SessionOrganizationEntry> entries = {pinned(entry(std::nullopt, "claude", "c"), QStringLiteral("t"))};
    SessionOrganizerFilter filter;
    QStringList pins = {"server|claude|c"};
    QTimeZone utc = QTimeZone::utc();
    QDateTime now = QDateTime(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());
    // Declared before the cache, so the machines are registered before the cache is built and the
    // registry outlives it.
    ScopedRegistry registry;
    SessionOrganizerSnapshotCache cache;

    // The false selects the non-manual pin mode; the manual case calls the cache directly with
    // true.
    SessionOrganizerProjection resolve() { return cache.resolveProjection(rows, entries, filter, pins, false, now, utc); }
};

TEST_F(SnapshotCacheTest, ReusesEqualInputsAndRejoinsOnARowChange)
{
    const auto first = resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(cache.projectionComputeCount(), 1);
    // The pinned row c leaves the recent list, so a row appears in one of the two lists and not in
    // both.
    EXPECT_EQ(keys(first.pinned), (QStringList{"server|claude|c"}));
    EXPECT_EQ(keys(first.recent), (QStringList{"server|claude|a", "mac|codex|b"}));
    ASSERT_EQ(first.recentDateGroups.size(), 2);
    EXPECT_EQ(first.recentDateGroups[0].title, "Today");
    EXPECT_EQ(first.pinnedDateGroups.size(), 1);

    const QList<FleetSearchSession> copy = rows; // equal, not shared
    rows = QList<FleetSearchSession>(copy.begin(), copy.end());
    const auto again = resolve();
    // Unmoved counters show that the inputs are compared by content: the rebuilt list has its own
    // storage, so a check for shared data alone would have joined again.
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(cache.projectionComputeCount(), 1);
    EXPECT_EQ(keys(again.visible), keys(first.visible));

    // A new title keeps the row's place: the join and the projection are patched.
    rows[1].title = QStringLiteral("Beta renamed");
    const auto renamed = resolve();
    // The generation moves because the joined rows changed, while joinCount stays at 1 because one
    // row was replaced in the existing join.
    EXPECT_EQ(cache.snapshotGeneration(), 2u);
    EXPECT_EQ(cache.joinCount(), 1);
    EXPECT_EQ(cache.projectionComputeCount(), 1);
    EXPECT_EQ(renamed.recent[1].session.title, "Beta renamed");
    // The patch names the generation it starts from, 1, and the keys that changed. Together they
    // describe the whole step to generation 2.
    ASSERT_TRUE(cache.lastPatch());
    EXPECT_EQ(cache.lastPatch()->fromGeneration, 1u);
    EXPECT_EQ(cache.lastPatch()->keys, (QSet<QString>{"mac|codex|b"}));
    // The lookup is a second way to reach the row, so it has to be patched along with the lists or
    // it would return the old title.
    EXPECT_EQ(renamed.lookup->row("mac|codex|b")->session.title, "Beta renamed");

    // A new time moves it: patched join, new projection.
    rows[1].setLastUsedAt(QStringLiteral("2025-03-02T11:00:00Z"));
    // Row b goes from the day before to 11:00, past a at 10:00. Its place and its day group both
    // change, so replacing it where it stood would leave the old order.
    const auto moved = resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 3u);
    EXPECT_EQ(cache.joinCount(), 1);
    EXPECT_EQ(cache.projectionComputeCount(), 2);
    EXPECT_EQ(keys(moved.recent), (QStringList{"mac|codex|b", "server|claude|a"}));

    // Patching applies to rows. A change in an entry, even in a field that does not affect the
    // view, joins whole and clears the last patch.
    entries[0].updatedAt = QStringLiteral("later");
    resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 4u);
    EXPECT_EQ(cache.joinCount(), 2);
    EXPECT_FALSE(cache.lastPatch());
    EXPECT_EQ(cache.projectionComputeCount(), 3);
}

// A reload that changes one session in place gives exactly what a cache that
// never saw the old rows gives, for every change and every view of the rows,
// whether the projection could be patched or had to be built again.
TEST(SnapshotCachePatch, AnInPlaceChangeGivesTheWholeBuildsAnswer)
{
    ScopedRegistry registry({machineRow("server", "Home"), machineRow("mac", "Mac")});
    QList<FleetSearchSession> base;
    QList<SessionOrganizationEntry> entries;
    QStringList pins;
    for (int i = 0; i < 40; ++i) {
        // Times step back by 30000 seconds and repeat after six rows, so many rows tie and the
        // tie-breaking order is tested too. The oldest, at i % 6 = 5, lies 150000 seconds back,
        // which is 16:20 on 28 February, so several day groups arise.
        const QString at = QDateTime(QDate(2025, 3, 2), QTime(10, 0), QTimeZone::utc()).addSecs(-(i % 6) * 30000).toString(Qt::ISODate);
        FleetSearchSession r = row(i % 2 ? "mac" : "server", "claude", QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), at,
                                   QStringLiteral("Deploy %1").arg(i));
        // Live state, worker type and pins repeat at different intervals, 5, 9 and 6, so they meet
        // in varied combinations: row 0 has the three of them, row 18 is a pinned worker.
        if (i % 5 == 0) r = live(r, SessionActivity::State::working);
        if (i % 9 == 0) r = typed(r, SessionType::worker);
        if (i == 9 || i == 18) r.parent = ParentSessionReference{{}, "claude", "s04"};
        base.append(r);
        if (i % 6 == 0) {
            SessionOrganizationEntry e = pinned(entry(r.machine.rawValue, r.cli.rawValue, r.sessionID), QStringLiteral("t"));
            pins.append(e.orgKey());
            entries.append(e);
        }
    }
    // One named edit of a single row. It must leave the row's key alone, because another key in
    // the same place forces a whole join and would break the joinCount check.
    struct Change {
        const char* name;
        std::function<void(FleetSearchSession&)> apply;
    };
    // The edits aim at different parts of the result: place in the order, search match, grouping
    // and type. Applied to s06, the parent edit makes the row its own parent, which grouping has
    // to survive.
    const QList<Change> changes{
        {"title", [](FleetSearchSession& r) { r.title = QStringLiteral("Zzz renamed"); }},
        {"title to the query", [](FleetSearchSession& r) { r.title = QStringLiteral("needle"); }},
        {"time", [](FleetSearchSession& r) { r.setLastUsedAt(QStringLiteral("2025-03-02T11:59:00Z")); }},
        {"no time", [](FleetSearchSession& r) { r.setLastUsedAt(std::nullopt); }},
        {"live", [](FleetSearchSession& r) { r = live(r, SessionActivity::State::idle); }},
        {"type", [](FleetSearchSession& r) { r.type = SessionType::automation; }},
        {"parent", [](FleetSearchSession& r) { r.parent = ParentSessionReference{{}, "claude", "s06"}; }},
        {"tags", [](FleetSearchSession& r) { r.tags = QStringList{QStringLiteral("needle")}; }},
    };
    const QDateTime now(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());
    int compared = 0;
    // s04 is the parent of two workers; s06 is pinned; s13 is plain.
    for (const int at : {4, 6, 13}) {
        for (const Change& change : changes) {
            for (const RailSortMode sort : RailSortModes::allCases()) {
                for (const SessionCollection collection : {SessionCollection::conversations, SessionCollection::agents}) {
                    for (const QString& query : {QString(), QStringLiteral("needle"), QStringLiteral("Deploy 1")}) {
                        SessionOrganizerFilter f;
                        f.sort = sort;
                        f.collection = collection;
                        f.includeWorkersAndAutomation = true;
                        f.query = query;
                        // This cache sees the old rows first, so its second call starts from a
                        // memo. The fresh cache below gets just the changed rows and supplies the
                        // reference answer.
                        SessionOrganizerSnapshotCache warm;
                        warm.resolveProjection(base, entries, f, pins, false, now, QTimeZone::utc());
                        // The copy shares its data with base until the non-const index below
                        // detaches it, so base stays unchanged for the next round.
                        QList<FleetSearchSession> changed = base;
                        change.apply(changed[at]);
                        const SessionOrganizerProjection patched =
                            warm.resolveProjection(changed, entries, f, pins, false, now, QTimeZone::utc());
                        SessionOrganizerSnapshotCache fresh;
                        const SessionOrganizerProjection whole =
                            fresh.resolveProjection(changed, entries, f, pins, false, now, QTimeZone::utc());
                        const std::string what = std::string(change.name) + " of s" + std::to_string(at) + ", "
                                                 + RailSortModes::toString(sort).toStdString() + ", "
                                                 + SessionCollections::toString(collection).toStdString() + ", '"
                                                 + query.toStdString() + "'";
                        // Without this check the comparisons would prove little: a cache that
                        // joined again on the second call would also agree with the fresh one.
                        EXPECT_EQ(warm.joinCount(), 1) << what;
                        EXPECT_EQ(patched.all, whole.all) << what;
                        EXPECT_EQ(patched.lookup->byID(), whole.lookup->byID()) << what;
                        EXPECT_EQ(patched.visible, whole.visible) << what;
                        EXPECT_EQ(patched.pinned, whole.pinned) << what;
                        EXPECT_EQ(patched.recent, whole.recent) << what;
                        EXPECT_EQ(patched.pinnedDateGroups, whole.pinnedDateGroups) << what;
                        EXPECT_EQ(patched.recentDateGroups, whole.recentDateGroups) << what;
                        EXPECT_EQ(patched.agentGroups, whole.agentGroups) << what;
                        // Placements get their own cache, since warm has already moved on to the
                        // changed rows and would have nothing left to patch.
                        SessionOrganizerSnapshotCache warmPlaces;
                        warmPlaces.resolvePlacement(base, entries, f, pins, false, now, QTimeZone::utc());
                        const SessionOrganizerPlacement placed =
                            warmPlaces.resolvePlacement(changed, entries, f, pins, false, now, QTimeZone::utc());
                        EXPECT_EQ(placed.all, whole.all) << what;
                        EXPECT_EQ(placed.lookup->byID(), whole.lookup->byID()) << what;
                        EXPECT_EQ(placed.pinned, whole.pinned) << what;
                        // A placement hands out its recent rows on request by count, so asking for
                        // the full count gives the list to compare with the projection.
                        EXPECT_EQ(placed.recentRows(placed.recentCount()), whole.recent) << what;
                        EXPECT_EQ(placed.recentDateGroups, whole.recentDateGroups) << what;
                        EXPECT_EQ(placed.pinnedDateGroups, whole.pinnedDateGroups) << what;
                        EXPECT_EQ(placed.agentGroups, whole.agentGroups) << what;
                        ++compared;
                    }
                }
            }
        }
    }
    // 3 rows, 8 edits, 4 sort modes, 2 collections and 3 queries make 576 comparisons. The number
    // fails when a loop runs short or a sort mode is added without a look at this test.
    EXPECT_EQ(compared, 3 * 8 * 4 * 2 * 3);
}

TEST(SnapshotCachePatch, ManyChangesMovedKeysOrRepeatedKeysJoinWhole)
{
    ScopedRegistry registry({machineRow("server", "Home")});
    QList<FleetSearchSession> rows;
    // The table below writes to index patchLimit, so there must be more rows than that limit.
    for (int i = 0; i < 20; ++i) rows.append(row("server", "claude", QStringLiteral("s%1").arg(i)));
    const QDateTime now(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());
    const SessionOrganizerFilter filter;
    const QList<SessionOrganizationEntry> none;
    const QStringList noPins;
    struct Case {
        const char* name;
        std::function<void(QList<FleetSearchSession>&)> apply;
        // Whole joins counted over both calls: 1 means the second call was patched, 2 means it
        // joined again.
        int joins;
    };
    // The first two cases sit on either side of the limit, changing patchLimit rows and one more.
    // In the other three the limit is not the issue: a key no longer stands at its old position,
    // or the list has another length, so rows cannot be matched place by place.
    const QList<Case> cases{
        {"as many changes as patched", [](QList<FleetSearchSession>& r) {
             for (qsizetype i = 0; i < SessionOrganizerSnapshotCache::patchLimit; ++i) r[i].title = QStringLiteral("x");
         }, 1},
        {"one change too many", [](QList<FleetSearchSession>& r) {
             for (qsizetype i = 0; i <= SessionOrganizerSnapshotCache::patchLimit; ++i) r[i].title = QStringLiteral("x");
         }, 2},
        {"two rows swap places", [](QList<FleetSearchSession>& r) { r.swapItemsAt(2, 3); }, 2},
        {"a row goes", [](QList<FleetSearchSession>& r) { r.removeAt(5); }, 2},
        {"another session in a row's place", [](QList<FleetSearchSession>& r) { r[4].sessionID = QStringLiteral("new"); }, 2},
    };
    for (const Case& c : cases) {
        SessionOrganizerSnapshotCache cache;
        cache.resolveProjection(rows, none, filter, noPins, false, now, QTimeZone::utc());
        QList<FleetSearchSession> changed = rows;
        c.apply(changed);
        const SessionOrganizerProjection p = cache.resolveProjection(changed, none, filter, noPins, false, now, QTimeZone::utc());
        EXPECT_EQ(cache.joinCount(), c.joins) << c.name;
        SessionOrganizerSnapshotCache fresh;
        // Whichever way the cache took, the visible rows must equal those of a cache that never
        // held the old list.
        EXPECT_EQ(p.visible, fresh.resolveProjection(changed, none, filter, noPins, false, now, QTimeZone::utc()).visible) << c.name;
    }

    // With a key listed twice the lookup keeps the first row: no patch may replace it.
    QList<FleetSearchSession> twice = rows;
    twice.append(rows.at(0));
    SessionOrganizerSnapshotCache cache;
    cache.resolveProjection(twice, none, filter, noPins, false, now, QTimeZone::utc());
    // One row changes, in place and under the same key, which would otherwise qualify for a patch.
    // The repeated key alone makes the second join necessary.
    twice.last().title = QStringLiteral("the second copy");
    const SessionOrganizerProjection p = cache.resolveProjection(twice, none, filter, noPins, false, now, QTimeZone::utc());
    EXPECT_EQ(cache.joinCount(), 2);
    EXPECT_EQ(p.lookup->row(rows.at(0).id())->session.title, rows.at(0).title);
}

TEST_F(SnapshotCacheTest, QueryDayAndRegistryChangesOnlyProject)
{
    resolve();
    // The query belongs to the projection, so the join stays at generation 1. Lower-case "gamma"
    // finds the title "Gamma".
    filter.query = QStringLiteral("gamma");
    const auto queried = resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(cache.projectionComputeCount(), 2);
    EXPECT_EQ(keys(queried.visible), (QStringList{"server|claude|c"}));

    now = now.addSecs(3600); // same day
    resolve();
    EXPECT_EQ(cache.projectionComputeCount(), 2);

    // One second past midnight is enough, because the day counts and not the time that has passed.
    // Clearing the query in the same step also asks for a new projection, so the proof for the day
    // is the group title: rows of 2 March are now under "Yesterday".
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
    // Taken after the new sort has been resolved, so the next two counts measure just a repeated
    // call and then a registry change.
    const int before = cache.projectionComputeCount();
    const auto sameOrder = resolve();
    EXPECT_EQ(cache.projectionComputeCount(), before);
    // Rows follow the published machine order: mac comes first here, and publishing the other
    // order below puts server first without touching the rows.
    EXPECT_EQ(keys(sameOrder.recent), (QStringList{"mac|codex|b", "server|claude|a"}));
    registry.publish({machineRow("server", "Home"), machineRow("mac", "Mac")});
    const auto reordered = resolve();
    // The machine order is an input of the projection. It costs one new projection and no join.
    EXPECT_EQ(cache.projectionComputeCount(), before + 1);
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(keys(reordered.recent), (QStringList{"server|claude|a", "mac|codex|b"}));
    EXPECT_TRUE(reordered.recentDateGroups.isEmpty()); // no day groups outside the date sort
    EXPECT_FALSE(reordered.pinned.isEmpty());
}

TEST_F(SnapshotCacheTest, MapFormAfterListFormRejoins)
{
    resolve();
    // Holds the same entries as the list, keyed by the text the rows are joined on.
    QHash<QString, SessionOrganizationEntry> byKey;
    for (const auto& e : entries) byKey.insert(e.orgKey(), e);
    cache.resolveProjection(rows, byKey, filter, pins, false, now, utc);
    // Changing between list and map counts as new input even with equal contents. Repeating the
    // same form is reused, and going back to the list moves the generation once more.
    EXPECT_EQ(cache.snapshotGeneration(), 2u);
    cache.resolveProjection(rows, byKey, filter, pins, false, now, utc);
    EXPECT_EQ(cache.snapshotGeneration(), 2u);
    resolve();
    EXPECT_EQ(cache.snapshotGeneration(), 3u);
}

TEST_F(SnapshotCacheTest, AgentsManualPinsAndTheRecentLimit)
{
    rows.append(typed(row("server", "codex", "w", QStringLiteral("2025-03-02T08:00:00Z")), SessionType::worker));
    // The parent has no machine and so means the home server, where row a is listed. That is how
    // the group gets a's title in its label, "Main: Alpha".
    rows.last().parent = ParentSessionReference{{}, "claude", "a"};
    filter.collection = SessionCollection::agents;
    filter.includeWorkersAndAutomation = true;
    const auto agents = resolve();
    EXPECT_EQ(keys(agents.visible), (QStringList{"server|codex|w"}));
    ASSERT_EQ(agents.agentGroups.size(), 1);
    EXPECT_EQ(agents.agentGroups[0].label, "Main: Alpha");
    // The agents collection fills agentGroups instead: the pinned and recent lists and their day
    // groups stay empty although an entry is pinned.
    EXPECT_TRUE(agents.pinned.isEmpty() && agents.recent.isEmpty());
    EXPECT_TRUE(agents.pinnedDateGroups.isEmpty() && agents.recentDateGroups.isEmpty());

    filter = SessionOrganizerFilter{};
    // With manual pins the pinned rows get no day groups, while recent rows keep theirs.
    const auto manual = cache.resolveProjection(rows, entries, filter, pins, true, now, utc);
    EXPECT_TRUE(manual.pinnedDateGroups.isEmpty());
    EXPECT_FALSE(manual.recentDateGroups.isEmpty());

    rows.clear();
    // Rows lie an hour apart with r000 the newest, so the number in an id is also the row's place
    // in the date order. Padding to three digits keeps the text order the same.
    for (int i = 0; i < 151; ++i)
        rows.append(row("server", "claude", QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')),
                        QDateTime(QDate(2025, 3, 2), QTime(0, 0), QTimeZone::utc()).addSecs(-i * 3600).toString(Qt::ISODate)));
    const auto many = resolve();
    EXPECT_EQ(many.recent.size(), 151);
    // The limit applies to the day groups and not to the recent list: of 151 rows, r000 to r149
    // are grouped and r150 is left out.
    qsizetype grouped = 0;
    for (const auto& g : many.recentDateGroups) grouped += g.rows.size();
    EXPECT_EQ(grouped, 150);
    EXPECT_EQ(many.recentDateGroups.last().rows.last().session.sessionID, "r149");
}

// The folded search texts must give the search predicate's own verdict for
// every row and query: case folding beyond ASCII, texts with surrogates,
// separators and matches that would straddle two fields.
TEST(SessionSearchTextTest, AgreesWithThePredicate)
{
    const QStringList texts{
        QStringLiteral("Fix the Nightly BACKUP"), QStringLiteral("\u00C9t\u00E9 \u00E0 Paris"),
        QStringLiteral("\u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2"), QStringLiteral("\u212Aelvin"),
        QStringLiteral("Stra\u00DFe"), QStringLiteral("\u0130stanbul \u0131"), QStringLiteral("emoji \U0001F600 OK"),
        QStringLiteral("tab\there"), QStringLiteral("nul\u0000inside"), QString(), QStringLiteral("\uFB01le"),
    };
    // "upclaude" is the end of the first title followed by the cli. It would match if the folded
    // fields were joined with nothing between them, which the predicate does not do.
    QStringList queries{QStringLiteral("e"), QStringLiteral("xc"), QStringLiteral("upclaude"), QStringLiteral("k"),
                        QStringLiteral("ss"), QStringLiteral("\u00DF"), QStringLiteral("\U0001F600"),
                        QStringLiteral("\u03C3"), QStringLiteral("\u0000"), QStringLiteral("i"), QStringLiteral("fi"),
                        QStringLiteral("/work/"), QStringLiteral("TAGGED")};
    for (const QString& text : texts) {
        // Windows of four UTF-16 units start at every third unit, so neighbours overlap by one. A
        // window can cut a surrogate pair: in the emoji text the one starting at 3 ends on the
        // first half of the pair, and such a query must get the same verdict too.
        for (qsizetype from = 0; from < text.size(); from += 3) {
            const QString part = text.mid(from, 4);
            queries << part << part.toUpper() << part.toLower();
        }
    }
    QList<FleetSearchSession> rows;
    for (const QString& text : texts) {
        // An empty text still needs an id, so it gets "x"; the others use their first three units.
        FleetSearchSession r = row("server", "claude", text.isEmpty() ? QStringLiteral("x") : text.left(3), {}, text);
        // Appended before the tags and folder are set, so a text yields two rows: at an even index
        // with the text in id and title, and after it one that also has it in its tags and cwd.
        rows.append(r);
        r.tags = QStringList{QStringLiteral("tagged"), text};
        r.cwd = text;
        rows.append(r);
    }
    int checked = 0;
    for (const FleetSearchSession& r : rows) {
        const SessionSearchText folded = SessionSearchText::of(r);
        for (const QString& q : queries) {
            // Both sides take a query that is already trimmed, so the trimming is done once here
            // and the two get the same text.
            const QString trimmed = q.trimmed();
            EXPECT_EQ(SessionSearchText::Query(trimmed).matches(r, folded), r.matchesTrimmed(trimmed, FleetSearchScope::all))
                << "title " << r.title.toStdString() << " query " << trimmed.toStdString();
            ++checked;
        }
    }
    // Guards against loops that run empty and pass without checking much.
    EXPECT_GT(checked, 1000);
    // Index 12 is the first row of the seventh text, the one with the emoji. Inserting a text
    // before it moves this index.
    EXPECT_FALSE(SessionSearchText::of(rows[12]).isFolded()) << "a surrogate leaves the row to the predicate";
    EXPECT_TRUE(SessionSearchText::of(rows[0]).isFolded());
}

// The cache's projection is the free functions' result: the same rows in the
// same order for every sort, collection, query and pin mode.
TEST(SnapshotCacheAgreement, ProjectionEqualsTheFreeFunctions)
{
    ScopedRegistry registry({machineRow("server", "Home"), machineRow("mac", "Mac"), machineRow("pi", "Pi")});
    // "gone" is not in the registry above, so the machine sort also has to place rows of an
    // unregistered machine.
    const char* const machines[] = {"server", "mac", "pi", "gone"};
    const char* const titles[] = {"Deploy pipeline", "deploy docs", "\u00C9t\u00E9 notes", "", "Zeta", "alpha"};
    QList<FleetSearchSession> rows;
    QList<SessionOrganizationEntry> entries;
    QStringList pins;
    for (int i = 0; i < 120; ++i) {
        // Repeated times make ties, which fall to pin rank and key.
        const QString at = QDateTime(QDate(2025, 3, 2), QTime(10, 0), QTimeZone::utc()).addSecs(-(i % 9) * 40000).toString(Qt::ISODate);
        // Machine, cli, time and title repeat at intervals of 4, 3, 9 and 6, which mixes them
        // across the 120 rows. Each eleventh row, from 0 on, has no time, so the date order must
        // place those as well.
        FleetSearchSession r = row(machines[i % 4], i % 3 ? "claude" : "codex", QStringLiteral("s%1").arg(i),
                                   i % 11 ? std::optional<QString>(at) : std::nullopt, titles[i % 6]);
        if (i % 5 == 0) r = live(r, i % 10 ? SessionActivity::State::working : SessionActivity::State::idle);
        if (i % 7 == 0) r = typed(r, SessionType::worker);
        if (i % 13 == 0) r.parent = ParentSessionReference{{}, "claude", "s1"};
        rows.append(r);
        if (i % 4 == 0) {
            SessionOrganizationEntry e = entry(r.machine.rawValue, r.cli.rawValue, r.sessionID);
            if (i % 8 == 0) {
                e = pinned(e, QStringLiteral("2025-02-%1T00:00:00Z").arg(1 + i % 5, 2, 10, QLatin1Char('0')));
                // Pinned entries come at each eighth row but reach the pin list at each sixteenth,
                // so some pinned rows have no rank there. Prepending makes the pin order the
                // reverse of the row order, so the two cannot be confused.
                if (i % 16 == 0) pins.prepend(e.orgKey());
            }
            // Multiples of 24 are both pinned and archived, so the two states also occur together.
            if (i % 12 == 0) e = archived(e);
            entries.append(e);
        }
    }
    const QDateTime now(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());
    // Joined once, because the loops vary just the filter and the pin mode. The same list then
    // serves as input for the free filter function in each round.
    const QList<OrganizedSession> all = SessionOrganizer::organize(rows, entries);
    // Both caches live across the loops on purpose. A round starts from the memo of the round
    // before, so a result reused under the wrong filter would show as a difference.
    SessionOrganizerSnapshotCache cache;
    SessionOrganizerSnapshotCache placements;
    int compared = 0;
    for (const RailSortMode sort : RailSortModes::allCases()) {
        for (const SessionCollection collection : SessionCollections::allCases()) {
            for (const bool manual : {false, true}) {
                // The third query has spaces around it and mixed case beyond ASCII, so both sides
                // have to trim and fold it alike.
                for (const QString& query : {QString(), QStringLiteral("deploy"), QStringLiteral(" \u00E9T\u00C9 "),
                                             QStringLiteral("MAC"), QStringLiteral("s1")}) {
                    SessionOrganizerFilter f;
                    f.sort = sort;
                    f.collection = collection;
                    f.includeWorkersAndAutomation = collection == SessionCollection::agents;
                    f.query = query;
                    const SessionOrganizerProjection p = cache.resolveProjection(rows, entries, f, pins, manual, now, QTimeZone::utc());
                    // The free function is handed the machine order explicitly, while the cache
                    // gets no such argument. They agree when both use the registry's current
                    // order.
                    const QList<OrganizedSession> expected =
                        SessionOrganizer::filter(all, f, pins, manual, RailSortContext(RailSortModes::machineOrder()));
                    EXPECT_EQ(p.visible, expected) << RailSortModes::toString(sort).toStdString() << " "
                                                   << SessionCollections::toString(collection).toStdString() << " "
                                                   << manual << " " << query.toStdString();
                    if (collection != SessionCollection::agents) {
                        QList<OrganizedSession> pinnedRows;
                        QList<OrganizedSession> recentRows;
                        // Splits the expected rows without sorting them again, so the order inside
                        // both lists is checked as well.
                        for (const OrganizedSession& r : expected) (r.isPinned() ? pinnedRows : recentRows).append(r);
                        EXPECT_EQ(p.pinned, pinnedRows);
                        EXPECT_EQ(p.recent, recentRows);
                    }
                    // The placement names the same rows, the other rows by position.
                    const SessionOrganizerPlacement placed =
                        placements.resolvePlacement(rows, entries, f, pins, manual, now, QTimeZone::utc());
                    EXPECT_EQ(placed.visibleCount, expected.size());
                    EXPECT_EQ(placed.pinned, p.pinned);
                    EXPECT_EQ(placed.recentRows(placed.recentCount()), p.recent);
                    // Some queries leave fewer than three recent rows. mid then returns what there
                    // is, and recentRows must do the same.
                    EXPECT_EQ(placed.recentRows(3), p.recent.mid(0, 3));
                    EXPECT_EQ(placed.pinnedDateGroups, p.pinnedDateGroups);
                    EXPECT_EQ(placed.recentDateGroups, p.recentDateGroups);
                    EXPECT_EQ(placed.agentGroups, p.agentGroups);
                    // The placement carries its visible rows as a list just for the agents
                    // collection; for the others it gives the count above.
                    EXPECT_EQ(placed.visibleAgents, collection == SessionCollection::agents ? p.visible : QList<OrganizedSession>{});
                    ++compared;
                }
            }
        }
    }
    // After 160 rounds of other sorts, collections, queries and pin modes the joined rows are
    // still the first ones, as none of these is an input of the join.
    EXPECT_EQ(cache.snapshotGeneration(), 1u);
    EXPECT_EQ(compared, 160);
}

// Search texts are derived from the rows, so a patched row needs new ones. A stale text would show
// in two ways here: "beta" would still find the renamed row, or "DELTA" would miss it.
TEST_F(SnapshotCacheTest, ASearchAfterARowChangeSeesTheNewTexts)
{
    filter.query = QStringLiteral("beta");
    EXPECT_EQ(keys(resolve().visible), (QStringList{"mac|codex|b"}));
    rows[1].title = QStringLiteral("Delta");
    EXPECT_TRUE(resolve().visible.isEmpty());
    filter.query = QStringLiteral("DELTA");
    EXPECT_EQ(keys(resolve().visible), (QStringList{"mac|codex|b"}));
    // Tags are searched too, so row a now matches beside b and comes first as the more recent.
    rows[0].tags = QStringList{QStringLiteral("delta-tag")};
    EXPECT_EQ(keys(resolve().visible), (QStringList{"server|claude|a", "mac|codex|b"}));
    // The two row edits account for generations 2 and 3; the change of query adds none.
    EXPECT_EQ(cache.snapshotGeneration(), 3u);
}

} // namespace
