// One tab per session: tab keys, which tab a candidate lands on, how a shown
// tab is remembered in the strip, and the sidebar's routed selection.
#include "TolvaneMac/sidebar/MacSessionTabPolicy.h"
#include "TolvaneMac/sidebar/MacSidebarSelectionRouting.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Checks that one session owns one tab slot: small builders make tabs of the different kinds, and
// the tests run them through MacSessionTabPolicy and compare keys, ids and strip contents. The key
// (machine, CLI and id joined by bars, or a recording's file behind a prefix) decides whether two
// tabs share a slot, while the tab id tells which kind sits there. RoutingWindow then plays the
// window, holding the selection and the open tabs that the sidebar's routed binding reads and
// writes. The tests share no state, as their strips and windows are locals.
SessionAccessTarget tabPolicyTarget(const QString& machine, const QString& cli, const QString& id,
                                    const QString& title = QStringLiteral("T"))
{
    return SessionAccessTarget{MachineID(machine), CLIKind(cli), id, title};
}

// The session's first field joins CLI and id with a dash, so localTab("claude", "s1") has the tab
// id "local/claude-s1", while its slot key "mac|claude|s1" uses the bare id.
SelectedTerminal localTab(const QString& cli, const QString& id)
{
    return SelectedTerminal::local(
        LocalSession{cli + "-" + id, cli, id, QDateTime::fromSecsSinceEpoch(100, Qt::UTC), false, std::nullopt});
}

SelectedTerminal remoteTab(const QString& machine, const QString& cli, const QString& id, const QString& title = "R")
{
    return SelectedTerminal::remote(RemoteTarget{MachineID(machine), CLIKind(cli), id, title});
}

SelectedTerminal conversationTab(const QString& machine, const QString& cli, const QString& id,
                                 const QString& title = "C")
{
    return SelectedTerminal::conversation(tabPolicyTarget(machine, cli, id, title));
}

SelectedTerminal recordingTab(const QString& file) { return SelectedTerminal::recording(Recording{file, 10, {}}); }

// Tab ids differ per kind, so they show which kind of tab sits in a slot.
QStringList ids(const QList<SelectedTerminal>& tabs)
{
    QStringList out;
    for (const SelectedTerminal& tab : tabs) out.append(tab.id());
    return out;
}

TEST(MacSessionTabPolicy, TabKeysPerKind)
{
    struct Case {
        const char* name;
        SelectedTerminal tab;
        QString key;
    };
    // The remote terminal and the view-only tab of m1, codex, s2 must give the same key, which is
    // what lets them share a slot. A recording has no machine or CLI, so its key takes another
    // form.
    const QList<Case> cases{
        {"local uses machine mac", localTab("claude", "s1"), "mac|claude|s1"},
        {"remote", remoteTab("m1", "codex", "s2"), "m1|codex|s2"},
        {"view only", SelectedTerminal::viewOnly(tabPolicyTarget("m1", "codex", "s2")), "m1|codex|s2"},
        {"conversation", conversationTab("server", "opencode", "x"), "server|opencode|x"},
        {"recording", recordingTab("a.cast"), "recording/a.cast"},
    };
    for (const Case& c : cases) EXPECT_EQ(MacSessionTabPolicy::tabKey(c.tab), c.key) << c.name;
}

TEST(MacSessionTabPolicy, SlotSharingTable)
{
    struct Case {
        const char* name;
        SelectedTerminal a;
        SelectedTerminal b;
        bool shared;
    };
    // The recording named "m1|codex|s" is chosen to equal its partner's session key; the two stay
    // apart because the recording's key starts with "recording/".
    const QList<Case> cases{
        {"local terminal and conversation on mac", localTab("claude", "s1"), conversationTab("mac", "claude", "s1"),
         true},
        {"view-only and conversation", SelectedTerminal::viewOnly(tabPolicyTarget("m1", "codex", "s")),
         conversationTab("m1", "codex", "s"), true},
        {"same session on two machines", remoteTab("m1", "codex", "s"), conversationTab("m2", "codex", "s"), false},
        {"titles take no part", conversationTab("m1", "codex", "s", "One"), conversationTab("m1", "codex", "s", "Two"),
         true},
        {"two recordings of one file", recordingTab("a.cast"), recordingTab("a.cast"), true},
        {"recording never shares with a session", recordingTab("m1|codex|s"), conversationTab("m1", "codex", "s"),
         false},
        {"keys are case-sensitive", conversationTab("m1", "codex", "S"), conversationTab("m1", "codex", "s"), false},
    };
    for (const Case& c : cases) {
        // existingOrNew answers the strip's tab on a match and the candidate otherwise, so the id
        // shows which came back. Where both tabs have one id (two titles of one conversation, two
        // recordings of one file) this holds either way, and the strip size below is the real
        // proof.
        const bool shared = MacSessionTabPolicy::existingOrNew(c.b, {c.a}).id() == c.a.id();
        EXPECT_EQ(shared, c.shared) << c.name;
        QList<SelectedTerminal> strip{c.a};
        MacSessionTabPolicy::remember(c.b, strip);
        // Remembering b in a strip of one leaves 1 tab when it takes a's slot and 2 when it is
        // appended, so this also holds remember and existingOrNew to the same idea of a shared
        // slot.
        EXPECT_EQ(strip.size(), c.shared ? 1 : 2) << c.name;
    }
}

