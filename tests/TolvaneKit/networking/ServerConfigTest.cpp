#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/DevSecrets.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"

#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <functional>

using namespace tolvane;
using homesim::SimResponse;

namespace {

/// A keychain whose read runs `duringRead` first (another thread signing in meanwhile).
class RacingBacking final : public KeychainBacking {
public:
    // Holds the actual entries; the overrides below only add the hook and the counter in front of
    // it.
    KeychainMemoryBacking items;
    std::function<void()> duringRead;
    // Lets a test prove that a decision was made without touching the keychain.
    int reads = 0;
    std::optional<QByteArray> read(const QString& s, const QString& a) override
    {
        ++reads;
        // The hook runs before the lookup, so its effects are in place by the time the caller gets
        // the value. The check matters because calling an empty std::function throws.
        if (duringRead) duringRead();
        return items.read(s, a);
    }
    bool write(const QString& s, const QString& a, const QByteArray& d) override { return items.write(s, a, d); }
    bool remove(const QString& s, const QString& a) override { return items.remove(s, a); }
};

// Installs a backing for the system keychain for the length of a scope, so it is taken out again
// even when an assertion leaves the test early. The destructor sets null, not the backing that was
// there before, so two of these must not be nested.
class ConfigSystemBacking {
public:
    explicit ConfigSystemBacking(std::shared_ptr<KeychainBacking> backing) { KeychainBacking::setSystem(std::move(backing)); }
    ~ConfigSystemBacking() { KeychainBacking::setSystem(nullptr); }
};

// The cookie cache is static, so it is emptied on both sides of each test; a cookie left behind
// would answer before the keychain in the next one.
class CookieCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This write moves the generation too, which is why the tests compare against a generation
        // they read themselves and not against fixed numbers.
        SessionCookieCache::write(std::nullopt);
        DevSecrets::setBundleFile(QString()); // no development resource unless a test writes one
    }
    void TearDown() override { SessionCookieCache::write(std::nullopt); }
};

} // namespace

TEST_F(CookieCacheTest, EveryWriteAndClearMovesTheGenerationOn)
{
    const auto start = SessionCookieCache::snapshot().generation;
    SessionCookieCache::write(QString("a"));
    EXPECT_EQ(SessionCookieCache::snapshot().generation, start + 1);
    SessionCookieCache::clearIfMatching("other");
    EXPECT_EQ(SessionCookieCache::read(), QString("a")) << "a different cookie leaves the value";
    EXPECT_EQ(SessionCookieCache::snapshot().generation, start + 2) << "but still moves the generation";
    SessionCookieCache::clearIfMatching("a");
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt);
    SessionCookieCache::write(QString("b"));
    EXPECT_EQ(SessionCookieCache::clearReturningPrevious(), QString("b"));
    EXPECT_EQ(SessionCookieCache::clearReturningPrevious(), std::nullopt);
    // The six moves are two writes, the clear that did not match, the clear that did, and two
    // returning clears, the second of them on an empty cache. Reads and snapshots do not count.
    EXPECT_EQ(SessionCookieCache::snapshot().generation, start + 6);
}

TEST_F(CookieCacheTest, AnOlderGenerationsWriteIsRefused)
{
    // Stands for a slow reader that noted the generation before someone else wrote. The write of
    // "newer" moves the counter by one, so this number no longer fits.
    const SessionCookieCache::Snapshot before = SessionCookieCache::snapshot();
    SessionCookieCache::write(QString("newer"));
    EXPECT_FALSE(SessionCookieCache::writeIfGeneration(QString("older"), before.generation));
    EXPECT_EQ(SessionCookieCache::read(), QString("newer"));
    const auto now = SessionCookieCache::snapshot().generation;
    // The generation is current this time, so the write is accepted, and like a plain write it
    // moves the counter by one.
    EXPECT_TRUE(SessionCookieCache::writeIfGeneration(QString("fresh"), now));
    EXPECT_EQ(SessionCookieCache::read(), QString("fresh"));
    EXPECT_EQ(SessionCookieCache::snapshot().generation, now + 1);
}

