/*
 * Checks that hosted MCP grants and app connections decode strictly from JSON text, and that the
 * answers and request bodies derived from them are exact. Literal text goes through
 * hostedRecordRead, which parses and decodes in one step, or through hostedRecordFails, which
 * turns a rejection into a bool so that tables can list good and bad text side by side. Decoded
 * records are then asked for derived answers, such as whether automatic control is on or which
 * connections are shown. Each test builds its own records, so none depends on another having run.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/connectors/HostedMCPGrants.h"
#include "TolvaneKit/models/connectors/MCPAppConnections.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Callers have to name T, because it appears only in the return type and cannot be deduced.
template <class T> T hostedRecordRead(const QByteArray& text)
{
    return json::decode<T>(json::parse(text), QString());
}

// Only JsonError counts as a rejection. Another kind of exception escapes and fails the test, so a
// different breakage is not mistaken for strict decoding.
template <class T> bool hostedRecordFails(const QByteArray& text)
{
    try {
        hostedRecordRead<T>(text);
        return false;
    } catch (const JsonError&) {
        return true;
    }
}

// The lease is spliced in as raw JSON without quoting or escaping, so it has to be a complete
// value such as {"mode": "one-hour"}.
QByteArray hostedGrantWithLease(const QString& lease)
{
    return (QStringLiteral(R"({"id": "g", "clientId": "c", "label": "App", "scopes": [], "controlLease": )") + lease +
            QStringLiteral("}")).toUtf8();
}

} // namespace

TEST(HostedMCPRecords, GrantKeysAreRequiredAndStrict)
{
    const QByteArray good = R"({"id": "g", "clientId": "c", "label": "App", "scopes": []})";
    const auto grant = hostedRecordRead<HostedMCPGrant>(good);
    EXPECT_TRUE(grant.scopes.isEmpty());
    EXPECT_FALSE(grant.controlLease);
    // No lease means no automatic control, while the empty lease {} in LeaseTable turns it on.
    // Decoding therefore has to keep an absent lease distinct from an empty one.
    EXPECT_FALSE(grant.automaticControlEnabled());
    // Each row breaks one thing in the good text: scopes missing, scopes null, a numeric label, no
    // id, a number among the scopes, and a lease whose mode is a number.
    for (const char* bad : {R"({"id": "g", "clientId": "c", "label": "App"})",
                            R"({"id": "g", "clientId": "c", "label": "App", "scopes": null})",
                            R"({"id": "g", "clientId": "c", "label": 1, "scopes": []})",
                            R"({"clientId": "c", "label": "App", "scopes": []})",
                            R"({"id": "g", "clientId": "c", "label": "App", "scopes": ["a", 2]})",
                            R"({"id": "g", "clientId": "c", "label": "App", "scopes": [], "controlLease": {"mode": 1}})"})
        EXPECT_TRUE(hostedRecordFails<HostedMCPGrant>(bad)) << bad;

    // One grant without scopes fails the whole list answer.
    EXPECT_TRUE(hostedRecordFails<HostedMCPGrantsResponse>(
        R"({"ok": true, "endpoint": "e", "grants": [{"id": "g", "clientId": "c", "label": "App", "scopes": []},
                                                     {"id": "h", "clientId": "c", "label": "B"}]})"));
    // The empty grants list is acceptable here; the missing endpoint is what fails the answer.
    EXPECT_TRUE(hostedRecordFails<HostedMCPGrantsResponse>(R"({"ok": true, "grants": []})"));
    EXPECT_TRUE(hostedRecordFails<HostedMCPGrantControlResponse>(
        R"({"ok": true, "grant": {"id": "g", "clientId": "c", "label": "App", "scopes": []}})")); // no "message"
    // An "ok" of false is an ordinary value, not a decoding failure, and this answer needs no
    // "message", unlike the control response above.
    EXPECT_FALSE(hostedRecordFails<HostedMCPGrantRevokeResponse>(
        R"({"ok": false, "grant": {"id": "g", "clientId": "c", "label": "App", "scopes": []}})"));

    // A round trip writes back just the members that were read. Writing the absent expiresAt or
    // revokedAt as null would break the object comparison.
    const QJsonObject written = hostedRecordRead<HostedMCPGrant>(hostedGrantWithLease(R"({"mode": "until-revoked"})")).toJson();
    EXPECT_EQ(written.value("controlLease").toObject(), QJsonObject({{"mode", "until-revoked"}}));
    EXPECT_FALSE(grant.toJson().contains("controlLease"));
}

TEST(HostedMCPRecords, LeaseTable)
{
    // A fixed time is passed in, so the rows give the same result whatever the day of the run.
    const QDateTime now = QDateTime(QDate(2026, 12, 19), QTime(12, 0, 0), Qt::UTC);
    struct Row {
        const char* lease;
        bool enabled;
    };
    // The rows show the order of the rules. A revokedAt turns the lease off even in
    // "until-revoked" mode; without one, that mode ignores an expiry that has passed. For the
    // other rows a missing expiry means on, and a present one has to parse, carry a zone and lie
    // strictly after now.
    const Row rows[] = {
        {R"({})", true},
        {R"({"mode": "until-revoked", "expiresAt": "2026-12-18T12:00:00Z"})", true},
        {R"({"mode": "until-revoked", "expiresAt": "2026-12-18T12:00:00Z", "revokedAt": "2026-12-18T13:00:00Z"})", false},
        {R"({"mode": "one-hour"})", true},
        {R"({"mode": "one-hour", "expiresAt": "2026-12-19T13:00:00Z"})", true},
        {R"({"expiresAt": "2026-12-19T11:59:59Z"})", false},
        {R"({"expiresAt": "2026-12-19T13:00:00.000Z"})", false}, // fractional seconds do not parse
        {R"({"expiresAt": "2026-12-19T12:00:00Z"})", false},     // exactly now is not after now
        {R"({"expiresAt": "2026-12-19T14:30:00+02:00"})", true},  // 12:30 UTC
        {R"({"expiresAt": "2026-12-19T13:30:00+02:00"})", false}, // 11:30 UTC
        {R"({"expiresAt": "2026-12-19T07:30:00-05:00"})", true},  // 12:30 UTC
        {R"({"expiresAt": "2026-12-19T13:00:00"})", false},       // no zone
        {R"({"expiresAt": "2026-12-19 13:00:00Z"})", false},
        {R"({"expiresAt": "tomorrow"})", false},
    };
    for (const Row& row : rows) {
        const auto grant = hostedRecordRead<HostedMCPGrant>(hostedGrantWithLease(QString::fromUtf8(row.lease)));
        // A grant that lost its lease would also answer false, so the rows expecting false prove
        // something only once the lease is known to be there.
        ASSERT_TRUE(grant.controlLease) << row.lease;
        EXPECT_EQ(grant.automaticControlEnabled(now), row.enabled) << row.lease;
    }
}

TEST(HostedMCPRecords, MutationScopeIsExact)
{
    HostedMCPGrant grant;
    grant.scopes = {"tolvane.sessions.read", "tolvane.sessions.mutate"};
    EXPECT_TRUE(grant.hasMutationScope());
    // One entry differs in letter case and the other has a leading space; neither is folded or
    // trimmed into a match.
    grant.scopes = {"Tolvane.Sessions.Mutate", " tolvane.sessions.mutate"};
    EXPECT_FALSE(grant.hasMutationScope());
}

TEST(HostedMCPRecords, GrantBodiesKeepTheirMembers)
{
    // The bodies are compared as bytes, so member order counts. QJsonObject sorts its keys and
    // would put "enabled" before "id".
    EXPECT_EQ(HostedMCPGrantBodies::control("g", false, "pw"), R"({"id":"g","enabled":false,"password":"pw"})");
    EXPECT_EQ(HostedMCPGrantBodies::revoke("g"), R"({"id":"g"})");
}

TEST(HostedMCPRecords, AppConnectionTable)
{
    struct Row {
        const char* json;
        bool reads;
    };
    // Scopes must be present and a list, while lastCheck may be absent or empty. A tool count has
    // to be a whole JSON number: 3 reads, but 3.5 and "3" fail the connection.
    const Row rows[] = {
        {R"({"id": "a", "label": "A", "scopes": []})", true},
        {R"({"id": "a", "label": "A"})", false},
        {R"({"id": "a", "label": "A", "scopes": null})", false},
        {R"({"id": "a", "label": "A", "scopes": [], "lastCheck": {}})", true},
        {R"({"id": "a", "label": "A", "scopes": [], "lastCheck": {"tools": 3}})", true},
        {R"({"id": "a", "label": "A", "scopes": [], "lastCheck": {"tools": 3.5}})", false},
        {R"({"id": "a", "label": "A", "scopes": [], "lastCheck": {"tools": "3"}})", false},
        {R"({"id": "a", "label": "A", "scopes": [], "kind": 1})", false},
        {R"({"id": "a", "label": "A", "scopes": [], "lastCheck": "fine"})", false},
    };
    for (const Row& row : rows) EXPECT_EQ(!hostedRecordFails<MCPAppConnection>(row.json), row.reads) << row.json;

    const auto app = hostedRecordRead<MCPAppConnection>(R"({"id": "a", "label": "A", "scopes": [], "lastCheck": {"tools": 3}})");
    ASSERT_TRUE(app.lastCheck);
    EXPECT_EQ(app.lastCheck->tools, 3);
    EXPECT_FALSE(app.lastCheck->state);
    EXPECT_FALSE(hostedRecordRead<MCPAppConnection>(R"({"id": "a", "label": "A", "scopes": []})").lastCheck);

    // 3.5 tools in one connection fails the whole list.
    EXPECT_TRUE(hostedRecordFails<MCPAppConnectionsResponse>(
        R"({"endpoint": "e", "connections": [{"id": "a", "label": "A", "kind": "app", "scopes": []},
                                             {"id": "b", "label": "B", "scopes": [], "lastCheck": {"tools": 3.5}}]})"));
    EXPECT_TRUE(hostedRecordFails<MCPAppConnectionsResponse>(R"({"connections": []})"));
    // Unlike the list answer, an acknowledgement requires no keys, and a missing "ok" reads as
    // false rather than as success.
    const auto ack = hostedRecordRead<MCPAppConnectionAck>("{}");
    EXPECT_FALSE(ack.ok);
    EXPECT_FALSE(ack.connection);
}

TEST(HostedMCPRecords, OnlyPlainAppsAreShown)
{
    const auto answer = hostedRecordRead<MCPAppConnectionsResponse>(R"({"endpoint": "https://home/mcp", "connections": [
        {"id": "1", "label": "App", "kind": "app", "scopes": []},
        {"id": "2", "label": "Capital", "kind": "App", "scopes": []},
        {"id": "3", "label": "No kind", "scopes": []},
        {"id": "4", "label": "Repeat", "kind": "app", "scopes": [], "duplicateOf": "1"},
        {"id": "5", "label": "Empty repeat", "kind": "app", "scopes": [], "duplicateOf": ""},
        {"id": "6", "label": "CLI", "kind": "cli", "scopes": []}]})");
    // Only id 1 remains: kind must be exactly "app", which drops "App", "cli" and a missing kind,
    // and a connection marked with duplicateOf is hidden too. The ASSERT also keeps first() from
    // running on an empty list.
    ASSERT_EQ(answer.shownConnections().size(), 1);
    EXPECT_EQ(answer.shownConnections().first().id, "1");
    EXPECT_EQ(answer.endpoint, "https://home/mcp");
}

TEST(HostedMCPRecords, ScopeVocabularyAndSaveBody)
{
    const auto& scopes = MCPAppScopes::all();
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_EQ(scopes.size(), 3);
    EXPECT_EQ(scopes[0], (MCPAppScopes::Scope{"tolvane.sessions.read", "Read", "List and read sessions"}));
    EXPECT_EQ(scopes[1], (MCPAppScopes::Scope{"tolvane.sessions.write", "Write", "Send text to sessions"}));
    EXPECT_EQ(scopes[2], (MCPAppScopes::Scope{"tolvane.sessions.mutate", "Control",
                                              "Start, resume, and hand off sessions automatically"}));
    EXPECT_EQ(MCPAppConnectionBodies::saveScopes("a", {}), R"({"id":"a","scopes":[],"confirm":true})");
    // Scopes are written as given, with order and repeats kept, so a caller that wants a set has
    // to remove repeats first.
    EXPECT_EQ(MCPAppConnectionBodies::saveScopes("a", {"w", "r", "w"}), R"({"id":"a","scopes":["w","r","w"],"confirm":true})");
    EXPECT_EQ(MCPAppConnectionBodies::remove("a"), R"({"id":"a"})");
}
