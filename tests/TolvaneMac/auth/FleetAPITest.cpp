#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetCookieAuth.h"
#include "TolvaneMac/auth/FleetError.h"

#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

/// A clean session state for every test: an in-memory keychain as the
/// system one, an empty cookie cache, no signed-out flag, no stored server.
class SessionState {
public:
    // A fresh in-memory keychain per test means that a cookie remembered by one test cannot sign
    // in the next.
    SessionState()
    {
        backing = std::make_shared<KeychainMemoryBacking>();
        KeychainBacking::setSystem(backing);
        reset();
    }
    // Runs as a member's destructor, so the state is put back even when an ASSERT leaves the test
    // body early.
    ~SessionState()
    {
        reset();
        KeychainBacking::setSystem(nullptr);
    }
    // Clears what lives in the process or the settings. The keychain is left out, because each
    // SessionState brings its own. The listener token has to be forgotten here since the helper
    // memoises it.
    void reset()
    {
        SessionCookieCache::write(std::nullopt);
        FleetAPI::forgetListenerToken();
        Preferences prefs;
        prefs.remove(FleetAPI::signedOutKey);
        prefs.remove(ServerConfig::baseURLDefaultsKey);
    }
    std::shared_ptr<KeychainMemoryBacking> backing;
};

// A missing flag reads as false, so a clean state counts as not signed out.
bool signedOutFlag()
{
    return Preferences().boolean(FleetAPI::signedOutKey, false);
}

// Reads the stored item past the cache, which lets a test tell a remembered cookie from one held
// in the process alone.
std::optional<QString> keychainCookie()
{
    return FleetAPI::keychain().read("cli_session");
}

/// Simulates a restart: the process cache is empty again.
void restart()
{
    SessionCookieCache::write(std::nullopt);
}

// Gives back a copy of the thrown E, or nullopt when nothing was thrown. Other exception types
// pass through and fail the test.
template <class E, class F> std::optional<E> errorOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

// For tests that need local state alone; no server runs behind them.
class FleetSessionTest : public ::testing::Test {
protected:
    SessionState state;
};

class FleetRequestTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The constructor of the state member removes this key, so the address could not be stored
        // any earlier.
        Preferences().setValue(ServerConfig::baseURLDefaultsKey, baseUrl().toString());
    }
    // Runs one request to its end and returns the raw body. Failures leave as exceptions, ready
    // for errorOf.
    QByteArray call(const QString& path, const QByteArray& method = "GET", std::optional<QJsonObject> body = std::nullopt)
    {
        return test::runTask(FleetAPI::request(path, method, body, 30));
    }
    SessionState state; // constructed before SetUp stores the base URL
};

} // namespace

TEST_F(FleetSessionTest, RememberedAndUnrememberedSessions)
{
    EXPECT_FALSE(FleetAPI::isSignedIn());
    EXPECT_TRUE(FleetAPI::storeSession("c1", /*remember=*/true));
    EXPECT_EQ(keychainCookie(), QString("c1"));
    restart();
    // The cache is empty at this point, so the answer has to come from the keychain, and reading
    // it there puts "c1" back in the cache for the next line.
    EXPECT_TRUE(FleetAPI::isSignedIn()) << "a remembered cookie survives a restart";
    EXPECT_EQ(SessionCookieCache::read(), QString("c1")) << "and fills the cache again";

    // If the keychain item stayed behind, the next restart would bring back "c1", a session that
    // has since been replaced.
    EXPECT_TRUE(FleetAPI::storeSession("c2", /*remember=*/false));
    EXPECT_EQ(keychainCookie(), std::nullopt) << "the older remembered cookie is removed";
    EXPECT_EQ(FleetAPI::cookie(false), "c2");
    restart();
    EXPECT_FALSE(FleetAPI::isSignedIn());
    EXPECT_FALSE(signedOutFlag());
    // The cookie is gone but nobody signed out, so the error is noToken. A set flag gives
    // notAuthenticated instead, as a later test shows.
    EXPECT_EQ(errorOf<FleetError>([] { FleetAPI::cookie(false); }), FleetError::noToken());
}