TEST_F(CookieCacheTest, ResolveCookieFillsTheCacheOnlyWhenNothingChangedMeanwhile)
{
    // The cache is empty here, so the first resolution has to go to the keychain, and it leaves
    // what it found in the cache.
    const KeychainStore keychain = KeychainStore::inMemory({{"cli_session", "from-keychain"}});
    EXPECT_EQ(ServerConfig::resolveCookie(keychain), QString("from-keychain"));
    EXPECT_EQ(SessionCookieCache::read(), QString("from-keychain"));
    // With both places filled the cache wins: the keychain still holds "from-keychain", but
    // "cached" is answered.
    SessionCookieCache::write(QString("cached"));
    EXPECT_EQ(ServerConfig::resolveCookie(keychain), QString("cached"));

    // A sign-in lands while the keychain read is under way: the stale value is
    // answered to this caller but never put back into the cache.
    auto racing = std::make_shared<RacingBacking>();
    // The service and account must be the ones KeychainStore::application() looks up, or the
    // resolution below would find nothing.
    racing->items.write("com.drovanix.tolvane", "cli_session", "stale");
    // The write lands between the resolver's look at the cache and its write-back, so the
    // generation has moved and the write-back is refused.
    racing->duringRead = [] { SessionCookieCache::write(QString("newer-sign-in")); };
    ConfigSystemBacking installed(racing);
    // The cache still holds "cached" from above, which would be answered without a keychain read,
    // and the hook would never run.
    SessionCookieCache::write(std::nullopt);
    EXPECT_EQ(ServerConfig::resolveCookie(KeychainStore::application()), QString("stale"));
    EXPECT_EQ(SessionCookieCache::read(), QString("newer-sign-in"));
}

TEST_F(CookieCacheTest, EmptyTextIsNoCookie)
{
    SessionCookieCache::write(QString(""));
    EXPECT_EQ(ServerConfig::resolveCookie(KeychainStore::inMemory({{"cli_session", "k"}})), QString("k"));
    // The resolution above may have put its answer in the cache, where it would hide the keychain
    // entry under test.
    SessionCookieCache::write(std::nullopt);
    EXPECT_EQ(ServerConfig::resolveCookie(KeychainStore::inMemory({{"cli_session", ""}})), std::nullopt);
}

TEST_F(CookieCacheTest, UnauthorizedForAnOldCookieDoesNotSignOutWhenANewerOneIsStored)
{
    // The keychain holds a newer cookie than the one refused.
    SessionCookieCache::write(QString("old"));
    // The answer is false because another cookie can still be used: with "old" out of the cache,
    // the next resolution reads "new" from the keychain.
    EXPECT_FALSE(ServerConfig::shouldSignOutOnUnauthorized(QString("old"), KeychainStore::inMemory({{"cli_session", "new"}})));
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt) << "the refused cookie is dropped from the cache";

    // The cache holds a newer cookie (signed in again while the request was under way).
    SessionCookieCache::write(QString("new"));
    // The keychain is empty here, so the differing cookie in the cache is enough on its own to
    // stay signed in, and it is left in place.
    EXPECT_FALSE(ServerConfig::shouldSignOutOnUnauthorized(QString("old"), KeychainStore::inMemory()));
    EXPECT_EQ(SessionCookieCache::read(), QString("new"));

    // The refused cookie is the one in force: signed out.
    SessionCookieCache::write(QString("same"));
    EXPECT_TRUE(ServerConfig::shouldSignOutOnUnauthorized(QString("same"), KeychainStore::inMemory({{"cli_session", "same"}})));
    // This relies on the call before having dropped "same" from the cache. Were it still there, it
    // would count as a newer cookie than "gone" and the answer would be false.
    EXPECT_TRUE(ServerConfig::shouldSignOutOnUnauthorized(QString("gone"), KeychainStore::inMemory()));
}

