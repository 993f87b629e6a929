/*
 * Checks how Google connection answers and request bodies are decoded from JSON, completed from
 * each other and written back. Literal JSON goes through recordsRead, which parses and decodes it
 * into the named record type, and the fields are then compared; recordsFails turns a JsonError
 * into true so that a rejection can be asserted as well. The cases keep three outcomes apart: an
 * optional key that is absent takes a default, a wrongly typed strict key rejects the whole
 * record, and lenient keys such as error drop a value they can't use. The tests share no state, so
 * their order does not matter.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/connections/ConnectedApp.h"
#include "TolvaneKit/models/connections/GoogleConnectionRequests.h"
#include "TolvaneKit/models/connections/GoogleConnections.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// The record type appears only as the return type, so callers have to name it. Exceptions are not
// caught here: outside recordsFails, one ends the running test as a failure.
template <class T> T recordsRead(const char* text)
{
    return json::decode<T>(json::parse(QByteArray(text)), QString());
}

// Only JsonError counts as a rejection; another exception type passes through and fails the test.
// The texts given to it are well-formed JSON, so true points at the record's own rules and not at
// the syntax.
template <class T> bool recordsFails(const char* text)
{
    try {
        recordsRead<T>(text);
        return false;
    } catch (const JsonError&) {
        return true;
    }
}

} // namespace

// The defaults differ by field: a missing ok reads as true, but a missing clientConfigured reads
// as false. An empty object is therefore a successful answer with nothing set up.
TEST(GoogleConnectionRecords, EmptyAnswerReadsAsNothingConnected)
{
    const auto a = recordsRead<GoogleConnectionsResponse>("{}");
    EXPECT_TRUE(a.ok);
    EXPECT_FALSE(a.error);
    EXPECT_FALSE(a.clientConfigured);
    EXPECT_FALSE(a.clientId);
    EXPECT_EQ(a.redirectUrl, GoogleConnectionsResponse::defaultRedirectURL());
    // Beyond equality with the type's own default, only the scheme and the path are fixed, so the
    // host can change without touching this test.
    EXPECT_TRUE(a.redirectUrl.endsWith(QLatin1String("/api/connections/google/callback")));
    EXPECT_TRUE(a.redirectUrl.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(a.accounts.isEmpty());
    EXPECT_FALSE(a.cloud);
    EXPECT_TRUE(a.connections.isEmpty());
}

// One bad key anywhere throws for the whole response. In the accounts case the second element's
// "enabled": "yes" also costs the valid first one. The nested google object fails for lack of
// clientConfigured, and the connections row for lack of an id.
TEST(GoogleConnectionRecords, StrictKeysFailTheWholeAnswer)
{
    // EXPECT lets the loop go on after a failure, and the streamed text tells which case it was.
    for (const char* text : {R"({"ok": "true"})", R"({"redirectUrl": 3})", R"({"google": {"clientId": "x"}})",
                             R"({"accounts": [{"email": "a@b"}, {"enabled": "yes"}]})", R"({"connections": [{"account": "a"}]})",
                             R"({"accounts": [{"services": {"drive": 1}}]})", R"({"cloud": {"signedIn": "no"}})",
                             R"({"accounts": {}})"})
        EXPECT_TRUE(recordsFails<GoogleConnectionsResponse>(text)) << text;
}

// A plain text and an object with a message both end up as the same string. Unusable forms, such
// as 7 or an object with only a code, give no error instead of throwing, so a badly formed error
// does not cost the rest of the answer.
TEST(GoogleConnectionRecords, ErrorIsATextOrAMessageAndNeverFails)
{
    EXPECT_EQ(recordsRead<GoogleConnectionsResponse>(R"({"error": "vault_locked"})").error, "vault_locked");
    EXPECT_EQ(recordsRead<GoogleConnectionsResponse>(R"({"error": {"message": "Busy"}})").error, "Busy");
    EXPECT_FALSE(recordsRead<GoogleConnectionsResponse>(R"({"error": 7})").error);
    EXPECT_FALSE(recordsRead<GoogleConnectionsResponse>(R"({"error": {"code": 7}})").error);
    EXPECT_FALSE(recordsRead<GoogleConnectionsResponse>(R"({"error": null, "ok": null})").error);
    EXPECT_TRUE(recordsRead<GoogleConnectionsResponse>(R"({"ok": null})").ok); // null is missing: the default
}

TEST(GoogleConnectionRecords, ClientFieldsComeFromTheTopOrTheNestedClient)
{
    const auto nested = recordsRead<GoogleConnectionsResponse>(
        R"({"google": {"clientConfigured": true, "clientId": "id-1", "redirectUrl": "https://x/cb"}})");
    EXPECT_TRUE(nested.clientConfigured);
    EXPECT_EQ(nested.clientId, "id-1");
    EXPECT_EQ(nested.redirectUrl, "https://x/cb");
    // The choice goes by whether the key is present, not by its value: the top-level false beats
    // the nested true.
    const auto top = recordsRead<GoogleConnectionsResponse>(
        R"({"clientConfigured": false, "clientId": "top", "redirectUrl": "", "google": {"clientConfigured": true, "clientId": "id-1", "redirectUrl": "https://x/cb"}})");
    EXPECT_FALSE(top.clientConfigured);
    EXPECT_EQ(top.clientId, "top");
    EXPECT_EQ(top.redirectUrl, GoogleConnectionsResponse::defaultRedirectURL()); // empty wins over the nested address
}

TEST(GoogleConnectionRecords, AccountsAreCompletedFromTheirRows)
{
    const auto a = recordsRead<GoogleConnectionsResponse>(R"({
        "cloud": {"signedIn": false, "reason": "Not signed in"},
        "connections": [{"id": "c1", "account": "Owner@Example.com", "enabled": false, "lastError": "stale"}],
        "accounts": [
            {"email": "owner@example.com", "enabled": null, "services": {"cloud": true}},
            {"id": "x9", "email": "other@example.com"},
            {"id": "c1", "email": "third@example.com", "enabled": true, "lastError": "own", "services": {"cloud": true},
             "cloudActivation": {"ok": true}}
        ]})");
    // ASSERT stops the test on a wrong size, since the indexing below would otherwise run past the
    // end of the list.
    ASSERT_EQ(a.accounts.size(), 3);
    const GoogleConnectedAccount& first = a.accounts[0];
    EXPECT_EQ(first.id, "c1");
    EXPECT_EQ(first.legacyConnectionID, "c1");
    EXPECT_FALSE(first.hasExplicitEnabled);
    EXPECT_FALSE(first.enabled); // the row's, since "enabled" was null
    EXPECT_EQ(first.lastError, "stale");
    // This account grants Cloud but sends no activation of its own, so the response-wide cloud
    // summary supplies both the false and the reason.
    EXPECT_EQ(first.cloudActivation, (GoogleCloudActivation{false, QStringLiteral("Not signed in")}));
    EXPECT_FALSE(first.services.drive); // a services object grants only what it names

    const GoogleConnectedAccount& second = a.accounts[1]; // no row: as decoded
    EXPECT_EQ(second.id, "x9");
    EXPECT_TRUE(second.enabled);
    EXPECT_TRUE(second.services.drive); // no "services": Drive only
    EXPECT_FALSE(second.services.cloud);

    const GoogleConnectedAccount& third = a.accounts[2]; // matched by id; its own values stay
    EXPECT_TRUE(third.enabled);
    EXPECT_EQ(third.lastError, "own");
    // The account's own activation beats the signed-out summary, and the summary's reason is not
    // mixed into it.
    EXPECT_EQ(third.cloudActivation, (GoogleCloudActivation{true, std::nullopt}));
}

// Without an accounts key, each row becomes an account. Services come from scopes or apps: the
// cloud-platform scope of r1 gives Cloud alone, while GMAIL and Calendar of r2 match in either
// case. The provider is no filter here, as the slack row becomes an account too.
TEST(GoogleConnectionRecords, OlderShapeMakesOneAccountPerRow)
{
    const char* rows = R"("connections": [
        {"id": "r1", "account": "a@x", "scopes": ["https://www.googleapis.com/auth/cloud-platform"]},
        {"id": "r2", "provider": "slack", "account": "b@x", "apps": ["GMAIL", "Calendar"], "enabled": false}])";
    // The rows text has no outer braces, so other keys can be joined on behind it. The joined
    // QByteArray is a temporary that lives to the end of the full expression, so its constData
    // pointer stays valid during the read.
    const auto legacy = recordsRead<GoogleConnectionsResponse>(
        (QByteArray("{") + rows + R"(, "cloud": {"account": "A@X", "signedIn": true}})").constData());
    ASSERT_EQ(legacy.accounts.size(), 2);
    EXPECT_EQ(legacy.accounts[0].id, "r1");
    // An account made from a row counts as having an explicit enabled value, even though r1 has no
    // such key.
    EXPECT_TRUE(legacy.accounts[0].hasExplicitEnabled);
    EXPECT_EQ(legacy.accounts[0].services, (GoogleConnectedServices{false, true, false, false}));
    EXPECT_FALSE(legacy.accounts[0].cloudActivation); // signed in: Cloud works
    EXPECT_EQ(legacy.accounts[1].services, (GoogleConnectedServices{false, false, true, true}));
    EXPECT_FALSE(legacy.accounts[1].enabled);

    // With no cloud summary at all, a row that grants Cloud is taken as not activated, and there
    // is no reason to show.
    const auto noSummary = recordsRead<GoogleConnectionsResponse>((QByteArray("{") + rows + "}").constData());
    EXPECT_EQ(noSummary.accounts[0].cloudActivation, (GoogleCloudActivation{false, std::nullopt}));
    // An empty accounts list is an answer in its own right: no accounts are made from the rows,
    // though the rows themselves are still read.
    const auto emptyList = recordsRead<GoogleConnectionsResponse>((QByteArray("{") + rows + R"(, "accounts": []})").constData());
    EXPECT_TRUE(emptyList.accounts.isEmpty());
    EXPECT_EQ(emptyList.connections.size(), 2);
}

TEST(GoogleConnectionRecords, AccountWritesAndReadsBack)
{
    const auto bare = recordsRead<GoogleConnectedAccount>("{}");
    EXPECT_EQ(bare.id, "");
    EXPECT_EQ(bare.email, "");
    EXPECT_FALSE(bare.legacyConnectionID);
    EXPECT_EQ(recordsRead<GoogleConnectedAccount>(R"({"account": "z@x"})").email, "z@x");
    EXPECT_EQ(recordsRead<GoogleConnectedAccount>(R"({"email": "e@x", "account": "z@x"})").email, "e@x");

    const GoogleConnectedAccount made = GoogleConnectedAccount::make(std::nullopt, std::nullopt, QStringLiteral("m@x"), false,
                                                                     false, QStringLiteral("oops"), {true, true, false, false},
                                                                     GoogleCloudActivation{false, QStringLiteral("r")});
    // With neither of the first two arguments given, the email doubles as the id. Such an id is
    // not written out below.
    EXPECT_EQ(made.id, "m@x");
    const QJsonObject written = made.toJson();
    EXPECT_FALSE(written.contains(QStringLiteral("id")));
    const auto back = GoogleConnectedAccount::fromJson(written, QString());
    EXPECT_EQ(back.email, made.email);
    EXPECT_EQ(back.enabled, made.enabled);
    EXPECT_EQ(back.services, made.services);
    EXPECT_EQ(back.cloudActivation, made.cloudActivation);
    // Reading back marks enabled as explicit because toJson writes the key.
    EXPECT_TRUE(back.hasExplicitEnabled);
}

// Labels follow the field order Drive, Cloud, Gmail, Calendar. The brace initialisers in these
// tests depend on that same order, so moving a field would silently change what they mean.
TEST(GoogleConnectionRecords, ServiceLabelsAndMaskedClient)
{
    EXPECT_EQ((GoogleConnectedServices{true, true, true, true}).labels(),
              (QStringList{"Google Drive", "Google Cloud", "Gmail", "Google Calendar"}));
    // With no service granted, the summary falls back to a fixed word instead of an empty text.
    EXPECT_EQ(GoogleConnectedServices{}.summary(), "Connected");
    EXPECT_EQ((GoogleConnectedServices{true, false, true, false}).summary(), QString::fromUtf8("Google Drive · Gmail"));
    // At most eight characters stay visible. The ellipsis is added even when nothing was cut, so
    // "abc" and an empty id get one too.
    EXPECT_EQ(ConnectionsGoogleClient::masked(QStringLiteral("abcdefghijk")), QString::fromUtf8("abcdefgh…"));
    EXPECT_EQ(ConnectionsGoogleClient::masked(QStringLiteral("abc")), QString::fromUtf8("abc…"));
    EXPECT_EQ(ConnectionsGoogleClient::masked(QString()), QString::fromUtf8("…"));
}

TEST(ConnectedAppRecords, DefaultsStrictFieldsAndStamps)
{
    const auto bare = recordsRead<ConnectedApp>(R"({"id": "c", "enabled": null})");
    EXPECT_EQ(bare.provider, "google");
    EXPECT_EQ(bare.account, "");
    EXPECT_TRUE(bare.enabled);
    EXPECT_FALSE(bare.createdAt);
    EXPECT_TRUE(bare.apps.isEmpty());
    EXPECT_FALSE(recordsRead<ConnectedApp>(R"({"id": "c", "enabled": false})").enabled);

    // A text stamp is kept as it is, without being checked as a date. Numbers lose their fraction
    // toward zero, so 25.9 gives 25 and -3.7 gives -3. Other kinds, and a number as large as
    // 1e300, give no stamp but do not reject the record.
    const struct {
        const char* json;
        std::optional<QString> stamp;
    } stamps[] = {{R"("2026-12-01 whatever")", QStringLiteral("2026-12-01 whatever")}, {"25", QStringLiteral("25")},
                  {"25.9", QStringLiteral("25")}, {"-3.7", QStringLiteral("-3")}, {"true", std::nullopt},
                  {"[1]", std::nullopt}, {"1e300", std::nullopt}};
    for (const auto& row : stamps) {
        const QByteArray text = QByteArray(R"({"id": "c", "createdAt": )") + row.json + "}";
        EXPECT_EQ(recordsRead<ConnectedApp>(text.constData()).createdAt, row.stamp) << row.json;
    }

    // These keys are strict, unlike createdAt: a missing id, a number among the scopes, a numeric
    // account or a textual enabled each throws.
    for (const char* text : {R"({"account": "a"})", R"({"id": "c", "scopes": ["a", 1]})", R"({"id": "c", "account": 4})",
                             R"({"id": "c", "enabled": "no"})"})
        EXPECT_TRUE(recordsFails<ConnectedApp>(text)) << text;
}

TEST(ConnectedAppRecords, AppNamesAndSummaries)
{
    EXPECT_EQ(ConnectedApp::appName(QStringLiteral("GMAIL")), "Gmail");
    EXPECT_EQ(ConnectedApp::appName(QStringLiteral("Drive")), "Drive");
    // Upper-casing the first letter and lowering the rest would give "Youtube", so this name needs
    // its own spelling.
    EXPECT_EQ(ConnectedApp::appName(QStringLiteral("youTube")), "YouTube");
    EXPECT_EQ(ConnectedApp::appName(QStringLiteral("sheets")), "Sheets");
    EXPECT_EQ(ConnectedApp::appName(QString()), "");
    EXPECT_EQ(ConnectedApp::summary(QStringList{"gmail", "drive", "sheets"}), QString::fromUtf8("Gmail · Drive · Sheets"));
    // Repeated apps are not merged; the summary has one part for each list entry.
    EXPECT_EQ(ConnectedApp::summary(QStringList{"drive", "drive"}), QString::fromUtf8("Drive · Drive"));
    EXPECT_EQ(ConnectedApp::summary(QStringList{}), "");
}

// ConnectedAppReply requires ok. Its connection may be absent, but one that is sent must decode in
// full, and {"account": "x"} has no id.
TEST(ConnectedAppRecords, RepliesOfSwitchAndTest)
{
    EXPECT_TRUE(recordsFails<ConnectedAppReply>("{}"));
    const auto bare = recordsRead<ConnectedAppReply>(R"({"ok": true})");
    EXPECT_FALSE(bare.error);
    EXPECT_FALSE(bare.connection);
    EXPECT_TRUE(recordsFails<ConnectedAppReply>(R"({"ok": true, "connection": {"account": "x"}})"));

    // An empty list of checks and an absent one stay distinct: the first gives an optional that
    // holds an empty list, the second an empty optional. The ASSERT protects the dereference.
    const auto emptyChecks = recordsRead<ConnectionTestReply>(R"({"ok": false, "checks": []})");
    ASSERT_TRUE(emptyChecks.checks);
    EXPECT_TRUE(emptyChecks.checks->isEmpty());
    EXPECT_FALSE(recordsRead<ConnectionTestReply>(R"({"ok": true})").checks);
    EXPECT_TRUE(recordsFails<ConnectionTestReply>(R"({"ok": true, "checks": [{"app": "drive", "ok": true}, {"app": "gmail"}]})"));
}

// Both google and connections are required here, where GoogleConnectionsResponse fills in
// defaults. A null google is no better than a missing one.
TEST(ConnectedAppRecords, ConnectedAppsResponseNeedsClientAndRows)
{
    const auto read = recordsRead<ConnectedAppsResponse>(R"({"google": {"clientConfigured": false}, "connections": []})");
    EXPECT_TRUE(read.connections.isEmpty());
    EXPECT_TRUE(recordsFails<ConnectedAppsResponse>(R"({"connections": []})"));
    EXPECT_TRUE(recordsFails<ConnectedAppsResponse>(R"({"google": null, "connections": []})"));
    EXPECT_TRUE(recordsFails<ConnectedAppsResponse>(R"({"google": {"clientConfigured": true}})"));
    EXPECT_TRUE(recordsFails<ConnectedAppsResponse>(
        R"({"google": {"clientConfigured": true}, "connections": [{"id": "a"}, {"account": "b"}]})"));
}

// Bodies are compared as bytes, so key order and compact form matter. A QJsonObject sorts its keys
// and would put returnTo before services, which fails this comparison.
TEST(GoogleConnectionRequests, BodiesAndAnswers)
{
    EXPECT_EQ(GoogleClientBody{}.toJsonBytes(), QByteArray(R"({"clientId":"","clientSecret":""})"));
    EXPECT_EQ((GoogleConnectStartRequest{{"drive", "cloud"}, "native"}).toJsonBytes(),
              QByteArray(R"({"services":["drive","cloud"],"returnTo":"native"})"));
    EXPECT_EQ(EnabledBody{true}.toJsonBytes(), QByteArray(R"({"enabled":true})"));

    EXPECT_TRUE(recordsFails<GoogleClientReply>("{}"));
    // With no client fields the result is no client at all, not one filled with defaults.
    EXPECT_FALSE(recordsRead<GoogleClientReply>(R"({"ok": true})").resolvedClient());
    EXPECT_EQ(recordsRead<GoogleClientReply>(R"({"ok": true, "clientConfigured": true, "clientId": "i"})").resolvedClient(),
              (ConnectionsGoogleClient{true, QStringLiteral("i"), std::nullopt}));
    // The nested client wins here, true over the top-level false, which is the reverse of the
    // precedence in GoogleConnectionsResponse.
    EXPECT_EQ(recordsRead<GoogleClientReply>(
                  R"({"ok": true, "clientConfigured": false, "google": {"clientConfigured": true, "redirectUrl": "https://r"}})")
                  .resolvedClient(),
              (ConnectionsGoogleClient{true, std::nullopt, QStringLiteral("https://r")}));
    EXPECT_TRUE(recordsFails<GoogleClientReply>(R"({"ok": true, "google": {}})"));

    const auto start = recordsRead<GoogleConnectStartResponse>("{}");
    EXPECT_TRUE(start.ok);
    EXPECT_FALSE(start.resolvedAuthURL());
    // The url key serves as a fallback; authUrl is preferred when both are sent.
    EXPECT_EQ(recordsRead<GoogleConnectStartResponse>(R"({"url": "https://u"})").resolvedAuthURL(), "https://u");
    EXPECT_EQ(recordsRead<GoogleConnectStartResponse>(R"({"url": "https://u", "authUrl": "https://a"})").resolvedAuthURL(),
              "https://a");
    EXPECT_TRUE(recordsFails<GoogleConnectStartResponse>(R"({"authUrl": 5})"));

    // All three flags default to false, so an empty repair answer does not pass for success, while
    // an empty start answer has ok set to true.
    const auto repair = recordsRead<GoogleCloudRepairResponse>("{}");
    EXPECT_FALSE(repair.ok || repair.repaired || repair.alreadySignedIn);
    EXPECT_FALSE(recordsRead<GoogleCloudRepairResponse>(R"({"error": {"code": 1}})").error);
    EXPECT_FALSE(recordsRead<GoogleCloudRepairResponse>(R"({"error": 3})").error);
    EXPECT_EQ(recordsRead<GoogleCloudRepairResponse>(R"({"error": {"message": "m"}})").error, "m");
    EXPECT_TRUE(recordsFails<GoogleCloudRepairResponse>(R"({"repaired": "yes"})"));

    const auto disconnect = recordsRead<GoogleDisconnectResponse>(R"({"ok": false})");
    EXPECT_FALSE(disconnect.ok);
    EXPECT_FALSE(disconnect.error);
    EXPECT_TRUE(recordsFails<GoogleDisconnectResponse>("{}"));
    EXPECT_TRUE(recordsFails<Ack>(R"({"error": "x"})"));
}
