/*
 * Checks the rules that decide which server addresses the client accepts, prefers and treats as
 * the same. EndpointContract compares URLs with three configured origins: the legacy app, the new
 * app and the root that carries the MCP endpoint. These origins are shared state, so the fixture
 * sets them before a test and resets them afterwards. The ServerOrigin test needs none of this,
 * since its functions get the base address as an argument.
 */
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/networking/ServerOrigin.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;
namespace EC = EndpointContract;

namespace {

// The built-in values; the rules are the same for any configured origins.
const QString kLegacy = QStringLiteral("https://tolvane.drovanix.com");
const QString kNew = QStringLiteral("https://app.tolvane.com");
const QString kRoot = QStringLiteral("https://tolvane.com");

// Gives its tests the built-in origins. The assertion in SetUp is fatal, so a test body does not
// run on origins left by something else, and TearDown undoes a replacement made inside a test.
class EndpointContractTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(EC::setOrigins(EC::builtInOrigins())); }
    void TearDown() override { EC::resetOrigins(); }
};

QByteArray metadataBytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Builds a document that passes for the new origin, so a test can spoil one thing at a time. The
// extra scopes entry shows that unknown keys are tolerated.
QJsonObject authorizationMetadata(const QString& issuer)
{
    return {{"issuer", issuer},
            {"authorization_endpoint", kNew + "/oauth/authorize"},
            {"token_endpoint", kNew + "/oauth/token"},
            {"registration_endpoint", kNew + "/oauth/register"},
            {"scopes_supported", QJsonArray{"x"}}};
}

} // namespace

TEST_F(EndpointContractTest, OriginsHaveNoPathAndNoTrailingSlash)
{
    EXPECT_EQ(EC::legacyAppOrigin().toString(), kLegacy);
    EXPECT_EQ(EC::newAppOrigin().toString(), kNew);
    EXPECT_EQ(EC::mcpEndpoint().toString(), kRoot + "/mcp");
    EXPECT_EQ(EC::trustedAppHosts(), QStringList({"tolvane.drovanix.com", "app.tolvane.com"}));
}

TEST_F(EndpointContractTest, BareLegacyDefault)
{
    // A lone slash and upper-case letters in the host do not change the identity.
    for (const QString& yes : {kLegacy, kLegacy + "/", QString("https://TOLVANE.Drovanix.com")})
        EXPECT_TRUE(EC::isKnownLegacyDefault(QUrl(yes))) << yes.toStdString();
    // The match is strict otherwise: an empty query counts as a query, and port 443 is refused
    // when written out even though it is the https default.
    for (const QString& no : {kLegacy + "/x", kLegacy + "/?", kLegacy + "?a=1", kLegacy + "#f", QString("https://u@tolvane.drovanix.com"),
                              QString("https://tolvane.drovanix.com:443"), QString("http://tolvane.drovanix.com"), kNew})
        EXPECT_FALSE(EC::isKnownLegacyDefault(QUrl(no))) << no.toStdString();
    EXPECT_FALSE(EC::isKnownLegacyDefault(std::nullopt));
    EXPECT_TRUE(EC::isKnownNewDefault(QUrl(kNew + "/")));
    // Migration has one direction; going from new to legacy is not one.
    EXPECT_TRUE(EC::isDefaultMigration(QUrl(kLegacy), QUrl(kNew)));
    EXPECT_FALSE(EC::isDefaultMigration(QUrl(kNew), QUrl(kLegacy)));
}

TEST_F(EndpointContractTest, BaseURLForASettingAndAReadiness)
{
    using R = EndpointReadiness;
    // With no setting, the readiness alone picks the origin. A stored legacy address moves to the
    // new one once that is verified and is otherwise returned as written, slash included. Other
    // servers keep their address whatever the readiness.
    EXPECT_EQ(EC::appBaseURL(std::nullopt, R::newServiceVerified), QUrl(kNew));
    EXPECT_EQ(EC::appBaseURL(std::nullopt, R::legacyOnly), QUrl(kLegacy));
    EXPECT_EQ(EC::appBaseURL(QUrl(kLegacy + "/"), R::newServiceVerified), QUrl(kNew));
    EXPECT_EQ(EC::appBaseURL(QUrl(kLegacy + "/"), R::legacyOnly), QUrl(kLegacy + "/"));
    EXPECT_EQ(EC::appBaseURL(QUrl(kNew), R::newServiceVerified), QUrl(kNew));
    EXPECT_EQ(EC::appBaseURL(QUrl("https://my.server.example"), R::newServiceVerified), QUrl("https://my.server.example"));
}

