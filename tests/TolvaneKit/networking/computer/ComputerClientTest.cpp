// The Computer REST client against the stand-in server's demo Computer
// service: what each operation sends, what it returns, and how every kind of
// failure becomes one ComputerError.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/computer/ComputerClient.h"
#include "TolvaneKit/networking/computer/ComputerHelperRepairService.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/demo/ComputerDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>

namespace tolvane {
namespace {

// Sends Computer operations over HTTP and compares the recorded request with the returned value or
// the error. SetUp() installs the demo service, which answers wherever a test has not scripted
// something else, so some checks read demo data and others a fixed reply. client() builds a new
// client per call, but these clients share the fixture's URLSession through a pointer. failureOf()
// turns an expected throw into a value, and lastBody() reads back what the newest request to a
// path carried.
class ComputerClientTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // Has to come before server() is used. The wrapper passed next returns each handler
        // unchanged.
        HomesimTest::SetUp();
        homesim::installComputerDemo(server(), [](homesim::DemoHandler h) { return h; });
    }
    APIClient api() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    ComputerClient client() { return ComputerClient(api(), &session); }
    // Gives an empty object when the path was not requested or its body is not a JSON object, so a
    // comparison fails with a readable difference instead of last() being called on an empty list.
    // The const_cast lets this const helper reach server().
    QJsonObject lastBody(const QString& path) const
    {
        const QList<homesim::SimRequest> hits = const_cast<ComputerClientTest*>(this)->server().requestsTo(path);
        return hits.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(hits.last().body).object();
    }
    // Catches ComputerError and nothing else, so a failure that was not turned into one escapes
    // and fails the test.
    template <class T> ComputerError failureOf(QCoro::Task<T> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (const ComputerError& error) {
            return error;
        }
        ADD_FAILURE() << "no ComputerError";
        return ComputerError({}, {});
    }

    // The clients keep its address, so it must outlive them and their running tasks. As a fixture
    // member it lasts for the whole test.
    URLSession session;
};

const QString kComputerStatusPath = QStringLiteral("/api/home/computer/status");

TEST_F(ComputerClientTest, FailuresBecomeOneErrorEach)
{
    // "logged" says whether the failure must leave its line in the log; where it is false, the
    // line must be absent.
    struct Case {
        const char* name;
        homesim::SimResponse answer;
        QString code;
        QString message;
        bool logged;
    };
    // A refusal by the server, by status or by "ok": false, is logged and keeps the server's code
    // and text when given, else "request_failed" and a sentence with the status. A 200 that cannot
    // be decoded is "bad_answer", and a lost connection is "network"; neither writes the
    // request-failed line. "ok" of the wrong type counts as undecodable, not as a refusal.
    const QList<Case> cases{
        {"502 with an empty body", homesim::SimResponse::empty(502), "request_failed", "The Computer request failed (HTTP 502).", true},
        {"400 with the server's code",
         homesim::SimResponse::json(QJsonObject{{"ok", false}, {"code", "slot_busy"}, {"error", "Computer 2 is busy."}}, 400),
         "slot_busy", "Computer 2 is busy.", true},
        {"200 with ok false", homesim::SimResponse::json(QJsonObject{{"ok", false}}), "request_failed",
         "The Computer request failed (HTTP 200).", true},
        {"401 signs nobody out", homesim::SimResponse::error(401, "not signed in"), "request_failed", "not signed in", true},
        {"HTML 200", homesim::SimResponse::html("<html><body>Sign in</body></html>"), "bad_answer",
         "Unexpected answer from the Computer service.", false},
        {"ok of the wrong type", homesim::SimResponse::json(QJsonObject{{"ok", "yes"}}), "bad_answer",
         "Unexpected answer from the Computer service.", false},
        {"a slot without its number", homesim::SimResponse::json(QJsonObject{{"ok", true}, {"computers", QJsonArray{QJsonObject{{"state", "ready"}}}}}),
         "bad_answer", "Unexpected answer from the Computer service.", false},
        {"connection closed", homesim::SimResponse::faulty(homesim::SimResponse::Fault::CloseConnection), "network",
         "The Computer request did not reach Tolvane.", false},
    };
    // One provider for all the cases, so its sign-out count covers the whole loop, the 401 among
    // them.
    auto auth = std::make_shared<test::CookieAuth>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing scripted for the case before may answer this one.
        server().clearScripts();
        server().script("GET", kComputerStatusPath, c.answer, c.answer.fault == homesim::SimResponse::Fault::None ? 1 : -1);
        // Made anew in each round, so a line logged by an earlier case cannot satisfy this one.
        Log::Capture log;
        const ComputerError error = failureOf(ComputerClient(APIClient(baseUrl(), auth, nullptr, nullptr, false), &session).status());
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.localizedDescription(), c.message);
        // Built from the status of the case: the first expects "computer request failed: 502
        // /api/home/computer/status". For {"ok": false} the number is 200.
        const QString line = QStringLiteral("computer request failed: %1 /api/home/computer/status").arg(c.answer.status);
        EXPECT_EQ(log.contains(line), c.logged) << log.lines().join('\n').toStdString();
    }
    EXPECT_EQ(auth->signOuts, 0);

    // A request cancelled in flight is "network" too.
    server().clearScripts();
    // The answer is held back for 5 s and the cancel comes after 100 ms, so the request is still
    // waiting when it is cancelled.
    homesim::SimResponse slow = homesim::SimResponse::json(QJsonObject{{"ok", true}});
    slow.delayMs = 5000;
    server().script("GET", kComputerStatusPath, slow);
    CancellationToken token;
    // The lambda holds a copy of the token, so this relies on copies sharing one cancelled state.
    // The timer fires while runTask() waits for the request.
    QTimer::singleShot(100, [token] { token.cancel(); });
    const ComputerError cancelled = failureOf(client().status(token));
    EXPECT_EQ(cancelled, ComputerError("network", "The Computer request did not reach Tolvane."));
}

