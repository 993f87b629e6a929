// Listening rules, routes, scripts and the request log of the stand-in server.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <stdexcept>

namespace tolvane::test {
namespace {

using homesim::HomeServer;
using homesim::SimRequest;
using homesim::SimResponse;

// Checks the server's interface from binding to answering: which addresses it listens on, how a
// request is matched to a script, a route or a held route, and what the log keeps of it. The
// listen tests create their own servers and use freePort for a port that was free a moment before;
// it returns 0 when none could be bound. The route tests use the fixture's server, register what
// they need, send a request through the fixture's client and compare both the reply and the logged
// request. A script is used before a route, an exact method before "*", and a plain route before a
// held one.
quint16 freePort()
{
    // Port 0 lets the system choose. The probe closes when it goes out of scope, which frees the
    // port for the caller.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

TEST(HomeServerListen, RefusesEveryNonLoopbackAddressAndBindsNothing)
{
    // Wildcard, private, public and link-local addresses and the null address: the refusal must
    // not depend on whether this machine owns the address.
    const QList<QHostAddress> refused = {QHostAddress(QHostAddress::Any), QHostAddress(QHostAddress::AnyIPv4),
                                         QHostAddress(QHostAddress::AnyIPv6), QHostAddress(QStringLiteral("192.168.1.20")),
                                         QHostAddress(QStringLiteral("10.0.0.1")), QHostAddress(QStringLiteral("8.8.8.8")),
                                         QHostAddress(QStringLiteral("fe80::1")), QHostAddress()};
    for (const QHostAddress& address : refused) {
        SCOPED_TRACE(address.toString().toStdString());
        const quint16 port = freePort();
        ASSERT_NE(port, 0);
        // A new server for each address, so that one attempt cannot affect the next.
        HomeServer server;
        EXPECT_FALSE(server.listen(address, port));
        EXPECT_FALSE(server.isListening());
        // A server that does not listen reports port 0 and an empty URL, so a test cannot connect
        // by mistake to the port it asked for.
        EXPECT_EQ(server.port(), 0);
        EXPECT_TRUE(server.baseUrl().isEmpty());
        // Nothing holds the port: anyone may still bind it on every interface.
        QTcpServer other;
        EXPECT_TRUE(other.listen(QHostAddress::Any, port)) << other.errorString().toStdString();
    }
}

TEST(HomeServerListen, AcceptsLoopbackAddressesAndRefusesASecondListen)
{
    HomeServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    EXPECT_NE(server.port(), 0);
    // The URL carries the port the system really assigned, not the 0 that was asked for.
    EXPECT_EQ(server.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));
    // A second listen fails even on a loopback address; the server has to be closed first.
    EXPECT_FALSE(server.listen(QHostAddress::LocalHost, 0));
    server.close();
    EXPECT_FALSE(server.isListening());
}

// Adds nothing to the base fixture but a name for the group. No route exists at the start, so each
// test registers its own, and several count on a log that starts empty.
class HomeServerRoutes : public HomesimTest {};

TEST_F(HomeServerRoutes, JsonRouteAnswersAndTheLogKeepsWhatWasSent)
{
    server().routeJson("POST", QStringLiteral("/api/home/things"), QJsonObject{{QStringLiteral("ok"), true}}, 201);
    int signalled = 0;
    QObject::connect(&server(), &HomeServer::requestReceived, &server(), [&](const SimRequest&) { ++signalled; });

    // The query holds an escaped slash, ampersand and equals sign. It has to be split before it is
    // decoded: decoded first, note=x%26y%3Dz would turn into note=x and a separate y=z.
    const Reply reply = send("POST", QStringLiteral("/api/home/things?machine=a%2Fb&all=1&note=x%26y%3Dz"),
                             R"({"name":"demo"})",
                             {{"Content-Type", "application/json"}, {"X-Tolvane-Trace", "trace-1"}});

    ASSERT_EQ(reply.error, QNetworkReply::NoError) << reply.errorString.toStdString();
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.header("Content-Type"), "application/json");
    EXPECT_EQ(reply.json(), QJsonValue(QJsonObject{{QStringLiteral("ok"), true}}));

