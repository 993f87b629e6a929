// Opening and controlling a rail row: the surface rule, the open-tab reuse,
// resuming a saved session of this computer, and the action sheet's delayed
// actions.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneMac/sidebar/FleetSidebarActions.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The machine and CLI ids double as their display names, and the title is derived from the id:
// "s3" gives "Title s3", the text the resume toast is checked against.
FleetSearchSession actionRow(const QString& machine, const QString& cli, const QString& id, bool live)
{
    FleetSearchSession::Fields fields;
    fields.machine = MachineID(machine);
    fields.machineName = machine;
    fields.cli = CLIKind(cli);
    fields.cliName = cli;
    fields.sessionID = id;
    fields.title = "Title " + id;
    fields.live = live;
    return FleetSearchSession(fields);
}

// Only opencode depends on the machine here: a conversation on "server", a terminal on "box".
// openrouter is a conversation on both. Each row in the table is live; a saved opencode row is
// opened in a later test.
TEST(FleetSidebarActions, SurfaceTable)
{
    using S = FleetSidebarActions::Surface;
    struct Case {
        const char* machine;
        const char* cli;
        S surface;
    };
    const QList<Case> cases{
        {"server", "openrouter", S::conversation}, {"box", "openrouter", S::conversation},
        {"server", "opencode", S::conversation},   {"box", "opencode", S::terminal},
        {"server", "claude", S::terminal},         {"mac", "codex", S::terminal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FleetSidebarActions::surfaceFor(actionRow(c.machine, c.cli, "s", true)), c.surface)
            << c.machine << " " << c.cli;
}

// The actions get lambdas that read this fixture's fields when called, so a test can change
// openTabs, local or resumeAnswer after SetUp and the next call sees the new value.
class FleetSidebarActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FleetSidebarStore::Parts storeParts;
        storeParts.clock = &clock;
        store = std::make_unique<FleetSidebarStore>(std::move(storeParts));

        FleetSidebarActions::Parts parts;
        parts.store = store.get();
        parts.clock = &clock;
        // Rows on machine "here" count as this computer's and take the local path, with its tmux
        // lookup and resume; "box" and "server" rows don't.
        parts.thisComputer = [] { return std::optional<MachineID>(MachineID("here")); };
        parts.touch = [this](const SessionAccessTarget& t) { touched.append(t.id()); };
        parts.openExisting = [this](const SelectedTerminal& candidate) {
            return MacSidebarSelectionRouting::openExisting(candidate, direct(), openTabs);
        };
        // Two ways to select share one field: this one looks through the open tabs first, while
        // modeSelection below writes straight to it.
        parts.selected = MacSidebarSelectionRouting::ordinary(direct(), [this] { return openTabs; });
        parts.modeSelection = direct();
        parts.localSessions = [this] { return local; };
        // The strings are taken by value so that they live in the coroutine's own frame. Each call
        // is recorded as CLI, dash, id, whether or not the answer is a success.
        parts.resume = [this](QString cli, QString id) -> QCoro::Task<std::optional<QString>> {
            resumed.append(cli + "-" + id);
            co_return resumeAnswer;
        };
        // Looks up the name that resume answered with; no match means the session did not start.
        parts.justStarted = [this](const QString& name) -> std::optional<LocalSession> {
            for (const LocalSession& s : started)
                if (s.name == name) return s;
            return std::nullopt;
        };
        parts.resumeError = [this] { return resumeError; };
        actions = std::make_unique<FleetSidebarActions>(std::move(parts));
    }

    // Each call makes a new binding over the same selected field. The counter goes up on every
    // write, even one that sets an equal tab, so a double selection shows.
    TabSelectionBinding direct()
    {
        return TabSelectionBinding{[this] { return selected; },
                                   [this](std::optional<SelectedTerminal> tab) {
                                       ++selections;
                                       selected = std::move(tab);
                                   }};
    }

    void open(const FleetSearchSession& row) { test::runTask(actions->openSearchResult(row)); }

    // Order matters: members are destroyed in reverse, so the actions go before the store and the
    // clock they hold pointers to.
    ManualClock clock;
    std::unique_ptr<FleetSidebarStore> store;
    std::unique_ptr<FleetSidebarActions> actions;
    std::optional<SelectedTerminal> selected;
    int selections = 0;
    QList<SelectedTerminal> openTabs;
    QStringList touched;
    QList<LocalSession> local;
    QStringList resumed;
    // Empty means the resume failed, and resumeError then supplies the reason.
    std::optional<QString> resumeAnswer;
    QList<LocalSession> started;
    std::optional<QString> resumeError;
};

