// The fleet status service against the demo fleet: without a cookie (none,
// or an empty one) it answers needsSignIn and sends nothing; with the
// keychain's cookie it reads the report from the configured server, and each
// failure mode of the route becomes its own result (404 with its own text, 401
// as needsSignIn, 500 with the server's message, a wrongly shaped report with
// the key path that failed, an unreachable server with the network text).
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/views/fleet/FleetStatusService.h"
#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtNetwork/QTcpServer>

namespace tolvane {
namespace {

const QString kFleetStatusRoute = QStringLiteral("/api/home/dozozaziviz-status");

class FleetStatusServiceTest : public test::DemoFleetTest {
protected:
    void SetUp() override
    {
        test::DemoFleetTest::SetUp();
        SessionCookieCache::write(std::nullopt);
    }
    void TearDown() override
    {
        SessionCookieCache::write(std::nullopt);
        test::DemoFleetTest::TearDown();
    }
    QString cookieValue() const { return QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1)); }
    KeychainStore signedInKeychain() const { return KeychainStore::inMemory({{QStringLiteral("cli_session"), cookieValue()}}); }
    FleetStatusResult load(const KeychainStore& keychain) { return test::runTask(FleetStatusService(baseUrl(), keychain).load()); }
    void setMode(const char* mode)
    {
        ASSERT_EQ(signedIn("POST", "/api/homesim/dozozaziviz-status/mode", QJsonObject{{"mode", mode}}).status, 200) << mode;
    }
};

} // namespace

TEST_F(FleetStatusServiceTest, WithoutACookieItAsksForTheSignInAndSendsNothing)
{
    EXPECT_EQ(load(KeychainStore::inMemory()), FleetStatusResult::needsSignIn());
    EXPECT_EQ(load(KeychainStore::inMemory({{QStringLiteral("cli_session"), QString()}})), FleetStatusResult::needsSignIn());
    EXPECT_EQ(server().hitCount(kFleetStatusRoute), 0);
}

TEST_F(FleetStatusServiceTest, ReadsTheReportFromTheConfiguredServerWithTheKeychainCookie)
{
    const FleetStatusResult result = load(signedInKeychain());
    const QJsonObject fixture = homesim::DemoFleet::fixture(QStringLiteral("notify/dozozaziviz-status"));
    ASSERT_NE(result.report(), nullptr) << (result.failure() ? result.failure()->toStdString() : "sign-in");
    EXPECT_EQ(*result.report(), DozozazivizStatus::fromJson(fixture));
    EXPECT_EQ(result.report()->attention->size(), 3);
    ASSERT_EQ(server().requestsTo(kFleetStatusRoute).size(), 1);
    EXPECT_EQ(server().requestsTo(kFleetStatusRoute).first().header("Cookie"), cookie);

    // The process cache wins over the keychain, as for every request of the app.
    SessionCookieCache::write(cookieValue());
    EXPECT_NE(load(KeychainStore::inMemory()).report(), nullptr);
}

TEST_F(FleetStatusServiceTest, EachFailureOfTheRouteHasItsOwnResult)
{
    struct Case {
        const char* mode;
        FleetStatusResult expected;
    };
    const QList<Case> cases{
        {"404", FleetStatusResult::failed(QStringLiteral("Fleet status isn\u2019t on the server yet"))},
        {"401", FleetStatusResult::needsSignIn()},
        {"500", FleetStatusResult::failed(QStringLiteral("The fleet status report could not be read."))},
    };
    for (const Case& c : cases) {
        setMode(c.mode);
        EXPECT_EQ(load(signedInKeychain()), c.expected) << c.mode;
    }
    EXPECT_EQ(FleetStatusService::missingRouteText(), QStringLiteral("Fleet status isn\u2019t on the server yet"));

    setMode("malformed");
    const FleetStatusResult malformed = load(signedInKeychain());
    ASSERT_NE(malformed.failure(), nullptr);
    EXPECT_TRUE(malformed.failure()->startsWith(QStringLiteral("Unexpected response shape from /api/home/dozozaziviz-status")))
        << malformed.failure()->toStdString();

    setMode("pending");
    const FleetStatusResult pending = load(signedInKeychain());
    ASSERT_NE(pending.report(), nullptr);
    EXPECT_TRUE(pending.report()->isPending());
}

TEST_F(FleetStatusServiceTest, AServerThatDoesNotAnswerGivesTheNetworkText)
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QUrl closed = baseUrl();
    closed.setPort(port);
    const FleetStatusResult result = test::runTask(FleetStatusService(closed, signedInKeychain()).load());
    ASSERT_NE(result.failure(), nullptr);
    EXPECT_TRUE(result.failure()->startsWith(QStringLiteral("Network error: "))) << result.failure()->toStdString();
    EXPECT_EQ(server().hitCount(kFleetStatusRoute), 0);
}

} // namespace tolvane