    ASSERT_EQ(server().requests().size(), 1);
    const SimRequest seen = server().requests().first();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, QStringLiteral("/api/home/things"));
    EXPECT_EQ(seen.rawPathAndQuery, QStringLiteral("/api/home/things?machine=a%2Fb&all=1&note=x%26y%3Dz"));
    EXPECT_EQ(seen.queryValue(QStringLiteral("machine")), QStringLiteral("a/b"));
    EXPECT_EQ(seen.queryValue(QStringLiteral("note")), QStringLiteral("x&y=z"));
    EXPECT_EQ(seen.queryValue(QStringLiteral("all")), QStringLiteral("1"));
    // Header lookup ignores case in both directions, and the headers container finds Content-Type
    // under its lower-case name.
    EXPECT_EQ(seen.header("x-tolvane-trace"), "trace-1");
    EXPECT_EQ(seen.header("X-TOLVANE-TRACE"), "trace-1");
    EXPECT_TRUE(seen.headers.contains("content-type"));
    EXPECT_FALSE(seen.hasHeader("cookie"));
    EXPECT_EQ(seen.body, R"({"name":"demo"})");
    EXPECT_EQ(seen.json().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("demo"));
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(server().hitCount(QStringLiteral("/api/home/things")), 1);
    // Requests are filtered by path, so a path that was never asked for gives an empty list.
    EXPECT_EQ(server().requestsTo(QStringLiteral("/api/home/other")).size(), 0);

    server().clearRequests();
    EXPECT_TRUE(server().requests().isEmpty());
}

TEST_F(HomeServerRoutes, EncodedPathIsDecodedForRoutingAndKeptRawInTheLog)
{
    // Routes are registered with the decoded path: "a b" here matches a%20b on the wire.
    server().routeJson("GET", QStringLiteral("/api/home/machines/a b/sessions"), QJsonArray{});
    const Reply reply = get(QStringLiteral("/api/home/machines/a%20b/sessions"));
    EXPECT_EQ(reply.status, 200);
    // value() gives an empty request when the log is shorter than expected, so the checks fail
    // instead of reading past the end.
    const SimRequest seen = server().requests().value(0);
    EXPECT_EQ(seen.path, QStringLiteral("/api/home/machines/a b/sessions"));
    EXPECT_EQ(seen.rawPathAndQuery, QStringLiteral("/api/home/machines/a%20b/sessions"));

    // An escaped slash stays escaped on the wire, so a test can tell it apart.
    get(QStringLiteral("/api/home/machines/x%2Fy"));
    EXPECT_EQ(server().requests().value(1).rawPathAndQuery, QStringLiteral("/api/home/machines/x%2Fy"));
    // Decoding makes x%2Fy and x/y the same path; only the raw form tells them apart. No route
    // matches here, and the request is logged all the same.
    EXPECT_EQ(server().requests().value(1).path, QStringLiteral("/api/home/machines/x/y"));
}

