// The organizer's pure logic: the join, the row rule, the comparators and
// pinned orders, the stored sort settings, and the day and agent groups.
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"

#include "OrganizerTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <cmath>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

// Date half of an ISO timestamp. Tests append a time such as "08:00:00Z", so rows built from it
// share one UTC day and differ by clock time alone.
const QString kDay = QStringLiteral("2025-03-02T");

TEST(SessionOrganizerJoin, JoinsListedRowsThenRebuildsUnlistedArchives)
{
    // The registry supplies display names: "mac" becomes "Studio" on a rebuilt row. "nas" is left
    // out on purpose, so that an archive from it has to fall back to its raw id.
    ScopedRegistry registry({machineRow("server", "Home server"), machineRow("mac", "Studio")});
    // The third row repeats the key of the first but carries a date. The first has none, so a
    // lookup that answers with no last-used time must have returned the first row and not the
    // repeat.
    const QList<FleetSearchSession> rows = {row("server", "claude", "a"), row("mac", "codex", "b"),
                                            row("server", "claude", "a", QStringLiteral("2025-01-01T00:00:00Z"))};

    // No entries: rows unchanged, nothing else.
    const auto bare = SessionOrganizer::organize(rows, {});
    ASSERT_EQ(bare.size(), 3);
    for (const auto& r : bare) {
        EXPECT_FALSE(r.entry);
        EXPECT_TRUE(r.inCatalog);
    }

    // An entry without a machine counts as being on "server", so this one and `later` share the
    // key server|claude|a. Their different status texts show which of the two the join attached.
    SessionOrganizationEntry first = entry(std::nullopt, "claude", "a");
    first.status = QStringLiteral("first");
    SessionOrganizationEntry later = entry(QStringLiteral("server"), "claude", "a");
    later.status = QStringLiteral("later");
    // The snapshot title "Old" is a marker. This session is still listed, so the joined row has to
    // keep the catalog title "A title" and ignore the snapshot.
    SessionOrganizationEntry listedArchive = archived(entry(QStringLiteral("mac"), "codex", "b"));
    listedArchive.archivedSnapshot = ArchivedSessionSnapshot{QStringLiteral("mac"), "codex", "b", QStringLiteral("Old"), {}, {}};
    // The snapshot disagrees with its entry on machine, CLI and id. The rebuilt row must take its
    // identity from the entry (mac, claude, gone) and take from the snapshot just what the entry
    // lacks: title, modified text and type. The missing title becomes an empty string.
    SessionOrganizationEntry gone = archived(entry(QStringLiteral("mac"), "claude", "gone"));
    gone.archivedSnapshot = ArchivedSessionSnapshot{QStringLiteral("elsewhere"), "gemini", "other", std::nullopt,
                                                    QStringLiteral("2025-02-01"), SessionType::worker};
    SessionOrganizationEntry unknownMachine = archived(entry(QStringLiteral("nas"), "claude", "n"));
    unknownMachine.archivedSnapshot = ArchivedSessionSnapshot{{}, "claude", "n", QStringLiteral("Kept"), {}, {}};
    // With no snapshot there is nothing to rebuild from, so this archive yields no row. That is
    // why three listed rows and three unlisted archives join to five rows, not six.
    const SessionOrganizationEntry noSnapshot = archived(entry(QStringLiteral("mac"), "claude", "lost"));

    // Listed rows keep their input order, repeats included, and rebuilt archives follow in entry
    // order. The indices used below depend on this: 0 to 2 are listed, 3 is `gone` and 4 is the
    // "nas" archive.
    const auto joined = SessionOrganizer::organize(rows, {first, listedArchive, later, gone, noSnapshot, unknownMachine});
    EXPECT_EQ(keys(joined), (QStringList{"server|claude|a", "mac|codex|b", "server|claude|a", "mac|claude|gone",
                                         "nas|claude|n"}));
    EXPECT_EQ(joined[0].entry->status, "later");      // later duplicate wins
    EXPECT_EQ(joined[2].entry->status, "later");      // both listed duplicates appear
    EXPECT_TRUE(joined[1].inCatalog);                 // archived but listed: not rebuilt
    EXPECT_EQ(joined[1].session.title, "A title");

    const OrganizedSession& rebuilt = joined[3];
    EXPECT_FALSE(rebuilt.inCatalog);
    EXPECT_EQ(rebuilt.session.machine.rawValue, "mac"); // the entry's machine, not the snapshot's
    EXPECT_EQ(rebuilt.session.machineName, "Studio");
    EXPECT_EQ(rebuilt.session.cli.rawValue, "claude");
    EXPECT_EQ(rebuilt.session.sessionID, "gone");
    EXPECT_EQ(rebuilt.session.title, "");
    EXPECT_FALSE(rebuilt.session.live);
    EXPECT_EQ(rebuilt.session.modified, "2025-02-01");
    EXPECT_EQ(rebuilt.session.type, SessionType::worker);
    // The snapshot's modified text is kept on the row but gives no activity time. isinf accepts
    // either sign, so this check leaves the sign open.
    EXPECT_TRUE(std::isinf(rebuilt.session.activityTimestamp()));
    EXPECT_EQ(joined[4].session.machineName, "nas"); // not in the registry: the raw id

    const SessionOrganizerLookup lookup(joined);
    EXPECT_EQ(lookup.row("server|claude|a")->session.lastUsedAt(), std::nullopt); // the first row wins
    EXPECT_TRUE(lookup.session(MachineID("mac"), CLIKind("codex"), "b"));
    EXPECT_FALSE(lookup.session(MachineID("mac"), CLIKind("codex"), "zz"));
}