TEST_F(ComputerClientTest, StatusOfTheDemoAndItsDefaults)
{
    const ComputerStatus status = test::runTask(client().status());
    // Checked first because the lines below dereference slots. status() takes the slot number, not
    // an index, so 3 is valid with three slots.
    ASSERT_EQ(status.slotStatuses().size(), 3);
    EXPECT_EQ(status.status(1)->controllerWord(), "agent");
    EXPECT_EQ(status.status(3)->stateWord(), "off");
    EXPECT_EQ(server().requestsTo(kComputerStatusPath).last().method, "GET");
    EXPECT_TRUE(server().requestsTo(kComputerStatusPath).last().body.isEmpty());

    // A missing "ok" is accepted, unlike one of the wrong type, and missing "computers" reads as
    // no slots.
    server().script("GET", kComputerStatusPath, homesim::SimResponse::json(QJsonObject{{"state", "ready"}}));
    const ComputerStatus withoutOk = test::runTask(client().status());
    EXPECT_EQ(withoutOk.state, "ready");
    EXPECT_TRUE(withoutOk.slotStatuses().isEmpty());
}

TEST_F(ComputerClientTest, BodiesAndAnswers)
{
    // This answer names no state, so the client has to supply it: "starting" for a start, "off"
    // for a stop.
    server().script("POST", "/api/home/computer/start", homesim::SimResponse::json(QJsonObject{{"ok", true}}));
    EXPECT_EQ(test::runTask(client().start(2)), "starting");
    EXPECT_EQ(lastBody("/api/home/computer/start"), (QJsonObject{{"slot", 2}}));
    EXPECT_EQ(server().requestsTo("/api/home/computer/start").last().header("content-type"), "application/json");
    server().script("POST", "/api/home/computer/stop", homesim::SimResponse::json(QJsonObject{{"ok", true}}));
    EXPECT_EQ(test::runTask(client().stop(2)), "off");
    EXPECT_EQ(lastBody("/api/home/computer/stop"), (QJsonObject{{"slot", 2}}));

    const ComputerAgent agent{QStringLiteral("server"), QStringLiteral("codex"), QStringLiteral("codex-release-7"), QStringLiteral("Release checklist")};
    // The agent is passed in but left out of the body, because it is sent for mode "agent" alone.
    EXPECT_EQ(test::runTask(client().control("human", agent, 1)), "human");
    EXPECT_EQ(lastBody("/api/home/computer/control"), (QJsonObject{{"mode", "human"}, {"slot", 1}}));
    EXPECT_EQ(test::runTask(client().control("agent", agent, 1)), "agent");
    // Three of the agent's four values travel; the title "Release checklist" stays behind.
    EXPECT_EQ(lastBody("/api/home/computer/control"),
              (QJsonObject{{"mode", "agent"}, {"slot", 1},
                           {"agent", QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", "codex-release-7"}}}}));
    // The answer names no mode, so the requested one is returned. Without an agent the key is left
    // out, not sent as null.
    server().script("POST", "/api/home/computer/control", homesim::SimResponse::json(QJsonObject{{"ok", true}}));
    EXPECT_EQ(test::runTask(client().control("agent", std::nullopt, 1)), "agent");
    EXPECT_EQ(lastBody("/api/home/computer/control"), (QJsonObject{{"mode", "agent"}, {"slot", 1}}));

    EXPECT_EQ(test::runTask(client().settings()), (QList<qint64>{3}));
    EXPECT_EQ(test::runTask(client().saveSettings({1, 3})), (QList<qint64>{1, 3}));
    EXPECT_EQ(lastBody("/api/home/computer/settings"), (QJsonObject{{"keepWarm", QJsonArray{1, 3}}}));
    // Reading settings without "keepWarm" gives an empty list. Saving with the same bare answer,
    // just below, gives back the list that was sent, {1}.
    server().script("GET", "/api/home/computer/settings", homesim::SimResponse::json(QJsonObject{{"ok", true}}));
    EXPECT_EQ(test::runTask(client().settings()), QList<qint64>());
    server().script("POST", "/api/home/computer/settings", homesim::SimResponse::json(QJsonObject{{"ok", true}}));
    EXPECT_EQ(test::runTask(client().saveSettings({1})), (QList<qint64>{1}));
    // One string among the numbers fails the whole list; the valid 1 is not kept.
    server().script("GET", "/api/home/computer/settings", homesim::SimResponse::json(QJsonObject{{"keepWarm", QJsonArray{1, "2"}}}));
    EXPECT_EQ(failureOf(client().settings()).code(), "bad_answer");

    test::runTask(client().recheckInternet(2));
    EXPECT_EQ(lastBody("/api/home/computer/recheck-internet"), (QJsonObject{{"slot", 2}}));

    test::runTask(client().click(10, 20, 3));
    // The slot is the last argument of the call but a named key in the body, beside the action.
    EXPECT_EQ(lastBody("/api/home/computer/human-input"), (QJsonObject{{"slot", 3}, {"action", "click"}, {"x", 10}, {"y", 20}}));
    test::runTask(client().scroll(0, 120, std::nullopt, std::nullopt, 1));
    // The two unset values leave no keys, while a deltaX of 0 is a real value and is sent.
    EXPECT_EQ(lastBody("/api/home/computer/human-input"), (QJsonObject{{"slot", 1}, {"action", "scroll"}, {"deltaX", 0}, {"deltaY", 120}}));
    // The capture starts before the request, and the answer is a 500 because a refused request is
    // what writes a log line.
    Log::Capture log;
    server().script("POST", "/api/home/computer/human-input", homesim::SimResponse::empty(500));
    EXPECT_EQ(failureOf(client().sendText("hunter2-secret", true, 1)).code(), "request_failed");
    EXPECT_FALSE(log.contains("hunter2-secret")) << "typed text never reaches a log line";
}

TEST_F(ComputerClientTest, HelperRepairNeedsAHealthyAnswer)
{
    // The machine name is a query value, so its space and "/" have to be escaped.
    EXPECT_EQ(ComputerHelperRepairService::repairPath("build box/1"), "/api/home/machines/repair-helper?machine=build%20box%2F1");
    // The demo reports a healthy machine here, so the call must end without throwing.
    test::runTask(ComputerHelperRepairService::fixConnection("workstation", api()));
    const homesim::SimRequest sent = server().requestsTo("/api/home/machines/repair-helper").last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.queryValue("machine"), "workstation");
    // The machine is named in the query and the POST has no body.
    EXPECT_TRUE(sent.body.isEmpty());

    // Healthy means both the outer "ok" and "ok" inside "health" are true. The rows break this one
    // way each: no "health", an empty one, the outer flag false, the inner flag false.
    const QList<QJsonObject> unhealthy{
        {{"ok", true}},
        {{"ok", true}, {"health", QJsonObject{}}},
        {{"ok", false}, {"health", QJsonObject{{"ok", true}}}},
        {{"ok", true}, {"health", QJsonObject{{"ok", false}}}},
    };
    for (const QJsonObject& answer : unhealthy) {
        server().script("POST", "/api/home/machines/repair-helper", homesim::SimResponse::json(answer));
        const ComputerError error = failureOf(ComputerHelperRepairService::fixConnection("workstation", api()));
        // All four give the same error, so the failing answer is printed to tell the rows apart.
        EXPECT_EQ(error, ComputerError("helper_repair_failed", "The computer did not report a healthy connection after the fix."))
            << QJsonDocument(answer).toJson().toStdString();
    }
    server().script("POST", "/api/home/machines/repair-helper", homesim::SimResponse::json(QJsonObject{{"ok", "yes"}}));
    // Shows that a wrong type throws at all. The second run below would also pass if nothing were
    // thrown, so it needs this one beside it.
    EXPECT_ANY_THROW(test::runTask(ComputerHelperRepairService::fixConnection("workstation", api())));
    try {
        server().script("POST", "/api/home/machines/repair-helper", homesim::SimResponse::json(QJsonObject{{"ok", "yes"}}));
        test::runTask(ComputerHelperRepairService::fixConnection("workstation", api()));
    } catch (const ComputerError&) {
        ADD_FAILURE() << "the client's own decoding error passes unchanged";
    } catch (...) {
    }
}

} // namespace
} // namespace tolvane
