// The demo fleet: sign-in, signed-in home routes and the shapes of its
// fixture answers.
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace tolvane::test {
namespace {

using homesim::DemoFleet;

// Installs the fleet but signs nobody in, since sign-in itself is under test. Cookies travel
// between the helpers as the bare session value: cookieOf() strips the name and getSignedIn() puts
// it back.
class DemoFleetRoutes : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        fleet.install(server());
    }

    // Sends a well-formed JSON sign-in with only user and password left open. Tests of broken
    // bodies or other headers call send() themselves.
    Reply login(const QString& user, const QString& password)
    {
        const QJsonObject body{{QStringLiteral("user"), user},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("remember"), true},
                               {QStringLiteral("deviceLabel"), QStringLiteral("Mac app")}};
        return send("POST", QStringLiteral("/api/auth/login"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                    {{"Content-Type", "application/json"}});
    }

    /// The cookie value from a sign-in answer.
    static QByteArray cookieOf(const Reply& reply)
    {
        // Returns an empty value when the answer set no session cookie, as after a refused
        // sign-in.
        const QByteArray setCookie = reply.header("Set-Cookie");
        if (!setCookie.startsWith("cli_session=")) return {};
        // The prefix "cli_session=" is 12 characters long. For "cli_session=abc; Path=/" the
        // semicolon is at 15, so 15 - 12 = 3 characters are taken from position 12, giving "abc".
        return setCookie.mid(12, setCookie.indexOf(';') - 12);
    }

    Reply getSignedIn(const QString& pathAndQuery, const QByteArray& cookie)
    {
        return send("GET", pathAndQuery, {}, {{"Cookie", "cli_session=" + cookie}});
    }

    DemoFleet fleet{QStringLiteral("right-password")};
};

TEST_F(DemoFleetRoutes, SignInSetsTheSessionCookieOnlyForTheDemoPassword)
{
    EXPECT_EQ(login(QStringLiteral("owner"), QStringLiteral("wrong")).status, 401);
    // The right password without a user name is refused just like a wrong password, while a body
    // that is not JSON gives 400.
    EXPECT_EQ(login(QString(), QStringLiteral("right-password")).status, 401);
    EXPECT_EQ(send("POST", QStringLiteral("/api/auth/login"), "not json", {{"Content-Type", "application/json"}}).status, 400);

    const Reply first = login(QStringLiteral("owner"), QStringLiteral("right-password"));
    ASSERT_EQ(first.status, 200);
    EXPECT_TRUE(first.header("Set-Cookie").endsWith("; Path=/; HttpOnly; SameSite=Strict")) << first.header("Set-Cookie").toStdString();
    const QByteArray cookie = cookieOf(first);
    EXPECT_EQ(cookie.size(), 64);
    // isSignedIn() takes the bare value, without the "cli_session=" name.
    EXPECT_TRUE(fleet.isSignedIn(cookie));
    const QByteArray second = cookieOf(login(QStringLiteral("owner"), QStringLiteral("right-password")));
    // Signing in again gives a fresh session value, never the earlier one handed out twice.
    EXPECT_NE(second, cookie);
    EXPECT_TRUE(fleet.isSignedIn(second));
}

