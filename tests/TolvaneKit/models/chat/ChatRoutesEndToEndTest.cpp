// The conversation routes end to end against the stand-in server: what goes
// on the wire (query, body bytes) and how every answer comes back.
#include "tests/support/CookieAuth.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/chat/SessionChatAPI.h"
#include "TolvaneKit/networking/transport/ResponseLimits.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <functional>

namespace tolvane {
namespace {

using homesim::SimRequest;
using homesim::SimResponse;

// Each path serves both to install an answer and to look up the recorded requests, so the two
// cannot drift apart.
const QString kEvents = QStringLiteral("/api/home/chat/events");
const QString kSend = QStringLiteral("/api/home/chat/send");
const QString kHeld = QStringLiteral("/api/home/chat/held");
const QString kAbort = QStringLiteral("/api/home/chat/abort");
const QString kActivity = QStringLiteral("/api/home/chat/activity");

// The content repeats the id, and at is passed through as given so that tests can try several time
// formats.
QJsonObject event(const QString& id, const QString& at)
{
    return QJsonObject{{"eventId", id}, {"at", at}, {"type", "assistant.output"}, {"source", "native"}, {"content", id}};
}

// Gives each test its own URLSession on top of the simulated server, plus one target that requests
// and answers share. Tests install a route first, run the API task to its end, and then read what
// the server recorded.
class ChatRoutesEndToEndTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the session goes away before the base fixture is torn down.
        session.reset();
        HomesimTest::TearDown();
    }
    // The client gets a raw pointer to the session, so it must not be used after TearDown has
    // reset it.
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), session.get(), nullptr, false); }

    /// A page about `target` (or another session) with the given events.
    QJsonObject page(const QJsonArray& events, bool hasMore, const QJsonObject& extra = {}) const
    {
        QJsonObject o{{"ok", true}, {"machine", target.machine}, {"cli", target.cli}, {"id", target.id},
                      {"events", events}, {"hasMore", hasMore}};
        // Inserted last, so a key in extra replaces the default field of the same name.
        for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
        return o;
    }

    // Runs the task and hands back the APIError it threw. Success or another standard exception is
    // recorded as a test failure. The ASSERT macros need a void function, so this uses ADD_FAILURE
    // and still returns an error for the caller to compare.
    template <class T> static APIError failureOf(QCoro::Task<T> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (const APIError& error) {
            return error;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "not an API error: " << other.what();
            // Only a filler after the recorded failure; the caller's own checks will probably fail
            // on it too.
            return APIError::transport(QString());
        }
        ADD_FAILURE() << "no failure";
        return APIError::transport(QString());
    }

    std::unique_ptr<URLSession> session;
    // Reserved characters in the session id must travel escaped.
    SessionConversationTarget target{QStringLiteral("server"), QStringLiteral("codex"), QStringLiteral("a 1/&=?")};
};

