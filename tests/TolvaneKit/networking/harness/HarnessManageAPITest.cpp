// The CLI management client against the stand-in server: every failure as
// one management error (a table over the server's failure shapes), the
// requests as sent (methods, paths, escaping, headers, bodies), the demo's
// answers decoded, and cancellation left as the client's own error.
#include "homesim/demo/SkillsDemo.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/harness/HarnessManageAPI.h"

#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/harness/HarnessDemoFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

using namespace tolvane;
using homesim::SimResponse;

namespace {

class HarnessManageAPITest : public test::harness::HarnessDemoTest {
protected:
    HarnessManageAPI api() const { return HarnessManageAPI(client()); }
    // Returns the newest request to a path, or a blank one when there was none, so that a missing
    // request shows up as a failed comparison and not as last() on an empty list.
    homesim::SimRequest last(const QString& path)
    {
        const QList<homesim::SimRequest> hits = server().requestsTo(path);
        return hits.isEmpty() ? homesim::SimRequest{} : hits.last();
    }
};

/// Runs `task` and returns the management error it threw.
template <class T> std::optional<HarnessManageError> harnessFailure(QCoro::Task<T> task)
{
    try {
        // Only the management error is caught. Any other exception leaves this helper and fails
        // the test, so an empty result means that the task succeeded.
        test::runTask(std::move(task));
    } catch (const HarnessManageError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

TEST_F(HarnessManageAPITest, EveryFailureIsOneManagementError)
{
    // The redirect case needs a page to land on. The client follows the redirect to this 200
    // answer, which is why that case expects status 200 together with not_authenticated.
    server().routeJson("GET", "/login", QJsonObject{{"ok", true}});
    struct Case {
        const char* what;
        SimResponse answer;
        QString message;
        QStringList errors;
        int status;
        std::optional<QString> code;
        // True when the error can only be solved by signing in on the web; in the table only the
        // cookie_required case sets it.
        bool browser = false;
    };
    // The connection is closed without an answer, so there is no HTTP status and the error carries
    // 0.
    SimResponse cut = SimResponse::faulty(SimResponse::Fault::CloseConnection);
    // Lost connections and HTML pages share one message and code and differ only in the status.
    // For a JSON refusal, the server's text, its list of problems and its code are passed on
    // unchanged. A 2xx answer that cannot be decoded has no code, and its message names the path
    // with its query.
    const QList<Case> cases{
        {"transport", cut, "Tolvane is not answering. Your last view is kept.", {}, 0, QString("server_unavailable")},
        {"redirect to /login", SimResponse::redirect("/login"), "You are signed out. Sign in again.", {}, 200, QString("not_authenticated")},
        {"HTML 200", SimResponse::html("<html><body>Restarting</body></html>", 200), "Tolvane is not answering. Your last view is kept.", {}, 200,
         QString("server_unavailable")},
        {"form problems", SimResponse::json(QJsonObject{{"error", "Fix the form."}, {"errors", QJsonArray{"one", "two"}}, {"code", "invalid_form"}}, 422),
         "Fix the form.", {"one", "two"}, 422, QString("invalid_form")},
        {"cookie required", SimResponse::json(QJsonObject{{"error", "Sign in on the web."}, {"code", "cookie_required"}}, 403), "Sign in on the web.", {}, 403,
         QString("cookie_required"), true},
        {"2xx that does not decode", SimResponse::json(QJsonObject{{"machines", "none"}}), "Unexpected answer from /api/home/harnesses?progress=1.", {},
         200, std::nullopt},
        {"empty 200", SimResponse::text("", 200, "application/json"), "Unexpected answer from /api/home/harnesses?progress=1.", {}, 200, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case registers its answer with -1, so it has to be cleared before the next one or
        // it could go on answering. The /login route is not a script and stays.
        server().clearScripts();
        server().script("GET", "/api/home/harnesses", c.answer, -1);
        const std::optional<HarnessManageError> e = harnessFailure(api().matrix(false));
        // Ends the test when no error came, because the lines below dereference it.
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->message(), c.message) << c.what;
        EXPECT_EQ(e->errors(), c.errors) << c.what;
        EXPECT_EQ(e->status(), c.status) << c.what;
        EXPECT_EQ(e->code(), c.code) << c.what;
        EXPECT_EQ(e->needsBrowserSession(), c.browser) << c.what;
    }
    server().clearScripts();
    // Save, hide and remove take any JSON value, but not an empty body.
    server().script("POST", "/api/home/harnesses/custom", SimResponse::text("", 200, "application/json"));
    // The status is 200, yet the empty body still fails, with a message that names the path.
    const std::optional<HarnessManageError> empty = harnessFailure(api().save(CustomHarnessForm()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message(), "Unexpected answer from /api/home/harnesses/custom.");
    server().script("POST", "/api/home/harnesses/hidden", SimResponse::text("true", 200, "application/json"));
    EXPECT_NO_THROW(test::runTask(api().setHidden("gemini", false)));
}

// The requests differ by method: a GET has neither origin nor content type, a POST with a JSON
// body has both, and a DELETE without a body has only the origin.
TEST_F(HarnessManageAPITest, RequestsAsSent)
{
    const HarnessMatrix matrix = test::runTask(api().matrix(false));
    EXPECT_FALSE(matrix.machines.isEmpty());
    homesim::SimRequest r = last("/api/home/harnesses");
    EXPECT_EQ(r.rawPathAndQuery, "/api/home/harnesses?progress=1");
    EXPECT_FALSE(r.hasHeader("origin"));
    EXPECT_FALSE(r.hasHeader("content-type"));
    EXPECT_TRUE(r.body.isEmpty());
    // The argument adds refresh=1 after progress=1, which is sent either way.
    test::runTask(api().matrix(true));
    EXPECT_EQ(last("/api/home/harnesses").rawPathAndQuery, "/api/home/harnesses?progress=1&refresh=1");

    const HarnessInstallResult installed = test::runTask(api().install("workstation", "gemini"));
    EXPECT_EQ(installed.machine, "workstation");
    EXPECT_EQ(installed.command, QString("npm install -g gemini"));
    r = last("/api/home/harnesses/install");
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(r.header("origin"), baseUrl().toString().toUtf8());
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object(), (QJsonObject{{"machine", "workstation"}, {"cli", "gemini"}}));

    // An empty object is enough for remove to succeed. The id goes in the query, where the space
    // in "my cli" becomes %20.
    server().routeJson("DELETE", "/api/home/harnesses/custom", QJsonObject{});
    test::runTask(api().remove("my cli"));
    r = last("/api/home/harnesses/custom");
    EXPECT_EQ(r.method, "DELETE");
    EXPECT_EQ(r.rawPathAndQuery, "/api/home/harnesses/custom?id=my%20cli");
    EXPECT_EQ(r.header("origin"), baseUrl().toString().toUtf8());
    EXPECT_FALSE(r.hasHeader("content-type"));

    // The skills paths need their own demo handlers before the calls below. The wrapper hands each
    // handler back unchanged.
    homesim::installSkillsDemo(server(), [](homesim::DemoHandler h) { return h; });
    test::runTask(api().fixSkills("server", std::nullopt));
    // The argument passed as nullopt is left out of the body altogether and not sent as null,
    // while dryRun is sent even when false.
    EXPECT_EQ(QJsonDocument::fromJson(last("/api/home/skills/fix").body).object(), (QJsonObject{{"machine", "server"}, {"dryRun", false}}));
    const SkillsStatusResponse skills = test::runTask(api().skillsStatus());
    EXPECT_FALSE(skills.machines.isEmpty());

    // No test has been started yet, so the report is empty and not an error. This has to come
    // before startTest.
    EXPECT_FALSE(test::runTask(api().testReport("crush", "server")));
    const std::optional<HarnessTestReport> started = test::runTask(api().startTest("crush", "build box"));
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->running);
    EXPECT_EQ(QJsonDocument::fromJson(last("/api/home/harnesses/test").body).object(), (QJsonObject{{"id", "crush"}, {"machine", "build box"}}));
    // Starting and reading a test share one path: the POST puts id and machine in the JSON body,
    // the GET puts them in the query.
    test::runTask(api().testReport("crush", "build box"));
    EXPECT_EQ(last("/api/home/harnesses/test").rawPathAndQuery, "/api/home/harnesses/test?id=crush&machine=build%20box");
}

TEST_F(HarnessManageAPITest, CancellationIsTheClientsOwn)
{
    // The delay keeps the request open far longer than the 100 ms until the cancel, so the cancel
    // always comes before an answer.
    server().script("GET", "/api/home/harnesses", SimResponse::json(QJsonObject{}).withDelay(3000));
    CancellationToken token;
    // The lambda holds a copy of the token. Copies share one state, so cancelling this copy stops
    // the request that was given the original.
    QTimer::singleShot(100, [token] { token.cancel(); });
    try {
        test::runTask(api().matrix(false, token));
        FAIL() << "no error";
    } catch (const APIError& e) {
        // Cancellation must not be turned into a management error, or a caller could not tell its
        // own cancel from a server that is down.
        EXPECT_EQ(e.kind(), APIError::Case::cancelled);
    } catch (const HarnessManageError& e) {
        FAIL() << e.message().toStdString();
    }
}