TEST_F(EndpointContractTest, AuthorizationMetadataMustMatchExactly)
{
    // The address the document came from is checked together with its content.
    const QUrl at(kNew + "/.well-known/oauth-authorization-server");
    EXPECT_TRUE(EC::isValidNewAuthorizationMetadata(metadataBytes(authorizationMetadata(kNew)), at, 200));
    // The issuer is compared as exact text, so one trailing slash is enough to refuse it.
    EXPECT_FALSE(EC::isValidNewAuthorizationMetadata(metadataBytes(authorizationMetadata(kNew + "/")), at, 200));
    // The same good document is refused when it comes from the root origin, and below when its
    // source address is unknown.
    EXPECT_FALSE(EC::isValidNewAuthorizationMetadata(metadataBytes(authorizationMetadata(kNew)), QUrl(kRoot + "/.well-known/oauth-authorization-server"), 200));
    EXPECT_FALSE(EC::isValidNewAuthorizationMetadata(metadataBytes(authorizationMetadata(kNew)), std::nullopt, 200));
    EXPECT_FALSE(EC::isValidNewAuthorizationMetadata(metadataBytes(authorizationMetadata(kNew)), at, 404));
    QJsonObject missing = authorizationMetadata(kNew);
    missing.remove("registration_endpoint");
    EXPECT_FALSE(EC::isValidNewAuthorizationMetadata(metadataBytes(missing), at, 200));
    EXPECT_FALSE(EC::isValidNewAuthorizationMetadata("not json", at, 200));
}

TEST_F(EndpointContractTest, ProtectedResourceMetadataMustNameTheMCPEndpointAndOnlyTheNewOrigin)
{
    const QUrl first(kRoot + "/.well-known/oauth-protected-resource");
    const QUrl second(kRoot + "/.well-known/oauth-protected-resource/mcp");
    const QJsonObject good{{"resource", kRoot + "/mcp"}, {"authorization_servers", QJsonArray{kNew}}};
    EXPECT_TRUE(EC::isValidNewProtectedResourceMetadata(metadataBytes(good), first, 200));
    // Both well-known paths are accepted, and 204 shows that success is not limited to status 200.
    EXPECT_TRUE(EC::isValidNewProtectedResourceMetadata(metadataBytes(good), second, 204));
    EXPECT_FALSE(EC::isValidNewProtectedResourceMetadata(metadataBytes(good), QUrl(kNew + "/.well-known/oauth-protected-resource"), 200));
    // Naming the new origin is not enough: a second authorization server next to it makes the
    // document invalid.
    EXPECT_FALSE(EC::isValidNewProtectedResourceMetadata(
        metadataBytes({{"resource", kRoot + "/mcp"}, {"authorization_servers", QJsonArray{kNew, kLegacy}}}), first, 200));
    // The resource must be the endpoint with its /mcp path, not the bare root.
    EXPECT_FALSE(EC::isValidNewProtectedResourceMetadata(metadataBytes({{"resource", kRoot}, {"authorization_servers", QJsonArray{kNew}}}), first, 200));
}

TEST_F(EndpointContractTest, HandoffStorageIdentities)
{
    // The new and the legacy address share one storage identity, the legacy text without a slash,
    // so data saved under either is found from both.
    EXPECT_EQ(EC::handoffStorageIdentity(QUrl(kNew)), kLegacy);
    EXPECT_EQ(EC::handoffStorageIdentity(QUrl(kLegacy + "/")), kLegacy);
    EXPECT_EQ(EC::handoffStorageIdentity(QUrl("https://my.server.example")), "https://my.server.example");
    // The new origin comes first, followed by four legacy spellings: lower and upper case host,
    // without and with a slash. Starting from the legacy address leaves those four, and another
    // server has just its own.
    EXPECT_EQ(EC::handoffStorageIdentities(QUrl(kNew)),
              QStringList({kNew, kLegacy, kLegacy + "/", "https://TOLVANE.DROVANIX.COM", "https://TOLVANE.DROVANIX.COM/"}));
    EXPECT_EQ(EC::handoffStorageIdentities(QUrl(kLegacy + "/")).size(), 4);
    EXPECT_EQ(EC::handoffStorageIdentities(QUrl("https://x.example")), QStringList({"https://x.example"}));
}