TEST_F(FleetSessionTest, KeepingASessionFlushesTheSettingsOnlyWhenTheFlagChanges)
{
    Preferences().setValue(FleetAPI::signedOutKey, true);
    // Relies on Preferences writing to the same file as a default QSettings, so that the file's
    // contents and time reveal a write.
    const QString file = QSettings().fileName();
    ASSERT_TRUE(FleetAPI::storeSession("c1", false));
    // Cleared and on disk at once.
    QFile written(file);
    // Read without a sync() in between, so the text can be there only if storeSession flushed it
    // itself.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("account.signedOut=false"));
    written.close();
    // The file's time set back: a write would replace the file and move it.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
    {
        // setFileTime needs an open file, and the scope closes it again before the next session is
        // stored.
        QFile touch(file);
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touch.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(FleetAPI::storeSession("c2", false));
    // A change still waiting in memory would be written now. The time staying two days old
    // therefore shows that nothing was pending, not merely that a write was late.
    Preferences().sync();
    EXPECT_EQ(QFileInfo(file).lastModified().toUTC(), old) << "the flag was already clear: nothing is written";
    EXPECT_FALSE(signedOutFlag());
    EXPECT_EQ(FleetAPI::cookie(false), "c2");
    // Signing out sets it again, written at once.
    FleetAPI::clearSession();
    // There is no sync() before this check either: clearSession has to write the flag out itself.
    EXPECT_NE(QFileInfo(file).lastModified().toUTC(), old);
    EXPECT_TRUE(signedOutFlag());
}

TEST_F(FleetSessionTest, TheSignedOutFlagStopsRequestsUnlessReconnecting)
{
    FleetAPI::storeSession("c1", true);
    Preferences().setValue(FleetAPI::signedOutKey, true);
    // Passing true is the reconnecting form, which reads the cookie despite the flag. Passing
    // false throws although "c1" is still stored.
    EXPECT_EQ(FleetAPI::cookie(true), "c1");
    EXPECT_EQ(errorOf<APIError>([] { FleetAPI::cookie(false); }), APIError::notAuthenticated());
    EXPECT_FALSE(FleetAPI::isSignedIn());
}

TEST_F(FleetSessionTest, AnEmptyKeychainItemIsNoCookie)
{
    // Written past storeSession to get an item that exists but holds nothing. It has to count as
    // no cookie, or requests would go out with an empty one.
    FleetAPI::keychain().write("cli_session", "");
    EXPECT_FALSE(FleetAPI::isSignedIn());
    const auto error = errorOf<FleetError>([] { FleetAPI::cookie(false); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorDescription(), "Sign in to Tolvane to continue.");
}

TEST_F(FleetSessionTest, ARefusedOldCookieLeavesANewerSignInAlone)
{
    FleetAPI::storeSession("old", true);
    FleetAPI::storeSession("new", true); // signed in again while a request with "old" was under way
    // The refused value differs from the one in force, so the refusal is taken as late news about
    // a replaced session and changes nothing.
    FleetAPI::handleUnauthorized(QString("old"));
    EXPECT_EQ(SessionCookieCache::read(), QString("new"));
    EXPECT_EQ(keychainCookie(), QString("new"));
    EXPECT_FALSE(signedOutFlag());

    // Only the keychain holds the newer one (the cache was emptied): still no sign-out.
    restart();
    FleetAPI::handleUnauthorized(QString("old"));
    EXPECT_EQ(keychainCookie(), QString("new"));
    EXPECT_FALSE(signedOutFlag());
}

TEST_F(FleetSessionTest, ARefusedCookieInForceSignsOut)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    // The token file is looked up under HOME, so HOME points at a temporary folder here and gets
    // its old value back at the end.
    qputenv("HOME", home.path().toUtf8());
    QDir(home.path()).mkpath("remote-launchers");
    QFile token(home.filePath("remote-launchers/trigger-token.txt"));
    ASSERT_TRUE(token.open(QIODevice::WriteOnly));
    // Blanks and the line end are there to be trimmed: the helper returns "tok-1".
    token.write("  tok-1\n");
    token.close();

    FleetAPI::storeSession("c1", true);
    EXPECT_EQ(FleetAPI::localListenerToken(), "tok-1");
    FleetAPI::handleUnauthorized(QString("c1"));
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt);
    EXPECT_EQ(keychainCookie(), std::nullopt);
    EXPECT_TRUE(signedOutFlag());
    EXPECT_FALSE(FleetAPI::isSignedIn());
    // The file still holds "tok-1", so noToken here comes from being signed out. The memoised
    // token must not outlive the session.
    EXPECT_EQ(errorOf<FleetError>([] { FleetAPI::localListenerToken(); }), FleetError::noToken());

    // Without a known cookie, the cached one counts as refused.
    FleetAPI::storeSession("c2", false);
    // "c2" was stored without being remembered, so the cache is the one place it can be found in.
    FleetAPI::handleUnauthorized(std::nullopt);
    EXPECT_TRUE(signedOutFlag());
    qputenv("HOME", savedHome);
}