// Capacity stands in for the number of allocations. A list grown by repeated appends normally ends
// with spare room, so a capacity equal to the size shows that the join counted its result before
// filling it.
TEST(SessionOrganizerJoin, TheJoinIsSizedForItsRowsAndArchivesAtOnce)
{
    ScopedRegistry registry({machineRow("server", "Home server")});
    QList<FleetSearchSession> rows;
    for (int i = 0; i < 1000; ++i) rows.append(row("server", "claude", QStringLiteral("s%1").arg(i)));
    QList<SessionOrganizationEntry> entries;
    // The catalog holds claude sessions s0 to s999 and these archives are codex sessions, so no
    // key matches a listed row and each of the ten is rebuilt.
    for (int i = 0; i < 10; ++i) {
        SessionOrganizationEntry e = archived(entry(QStringLiteral("server"), "codex", QStringLiteral("old%1").arg(i)));
        e.archivedSnapshot = ArchivedSessionSnapshot{QStringLiteral("server"), "codex", e.id, QStringLiteral("Old"), {}, {}};
        entries.append(e);
    }
    // This entry also checks the count behind the reservation. Reserving one place per entry would
    // give 1000 + 11 = 1011, while the expected 1010 counts just the archives that become rows.
    entries.append(entry(QStringLiteral("server"), "claude", "s1")); // a plain entry adds no row
    const auto joined = SessionOrganizer::organize(rows, entries);
    ASSERT_EQ(joined.size(), 1010);
    EXPECT_EQ(joined.capacity(), 1010) << "rows and rebuilt archives in one allocation, none appended past it";
    // The plain entry came last in the input, yet the last row is the tenth archive, which
    // confirms that archives follow the rows in entry order.
    EXPECT_EQ(joined.last().session.sessionID, "old9");
}

TEST(SessionOrganizerJoin, ParentsComeFromTheSessionThenTheEntry)
{
    FleetSearchSession parentRow = row("server", "claude", "p");
    FleetSearchSession unknownParent = row("server", "claude", "unknown");
    FleetSearchSession child = row("mac", "codex", "c");
    // The parent names no machine and the child runs on "mac", yet it must resolve to
    // server|claude|p. A missing machine therefore means "server", not the child's own machine.
    child.parent = ParentSessionReference{{}, "claude", "p"};
    SessionOrganizationEntry childEntry = entry(QStringLiteral("mac"), "codex", "c");
    // A conflicting parent on the entry. The session's own reference has to win, which the
    // "claude" check on all[2] shows; the entry's parent is used when the session has none, as
    // with session "d".
    childEntry.parent = ParentSessionReference{QStringLiteral("mac"), "x", "y"};
    FleetSearchSession entryOnly = row("mac", "codex", "d");
    SessionOrganizationEntry entryOnlyEntry = entry(QStringLiteral("mac"), "codex", "d");
    entryOnlyEntry.parent = ParentSessionReference{{}, "claude", "p"};
    FleetSearchSession orphan = row("mac", "codex", "e");
    orphan.parent = ParentSessionReference{{}, "claude", "unknown"};

    // With no archives to rebuild, the result has the same order as this list. So all[2] has both
    // parents, all[3] has one from its entry alone, and all[4] points to "unknown".
    const auto all = SessionOrganizer::organize({parentRow, unknownParent, child, entryOnly, orphan},
                                                {childEntry, entryOnlyEntry});
    const SessionOrganizerLookup lookup(all);
    EXPECT_EQ(all[2].parent()->cli, "claude");
    // Asserted, not merely expected, because the next line dereferences the result.
    ASSERT_TRUE(lookup.parentSession(all[2]));
    EXPECT_EQ(lookup.parentSession(all[2])->id(), "server|claude|p");
    EXPECT_EQ(lookup.parentSession(all[3])->id(), "server|claude|p");
    EXPECT_EQ(lookup.parentSession(all[4]), nullptr); // "unknown" never resolves, though a row has that key
    // The static form searches the given list directly and has to agree with the lookup, both for
    // a parent that resolves and for one that does not.
    EXPECT_EQ(SessionOrganizer::parentSession(all[3], all)->id(), "server|claude|p");
    EXPECT_FALSE(SessionOrganizer::parentSession(all[4], all));
}

