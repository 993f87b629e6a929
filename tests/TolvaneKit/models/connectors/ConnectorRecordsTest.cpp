/*
 * Checks how connector tools, service states, server lists and error sentences are read, completed
 * and worded. Most tests walk a table whose rows pair an input with the expected fields;
 * connectorRecordRead decodes the JSON, and the input is printed on failure to identify the row.
 * These records are forgiving: a wrongly typed key mostly counts as missing, and one unreadable
 * element empties its list. The later tests cover what follows from that, namely which of two
 * sources wins and how a list that was dropped is told from one that was empty.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/connectors/ConnectorErrorText.h"
#include "TolvaneKit/models/connectors/ConnectorTools.h"
#include "TolvaneKit/models/connectors/GoogleConnectorCatalog.h"
#include "TolvaneKit/models/connectors/MCPServers.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>

using namespace tolvane;

namespace {

// Decoding errors travel up to the caller, so a table row that should decode but throws fails its
// test at once, before the remaining rows run.
template <class T> T connectorRecordRead(const char* text)
{
    return json::decode<T>(json::parse(QByteArray(text)), QString());
}

// The decoded value is thrown away; only the JsonError matters. It is used for inputs that even
// the forgiving records must reject.
template <class T> bool connectorRecordFails(const char* text)
{
    try {
        connectorRecordRead<T>(text);
        return false;
    } catch (const JsonError&) {
        return true;
    }
}

} // namespace

// Name and id stand in for each other, and "tool" replaces both when neither is usable: {"name":
// 7, "id": "list_things"} takes its name from the id. A Bool readOnly is taken as sent; otherwise
// it is guessed from the name.
TEST(ConnectorRecords, ToolTableFillsNameIdAndReadOnly)
{
    struct Row {
        const char* json;
        const char* id;
        const char* name;
        bool readOnly;
        int accounts;
    };
    // The guess looks anywhere in the name, not just at its start, as calendar_list and
    // budget_target show. A new tool whose name happens to contain such a word is therefore
    // read-only unless it says otherwise.
    const Row rows[] = {
        {R"({})", "tool", "tool", false, 0},
        {R"({"id": "x"})", "x", "x", false, 0},
        {R"({"name": "a", "id": "b"})", "b", "a", false, 0},
        {R"({"name": 7, "id": "list_things"})", "list_things", "list_things", true, 0},
        {R"({"name": "create_event"})", "create_event", "create_event", false, 0},
        {R"({"name": "calendar_list"})", "calendar_list", "calendar_list", true, 0},
        {R"({"name": "budget_target"})", "budget_target", "budget_target", true, 0},   // contains "get"
        {R"({"name": "search", "readOnly": false})", "search", "search", false, 0},
        {R"({"name": "create", "readOnly": "true"})", "create", "create", false, 0}, // a text is no Bool: the guess
        {R"({"name": "drive_download", "readOnly": null})", "drive_download", "drive_download", true, 0},
        {R"({"name": "t", "accounts": ["a@x", "b@x"]})", "t", "t", false, 2},
        {R"({"name": "t", "accounts": ["a@x", 3]})", "t", "t", false, 0},          // one number empties the list
    };
    for (const Row& row : rows) {
        const auto tool = connectorRecordRead<ConnectorToolItem>(row.json);
        EXPECT_EQ(tool.id, QLatin1String(row.id)) << row.json;
        EXPECT_EQ(tool.name, QLatin1String(row.name)) << row.json;
        EXPECT_EQ(tool.readOnly, row.readOnly) << row.json;
        EXPECT_EQ(tool.accounts.size(), row.accounts) << row.json;
    }
    // Forgiveness covers the keys, not the value itself: a tool that is a bare text or a list has
    // no keys to default, so it throws.
    EXPECT_TRUE(connectorRecordFails<ConnectorToolItem>(R"("a tool")"));
    EXPECT_TRUE(connectorRecordFails<ConnectorToolItem>(R"([])"));
}

// The written form holds the completed values, so id and readOnly appear although the source text
// had neither. An empty accounts list is still written, but an absent title is left out.
TEST(ConnectorRecords, ToolWritesBackWhatItRead)
{
    const auto tool = connectorRecordRead<ConnectorToolItem>(R"({"name": "get_issue", "title": "Read issue"})");
    const QJsonObject written = tool.toJson();
    EXPECT_EQ(written.value("id").toString(), "get_issue");
    EXPECT_EQ(written.value("readOnly").toBool(), true);
    EXPECT_EQ(written.value("title").toString(), "Read issue");
    EXPECT_TRUE(written.value("accounts").isArray());
    EXPECT_FALSE(connectorRecordRead<ConnectorToolItem>(R"({"name": "x"})").toJson().contains("title"));
    // Reading the written form gives an equal tool: readOnly is explicit by then, so the guess is
    // not made a second time.
    EXPECT_EQ(json::decode<ConnectorToolItem>(written, QString()), tool);
}

// A Bool connected outranks the status text: CONNECTED with false is notConnected, and paused with
// true is connected. Without a true connected, needs_access, blocked and unavailable each keep
// their own state.
TEST(ConnectorRecords, StatusTableReadsServiceAccountAndState)
{
    using State = ConnectorServiceStatus::State;
    struct Row {
        const char* json;
        const char* serviceId;
        bool connected;
        bool hasAccount;
        State state;
    };
    // Service ids are lowered, so Drive becomes drive, and a numeric one becomes empty. An empty
    // account text counts as no account. The "yes" in the blocked row is no Bool and is ignored.
    const Row rows[] = {
        {R"({"serviceId": "Drive", "connected": true, "account": "a@x"})", "drive", true, true, State::connected},
        {R"({"serviceId": "gmail", "account": ""})", "gmail", false, false, State::notConnected},
        {R"({"status": "CONNECTED", "connected": false})", "", false, false, State::notConnected},
        {R"({"status": "paused", "connected": true})", "", true, false, State::connected},
        {R"({})", "", false, false, State::notConnected},
        {R"({"status": "needs_access"})", "", false, false, State::needsAccess},
        {R"({"status": "blocked", "connected": "yes"})", "", false, false, State::blocked},
        {R"({"status": "unavailable", "serviceId": 4})", "", false, false, State::unavailable},
    };
    for (const Row& row : rows) {
        const auto status = connectorRecordRead<ConnectorServiceStatus>(row.json);
        EXPECT_EQ(status.serviceId, QLatin1String(row.serviceId)) << row.json;
        EXPECT_EQ(status.connected, row.connected) << row.json;
        EXPECT_EQ(status.account.has_value(), row.hasAccount) << row.json;
        EXPECT_EQ(status.state, row.state) << row.json;
    }
    // The status is written in its JSON spelling, needs_access, and not as the enumerator's name,
    // so the output can be read again.
    const auto written = connectorRecordRead<ConnectorServiceStatus>(R"({"status": "needs_access", "reason": "Grant again"})").toJson();
    EXPECT_EQ(written.value("status").toString(), "needs_access");
    EXPECT_EQ(written.value("reason").toString(), "Grant again");
    EXPECT_FALSE(written.contains("account"));
}

// The app key decides if any text is left after trimming, and it is lowered as well: "  Drive\n"
// gives drive. A blank or numeric app is passed over and the name is searched instead, without
// regard to case.
TEST(ConnectorRecords, CatalogToolResolvesItsService)
{
    struct Row {
        const char* json;
        std::optional<QString> service;
    };
    // A name can mention two services, and drive_google_gmail resolves to drive. An app such as
    // docs passes through although the built-in catalogue has no tools for it, so callers must
    // expect ids outside that catalogue.
    const Row rows[] = {
        {R"({"name": "x", "app": "  Drive\n"})", QStringLiteral("drive")},
        {R"({"name": "gmail_send", "app": "   "})", QStringLiteral("gmail")},
        {R"({"name": "my_google_calendar_sync"})", QStringLiteral("calendar")},
        {R"({"name": "drive_google_gmail"})", QStringLiteral("drive")},
        {R"({"name": "TOLVANE_GOOGLE_GMAIL_READ"})", QStringLiteral("gmail")},
        {R"({"name": "slack_post"})", std::nullopt},
        {R"({"name": "x", "app": "docs"})", QStringLiteral("docs")},
        {R"({"name": "calendar_list", "app": 5})", QStringLiteral("calendar")},
    };
    for (const Row& row : rows) EXPECT_EQ(connectorRecordRead<ConnectedCatalogTool>(row.json).resolvedServiceId(), row.service) << row.json;
}

// Each list is read whole or not at all, but independently of the other: the "b" empties tools
// while services keeps its one entry.
TEST(ConnectorRecords, CatalogAnswerDefaultsAndWholeLists)
{
    const auto empty = connectorRecordRead<ConnectedToolsResponse>("{}");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.tools.isEmpty());
    EXPECT_TRUE(empty.services.isEmpty());
    EXPECT_FALSE(empty.error);

    const auto mixed = connectorRecordRead<ConnectedToolsResponse>(
        R"({"ok": false, "error": "Feature disabled", "tools": [{"name": "a"}, "b"], "services": [{"serviceId": "drive"}]})");
    EXPECT_FALSE(mixed.ok);
    EXPECT_EQ(mixed.error, "Feature disabled");
    EXPECT_TRUE(mixed.tools.isEmpty()); // one element that is no object empties the list
    ASSERT_EQ(mixed.services.size(), 1);
    // "no" is a text, so ok takes its default of true. The error sent beside it does not change
    // that; callers have to look at both.
    EXPECT_TRUE(connectorRecordRead<ConnectedToolsResponse>(R"({"ok": "no", "error": {"message": "x"}})").ok);
    EXPECT_TRUE(connectorRecordFails<ConnectedToolsResponse>("[]"));
}

TEST(ConnectorRecords, BuiltInCatalogueIsExact)
{
    // The sizes are asserted first because first() and at() below rely on these positions. The
    // order of the tools is part of what is checked, so adding or moving one means updating this
    // test.
    ASSERT_EQ(GoogleConnectorCatalog::driveTools().size(), 5);
    ASSERT_EQ(GoogleConnectorCatalog::gmailTools().size(), 3);
    ASSERT_EQ(GoogleConnectorCatalog::calendarTools().size(), 2);
    const ConnectorToolItem& first = GoogleConnectorCatalog::driveTools().first();
    EXPECT_EQ(first.id, "tolvane_google_drive_search");
    EXPECT_EQ(first.name, first.id);
    EXPECT_EQ(first.title, "Search files");
    EXPECT_EQ(first.description, "Search Google Drive files and folders by name, type, or content.");
    EXPECT_TRUE(first.readOnly);
    EXPECT_TRUE(first.accounts.isEmpty());
    EXPECT_EQ(GoogleConnectorCatalog::driveTools().at(2).title, "Download file");
    EXPECT_FALSE(GoogleConnectorCatalog::driveTools().at(4).readOnly);
    EXPECT_EQ(GoogleConnectorCatalog::gmailTools().at(2).name, "tolvane_google_gmail_draft");
    EXPECT_FALSE(GoogleConnectorCatalog::gmailTools().at(2).readOnly);
    EXPECT_EQ(GoogleConnectorCatalog::calendarTools().at(1).description, "Create a new event on the user's Google Calendar.");

    // Titles are looked up by the exact tool id, so the upper-case form finds nothing. Default
    // tools are looked up by service regardless of case, and an unknown service gives an empty
    // list.
    EXPECT_EQ(GoogleConnectorCatalog::title("tolvane_google_gmail_read"), "Read thread or message");
    EXPECT_EQ(GoogleConnectorCatalog::title("TOLVANE_GOOGLE_GMAIL_READ"), std::nullopt);
    EXPECT_EQ(GoogleConnectorCatalog::defaultTools("GMAIL"), GoogleConnectorCatalog::gmailTools());
    EXPECT_TRUE(GoogleConnectorCatalog::defaultTools("docs").isEmpty());
}

// Only 1 takes the singular; 0 is counted as a plural.
TEST(ConnectorRecords, CountTextNeverSaysOneTools)
{
    EXPECT_EQ(ConnectorItem::countText(0), "0 tools");
    EXPECT_EQ(ConnectorItem::countText(1), "1 tool");
    EXPECT_EQ(ConnectorItem::countText(5), "5 tools");
    // Kind names must match exactly, so "MCP" gives no kind instead of a near match.
    EXPECT_EQ(ConnectorItem::kindFromString(u"mcp"), ConnectorItem::Kind::mcp);
    EXPECT_EQ(ConnectorItem::kindFromString(u"MCP"), std::nullopt);
    EXPECT_EQ(ConnectorItem::kindName(ConnectorItem::Kind::google), "google");
}

// A missing id, or one that is not a text, is replaced by a generated one of 36 characters without
// lower-case letters. The label falls back to the name and then to the id, so it is filled even
// for an empty object.
TEST(ConnectorRecords, ServerTableFillsIdLabelAndParts)
{
    const auto bare = connectorRecordRead<MCPServerSummary>("{}");
    EXPECT_EQ(bare.id.size(), 36);
    EXPECT_EQ(bare.id, bare.id.toUpper());
    EXPECT_EQ(bare.label, bare.id);
    EXPECT_TRUE(bare.enabled);
    // The same text read twice gives unequal servers, since each read generates its own id. An id
    // made this way can't be used to recognise a server across reads.
    EXPECT_NE(connectorRecordRead<MCPServerSummary>(R"({"id": 3})"), connectorRecordRead<MCPServerSummary>(R"({"id": 3})"));

    EXPECT_EQ(connectorRecordRead<MCPServerSummary>(R"({"id": "a", "name": "Files"})").label, "Files");
    EXPECT_EQ(connectorRecordRead<MCPServerSummary>(R"({"id": "a", "label": 2, "name": "Files"})").label, "Files");
    EXPECT_EQ(connectorRecordRead<MCPServerSummary>(R"({"id": "a", "label": "L", "name": "N"})").label, "L");
    // A lastTest that is no object is treated as absent and does not reject the server. The tools
    // list below is emptied by its stray 4.
    EXPECT_FALSE(connectorRecordRead<MCPServerSummary>(R"({"id": "a", "lastTest": "ok"})").lastTest);
    EXPECT_TRUE(connectorRecordRead<MCPServerSummary>(R"({"id": "a", "tools": [{"name": "x"}, 4]})").tools.isEmpty());

    const auto test = connectorRecordRead<MCPServerLastTest>("{}");
    EXPECT_FALSE(test.ok);
    EXPECT_EQ(test.toolCount, 0);
    EXPECT_FALSE(test.checkedAt);
    // A fractional count is not cut to 3; it is treated as unreadable and takes the default of 0.
    EXPECT_EQ(connectorRecordRead<MCPServerLastTest>(R"({"toolCount": 3.5, "ok": true})").toolCount, 0);

    // The name is only an input fallback for the label. It is not written back, so the output
    // carries "Files" under label alone.
    const QJsonObject written = connectorRecordRead<MCPServerSummary>(R"({"id": "a", "name": "Files"})").toJson();
    EXPECT_EQ(written.value("label").toString(), "Files");
    EXPECT_FALSE(written.contains("name"));
    EXPECT_FALSE(written.contains("url"));
}

// One entry that is no object empties the server list without an exception or an unset ok, so an
// empty list does not prove that the answer held no servers. Only an answer that is no object at
// all, such as null, throws.
TEST(ConnectorRecords, ServerListAnswerDefaults)
{
    const auto empty = connectorRecordRead<MCPServersResponse>("{}");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.servers.isEmpty());
    EXPECT_FALSE(empty.error);
    EXPECT_TRUE(connectorRecordRead<MCPServersResponse>(R"({"servers": [{"id": "a"}, "b"]})").servers.isEmpty());
    EXPECT_TRUE(connectorRecordFails<MCPServersResponse>("null"));
}

// Tools and errors may sit at the top or inside result, and the two are resolved differently. A
// top-level tool list wins only if it has entries, so [] gives way to the nested b. A top-level
// error wins by being present, so even "" hides the nested one.
TEST(ConnectorRecords, ToolsAnswerResolvesEitherForm)
{
    struct Row {
        const char* json;
        QStringList names;
        std::optional<QString> error;
        bool hasResult;
    };
    // The nested answer is strict: a toolCount of "3" or a 1 among its tools drops the whole
    // result. Its valid tool b and its "nested" error go with it, which is why that row ends with
    // no names and only the "top" error.
    const Row rows[] = {
        {R"({"result": {"tools": [{"name": "b"}]}})", {"b"}, std::nullopt, true},
        {R"({"tools": [{"name": "a"}], "result": {"tools": [{"name": "b"}]}})", {"a"}, std::nullopt, true},
        {R"({"tools": [], "result": {"tools": [{"name": "b"}]}})", {"b"}, std::nullopt, true},
        {R"({})", {}, std::nullopt, false},
        {R"({"result": {"toolCount": "3", "tools": [{"name": "b"}], "error": "nested"}, "error": "top"})", {}, QStringLiteral("top"), false},
        {R"({"result": {"tools": [{"name": "b"}, 1]}})", {}, std::nullopt, false}, // strict nested list
        {R"({"error": "top", "result": {"error": "nested"}})", {}, QStringLiteral("top"), true},
        {R"({"error": "", "result": {"error": "nested"}})", {}, QStringLiteral(""), true},
        {R"({"result": {"error": "nested"}})", {}, QStringLiteral("nested"), true},
        {R"({"result": "done"})", {}, std::nullopt, false},
    };
    for (const Row& row : rows) {
        const auto answer = connectorRecordRead<MCPServerToolsResponse>(row.json);
        QStringList names;
        // Names are collected in list order, so the comparison covers the order as well as the
        // content.
        for (const ConnectorToolItem& t : answer.resolvedTools()) names.append(t.name);
        EXPECT_EQ(names, row.names) << row.json;
        EXPECT_EQ(answer.resolvedError(), row.error) << row.json;
        EXPECT_EQ(answer.result.has_value(), row.hasResult) << row.json;
    }
    const auto nested = connectorRecordRead<MCPServerToolsResponse>(R"({"result": {"tools": []}})");
    // Both levels are optional. The && stops at a missing result before its tools are touched, and
    // the ASSERT keeps the dereference below from running on an empty optional.
    ASSERT_TRUE(nested.result && nested.result->tools);
    EXPECT_TRUE(nested.result->tools->isEmpty()); // kept apart from an absent list
    EXPECT_FALSE(connectorRecordRead<MCPServerToolsResponse>(R"({"result": {}})").result->tools);
}

// A dropped list and a truly empty one both resolve to no tools. This flag is what lets a caller
// tell "no tools" from "tools were sent but could not be read".
TEST(ConnectorRecords, ToolsAnswerSaysWhenItsListCouldNotBeRead)
{
    struct Row {
        const char* json;
        bool unreadable;
    };
    // One bad element is enough: 42 beside a valid tool sets the flag, while [] and a missing key
    // do not. A nested toolCount of "3" sets it too, even without a tools key, because the nested
    // answer as a whole could not be read.
    const Row rows[] = {
        {R"({"tools": [{"name": "a"}]})", false},
        {R"({"tools": []})", false},
        {R"({})", false},
        {R"({"tools": "none"})", false}, // not a list: read as absent
        {R"({"tools": [{"name": "a"}, 42]})", true},
        {R"({"tools": ["a"]})", true},
        {R"({"tools": [null]})", true},
        {R"({"result": {"tools": [{"name": "b"}, 1]}})", true},
        {R"({"result": {"toolCount": "3"}})", true},
        {R"({"result": {"tools": [{"name": "b"}]}})", false},
        {R"({"result": "done"})", false}, // not an object: no nested answer was sent
    };
    for (const Row& row : rows) {
        const auto answer = connectorRecordRead<MCPServerToolsResponse>(row.json);
        EXPECT_EQ(answer.toolsUnreadable, row.unreadable) << row.json;
    }
}

// A raw text that reads as a sentence is kept, and retry advice is added unless it already has
// some: "Please try again later." stays as it is. A bare code such as quota_exceeded, or no text
// at all, gives the fallback. If the raw text is JSON, its error or error.message is used.
TEST(ConnectorRecords, ConnectorErrorSentences)
{
    // The fallback has no full stop because it serves as the start of longer sentences.
    const QString fallback = QStringLiteral("Could not load Google connector tools");
    struct Row {
        std::optional<QString> raw;
        const char* expected;
    };
    // Timeouts and offline errors are reworded instead of quoted. "The request timed out." becomes
    // the fallback followed by "timed out" and advice to check the connection, while "Offline"
    // gets a fixed sentence without the fallback.
    const Row rows[] = {
        {std::nullopt, "Could not load Google connector tools. Tap Retry to try again."},
        {QStringLiteral("Quota exceeded"), "Quota exceeded. Tap Retry to try again."},
        {QStringLiteral("Please try again later."), "Please try again later."},
        {QStringLiteral("quota_exceeded"), "Could not load Google connector tools. Tap Retry to try again."},
        {QStringLiteral(R"({"error": "The request timed out."})"),
         "Could not load Google connector tools timed out. Check your connection, then tap Retry."},
        {QStringLiteral("Offline"), "You appear to be offline. Reconnect to the internet, then tap Retry."},
        {QStringLiteral(R"({"error": {"message": "Feature disabled"}})"), "Feature disabled. Tap Retry to try again."},
        {QStringLiteral("Server busy. Tap Retry later"), "Server busy. Tap Retry later"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ConnectorErrorText::message(row.raw, fallback), QLatin1String(row.expected)) << row.raw.value_or("(none)").toStdString();
}