TEST_F(FleetSidebarActionsTest, OpensConversationsAndTerminalsByTheRule)
{
    // This row is saved, not live, yet nothing is resumed because it isn't on this computer.
    // Conversation ids read "conversation/machine|cli|id", terminal ids "machine/cli/id".
    open(actionRow("server", "opencode", "oc", false));
    EXPECT_EQ(selected->id(), "conversation/server|opencode|oc");
    open(actionRow("box", "openrouter", "or", true));
    EXPECT_EQ(selected->id(), "conversation/box|openrouter|or");
    open(actionRow("box", "opencode", "oc2", true));
    EXPECT_EQ(selected->id(), "box/opencode/oc2");
    EXPECT_EQ(touched, (QStringList{"server|opencode|oc", "box|openrouter|or", "box|opencode|oc2"}));
    EXPECT_TRUE(resumed.isEmpty());
}

TEST_F(FleetSidebarActionsTest, AnOpenTabIsReusedAndTheSessionStillTouched)
{
    // The title differs from the row's "Title s1", so the match can't rest on the title.
    openTabs = {SelectedTerminal::remote(RemoteTarget{MachineID("box"), CLIKind::claude(), "s1", "Old"})};
    open(actionRow("box", "claude", "s1", true));
    EXPECT_EQ(selected->id(), "box/claude/s1");
    // One write only: reusing the tab must not be followed by a second selection.
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(touched, QStringList{"box|claude|s1"});
}

TEST_F(FleetSidebarActionsTest, LiveLocalSessionOpensItsTmuxSessionWithoutResume)
{
    // The tab's id comes from the tmux session's name, "claude-s1", not from the machine and CLI.
    local = {LocalSession{"claude-s1", "claude", "s1", QDateTime::fromSecsSinceEpoch(5), true, std::nullopt}};
    open(actionRow("here", "claude", "s1", true));
    ASSERT_TRUE(selected && selected->isLocal());
    EXPECT_EQ(selected->id(), "local/claude-s1");
    EXPECT_TRUE(resumed.isEmpty());
}

TEST_F(FleetSidebarActionsTest, SavedLocalSessionResumesFirstOrSetsTheToast)
{
    resumeAnswer = QStringLiteral("claude-s2");
    started = {LocalSession{"claude-s2", "claude", "s2", QDateTime::fromSecsSinceEpoch(9), false, std::nullopt}};
    open(actionRow("here", "claude", "s2", false));
    EXPECT_EQ(resumed, QStringList{"claude-s2"});
    EXPECT_EQ(selected->id(), "local/claude-s2");

    // Cleared so that a count of zero proves the failed resume selected nothing.
    selected.reset();
    selections = 0;
    resumeAnswer.reset();
    resumeError = QStringLiteral("tmux: no server");
    open(actionRow("here", "claude", "s3", false));
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(store->toast(), "Could not resume Title s3: tmux: no server");

    resumeError.reset();
    resumeAnswer = QStringLiteral("claude-gone"); // ran, but not found as just started
    open(actionRow("here", "claude", "s4", false));
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(store->toast(), "The exact saved session did not start.");
}

TEST_F(FleetSidebarActionsTest, ControlOpensTheTerminalDirectly)
{
    openTabs = {SelectedTerminal::conversation(SessionAccessTarget{MachineID("box"), CLIKind::claude(), "s1", "T"})};
    actions->control(actionRow("box", "claude", "s1", true));
    EXPECT_EQ(selected->id(), "box/claude/s1"); // not routed to the open conversation tab
    EXPECT_TRUE(touched.isEmpty());

    selected.reset();
    actions->control(actionRow("box", "openrouter", "x", true));
    EXPECT_FALSE(selected.has_value()); // no terminal surface: nothing changes
    // The one selection is from the first control call; the second added none.
    EXPECT_EQ(selections, 1);
}

TEST_F(FleetSidebarActionsTest, SheetActionsCloseAtOnceAndRunAQuarterSecondLater)
{
    bool closed = false;
    int ran = 0;
    const auto wrapped = actions->toolbarAction([&] { closed = true; }, [&] { ++ran; });
    wrapped();
    EXPECT_TRUE(closed);
    EXPECT_EQ(ran, 0);
    // 249 ms is one short of the 250 ms delay, so the next single millisecond pins the exact
    // boundary.
    clock.advance(249);
    EXPECT_EQ(ran, 0);
    clock.advance(1);
    EXPECT_TRUE(test::waitUntil([&] { return ran == 1; }));

    // An action whose wait is cancelled (the owner is gone) never runs.
    actions->runToolbarAction([&] { ++ran; });
    // Destroyed while the wait is still pending; the clock then passes the delay and events are
    // processed, so a late run would raise the count to 2.
    actions.reset();
    clock.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace tolvane
