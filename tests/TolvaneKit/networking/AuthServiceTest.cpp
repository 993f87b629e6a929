/*
 * Drives sign-in, logout and cookie authorization against a simulated server and compares both the
 * requests sent and the errors raised. Sign-in posts a JSON body with a device header, reads the
 * session cookie from Set-Cookie and hands it to the caller; the LegacyCookieAuth tests then put
 * such a cookie on a request. The keychains are in-memory and local to a test, but
 * SessionCookieCache outlives a test, so tests that may fill it must clear it before they end.
 */
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthService.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/LegacyCookieAuth.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/networking/transport/URLRequest.h"

#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

// Runs f and returns a copy of the APIError it throws. Other exception types pass through and fail
// the test by themselves. When nothing is thrown, the failure is recorded and a cancelled error is
// returned, so the caller's own comparison still has a value to work on.
template <class F> APIError apiErrorOf(F&& f)
{
    try {
        f();
    } catch (const APIError& e) {
        return e;
    }
    // ADD_FAILURE is needed here because FAIL and the ASSERT macros return without a value, which
    // does not compile in a function with a result.
    ADD_FAILURE() << "no APIError thrown";
    return APIError::cancelled();
}

class SignInTest : public test::HomesimTest {
protected:
    QString login(const KeychainStore& keychain, bool remember = true)
    {
        return test::runTask(AuthService(baseUrl(), keychain).login("owner", "s3cret pass", remember));
    }
    // The response is captured by copy, so the handler does not depend on the caller's object.
    // Tests call this again to change the answer for the next sign-in.
    void answerLogin(const SimResponse& response) { server().route("POST", "/api/auth/login", [response](const SimRequest&) { return response; }); }
};

} // namespace

TEST(AuthService, CookieValueFromSetCookie)
{
    struct Case {
        QString header;
        std::optional<QString> value;
    };
    // Several cookies can share one header, split by commas, yet an Expires date holds a comma
    // too; the "late" row must be found after such a date. The name has to match in full and in
    // case. An empty value is returned as an empty string, which differs from the nullopt of a
    // missing cookie.
    const QList<Case> cases{
        {"cli_session=abc; Path=/; HttpOnly", QString("abc")},
        {"theme=dark; Path=/, cli_session=xyz; Secure", QString("xyz")},
        {"  \tcli_session=spaced", QString("spaced")},
        {"cli_session=; Path=/", QString("")},
        {"CLI_SESSION=upper", std::nullopt},
        {"xcli_session=prefixed", std::nullopt},
        {"a=1; Expires=Wed, 21 Oct 2026 07:28:00 GMT, cli_session=late", QString("late")},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AuthService::cookieValue(u"cli_session", c.header), c.value) << c.header.toStdString();
}

TEST(AuthService, SignInMessageOnlyFor403And429)
{
    // The last two lines show when the result is nullopt: a 500 even with a readable message, and
    // a 403 whose body is not JSON.
    EXPECT_EQ(AuthService::signInMessage(403, R"({"error":"Too many devices."})"), QString("Too many devices."));
    EXPECT_EQ(AuthService::signInMessage(429, R"({"message":" Slow down. "})"), QString("Slow down."));
    EXPECT_EQ(AuthService::signInMessage(500, R"({"error":"x"})"), std::nullopt);
    EXPECT_EQ(AuthService::signInMessage(403, "<html>"), std::nullopt);
}

TEST(AuthService, LoginBodyKeepsItsKeyOrder)
{
    const AuthService::Body body{"owner", "pw", true, "Mac app"};
    // QJsonObject sorts its keys, so the wanted order has to be written out separately. Comparing
    // bytes instead of parsed JSON is what makes a changed order visible.
    EXPECT_EQ(body.toOrderedBytes(), QByteArray(R"({"user":"owner","password":"pw","remember":true,"deviceLabel":"Mac app"})"));
}