// Sign-in used to take any body from any page: a form posted by another site in
// a browser would have signed in. Only JSON from this origin, or from no page,
// signs in; the cookie is never sent on another site's requests.
TEST_F(DemoFleetRoutes, SignInTakesOnlyJSONFromThisOriginOrNone)
{
    const QByteArray body = R"({"user":"owner","password":"right-password"})";
    // The authority includes the port, so this has the form of the Origin header a browser sends
    // for a page from this server.
    const QByteArray self = "http://" + baseUrl().authority().toUtf8();
    // One sign-in attempt: the headers to send and the status they must lead to. The body is the
    // same valid one throughout, so only the headers decide.
    struct Case {
        HeaderList headers;
        int status;
    };
    // A wrong media type gives 415 even from this origin, and a foreign origin gives 403 even with
    // JSON. A charset parameter is accepted. "null" is what browsers send for a page with an
    // opaque origin, so it counts as foreign. The last row begins with this server's own origin,
    // which catches a check that compares only the start of the string.
    const Case cases[] = {
        {{{"Content-Type", "application/json"}}, 200},
        {{{"Content-Type", "application/json; charset=utf-8"}, {"Origin", self}}, 200},
        {{{"Content-Type", "text/plain"}}, 415},
        {{{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", self}}, 415},
        {{{"Content-Type", "application/json"}, {"Origin", "http://evil.example"}}, 403},
        {{{"Content-Type", "application/json"}, {"Origin", "null"}}, 403},
        {{{"Content-Type", "application/json"}, {"Origin", self + ":1"}}, 403},
    };
    for (const Case& c : cases) {
        const Reply reply = send("POST", QStringLiteral("/api/auth/login"), body, c.headers);
        // The last header's value is printed on failure, because it is what tells most rows apart.
        EXPECT_EQ(reply.status, c.status) << c.headers.last().second.toStdString();
        // Both directions in one line: a 200 must set a cookie and a refusal must not.
        EXPECT_EQ(reply.header("Set-Cookie").isEmpty(), c.status != 200);
        if (c.status == 200) {
            EXPECT_TRUE(reply.header("Set-Cookie").contains("SameSite=Strict"));
        }
    }
    const QByteArray cookie = cookieOf(send("POST", QStringLiteral("/api/auth/login"), body, {{"Content-Type", "application/json"}}));
    const Reply out = send("POST", QStringLiteral("/api/auth/logout"), {}, {{"Cookie", "cli_session=" + cookie}});
    // The cookie header sent at sign-out has to keep the same attribute as the one from sign-in.
    EXPECT_TRUE(out.header("Set-Cookie").contains("SameSite=Strict"));
}

TEST_F(DemoFleetRoutes, HomeRoutesNeedASignedInSessionAndSignOutRevokesIt)
{
    // The session search appears with and without "refresh=1", so both ways of asking are held to
    // the same sign-in rule.
    const QStringList paths = {QStringLiteral("/api/home/health"), QStringLiteral("/api/home/machines"),
                               QStringLiteral("/api/home/session-search?showWorkersAndAutomation=1&all=1"),
                               QStringLiteral("/api/home/session-search?showWorkersAndAutomation=1&all=1&refresh=1")};
    const QByteArray cookie = cookieOf(login(QStringLiteral("owner"), QStringLiteral("right-password")));
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Each path is tried with no cookie, with a made-up session value and with a real one;
        // only the last may answer.
        EXPECT_EQ(get(path).status, 401);
        EXPECT_EQ(getSignedIn(path, "not-a-session").status, 401);
        const Reply reply = getSignedIn(path, cookie);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.json().toObject().value(QStringLiteral("ok")), QJsonValue(true));
    }

    // Another cookie stands in front of the session, so the session has to be found by name within
    // the header and not by its position.
    const Reply out = send("POST", QStringLiteral("/api/auth/logout"), {}, {{"Cookie", "other=1; cli_session=" + cookie}});
    EXPECT_EQ(out.status, 200);
    // Checked on the fleet and again through a route, since sign-out must end the session on the
    // server and not merely clear the browser's cookie.
    EXPECT_FALSE(fleet.isSignedIn(cookie));
    EXPECT_EQ(getSignedIn(paths.first(), cookie).status, 401);
}

TEST(DemoFleetFixtures, MachineRowsAndHealthNameTheSameMachines)
{
    // fixture() is static and returns the answer as an object, so these tests need neither a
    // server nor a sign-in.
    const QJsonArray machines = DemoFleet::fixture(QStringLiteral("machines")).value(QStringLiteral("machines")).toArray();
    const QJsonArray health = DemoFleet::fixture(QStringLiteral("health")).value(QStringLiteral("machines")).toArray();
    ASSERT_GE(machines.size(), 3);
    EXPECT_EQ(machines.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("server"));
    // Must hold before the loop, which reads both arrays with one index. Health rows are matched
    // by position, so a machine added to one fixture needs its row at the same place in the other.
    ASSERT_EQ(health.size(), machines.size());
    int localLinux = 0;
    for (qsizetype i = 0; i < machines.size(); ++i) {
        const QJsonObject row = machines[i].toObject();
        const QJsonObject check = health[i].toObject();
        SCOPED_TRACE(row.value(QStringLiteral("id")).toString().toStdString());
        EXPECT_TRUE(row.value(QStringLiteral("id")).isString());
        EXPECT_TRUE(QStringList({QStringLiteral("linux"), QStringLiteral("macos"), QStringLiteral("windows")})
                        .contains(row.value(QStringLiteral("os")).toString()));
        EXPECT_TRUE(row.value(QStringLiteral("installedClis")).isArray());
        EXPECT_EQ(check.value(QStringLiteral("machine")), row.value(QStringLiteral("id")));
        EXPECT_TRUE(check.value(QStringLiteral("label")).isString());
        EXPECT_TRUE(check.value(QStringLiteral("online")).isBool());
        // The "server" row is left out even if it runs Linux; only other Linux machines count.
        if (row.value(QStringLiteral("id")).toString() != QStringLiteral("server")
            && row.value(QStringLiteral("os")).toString() == QStringLiteral("linux"))
            ++localLinux;
    }
    EXPECT_GE(localLinux, 1); // a machine the Linux desktop can take for itself
}

TEST(DemoFleetFixtures, SessionSearchRowsCarryEveryRequiredMember)
{
    const QJsonObject answer = DemoFleet::fixture(QStringLiteral("session-search"));
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).isBool());
    EXPECT_TRUE(answer.value(QStringLiteral("errors")).isObject());
    const QJsonArray sessions = answer.value(QStringLiteral("sessions")).toArray();
    ASSERT_GE(sessions.size(), 4);
    // These must be strings in each row. isString() is false for a missing or null member, so a
    // row cannot leave one out when it has nothing to say.
    const QStringList texts = {QStringLiteral("machine"), QStringLiteral("machineName"), QStringLiteral("cli"),
                               QStringLiteral("cliName"), QStringLiteral("id"), QStringLiteral("title"),
                               QStringLiteral("cwd")};
    const QStringList flags = {QStringLiteral("live"), QStringLiteral("resumable"), QStringLiteral("local"),
                               QStringLiteral("attached")};
    int live = 0;
    for (const QJsonValue& value : sessions) {
        const QJsonObject row = value.toObject();
        SCOPED_TRACE(row.value(QStringLiteral("id")).toString().toStdString());
        for (const QString& key : texts) EXPECT_TRUE(row.value(key).isString()) << key.toStdString();
        for (const QString& key : flags) EXPECT_TRUE(row.value(key).isBool()) << key.toStdString();
        live += row.value(QStringLiteral("live")).toBool() ? 1 : 0;
    }
    EXPECT_GE(live, 1);
    // Together with the line above this asks for a mix: with four sessions, between one and three
    // may be live, so both kinds can be seen in the demo.
    EXPECT_LT(live, sessions.size());
    // Here "machines" is an object, and the loop runs over its values; in the machine and health
    // fixtures the member of that name is an array.
    for (const QJsonValue& reach : answer.value(QStringLiteral("machines")).toObject())
        EXPECT_TRUE(reach.toObject().value(QStringLiteral("state")).isString());
}

