// The words of a Computer slot, the first slot a screen shows and the two
// keep-warm list rules.
#include "TolvaneKit/models/computer/ComputerKeepWarm.h"
#include "TolvaneKit/models/computer/ComputerLabels.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Parses a status from literal JSON. Text that is not a valid object would become an empty object
// here, so a typo in a literal shows up as missing fields and not as a parse error.
std::optional<ComputerStatus> computerLabelStatus(const char* text)
{
    return ComputerStatus::fromJson(QJsonDocument::fromJson(QByteArray(text)).object(), QString());
}

// Holds a single machine whose name differs from its id only by the capital letter, so a label
// shows whether the id was looked up.
MachineDirectory computerLabelMachines()
{
    MachineDirectory d;
    MachineRow row;
    row.id = MachineID(QStringLiteral("workstation"));
    row.name = QStringLiteral("Workstation");
    d.rows.insert(row.id, row);
    return d;
}

} // namespace

TEST(ComputerLabels, StatusChipRows)
{
    const MachineDirectory m = computerLabelMachines();
    struct Case {
        // Null stands for having no status yet.
        const char* status;
        QString text;
        ComputerTone tone;
        bool shimmer;
    };
    // The order of the checks matters. A missing status or one that is not ok reads as checking
    // even if its state is ready, and starting wins over a controller. A missing or unknown state
    // is off. In control, the paused agent's title goes before the current agent's and is trimmed.
    // A title may have 20 characters: the 25-letter one is cut to 19 plus the ellipsis, while the
    // 20-letter one stays whole.
    const QList<Case> cases{
        {nullptr, "Checking…", ComputerTone::saved, false},
        {R"({"ok": false, "state": "ready"})", "Checking…", ComputerTone::saved, false},
        {R"({"ok": true, "state": "starting", "controller": "agent"})", "Starting…", ComputerTone::working, false},
        {R"({"ok": true})", "Off", ComputerTone::saved, false},
        {R"({"ok": true, "state": "warming"})", "Off", ComputerTone::saved, false},
        {R"({"ok": true, "state": "ready"})", "Ready", ComputerTone::live, false},
        {R"({"ok": true, "state": "ready", "controller": "agent"})", "An agent is using it", ComputerTone::working, true},
        {R"({"ok": true, "state": "ready", "controller": "agent", "agent": {"cli": "codex"}})", "codex on Server is using it", ComputerTone::working, true},
        {R"({"ok": true, "state": "ready", "controller": "agent", "agent": {"cli": "claude", "machine": "workstation"}})",
         "claude on Workstation is using it", ComputerTone::working, true},
        {R"({"ok": true, "state": "ready", "controller": "human"})", "You're in control", ComputerTone::waiting, false},
        {R"({"ok": true, "state": "ready", "controller": "human", "pausedAgent": {"title": "  Fix CI  "}, "agent": {"title": "Other"}})",
         "You're in control · from Fix CI", ComputerTone::waiting, false},
        {R"({"ok": true, "state": "ready", "controller": "human", "agent": {"title": "abcdefghijklmnopqrstuvwxy"}})",
         "You're in control · from abcdefghijklmnopqrs…", ComputerTone::waiting, false},
        {R"({"ok": true, "state": "ready", "controller": "human", "agent": {"title": "abcdefghijklmnopqrst"}})",
         "You're in control · from abcdefghijklmnopqrst", ComputerTone::waiting, false},
    };
    for (const Case& c : cases) {
        // Null must not reach the parser, where it would become an empty object instead of a
        // missing status.
        const auto status = c.status ? computerLabelStatus(c.status) : std::nullopt;
        EXPECT_EQ(ComputerLabels::statusLabel(status, m), (ComputerStatusLabel{c.text, c.tone, c.shimmer})) << c.status;
    }
}

TEST(ComputerLabels, HomeInternetMemoryAndReadings)
{
    const MachineDirectory m = computerLabelMachines();
    EXPECT_EQ(ComputerLabels::exitLabel(std::nullopt, m), (ComputerExitLabel{"Not using home internet", false}));
    EXPECT_EQ(ComputerLabels::exitLabel(computerLabelStatus(R"({"exitNode": {"name": "workstation", "healthy": true}})"), m),
              (ComputerExitLabel{"Home · Workstation", true}));
    // A name the directory does not know is shown as it was sent.
    EXPECT_EQ(ComputerLabels::exitLabel(computerLabelStatus(R"({"exitNode": {"name": "attic", "healthy": true}})"), m).text,
              "Home · attic");
    EXPECT_FALSE(ComputerLabels::exitLabel(computerLabelStatus(R"({"exitNode": {"name": "attic", "healthy": false}})"), m).healthy);
    EXPECT_EQ(ComputerLabels::memoryNote(computerLabelStatus(R"({"memoryMb": 900, "memoryLimitMb": 4096})")), "900 MB of 4096 MB used");
    // A missing reading counts as 0, but without a positive limit there is no note at all, as the
    // next line shows.
    EXPECT_EQ(ComputerLabels::memoryNote(computerLabelStatus(R"({"memoryLimitMb": 4096})")), "0 MB of 4096 MB used");
    EXPECT_EQ(ComputerLabels::memoryNote(computerLabelStatus(R"({"memoryMb": 900, "memoryLimitMb": 0})")), "");
    EXPECT_TRUE(ComputerLabels::needsTailscaleSignIn(computerLabelStatus(R"({"exitNode": {"healthy": false, "reason": "needs_login"}})")));
    // The same login reason is ignored when the route is "server", so the sign-in prompt depends
    // on the route too.
    EXPECT_FALSE(ComputerLabels::needsTailscaleSignIn(
        computerLabelStatus(R"({"route": "server", "exitNode": {"healthy": false, "reason": "needs_login"}})")));
    // An agent named as controller is not enough: the computer must also be ready.
    EXPECT_FALSE(ComputerLabels::watchedByAgent(computerLabelStatus(R"({"state": "starting", "controller": "agent"})")));
    EXPECT_TRUE(ComputerLabels::watchedByAgent(computerLabelStatus(R"({"state": "ready", "controller": "agent"})")));
}