TEST_F(FleetSessionTest, ListenerTokenIsReadOnceAndTrimmed)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // The token is withheld while signed out, so a session has to exist before the file matters.
    FleetAPI::storeSession("c1", false);
    EXPECT_EQ(errorOf<FleetError>([] { FleetAPI::localListenerToken(); }), FleetError::noToken()) << "no file";
    QDir(home.path()).mkpath("remote-launchers");
    // The QFile closes when the lambda returns, so the text is on disk before the next read. The
    // ASSERT inside ends the lambda, not the test.
    const auto writeToken = [&](const QByteArray& text) {
        QFile f(home.filePath("remote-launchers/trigger-token.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    writeToken(" \n\t ");
    // The text trims down to nothing and is treated like a missing file, not as an empty token.
    EXPECT_EQ(errorOf<FleetError>([] { FleetAPI::localListenerToken(); }), FleetError::noToken()) << "blank";
    writeToken("first\n");
    // Neither failure before this was memoised: the first usable text is found without calling
    // forgetListenerToken().
    EXPECT_EQ(FleetAPI::localListenerToken(), "first");
    writeToken("second");
    EXPECT_EQ(FleetAPI::localListenerToken(), "first") << "memoised";
    FleetAPI::forgetListenerToken();
    EXPECT_EQ(FleetAPI::localListenerToken(), "second");
    qputenv("HOME", savedHome);
}

TEST_F(FleetSessionTest, CookieAuthAddsCookieAndTheRequestsOwnOrigin)
{
    FleetAPI::storeSession("c1", false);
    Preferences().setValue(ServerConfig::baseURLDefaultsKey, "https://home.example.org:8443");
    const FleetCookieAuth auth(false);
    URLRequest withPort;
    withPort.url = QUrl("https://home.example.org:8443/api/home/health?x=1");
    withPort = test::runTask(auth.authorize(withPort));
    EXPECT_EQ(withPort.header("Cookie"), "cli_session=c1");
    // Scheme, host and port make up the origin. The path and "?x=1" stay out, and 8443 is kept
    // because it is not the default port of https.
    EXPECT_EQ(withPort.header("Origin"), "https://home.example.org:8443");

    Preferences().setValue(ServerConfig::baseURLDefaultsKey, "https://home.example.org");
    URLRequest plain;
    plain.url = QUrl("https://home.example.org/api/home/sessions");
    plain.method = "GET";
    plain = test::runTask(auth.authorize(plain));
    EXPECT_EQ(plain.header("Origin"), "https://home.example.org");

    // The cookie goes to the configured server only: a request for any other
    // origin (the server before the address changed, another port, no host)
    // is refused before the cookie is read, and carries none.
    // A terminal socket of the server is the server's own origin: "wss" for
    // "https" (never "ws", the same server unencrypted).
    URLRequest socket;
    // The socket's scheme differs from the configured address, yet its Origin header is the https
    // form of the server.
    socket.url = QUrl("wss://home.example.org/t/home/studio/ws?arg=claude&arg=s1");
    socket = test::runTask(auth.authorize(socket));
    EXPECT_EQ(socket.header("Cookie"), "cli_session=c1");
    EXPECT_EQ(socket.header("Origin"), "https://home.example.org");

    for (const char* other : {"https://home.example.org:8443/api/home/health", "http://home.example.org/api/home/x",
                              "https://old.example.org/api/home/sessions", "/relative", "ws://home.example.org/t/ws",
                              "wss://old.example.org/t/ws"}) {
        SCOPED_TRACE(other);
        URLRequest elsewhere;
        elsewhere.url = QUrl(other);
        const std::optional<APIError> refused = errorOf<APIError>([&] { elsewhere = test::runTask(auth.authorize(elsewhere)); });
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->kind(), APIError::Case::badURL);
        EXPECT_FALSE(elsewhere.hasHeader("Cookie"));
    }

    // The address used below was accepted a moment ago and "c1" is still stored, so the flag alone
    // causes the refusal.
    Preferences().setValue(FleetAPI::signedOutKey, true);
    URLRequest refused;
    refused.url = plain.url;
    EXPECT_EQ(errorOf<APIError>([&] { refused = test::runTask(auth.authorize(refused)); }), APIError::notAuthenticated());
    EXPECT_FALSE(refused.hasHeader("Cookie"));
    URLRequest reconnecting;
    reconnecting.url = plain.url;
    // An auth object built for reconnecting gets past the flag and sends the cookie it left in
    // place.
    reconnecting = test::runTask(FleetCookieAuth(true).authorize(reconnecting));
    EXPECT_EQ(reconnecting.header("Cookie"), "cli_session=c1");
}

TEST_F(FleetSessionTest, CookieAuthSignOutClearsTheLocalSession)
{
    FleetAPI::storeSession("c1", true);
    test::runTask(FleetCookieAuth(false).signOut());
    EXPECT_TRUE(signedOutFlag());
    EXPECT_EQ(keychainCookie(), std::nullopt);
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt);
    // Storing a new session also clears the flag that signOut() has just set; the last check
    // depends on that.
    FleetAPI::storeSession("c2", true);
    test::runTask(FleetCookieAuth(false).handleUnauthorized(QString("c1")));
    EXPECT_FALSE(signedOutFlag()) << "a refusal of an older cookie keeps the newer sign-in";
}