TEST_F(ChatRoutesEndToEndTest, HistoryReadsForwardAndNewestFirst)
{
    // One handler plays the whole history and picks the page by query. Descending order with
    // before "b 2" gives the oldest page, descending alone the newest one, the known cursor the
    // next page forward, and everything else an empty page. The values are compared after
    // decoding, so a badly escaped cursor would end up in the wrong branch.
    server().route("GET", kEvents, [this](const SimRequest& request) {
        if (request.queryValue("order") == "desc") {
            if (request.queryValue("before") == "b 2")
                return SimResponse::json(page({event("e1", "2025-01-01T00:00:01Z")}, false));
            // The events carry their times in different forms: ISO with a zone, a date and time
            // without one, seconds here, and milliseconds in e4 below. A form that could not be
            // read would fail the whole page.
            return SimResponse::json(page({event("e2", "2025-01-01 00:00:02"), event("e3", "1735689603")}, true,
                                          {{"nextBefore", "b 2"}, {"latestEventId", "e3"}, {"nextCursor", "c3"}}));
        }
        if (request.queryValue("cursor") == "c 3&x")
            return SimResponse::json(page({event("e4", "1735689604000")}, false, {{"nextCursor", "c4"}}));
        return SimResponse::json(page({}, false));
    });

    const auto newest = test::runTask(SessionChatAPI::newestEvents(client(), target, std::nullopt));
    ASSERT_EQ(newest.events.size(), 2);
    EXPECT_EQ(newest.events[1].eventID, "e3");
    // This page has both hasMore and a nextBefore to continue from; the older page below has
    // neither.
    EXPECT_TRUE(newest.announcesOlder());
    // The answer offers both latestEventId e3 and nextCursor c3, and with no earlier cursor the
    // event id wins.
    EXPECT_EQ(newest.cursorAfterReplacement(std::nullopt), QString("e3"));

    const auto older = test::runTask(SessionChatAPI::newestEvents(client(), target, QStringLiteral("b 2")));
    ASSERT_EQ(older.events.size(), 1);
    EXPECT_FALSE(older.announcesOlder());

    const auto forward = test::runTask(SessionChatAPI::events(client(), target, QStringLiteral("c 3&x")));
    ASSERT_EQ(forward.events.size(), 1);
    EXPECT_EQ(forward.nextCursor, QString("c4"));
    // An empty string is still a present optional, so this is a different case from passing
    // nullopt.
    const auto first = test::runTask(SessionChatAPI::events(client(), target, QString()));
    EXPECT_TRUE(first.events.isEmpty());

    const auto requests = server().requestsTo(kEvents);
    // The four calls above, in order: newest, older, forward, first. The indexes below rely on
    // that count and order.
    ASSERT_EQ(requests.size(), 4);
    for (const SimRequest& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.queryValue("machine"), "server");
        EXPECT_EQ(r.queryValue("cli"), "codex");
        EXPECT_EQ(r.queryValue("id"), "a 1/&=?");
        EXPECT_EQ(r.queryValue("limit"), "500");
        // queryValue decodes, so only the raw form proves the escaping. A bare & in the id would
        // end the parameter early and start a new one.
        EXPECT_TRUE(r.rawPathAndQuery.contains("id=a%201%2F%26%3D%3F")) << r.rawPathAndQuery.toStdString();
        EXPECT_EQ(r.header("cookie"), "cli_session=c00kie");
    }
    EXPECT_EQ(requests[0].queryValue("order"), "desc");
    EXPECT_FALSE(requests[0].query.hasQueryItem("before"));
    // Checking the end of the raw query also pins the order of the parameters, with before in last
    // place.
    EXPECT_TRUE(requests[1].rawPathAndQuery.endsWith("&order=desc&before=b%202")) << requests[1].rawPathAndQuery.toStdString();
    EXPECT_FALSE(requests[2].query.hasQueryItem("order"));
    EXPECT_TRUE(requests[2].rawPathAndQuery.endsWith("&limit=500&cursor=c%203%26x")) << requests[2].rawPathAndQuery.toStdString();
    EXPECT_FALSE(requests[3].query.hasQueryItem("cursor")); // an empty cursor is not sent
}

