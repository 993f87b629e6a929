#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/SessionAttachmentUpload.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/networking/transport/ResponseLimits.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RequestRecords.h"
#include "tests/support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <algorithm>

using namespace tolvane;
using homesim::SimResponse;

namespace {

/// Sets the cached cookie and the request's origin, like the desktop provider.
class TestAuth : public AuthProvider {
public:
    // Mutable because `signOut` is const in the provider interface.
    mutable int signOuts = 0;
    // Reads the cookie when a request is authorized and not when the provider is made, so once the
    // cache is cleared, later requests go out without a cookie.
    QCoro::Task<URLRequest> authorize(URLRequest request) const override
    {
        if (auto cookie = SessionCookieCache::read()) setSessionCookie(request, *cookie);
        // The URL has to name its port: `QUrl::port()` gives -1 when there is none, and that would
        // end up in the header.
        request.setHeader("Origin", (request.url.scheme() + "://" + request.url.host() + ":"
                                     + QString::number(request.url.port())).toUtf8());
        co_return request;
    }
    QCoro::Task<void> signOut() const override
    {
        // Only counts. It leaves the cookie cache alone, so when a test finds the cache empty, the
        // client itself cleared it.
        ++signOuts;
        co_return;
    }
};

class APIClientPipelineTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // Written to the shared cache before a test sends anything, since `authorize` looks there
        // on each request.
        SessionCookieCache::write(QStringLiteral("secret-cookie"));
        ResumeNetworkPolicyOptions options;
        options.session = new URLSession();
        options.downloadSession = new URLSession();
        options.longPollSession = new URLSession();
        policy = std::make_unique<ResumeNetworkPolicy>(options);
        auth = std::make_shared<TestAuth>();
        mutation = std::make_unique<URLSession>();
    }
    void TearDown() override
    {
        // The cache outlives the fixture, so the cookie is removed to keep it out of later tests.
        SessionCookieCache::write(std::nullopt);
        HomesimTest::TearDown();
    }
    // The client gets raw pointers to the session and policy that the fixture owns, so it must not
    // outlive the test. Passing false leaves out the policy and sends GETs by the plain road.
    APIClient client(bool withPolicy = true) const
    {
        return APIClient(baseUrl(), auth, mutation.get(), withPolicy ? policy.get() : nullptr, false);
    }
    // A process-wide count, so tests compare it with an earlier reading and not with zero.
    static qint64 inFlight() { return InteractionRecorder::shared().signature().requestsInFlight; }
    static int requestEvents(const QString& path) { return test::requestRecords(path); }

    std::unique_ptr<ResumeNetworkPolicy> policy;
    std::shared_ptr<TestAuth> auth;
    std::unique_ptr<URLSession> mutation;
};

// Returns the APIError that a task ends with. Other exception types pass through and fail the test
// by themselves. If nothing is thrown, the failure is recorded and a cancelled error is returned
// just to give the caller a value.
template <class T> APIError apiErrorOf(QCoro::Task<T> task)
{
    try {
        test::runTask(std::move(task));
    } catch (const APIError& e) {
        return e;
    }
    ADD_FAILURE() << "no APIError";
    return APIError::cancelled();
}

TEST_F(APIClientPipelineTest, ConcurrentIdenticalGETsShareOneAttempt)
{
    SimResponse slow = SimResponse::json(QJsonValue(QStringLiteral("hello")));
    // The delay keeps the first request in flight while the second one is made; an instant answer
    // could leave nothing to share.
    slow.delayMs = 200;
    server().route("GET", "/api/x/shared", [slow](const auto&) { return slow; });
    const APIClient api = client();
    const Endpoint route = Endpoint::railPath("/api/x/shared");
    auto both = [&]() -> QCoro::Task<QStringList> {
        // Both tasks are created before either is awaited. QCoro tasks start at once, so the two
        // requests overlap; awaiting the first before creating the second would run them one after
        // the other.
        auto a = api.get<QString>(route);
        auto b = api.get<QString>(route);
        QStringList out;
        out.append(co_await a);
        out.append(co_await b);
        co_return out;
    };
    EXPECT_EQ(test::runTask(both()), (QStringList{"hello", "hello"}));
    EXPECT_EQ(server().hitCount("/api/x/shared"), 1);

    // Different validators never share a flight.
    auto tagged = [&]() -> QCoro::Task<void> {
        auto a = api.getConditional(route, QStringLiteral("\"a\""));
        auto b = api.getConditional(route, QStringLiteral("\"b\""));
        co_await a;
        co_await b;
    };
    test::runTask(tagged());
    // One shared hit from before plus one for each of the two validators makes three.
    EXPECT_EQ(server().hitCount("/api/x/shared"), 3);
}

