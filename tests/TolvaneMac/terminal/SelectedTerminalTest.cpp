// Tabs of the main window: identities, titles, session targets and the rule
// that turns a picked session into a local or remote terminal tab.
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

SessionAccessTarget target(const QString& machine, const QString& cli, const QString& id, const QString& title)
{
    return SessionAccessTarget{MachineID(machine), CLIKind(cli), id, title};
}

// The name is the cli and the id joined by a dash, so ("codex", "a-b") gives "codex-a-b". The
// fixed creation time makes two calls with the same arguments equal.
LocalSession session(const QString& cli, const QString& id, std::optional<QString> title = std::nullopt)
{
    return LocalSession{cli + "-" + id, cli, id, QDateTime::fromSecsSinceEpoch(100, Qt::UTC), false, std::move(title)};
}

// The id alone identifies a tab. A prefix keeps the kinds apart, except that a remote tab is plain
// machine/cli/id.
TEST(SelectedTerminal, IdsPerKindAndEqualityByIdAlone)
{
    const SessionAccessTarget t = target("box", "codex", "s1", "Fix it");
    EXPECT_EQ(SelectedTerminal::local(session("codex", "a-b")).id(), "local/codex-a-b");
    const RemoteTarget remote{MachineID("box"), CLIKind("codex"), "s1", "T"};
    EXPECT_EQ(SelectedTerminal::remote(remote).id(), "box/codex/s1");
    EXPECT_EQ(SelectedTerminal::viewOnly(t).id(), "view-only/box|codex|s1");
    EXPECT_EQ(SelectedTerminal::conversation(t).id(), "conversation/box|codex|s1");
    const Recording recording{"a.cast", 1, {}};
    EXPECT_EQ(SelectedTerminal::recording(recording).id(), "recording/a.cast");

    LocalSession other = session("codex", "a-b", QString("title"));
    // Both the title and the attached flag now differ from the first session, yet the tab must
    // count as the same one.
    other.attached = true;
    EXPECT_EQ(SelectedTerminal::local(session("codex", "a-b")), SelectedTerminal::local(other));
    RemoteTarget renamed = remote;
    renamed.title = "B";
    EXPECT_EQ(SelectedTerminal::remote(remote), SelectedTerminal::remote(renamed));
    // Both are built from the same target, so only the kind in the id tells them apart.
    EXPECT_FALSE(SelectedTerminal::viewOnly(t) == SelectedTerminal::conversation(t));
    // Equal tabs must have equal hashes, or a hashed container would hold the same tab twice. The
    // titles "Fix it" and "X" differ, so the title must stay out of the hash.
    EXPECT_EQ(qHash(SelectedTerminal::viewOnly(t)), qHash(SelectedTerminal::viewOnly(target("box", "codex", "s1", "X"))));
}

// For a local tab the title in the current listing wins, then the title it was opened with, then
// the session name. A remote tab, view-only tab or conversation can take a newer title from the
// title book.
TEST(SelectedTerminal, TitlesPreferLiveOnes)
{
    const SelectedTerminal local = SelectedTerminal::local(session("codex", "w1", QString("Opened as")));
    EXPECT_EQ(local.navigationTitle(), "Opened as");
    EXPECT_EQ(SelectedTerminal::local(session("codex", "w1")).navigationTitle(), "codex-w1");
    // Both sessions have the id "w1", so matching on the id alone would pick the first one, "Other
    // CLI". The cli has to match as well.
    const QList<LocalSession> listed{session("claude", "w1", QString("Other CLI")), session("codex", "w1", QString("Live"))};
    EXPECT_EQ(local.navigationTitle(&listed, {}), "Live");
    // A listed session without a title must not wipe out the one the tab already has.
    const QList<LocalSession> untitled{session("codex", "w1")};
    EXPECT_EQ(local.navigationTitle(&untitled, {}), "Opened as");

    const SelectedTerminal remote =
        SelectedTerminal::remote(RemoteTarget{MachineID("server"), CLIKind("codex"), "s1", "Old"});
    // Asked for here rather than written out, because the name shown for a machine can depend on
    // the computer running the test.
    const QString machineName = MachineID("server").nameOnThisMac();
    EXPECT_EQ(remote.navigationTitle(), "Old \u2014 " + machineName);
    // Book keys have the form machine|cli|id. No value means the title stored in the tab is kept.
    const SelectedTerminal::TitleBook book = [](const QString& key) -> std::optional<QString> {
        if (key == "server|codex|s1") return QString("Renamed");
        return std::nullopt;
    };
    EXPECT_EQ(remote.navigationTitle(nullptr, book), "Renamed \u2014 " + machineName);
    const SessionAccessTarget t = target("server", "codex", "s1", "Plain");
    EXPECT_EQ(SelectedTerminal::viewOnly(t).navigationTitle(), "View only \u2014 Plain");
    EXPECT_EQ(SelectedTerminal::conversation(t).navigationTitle(nullptr, book), "Conversation \u2014 Renamed");
    const Recording recording{"x-20261217-083015.cast", {}, {}};
    // The title is read from the file name: 20261217-083015 becomes 2026-12-17 08:30, with the
    // seconds left out.
    EXPECT_EQ(SelectedTerminal::recording(recording).navigationTitle(), "2026-12-17 08:30");
}

