// The fleet sheets' pure rules: the CLIs each machine offers, keeping the
// chosen CLI among them, the CLI tiles, the start button and its road, the
// folder sent, a headless run's texts and an update result's line.
#include "TolvaneMac/fleetsheets/FleetSheetTexts.h"
#include "TolvaneMac/fleetsheets/NewSessionChoices.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using namespace NewSessionChoices;

// Calls the pure functions of NewSessionChoices and FleetSheetTexts with plain values, so no
// window, server or clock is involved. Rules with several branches are laid out as tables of cases
// that one loop runs, and single facts are checked beside them. Expected lists are compared as
// whole QStringLists, so the order of the CLIs is part of each rule, not only which ones appear.
// An empty optional stands for "nothing to change" or "nothing known", depending on the function.
TEST(FleetSheetRulesTest, OfferedCLIsByMachine)
{
    const QList<CLIKind> pickable{CLIKind("claude"), CLIKind("openrouter"), CLIKind("codex"), CLIKind("tolvane")};
    // openrouter is dropped from the pickable kinds, the others keep their order, and terminal is
    // added at the end.
    EXPECT_EQ(thisComputerCLIs(pickable), (QStringList{"claude", "codex", "tolvane", "terminal"}));
    // A terminal that is already listed keeps its place and is not added twice, while tolvane is
    // added although the input lacks it.
    EXPECT_EQ(thisComputerCLIs({CLIKind("terminal"), CLIKind("claude")}), (QStringList{"terminal", "claude", "tolvane"}));
    EXPECT_EQ(serverCLIs(pickable), (QStringList{"claude", "codex", "tolvane", "terminal"}));
    // With nothing pickable the server still offers a terminal, but tolvane is not added by
    // itself.
    EXPECT_EQ(serverCLIs({}), (QStringList{"terminal"}));
    EXPECT_EQ(remoteCLIs({"codex"}), (QStringList{"codex", "terminal"}));
}

TEST(FleetSheetRulesTest, ReconcileKeepsTheChosenCLIAmongTheOfferedOnes)
{
    struct Case {
        QStringList clis;
        QString cli;
        // Empty when the chosen CLI may stay; otherwise the CLI to choose in its place.
        std::optional<QString> replacement;
    };
    // The replacement is the first offered CLI: with codex and terminal on offer, claude becomes
    // codex. An empty list gives no replacement, so a choice survives until the list arrives.
    const QList<Case> cases{
        {{"claude", "terminal"}, "claude", std::nullopt},
        {{}, "gemini", std::nullopt}, // still loading: nothing changes
        {{"codex", "terminal"}, "claude", QStringLiteral("codex")},
        {{"terminal"}, "claude", QStringLiteral("terminal")}, // disconnected or failed discovery
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cli.toStdString());
        EXPECT_EQ(reconciled(c.clis, c.cli), c.replacement);
    }
}

