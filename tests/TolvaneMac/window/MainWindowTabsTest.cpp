// The main window's pure rules: which session a tab belongs to, closing a
// killed session's tabs and the selection after it, the session on screen for
// notifications, sidebar widths, and the texts of its presentations.
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/window/MainWindowTabs.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <cmath>

namespace tolvane {
namespace {

// The session name is built as cli, a dash and id, so local("claude", "abc") is named
// "claude-abc". The notification and supervisor tests expect that joined name, so changing the
// pattern here breaks them. The title stays empty by default, which lets the supervisor test see
// where a missing title is taken from.
SelectedTerminal local(const QString& cli, const QString& id, std::optional<QString> title = std::nullopt)
{
    return SelectedTerminal::local(
        LocalSession{cli + "-" + id, cli, id, QDateTime::fromSecsSinceEpoch(100, Qt::UTC), false, std::move(title)});
}
// Each remote tab carries the fixed title "R", which the supervisor test expects back from
// activeAccessTarget.
SelectedTerminal remote(const QString& machine, const QString& cli, const QString& id)
{
    return SelectedTerminal::remote(RemoteTarget{MachineID(machine), CLIKind(cli), id, "R"});
}
// The default title "T" also ends up in the conversation and view-only tabs, so a target built
// with the same three arguments equals the one inside such a tab.
SessionAccessTarget target(const QString& machine, const QString& cli, const QString& id, const QString& title = "T")
{
    return SessionAccessTarget{MachineID(machine), CLIKind(cli), id, title};
}
SelectedTerminal conversation(const QString& machine, const QString& cli, const QString& id)
{
    return SelectedTerminal::conversation(target(machine, cli, id));
}
SelectedTerminal viewOnly(const QString& machine, const QString& cli, const QString& id)
{
    return SelectedTerminal::viewOnly(target(machine, cli, id));
}
SelectedTerminal recording(const QString& file) { return SelectedTerminal::recording(Recording{file, 1, {}}); }

// Keeps the order of the strip, so comparing two of these lists checks the position of the tabs as
// well as which ones are left.
QStringList ids(const QList<SelectedTerminal>& tabs)
{
    QStringList out;
    for (const SelectedTerminal& tab : tabs) out.append(tab.id());
    return out;
}

TEST(MainWindowTabs, TabTargetIDsNameTheSessionWithLocalTabsOnMac)
{
    EXPECT_EQ(MainWindowTabs::tabTargetID(local("claude", "abc")), "mac|claude|abc");
    EXPECT_EQ(MainWindowTabs::tabTargetID(remote("studio", "codex", "s1")), "studio|codex|s1");
    EXPECT_EQ(MainWindowTabs::tabTargetID(viewOnly("server", "claude", "v")), "server|claude|v");
    EXPECT_EQ(MainWindowTabs::tabTargetID(conversation("server", "claude", "c")), "server|claude|c");
    // A recording belongs to no session, so it has no target id that a list of killed ids could
    // match.
    EXPECT_EQ(MainWindowTabs::tabTargetID(recording("a.cast")), std::nullopt);
}

TEST(MainWindowTabs, ClosingASessionsTabsSelectsTheLastRemainingTab)
{
    const SelectedTerminal a = conversation("server", "claude", "a");
    const SelectedTerminal s = remote("studio", "codex", "s");
    const SelectedTerminal b = conversation("server", "claude", "b");
    // Closing goes by target id (machine|cli|id), the form tabTargetID gives, and not by the tab's
    // own id().
    const QStringList sID{"studio|codex|s"};

    // [A, S, B] with S selected: [A, B] and B selected.
    MainWindowTabs::ClosedTabs closed = MainWindowTabs::closeTabs({a, s, b}, s, sID);
    EXPECT_EQ(ids(closed.openTabs), ids({a, b}));
    // This is an ASSERT because the next line dereferences the optional, which is undefined
    // behaviour when it is empty.
    ASSERT_TRUE(closed.selected);
    EXPECT_EQ(closed.selected->id(), b.id());
    // Only S: nothing left and nothing selected.
    closed = MainWindowTabs::closeTabs({s}, s, sID);
    EXPECT_TRUE(closed.openTabs.isEmpty());
    EXPECT_FALSE(closed.selected);
    // An id no tab has changes nothing.
    closed = MainWindowTabs::closeTabs({a, s, b}, a, {"nowhere|codex|z"});
    EXPECT_EQ(ids(closed.openTabs), ids({a, s, b}));
    // B is the last tab here, yet A stays selected: the selection moves only when the selected
    // tab's own session was killed.
    EXPECT_EQ(closed.selected->id(), a.id());
    // A recording stays selected and is never closed.
    const SelectedTerminal r = recording("x.cast");
    closed = MainWindowTabs::closeTabs({s, r}, r, sID);
    EXPECT_EQ(ids(closed.openTabs), ids({r}));
    EXPECT_EQ(closed.selected->id(), r.id());
    // A selected tab of the session that was not in the strip is replaced all the same.
    closed = MainWindowTabs::closeTabs({a}, s, sID);
    // The strip [A] loses nothing here, so the selected tab has to be checked against the killed
    // ids by itself. Looking only at which tabs were removed would leave the dead session
    // selected.
    EXPECT_EQ(closed.selected->id(), a.id());
    // The conversation and the remote terminal of one session go together.
    closed = MainWindowTabs::closeTabs({conversation("studio", "codex", "s"), s, a}, a, sID);
    // Both tabs have the target id "studio|codex|s", so the single id in the list removes the two
    // of them.
    EXPECT_EQ(ids(closed.openTabs), ids({a}));
}

TEST(MainWindowTabs, ThisComputersRegistryIDAndMacNameTheSameMachine)
{
    const SelectedTerminal mine = local("claude", "abc");
    const std::optional<MachineID> here = MachineID("workstation");
    // Killed as "mac", as this computer's registry id: the local tab closes.
    for (const QString& machine : {QStringLiteral("mac"), QStringLiteral("workstation")}) {
        // The local tab's target id is "mac|claude|abc", so the killed ids must include that form
        // even when the kill names "workstation".
        const QStringList killed = MainWindowTabs::killedTargetIDs(target(machine, "claude", "abc"), here);
        EXPECT_TRUE(MainWindowTabs::closeTabs({mine}, mine, killed).openTabs.isEmpty()) << machine.toStdString();
    }
    // The same cli and id on any other machine leaves it open.
    const QStringList elsewhere = MainWindowTabs::killedTargetIDs(target("studio", "claude", "abc"), here);
    // For another machine the list holds exactly one id, with no "mac" form added; an extra
    // "mac|claude|abc" would close the local tab below.
    EXPECT_EQ(elsewhere, QStringList{"studio|claude|abc"});
    EXPECT_EQ(MainWindowTabs::closeTabs({mine}, mine, elsewhere).openTabs.size(), 1);
    // Without a known computer only "mac" is this one.
    EXPECT_TRUE(MainWindowTabs::isThisComputer(MachineID("mac"), std::nullopt));
    EXPECT_FALSE(MainWindowTabs::isThisComputer(MachineID("workstation"), std::nullopt));
    EXPECT_EQ(MainWindowTabs::localSessionName(target("mac", "claude", "abc")), "claude-abc");
}

TEST(MainWindowTabs, TheSessionOnScreenForNotifications)
{
    EXPECT_EQ(MainWindowTabs::openSession(std::nullopt), std::nullopt);
    EXPECT_EQ(MainWindowTabs::openSession(recording("x.cast")), std::nullopt);
    // A local session is listed under both its bare id and its joined name, since a notification
    // may use either; the banner checks below try both.
    EXPECT_EQ(MainWindowTabs::openSession(local("claude", "abc")),
              (PushOpenSession{"mac", "claude", {"abc", "claude-abc"}}));
    // A local session without id is known by its tmux name only.
    const SelectedTerminal noID = SelectedTerminal::local(LocalSession{"scratch", "claude", "", {}, false, std::nullopt});
    // The empty id is left out of the list, not added as an empty string.
    EXPECT_EQ(MainWindowTabs::openSession(noID), (PushOpenSession{"mac", "claude", {"scratch"}}));
    EXPECT_EQ(MainWindowTabs::openSession(remote("studio", "codex", "s1")), (PushOpenSession{"studio", "codex", {"s1"}}));
    EXPECT_EQ(MainWindowTabs::openSession(conversation("server", "claude", "c")),
              (PushOpenSession{"server", "claude", {"c"}}));

    PushCenter center;
    // The result of openSession goes straight into the push center, so this part checks that the
    // two agree on machine, cli and id.
    center.setOpenSession(MainWindowTabs::openSession(local("claude", "abc")));
    EXPECT_FALSE(center.showsBanner(PushSessionRef{"mac", "claude", "claude-abc"}));
    EXPECT_FALSE(center.showsBanner(PushSessionRef{"mac", "claude", "abc"}));
    // This differs from the open session in the machine alone, and the next check in the cli
    // alone. Either difference is enough for the banner to show.
    EXPECT_TRUE(center.showsBanner(PushSessionRef{"studio", "claude", "abc"}));
    EXPECT_TRUE(center.showsBanner(PushSessionRef{"mac", "codex", "abc"}));
}

TEST(MainWindowTabs, SidebarWidths)
{
    // The rows sit on both sides of each step: 1024 already gets 360 and 1280 already gets 400,
    // while 1279.5 still gets 360. NaN compares false with every number, so a rule that asked
    // "below 1024?" first and fell through to the widest value would give 400 here, not 340.
    const struct {
        double window;
        double ideal;
    } cases[] = {{1023, 340}, {1024, 360}, {1279.5, 360}, {1280, 400}, {2000, 400}, {0, 340}, {std::nan(""), 340}};
    for (const auto& c : cases) EXPECT_EQ(MainWindowTabs::idealSidebarWidth(c.window), c.ideal) << c.window;

    // A width 0.4 short of 340 is left alone, while one 0.6 short is corrected, so small rounding
    // differences in layout do not trigger a resize.
    EXPECT_EQ(MainWindowTabs::sidebarCorrection(339.6), std::nullopt);
    EXPECT_EQ(MainWindowTabs::sidebarCorrection(339.4), 340.0);
    EXPECT_EQ(MainWindowTabs::sidebarCorrection(120), 340.0);
    EXPECT_EQ(MainWindowTabs::sidebarCorrection(0), std::nullopt); // collapsed stays collapsed
    // Only widths that are too small are corrected; a sidebar dragged to 500 keeps its width.
    EXPECT_EQ(MainWindowTabs::sidebarCorrection(500), std::nullopt);
}

TEST(MainWindowTabs, PresentationTexts)
{
    EXPECT_EQ(MainWindowTabs::attachEndedText(1, "build server"), "Attach ended (exit 1) \u2014 build server");
    // Without an exit code the whole bracketed part goes, along with its space.
    EXPECT_EQ(MainWindowTabs::attachEndedText(std::nullopt, "build server"), "Attach ended \u2014 build server");

    EXPECT_EQ(MainWindowTabs::killTitle(target("studio", "codex", "s", "Importer"), QString("Studio")),
              "Kill \u201CImporter\u201D on Studio?");
    // With no display name for the machine, the title falls back to the machine id.
    EXPECT_EQ(MainWindowTabs::killTitle(target("box-9", "codex", "s", "Importer"), std::nullopt),
              "Kill \u201CImporter\u201D on box-9?");
    EXPECT_EQ(MainWindowTabs::killTitle(std::nullopt, std::nullopt), "Kill \u201C\u201D on this machine?");

    EXPECT_EQ(MainWindowTabs::handoffTitle(QString("Fix login"), QString("Codex")), "Hand off \u201CFix login\u201D to Codex?");
    EXPECT_EQ(MainWindowTabs::handoffTitle(std::nullopt, std::nullopt), "Hand off \u201C\u201D to another CLI?");

    LocalSession untitled{"claude-abcdefghijkl", "claude", "abcdefghijkl", {}, false, std::nullopt};
    // An untitled session is told apart by the cli's name and the first eight characters of its
    // id, so "abcdefghijkl" becomes "abcdefgh".
    EXPECT_EQ(MainWindowTabs::arrivalSubtitle(untitled, "Claude"), "Claude \u00B7 abcdefgh");
    untitled.title = "Resizer";
    EXPECT_EQ(MainWindowTabs::arrivalSubtitle(untitled, "Claude"), "Resizer");

    EXPECT_EQ(MainWindowTabs::notificationTitle("Codex", "Studio"), "Codex session on Studio");
}

TEST(MainWindowTabs, TheSupervisorStartsOnTheSelectedSession)
{
    const QList<LocalSession> listed{LocalSession{"claude-abc", "claude", "abc", {}, true, QString("Listed title")}};
    EXPECT_EQ(MainWindowTabs::activeAccessTarget(std::nullopt, listed), std::nullopt);
    // The tab itself has no title, so "Listed title" comes from the listed session with the same
    // cli and id.
    EXPECT_EQ(MainWindowTabs::activeAccessTarget(local("claude", "abc"), listed), target("mac", "claude", "abc", "Listed title"));
    // "zzz" is not in the list and the tab has no title, so the session name "claude-zzz" stands
    // in.
    EXPECT_EQ(MainWindowTabs::activeAccessTarget(local("claude", "zzz"), listed), target("mac", "claude", "zzz", "claude-zzz"));
    EXPECT_EQ(MainWindowTabs::activeAccessTarget(remote("studio", "codex", "s"), listed), target("studio", "codex", "s", "R"));
    EXPECT_EQ(MainWindowTabs::activeAccessTarget(conversation("server", "claude", "c"), listed), target("server", "claude", "c"));
    // A view-only tab does have a target id for closing, but it gives the supervisor no session to
    // start on.
    EXPECT_EQ(MainWindowTabs::activeAccessTarget(viewOnly("server", "claude", "c"), listed), std::nullopt);
    EXPECT_EQ(MainWindowTabs::activeAccessTarget(recording("x"), listed), std::nullopt);
}

// Selecting remembers the tab in its session's slot; none closes nothing.
TEST(MainWindowTabState, OneTabPerSessionReplacedInPlace)
{
    MainWindowTabState state;
    // The spy records only signals emitted after it is built, so it must exist before the first
    // setSelected for the count of four below to hold.
    QSignalSpy selections(&state, &MainWindowTabState::selectedChanged);
    const SelectedTerminal a = conversation("server", "claude", "a");
    const SelectedTerminal l = local("claude", "s");
    state.setSelected(a);
    state.setSelected(l);
    // The target id is "mac|claude|s" for both tabs, so this one takes over the second slot and
    // the strip stays at two tabs.
    state.setSelected(conversation("mac", "claude", "s")); // the same session as the local tab
    EXPECT_EQ(ids(state.openTabs()), QStringList({a.id(), "conversation/mac|claude|s"}));
    state.setSelected(std::nullopt);
    EXPECT_EQ(state.openTabs().size(), 2);
    EXPECT_FALSE(state.selected());
    // Four calls to setSelected, four signals: replacing a tab within its slot and clearing the
    // selection each count as a change.
    EXPECT_EQ(selections.count(), 4);

    // The selection was just cleared, so A is selected again to make the close below hit the
    // selected tab. A still has its slot, so no third tab appears.
    state.setSelected(a);
    state.closeTabs({"server|claude|a"});
    EXPECT_EQ(ids(state.openTabs()), QStringList({"conversation/mac|claude|s"}));
    // With A gone, the selection moves to the one tab left, by the same rule closeTabs is tested
    // for above.
    EXPECT_EQ(state.selected()->id(), "conversation/mac|claude|s");
}

} // namespace
} // namespace tolvane