TEST_F(HomeServerRoutes, UnknownRoutesAndOtherMethodsAnswer404JsonAndAreLogged)
{
    server().routeJson("GET", QStringLiteral("/api/home/health"), QJsonObject{{QStringLiteral("ok"), true}});
    // The second case has a route for the path but not for the method. It gets the same 404 as an
    // unknown path, not a 405.
    for (const auto& [method, path] : QList<QPair<QByteArray, QString>>{{"GET", QStringLiteral("/api/nowhere")},
                                                                        {"DELETE", QStringLiteral("/api/home/health")},
                                                                        {"GET", QStringLiteral("/")}}) {
        SCOPED_TRACE(method.toStdString() + " " + path.toStdString());
        const Reply reply = send(method, path);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.json(), QJsonValue(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not found")}}));
    }
    // Unanswered paths are logged too, in the order they came, so index 1 is the DELETE.
    EXPECT_EQ(server().requests().size(), 3);
    EXPECT_EQ(server().requests().value(1).method, "DELETE");
}

TEST_F(HomeServerRoutes, HandlersSeeTheRequestAndSetStatusHeadersAndContentType)
{
    // With "*" the handler receives every method and has to turn away the wrong ones itself, which
    // is where the 405 comes from.
    server().route("*", QStringLiteral("/api/auth/login"), [](const SimRequest& request) {
        if (request.method != "POST") return SimResponse::error(405, QStringLiteral("POST only"));
        SimResponse response = SimResponse::text("signed in", 200, "text/plain; charset=utf-8");
        // A repeated name adds a second header and does not replace the first; two cookies need
        // two Set-Cookie lines.
        response.withHeader("Set-Cookie", "cli_session=abc; Path=/; HttpOnly")
            .withHeader("Set-Cookie", "other=1; Path=/")
            .withHeader("ETag", "\"v1\"");
        return response;
    });

    const Reply posted = send("POST", QStringLiteral("/api/auth/login"), "{}");
    EXPECT_EQ(posted.status, 200);
    EXPECT_EQ(posted.body, "signed in");
    EXPECT_EQ(posted.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(posted.header("ETag"), "\"v1\"");
    // Qt joins repeated Set-Cookie headers with a newline.
    EXPECT_EQ(posted.header("Set-Cookie"), "cli_session=abc; Path=/; HttpOnly\nother=1; Path=/");

    EXPECT_EQ(get(QStringLiteral("/api/auth/login")).status, 405);

    // The "*" route is still registered, so the 302 shows that the route with the exact method
    // wins.
    server().route("POST", QStringLiteral("/api/auth/login"),
                   [](const SimRequest&) { return SimResponse::redirect(QStringLiteral("/login")); });
    const Reply redirected = send("POST", QStringLiteral("/api/auth/login"));
    // The fixture's client reports the redirect itself and does not follow it, so status and
    // Location can be checked.
    EXPECT_EQ(redirected.status, 302);
    EXPECT_EQ(redirected.header("Location"), "/login");

    // Both have to go: with only the POST route removed, the "*" handler would answer 200 again.
    server().removeRoute("POST", QStringLiteral("/api/auth/login"));
    server().removeRoute("*", QStringLiteral("/api/auth/login"));
    EXPECT_EQ(send("POST", QStringLiteral("/api/auth/login")).status, 404);
}

TEST_F(HomeServerRoutes, AThrowingHandlerAnswers500)
{
    // The server has to catch this itself, since Qt does not support exceptions that leave an
    // event handler. The message ends up in the JSON error.
    server().route("GET", QStringLiteral("/api/boom"),
                   [](const SimRequest&) -> SimResponse { throw std::runtime_error("no fleet"); });
    const Reply reply = get(QStringLiteral("/api/boom"));
    EXPECT_EQ(reply.status, 500);
    EXPECT_TRUE(reply.json().toObject().value(QStringLiteral("error")).toString().contains(QStringLiteral("no fleet")));
}

TEST_F(HomeServerRoutes, ScriptsTakePrecedenceInOrderThenTheRouteAnswersAgain)
{
    const QString path = QStringLiteral("/api/home/machines");
    server().routeJson("GET", path, QJsonObject{{QStringLiteral("ok"), true}});
    // The answers to come are 401, 401, then 502 once, then 200 from the route. A script without a
    // count is used a single time.
    server().script("GET", path, SimResponse::error(401, QStringLiteral("signed out")), 2);
    server().script("*", path, SimResponse::restartPage(502));

    EXPECT_EQ(get(path).status, 401);
    EXPECT_EQ(get(path).status, 401);
    // The "*" script waits behind the exact one.
    const Reply restarting = get(path);
    EXPECT_EQ(restarting.status, 502);
    EXPECT_TRUE(restarting.header("Content-Type").startsWith("text/html"));
    EXPECT_TRUE(restarting.body.contains("<html"));
    EXPECT_EQ(get(path).status, 200);

    // A script works on a path without any route, and times < 0 never runs out.
    server().script("GET", QStringLiteral("/api/flaky"), SimResponse::error(503, QStringLiteral("busy")), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(get(QStringLiteral("/api/flaky")).status, 503);
    // The endless script is dropped, and with no route behind it the path is unknown again.
    server().clearScripts();
    EXPECT_EQ(get(QStringLiteral("/api/flaky")).status, 404);
    // Two 401s, one 502 and one 200: requests answered by a script count as hits like the others.
    EXPECT_EQ(server().hitCount(path), 4);
}

TEST_F(HomeServerRoutes, NoContentAnswersCarryNoBody)
{
    // A 204 ends after its headers. Body bytes sent after it would be taken for the start of the
    // next answer on the same connection.
    server().route("DELETE", QStringLiteral("/api/x"), [](const SimRequest&) { return SimResponse::empty(204); });
    server().routeJson("GET", QStringLiteral("/api/y"), QJsonObject{{QStringLiteral("after"), true}});
    EXPECT_EQ(send("DELETE", QStringLiteral("/api/x")).status, 204);
    // The connection stays usable for the next answer.
    EXPECT_EQ(get(QStringLiteral("/api/y")).json().toObject().value(QStringLiteral("after")), QJsonValue(true));
}

TEST_F(HomeServerRoutes, AHeldRouteAnswersWhenItsResponderIsCalledAndOnlyOnce)
{
    QList<HomeServer::Responder> held;
    // The handler only stores a copy of the responder and returns; the request stays unanswered
    // until the copy is called.
    server().heldRoute("GET", QStringLiteral("/api/held"), [&held](const SimRequest&, HomeServer::Responder respond) {
        held.append(respond);
    });
    // Set up before the request, because get() below does not return until the reply is there or
    // it gives up. The timer fires while get() is waiting.
    QTimer::singleShot(200, &server(), [&held] {
        // Inside the lambda a failed ASSERT leaves only the lambda, which is enough to keep
        // held[0] from being read on an empty list.
        ASSERT_EQ(held.size(), 1) << "the request is waiting";
        held[0](SimResponse::json(QJsonObject{{QStringLiteral("first"), true}}));
        // This second call must have no effect, or the client could see a 500 or stray bytes after
        // the first answer.
        held[0](SimResponse::error(500, QStringLiteral("second")));
    });
    QElapsedTimer took;
    took.start();
    const Reply reply = get(QStringLiteral("/api/held"));
    // The timer was started before the clock, so slightly less than 200 ms can be measured.
    EXPECT_GE(took.elapsed(), 150) << "answered only when the responder was called";
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json().toObject(), (QJsonObject{{QStringLiteral("first"), true}}));

    // A plain route for the same path wins; a throwing held handler answers 500.
    server().heldRoute("GET", QStringLiteral("/api/held-boom"),
                       [](const SimRequest&, HomeServer::Responder) { throw std::runtime_error("no feed"); });
    EXPECT_EQ(get(QStringLiteral("/api/held-boom")).status, 500);
    // The held route for this path is still there; if it were chosen, the request would wait for a
    // responder nobody calls.
    server().routeJson("GET", QStringLiteral("/api/held"), QJsonObject{{QStringLiteral("plain"), true}});
    EXPECT_EQ(get(QStringLiteral("/api/held")).json().toObject().value(QStringLiteral("plain")), QJsonValue(true));
}

TEST_F(HomeServerRoutes, AHeldAnswerAfterTheClientLeftOrTheServerWentAwayIsDropped)
{
    HomeServer::Responder late;
    server().heldRoute("GET", QStringLiteral("/api/held"), [&late](const SimRequest&, HomeServer::Responder respond) { late = respond; });
    // The client's own time-out of 300 ms ends the request, while the test keeps the responder.
    const Reply reply = send("GET", QStringLiteral("/api/held"), {}, {}, 300);
    EXPECT_EQ(reply.status, 0) << "the client gave up";
    // Shows that the handler did run; calling an empty responder would throw.
    ASSERT_TRUE(late);
    late(SimResponse::json(QJsonObject{}));
    // An ordinary 404 after the late call shows that the server still reads and answers requests.
    EXPECT_EQ(get(QStringLiteral("/api/missing")).status, 404) << "the server goes on";
    // Declared outside the block so that it outlives the server it came from.
    HomeServer::Responder orphan;
    {
        HomeServer gone;
        ASSERT_TRUE(gone.listen());
        gone.heldRoute("GET", QStringLiteral("/api/held"), [&orphan](const SimRequest&, HomeServer::Responder respond) { orphan = respond; });
        QNetworkAccessManager manager;
        QNetworkReply* pending = manager.get(QNetworkRequest(gone.url(QStringLiteral("/api/held"))));
        // Waits until the handler has stored the responder; otherwise the server could be
        // destroyed before the request reached it.
        ASSERT_TRUE(waitUntil([&] { return bool(orphan); }));
        // Ends the request on the client side first. At the end of the block the manager is
        // destroyed before the server, as the reverse of their declaration.
        pending->abort();
        pending->deleteLater();
    }
    orphan(SimResponse::json(QJsonObject{})); // the server is gone: nothing happens
}

} // namespace
} // namespace tolvane::test