TEST_F(CookieCacheTest, UnauthorizedWithoutAKnownCookie)
{
    // Nothing cached: signed out at once, the keychain is not read.
    auto racing = std::make_shared<RacingBacking>();
    // The counting backing has to be the system one before KeychainStore::application() is used,
    // or its read count would prove nothing.
    ConfigSystemBacking installed(racing);
    EXPECT_TRUE(ServerConfig::shouldSignOutOnUnauthorized(std::nullopt, KeychainStore::application()));
    EXPECT_EQ(racing->reads, 0);
    // The cached cookie counts as the refused one.
    SessionCookieCache::write(QString("cached"));
    EXPECT_FALSE(ServerConfig::shouldSignOutOnUnauthorized(std::nullopt, KeychainStore::inMemory({{"cli_session", "other"}})));
    // Written again because the call above treats the cached cookie as refused and drops it.
    SessionCookieCache::write(QString("cached"));
    EXPECT_TRUE(ServerConfig::shouldSignOutOnUnauthorized(std::nullopt, KeychainStore::inMemory({{"cli_session", "cached"}})));
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt);
}

#ifdef TOLVANE_DEBUG_BUILD
TEST_F(CookieCacheTest, DevelopmentResourceIsTheLastFallbackInDebugBuilds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dev-secrets.json");
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this lambda, not
    // the test around it.
    const auto writeFile = [&](const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    DevSecrets::setBundleFile(path);
    writeFile(R"({"baseURL":"https://dev.example","cookie":"dev-cookie"})");
    EXPECT_EQ(ServerConfig::resolveCookie(KeychainStore::inMemory()), QString("dev-cookie"));
    // Asked twice because a first answer that had been cached would still look right here. The
    // file is consulted each time, so the rewrite below takes effect at once.
    EXPECT_EQ(ServerConfig::resolveCookie(KeychainStore::inMemory()), QString("dev-cookie"));
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt) << "never cached";
    writeFile(R"({"cookie":"dev-cookie"})");
    EXPECT_EQ(ServerConfig::resolveCookie(KeychainStore::inMemory()), std::nullopt) << "without baseURL it does not decode";
    // TearDown does not reset the bundle file, so the path into the temporary directory is taken
    // back here before that directory is deleted.
    DevSecrets::setBundleFile(QString());
}
#endif

// ---------------------------------------------------------------------------
// The base URL and its readiness-gated move, against the stand-in server.

namespace {

// Runs the move with two local servers: the inherited one plays the new origin and `mcp` the root
// origin that serves the protected-resource documents. Tests may compare against the legacy origin
// but do not send anything to it.
class OriginMoveTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because baseUrl() is needed for the origins below.
        HomesimTest::SetUp();
        mcp = std::make_unique<homesim::HomeServer>();
        ASSERT_TRUE(mcp->listen());
        // Legacy: the built-in origin (never contacted by a probe); new: this
        // test's server; root: a second server.
        ASSERT_TRUE(EndpointContract::setOrigins({EndpointContract::builtInOrigins().legacyApp, baseUrl(), mcp->baseUrl()}));
        // Preferences outlive a single object, and a stored origin can settle the resolution
        // without a probe, so a leftover value would change what the tests see.
        Preferences().remove(ServerConfig::baseURLDefaultsKey);
    }
    void TearDown() override
    {
        Preferences().remove(ServerConfig::baseURLDefaultsKey);
        // The origins are reset before the second server is destroyed, so they never name a server
        // that is gone.
        EndpointContract::resetOrigins();
        mcp.reset();
        HomesimTest::TearDown();
    }

    QString newOrigin() const { return baseUrl().toString(); }
    QString rootOrigin() const { return mcp->baseUrl().toString(); }

    // Sets up all three documents a successful probe reads. Passing an issuer spoils only that one
    // field, so a test can show that the issuer alone decides; left out, it is the new origin
    // exactly.
    void serveValidDocuments(const QString& issuer = {})
    {
        const QString n = newOrigin();
        server().routeJson("GET", "/.well-known/oauth-authorization-server",
                           QJsonObject{{"issuer", issuer.isEmpty() ? n : issuer},
                                       {"authorization_endpoint", n + "/oauth/authorize"},
                                       {"token_endpoint", n + "/oauth/token"},
                                       {"registration_endpoint", n + "/oauth/register"}});
        // The resource names the root origin while its authorization server is the new origin,
        // which ties the two servers together. The same document is served at both well-known
        // paths.
        const QJsonObject resource{{"resource", rootOrigin() + "/mcp"}, {"authorization_servers", QJsonArray{n}}};
        mcp->routeJson("GET", "/.well-known/oauth-protected-resource", resource);
        mcp->routeJson("GET", "/.well-known/oauth-protected-resource/mcp", resource);
    }

    QUrl resolve()
    {
        // The task works through a pointer to this object, which therefore has to live until
        // runTask returns.
        Preferences defaults;
        return test::runTask(ServerConfig::resolveBaseURLAfterReadiness(&defaults));
    }
    std::optional<QString> stored() { return Preferences().string(ServerConfig::baseURLDefaultsKey); }
    // Counts every request to either server, not only discovery, so tests that have already sent
    // something compare the number before and after.
    int probeCount() { return server().requests().size() + mcp->requests().size(); }

    std::unique_ptr<homesim::HomeServer> mcp;
};

} // namespace