TEST(FleetSheetRulesTest, CLITilesWaitingKeysAndOwnCLI)
{
    struct Case {
        const char* name;
        QStringList clis;
        QStringList waiting;
        bool own;
        QStringList tiles;
    };
    // Offered CLIs come first in their own order, followed by waiting ones not yet shown. Codex
    // and terminal offered with claude waiting gives codex, terminal, claude. The own CLI goes to
    // the front unless the offered list already holds it, in which case it stays where it was.
    const QList<Case> cases{
        {"waiting after offered", {"codex", "terminal"}, {"claude"}, false, {"codex", "terminal", "claude"}},
        {"offered and waiting is shown once", {"claude", "terminal"}, {"claude"}, false, {"claude", "terminal"}},
        {"own CLI first", {"claude"}, {}, true, {"tolvane", "claude"}},
        {"own CLI not twice", {"claude", "tolvane"}, {}, true, {"claude", "tolvane"}},
        {"loading shows only waiting keys", {}, {"claude"}, false, {"claude"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayedCLIs(c.clis, c.waiting, c.own), c.tiles);
    }
    EXPECT_TRUE(isWaiting("claude", {"codex"}, {"claude"}));
    // Being offered wins over waiting: a CLI in both lists counts as ready to use.
    EXPECT_FALSE(isWaiting("claude", {"claude"}, {"claude"}));
    EXPECT_EQ(cliLabel("terminal"), "Terminal");
}

TEST(FleetSheetRulesTest, StartButtonTitleEnablementAndRoad)
{
    EXPECT_EQ(startTitle(true, "opencode"), "Choose model and start");
    EXPECT_EQ(startTitle(false, "terminal"), "Open blank terminal");
    EXPECT_EQ(startTitle(false, "claude"), "Start session");
    // The list shared by the rows below; gemini is left out of it on purpose for the "not offered"
    // row.
    const QStringList offered{"claude", "junie", "terminal"};
    struct Case {
        const char* name;
        StartInputs in;
        bool enabled;
    };
    // Each refused row spoils one condition of the "ready" row. junie is the exception that also
    // needs a model, so it appears once without and once with one.
    const QList<Case> cases{
        {"ready", {false, false, offered, "claude", std::nullopt}, true},
        {"busy", {true, false, offered, "claude", std::nullopt}, false},
        {"disconnected", {false, true, offered, "claude", std::nullopt}, false},
        {"no list yet", {false, false, {}, "claude", std::nullopt}, false},
        {"not offered", {false, false, offered, "gemini", std::nullopt}, false},
        {"junie without a model", {false, false, offered, "junie", std::nullopt}, false},
        {"junie with a model", {false, false, offered, "junie", QStringLiteral("m")}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(startEnabled(c.in), c.enabled) << c.name;
    EXPECT_EQ(road(false, false, false), Road::trigger);
    // The third flag changes nothing without the first; together with it, the road moves from
    // localTmux to runtimeLaunch.
    EXPECT_EQ(road(false, false, true), Road::trigger);
    EXPECT_EQ(road(true, false, false), Road::localTmux);
    EXPECT_EQ(road(true, false, true), Road::runtimeLaunch);
    EXPECT_EQ(road(false, true, false), Road::openCode);
    EXPECT_EQ(modelSource("tolvane"), "tolvane");
    EXPECT_EQ(modelSource("junie"), "junie");
    EXPECT_EQ(modelSource("claude"), "cli");
    // A blank folder becomes no folder at all, not an empty string.
    EXPECT_EQ(folder(" \t "), std::nullopt);
    EXPECT_EQ(folder("\t/srv/app  "), QStringLiteral("/srv/app"));
    // Only spaces and tabs are trimmed. QString::trimmed() would also remove the newline, and this
    // line would then fail.
    EXPECT_EQ(folder("/srv/app\n"), QStringLiteral("/srv/app\n"));
}

TEST(FleetSheetRulesTest, HeadlessRunTexts)
{
    using FleetAPI::AgentRunResult;
    struct Case {
        const char* name;
        AgentRunResult result;
        qint64 seconds;
        QString meta;
        QString body;
    };
    AgentRunResult::Usage tokens;
    tokens.outputTokens = 512;
    // Zero output tokens must be left out of the meta line, just like a missing usage, rather than
    // shown as "0 out tok".
    AgentRunResult::Usage none;
    none.outputTokens = 0;
    const QString dot = QStringLiteral(" \u00B7 ");
    // The meta line joins only the parts that exist, so an empty machine name is skipped like a
    // missing one. For the body, a failed run prefers its error to its text, then falls back to
    // the text even if empty, and to "failed" when it has neither. A successful run with empty
    // text says so in brackets.
    const QList<Case> cases{
        {"full", {true, QStringLiteral("studio"), QStringLiteral("done"), std::nullopt, false, tokens}, 42,
         "studio" + dot + "42s" + dot + "512 out tok", "done"},
        {"no machine, zero tokens, empty text", {true, std::nullopt, QString(), std::nullopt, std::nullopt, none}, 3, "3s",
         "(no text returned)"},
        {"failed with error", {false, QString(), QStringLiteral("text"), QStringLiteral("boom"), true, std::nullopt}, 9,
         "9s" + dot + "timed out", "boom"},
        {"failed with empty text", {false, std::nullopt, QString(), std::nullopt, std::nullopt, std::nullopt}, 1, "1s", ""},
        {"failed with nothing", {false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, 0, "0s", "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FleetSheetTexts::agentMeta(c.result, c.seconds), c.meta);
        EXPECT_EQ(FleetSheetTexts::agentBody(c.result), c.body);
    }
    EXPECT_EQ(FleetSheetTexts::runningLine("Workstation", 4), QStringLiteral("Running on Workstation\u2026 4s"));
}

TEST(FleetSheetRulesTest, UpdateRowsReadByStatus)
{
    using Tone = FleetSheetTexts::UpdateTone;
    struct Case {
        CLIUpdateResult result;
        QString symbol;
        Tone tone;
        QString line;
    };
    // A missing version is shown as "?", on either kind of line. "current" and "latest" read the
    // same. The "missing" status shows its detail if there is one and otherwise the status word,
    // and an unknown status is shown as it came, in red.
    const QList<Case> cases{
        {{"claude", "updated", QStringLiteral("1.0"), QStringLiteral("1.1"), std::nullopt}, "arrow.down.circle.fill", Tone::blue,
         QStringLiteral("1.0 \u2192 1.1")},
        {{"claude", "updated", std::nullopt, QStringLiteral("1.1"), std::nullopt}, "arrow.down.circle.fill", Tone::blue,
         QStringLiteral("? \u2192 1.1")},
        {{"codex", "current", std::nullopt, QStringLiteral("0.71"), std::nullopt}, "checkmark.circle.fill", Tone::green,
         "already current (0.71)"},
        {{"codex", "latest", std::nullopt, std::nullopt, std::nullopt}, "checkmark.circle.fill", Tone::green, "already current (?)"},
        {{"gemini", "missing", std::nullopt, std::nullopt, QStringLiteral("not installed")}, "minus.circle", Tone::secondary,
         "not installed"},
        {{"gemini", "missing", std::nullopt, std::nullopt, std::nullopt}, "minus.circle", Tone::secondary, "missing"},
        {{"x", "exploded", std::nullopt, std::nullopt, std::nullopt}, "exclamationmark.triangle.fill", Tone::red, "exploded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.status.toStdString());
        EXPECT_EQ(FleetSheetTexts::updateLook(c.result.status), (FleetSheetTexts::UpdateRowLook{c.symbol, c.tone}));
        EXPECT_EQ(FleetSheetTexts::versionLine(c.result), c.line);
    }
    EXPECT_EQ(FleetSheetTexts::machineWaitLine("running"), QStringLiteral("Updating\u2026"));
    EXPECT_EQ(FleetSheetTexts::machineWaitLine("waiting"), QStringLiteral("Waiting\u2026"));
    // Once the run is complete, a machine still without results is no longer described as waiting.
    EXPECT_EQ(FleetSheetTexts::machineWaitLine("complete"), "No results received");
    // Milliseconds round to the nearest second with halves going up: 2499 gives 2 and 2500 gives
    // 3.
    EXPECT_EQ(FleetSheetTexts::roundedSeconds(2499), 2);
    EXPECT_EQ(FleetSheetTexts::roundedSeconds(2500), 3);
    EXPECT_EQ(FleetSheetTexts::roundedSeconds(0), 0);
}

} // namespace
} // namespace tolvane
