/*
 * Checks how a CLI kind, which is just a string key, takes its names, commands, hosts and setup
 * steps from the shared harness catalogue, and how filter lists are built and sorted. Lookups go
 * to the current catalogue first; some missing fields are then filled from the built-in copy, and
 * unknown keys fall back to their own text. Most tests rely on the shared store holding the
 * built-in catalogue, so the one that publishes another restores it through a scope guard. The
 * filter functions take their catalogue as an argument instead.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/FilterCLIList.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Reduces kinds to their raw keys, keeping order, so that a failed comparison prints readable
// strings.
QStringList keys(const QList<CLIKind>& kinds)
{
    QStringList out;
    for (const CLIKind& k : kinds) out.append(k.rawValue);
    return out;
}

/// Swaps the shared catalogue for one test and puts the built-in one back.
class CurrentCatalog {
public:
    // Keep this as a named local. A temporary would restore the built-in catalogue at the end of
    // its own statement, before the checks run.
    explicit CurrentCatalog(HarnessCatalog catalog) { HarnessCatalogStore::shared().publish(std::move(catalog)); }
    // The store is shared by the whole process, so without this a later test would see the
    // replaced catalogue.
    ~CurrentCatalog() { HarnessCatalogStore::shared().publish(HarnessCatalogStore::bundled()); }
};

HarnessProfile profile(const QString& id, const QString& label, bool hidden = false)
{
    HarnessProfile p;
    p.id = id;
    p.label = label;
    // Hidden stays unset unless asked for, as in a profile that lacks the field, and does not
    // become an explicit false.
    if (hidden) p.hidden = true;
    return p;
}

} // namespace

TEST(CLIKind, KnownKindsReadTheirNamesFromTheCatalogue)
{
    struct Case {
        CLIKind kind;
        QString display, shortLabel, color, settingsKey;
    };
    // The settings key can differ from the raw key: antigravity is stored as "agy". The openrouter
    // row is not in the built-in catalogue and gets its values from a fallback profile.
    const QList<Case> cases{
        {CLIKind::claude(), "Claude Code", "Claude", "#d97757", "claude"},
        {CLIKind::antigravity(), "Antigravity", "Antigravity", "#06b6d4", "agy"},
        {CLIKind::gemini(), "Gemini CLI", "Gemini", "#4285f4", "gemini"},
        {CLIKind::dsh(), "DeepSeek Harness", "DeepSeek", "#4d6bfe", "dsh"},
        {CLIKind::tolvane(), "Tolvane CLI", "Tolvane CLI", "#FDC403", "tolvane"},
        {CLIKind::openrouter(), "Direct chat (retired)", "Direct chat (retired)", "#64748b", "openrouter"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.kind.isKnown()) << c.kind.rawValue.toStdString();
        EXPECT_EQ(c.kind.displayName(), c.display);
        EXPECT_EQ(c.kind.shortLabel(), c.shortLabel);
        EXPECT_EQ(c.kind.brandHex(), c.color);
        EXPECT_EQ(c.kind.settingsKey(), c.settingsKey);
    }
}

TEST(CLIKind, UnknownKeysFallBackToTheirOwnText)
{
    const CLIKind mine(QStringLiteral("myagentcli"));
    EXPECT_FALSE(mine.isKnown());
    EXPECT_EQ(mine.displayName(), "Myagentcli");
    // The short label of an unknown kind is its display name cut to 8 characters: "Myagentcli"
    // becomes "Myagentc".
    EXPECT_EQ(mine.shortLabel(), "Myagentc");
    EXPECT_EQ(mine.settingsKey(), "myagentcli");
    EXPECT_EQ(mine.brandHex(), std::nullopt);
    // An unknown agent still gets two basic commands and, below, may run tasks and use a terminal.
    // The defaults are permissive, while brand colour and argument hint stay empty.
    EXPECT_EQ(mine.quickCommands(), QStringList({"/help", "/clear"}));
    EXPECT_EQ(mine.argsHint(), std::nullopt);
    EXPECT_TRUE(mine.oauthHosts().isEmpty());
    EXPECT_TRUE(mine.terminalSurfaceAvailable());
    EXPECT_TRUE(mine.canRunHeadlessTask());
    EXPECT_TRUE(mine.canStartLiveTask());
    EXPECT_FALSE(mine.conversationOnly());
    EXPECT_FALSE(mine.hostedModel());
    EXPECT_FALSE(mine.headless());
    for (const auto& list : {CLIKind::catalogued(), CLIKind::pickable(), CLIKind::assignmentPickable()})
        EXPECT_FALSE(list.contains(mine));

    // Keys are compared exactly: a capital letter makes another kind.
    const CLIKind capital(QStringLiteral("Claude"));
    EXPECT_NE(capital, CLIKind::claude());
    EXPECT_FALSE(capital.isKnown());
    EXPECT_EQ(capital.displayName(), "Claude");
    EXPECT_EQ(capital.shortLabel(), "Claude");
    // Each word gets a capital and the rest of it goes to lower case, so "CLI" turns into "Cli".
    EXPECT_EQ(CLIKind(QStringLiteral("my agent CLI")).displayName(), "My Agent Cli");
}

TEST(CLIKind, HiddenKindsStayOutOfEveryPickerList)
{
    // Hidden affects only the lists offered for picking. The kind stays known and named, so
    // existing sessions that use it can still be shown.
    EXPECT_TRUE(CLIKind::gemini().isKnown());
    EXPECT_EQ(CLIKind::gemini().displayName(), "Gemini CLI");
    EXPECT_TRUE(CLIKind::catalogued().contains(CLIKind::gemini()));
    EXPECT_TRUE(CLIKind::catalogued().contains(CLIKind(QStringLiteral("junie"))));
    for (const auto& list : {CLIKind::pickable(), CLIKind::newSessionPickable(), CLIKind::handoffTargets(),
                             CLIKind::assignmentPickable()}) {
        EXPECT_FALSE(list.contains(CLIKind::gemini()));
        EXPECT_FALSE(list.contains(CLIKind(QStringLiteral("junie"))));
    }
    // Gemini comes in three ways, through two sessions, the second list and the selected kind, and
    // is removed from all of them. Only codex is left.
    const QList<CLIKind> sessions{CLIKind::gemini(), CLIKind::gemini(), CLIKind::codex()};
    EXPECT_EQ(keys(FilterCLIList::clis(HarnessCatalogStore::bundled(), sessions, {CLIKind::gemini()}, CLIKind::gemini())),
              QStringList({"codex"}));

    // Catalogue order, not name order: the twelve built-in profiles without the hidden gemini and
    // junie.
    EXPECT_EQ(keys(CLIKind::pickable()),
              QStringList({"claude", "tolvane", "codex", "opencode", "antigravity", "cursor", "kimi", "qwen", "grok", "dsh"}));
    // The same list without opencode, which is conversation-only and cannot start a live task.
    EXPECT_EQ(keys(CLIKind::assignmentPickable()),
              QStringList({"claude", "tolvane", "codex", "antigravity", "cursor", "kimi", "qwen", "grok", "dsh"}));
}

TEST(CLIKind, SettingsKeysMapThroughTheCatalogue)
{
    EXPECT_EQ(CLIKind::fromSettingsKey("agy"), CLIKind::antigravity());
    EXPECT_EQ(CLIKind::fromSettingsKey("antigravity"), CLIKind::antigravity()); // no match: the key itself
    // A key that matches nothing is taken as the raw value, so the lookup always yields a kind,
    // though perhaps an unknown one.
    EXPECT_EQ(CLIKind::fromSettingsKey("nobody").rawValue, "nobody");
}

TEST(CLIKind, OpenRouterUsesTheFallbackProfileWhenTheCatalogueLacksIt)
{
    const CLIKind kind = CLIKind::openrouter();
    // This must hold for the rest of the test to mean anything: if the catalogue gained the
    // profile, the fallback would no longer be what is checked.
    EXPECT_FALSE(HarnessCatalogStore::shared().catalog().profile("openrouter"));
    EXPECT_TRUE(kind.isKnown());
    EXPECT_TRUE(kind.quickCommands().isEmpty());
    EXPECT_FALSE(kind.canRunHeadlessTask());
    EXPECT_FALSE(kind.canStartLiveTask());
    EXPECT_FALSE(kind.terminalSurfaceAvailable());
    EXPECT_TRUE(kind.headless());
    EXPECT_TRUE(kind.hostedModel());
    // Opencode has a catalogue profile, yet being conversation-only is enough to rule out live
    // tasks.
    EXPECT_TRUE(CLIKind::opencode().conversationOnly());
    EXPECT_FALSE(CLIKind::opencode().canStartLiveTask());
}

TEST(CLIKind, FallbackCommandsHintsHostsAndMCPSteps)
{
    // claude's built-in "commands" is empty, so its current "commandNames" serve.
    EXPECT_EQ(CLIKind::claude().quickCommands().size(), 18);
    EXPECT_EQ(CLIKind::claude().quickCommands().first(), "/help");
    EXPECT_EQ(CLIKind::codex().quickCommands().size(), 60);
    EXPECT_EQ(CLIKind::claude().argsHint(), QString("--model opus"));
    EXPECT_EQ(CLIKind::opencode().argsHint(), std::nullopt);
    EXPECT_EQ(CLIKind::opencode().oauthHosts().size(), 4);
    EXPECT_TRUE(CLIKind::tolvane().oauthHosts().isEmpty());

    // Claude has setup commands, so the address is filled into them. The first step removes an
    // earlier entry of the same name before the second adds it.
    const QStringList claudeSteps = CLIKind::claude().mcpSetupSteps("https://mcp.example/mcp");
    ASSERT_EQ(claudeSteps.size(), 3);
    EXPECT_EQ(claudeSteps[0], "claude mcp remove tolvane");
    EXPECT_EQ(claudeSteps[1], "claude mcp add --transport http tolvane https://mcp.example/mcp");
    // Cursor has only a config file to name, so the address "U" does not appear. The two kinds
    // after it have neither commands nor config and get the general "add" step.
    EXPECT_EQ(CLIKind::cursor().mcpSetupSteps("U"), QStringList({"Cursor MCP settings file: ~/.cursor/mcp.json"}));
    EXPECT_EQ(CLIKind::tolvane().mcpSetupSteps("U"), QStringList({QString::fromUtf8("Tolvane CLI MCP settings \u2192 add U")}));
    EXPECT_EQ(CLIKind(QStringLiteral("myagentcli")).mcpSetupSteps("U"),
              QStringList({QString::fromUtf8("Myagentcli MCP settings \u2192 add U")}));

    // A server catalogue without these fields still gets them from the built-in copy.
    HarnessCatalog server;
    server.revision = "r2";
    HarnessProfile claude = profile("claude", "Claude (server)");
    claude.commandNames = QStringList{"/only"};
    // The codex profile carries only an id and a label, so every other value read from it below
    // comes from the built-in copy.
    server.harnesses = {claude, profile("codex", "Codex")};
    CurrentCatalog current(server);
    EXPECT_EQ(CLIKind::claude().displayName(), "Claude (server)");
    // With no short label from the server, the server's label is used whole. The cut to 8
    // characters applies to unknown kinds.
    EXPECT_EQ(CLIKind::claude().shortLabel(), "Claude (server)");
    // Claude's built-in "commands" is empty, so the server's command names are used.
    EXPECT_EQ(CLIKind::claude().quickCommands(), QStringList({"/only"}));
    EXPECT_EQ(CLIKind::codex().quickCommands().size(), 60); // the built-in "commands" come first
    EXPECT_EQ(CLIKind::codex().argsHint(), QString("--config model=gpt-5"));
    EXPECT_EQ(CLIKind::codex().oauthHosts().size(), 3);
    EXPECT_EQ(CLIKind::codex().mcpSetupSteps("U").size(), 3);
    // Only single fields are filled from the built-in copy. A whole profile that the current
    // catalogue lacks, such as gemini, becomes unknown.
    EXPECT_FALSE(CLIKind::gemini().isKnown());
    EXPECT_EQ(keys(CLIKind::catalogued()), QStringList({"claude", "codex"}));
}

TEST(CLIKind, JSONIsTheRawString)
{
    EXPECT_EQ(json::decode<CLIKind>(QJsonValue("codex"), "cli"), CLIKind::codex());
    // Decoding takes any string, known or not, and keeps it unchanged. Other JSON types, null
    // included, throw.
    EXPECT_EQ(json::decode<CLIKind>(QJsonValue("Brand New"), "cli").rawValue, "Brand New");
    EXPECT_THROW(json::decode<CLIKind>(QJsonValue(3), "cli"), JsonError);
    EXPECT_THROW(json::decode<CLIKind>(QJsonValue(QJsonValue::Null), "cli"), JsonError);
    EXPECT_EQ(CLIKind::kimi().toJson(), QJsonValue("kimi"));
}

TEST(FilterCLIList, OrdersBySessionCountThenName)
{
    const HarnessCatalog& catalog = HarnessCatalogStore::bundled();
    // Claude has two sessions, codex one and kimi none, which gives the order. Codex is in both
    // lists but appears once.
    EXPECT_EQ(keys(FilterCLIList::clis(catalog, {CLIKind::claude(), CLIKind::claude(), CLIKind::codex()},
                                       {CLIKind::codex(), CLIKind::kimi()}, std::nullopt)),
              QStringList({"claude", "codex", "kimi"}));
    EXPECT_EQ(keys(FilterCLIList::clis(catalog, {}, {CLIKind::kimi(), CLIKind::codex(), CLIKind::claude()}, std::nullopt)),
              QStringList({"claude", "codex", "kimi"}));
    // Names, not keys, decide ties: "DeepSeek Harness" before "Qwen Code" before "tolvane" ("Tolvane CLI").
    EXPECT_EQ(keys(FilterCLIList::clis(catalog, {}, {CLIKind::tolvane(), CLIKind::qwen(), CLIKind::dsh()}, std::nullopt)),
              QStringList({"dsh", "qwen", "tolvane"}));
    // Case does not decide the order of names.
    const QList<CLIKind> odd{CLIKind("zeta"), CLIKind("Alpha"), CLIKind("beta")};
    EXPECT_EQ(keys(FilterCLIList::clis(catalog, {}, odd, std::nullopt)), QStringList({"Alpha", "beta", "zeta"}));
    // With sessions, a kind without any counts 0 and comes after those with sessions.
    EXPECT_EQ(keys(FilterCLIList::clis(catalog, {CLIKind::kimi()}, {CLIKind::claude()}, CLIKind::codex())),
              QStringList({"kimi", "claude", "codex"}));

    // The selected kind is listed even when it has no sessions and is in neither list, so a
    // current choice does not vanish from the filter.
    const QList<CLIKind> terminal = FilterCLIList::clis(catalog, {}, {}, CLIKind("terminal"));
    EXPECT_EQ(keys(terminal), QStringList({"terminal"}));
    EXPECT_EQ(FilterCLIList::name(CLIKind("terminal"), catalog), "Blank Terminal");
    // This name is found even in an empty catalogue.
    EXPECT_EQ(FilterCLIList::name(CLIKind("tolvane"), HarnessCatalog{}), "Tolvane CLI");
    // The raw key is shown as it stands, unlike displayName, which would capitalise it.
    EXPECT_EQ(FilterCLIList::name(CLIKind("mystery"), catalog), "mystery");
}

TEST(FilterCLIList, HiddenKindsOfTheGivenCatalogueAreRemoved)
{
    HarnessCatalog catalog;
    // Only codex is hidden here. Gemini is hidden in the built-in catalogue but absent from this
    // one, so it stays.
    catalog.harnesses = {profile("codex", "Codex", /*hidden=*/true), profile("claude", "Claude Code")};
    // Codex has the most sessions and is the selected kind, yet being hidden wins. Gemini's one
    // session puts it ahead of claude with none.
    EXPECT_EQ(keys(FilterCLIList::clis(catalog, {CLIKind::codex(), CLIKind::codex(), CLIKind::gemini()}, {CLIKind::claude()},
                                       CLIKind::codex())),
              QStringList({"gemini", "claude"}));
}