TEST(MacSessionTabPolicy, ExistingTabWinsAndRememberReplacesInPlace)
{
    const QList<SelectedTerminal> empty;
    const SelectedTerminal conversation = conversationTab("mac", "claude", "s1");
    EXPECT_EQ(MacSessionTabPolicy::existingOrNew(conversation, empty).id(), conversation.id());

    // The matching tab sits in the middle on purpose: removing it and appending the new one would
    // change the order and fail the comparison below.
    QList<SelectedTerminal> strip{remoteTab("m1", "codex", "a"), localTab("claude", "s1"), recordingTab("r.cast")};
    // The existing terminal tab wins over the conversation candidate.
    EXPECT_EQ(MacSessionTabPolicy::existingOrNew(conversation, strip).id(), "local/claude-s1");

    // Selected directly, the conversation takes the terminal's slot in place.
    MacSessionTabPolicy::remember(conversation, strip);
    EXPECT_EQ(ids(strip), (QStringList{"m1/codex/a", "conversation/mac|claude|s1", "recording/r.cast"}));

    // Remembering a tab already there keeps length and order.
    MacSessionTabPolicy::remember(conversation, strip);
    EXPECT_EQ(ids(strip), (QStringList{"m1/codex/a", "conversation/mac|claude|s1", "recording/r.cast"}));

    // A new session is appended; the empty list gets one element.
    MacSessionTabPolicy::remember(conversationTab("m2", "gemini", "z"), strip);
    EXPECT_EQ(strip.size(), 4);
    EXPECT_EQ(strip.last().id(), "conversation/m2|gemini|z");
    QList<SelectedTerminal> fresh;
    MacSessionTabPolicy::remember(conversation, fresh);
    EXPECT_EQ(ids(fresh), QStringList{"conversation/mac|claude|s1"});
}

TEST(MacSessionTabPolicy, ExistingOrNewTakesTheFirstMatch)
{
    // A strip that (against the invariant) holds two tabs of one key answers the first.
    const QList<SelectedTerminal> strip{SelectedTerminal::viewOnly(tabPolicyTarget("m1", "codex", "s")),
                                        conversationTab("m1", "codex", "s")};
    // The candidate is a third kind with the same key, so the answer tells all outcomes apart: the
    // candidate itself would be "m1/codex/s" and the second entry "conversation/m1|codex|s".
    EXPECT_EQ(MacSessionTabPolicy::existingOrNew(remoteTab("m1", "codex", "s"), strip).id(), "view-only/m1|codex|s");
}

// Holds what a window would: direct() writes straight into selected, while routed() wraps that
// binding so that a write looks at the open tabs first. The bindings capture this, so the window
// must outlive them and must not be moved. tabReads counts how often the routing asked for the
// tabs.
struct RoutingWindow {
    std::optional<SelectedTerminal> selected;
    QList<SelectedTerminal> openTabs;
    int tabReads = 0;

    TabSelectionBinding direct()
    {
        return TabSelectionBinding{[this] { return selected; },
                                   [this](std::optional<SelectedTerminal> tab) { selected = std::move(tab); }};
    }
    TabSelectionBinding routed()
    {
        // The tabs go in as a callback instead of a list, so the routing gets the openTabs of the
        // moment it asks.
        return MacSidebarSelectionRouting::ordinary(direct(), [this] {
            ++tabReads;
            return openTabs;
        });
    }
};

TEST(MacSidebarSelectionRouting, OrdinaryWritesLandOnTheOpenTab)
{
    RoutingWindow window;
    window.openTabs = {localTab("claude", "s1")};
    TabSelectionBinding binding = window.routed();

    binding.set(conversationTab("mac", "claude", "s1"));
    ASSERT_TRUE(window.selected.has_value());
    EXPECT_EQ(window.selected->id(), "local/claude-s1");
    EXPECT_EQ(window.tabReads, 1);
    // Routing picks a tab out of the strip but does not put the written conversation into it;
    // replacing a slot is the work of remember.
    EXPECT_EQ(ids(window.openTabs), QStringList{"local/claude-s1"});
    EXPECT_EQ(binding.get()->id(), "local/claude-s1");

    // Tabs are read at the moment of the write, not when the binding was made.
    window.openTabs = {conversationTab("m1", "codex", "x")};
    binding.set(remoteTab("m1", "codex", "x"));
    EXPECT_EQ(window.selected->id(), "conversation/m1|codex|x");

    // An unknown session is stored as written.
    binding.set(remoteTab("m9", "codex", "new"));
    EXPECT_EQ(window.selected->id(), "m9/codex/new");

    // Writing none clears and never reads the tabs.
    const int reads = window.tabReads;
    binding.set(std::nullopt);
    EXPECT_FALSE(window.selected.has_value());
    EXPECT_EQ(window.tabReads, reads);
}

TEST(MacSidebarSelectionRouting, OpenExistingSelectsTheOpenTabOrNothing)
{
    RoutingWindow window;
    // With no open tabs the call must answer false and leave the selection empty. The next call
    // starts from a selected recording, to show that a miss keeps an earlier selection too.
    EXPECT_FALSE(MacSidebarSelectionRouting::openExisting(conversationTab("m1", "codex", "s"), window.direct(), {}));
    EXPECT_FALSE(window.selected.has_value());

    window.selected = recordingTab("r.cast");
    window.openTabs = {recordingTab("r.cast"), remoteTab("m1", "codex", "s", "Old title")};
    // The candidate m2|codex|s differs from the open m1|codex|s in the machine alone, which is
    // enough for a miss.
    EXPECT_FALSE(
        MacSidebarSelectionRouting::openExisting(conversationTab("m2", "codex", "s"), window.direct(), window.openTabs));
    EXPECT_EQ(window.selected->id(), "recording/r.cast");

    EXPECT_TRUE(
        MacSidebarSelectionRouting::openExisting(conversationTab("m1", "codex", "s"), window.direct(), window.openTabs));
    // The open tab itself is stored, not the candidate.
    EXPECT_EQ(window.selected->id(), "m1/codex/s");
    EXPECT_TRUE(window.selected->isRemote());
}

} // namespace
} // namespace tolvane