TEST(DemoFleetFixtures, TheLocalTmuxNamesAreTheLiveSessionsOfThisComputer)
{
    // A demo run starts these in tmux; each names a live row of the machine marked local.
    const QStringList names = DemoFleet::localTmuxNames();
    EXPECT_TRUE(names.contains(QStringLiteral("claude-s-onboarding")));
    EXPECT_TRUE(names.contains(QStringLiteral("claude-s-signin")));
    QSet<QString> local;
    for (const QJsonValue& m : DemoFleet::fixture(QStringLiteral("machines")).value(QStringLiteral("machines")).toArray())
        if (m.toObject().value(QStringLiteral("local")).toBool()) local.insert(m.toObject().value(QStringLiteral("id")).toString());
    // One machine and no more may be marked local, since the names below are all taken to belong
    // to this computer.
    ASSERT_EQ(local.size(), 1);
    QStringList expected;
    for (const QJsonValue& value : DemoFleet::fixture(QStringLiteral("session-search")).value(QStringLiteral("sessions")).toArray()) {
        // Rebuilds each name from its row as CLI, hyphen, id: "claude" and "s-onboarding" give
        // "claude-s-onboarding". Rows of other machines and rows that are not live are skipped.
        const QJsonObject row = value.toObject();
        if (local.contains(row.value(QStringLiteral("machine")).toString()) && row.value(QStringLiteral("live")).toBool())
            expected.append(row.value(QStringLiteral("cli")).toString() + '-' + row.value(QStringLiteral("id")).toString());
    }
    // List equality includes the order, so the names must follow the order of the sessions in the
    // fixture.
    EXPECT_EQ(names, expected);
    for (const QString& name : names) EXPECT_FALSE(name.contains(QLatin1Char(' '))) << name.toStdString();
}

TEST(DemoFleetFixtures, SessionSearchIsStampedWhenServed)
{
    // A plain TEST has no fixture server, so this one builds its own and uses the static request()
    // helper. The fleet is installed and the server listening before any address is asked for.
    homesim::HomeServer server;
    DemoFleet fleet{QStringLiteral("pw")};
    fleet.install(server);
    ASSERT_TRUE(server.listen());
    QNetworkAccessManager manager;
    const auto login = HomesimTest::request(manager, server.url(QStringLiteral("/api/auth/login")), "POST",
                                            R"({"user":"u","password":"pw"})", {{"Content-Type", "application/json"}});
    ASSERT_EQ(login.status, 200);
    // Keeps the whole "cli_session=..." pair up to the first semicolon, which is already the form
    // the Cookie header needs.
    const QByteArray cookie = login.header("Set-Cookie").split(';').first();
    // One second of slack lets a stamp cut to whole seconds pass. Served at 5.8 s and stamped 5.0
    // s, it is still later than the 4.8 s taken here.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const auto reply = HomesimTest::request(manager, server.url(QStringLiteral("/api/home/session-search")), "GET", {},
                                            {{"Cookie", cookie}});
    const QDateTime stamped = QDateTime::fromString(
        reply.json().toObject().value(QStringLiteral("generatedAt")).toString(), Qt::ISODateWithMs);
    // A missing or unreadable "generatedAt" gives an invalid date and stops here. A fixed date
    // stored in the fixture would parse but fail the comparison that follows.
    ASSERT_TRUE(stamped.isValid());
    EXPECT_GE(stamped, before);
}

} // namespace
} // namespace tolvane::test
