/*
 * Checks the catalogue model from JSON to lookup and back: the contents of the built-in catalogue,
 * which wrong fields are fatal and which are dropped, how profiles are found, and how icon
 * addresses and MCP steps are derived. Most cases wrap profile text in a minimal catalogue and
 * decode it through the real parser. The last test covers the store that holds a catalogue and
 * signals when it is replaced.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/HarnessCatalog.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// Takes zero or more comma-separated profile objects and supplies the required outer fields, so a
// JsonError from here points at the profile text.
HarnessCatalog catalogWith(const QString& profilesJson)
{
    const QByteArray doc = QByteArray(R"({"schemaVersion":1,"revision":"r","harnesses":[)") + profilesJson.toUtf8() + "]}";
    return HarnessCatalog::fromJson(json::parse(doc), QString());
}

} // namespace

TEST(HarnessCatalog, BuiltInCatalogueHasTheTwelveProfilesInOrder)
{
    const HarnessCatalog& c = HarnessCatalogStore::bundled();
    EXPECT_EQ(c.schemaVersion, 1);
    EXPECT_EQ(c.revision.size(), 64);
    QStringList ids;
    for (const HarnessProfile& p : c.harnesses) ids.append(p.id);
    EXPECT_EQ(ids, QStringList({"claude", "tolvane", "codex", "opencode", "antigravity", "cursor", "kimi", "qwen", "grok",
                                "gemini", "junie", "dsh"}));
    // Twelve profiles less the two hidden ones, gemini and junie.
    EXPECT_EQ(c.visible().size(), 10);
    // Claude is left out because its built-in "commands" is empty while its command names are not,
    // so the equality check below would not hold for it.
    const QList<std::pair<QString, int>> commandCounts{{"tolvane", 43}, {"codex", 60}, {"opencode", 31}, {"antigravity", 34},
                                                       {"cursor", 57}, {"kimi", 44}, {"qwen", 74}, {"grok", 72},
                                                       {"gemini", 44}, {"junie", 8}, {"dsh", 64}};
    for (const auto& [id, count] : commandCounts) {
        const auto p = c.profile(id);
        // Must stop the test on a miss, since the next lines dereference the optional.
        ASSERT_TRUE(p) << id.toStdString();
        EXPECT_EQ(p->commands->size(), count) << id.toStdString();
        EXPECT_EQ(p->commandNames, p->commands) << id.toStdString();
        EXPECT_EQ(p->source, QString("builtin"));
        EXPECT_TRUE(p->mcp.has_value());
    }
    // Gemini has a delete entry with an empty machine list, which is different from having no
    // delete entry.
    EXPECT_EQ(c.profile("gemini")->deleteSupport->machines, QStringList());
    EXPECT_EQ(c.profile("dsh")->deleteSupport->machines, QStringList({"server", "mac"}));
    // The default of true makes this fail if the "server" key is missing, so the check needs an
    // explicit false.
    EXPECT_EQ(c.profile("tolvane")->installable->value("server", true), false);
}

TEST(HarnessCatalog, ProfileDecodingIsStrictExceptForCommandsAndDelete)
{
    // A null "hidden" is read as if the field were absent, and the profile stays visible.
    const HarnessCatalog minimal = catalogWith(R"({"id":"x","label":"X","hidden":null})");
    const HarnessProfile& p = minimal.harnesses.first();
    EXPECT_FALSE(p.isHidden());
    EXPECT_FALSE(p.isCustom());
    EXPECT_EQ(p.iconURL(), std::nullopt);
    EXPECT_EQ(minimal.visible().size(), 1);

    // A wrong element type in "commands", or a "delete" without its machines, drops that one field
    // and keeps the profile.
    const HarnessCatalog lenient = catalogWith(R"({"id":"x","label":"X","commands":[1,2],"delete":{"other":1}})");
    EXPECT_EQ(lenient.harnesses.first().commands, std::nullopt);
    EXPECT_EQ(lenient.harnesses.first().deleteSupport, std::nullopt);

    // Elsewhere a wrong type or a missing label rejects the whole catalogue, not just the profile
    // that holds it. Last among them, "oauthHosts" must be a list, so a single string fails.
    const QStringList failing{
        R"({"id":"x","label":"X","hidden":"yes"})",
        R"({"id":"x","label":"X","installable":{"mac":"yes"}})",
        R"({"id":"x","label":"X","mcp":{"automated":"no"}})",
        R"({"id":"x"})",
        R"({"id":"x","label":"X","oauthHosts":"a.b"})",
    };
    for (const QString& profile : failing) EXPECT_THROW(catalogWith(profile), JsonError) << profile.toStdString();
    // The revision is required even when there are no profiles.
    EXPECT_THROW(HarnessCatalog::fromJson(json::parse(R"({"schemaVersion":1,"harnesses":[]})"), ""), JsonError);

    // Empty objects decode to present but default values, so "mcp":{} is not the same as no "mcp".
    // The delete entry survives because its machine list is there, though empty.
    const HarnessCatalog emptyMcp = catalogWith(R"({"id":"x","label":"X","mcp":{},"delete":{"machines":[]}})");
    EXPECT_EQ(emptyMcp.harnesses.first().mcp, HarnessMCPSetup{});
    EXPECT_EQ(emptyMcp.harnesses.first().deleteSupport, HarnessDeleteSupport{});
}

TEST(HarnessCatalog, LookupsUseExactIdsAndSettingsKeys)
{
    const HarnessCatalog& c = HarnessCatalogStore::bundled();
    EXPECT_EQ(c.profileWithSettingsKey("agy")->id, "antigravity");
    // The catalogue does not fall back to the id here. CLIKind::fromSettingsKey adds that step by
    // using the key itself.
    EXPECT_EQ(c.profileWithSettingsKey("antigravity"), std::nullopt);
    EXPECT_EQ(c.profile("antigravity")->settingsKey, QString("agy"));
    EXPECT_EQ(c.profile("Claude"), std::nullopt);
    // Duplicate ids are accepted, and the first one wins.
    const HarnessCatalog twice = catalogWith(R"({"id":"x","label":"First"},{"id":"x","label":"Second"})");
    EXPECT_EQ(twice.profile("x")->label, "First");
    const HarnessCatalog custom = catalogWith(R"({"id":"a","label":"A","source":"custom"},{"id":"b","label":"B","source":"Custom"})");
    EXPECT_TRUE(custom.harnesses[0].isCustom());
    EXPECT_FALSE(custom.harnesses[1].isCustom());
}

TEST(HarnessCatalog, IconURLResolvesOnTheDefaultOriginAndMustBeHttps)
{
    // Four cases: a path is resolved on the default origin, an empty value gives nothing, plain
    // http is refused, and https on another host is kept as it is.
    const HarnessCatalog c = catalogWith(R"({"id":"a","label":"A","iconUrl":"/icons/a.png"},)"
                                         R"({"id":"b","label":"B","iconUrl":""},)"
                                         R"({"id":"c","label":"C","iconUrl":"http://cdn.example/c.png"},)"
                                         R"({"id":"d","label":"D","iconUrl":"https://cdn.example/d.png"})");
    QUrl expected = EndpointContract::legacyAppOrigin();
    expected.setPath("/icons/a.png");
    EXPECT_EQ(c.harnesses[0].iconURL(), expected);
    EXPECT_EQ(c.harnesses[1].iconURL(), std::nullopt);
    EXPECT_EQ(c.harnesses[2].iconURL(), std::nullopt);
    EXPECT_EQ(c.harnesses[3].iconURL(), QUrl("https://cdn.example/d.png"));
}

TEST(HarnessCatalog, EncodingRoundTripsAndDropsUnknownKeys)
{
    const HarnessCatalog c = catalogWith(R"({"id":"x","label":"X","loginDetail":"drop me","flow":"device",)"
                                         R"("installable":{"mac":true,"server":false},"commands":["/a"],)"
                                         R"("mcp":{"commands":["x {mcpUrl}"]},"delete":{"machines":["mac"]}})");
    // Unknown keys are lost at decoding, and an unset "hidden" is left out rather than written as
    // false or null.
    const QJsonObject encoded = c.harnesses.first().toJson();
    EXPECT_FALSE(encoded.contains("loginDetail"));
    EXPECT_FALSE(encoded.contains("hidden"));
    EXPECT_EQ(HarnessProfile::fromJson(encoded, ""), c.harnesses.first());
    // The whole built-in catalogue must also survive encoding, so a field added to decoding but
    // not to encoding shows up here once a built-in profile uses it.
    EXPECT_EQ(HarnessCatalog::fromJson(HarnessCatalogStore::bundled().toJson(), ""), HarnessCatalogStore::bundled());
}

TEST(HarnessCatalog, MCPStepsFollowCommandsThenConfigThenTheAddStep)
{
    const QString arrowAdd = QString::fromUtf8(" MCP settings \u2192 add ");
    EXPECT_EQ(HarnessMCPSetup::steps(std::nullopt, "Cursor", "U"), QStringList({"Cursor" + arrowAdd + "U"}));
    // Every {mcpUrl} in a command is replaced, not just the first, and commands without one pass
    // through. Setting automated to false does not hold the commands back.
    HarnessMCPSetup twice;
    twice.automated = false;
    twice.commands = QStringList{"a {mcpUrl} b {mcpUrl}", "plain"};
    EXPECT_EQ(HarnessMCPSetup::steps(twice, "L", "U"), QStringList({"a U b U", "plain"}));
    // An empty command list and an empty config count as absent, so the general "add" step is
    // still given and the result is not blank.
    HarnessMCPSetup empties;
    empties.commands = QStringList{};
    empties.config = QString();
    EXPECT_EQ(HarnessMCPSetup::steps(empties, "L", "U"), QStringList({"L" + arrowAdd + "U"}));
}

TEST(HarnessCatalogStore, PublishReplacesTheCatalogueAndSignals)
{
    // A store of its own keeps the shared one untouched, which the last check confirms. The spy
    // must be attached before publish, or the signal would be missed.
    HarnessCatalogStore store(HarnessCatalogStore::bundled());
    QSignalSpy spy(&store, &HarnessCatalogStore::catalogChanged);
    HarnessCatalog next;
    next.revision = "next";
    store.publish(next);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(store.catalog().revision, "next");
    EXPECT_EQ(HarnessCatalogStore::shared().catalog(), HarnessCatalogStore::bundled());
}