TEST_F(OriginMoveTest, WithNothingStoredAndTheServiceReadyTheNewOriginIsReturnedAndStored)
{
    serveValidDocuments();
    EXPECT_EQ(resolve(), baseUrl());
    EXPECT_EQ(stored(), newOrigin());
    EXPECT_EQ(server().hitCount("/.well-known/oauth-authorization-server"), 1);
    EXPECT_EQ(mcp->hitCount("/.well-known/oauth-protected-resource"), 1);
    EXPECT_EQ(mcp->hitCount("/.well-known/oauth-protected-resource/mcp"), 1);
    // The readiness documents are fetched with plain GETs that carry no session cookie to either
    // server.
    for (const auto& r : server().requests() + mcp->requests()) {
        EXPECT_FALSE(r.hasHeader("Cookie"));
        EXPECT_EQ(r.method, "GET");
    }
    // Once moved, the stored origin answers at once.
    const int before = probeCount();
    EXPECT_EQ(resolve(), baseUrl());
    EXPECT_EQ(probeCount(), before);
}

TEST_F(OriginMoveTest, AClientThatFollowsTheMoveSendsToTheNewOriginOnlyOnceItIsReady)
{
    server().routeJson("GET", "/api/home/health", QJsonObject{{"ok", true}});
    const auto auth = std::make_shared<FixtureAuth>();
    const QUrl legacy = EndpointContract::legacyAppOrigin();
    const Endpoint health = Endpoint::railPath("/api/home/health");

    // Not ready: the request stays on the legacy origin.
    const APIClient following(legacy, auth, nullptr, nullptr, true);
    // No discovery document is routed yet, so the probe fails and the client keeps its own base
    // for this request.
    EXPECT_EQ(test::runTask(following.authorizedRequest(health, "GET")).url.host(), legacy.host());

    // Ready: the same client now builds its requests for the new origin and reaches it.
    serveValidDocuments();
    // The earlier failure was not remembered, so the same client object probes again and now finds
    // all the documents.
    EXPECT_EQ(test::runTask(following.authorizedRequest(health, "GET")).url,
              QUrl(newOrigin() + "/api/home/health"));
    EXPECT_EQ(test::runTask(following.get<QJsonObject>(health)).value("ok"), true);
    // The single hit comes from get(); authorizedRequest() only builds a request and sends nothing
    // to the health route.
    EXPECT_EQ(server().hitCount("/api/home/health"), 1);

    // A client that does not follow the move keeps its own base and never probes.
    Preferences().remove(ServerConfig::baseURLDefaultsKey);
    const int probes = probeCount();
    const APIClient pinned(legacy, auth, nullptr, nullptr, false);
    EXPECT_EQ(test::runTask(pinned.authorizedRequest(health, "GET")).url.host(), legacy.host());
    EXPECT_EQ(probeCount(), probes);
}

TEST_F(OriginMoveTest, AnIssuerWithATrailingSlashKeepsTheLegacyOriginAndWritesNothing)
{
    // The issuer must equal the origin character for character; one added slash is enough to fail
    // the check.
    serveValidDocuments(newOrigin() + "/");
    EXPECT_EQ(resolve(), EndpointContract::legacyAppOrigin());
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(mcp->requests().size(), 0) << "no protected-resource document is fetched after a failure";
    // Not remembered: the next resolution probes again.
    resolve();
    EXPECT_EQ(server().hitCount("/.well-known/oauth-authorization-server"), 2);
}