TEST_F(APIClientPipelineTest, CancellingWaitersLeavesOthersAndAbortsWhenAllLeave)
{
    SimResponse slow = SimResponse::json(QJsonValue(QStringLiteral("kept")));
    slow.delayMs = 300;
    server().route("GET", "/api/x/slow", [slow](const auto&) { return slow; });
    const APIClient api = client();
    const Endpoint route = Endpoint::railPath("/api/x/slow");
    const qint64 before = inFlight();

    CancellationToken first;
    auto oneLeaves = [&]() -> QCoro::Task<QString> {
        // This waiter has its own token and the second has none, so cancelling concerns just one
        // of the two callers on the same request.
        auto a = api.get<QString>(route, first);
        auto b = api.get<QString>(route);
        first.cancel();
        try {
            co_await a;
            ADD_FAILURE() << "cancelled waiter got an answer";
        } catch (const APIError& e) {
            EXPECT_EQ(e.kind(), APIError::Case::cancelled);
        }
        // The remaining waiter still gets the full answer, and the single hit checked below shows
        // that the request was not started again for it.
        co_return co_await b;
    };
    EXPECT_EQ(test::runTask(oneLeaves()), "kept");
    EXPECT_EQ(server().hitCount("/api/x/slow"), 1);

    // A stalled answer never completes, so the cancel is what ends this request.
    server().script("GET", "/api/x/slow", SimResponse::faulty(SimResponse::Fault::Stall));
    CancellationToken all;
    auto allLeave = [&]() -> QCoro::Task<int> {
        auto a = api.getData(route, all);
        auto b = api.getData(route, all);
        int cancelled = 0;
        // Cancelled after both waiters have joined and before either is awaited, so both awaits
        // must end with the cancelled error.
        all.cancel();
        for (auto* t : {&a, &b}) {
            try {
                co_await *t;
            } catch (const APIError& e) {
                // The comparison adds 1 for a cancelled error and 0 for another kind, so a result
                // of 2 means that both waiters were cancelled.
                cancelled += e.kind() == APIError::Case::cancelled;
            }
        }
        co_return cancelled;
    };
    EXPECT_EQ(test::runTask(allLeave()), 2);
    // With no waiter left, the connection itself must be closed. The server notices that a little
    // later, hence the wait instead of a direct check.
    EXPECT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 0; }));
    // Requests that were cancelled or aborted must be taken off the in-flight count as well.
    EXPECT_EQ(inFlight(), before);
}

TEST_F(APIClientPipelineTest, RequestsCarryCookieOriginTraceAndNoBodyWithoutOne)
{
    QList<homesim::SimRequest> seen;
    // The handler holds `seen` by reference, so the list has to stay alive while the route can
    // still be hit.
    server().route("POST", "/api/x/echo", [&](const homesim::SimRequest& r) {
        seen.append(r);
        return SimResponse::json(QJsonObject{{"ok", true}});
    });
    const APIClient api = client();
    ConnectionTraceContext::set(QStringLiteral("trace-42"));
    test::runTask(api.post<QJsonObject>(Endpoint::railPath("/api/x/echo")));
    // Cleared between the two posts, so the first must carry the trace header and the second must
    // not. `runTask` has already finished the first by then.
    ConnectionTraceContext::set(std::nullopt);
    test::runTask(api.post<QJsonObject>(Endpoint::railPath("/api/x/echo"), QByteArray("{\"a\":1}")));
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].header("Cookie"), "cli_session=secret-cookie");
    EXPECT_EQ(seen[0].header("Origin"), baseUrl().toString().toUtf8());
    EXPECT_EQ(seen[0].header("X-TN-Trace"), "trace-42");
    // A post without a body must not claim a content type; the second post shows that JSON is
    // declared once there is one.
    EXPECT_FALSE(seen[0].hasHeader("Content-Type"));
    EXPECT_TRUE(seen[0].body.isEmpty());
    EXPECT_FALSE(seen[1].hasHeader("X-TN-Trace"));
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].body, "{\"a\":1}");
}

