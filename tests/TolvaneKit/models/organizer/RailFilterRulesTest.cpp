// The rail filter controls' rules: which tiles a query leaves and in which
// keyboard order, what a pick writes, the active count and the CLI tile names.
#include "TolvaneKit/models/organizer/RailFilterRules.h"

#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "tests/TolvaneKit/models/organizer/OrganizerTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::RailFilterRules;

namespace {

// Checks the rail filter's rules as plain functions, without any interface. Queries go through
// sections() and navItems() to give the tiles left in keyboard order; picks go through apply(),
// which changes a filter and a separate include flag that the host keeps. Later tests read that
// same pair to count active filters and matching sessions. The helpers here supply small CLI
// profiles, one standard set of inputs and the ids of the resulting tiles.
HarnessProfile profile(const QString& id, const QString& label, std::optional<QString> shortLabel = std::nullopt,
                       bool hidden = false)
{
    HarnessProfile p;
    p.id = id;
    p.label = label;
    p.shortLabel = std::move(shortLabel);
    p.hidden = hidden;
    return p;
}

// Shared by the query tests. Its machine and CLI order is the order the tiles must appear in.
Inputs inputs()
{
    Inputs in;
    in.machines = {MachineID(QStringLiteral("server")), MachineID(QStringLiteral("studio")),
                   MachineID(QStringLiteral("build-box"))};
    in.machineName = [](const MachineID& id) {
        if (id.rawValue == QLatin1String("server")) return QStringLiteral("Home server");
        if (id.rawValue == QLatin1String("studio")) return QStringLiteral("Studio Mac");
        return QStringLiteral("Build box");
    };
    // "terminal" is listed below but has no profile here, so its tile must work without a
    // catalogue entry.
    in.catalog.harnesses = {profile("claude", "Claude Code", QStringLiteral("Claude")), profile("codex", "Codex CLI")};
    in.clis = {CLIKind(QStringLiteral("claude")), CLIKind(QStringLiteral("codex")), CLIKind(QStringLiteral("terminal"))};
    return in;
}

QStringList ids(const QList<NavItem>& items)
{
    QStringList out;
    for (const NavItem& item : items) out.append(item.id);
    return out;
}

} // namespace

TEST(RailFilterRules, QueriesLeaveTheirSectionsInKeyboardOrder)
{
    struct Case {
        const char* query;
        QStringList expected;
    };
    // The full order runs through machines, CLIs, statuses, session types and last the visibility
    // switch; the prefix of each id names its group.
    const QStringList all{"m-server", "m-studio",  "m-build-box", "c-claude", "c-codex",  "c-terminal",
                          "s-all",    "s-live",    "s-working",   "s-idle",   "s-not-live", "t-Main",
                          "t-Worker", "t-Automation", "v"};
    // A query of only white space acts like an empty one. Tiles also match on words outside their
    // ids: "saved" finds s-not-live, and "worker" finds both the worker type and the visibility
    // switch.
    const Case cases[] = {
        {"", all},
        {"   \n", all},
        {"saved", {"s-not-live"}},
        {"not-live", {"s-not-live"}},
        {"agents", {"v"}},
        {"visibility", {"v"}},
        {"worker", {"t-Worker", "v"}},
        {"studio", {"m-studio"}},
        {"xqzzy", {}},
    };
    for (const Case& c : cases) {
        const Sections s = sections(QString::fromUtf8(c.query), inputs());
        EXPECT_EQ(ids(navItems(s)), c.expected) << c.query;
        // isEmpty() must agree with the navigation list, or an empty result could still look as if
        // it had tiles.
        EXPECT_EQ(s.isEmpty(), c.expected.isEmpty()) << c.query;
    }
    // Machine tiles keep registry order whatever their scores.
    const Sections box = sections(QStringLiteral("b"), inputs());
    EXPECT_EQ(box.machines, (QList<MachineID>{MachineID(QStringLiteral("build-box"))}));
    // Works on a copy with no machines: even an empty query, which filters nothing, must not
    // invent a machine tile.
    Inputs noMachines = inputs();
    noMachines.machines.clear();
    EXPECT_TRUE(sections(QString(), noMachines).machines.isEmpty());
}