TEST_F(ChatRoutesEndToEndTest, PagesThatDoNotFitFailAsAWhole)
{
    // One event that does not read fails the page once, naming that event.
    QJsonObject bad = event("e-bad", "x");
    // A number where a string is expected. Everything else in the event stays valid, so the error
    // can only be about this field.
    bad.insert("at", 5);
    server().routeJson("GET", kEvents, page({event("e1", "1"), bad, event("e3", "3")}, false));
    APIError error = failureOf(SessionChatAPI::events(client(), target, std::nullopt));
    EXPECT_EQ(error.kind(), APIError::Case::decoding);
    EXPECT_TRUE(error.detail().contains("e-bad")) << error.detail().toStdString();
    // The index counts from 0: the bad event sits between two good ones, at position 1.
    EXPECT_TRUE(error.detail().contains("events[1].at")) << error.detail().toStdString();
    // The owner reads what failed, never the route and its query (those stay in the detail).
    EXPECT_EQ(error.errorDescription(), "Unexpected response shape from conversation history.");
    EXPECT_TRUE(error.detail().startsWith(kEvents + "?machine=server")) << error.detail().toStdString();
    // An array at the top level instead of an object is reported to the reader in the same words.
    server().routeJson("GET", kEvents, QJsonArray{1, 2});
    error = failureOf(SessionChatAPI::newestEvents(client(), target, std::nullopt));
    EXPECT_EQ(error.errorDescription(), "Unexpected response shape from conversation history.");

    // A page about another session, or one that says it failed, is refused.
    QJsonObject other = page({}, false);
    // Machine and cli still match, so a different id alone is enough to refuse the page.
    other.insert("id", "a1");
    server().routeJson("GET", kEvents, other);
    error = failureOf(SessionChatAPI::newestEvents(client(), target, std::nullopt));
    EXPECT_EQ(error.kind(), APIError::Case::decoding);
    EXPECT_EQ(error.errorDescription(), "Unexpected response shape from session event identity.");
    EXPECT_EQ(error.detail(), "server returned another session");
    QJsonObject notOk = page({}, false);
    notOk.insert("ok", false);
    server().routeJson("GET", kEvents, notOk);
    error = failureOf(SessionChatAPI::events(client(), target, std::nullopt));
    // Here the identity is right and only ok is false, yet the detail is the same as for a foreign
    // session.
    EXPECT_EQ(error.detail(), "server returned another session");
}

TEST_F(ChatRoutesEndToEndTest, SendPostsExactlyTheBodyAndReadsTheReceipt)
{
    // The answer repeats the identity and clientEventId from the request, so it matches only if
    // the body arrived intact.
    server().route("POST", kSend, [](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        return SimResponse::json(QJsonObject{
            {"ok", true}, {"machine", body["machine"]}, {"cli", body["cli"]}, {"id", body["id"]},
            {"receipt", QJsonObject{{"clientEventId", body["clientEventId"]}, {"status", "accepted"},
                                    {"stage", "terminal_written"}}},
            {"userEventId", "u9"}, {"nextCursor", "r9"}});
    });
    // The quotes in the text make the body check below cover JSON escaping as well.
    const auto body = SessionConversationSendRequest::make(target, QStringLiteral("hi \"there\""), QStringLiteral("c1"));
    const auto answer = test::runTask(SessionChatAPI::send(client(), body));
    EXPECT_EQ(answer.status, 200);
    ASSERT_TRUE(answer.value.receipt);
    EXPECT_TRUE(answer.value.receipt->isTerminalWritten());
    EXPECT_EQ(answer.value.userEventID, QString("u9"));
    // The same answer is judged twice. Its receipt names c1, so c1 gives a receipt and c2 a
    // mismatch; the client event id ties an answer to its message.
    EXPECT_EQ(answer.value.evaluate(target, "c1").kind, SessionConversationSendResponse::Outcome::Kind::Receipt);
    EXPECT_EQ(answer.value.evaluate(target, "c2").kind, SessionConversationSendResponse::Outcome::Kind::Mismatched);

    const auto requests = server().requestsTo(kSend);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    // Compared as bytes, so key order and the absence of spaces count. A QJsonObject sorts its
    // keys and could not show this order. acceptFirst is true although the caller did not ask for
    // it.
    EXPECT_EQ(requests[0].body, QByteArray(R"({"machine":"server","cli":"codex","id":"a 1/&=?","text":"hi \"there\"",)"
                                           R"("acceptFirst":true,"clientEventId":"c1"})"));
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(requests[0].header("cookie"), "cli_session=c00kie");
    // Identity and text travel in the body alone.
    EXPECT_TRUE(requests[0].query.isEmpty());

    // A refusal with a success status is a value.
    server().routeJson("POST", kSend, QJsonObject{{"ok", false}, {"error", "busy"}}, 202);
    // Nothing is thrown here, unlike for the 409 in the last test: the caller has to look at ok,
    // and gets the status beside the value.
    const auto refused = test::runTask(SessionChatAPI::send(client(), body));
    EXPECT_EQ(refused.status, 202);
    EXPECT_FALSE(refused.value.ok);
    EXPECT_EQ(refused.value.evaluate(target, "c1").text, "busy");
}