TEST(SessionOrganizerFilter, RowRule)
{
    const auto archivedEntry = archived(entry(QStringLiteral("server"), "claude", "x"));
    // Archived with an empty time. The filter treats that as not archived, so the row stays in the
    // default view.
    const auto blankArchive = archived(entry(QStringLiteral("server"), "claude", "x"), QString());
    SessionOrganizerFilter defaults;
    SessionOrganizerFilter withHelpers;
    // Workers and automation are hidden unless this flag is set. Choosing the agents collection
    // does not set it, which is why `agentsOnly`, made without it, keeps no worker.
    withHelpers.includeWorkersAndAutomation = true;
    SessionOrganizerFilter agents = withHelpers;
    agents.collection = SessionCollection::agents;
    SessionOrganizerFilter agentsOnly;
    agentsOnly.collection = SessionCollection::agents;
    SessionOrganizerFilter archivedView;
    archivedView.collection = SessionCollection::archived;
    // "Not live" can be asked for through the status or through the scope. Both variants are
    // tested because each must drop an archive that is no longer in the catalog.
    SessionOrganizerFilter archivedSaved = archivedView;
    archivedSaved.status = SessionOrganizerStatus::notLive;
    SessionOrganizerFilter archivedScope = archivedView;
    archivedScope.scope = FleetSearchScope::notLive;
    SessionOrganizerFilter noMain;
    // The helper flag is on here, so the type set alone decides. It lacks `main`, and an untyped
    // row counts as main, so that row is left out.
    noMain.types = {SessionType::worker};
    noMain.includeWorkersAndAutomation = true;
    SessionOrganizerFilter working;
    working.status = SessionOrganizerStatus::working;
    SessionOrganizerFilter idle;
    idle.status = SessionOrganizerStatus::idle;
    SessionOrganizerFilter saved;
    saved.status = SessionOrganizerStatus::notLive;
    SessionOrganizerFilter liveScope;
    liveScope.scope = FleetSearchScope::live;
    SessionOrganizerFilter onMac;
    onMac.machine = MachineID("mac");
    SessionOrganizerFilter codexOnly;
    codexOnly.cli = CLIKind("codex");

    const auto mainSaved = organized(typed(row("server", "claude", "x"), SessionType::main));
    const auto untyped = organized(row("server", "claude", "x"));
    const auto mainLive = organized(live(row("server", "claude", "x"), SessionActivity::State::working));
    const auto liveIdle = organized(live(row("server", "claude", "x"), SessionActivity::State::idle));
    const auto liveNoActivity = organized(live(row("server", "claude", "x")));
    // The row reports a working state but is not marked live. Activity counts for live rows, so
    // the working filter must leave this one out.
    FleetSearchSession savedWorkingRow = row("server", "claude", "x");
    savedWorkingRow.activity = SessionActivity{SessionActivity::State::working, {}, {}, {}};
    const auto savedWorking = organized(savedWorkingRow);
    const auto worker = organized(typed(row("server", "claude", "x"), SessionType::worker));
    const auto automation = organized(typed(row("server", "claude", "x"), SessionType::automation));
    const auto archivedMain = organized(row("server", "claude", "x"), archivedEntry);
    const auto archivedWorker = organized(typed(row("server", "claude", "x"), SessionType::worker), archivedEntry);
    // The final false marks the row as absent from the catalog, as a rebuilt archive is.
    // `archivedMain` has the same row and entry but is in the catalog, so the pair isolates that
    // one flag.
    const auto rebuilt = organized(row("server", "claude", "x"), archivedEntry, false);
    const auto blank = organized(row("server", "claude", "x"), blankArchive);
    const auto onMacRow = organized(row("mac", "codex", "x"));

    struct Case {
        const char* name;
        // Filter and row are held by reference, so the table can reuse the named locals above in
        // many cases without copying them.
        const SessionOrganizerFilter& filter;
        const OrganizedSession& row;
        bool kept;
    };
    // Neighbouring cases mostly change one thing. For example, `archivedSaved` keeps
    // `archivedMain` but drops `rebuilt`, so being in the catalog makes the difference, and
    // `agents` keeps `worker` but drops `archivedWorker`, so the archive time does.
    const Case cases[] = {
        {"default keeps a saved main", defaults, mainSaved, true},
        {"default keeps a live main", defaults, mainLive, true},
        {"default keeps an untyped row", defaults, untyped, true},
        {"default leaves out a worker", defaults, worker, false},
        {"default leaves out automation", defaults, automation, false},
        {"default leaves out an archived row", defaults, archivedMain, false},
        {"an empty archive time is no archive", defaults, blank, true},
        {"untyped is main: left out without main", noMain, untyped, false},
        {"helpers let workers in", withHelpers, worker, true},
        {"agents without helpers keep nothing", agentsOnly, worker, false},
        {"agents keep workers", agents, worker, true},
        {"agents keep automation", agents, automation, true},
        {"agents leave out mains", agents, mainSaved, false},
        {"agents leave out archived workers", agents, archivedWorker, false},
        {"archived keeps a rebuilt row", archivedView, rebuilt, true},
        {"archived leaves out unarchived rows", archivedView, mainSaved, false},
        {"archived and saved leave out rebuilt rows", archivedSaved, rebuilt, false},
        {"archived and saved scope leave out rebuilt rows", archivedScope, rebuilt, false},
        {"archived keeps a listed archived row when saved", archivedSaved, archivedMain, true},
        {"working keeps a live working row", working, mainLive, true},
        {"working leaves out a live row without activity", working, liveNoActivity, false},
        {"working leaves out a saved row that said working", working, savedWorking, false},
        {"idle keeps a live idle row", idle, liveIdle, true},
        {"idle leaves out a working row", idle, mainLive, false},
        {"saved keeps a saved row", saved, mainSaved, true},
        {"saved leaves out a live row", saved, mainLive, false},
        {"live scope leaves out a saved row", liveScope, mainSaved, false},
        {"machine filter", onMac, onMacRow, true},
        {"machine filter leaves others out", onMac, mainSaved, false},
        {"cli filter", codexOnly, onMacRow, true},
        {"cli filter leaves others out", codexOnly, mainSaved, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // None of these filters sets a query, so the verdict comes from collection, type, status,
        // scope, machine and CLI. The text search is tested separately below, through
        // SessionOrganizer::filter.
        EXPECT_EQ(c.filter.keeps(c.row, QString()), c.kept);
    }

    // The query: trimmed once, case-insensitive, across the row's texts.
    const QList<OrganizedSession> rows = {organized(row("server", "claude", "a", std::nullopt, "Fix the Build")),
                                          organized(row("mac", "codex", "b", std::nullopt, "Other"))};
    struct Query {
        const char* query;
        QStringList kept;
    };
    // A query of blanks counts as no query and keeps both rows. "build" and "BUILD" both find the
    // title "Fix the Build", "codex" matches the CLI, and "/work/b" matches a text that is neither
    // title nor CLI.
    const Query queries[] = {{"   ", {"server|claude|a", "mac|codex|b"}},
                             {"  build \n", {"server|claude|a"}},
                             {"BUILD", {"server|claude|a"}},
                             {"codex", {"mac|codex|b"}},
                             {"/work/b", {"mac|codex|b"}},
                             {"nothing", {}}};
    for (const Query& q : queries) {
        SCOPED_TRACE(q.query);
        SessionOrganizerFilter f;
        f.query = QString::fromUtf8(q.query);
        QStringList got = keys(SessionOrganizer::filter(rows, f, {}, false, RailSortContext({})));
        // Both sides are sorted before comparison because this part checks which rows match, not
        // their order.
        got.sort();
        QStringList want = q.kept;
        want.sort();
        EXPECT_EQ(got, want);
    }
}

TEST(RailSortModes, Comparators)
{
    // The list gives the machine order: server first, then mac. "nas" is missing on purpose, to
    // stand for a machine that the context does not know.
    const RailSortContext context({MachineID("server"), MachineID("mac")});
    const PinRank noRanks;
    const auto at = [](const char* time) { return std::optional<QString>(kDay + QString::fromLatin1(time)); };
    const auto older = organized(row("server", "claude", "a", at("08:00:00Z")));
    const auto newer = organized(row("server", "claude", "b", at("09:00:00Z")));
    // Older than `newer` by two hours (07:00 against 09:00) but live. Activity mode must still put
    // it first, so being live outweighs the date.
    const auto liveOlder = organized(live(row("server", "claude", "c", at("07:00:00Z"))));
    const auto undatedA = organized(row("server", "claude", "d"));
    const auto undatedB = organized(row("server", "claude", "e"));
    const auto onNas = organized(row("nas", "claude", "f", at("10:00:00Z")));
    const auto onNasOlder = organized(row("nas", "claude", "g", at("06:00:00Z")));
    const auto onMac = organized(row("mac", "claude", "h", at("05:00:00Z")));
    // "alpha" and "ALPHA" tie when case is ignored, so a later rule has to decide. Without ranks,
    // key y comes before key z and `nameUpper` leads; with `ranked`, the pin rank of z puts
    // `nameLower` first.
    const auto nameLower = organized(row("server", "claude", "z", at("01:00:00Z"), "alpha"));
    const auto nameUpper = organized(row("server", "claude", "y", at("11:00:00Z"), "ALPHA"));
    const auto nameBeta = organized(row("server", "claude", "x", at("01:00:00Z"), "beta"));
    const PinRank ranked{{"server|claude|z", 0}};

    struct Case {
        const char* name;
        RailSortMode mode;
        const OrganizedSession& a;
        const OrganizedSession& b;
        const PinRank& ranks;
        bool first;
    };
    // The machine cases use dates that pull the other way: `onNas` at 10:00 is newer than `onMac`
    // at 05:00 but still comes after it. Among unknown machines the date decides again, so 10:00
    // precedes 06:00.
    const Case cases[] = {
        {"date: newer first", RailSortMode::date, newer, older, noRanks, true},
        {"date: older later", RailSortMode::date, older, newer, noRanks, false},
        {"date: undated after dated", RailSortMode::date, older, undatedA, noRanks, true},
        {"date: undated tie by key", RailSortMode::date, undatedA, undatedB, noRanks, true},
        {"date: equal keys answer false", RailSortMode::date, undatedA, undatedA, noRanks, false},
        {"activity: live older first", RailSortMode::activity, liveOlder, newer, noRanks, true},
        {"activity: saved after live", RailSortMode::activity, newer, liveOlder, noRanks, false},
        {"machine: registry order", RailSortMode::machine, onMac, older, noRanks, false},
        {"machine: server before mac", RailSortMode::machine, older, onMac, noRanks, true},
        {"machine: unknown machine last", RailSortMode::machine, onMac, onNas, noRanks, true},
        {"machine: unknown machines newest first", RailSortMode::machine, onNas, onNasOlder, noRanks, true},
        {"name: collation before case", RailSortMode::name, nameLower, nameBeta, noRanks, true},
        {"name: case ties skip dates, key decides", RailSortMode::name, nameUpper, nameLower, noRanks, true},
        {"name: case ties take the pin rank first", RailSortMode::name, nameLower, nameUpper, ranked, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row compared with itself must answer false. Standard sorts require a strict weak
        // ordering, and a comparator that returned true for equal rows would make their behaviour
        // undefined.
        EXPECT_EQ(RailSortModes::inOrder(c.mode, c.a, c.b, c.ranks, context), c.first);
    }

    // Keys compare by Unicode scalar: a supplementary character sorts after U+FFFD.
    EXPECT_TRUE(RailSortModes::scalarLess(QStringLiteral("\uFFFD"), QString::fromUtf8("\xF0\x9F\x98\x80")));
    EXPECT_FALSE(QStringLiteral("\uFFFD") < QString::fromUtf8("\xF0\x9F\x98\x80")); // UTF-16 order differs
    // When one key is a prefix of the other, the shorter one comes first.
    EXPECT_TRUE(RailSortModes::scalarLess("ab", "abc"));

    // Manual pinned order: rank, then newer pinnedAt, then key.
    const QList<OrganizedSession> pins = {
        organized(row("s", "c", "old"), pinned(entry(QStringLiteral("s"), "c", "old"), QStringLiteral("2025-01-01"))),
        organized(row("s", "c", "r1"), pinned(entry(QStringLiteral("s"), "c", "r1"), QStringLiteral("2020-01-01"))),
        organized(row("s", "c", "new"), pinned(entry(QStringLiteral("s"), "c", "new"), QStringLiteral("2025-02-01"))),
        organized(row("s", "c", "b"), pinned(entry(QStringLiteral("s"), "c", "b"))),
        organized(row("s", "c", "a"), pinned(entry(QStringLiteral("s"), "c", "a"))),
        organized(row("s", "c", "r0"), pinned(entry(QStringLiteral("s"), "c", "r0"))),
    };
    // r0 is listed at positions 0 and 2. The first position counts, so a repeated key in a stored
    // order cannot push a pin down.
    const PinRank manualRanks = SessionOrganizer::pinRanks({"s|c|r0", "s|c|r1", "s|c|r0"});
    EXPECT_EQ(manualRanks.value("s|c|r0"), 0);
    // r0 and r1 lead by rank, although r1 has the oldest pin time. The unranked pins follow: `new`
    // before `old` by pin time, then a before b by key, though b comes first in the input.
    EXPECT_EQ(keys(RailSortModes::pinnedManualOrder(pins, manualRanks)),
              (QStringList{"s|c|r0", "s|c|r1", "s|c|new", "s|c|old", "s|c|a", "s|c|b"}));
}

TEST(RailSortModes, FilterPutsPinsFirstInEitherOrder)
{
    const auto at = [](const char* time) { return std::optional<QString>(kDay + QString::fromLatin1(time)); };
    // The last row has "pinned" in its id but no entry, so it must sort among the plain rows.
    // Pinning is read from the entry, never from the key text.
    const QList<OrganizedSession> rows = {
        organized(row("s", "c", "plain-new", at("09:00:00Z"))),
        organized(row("s", "c", "pin-old", at("01:00:00Z")), pinned(entry(QStringLiteral("s"), "c", "pin-old"))),
        organized(row("s", "c", "pin-new", at("08:00:00Z")), pinned(entry(QStringLiteral("s"), "c", "pin-new"))),
        organized(row("s", "c", "pinned-without-entry", at("10:00:00Z"))),
    };
    const RailSortContext context({});
    SessionOrganizerFilter f;
    // The flag is false, so the pinned order passed in is ignored and pins follow the sort mode:
    // pin-new (08:00) before pin-old (01:00). Both still come before the plain rows, which are
    // newer (10:00 and 09:00).
    EXPECT_EQ(keys(SessionOrganizer::filter(rows, f, {"s|c|pin-old"}, false, context)),
              (QStringList{"s|c|pin-new", "s|c|pin-old", "s|c|pinned-without-entry", "s|c|plain-new"}));
    // With the flag set, the ranked pin-old leads and the unranked pin-new follows it. The plain
    // rows keep their date order, as manual order applies to pins alone.
    EXPECT_EQ(keys(SessionOrganizer::filter(rows, f, {"s|c|pin-old"}, true, context)),
              (QStringList{"s|c|pin-old", "s|c|pin-new", "s|c|pinned-without-entry", "s|c|plain-new"}));
    // orderedPinned does not check whether a row is pinned. It orders what it is given, so
    // plain-new takes second place from its rank, and the two unranked rows come after.
    EXPECT_EQ(keys(SessionOrganizer::orderedPinned(rows, {"s|c|pin-new", "s|c|plain-new"})),
              (QStringList{"s|c|pin-new", "s|c|plain-new", "s|c|pin-old", "s|c|pinned-without-entry"}));
}

TEST(RailSortModes, NamesTitlesAndStoredValues)
{
    EXPECT_EQ(RailSortModes::title(RailSortMode::date), QString::fromUtf8("Date \u00B7 Last used"));
    EXPECT_EQ(RailSortModes::title(RailSortMode::activity), QString::fromUtf8("Activity \u00B7 Live first"));
    EXPECT_EQ(RailSortModes::title(RailSortMode::machine), QString::fromUtf8("Machine \u00B7 Grouped"));
    EXPECT_EQ(RailSortModes::title(RailSortMode::name), QString::fromUtf8("Name \u00B7 A\u2013Z"));
    struct Stored {
        std::optional<QString> text;
        RailSortMode mode;
    };
    // Reading is case-sensitive and never fails: "Name" is not "name", so it falls back to date,
    // as do a missing value, the old "recent" and unknown text.
    const Stored stored[] = {{std::nullopt, RailSortMode::date},   {QStringLiteral("recent"), RailSortMode::date},
                             {QStringLiteral("Name"), RailSortMode::date}, {QStringLiteral("name"), RailSortMode::name},
                             {QStringLiteral("machine"), RailSortMode::machine}, {QStringLiteral("x"), RailSortMode::date}};
    // The streamed text appears just in a failure message, where "none" stands for a missing
    // value.
    for (const Stored& s : stored) EXPECT_EQ(RailSortModes::fromStored(s.text), s.mode) << s.text.value_or("none").toStdString();

    ScopedRegistry registry({machineRow("server", "Home"), machineRow("mac", "Mac")});
    // Registered machines come first in registry order, even "server", which is not in the
    // argument. The others follow by id with repeats removed, so zeta, mac, alpha, zeta gives
    // server, mac, alpha, zeta.
    EXPECT_EQ(RailSortModes::machineOrder({MachineID("zeta"), MachineID("mac"), MachineID("alpha"), MachineID("zeta")}),
              (QList<MachineID>{MachineID("server"), MachineID("mac"), MachineID("alpha"), MachineID("zeta")}));
}

TEST(RailSortModes, Migrate)
{
    struct Case {
        const char* name;
        std::optional<QString> railSort;
        std::optional<QString> legacy;
        std::optional<QString> macLegacy;
        std::optional<QString> expected;
    };
    // An existing rail.sort wins over both legacy keys, and the first legacy key wins over the
    // second. A legacy value goes through the same fallback as a stored one ("recent" and "size"
    // become "date"), except "custom", which leaves rail.sort unset.
    const Case cases[] = {
        {"legacy machine", {}, QStringLiteral("machine"), {}, QStringLiteral("machine")},
        {"legacy recent", {}, QStringLiteral("recent"), {}, QStringLiteral("date")},
        {"legacy unknown", {}, QStringLiteral("size"), {}, QStringLiteral("date")},
        {"legacy custom writes nothing", {}, QStringLiteral("custom"), {}, std::nullopt},
        {"first legacy key wins", {}, QStringLiteral("name"), QStringLiteral("activity"), QStringLiteral("name")},
        {"second legacy key", {}, {}, QStringLiteral("activity"), QStringLiteral("activity")},
        {"already set: untouched", QStringLiteral("activity"), QStringLiteral("name"), {}, QStringLiteral("activity")},
        {"nothing stored", {}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, so no key leaks from one case to the next. Locals are
        // destroyed in reverse order, so QSettings writes its file before the directory is
        // removed; keep `dir` declared first.
        QTemporaryDir dir;
        QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
        Preferences prefs(&settings);
        if (c.railSort) prefs.setValue("rail.sort", *c.railSort);
        if (c.legacy) prefs.setValue("rail.pinned.sort.v2", *c.legacy);
        if (c.macLegacy) prefs.setValue("mac.rail.pinned.sort.v2", *c.macLegacy);
        RailSortModes::migrate(prefs);
        // An expected nullopt means that the key must be absent, not that it holds an empty
        // string.
        EXPECT_EQ(prefs.string("rail.sort"), c.expected);
        // The legacy keys are removed in each case, even when rail.sort was already set or
        // "custom" produced no value. A later run then finds nothing left to migrate.
        EXPECT_FALSE(prefs.contains("rail.pinned.sort.v2"));
        EXPECT_FALSE(prefs.contains("mac.rail.pinned.sort.v2"));
        // Migration does not switch on manual pinned order, not even for the legacy value
        // "custom".
        EXPECT_FALSE(RailSortModes::readPinnedManual(prefs));
    }
}

TEST(SessionOrganizerPins, MovesAndDrags)
{
    const QList<OrganizedSession> rows = {organized(row("s", "c", "a")), organized(row("s", "c", "b")),
                                          organized(row("s", "c", "c")), organized(row("s", "c", "d"))};
    // No result and an empty list both become an empty string list here, so the loops below check
    // has_value() separately.
    const auto ids = [](const std::optional<QList<SessionTagIdentity>>& list) {
        QStringList out;
        if (list)
            for (const auto& i : *list) out.append(i.id);
        return out;
    };
    struct Step {
        const char* name;
        const char* id;
        int step;
        QStringList expected; // empty: none
    };
    // A step counts places from the current index: d at index 3 with step -2 lands at index 1,
    // giving a, d, b, c. A step past either end is refused, not clamped, and so are a zero step
    // and an unknown key.
    const Step steps[] = {
        {"down one", "s|c|a", 1, {"b", "a", "c", "d"}},
        {"up two", "s|c|d", -2, {"a", "d", "b", "c"}},
        {"last row down", "s|c|d", 1, {}},
        {"first row up", "s|c|a", -1, {}},
        {"step zero", "s|c|b", 0, {}},
        {"unknown row", "s|c|z", 1, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const auto moved = SessionOrganizer::movedPinnedOrder(rows, QString::fromLatin1(s.id), s.step);
        EXPECT_EQ(moved.has_value(), !s.expected.isEmpty());
        EXPECT_EQ(ids(moved), s.expected);
    }
    EXPECT_FALSE(SessionOrganizer::movedPinnedOrder({}, "s|c|a", 1));
    const auto one = SessionOrganizer::movedPinnedOrder(rows, "s|c|a", 1);
    // `ids` compares the last part of the identity alone. This check covers the whole key, so
    // machine and CLI have to survive the move too.
    EXPECT_EQ(one->first().rowKey(), "s|c|b");

    struct Drag {
        const char* name;
        QSet<qsizetype> from;
        qsizetype to;
        QStringList expected;
    };
    // `to` is an insertion point in the list before any row is lifted. Dragging a (0) to 2 puts it
    // before c: b, a, c, d. Destinations are clamped, so 99 acts as 4 and -5 as 0. Lifted rows
    // keep list order, whatever order the set gives. Dropping a row onto itself still returns the
    // list, unlike a zero step.
    const Drag drags[] = {
        {"first to the end", {0}, 4, {"b", "c", "d", "a"}},
        {"beyond the end", {1}, 99, {"a", "c", "d", "b"}},
        {"two rows to the top", {3, 1}, 0, {"b", "d", "a", "c"}},
        {"onto itself", {2}, 2, {"a", "b", "c", "d"}},
        {"before a later row", {0}, 2, {"b", "a", "c", "d"}},
        {"negative destination", {3}, -5, {"d", "a", "b", "c"}},
        {"out-of-range offsets are ignored", {9, 2}, 0, {"c", "a", "b", "d"}},
        {"all offsets outside", {-1, 4}, 0, {}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        const auto moved = SessionOrganizer::movedPinnedOrder(rows, d.from, d.to);
        EXPECT_EQ(moved.has_value(), !d.expected.isEmpty());
        EXPECT_EQ(ids(moved), d.expected);
    }
}

TEST(SessionOrganizerPins, MergedOrder)
{
    const QList<SessionOrganizationEntry> entries = {
        pinned(entry(std::nullopt, "c", "a")),      pinned(entry(QStringLiteral("s"), "c", "b")),
        pinned(entry(QStringLiteral("s"), "c", "h")), entry(QStringLiteral("s"), "c", "unpinned"),
        pinned(entry(QStringLiteral("s"), "c", "d")),
    };
    // The CLI is fixed to "c", matching the entries above, so cases name just machine and session.
    const auto id = [](const char* machine, const char* key) { return SessionTagIdentity{machine, "c", key}; };
    const auto rowKeys = [](const QList<SessionTagIdentity>& list) {
        QStringList out;
        for (const auto& i : list) out.append(i.rowKey());
        return out;
    };
    struct Case {
        const char* name;
        QStringList current;
        QList<SessionTagIdentity> visible;
        QStringList expected;
    };
    // Slots in the current order that belong to visible pins are refilled in the new visible
    // order, while hidden pins stay put. From a, h, b with visible b, a: slot 0 takes b, h stays,
    // slot 2 takes a. Visible pins left over go last, and a repeated slot with nothing left to
    // take disappears. Pins found in neither list, such as h in the first case, are not added.
    const Case cases[] = {
        {"empty current order gives the visible order", {}, {id("s", "b"), id("server", "a")}, {"s|c|b", "server|c|a"}},
        {"hidden pin keeps its place", {"server|c|a", "s|c|h", "s|c|b"}, {id("s", "b"), id("server", "a")},
         {"s|c|b", "s|c|h", "server|c|a"}},
        {"unpinned key disappears", {"s|c|unpinned", "server|c|a"}, {id("server", "a")}, {"server|c|a"}},
        {"unknown key disappears", {"s|c|zz", "s|c|h"}, {}, {"s|c|h"}},
        {"new visible pin goes last", {"s|c|h", "server|c|a"}, {id("server", "a"), id("s", "d")},
         {"s|c|h", "server|c|a", "s|c|d"}},
        {"visible order used up", {"s|c|b", "s|c|b"}, {id("s", "b")}, {"s|c|b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowKeys(SessionOrganizer::mergedPinnedOrder(entries, c.current, c.visible)), c.expected);
    }
    // With nothing visible, the full identity of a hidden pin has to come back from its key and
    // entry.
    const auto hidden = SessionOrganizer::mergedPinnedOrder(entries, {"s|c|h"}, {});
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_EQ(hidden.first(), (SessionTagIdentity{"s", "c", "h"}));
    // The entry for "a" names no machine, and its merged identity says "server" explicitly.
    const auto serverPin = SessionOrganizer::mergedPinnedOrder(entries, {"server|c|a"}, {});
    EXPECT_EQ(serverPin.first().machine, "server");
}

TEST(SessionOrganizerGroups, DayGroups)
{
    const QTimeZone berlin("Europe/Berlin");
    // A zone missing from the system's time zone data would make each later date wrong, so the
    // test stops here.
    ASSERT_TRUE(berlin.isValid());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A fixed clock passed in as an argument keeps "Today" and "Yesterday" independent of when the
    // test runs.
    const QDateTime now(QDate(2025, 3, 2), QTime(15, 0), berlin);
    // Takes Berlin wall time and returns UTC text, as stored rows have. On 2 March Berlin is one
    // hour ahead, so local midnight becomes 2025-03-01T23:00:00Z. Grouping by the date in the text
    // would put that row under the wrong day.
    const auto local = [&](int day, int h, int m, int s) {
        return QDateTime(QDate(2025, 3, day), QTime(h, m, s), berlin).toUTC().toString(Qt::ISODate);
    };
    const QList<OrganizedSession> rows = {
        organized(row("s", "c", "midnight", local(2, 0, 0, 0))),
        organized(row("s", "c", "undated")),
        organized(row("s", "c", "second-before", local(1, 23, 59, 59))),
        organized(row("s", "c", "two-days",
                      QDateTime(QDate(2025, 2, 28), QTime(12, 0), berlin).toUTC().toString(Qt::ISODate))),
        organized(row("s", "c", "afternoon", local(2, 14, 0, 0))),
    };
    EXPECT_TRUE(SessionOrganizer::dateGroups({}, now, berlin, english).isEmpty());
    const auto groups = SessionOrganizer::dateGroups(rows, now, berlin, english);
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].title, "Today");
    // Groups run from the newest day to the oldest, but rows inside a group keep their input
    // order: midnight stays before afternoon.
    EXPECT_EQ(keys(groups[0].rows), (QStringList{"s|c|midnight", "s|c|afternoon"}));
    const qint64 todayStart = QDate(2025, 3, 2).startOfDay(berlin).toSecsSinceEpoch();
    // The id holds the day's first second in the given zone: 1740870000 for 2 March in Berlin, so
    // "date-1740870000.0". It stays the same when the heading changes from "Today" to "Yesterday".
    EXPECT_EQ(groups[0].id, QStringLiteral("date-%1.0").arg(todayStart));
    EXPECT_EQ(groups[0].sortKey, double(todayStart));
    EXPECT_EQ(groups[1].title, "Yesterday");
    EXPECT_EQ(keys(groups[1].rows), (QStringList{"s|c|second-before"}));
    EXPECT_EQ(groups[2].title, "Feb 28, 2025");
    EXPECT_EQ(groups[3].id, "date-unknown");
    EXPECT_EQ(groups[3].title, "Unknown date");
    EXPECT_EQ(keys(groups[3].rows), (QStringList{"s|c|undated"}));
    // Minus infinity is below each real day start, so newest-first order leaves the undated group
    // last, although its row came second in the input.
    EXPECT_TRUE(std::isinf(groups[3].sortKey) && groups[3].sortKey < 0);
}

TEST(SessionOrganizerGroups, DatedHeadingsAndDaylightSavingDays)
{
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(newYork.isValid());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 9 March 2025 has 23 hours in New York; 10 March is "today".
    const QDateTime now(QDate(2025, 3, 10), QTime(9, 0), newYork);
    const auto at = [&](int day, int h, int m) {
        return QDateTime(QDate(2025, 3, day), QTime(h, m), newYork).toUTC().toString(Qt::ISODate);
    };
    const QList<OrganizedSession> rows = {
        organized(row("s", "c", "short-day-late", at(9, 23, 30))),
        organized(row("s", "c", "short-day-early", at(9, 0, 30))),
        organized(row("s", "c", "today", at(10, 0, 0))),
        organized(row("s", "c", "older", at(5, 12, 0))),
    };
    const auto groups = SessionOrganizer::dateGroups(rows, now, newYork, english);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].title, "Today");
    EXPECT_EQ(groups[1].title, "Yesterday");
    EXPECT_EQ(keys(groups[1].rows), (QStringList{"s|c|short-day-late", "s|c|short-day-early"}));
    // 10 March starts at 04:00 UTC and 9 March at 05:00 UTC, because the clocks went forward in
    // between. Stepping back a fixed 24 hours from today's start would land at 23:00 on 8 March,
    // so day starts must come from the calendar.
    EXPECT_EQ(groups[0].sortKey - groups[1].sortKey, 23 * 3600.0); // a 23-hour day
    EXPECT_EQ(groups[2].title, "Mar 5, 2025");
    EXPECT_EQ(groups[2].id, QStringLiteral("date-%1.0").arg(QDate(2025, 3, 5).startOfDay(newYork).toSecsSinceEpoch()));
    // The number is written in full with one decimal. Qt's default formatting of a double keeps
    // six significant digits and would turn it into 1.74113e+09, giving different days the same
    // id.
    EXPECT_EQ(SessionOrganizer::dateGroupID(1741132800.0), "date-1741132800.0");
}

TEST(SessionOrganizerGroups, AgentGroups)
{
    FleetSearchSession parent = row("server", "claude", "parent-session", std::nullopt, "Release plan");
    const auto withParent = [](FleetSearchSession s, std::optional<QString> machine, const QString& id) {
        // Sets the session's own parent reference, with CLI "claude". A missing machine again
        // means "server" when the group is chosen.
        s.parent = ParentSessionReference{std::move(machine), "claude", id};
        return s;
    };
    // w1 has both a mission and a parent that resolves. The mission decides its group, so w1 does
    // not join w2 and w8 under "Release plan".
    SessionOrganizationEntry missionEntry = entry(QStringLiteral("m"), "codex", "w1");
    missionEntry.missionId = QStringLiteral("mission-0123456789abcdef");
    SessionOrganizationEntry shortMission = entry(QStringLiteral("m"), "codex", "w5");
    shortMission.missionId = QStringLiteral("m-abc");
    SessionOrganizationEntry emptyMission = entry(QStringLiteral("m"), "codex", "w6");
    // An empty mission id counts as none, so w6 is grouped by its parent instead of under a bare
    // "mission:" id.
    emptyMission.missionId = QString();
    const QList<OrganizedSession> all = {
        organized(parent),
        organized(withParent(row("m", "codex", "w1"), std::nullopt, "parent-session"), missionEntry),
        organized(withParent(row("m", "codex", "w2"), std::nullopt, "parent-session")),
        organized(withParent(row("m", "codex", "w3"), std::nullopt, "0123456789abcdefXYZ")),
        organized(withParent(row("m", "codex", "w4"), std::nullopt, "unknown")),
        organized(row("m", "codex", "w5"), shortMission),
        organized(withParent(row("m", "codex", "w6"), QStringLiteral("mac"), "gone-parent-id-long"), emptyMission),
        organized(withParent(row("m", "codex", "w7"), std::nullopt, "")),
        organized(withParent(row("m", "codex", "w8"), std::nullopt, "parent-session")),
    };
    // The parent row is left out of the agents to be grouped but stays in `all`, where its title
    // is looked up for the label.
    const QList<OrganizedSession> agents = all.mid(1);
    EXPECT_TRUE(SessionOrganizer::agentGroups({}, all).isEmpty());
    const auto groups = SessionOrganizer::agentGroups(agents, all);
    struct Want {
        const char* id;
        const char* label;
        QStringList rows;
    };
    // Groups appear in the order of their first agent, so w8, the last row, still joins the second
    // group. Ids keep the full mission or parent id, while labels cut it to 12 characters:
    // "gone-parent-id-long" shows as "gone-parent-". An empty parent id and "unknown" share one
    // group.
    const Want want[] = {
        {"mission:mission-0123456789abcdef", "Mission mission-0123", {"m|codex|w1"}},
        {"server|claude|parent-session", "Main: Release plan", {"m|codex|w2", "m|codex|w8"}},
        {"server|claude|0123456789abcdefXYZ", "Main session \u00B7 server \u00B7 0123456789ab", {"m|codex|w3"}},
        {"unknown", "Older agents \u00B7 Parent unknown", {"m|codex|w4", "m|codex|w7"}},
        {"mission:m-abc", "Mission m-abc", {"m|codex|w5"}},
        {"mac|claude|gone-parent-id-long", "Main session \u00B7 mac \u00B7 gone-parent-", {"m|codex|w6"}},
    };
    // Asserted so that the loop cannot index past the end of `want`.
    ASSERT_EQ(groups.size(), qsizetype(std::size(want)));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(groups[i].id, QString::fromUtf8(want[i].id));
        EXPECT_EQ(groups[i].label, QString::fromUtf8(want[i].label));
        EXPECT_EQ(keys(groups[i].rows), want[i].rows);
    }
}

} // namespace
