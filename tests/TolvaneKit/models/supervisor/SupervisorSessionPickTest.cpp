// The supervisor's session picker logic: picks, watched marks, matching,
// watched-first ordering and grouping in the registry's machine order.
#include "TolvaneKit/models/supervisor/SupervisorSessionPick.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Passing no machine leaves the session's machine unset, which is how the tests reach the fallback
// to "server".
MergedSession pickSession(std::optional<QString> machine, const QString& cli, const QString& id, const QString& title = {})
{
    MergedSession s;
    if (machine) s.machine = MachineID(*machine);
    s.cli = CLIKind(cli);
    s.sessionID = id;
    s.title = title;
    return s;
}

// Fills both the rows and the order: names are looked up in the rows, while grouping follows the
// order, "server" before "ws".
MachineDirectory pickDirectory()
{
    MachineDirectory d;
    for (const auto& [id, name] : QList<std::pair<QString, QString>>{{"server", "Home server"}, {"ws", "Workstation"}}) {
        MachineRow row;
        row.id = MachineID(id);
        row.name = name;
        d.rows.insert(MachineID(id), row);
        d.order.append(MachineID(id));
    }
    return d;
}

TEST(SupervisorSessionPickTest, PicksTitlesAndWatchedMarks)
{
    const HarnessCatalog catalog;
    SupervisorWatch on{SupervisorSession{MachineID("server"), CLIKind("claude"), "a1"}, "t", true};
    SupervisorWatch off{SupervisorSession{MachineID("ws"), CLIKind("codex"), "b2"}, "t", false};
    // Only the watch whose last field is true is kept. The ids use the same machine|cli|id form as
    // a pick's id, which is what lets the two be matched.
    const QSet<QString> watched = SupervisorSessionFilter::watchedIDs({on, off});
    EXPECT_EQ(watched, (QSet<QString>{"server|claude|a1"}));
    // The first session has no machine, so its pick takes "server" and thereby matches the watched
    // id. The callback decides which picks are helpers.
    const QList<SupervisorSessionPick> picks = SupervisorSessionFilter::picks(
        {pickSession(std::nullopt, "claude", "a1"), pickSession("ws", "codex", "b2", "b2"), pickSession("ws", "mycli", "c3", "Named")},
        [](const MergedSession& s) { return s.cli.rawValue == "mycli"; }, watched);
    ASSERT_EQ(picks.size(), 3);
    EXPECT_EQ(picks[0].id(), "server|claude|a1");
    EXPECT_TRUE(picks[0].isWatched);
    EXPECT_FALSE(picks[1].isWatched);
    EXPECT_TRUE(picks[2].isHelper);
    // A title that merely repeats the session id, here "b2", counts as untitled and is replaced
    // using the CLI's display name.
    EXPECT_EQ(picks[1].title(catalog), "Untitled Codex session");
    // A CLI the catalog doesn't know gets its raw name with a capital first letter.
    EXPECT_EQ(pickSession("x", "mycli", "i").cli.displayName(catalog), "Mycli");
    EXPECT_EQ(picks[2].title(catalog), "Named");
    EXPECT_EQ(picks[2].machineName(pickDirectory()), "Workstation");
    SupervisorSessionPick unknown = picks[2];
    // A machine missing from the directory is shown by its raw id.
    unknown.machine = MachineID("zeta");
    EXPECT_EQ(unknown.machineName(pickDirectory()), "zeta");
}

TEST(SupervisorSessionPickTest, MatchingOrderingAndGroups)
{
    const HarnessCatalog catalog;
    const MachineDirectory machines = pickDirectory();
    // The watched session is deliberately second, the "Ops" helper has no machine, and "zeta" and
    // "alpha" are not in the directory.
    QList<SupervisorSessionPick> picks = SupervisorSessionFilter::picks(
        {pickSession("ws", "claude", "abc123", "Docs"), pickSession("ws", "codex", "x-abc", "Build"), pickSession(std::nullopt, "claude", "s9", "Ops"),
         pickSession("zeta", "claude", "z1", "Z"), pickSession("alpha", "claude", "a1", "A")},
        [](const MergedSession& s) { return s.title == "Ops"; }, {"ws|codex|x-abc"});
    struct Case {
        const char* query;
        bool helpers;
        QStringList ids;
    };
    // Watched picks come first and the rest keep their given order, so "zeta" stays ahead of
    // "alpha". The query is trimmed and ignores case, and a blank one matches everything. It can
    // match the CLI, the title, the machine's name or the start of the session id. A helper stays
    // hidden while helpers are off, even if its title matches, as with "ops".
    const QList<Case> cases{
        {"  \n", true, {"ws|codex|x-abc", "ws|claude|abc123", "server|claude|s9", "zeta|claude|z1", "alpha|claude|a1"}},
        {" CLAUDE ", false, {"ws|claude|abc123", "zeta|claude|z1", "alpha|claude|a1"}},
        {"abc", true, {"ws|claude|abc123"}}, // the middle of "x-abc" does not match by id
        {"workstation", true, {"ws|codex|x-abc", "ws|claude|abc123"}},
        {"ops", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        QStringList ids;
        for (const auto& p : SupervisorSessionFilter::visible(picks, c.query, c.helpers, machines, catalog)) ids.append(p.id());
        EXPECT_EQ(ids, c.ids);
    }
    // Groups order machines differently from the flat list: those in the directory come first,
    // then unknown ones by id, so "alpha" now precedes "zeta".
    const QList<SupervisorSessionGroup> groups = SupervisorSessionFilter::groups(picks, "", false, machines, catalog);
    QStringList order;
    for (const auto& g : groups) order.append(g.id() + ":" + QString::number(g.picks.size()));
    EXPECT_EQ(order, (QStringList{"ws:2", "alpha:1", "zeta:1"})); // no empty server group: its one session is a helper
    EXPECT_EQ(groups[0].title(machines), "Workstation");
    EXPECT_EQ(groups[1].title(machines), "alpha");
    EXPECT_TRUE(SupervisorSessionFilter::groups({}, "", true, machines, catalog).isEmpty());
}

} // namespace