TEST_F(ChatRoutesEndToEndTest, HeldActionStopAndActivity)
{
    // A held action that fails at status 200 also comes back as a value, with the server's reason
    // in error.
    server().routeJson("POST", kHeld, QJsonObject{{"ok", false}, {"error", "gone"}});
    const auto held = test::runTask(
        SessionChatAPI::heldAction(client(), SessionHeldActionRequest::make(target, "c1", "clear_and_send")));
    EXPECT_EQ(held.status, 200);
    EXPECT_FALSE(held.value.ok);
    // The text joins wording chosen by the action with the reason from the server.
    EXPECT_EQ(SessionHeldActionRequest::failureText("clear_and_send", held.value.error),
              "Could not clear the input box: gone");
    // value(0) yields an empty request if none was recorded, so a missing call fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(server().requestsTo(kHeld).value(0).body,
              QByteArray(R"({"machine":"server","cli":"codex","id":"a 1/&=?","action":"clear_and_send","clientEventId":"c1"})"));

    // Stop has three outcomes, tried in turn on one route. ok false is a refusal, with a default
    // sentence when no error is given. ok true gives the notice "Stopped". ok true with stopped
    // false gives neither.
    server().routeJson("POST", kAbort, QJsonObject{{"ok", false}});
    auto outcome = test::runTask(SessionChatAPI::stop(client(), target));
    ASSERT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.refused->errorDescription(), QString("The session did not stop."));
    server().routeJson("POST", kAbort, QJsonObject{{"ok", true}});
    outcome = test::runTask(SessionChatAPI::stop(client(), target));
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.notice, QString("Stopped"));
    server().routeJson("POST", kAbort, QJsonObject{{"ok", true}, {"stopped", false}});
    outcome = test::runTask(SessionChatAPI::stop(client(), target));
    // Both are optionals, so this requires each of them to be empty.
    EXPECT_FALSE(outcome.refused || outcome.notice);
    // The first of the three stop requests; its body holds the identity and nothing more.
    EXPECT_EQ(server().requestsTo(kAbort).value(0).body, QByteArray(R"({"machine":"server","cli":"codex","id":"a 1/&=?"})"));

    // Identity is copied from the query, so the answer is about the session that was asked for.
    server().route("GET", kActivity, [this](const SimRequest& request) {
        return SimResponse::json(QJsonObject{{"ok", true}, {"machine", request.queryValue("machine")},
                                             {"cli", request.queryValue("cli")}, {"id", request.queryValue("id")},
                                             {"activity", QJsonObject{{"state", "waiting"}, {"label", "Waiting"}}}});
    });
    const auto reading = test::runTask(SessionChatAPI::activity(client(), target));
    EXPECT_EQ(reading.state, SessionChatActivity::State::waiting);
    EXPECT_EQ(reading.displayText(), "Waiting");
    EXPECT_EQ(server().requestsTo(kActivity).value(0).queryValue("id"), target.id);

    // Only the id differs from the target. The call must throw instead of returning a reading that
    // belongs to another session.
    server().routeJson("GET", kActivity,
                       QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "codex"}, {"id", "another"},
                                   {"activity", QJsonObject{}}});
    const APIError mismatch = failureOf(SessionChatAPI::activity(client(), target));
    EXPECT_EQ(mismatch.errorDescription(), "Unexpected response shape from session activity.");
}