TEST(ComputerLabels, PillRows)
{
    const MachineDirectory m = computerLabelMachines();
    // The agent the caller remembers from earlier. The spaces around its title are deliberate,
    // since the full and the compact pill treat them differently.
    const ComputerAgent remembered{std::nullopt, QStringLiteral("codex"), QStringLiteral("r1"), QStringLiteral(" Docs run ")};
    // Every call passes the remembered agent, so a result without an agent means that the rules
    // left it out.
    const auto pill = [&](const char* text, bool compact = false) {
        return ComputerLabels::pillAction(text ? computerLabelStatus(text) : std::nullopt, remembered, compact, m);
    };
    EXPECT_EQ(pill(nullptr).label, "Take control");
    EXPECT_EQ(pill(nullptr).mode, "human");
    // While the agent still needs the human, the pill offers no action and names no agent,
    // although a paused one is present.
    EXPECT_EQ(pill(R"({"controller": "human", "needsHuman": {}, "pausedAgent": {"id": "p"}})").mode, "none");
    EXPECT_FALSE(pill(R"({"controller": "human", "needsHuman": {}, "pausedAgent": {"id": "p"}})").agent);
    const ComputerPillAction titled = pill(R"({"controller": "human"})");
    // The status names no agent, so the remembered one is used, with its title trimmed in both the
    // label and the note.
    EXPECT_EQ(titled, (ComputerPillAction{"Give back to Docs run", "agent", remembered, "Hand Docs run back the mouse."}));
    const ComputerPillAction compact = pill(R"({"controller": "human"})", true);
    EXPECT_EQ(compact.label, "Give back");
    EXPECT_EQ(compact.note, "Hand  Docs run  back the mouse.") << "the note names the agent as stored";
    // A paused agent in the status goes before the remembered one. It has no title, so it is named
    // by its cli and its machine's name.
    const ComputerPillAction paused = pill(R"({"controller": "human", "pausedAgent": {"cli": "claude", "machine": "workstation"}})");
    EXPECT_EQ(paused.note, "Hand claude on Workstation back the mouse.");
    EXPECT_EQ(paused.agent->cli, "claude");
    // With no agent known from either source, the note explains that the mouse goes to nobody for
    // now.
    EXPECT_EQ(ComputerLabels::pillAction(computerLabelStatus(R"({"controller": "human"})"), std::nullopt, false, m).note,
              "Nobody drives it until an agent takes control.");
}

TEST(ComputerLabels, FirstSlotPrefersNeedsYouThenAgentThenReady)
{
    struct Case {
        const char* status;
        qint64 slot;
    };
    // A slot that needs the human wins even when it is off, then one an agent controls, then a
    // ready one. Starting does not count as ready, and slot 1 is the fallback even if the list
    // does not contain it. A status that is not ok is not searched at all.
    const QList<Case> cases{
        {nullptr, 1},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "ready"}, {"slot": 2, "state": "off", "needsHuman": {}},
            {"slot": 3, "state": "ready", "controller": "agent"}]})", 2},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "ready"}, {"slot": 3, "state": "ready", "controller": "agent"}]})", 3},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "off"}, {"slot": 2, "state": "ready"}]})", 2},
        {R"({"ok": true, "computers": [{"slot": 2}, {"slot": 3, "state": "starting"}]})", 1},
        {R"({"ok": false, "computers": [{"slot": 2, "needsHuman": {}}]})", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputerLabels::pickSlot(c.status ? computerLabelStatus(c.status) : std::nullopt), c.slot) << c.status;
}

TEST(ComputerKeepWarm, SlotOneRules)
{
    EXPECT_FALSE(ComputerKeepWarm::keepsOne({}));
    // The position in the list does not matter.
    EXPECT_TRUE(ComputerKeepWarm::keepsOne({3, 1}));
    EXPECT_FALSE(ComputerKeepWarm::keepsOne({2, 3}));
    struct Case {
        QList<qint64> in;
        bool on;
        QList<qint64> out;
    };
    // Switching on adds slot 1, sorts and removes duplicates: {3, 2} becomes {1, 2, 3} and {1, 1}
    // becomes {1}. Switching off only takes slot 1 out, so {2, 2} keeps its duplicate.
    const QList<Case> cases{
        {{2, 1, 3}, false, {2, 3}}, {{3, 2}, true, {1, 2, 3}}, {{}, true, {1}},
        {{1, 1}, true, {1}},        {{2, 2}, false, {2, 2}},   {{1}, false, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputerKeepWarm::withSlotOne(c.in, c.on), c.out);
}