TEST_F(APIClientPipelineTest, ReplyChecks)
{
    const APIClient api = client();
    // The same HTML page with status 200 is judged by what the caller asked for: a typed read
    // refuses it with the not-answering text, while `getData` hands back the bytes as they are.
    server().route("GET", "/api/x/page", [](const auto&) { return SimResponse::html("<p>plain</p>"); });
    EXPECT_EQ(apiErrorOf(api.get<QJsonObject>(Endpoint::railPath("/api/x/page"))).errorDescription(),
              "Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(test::runTask(api.getData(Endpoint::railPath("/api/x/page"))), "<p>plain</p>");

    server().route("GET", "/api/x/upstream", [](const auto&) { return SimResponse::error(502, "Upstream down"); });
    EXPECT_EQ(apiErrorOf(api.getData(Endpoint::railPath("/api/x/upstream"))).errorDescription(), "Upstream down");

    server().route("GET", "/api/x/refused", [](const auto&) { return SimResponse::error(401, "no"); });
    const APIError text = apiErrorOf(api.getText(Endpoint::railPath("/api/x/refused")));
    EXPECT_EQ(text.kind(), APIError::Case::httpStatus);
    // A plain 401 is an ordinary HTTP error here. It neither signs the user out nor clears the
    // cookie.
    EXPECT_EQ(auth->signOuts, 0);
    EXPECT_EQ(SessionCookieCache::read(), QStringLiteral("secret-cookie"));

    // Landing on the login page is what marks the session as expired, and the client then drops
    // the cached cookie. This has to follow the check above that the cookie survived a 401; the
    // requests below go out without one.
    server().route("GET", "/api/x/gone", [](const auto&) { return SimResponse::redirect("/login"); });
    server().route("GET", "/login", [](const auto&) { return SimResponse::html("<html>sign in</html>"); });
    EXPECT_EQ(apiErrorOf(api.getData(Endpoint::railPath("/api/x/gone"))).errorDescription(),
              "Your session has expired. Sign out to sign in again.");
    EXPECT_FALSE(SessionCookieCache::read().has_value());

    server().route("GET", "/api/x/tagged", [](const homesim::SimRequest& r) {
        if (r.header("If-None-Match") == "\"v1\"") return SimResponse::empty(304);
        SimResponse ok = SimResponse::json(QJsonObject{{"v", 1}});
        ok.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"v1\"")));
        return ok;
    });
    const ConditionalResponse fresh = test::runTask(api.getConditional(Endpoint::railPath("/api/x/tagged"), std::nullopt));
    EXPECT_EQ(fresh.status, 200);
    EXPECT_EQ(fresh.etag, QStringLiteral("\"v1\""));
    // The scripted 304 sets no ETag of its own, so the tag in the result is the one the caller
    // sent. The body stays empty.
    EXPECT_EQ(test::runTask(api.getConditional(Endpoint::railPath("/api/x/tagged"), QStringLiteral("\"v1\""))),
              (ConditionalResponse{304, {}, QStringLiteral("\"v1\"")}));
}