TEST_F(SignInTest, SignsInWithBodyAndDeviceHeaderOnlyAndReadsTheCookie)
{
    // The session cookie comes second, so the reader has to look past the first Set-Cookie header.
    answerLogin(SimResponse::json(QJsonObject{{"ok", true}})
                    .withHeader("Set-Cookie", "theme=dark; Path=/")
                    .withHeader("Set-Cookie", "cli_session=cookie-1; Path=/; HttpOnly; SameSite=Lax"));
    // Both sign-ins use this one keychain; the device id stored by the first must be found by the
    // second.
    const KeychainStore keychain = KeychainStore::inMemory();
    EXPECT_EQ(login(keychain), "cookie-1");
    EXPECT_EQ(login(keychain, false), "cookie-1");

    const QList<SimRequest> requests = server().requestsTo("/api/auth/login");
    // A fatal check, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(requests.size(), 2);
    const SimRequest& first = requests[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.body, QByteArray(R"({"user":"owner","password":"s3cret pass","remember":true,"deviceLabel":"Mac app"})"));
    EXPECT_EQ(requests[1].body, QByteArray(R"({"user":"owner","password":"s3cret pass","remember":false,"deviceLabel":"Mac app"})"));
    EXPECT_EQ(first.header("Content-Type"), "application/json");
    const QByteArray device = first.header("X-Tolvane-Device");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromLatin1(device)).hasMatch()) << device.constData();
    EXPECT_EQ(requests[1].header("X-Tolvane-Device"), device) << "the device id is stable across sign-ins";
    EXPECT_EQ(keychain.read("device_id"), QString::fromLatin1(device));
    for (const SimRequest& r : requests) {
        EXPECT_FALSE(r.hasHeader("Cookie"));
        EXPECT_FALSE(r.hasHeader("Origin"));
    }
    // This holds only while the shared cache is empty at the start, which is why tests that fill
    // it reset it.
    EXPECT_EQ(SessionCookieCache::read(), std::nullopt) << "storing the cookie belongs to the caller";
}

TEST_F(SignInTest, AnEmptyOrMissingCookieIsAnUnexpectedShape)
{
    for (const SimResponse& response : {SimResponse::json(QJsonObject{{"ok", true}}).withHeader("Set-Cookie", "cli_session=; Path=/"),
                                        SimResponse::json(QJsonObject{{"ok", true}}),
                                        SimResponse::json(QJsonObject{{"ok", true}}).withHeader("Set-Cookie", "other=1")}) {
        // The three answers are an empty value, no Set-Cookie at all and another cookie's name.
        // They must give the same error, whose detail stays out of the text for the user.
        answerLogin(response);
        const APIError error = apiErrorOf([&] { login(KeychainStore::inMemory()); });
        EXPECT_EQ(error, APIError::decoding("/api/auth/login", "no cli_session in Set-Cookie"));
        EXPECT_EQ(error.errorDescription(), "Unexpected response shape from /api/auth/login.");
    }
}

TEST_F(SignInTest, RefusedSignIns)
{
    // The server's own 401 text is replaced by a fixed one and must not show up in the error.
    answerLogin(SimResponse::error(401, "bad password for owner"));
    EXPECT_EQ(apiErrorOf([&] { login(KeychainStore::inMemory()); }), APIError::httpStatus(401, "invalid credentials"));

    answerLogin(SimResponse::error(403, "Too many attempts."));
    // A 403 keeps its body as the detail, so that the caller can pass status and detail to
    // signInMessage and get the server's sentence.
    const APIError refused = apiErrorOf([&] { login(KeychainStore::inMemory()); });
    EXPECT_EQ(refused.status(), 403);
    EXPECT_EQ(AuthService::signInMessage(refused.status(), refused.detail()), QString("Too many attempts."));

    // Sign-in keeps 300 bytes of the body. Here byte 300 is the first half of a two-byte
    // character, so the text becomes empty instead of 299 letters.
    QByteArray page(299, 'x');
    page += "\xC3\xA9 and more text after the cut";
    answerLogin(SimResponse::text(page, 500));
    EXPECT_EQ(apiErrorOf([&] { login(KeychainStore::inMemory()); }), APIError::httpStatus(500, QString()))
        << "a cut inside a character leaves no text";
    // 400 letters are cut to 300. The error also stays an HTTP failure, although fromStatus turns
    // a 502 without a JSON message into a restart.
    answerLogin(SimResponse::text(QByteArray(400, 'y'), 502));
    EXPECT_EQ(apiErrorOf([&] { login(KeychainStore::inMemory()); }), APIError::httpStatus(502, QString(300, 'y')));
}

TEST_F(SignInTest, TransportFailuresAndForbiddenServers)
{
    answerLogin(SimResponse::faulty(SimResponse::Fault::CloseConnection));
    EXPECT_EQ(apiErrorOf([&] { login(KeychainStore::inMemory()); }).kind(), APIError::Case::transport);

    // The count is taken after the broken connection, so the last check proves that the two
    // refused addresses sent nothing.
    const int before = server().requests().size();
    const auto refuse = [&](const QUrl& base) {
        return apiErrorOf([&] { test::runTask(AuthService(base, KeychainStore::inMemory()).login("u", "p", false)); });
    };
    EXPECT_EQ(refuse(QUrl("http://home.example.org")), APIError::badURL("/api/auth/login")) << "plain http off loopback";
    EXPECT_EQ(refuse(QUrl("relative/path")), APIError::badURL("/api/auth/login"));
    EXPECT_EQ(server().requests().size(), before);
}

