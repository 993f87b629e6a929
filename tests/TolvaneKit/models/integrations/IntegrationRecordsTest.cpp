/*
 * Checks how the integration records read server answers and write request bodies: external MCP
 * servers, home internet keys, vault search, and the tables and start values of the integration
 * panes. Decoding tests feed JSON objects to fromJson and, where a failure is expected, run the
 * call through a helper that turns the exception into text, so the reported key path can be
 * checked. Body tests go the other way and inspect the written bytes, mostly parsed back into an
 * object so that key order does not matter.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/homeinternet/HomeInternetRecords.h"
#include "TolvaneKit/models/homeinternet/IntegrationPaneDefaults.h"
#include "TolvaneKit/models/mcp/ExternalMCPServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Returns the exception's text, or an empty string when decoding succeeds. A test can therefore
// check both that a decode failed and which key it blamed.
QString integrationDecodeError(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

QJsonObject integrationBytes(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

TEST(IntegrationRecords, OneMalformedServerFailsTheWholeListWithItsKeyPath)
{
    const QJsonObject good{{"id", "a"}, {"label", "A"}, {"enabled", true}};
    const ExternalMCPList list = ExternalMCPList::fromJson(QJsonObject{{"servers", QJsonArray{good}}});
    ASSERT_EQ(list.servers.size(), 1);
    // The accessors fill in a default for a missing auth type and header, while the missing url
    // stays absent.
    EXPECT_EQ(list.servers[0].authTypeOrNone(), "none");
    EXPECT_EQ(list.servers[0].headerOrDefault(), "X-Api-Key");
    EXPECT_FALSE(list.servers[0].url);
    // Each object breaks one rule, either a required key left out or a value of the wrong type,
    // and is paired with the key the error must name.
    const QList<std::pair<QJsonObject, const char*>> broken{
        {QJsonObject{{"id", "b"}, {"enabled", true}}, "label"},
        {QJsonObject{{"label", "B"}, {"enabled", true}}, "id"},
        {QJsonObject{{"id", "b"}, {"label", "B"}, {"enabled", "yes"}}, "enabled"},
    };
    // The broken server goes second, after a good one, so the error has to carry index 1 and not
    // merely the name of the list.
    for (const auto& [server, key] : broken) {
        const QString error = integrationDecodeError([&] { ExternalMCPList::fromJson(QJsonObject{{"servers", QJsonArray{good, server}}}); });
        EXPECT_TRUE(error.contains(QStringLiteral("servers[1]"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(key))) << error.toStdString();
    }
    // The servers key itself is required; an empty object is not read as an empty list.
    EXPECT_FALSE(integrationDecodeError([] { ExternalMCPList::fromJson(QJsonObject{}); }).isEmpty());
}

TEST(IntegrationRecords, MCPAnswersAndBodyTakeTheirDefaults)
{
    EXPECT_EQ(ExternalMCPTestReply::fromJson(QJsonObject{{"test", QJsonObject{{"toolCount", 3}}}}).toolCount, 3);
    // The count sits inside "test", and without that object it is 0 rather than an error.
    EXPECT_EQ(ExternalMCPTestReply::fromJson(QJsonObject{}).toolCount, 0);
    EXPECT_EQ(ExternalMCPTools::fromJson(QJsonObject{{"result", QJsonObject{}}}).names, QStringList{});
    // A tool without a name is listed by its id, so the second entry yields "b".
    EXPECT_EQ(ExternalMCPTools::fromJson(QJsonObject{{"result", QJsonObject{{"tools", QJsonArray{QJsonObject{{"name", "a"}}, QJsonObject{{"id", "b"}}}}}}}).names,
              (QStringList{"a", "b"}));
    // Compared as raw bytes, so the order of the keys counts here. Empty strings are written out
    // and not skipped.
    const QByteArray body = ExternalMCPBody{"L", "", "none", "X-Api-Key", "", false}.toJsonBytes();
    EXPECT_EQ(body, R"({"label":"L","url":"","authType":"none","header":"X-Api-Key","secret":"","enabled":false})");
}

TEST(IntegrationRecords, KeyStatusesDecodeStrictlyAndBodiesLeaveOutWhatIsAbsent)
{
    const HomeInternetState state = HomeInternetState::fromJson(QJsonObject{
        {"authKey", QJsonObject{{"saved", false}}},
        {"apiToken", QJsonObject{{"saved", true}, {"endsWith4", "7f3A"}, {"valid", true}, {"deviceCount", 3}}}});
    EXPECT_FALSE(state.authKey.saved);
    EXPECT_FALSE(state.authKey.valid) << "no check reported";
    EXPECT_EQ(state.apiToken.valid, true);
    EXPECT_EQ(state.apiToken.deviceCount, 3);
    EXPECT_EQ(HomeInternetKeyStatus::fromJson(QJsonObject{{"saved", true}, {"valid", false}}).valid, false);
    // The apiToken object has no "saved", which is required, and the error must name the outer key
    // because both statuses have the same shape.
    const QString missing = integrationDecodeError([] {
        HomeInternetState::fromJson(QJsonObject{{"authKey", QJsonObject{{"saved", true}}}, {"apiToken", QJsonObject{{"endsWith4", "x"}}}});
    });
    EXPECT_TRUE(missing.contains("apiToken")) << missing.toStdString();
    EXPECT_FALSE(HomeInternetReply::fromJson(QJsonObject{{"ok", true}}).state()) << "a reply with only ok has no statuses";
    // Only the second item lacks hasNotes, so the path must point to index 1.
    const QString item = integrationDecodeError([] {
        VaultKeySearch::fromJson(QJsonObject{{"items", QJsonArray{QJsonObject{{"name", "a"}, {"fields", QJsonArray{}}, {"hasNotes", true}},
                                                                  QJsonObject{{"name", "b"}, {"fields", QJsonArray{}}}}}});
    });
    EXPECT_TRUE(item.contains("items[1]")) << item.toStdString();
    EXPECT_TRUE(VaultKeySearch::fromJson(QJsonObject{{"items", QJsonArray{}}}).items.isEmpty());

    // A null string counts as absent in the save body, so only the token is written. With both
    // null the body is empty.
    EXPECT_EQ(integrationBytes(HomeInternetSaveBody{QString(), QStringLiteral("tok")}.toJsonBytes()), (QJsonObject{{"apiToken", "tok"}}));
    EXPECT_TRUE((HomeInternetSaveBody{QString(), QString()}.isEmpty()));
    EXPECT_FALSE((HomeInternetSaveBody{QStringLiteral(" "), std::nullopt}.isEmpty())) << "spaces are a value";
    EXPECT_EQ(integrationBytes(HomeInternetImportBody{"Keys", QStringLiteral("auth"), std::nullopt}.toJsonBytes()),
              (QJsonObject{{"itemName", "Keys"}, {"authKeyField", "auth"}}));
    // The import body treats the two kinds of nothing differently: nullopt leaves the key out,
    // while an empty string is written as one.
    EXPECT_EQ(integrationBytes(HomeInternetImportBody{"Keys", std::nullopt, QStringLiteral("")}.toJsonBytes()),
              (QJsonObject{{"itemName", "Keys"}, {"apiTokenField", ""}}));
}

TEST(IntegrationRecords, OtherAppsAndXcodeCloudStartFromTheirTables)
{
    const auto& scopes = IntegrationPaneDefaults::scopeOptions();
    // Asserted, not just expected, because the checks below index into the list.
    ASSERT_EQ(scopes.size(), 3);
    EXPECT_EQ(scopes[0].scope, "tolvane.sessions.read");
    EXPECT_EQ(scopes[0].title, "Read");
    EXPECT_EQ(scopes[1].scope, "tolvane.sessions.write");
    EXPECT_EQ(scopes[1].title, "Write");
    EXPECT_EQ(scopes[2].scope, "tolvane.sessions.mutate");
    EXPECT_EQ(scopes[2].title, "Control");
    const auto& steps = IntegrationPaneDefaults::stepNames();
    QStringList keys;
    for (const auto& s : steps) keys << s.key;
    EXPECT_EQ(keys, (QStringList{"appRecord", "product", "workflow", "buildNumber", "firstRun", "buildValid"}));
    EXPECT_EQ(steps.last().title, "Build VALID");
    // A freshly built state must have nothing pending; the three flags are joined so any one that
    // is set fails the check.
    const IntegrationPaneDefaults::OtherAppsStart apps;
    EXPECT_FALSE(apps.confirmingRemoval || apps.confirmingScope || apps.reconnectingID);
    EXPECT_EQ(apps.copyButtonTitle(), "Copy connection URL");
    const IntegrationPaneDefaults::XcodeCloudStart xcode;
    EXPECT_EQ(xcode.copyButtonTitle("Bundle ID"), "Copy");
    const IntegrationPaneDefaults::XcodeCloudStoreStart store;
    EXPECT_FALSE(store.hasStatus || store.loading || store.refreshRunning || store.busyBundleID || store.error || store.notice);
    EXPECT_EQ(IntegrationPaneDefaults::stepSymbol(QStringLiteral("done")), "checkmark.circle.fill");
    EXPECT_EQ(IntegrationPaneDefaults::stepSymbol(QStringLiteral("todo")), "circle");
    EXPECT_EQ(IntegrationPaneDefaults::stepSymbol(std::nullopt), "questionmark.circle");
}