TEST_F(APIClientPipelineTest, StalledRouteTimesOutAfterOneAttempt)
{
    server().script("GET", "/api/x/stall", SimResponse::faulty(SimResponse::Fault::Stall));
    const APIClient api = client();
    // Named locals, not temporaries inside co_await: GCC 12 mishandles those.
    const Endpoint stall = Endpoint::railPath("/api/x/stall");
    // Builds the request and sends it in two steps, so that its timeout can be shortened to 300 ms
    // in between.
    auto run = [&]() -> QCoro::Task<URLSessionResponse> {
        auto build = api.authorizedRequest(stall, "GET");
        URLRequest request = co_await std::move(build);
        request.timeoutMs = 300;
        auto send = api.requestData(request, stall, "GET");
        co_return co_await std::move(send);
    };
    try {
        test::runTask(run());
        ADD_FAILURE() << "a stalled route answered";
    } catch (const URLError& e) {
        // At this lower level the timeout surfaces as a URLError and not as an APIError.
        EXPECT_EQ(e.code(), URLError::timedOut);
    }
    // One hit means that a timed-out request was not sent a second time.
    EXPECT_EQ(server().hitCount("/api/x/stall"), 1);
}

TEST_F(APIClientPipelineTest, PostPreservingResponseKeepsStatus)
{
    const APIClient api = client();
    server().routeJson("POST", "/api/x/send", QJsonObject{{"queued", true}}, 202);
    const auto kept = test::runTask(api.postPreservingResponse<QJsonObject>(Endpoint::railPath("/api/x/send"), "{}"));
    // 202 and 200 are both successes, so the exact status has to travel with the value for the
    // caller to tell queued from done.
    EXPECT_EQ(kept.status, 202);
    EXPECT_EQ(kept.value.value("queued"), true);
    // The body has the same good shape as before, so the 409 alone must turn this into an error.
    server().routeJson("POST", "/api/x/conflict", QJsonObject{{"queued", true}}, 409);
    const APIError conflict = apiErrorOf(api.postPreservingResponse<QJsonObject>(Endpoint::railPath("/api/x/conflict"), "{}"));
    EXPECT_EQ(conflict.kind(), APIError::Case::httpStatus);
    EXPECT_EQ(conflict.status(), 409);
}

TEST_F(APIClientPipelineTest, UploadChecksReceiptAndLimit)
{
    const APIClient api = client();
    const SessionConversationTarget target{"m1", "claude", "s1"};
    QByteArray seenType;
    QByteArray seenBody;
    // Captured by reference in the handler, so changing it later changes the size that the next
    // receipt reports. It starts at 5, the length of "hello".
    qint64 reportedSize = 5;
    server().route("POST", "/api/home/chat/attachment", [&](const homesim::SimRequest& r) {
        seenType = r.header("Content-Type");
        seenBody = r.body;
        return SimResponse::json(QJsonObject{
            {"ok", true},
            {"attachment", QJsonObject{{"attachmentId", "a1"}, {"machine", "m1"}, {"cli", "claude"}, {"id", "s1"},
                            {"name", "f"}, {"mime", ""}, {"size", reportedSize}, {"sha256", "x"}, {"path", "/p"}}},
            {"reference", "ref-1"}});
    });
    SessionAttachmentInput input;
    input.data = "hello";
    const SessionAttachment ok = test::runTask(api.uploadSessionAttachment(target, input));
    // The input names no MIME type, so the generic binary one is sent.
    EXPECT_EQ(seenType, "application/octet-stream");
    EXPECT_EQ(seenBody, "hello");
    EXPECT_EQ(ok.reference, QStringLiteral("ref-1"));

    // The receipt now claims 6 bytes for an upload of 5. A size that does not match is refused
    // even though the rest of the receipt is good.
    reportedSize = 6;
    EXPECT_EQ(apiErrorOf(api.uploadSessionAttachment(target, input)).errorDescription(),
              "Unexpected response shape from session attachment.");

    // Clears the earlier uploads, so the zero hit count below speaks for the oversized one alone.
    server().clearRequests();
    // The limit is 25 * 1024 * 1024 = 26'214'400 bytes, and this is one byte more.
    input.data = QByteArray(26'214'401, 'x');
    try {
        test::runTask(api.uploadSessionAttachment(target, input));
        ADD_FAILURE() << "oversized upload accepted";
    } catch (const SessionAttachmentInputError& e) {
        EXPECT_EQ(e.errorDescription(), "Attachments must be 25 MB or smaller.");
    }
    // The size is checked before sending, so nothing reaches the server.
    EXPECT_EQ(server().hitCount("/api/home/chat/attachment"), 0);
}