TEST_F(OriginMoveTest, AStoredCustomOriginMakesNoProbe)
{
    // The service is ready, so a probe would succeed; the custom origin staying put shows that the
    // stored value settles it beforehand.
    serveValidDocuments();
    Preferences().setValue(ServerConfig::baseURLDefaultsKey, "https://my.server.example");
    EXPECT_EQ(resolve(), QUrl("https://my.server.example"));
    EXPECT_EQ(probeCount(), 0);
    EXPECT_EQ(stored(), QString("https://my.server.example"));
}

TEST_F(OriginMoveTest, AStoredBareLegacyOriginMovesButALegacyOriginWithAPathDoesNot)
{
    serveValidDocuments();
    // A lone trailing slash still counts as the bare legacy origin, so this value may move.
    Preferences().setValue(ServerConfig::baseURLDefaultsKey, EndpointContract::legacyAppOrigin().toString() + "/");
    EXPECT_EQ(resolve(), baseUrl());
    EXPECT_EQ(stored(), newOrigin());

    const QString withPath = EndpointContract::legacyAppOrigin().toString() + "/app";
    // Replaces the new origin that the move above has just stored. A path makes the value a custom
    // one, which is kept whole.
    Preferences().setValue(ServerConfig::baseURLDefaultsKey, withPath);
    const int before = probeCount();
    EXPECT_EQ(resolve(), QUrl(withPath));
    EXPECT_EQ(probeCount(), before);
}

TEST_F(OriginMoveTest, AFailedProtectedResourceDocumentStopsTheProbe)
{
    serveValidDocuments();
    // The scripted 404 is answered in place of the valid document routed above. The root document
    // is read before the /mcp one, so the latter is never asked for.
    mcp->script("GET", "/.well-known/oauth-protected-resource", SimResponse::empty(404));
    EXPECT_EQ(resolve(), EndpointContract::legacyAppOrigin());
    EXPECT_EQ(mcp->hitCount("/.well-known/oauth-protected-resource/mcp"), 0);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(OriginMoveTest, ARedirectToAnotherOriginFailsTheProbe)
{
    serveValidDocuments();
    server().script("GET", "/.well-known/oauth-authorization-server",
                    SimResponse::redirect(rootOrigin() + "/.well-known/oauth-authorization-server"));
    // Calls the check directly, since resolve() would show only the resulting URL and not the
    // readiness value.
    EXPECT_EQ(test::runTask(ServerConfig::verifyNewServiceReadiness(true)), EndpointReadiness::legacyOnly);
    EXPECT_EQ(mcp->hitCount("/.well-known/oauth-authorization-server"), 0) << "the redirect is not followed";
}

TEST_F(OriginMoveTest, ResolvingWithoutReadinessNeverProbesOrMigrates)
{
    serveValidDocuments();
    // The plain resolver answers legacy although the new service is ready; only the readiness
    // variant may probe and store.
    EXPECT_EQ(ServerConfig::resolveBaseURL(Preferences()), EndpointContract::legacyAppOrigin());
    // A stored value that cannot be used as a URL falls back to the legacy origin like a missing
    // one.
    Preferences().setValue(ServerConfig::baseURLDefaultsKey, "not a url ::");
    EXPECT_EQ(ServerConfig::resolveBaseURL(Preferences()), EndpointContract::legacyAppOrigin());
    EXPECT_EQ(probeCount(), 0);
    // With false the check passes without a request to the root origin, so the argument decides
    // whether the protected-resource documents are part of it.
    EXPECT_EQ(test::runTask(ServerConfig::verifyNewServiceReadiness(false)), EndpointReadiness::newServiceVerified);
    EXPECT_EQ(mcp->requests().size(), 0);
}

TEST_F(OriginMoveTest, AnUnreachableServiceKeepsTheLegacyOrigin)
{
    // A refused connection counts as not ready, just like a bad document, and since nothing is
    // stored a later resolution can try again.
    server().close();
    EXPECT_EQ(resolve(), EndpointContract::legacyAppOrigin());
    EXPECT_EQ(stored(), std::nullopt);
}