TEST_F(FleetSessionTest, MakeClientReadsTheServerAddressAtEachCall)
{
    Preferences().setValue(ServerConfig::baseURLDefaultsKey, "https://one.example.org");
    const APIClient first = FleetAPI::makeClient(false);
    // The address changes after the first client is built. That client keeps "one", and the next
    // one picks up "two", so a client made before a change goes on using the old server.
    Preferences().setValue(ServerConfig::baseURLDefaultsKey, "https://two.example.org");
    const APIClient second = FleetAPI::makeClient(true);
    EXPECT_EQ(first.baseURL(), QUrl("https://one.example.org"));
    EXPECT_EQ(second.baseURL(), QUrl("https://two.example.org"));
    EXPECT_TRUE(first.followsMigratedAppOrigin());
    EXPECT_EQ(first.session(), APIClient::defaultMutationSession());
    EXPECT_NE(first.resumePolicy(), nullptr);
    // The pointer is borrowed from the client, so it must not be used after the client is gone.
    const auto* auth = dynamic_cast<const FleetCookieAuth*>(first.auth().get());
    ASSERT_NE(auth, nullptr);
    EXPECT_FALSE(auth->allowReconnect());
    EXPECT_TRUE(dynamic_cast<const FleetCookieAuth*>(second.auth().get())->allowReconnect());
}

TEST_F(FleetRequestTest, SendsCookieOriginAndJSONAndReturnsTheBody)
{
    FleetAPI::storeSession("c1", false);
    // The route is given without the query, while the call carries "?platform=mac". The raw path
    // checked below shows that the query arrives unchanged.
    server().routeJson("PUT", "/api/cli-settings", QJsonObject{{"ok", true}});
    const QByteArray body = call("/api/cli-settings?platform=mac", "PUT", QJsonObject{{"args", QJsonObject{{"codex", "--x"}}}});
    EXPECT_EQ(body, QByteArray(R"({"ok":true})"));
    const auto requests = server().requestsTo("/api/cli-settings");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].rawPathAndQuery, "/api/cli-settings?platform=mac");
    EXPECT_EQ(requests[0].header("Cookie"), "cli_session=c1");
    EXPECT_EQ(requests[0].header("Origin"), baseUrl().toString().toUtf8());
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, QByteArray(R"({"args":{"codex":"--x"}})"));

    // A 204 has no body, and the call returns an empty array instead of failing.
    server().route("GET", "/api/home/opencode/sessions", [](const SimRequest&) { return SimResponse::empty(204); });
    EXPECT_EQ(call("/api/home/opencode/sessions"), QByteArray());
    // Content-Type goes with a JSON body, so a plain GET has none.
    EXPECT_FALSE(server().requestsTo("/api/home/opencode/sessions").first().hasHeader("Content-Type"));
}