// A recording has no session behind it and so gives no target. The other kinds checked here give
// one, and a local tab without a title uses its session name.
TEST(SelectedTerminal, SessionTargets)
{
    const auto local = SelectedTerminal::local(session("codex", "w1")).sessionTarget();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->machine.rawValue, "mac") << "always this computer's fixed id";
    EXPECT_EQ(local->title, "codex-w1");
    const Recording recording{"a", {}, {}};
    EXPECT_EQ(SelectedTerminal::recording(recording).sessionTarget(), std::nullopt);
    const SessionAccessTarget t = target("box", "codex", "s1", "T");
    EXPECT_EQ(SelectedTerminal::conversation(t).sessionTarget(), t);
    const RemoteTarget remote{t.machine, t.cli, t.sessionID, t.title};
    EXPECT_EQ(SelectedTerminal::remote(remote).sessionTarget(), t);
}

// The cli is decided first: "openrouter" gives no tab even on this computer with a listed session.
// Then the machine counts: this computer gives a local tab, any other a remote one. When this
// computer's own id is unknown, "mac-mini" cannot be recognised as local and becomes remote.
TEST(SelectedTerminal, DestinationTable)
{
    const MachineID mac("mac-mini");
    // Differs from the 100 seconds used by session(), so the creation time shows whether a session
    // was listed or newly made.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(5000, Qt::UTC);
    const LocalSession listed = session("codex", "abc", QString("Listed"));
    const struct {
        const char* cli;
        const char* machine;
        std::optional<MachineID> thisComputer;
        bool withLocal;
        const char* id; // empty: no destination
    } cases[] = {
        {"openrouter", "mac-mini", mac, true, ""},
        {"codex", "mac-mini", mac, true, "local/codex-abc"},
        {"codex", "mac-mini", mac, false, "local/codex-abc"},
        {"codex", "box", mac, true, "box/codex/abc"},
        {"codex", "mac-mini", std::nullopt, false, "mac-mini/codex/abc"},
    };
    for (const auto& c : cases) {
        const std::optional<SelectedTerminal> tab = SelectedTerminal::terminalDestination(
            target(c.machine, c.cli, "abc", "Picked"), c.withLocal ? std::optional(listed) : std::nullopt,
            c.thisComputer, now);
        // A null QString equals an empty one, so a missing tab matches the empty id in the table.
        EXPECT_EQ(tab ? tab->id() : QString(), QString::fromUtf8(c.id)) << c.cli << " " << c.machine;
    }
    const auto made = SelectedTerminal::terminalDestination(target("mac-mini", "codex", "abc", "Picked"),
                                                            std::nullopt, mac, now);
    // std::get throws if the payload holds another type, so this line also checks the kind of tab.
    // With nothing listed, the session is put together from the picked target: name "codex-abc",
    // created now, title "Picked".
    const LocalSession& fresh = std::get<LocalSession>(made->payload());
    EXPECT_EQ(fresh, (LocalSession{"codex-abc", "codex", "abc", now, false, QString("Picked")}));
    const auto given = SelectedTerminal::terminalDestination(target("mac-mini", "codex", "abc", "Picked"), listed, mac, now);
    // The listed session keeps its own title "Listed" and time 100; neither the picked title nor
    // the current time replaces them.
    EXPECT_EQ(std::get<LocalSession>(given->payload()), listed) << "the listed session unchanged";
    const auto remote = SelectedTerminal::terminalDestination(target("box", "codex", "abc", "Picked"), std::nullopt, mac, now);
    EXPECT_EQ(std::get<RemoteTarget>(remote->payload()), (RemoteTarget{MachineID("box"), CLIKind("codex"), "abc", "Picked"}));
}

} // namespace
} // namespace tolvane