TEST_F(APIClientPipelineTest, UploadProgressAndRefusals)
{
    const APIClient api = client();
    const SessionConversationTarget target{"m1", "claude", "s1"};
    // The size equals the 300'000 bytes uploaded below, as the receipt check demands.
    QJsonObject attachment{{"attachmentId", "a1"}, {"machine", "m1"}, {"cli", "claude"}, {"id", "s1"},
                           {"name", "f"}, {"mime", "image/png"}, {"size", 300'000}, {"sha256", "x"}, {"path", "/p"}};
    QJsonObject receipt{{"ok", true}, {"attachment", attachment}, {"reference", "top-ref"}};
    // Holds `receipt` by reference, so the later change to `ok` shows up in the next answer
    // without a new route.
    server().route("POST", "/api/home/chat/attachment", [&](const homesim::SimRequest&) {
        return SimResponse::json(receipt);
    });
    SessionAttachmentInput input;
    input.data = QByteArray(300'000, 'p');
    input.mime = QStringLiteral("image/png");

    // Progress: fractions in 0...1 that never go back and end at 1; the
    // attachment without a reference of its own takes the answer's.
    QList<double> fractions;
    // The callback appends to `fractions`, which therefore has to outlive the upload task.
    auto upload = api.uploadSessionAttachment(target, input, [&](double f) { fractions.append(f); });
    const SessionAttachment stored = test::runTask(std::move(upload));
    EXPECT_EQ(stored.reference, QStringLiteral("top-ref"));
    // An ASSERT, because the first and last fractions are read below.
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GE(fractions.constFirst(), 0.0);
    EXPECT_DOUBLE_EQ(fractions.constLast(), 1.0);
    EXPECT_EQ(server().requests().constLast().header("Content-Type"), "image/png");

    // A matching attachment in a receipt that is not ok is still refused.
    receipt["ok"] = false;
    EXPECT_EQ(apiErrorOf(api.uploadSessionAttachment(target, input)).errorDescription(),
              "Unexpected response shape from session attachment.");

    // A bare 413 is the too-big error with the uploaded size; one with a
    // server message keeps that message.
    server().script("POST", "/api/home/chat/attachment", SimResponse::text(QByteArray("Payload Too Large"), 413));
    try {
        test::runTask(api.uploadSessionAttachment(target, input));
        ADD_FAILURE() << "a 413 was accepted";
    } catch (const SessionAttachmentTooBigError& e) {
        // The error carries the size sent and the limit, 300'000 and 26'214'400. The upload was
        // far below the client's own limit, so this refusal came from the server.
        EXPECT_EQ(e, SessionAttachmentTooBigError(300'000, 26'214'400));
    }
    server().script("POST", "/api/home/chat/attachment",
                    SimResponse::json(QJsonObject{{"error", "Disk quota reached"}}, 413));
    const APIError quota = apiErrorOf(api.uploadSessionAttachment(target, input));
    EXPECT_EQ(quota.kind(), APIError::Case::httpStatus);
    EXPECT_EQ(quota.errorDescription(), "Disk quota reached");
}

TEST_F(APIClientPipelineTest, RedirectToAnotherOriginIsNotFollowed)
{
    // A second server listens on its own port, and a different port is enough to make a different
    // origin.
    homesim::HomeServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.routeJson("GET", "/api/x/target", QJsonObject{{"leaked", true}});
    const QString target = elsewhere.baseUrl().toString() + "/api/x/target";
    server().route("GET", "/api/x/bounce", [target](const auto&) { return SimResponse::redirect(target); });
    // Status 307 tells a client to repeat the same method and body at the new address, so
    // following it would pass on the post as well as its headers.
    server().route("POST", "/api/x/bounce", [target](const auto&) { return SimResponse::redirect(target, 307); });
    const APIClient api = client();
    const APIError viaGet = apiErrorOf(api.get<QJsonObject>(Endpoint::railPath("/api/x/bounce")));
    EXPECT_EQ(viaGet.kind(), APIError::Case::transport);
    const APIError viaPost = apiErrorOf(api.post<QJsonObject>(Endpoint::railPath("/api/x/bounce"), QByteArray("{}")));
    EXPECT_EQ(viaPost.kind(), APIError::Case::transport);
    EXPECT_EQ(elsewhere.hitCount("/api/x/target"), 0) << "the cookie never travels to another origin";
    // Unlike a redirect to the login page, this one says nothing about the session, so nobody is
    // signed out.
    EXPECT_EQ(auth->signOuts, 0);
}

TEST_F(APIClientPipelineTest, OneTelemetryEventPerRequest)
{
    const APIClient api = client();
    server().routeJson("GET", "/api/x/tele", QJsonObject{{"a", 1}});
    server().routeJson("POST", "/api/home/telemetry/events", QJsonObject{{"ok", true}});
    const qint64 before = inFlight();
    // Taken before the request, since the recorder may already hold records from earlier in the
    // process.
    const int events = requestEvents("/api/x/tele");
    test::runTask(api.getData(Endpoint::railPath("/api/x/tele?wait=1")));
    // The record is found by the path without its query, although the request was sent with
    // "?wait=1".
    EXPECT_EQ(requestEvents("/api/x/tele"), events + 1);
    const auto& last = InteractionRecorder::shared().recent().constLast();
    ASSERT_TRUE(last.detail.has_value());
    EXPECT_TRUE(last.detail->contains("longPoll"));
    test::runTask(api.getData(Endpoint::railPath("/api/x/tele?wait=2")));
    // Only "wait=1" is marked as a long poll here; "wait=2" on the same path is not.
    EXPECT_FALSE(InteractionRecorder::shared().recent().constLast().detail->contains("longPoll"));

    const int teleEvents = requestEvents("/api/home/telemetry/events");
    test::runTask(api.postData(Endpoint::interactionTelemetry(), "{}"));
    // Sending telemetry must not be recorded itself, or each upload would create a new event to
    // upload.
    EXPECT_EQ(requestEvents("/api/home/telemetry/events"), teleEvents);
    EXPECT_EQ(inFlight(), before);

    CancellationToken cancelled;
    // Cancelled before the call is made, which covers the path where the request never gets going.
    // The in-flight count must still balance.
    cancelled.cancel();
    EXPECT_EQ(apiErrorOf(api.getData(Endpoint::railPath("/api/x/tele"), cancelled)).kind(), APIError::Case::cancelled);
    EXPECT_EQ(inFlight(), before);
}

TEST(APIClientCookieTest, SentSessionCookieReadsFirstNamedPiece)
{
    struct Case {
        QByteArray header;
        std::optional<QString> expected;
    };
    // The first piece with the exact name decides, even when its value is empty: "cli_session=;
    // cli_session=later" gives nothing and not "later". Spaces and tabs around a piece are
    // trimmed, and a longer name such as "cli_sessionx" does not match.
    const QList<Case> cases{
        {"cli_session=abc", QStringLiteral("abc")},
        {"other=1; \tcli_session=xyz ; cli_session=later", QStringLiteral("xyz")},
        {"cli_session=; cli_session=later", std::nullopt},
        {"cli_sessionx=1", std::nullopt},
    };
    for (const Case& c : cases) {
        URLRequest request;
        request.setHeader("Cookie", c.header);
        EXPECT_EQ(APIClient::sentSessionCookie(request), c.expected) << c.header.constData();
    }
    // A request without a Cookie header gives nothing, just like an empty value.
    EXPECT_EQ(APIClient::sentSessionCookie(URLRequest{}), std::nullopt);
}

} // namespace

// A verb task built from a temporary route and awaited later keeps its own
// copy of the route: a wrongly shaped answer names the route and nothing
// reads freed memory (the verbs, and the routes they hand on, are by value).
TEST_F(APIClientPipelineTest, StoredVerbTasksOwnTheirRoute)
{
    // The answer is an object while the calls below ask for a QString, so decoding must fail, and
    // that failure is what reads the stored route again.
    server().routeJson("GET", "/api/x/shape", QJsonObject{{"unexpected", true}});
    server().routeJson("POST", "/api/x/shape", QJsonObject{{"unexpected", true}});
    const APIClient api = client();
    for (const QString& verb : {QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("preserving GET")}) {
        // The temporary Endpoint dies at the end of this statement, before the task is awaited.
        // The lambda takes the client as a parameter because a coroutine keeps its parameters in
        // its own frame, while captures would die with the temporary lambda.
        QCoro::Task<QString> stored = verb == QLatin1String("GET")    ? api.get<QString>(Endpoint::railPath(QStringLiteral("/api/x/shape")))
                                      : verb == QLatin1String("POST") ? api.post<QString>(Endpoint::railPath(QStringLiteral("/api/x/shape")))
                                                                      : [](APIClient c) -> QCoro::Task<QString> {
                                                                            auto t = c.getPreservingResponse<QString>(Endpoint::railPath(QStringLiteral("/api/x/shape")));
                                                                            const auto answer = co_await std::move(t);
                                                                            co_return answer.value;
                                                                        }(api);
        // Clobber the freed heap where the temporary route's text lived.
        for (int i = 0; i < 64; ++i) {
            // Sixty-four short-lived strings are likely to reuse the freed block, so a task that
            // still pointed at it would read "#" characters instead of the path.
            QString filler(64, QLatin1Char('#'));
            Q_UNUSED(filler);
        }
        const APIError error = apiErrorOf(std::move(stored));
        EXPECT_EQ(error.kind(), APIError::Case::decoding) << verb.toStdString();
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("/api/x/shape"))) << error.what();
    }
}

namespace {

/// An answer type that notes the thread that read its bytes.
struct ThreadNotingAnswer {
    QThread* readOn = nullptr;
    qsizetype bytes = 0;
    static ThreadNotingAnswer fromBytes(const QByteArray& bytes)
    {
        // Lets the blank body further down fail inside the type's own reader, to show that an
        // exception thrown there still reaches the caller.
        if (!bytes.startsWith('{')) throw JsonError(QString(), QStringLiteral("not an object"));
        return ThreadNotingAnswer{QThread::currentThread(), bytes.size()};
    }
};

/// An answer type read only through its value form, noting the thread.
struct ThreadNotingValue {
    QThread* readOn = nullptr;
    qsizetype padding = 0;
    static ThreadNotingValue fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader reader(value, path);
        // `pad` is required, so a body without it fails instead of reporting a size of zero.
        return ThreadNotingValue{QThread::currentThread(), reader.required<QString>(u"pad").size()};
    }
};

// Builds a valid JSON object of exactly `size` bytes. The opening takes 8 bytes and the closing 2,
// so a size of 2'000 gets 1'990 bytes of padding. `size` must be at least 10.
QByteArray paddedObject(qsizetype size)
{
    QByteArray body = R"({"pad":")";
    body.append(QByteArray(size - body.size() - 2, 'p'));
    body.append(R"("})");
    return body;
}

} // namespace