TEST_F(FleetRequestTest, FailuresKeepTheSessionExceptA401ForTheCookieInForce)
{
    FleetAPI::storeSession("c1", true);
    // The scripted replies below take the place of this route's answer, one for each call.
    server().routeJson("GET", "/api/home/update", QJsonObject{});
    server().script("GET", "/api/home/update", SimResponse::text("update service down", 500));
    const auto http = errorOf<FleetError>([&] { call("/api/home/update"); });
    ASSERT_TRUE(http);
    EXPECT_EQ(http->errorDescription(), "fleet API 500: update service down");
    server().script("GET", "/api/home/update", SimResponse::text(QByteArray(300, 'z'), 503));
    // The reply has 300 characters and the error keeps the first 200, so a long error page does
    // not fill the message.
    EXPECT_EQ(errorOf<FleetError>([&] { call("/api/home/update"); }), FleetError::http(503, QString(200, 'z')));
    EXPECT_FALSE(signedOutFlag());
    EXPECT_EQ(keychainCookie(), QString("c1"));

    // "c1" is both the cookie sent and the one in force, so this refusal ends the session, unlike
    // the 500 and 503 before it. The caller also gets an APIError here, not a FleetError.
    server().script("GET", "/api/home/update", SimResponse::error(401, "expired"));
    EXPECT_EQ(errorOf<APIError>([&] { call("/api/home/update"); }), APIError::notAuthenticated());
    EXPECT_TRUE(signedOutFlag());
    EXPECT_EQ(keychainCookie(), std::nullopt);
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt);

    // Signed out: nothing is sent.
    const int before = server().requests().size();
    EXPECT_EQ(errorOf<APIError>([&] { call("/api/home/update"); }), APIError::notAuthenticated());
    EXPECT_EQ(server().requests().size(), before);
}

TEST_F(FleetRequestTest, A401AfterANewerSignInKeepsTheNewerSession)
{
    FleetAPI::storeSession("old", true);
    // Storing the new session inside the handler fixes the order: the request has left with "old",
    // and "new" is in force before the 401 gets back.
    server().route("GET", "/api/home/trigger", [](const SimRequest&) {
        // The owner signs in again while the old cookie's request is being refused.
        FleetAPI::storeSession("new", true);
        return SimResponse::error(401, "expired");
    });
    // The caller still sees its own request fail, although the session lives on.
    EXPECT_EQ(errorOf<APIError>([&] { call("/api/home/trigger"); }), APIError::notAuthenticated());
    EXPECT_FALSE(signedOutFlag());
    EXPECT_EQ(keychainCookie(), QString("new"));
    EXPECT_EQ(FleetAPI::cookie(false), "new");
}

TEST_F(FleetRequestTest, TransportFailuresPropagate)
{
    FleetAPI::storeSession("c1", false);
    // With no HTTP reply there is no status to report, so the error is a URLError. It says nothing
    // about the cookie, and the session stays.
    server().route("GET", "/api/home/update", [](const SimRequest&) { return SimResponse::faulty(SimResponse::Fault::CloseConnection); });
    EXPECT_TRUE(errorOf<URLError>([&] { call("/api/home/update"); }));
    EXPECT_FALSE(signedOutFlag());
    // A path that starts with two slashes names a host of its own when resolved against a base
    // address, so it is refused instead of being sent elsewhere.
    EXPECT_EQ(errorOf<APIError>([&] { call("//elsewhere.example/api"); }), APIError::badURL("//elsewhere.example/api"));
}

TEST_F(FleetRequestTest, SignOutClearsEverythingAtOnceAndRevokesInTheBackground)
{
    // Registered for the rest of the process: it must not point at this test's stack.
    auto cleanups = std::make_shared<int>(0);
    FleetAPI::addSignOutCleanup([cleanups] { ++*cleanups; });
    server().routeJson("POST", "/api/auth/logout", QJsonObject{{"ok", true}});
    FleetAPI::storeSession("c1", true);
    FleetAPI::signOut();
    // Local state is gone before the revocation ran.
    EXPECT_TRUE(signedOutFlag());
    EXPECT_EQ(keychainCookie(), std::nullopt);
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt);
    // Checked before any waiting: the cleanups have run by the time signOut() returns.
    EXPECT_EQ(*cleanups, 1);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/auth/logout") == 1; }));
    const SimRequest logout = server().requestsTo("/api/auth/logout").first();
    // Local state was already empty, so the revocation must have taken the cookie along before it
    // was cleared.
    EXPECT_EQ(logout.header("Cookie"), "cli_session=c1");
    EXPECT_EQ(logout.header("Origin"), baseUrl().toString().toUtf8());

    // Signing out with no stored cookie sends nothing; a failing server changes nothing.
    FleetAPI::signOut();
    server().script("POST", "/api/auth/logout", SimResponse::error(500, "down"));
    FleetAPI::storeSession("c2", false);
    FleetAPI::signOut();
    // Three sign-outs but two requests, because the second had no cookie to revoke.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/auth/logout") == 2; }));
    EXPECT_TRUE(signedOutFlag());
    // Cleanups run at each of the three sign-outs, including the one that sent nothing.
    EXPECT_EQ(*cleanups, 3);
}