// Every route meets the same answers the same way: a 409 with a JSON body is
// an HTTP status error, an HTML page at 200 is a restarting server, and a
// redirect to the sign-in page is not-authenticated.
TEST_F(ChatRoutesEndToEndTest, FailureAnswersOnEveryRoute)
{
    // One row per API call. call starts a new task each time it is invoked, which the loop needs
    // because a task is used up by a single run. Returning Task<void> lets calls with different
    // result types share one list.
    struct Route {
        const char* name;
        QByteArray method;
        QString path;
        std::function<QCoro::Task<void>(APIClient)> call;
    };
    const SessionConversationTarget t = target;
    // Captures of a coroutine lambda live in the lambda object, not in the coroutine. This list
    // outlives every task, since failureOf runs each one to its end before returning.
    const QList<Route> routes = {
        {"events", "GET", kEvents, [t](APIClient c) -> QCoro::Task<void> {
             // The result is dropped; only the exception that passes through co_await matters
             // here.
             auto task = SessionChatAPI::events(c, t, std::nullopt);
             co_await std::move(task);
         }},
        {"newest", "GET", kEvents, [t](APIClient c) -> QCoro::Task<void> {
             auto task = SessionChatAPI::newestEvents(c, t, std::nullopt);
             co_await std::move(task);
         }},
        {"send", "POST", kSend, [t](APIClient c) -> QCoro::Task<void> {
             auto task = SessionChatAPI::send(c, SessionConversationSendRequest::make(t, "hi", "c1"));
             co_await std::move(task);
         }},
        {"held", "POST", kHeld, [t](APIClient c) -> QCoro::Task<void> {
             auto task = SessionChatAPI::heldAction(c, SessionHeldActionRequest::make(t, "c1", "cancel"));
             co_await std::move(task);
         }},
        {"abort", "POST", kAbort, [t](APIClient c) -> QCoro::Task<void> {
             auto task = SessionChatAPI::stop(c, t);
             co_await std::move(task);
         }},
        {"activity", "GET", kActivity, [t](APIClient c) -> QCoro::Task<void> {
             auto task = SessionChatAPI::activity(c, t);
             co_await std::move(task);
         }},
    };
    // Target of the redirect below, so a client that follows it finds a real HTML page. That must
    // still be reported as a sign-in problem, not as a restarting server.
    server().route("GET", "/login", [](const SimRequest&) { return SimResponse::html("<html><body>Sign in</body></html>"); });
    // Each pass replaces the answer on the same path before the next call. Events and newest share
    // a path, so the first answer of a pass also overrides the last one of the pass before.
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        server().route(route.method, route.path, [](const SimRequest&) {
            return SimResponse::json(QJsonObject{{"ok", false}, {"error", "Another send is running."}}, 409);
        });
        APIError error = failureOf(route.call(client()));
        EXPECT_EQ(error.kind(), APIError::Case::httpStatus);
        EXPECT_EQ(error.status(), 409);
        EXPECT_TRUE(error.detail().contains("Another send is running.")); // the body, not decoded
        // The error field of the JSON body becomes the sentence shown, while the detail above
        // keeps the body.
        EXPECT_EQ(error.errorDescription(), "Another send is running.");

        // The HTML is labelled application/json, so it has to be recognised by its content and not
        // by its type.
        server().route(route.method, route.path, [](const SimRequest&) {
            return SimResponse::text("<!doctype html><title>Bad gateway</title>", 200, "application/json");
        });
        error = failureOf(route.call(client()));
        EXPECT_EQ(error.kind(), APIError::Case::serverRestarting);
        EXPECT_EQ(error.errorDescription(), "Tolvane is not answering. Your last view is kept.");

        server().route(route.method, route.path, [](const SimRequest&) { return SimResponse::redirect("/login"); });
        error = failureOf(route.call(client()));
        EXPECT_EQ(error.kind(), APIError::Case::notAuthenticated);

        // Past the family's limit, streamed by the server without a length.
        const qint64 limit = ResponseLimits::limitOf(ResponseLimits::familyOf(route.path, route.method));
        // One byte over the limit is the smallest answer that must fail. The limit is looked up
        // for the route, so this follows any change to it. It is captured by value because the
        // handler runs after this statement.
        server().route(route.method, route.path, [limit](const SimRequest&) { return SimResponse::generated(limit + 1, true); });
        error = failureOf(route.call(client()));
        EXPECT_EQ(error.kind(), APIError::Case::tooLarge);
        EXPECT_EQ(error.errorDescription(), "The answer from the home server was too large.");
    }
}

} // namespace
} // namespace tolvane