// Large answers are read on a worker thread (the window keeps painting);
// small ones where they arrive. A large answer that does not read fails the
// same way as a small one.
TEST_F(APIClientPipelineTest, LargeAnswersAreDecodedOffTheMainThread)
{
    struct Case {
        const char* name;
        qsizetype size;
        bool offThread;
    };
    // The two middle rows pin the boundary: one byte below the threshold is read on the main
    // thread, and the threshold itself already goes to a worker.
    const Case cases[] = {
        {"small", 2'000, false},
        {"just under the threshold", APIClient::offThreadDecodeBytes - 1, false},
        {"at the threshold", APIClient::offThreadDecodeBytes, true},
        {"several megabytes", 6 * 1024 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body is copied into the handler, because the temporary string is gone by the time
        // the server answers.
        server().route("GET", "/api/home/health", [body = paddedObject(c.size)](const homesim::SimRequest&) {
            return SimResponse::text(body, 200, "application/json");
        });
        const ThreadNotingAnswer answer = test::runTask(client().get<ThreadNotingAnswer>(Endpoint::homeHealth()));
        EXPECT_EQ(answer.bytes, c.size);
        // Compares with the application object's thread, which is the main one; the flag says
        // whether the two should differ.
        EXPECT_EQ(answer.readOn != QCoreApplication::instance()->thread(), c.offThread);
        // The same holds for a type read through its value form.
        const ThreadNotingValue value = test::runTask(client().get<ThreadNotingValue>(Endpoint::homeHealth()));
        // Ten bytes of the body are the object's own punctuation and key, and the rest is padding.
        EXPECT_EQ(value.padding, c.size - 10);
        EXPECT_EQ(value.readOn != QCoreApplication::instance()->thread(), c.offThread) << "value form";
    }
    server().route("GET", "/api/home/health", [](const homesim::SimRequest&) {
        // Twice the threshold, so it is decoded on a worker, and made of blanks, so neither form
        // can read it. The error has to cross back to the awaiting caller.
        return SimResponse::text(QByteArray(APIClient::offThreadDecodeBytes * 2, ' '), 200, "application/json");
    });
    try {
        test::runTask(client().get<ThreadNotingAnswer>(Endpoint::homeHealth()));
        ADD_FAILURE() << "no failure";
    } catch (const APIError& e) {
        EXPECT_EQ(e.kind(), APIError::Case::decoding);
        // The worker's failure must be wrapped like one on the main thread, as a decoding error
        // that names the route.
        EXPECT_EQ(e.text(), "/api/home/health");
    }
    try {
        test::runTask(client().get<ThreadNotingValue>(Endpoint::homeHealth()));
        ADD_FAILURE() << "no failure";
    } catch (const APIError& e) {
        EXPECT_EQ(e.kind(), APIError::Case::decoding);
        EXPECT_EQ(e.text(), "/api/home/health");
    }
}

// A too-large answer is surfaced once, on either road: asking again would
// bring the same bytes.
TEST_F(APIClientPipelineTest, ATooLargeAnswerFailsOnceWithItsText)
{
    // One byte over the limit in each case; the GET is measured against the page limit and the
    // POST against the answer limit. The count of -1 keeps the scripted answers in place for both
    // passes of the loop.
    server().script("GET", "/api/home/health", SimResponse::generated(ResponseLimits::pageBytes + 1, true), -1);
    server().script("POST", "/api/home/kill", SimResponse::generated(ResponseLimits::answerBytes + 1, true), -1);
    for (const bool withPolicy : {true, false}) {
        SCOPED_TRACE(withPolicy ? "resume road" : "plain road");
        // Resets the recorded hits but not the scripts, so each road is counted by itself.
        server().clearRequests();
        try {
            test::runTask(client(withPolicy).get<QJsonObject>(Endpoint::homeHealth()));
            ADD_FAILURE() << "no failure";
        } catch (const APIError& e) {
            EXPECT_EQ(e.kind(), APIError::Case::tooLarge);
            EXPECT_EQ(e.errorDescription(), "The answer from the home server was too large.");
            // Callers use this flag to decide on another try, so it has to be false here.
            EXPECT_FALSE(e.isRetryable());
        }
        // A single hit also shows that the client did not ask again by itself, with or without the
        // resume policy.
        EXPECT_EQ(server().hitCount("/api/home/health"), 1);
        try {
            test::runTask(client(withPolicy).post<QJsonObject>(Endpoint::homeKill(), QByteArray("{}")));
            ADD_FAILURE() << "no failure";
        } catch (const APIError& e) {
            EXPECT_EQ(e.kind(), APIError::Case::tooLarge);
        }
    }
}