TEST(RailFilterRules, CLINamesFollowTheirRules)
{
    HarnessCatalog catalog;
    // The last two profiles are edge cases: junie has a short label that must lose to a fixed
    // name, and crush has an empty short label that must count as missing.
    catalog.harnesses = {profile("claude", "Claude Code", QStringLiteral("Claude")), profile("codex", "Codex CLI"),
                         profile("junie", "Junie by JetBrains", QStringLiteral("JB")),
                         profile("crush", "Crush Agent", QStringLiteral(""))};
    // Fixed names come first, so junie reads "Junie" and not "JB". Then come the profile's short
    // label and its full label. An id with neither is cut to eight characters and capitalised word
    // by word: "antigravity" gives "Antigrav" and "my agent x" gives "My Agent".
    const struct {
        const char* raw;
        const char* name;
    } cases[] = {
        {"terminal", "Blank Terminal"},  {"tolvane", "Tolvane CLI"},  {"tolvane-cli", "Tolvane CLI"},
        {"junie", "Junie"},              {"jules", "Jules"},          {"openrouter", "Direct chat (retired)"},
        {"claude", "Claude"},            {"codex", "Codex CLI"},      {"crush", "Crush Agent"},
        {"antigravity", "Antigrav"},     {"my agent x", "My Agent"},  {"qwen", "Qwen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cliName(CLIKind(QString::fromUtf8(c.raw)), catalog), QString::fromUtf8(c.name)) << c.raw;
    // The texts are the shown name, the full label and the raw id. With no profile the shown name
    // fills the label's place, hence the repeat.
    EXPECT_EQ(cliSearchTexts(CLIKind(QStringLiteral("tolvane")), catalog),
              (QStringList{"Tolvane CLI", "Tolvane CLI", "tolvane"}));
    EXPECT_EQ(cliSearchTexts(CLIKind(QStringLiteral("claude")), catalog),
              (QStringList{"Claude", "Claude Code", "claude"}));
}

TEST(RailFilterRules, PicksWriteTheFilterOrTheHostFlag)
{
    // A new filter has all three types selected, which the first pick below relies on.
    SessionOrganizerFilter filter;
    bool include = false;
    // Reads the set afresh on each call, so it follows the changes apply() makes.
    const auto types = [&] { return filter.types; };
    using T = SessionType;

    // Type sequence: all three -> one -> empty returns to all three; then adds.
    apply(TypePick{T::worker}, filter, include);
    // From the full set a pick narrows to that one type; it does not remove it.
    EXPECT_EQ(types(), QSet<T>{T::worker});
    EXPECT_TRUE(typeSelected(filter, T::worker));
    apply(TypePick{T::worker}, filter, include);
    // Taking away the last type would leave an empty set that matches nothing, so the full set
    // comes back.
    EXPECT_TRUE(hasAllTypes(filter));
    EXPECT_FALSE(typeSelected(filter, T::worker)) << "all three: no type tile looks selected";
    apply(TypePick{T::worker}, filter, include);
    apply(TypePick{T::main}, filter, include);
    // Once the set is narrowed, a second type is added to the first and does not replace it.
    EXPECT_EQ(types(), (QSet<T>{T::worker, T::main}));
    EXPECT_TRUE(typeSelected(filter, T::main));
    EXPECT_FALSE(typeSelected(filter, T::automation));

    // Machine and CLI: a second pick clears, another replaces.
    const MachineID studio(QStringLiteral("studio"));
    apply(MachinePick{studio}, filter, include);
    EXPECT_EQ(filter.machine, studio);
    apply(MachinePick{MachineID(QStringLiteral("server"))}, filter, include);
    EXPECT_EQ(filter.machine, MachineID(QStringLiteral("server")));
    apply(MachinePick{MachineID(QStringLiteral("server"))}, filter, include);
    EXPECT_FALSE(filter.machine);
    apply(CLIPick{CLIKind::codex()}, filter, include);
    EXPECT_EQ(filter.cli, CLIKind::codex());
    apply(CLIPick{CLIKind::codex()}, filter, include);
    EXPECT_FALSE(filter.cli);

    apply(StatusPick{SessionOrganizerStatus::notLive}, filter, include);
    // A filter has exactly one status at a time, unlike machine and CLI, which can be unset.
    EXPECT_EQ(filter.status, SessionOrganizerStatus::notLive);
    apply(StatusPick{SessionOrganizerStatus::notLive}, filter, include);
    EXPECT_EQ(filter.status, SessionOrganizerStatus::notLive) << "status is not cleared by a second pick";

    apply(VisibilityPick{}, filter, include);
    EXPECT_TRUE(include);
    EXPECT_FALSE(filter.includeWorkersAndAutomation) << "the host's flag, never the filter's field";
}

TEST(RailFilterRules, ActiveCountAndTexts)
{
    SessionOrganizerFilter f;
    EXPECT_EQ(activeCount(f, false), 0);
    EXPECT_EQ(filtersToggleName(0), "Filters");
    EXPECT_EQ(activeNote(0), "0 active");
    f.includeWorkersAndAutomation = true;
    f.query = QStringLiteral("deploy");
    f.sort = RailSortMode::name;
    f.collection = SessionCollection::agents;
    EXPECT_EQ(activeCount(f, false), 0) << "own flag, query, sort and collection never count";
    f.machine = MachineID(QStringLiteral("server"));
    // The two are the machine and the host's flag, passed as the second argument. The filter's own
    // flag was set above and adds nothing.
    EXPECT_EQ(activeCount(f, true), 2);
    EXPECT_EQ(filtersToggleName(2), "Filters, 2 active");
    f.types.clear();
    // The full set is the neutral state, so an empty one is a change from it and counts once.
    EXPECT_EQ(activeCount(f, true), 3) << "an empty type set counts";
    f.cli = CLIKind::claude();
    f.status = SessionOrganizerStatus::archived;
    // Machine, CLI, status, types and the host's flag each add one, however many types are
    // involved.
    EXPECT_EQ(activeCount(f, true), 5);

    EXPECT_EQ(showSessionsTitle(0), "Show 0 sessions");
    // Only a count of one takes the singular; zero is plural.
    EXPECT_EQ(showSessionsTitle(1), "Show 1 session");
    EXPECT_EQ(showSessionsTitle(2), "Show 2 sessions");
}

TEST(RailFilterRules, SessionCountMatchesTheOrganisedFilteredList)
{
    using namespace tolvane::test::organizer;
    // One row of each type and one with no type, spread so that machine, CLI and type each split
    // the list differently.
    const QList<FleetSearchSession> rows = {
        typed(row("server", "claude", "a"), SessionType::main),
        typed(row("server", "codex", "b"), SessionType::worker),
        typed(row("studio", "claude", "c"), SessionType::automation),
        typed(row("studio", "codex", "d"), std::nullopt),
    };
    const QList<OrganizedSession> organised = SessionOrganizer::organize(rows, {});
    SessionOrganizerFilter f;
    // Gets the number the long way, by filtering the list with the host's flag merged into the
    // filter. It captures f by reference, so it follows every later change and can check
    // sessionCount() each time.
    const auto listed = [&](bool include) {
        return int(SessionOrganizer::filter(organised, effectiveFilter(f, include), {}, false).size());
    };
    // With the flag off, the worker b and the automation c drop out. The main session a and the
    // untyped d remain.
    EXPECT_EQ(sessionCount(organised, f, false), 2);
    EXPECT_EQ(sessionCount(organised, f, true), 4);
    EXPECT_EQ(sessionCount(organised, f, false), listed(false));
    bool include = false;
    apply(TypePick{SessionType::worker}, f, include);
    EXPECT_EQ(sessionCount(organised, f, false), 0) << "workers stay out while the host flag is off";
    // Only b is a worker; the untyped d does not match a narrowed type set.
    EXPECT_EQ(sessionCount(organised, f, true), 1);
    EXPECT_EQ(sessionCount(organised, f, true), listed(true));
    // Starts again from defaults, so the worker pick above does not affect the query check.
    f = SessionOrganizerFilter();
    f.cli = CLIKind::codex();
    // The query is trimmed and matched against the working directory. Of the two codex rows, b in
    // "/work/b" and d in "/work/d", only d is left.
    f.query = QStringLiteral("  /work/d ");
    EXPECT_EQ(sessionCount(organised, f, true), 1);
    EXPECT_EQ(sessionCount(organised, f, true), listed(true));
}