TEST_F(EndpointContractTest, TrustedDesktopArtifactURLs)
{
    const QString path = kNew + "/api/home/desktop-release/artifact";
    // Parameter order is free. A given version must be equal, while nullopt accepts another
    // well-formed version, including a pre-release part or an encoded plus sign.
    EXPECT_TRUE(EC::isTrustedDesktopArtifactURL(QUrl(path + "?platform=mac&version=1.4.2"), "mac", QString("1.4.2")));
    EXPECT_TRUE(EC::isTrustedDesktopArtifactURL(QUrl(path + "?version=1.4.2&platform=mac"), "mac", std::nullopt));
    EXPECT_TRUE(EC::isTrustedDesktopArtifactURL(QUrl(path + "?platform=mac&version=1.4.2-beta.1"), "mac", std::nullopt));
    EXPECT_TRUE(EC::isTrustedDesktopArtifactURL(QUrl(path + "?platform=mac&version=1.4.2%2B7"), "mac", std::nullopt));
    // Starting from an accepted address, the rows vary the version, the number of parameters, the
    // scheme, port, fragment, host and platform. The expected version is 1.4.2 throughout.
    const QStringList untrusted{
        path + "?platform=mac&version=1.4.3",  path + "?platform=mac&version=1.4.2&x=1", path + "?platform=mac&platform=mac",
        path + "?platform=mac&version=1.4",    "http://app.tolvane.com/api/home/desktop-release/artifact?platform=mac&version=1.4.2",
        "https://app.tolvane.com:8443/api/home/desktop-release/artifact?platform=mac&version=1.4.2",
        path + "?platform=mac&version=1.4.2#f", kRoot + "/api/home/desktop-release/artifact?platform=mac&version=1.4.2",
        path + "?platform=linux&version=1.4.2"};
    for (const QString& url : untrusted)
        EXPECT_FALSE(EC::isTrustedDesktopArtifactURL(QUrl(url), "mac", QString("1.4.2"))) << url.toStdString();
}

TEST_F(EndpointContractTest, OriginsMustBeHttpsOrLoopbackHttpWithoutPath)
{
    // In both refused sets just the first origin is bad, which shows that one bad entry rejects
    // the whole set.
    EXPECT_FALSE(EC::setOrigins({QUrl("http://example.com"), QUrl(kNew), QUrl(kRoot)}));
    EXPECT_FALSE(EC::setOrigins({QUrl(kLegacy + "/base"), QUrl(kNew), QUrl(kRoot)}));
    EXPECT_EQ(EC::legacyAppOrigin(), QUrl(kLegacy)) << "a refused replacement changes nothing";
    // Loopback may use plain http, and the trailing slash is dropped when the origin is stored.
    ASSERT_TRUE(EC::setOrigins({QUrl("http://127.0.0.1:8123/"), QUrl("http://localhost:9000"), QUrl(kRoot)}));
    EXPECT_EQ(EC::legacyAppOrigin().toString(), "http://127.0.0.1:8123");
    EXPECT_TRUE(EC::isKnownLegacyDefault(QUrl("http://127.0.0.1:8123/")));
    // The port belongs to the identity, so a neighbouring port is a different server.
    EXPECT_FALSE(EC::isKnownLegacyDefault(QUrl("http://127.0.0.1:8124")));
}

TEST(ServerOrigin, ResolvesOnlyWithinTheBaseOriginAndOnlyForAllowedServers)
{
    // The path of the base must not appear in the results.
    const QUrl base("https://home.example.org/some/path");
    EXPECT_EQ(ServerOrigin::resolve(base, "/api/home/health"), QUrl("https://home.example.org/api/home/health"));
    // A reference starting with two slashes takes just the scheme from the base and brings its own
    // host, so it would leave the origin.
    EXPECT_EQ(ServerOrigin::resolve(base, "//evil.example/api"), std::nullopt);
    EXPECT_EQ(ServerOrigin::resolve(base, "https://evil.example/api"), std::nullopt);
    EXPECT_EQ(ServerOrigin::resolve(base, "http://home.example.org/api"), std::nullopt);
    EXPECT_EQ(ServerOrigin::resolve(base, "https://home.example.org:8443/api"), std::nullopt);
    // Port 443 equals the https default, so the origin is the same, yet the result keeps the port
    // as written.
    EXPECT_EQ(ServerOrigin::resolve(base, "https://home.example.org:443/api"), QUrl("https://home.example.org:443/api"));
    EXPECT_EQ(ServerOrigin::resolve(QUrl("http://home.example.org"), "/api"), std::nullopt) << "plain http off loopback";
    EXPECT_TRUE(ServerOrigin::resolve(QUrl("http://127.0.0.1:5000"), "/api"));
    EXPECT_TRUE(ServerOrigin::resolve(QUrl("http://[::1]:5000"), "/api"));
    EXPECT_TRUE(ServerOrigin::resolve(QUrl("http://localhost"), "/api"));
    EXPECT_EQ(ServerOrigin::originText(QUrl("https://h.example:8443/a?b")), "https://h.example:8443");
    EXPECT_EQ(ServerOrigin::originText(QUrl("https://h.example/a")), "https://h.example");
    // Without scheme and host there is no origin to name, and the text is empty.
    EXPECT_EQ(ServerOrigin::originText(QUrl("/relative")), QString());
}