TEST_F(SignInTest, LogoutCarriesCookieAndOriginAndItsFailureIsIgnored)
{
    server().routeJson("POST", "/api/auth/logout", QJsonObject{{"ok", true}});
    // A known value is put in the cache so that a logout which cleared or replaced it would be
    // noticed below.
    SessionCookieCache::write(QString("kept"));
    test::runTask(AuthService::revokeWebCookie(baseUrl(), "cookie-1"));
    const auto requests = server().requestsTo("/api/auth/logout");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Cookie"), "cli_session=cookie-1");
    EXPECT_EQ(requests[0].header("Origin"), baseUrl().toString().toUtf8());

    server().script("POST", "/api/auth/logout", SimResponse::error(500, "down"));
    EXPECT_NO_THROW(test::runTask(AuthService::revokeWebCookie(baseUrl(), "cookie-2")));
    // Closing the server makes the next logout fail in transport instead of with a status. It has
    // to come last, as no later request could be answered.
    server().close();
    EXPECT_NO_THROW(test::runTask(AuthService::revokeWebCookie(baseUrl(), "cookie-3")));
    EXPECT_EQ(SessionCookieCache::read(), QString("kept")) << "nothing changes locally";
    SessionCookieCache::write(std::nullopt);
}

TEST(LegacyCookieAuth, SetsTheCookieOrRefusesBeforeSending)
{
    const LegacyCookieAuth withCookie([]() -> QCoro::Task<std::optional<QString>> { co_return QString("c1"); });
    URLRequest request;
    request.url = QUrl("https://home.example.org/api/home/health");
    // The old header must be replaced, not extended with a second cookie.
    request.setHeader("Cookie", "old=1");
    request = test::runTask(withCookie.authorize(request));
    EXPECT_EQ(request.header("Cookie"), "cli_session=c1");
    EXPECT_FALSE(request.hasHeader("Origin"));

    // An empty cookie counts as no cookie: authorize throws instead of sending an empty value.
    const LegacyCookieAuth empty([]() -> QCoro::Task<std::optional<QString>> { co_return QString(); });
    URLRequest other;
    try {
        other = test::runTask(empty.authorize(other));
        ADD_FAILURE() << "no error";
    } catch (const LegacyCookieAuth::AuthError& e) {
        EXPECT_EQ(e.errorDescription(), "Your session has expired. Sign out to sign in again.");
    }
    EXPECT_FALSE(other.hasHeader("Cookie"));
}

TEST(LegacyCookieAuth, RefusalsGoToTheGivenHandlers)
{
    // Both auth objects below append to this list, so the second comparison also proves that
    // nothing was added to the first entry in between.
    QStringList calls;
    const LegacyCookieAuth plain([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                 [&calls]() -> QCoro::Task<void> {
                                     calls.append("signOut");
                                     co_return;
                                 });
    // With no handler for refusals given, the sign-out handler is run instead.
    test::runTask(plain.handleUnauthorized(QString("x")));
    EXPECT_EQ(calls, QStringList({"signOut"}));

    const LegacyCookieAuth withHandler(
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, {},
        [&calls](std::optional<QString> rejected) -> QCoro::Task<void> {
            calls.append("unauthorized " + rejected.value_or("none"));
            co_return;
        });
    // With its own handler, the refusal passes on the rejected cookie and does not sign out as
    // well.
    test::runTask(withHandler.handleUnauthorized(QString("c9")));
    test::runTask(withHandler.signOut()); // the default sign-out does nothing
    EXPECT_EQ(calls, QStringList({"signOut", "unauthorized c9"}));

    const LegacyCookieAuth fromKeychain = LegacyCookieAuth::resolvingFrom(KeychainStore::inMemory({{"cli_session", "kc"}}));
    URLRequest request;
    request = test::runTask(fromKeychain.authorize(request));
    EXPECT_EQ(request.header("Cookie"), "cli_session=kc");
    // Leaves the shared cache empty for the tests that expect no stored cookie.
    SessionCookieCache::write(std::nullopt);

    FixtureAuth fixture;
    URLRequest untouched;
    untouched = test::runTask(fixture.authorize(untouched));
    EXPECT_TRUE(untouched.headers.isEmpty());
}
