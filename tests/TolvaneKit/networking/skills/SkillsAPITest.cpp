// The skills client against the stand-in server: the failure table of every
// answer shape (one data-driven case list), the headers and bodies of each
// method, the preview envelope and the mutation answers.
#include "TolvaneKit/networking/skills/SkillsAPI.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/SkillsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>

namespace tolvane {
namespace {

using homesim::SimResponse;

// Runs SkillsAPI against the simulated server and checks both directions: how each kind of answer
// becomes a result or a SkillsAPIError, and what each method puts on the wire. The demo installed
// in SetUp answers by default, and a scripted answer takes its place for the path it names. Tests
// call api() for a new client, run the task to its end and can read the recorded request through
// last(). The shared session must exist before api() is called and outlive the clients, which are
// given a raw pointer to it.
class SkillsAPITest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        homesim::installSkillsDemo(server(), [](homesim::DemoHandler h) { return h; });
        session = std::make_unique<URLSession>();
    }
    void TearDown() override
    {
        session.reset();
        test::HomesimTest::TearDown();
    }
    SkillsAPI api(QUrl base = {}) const
    {
        // An empty base selects the fixture's server; the cookie auth is new on each call.
        return SkillsAPI(APIClient(base.isEmpty() ? baseUrl() : base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false),
                         session.get());
    }
    homesim::SimRequest last(const QString& path)
    {
        const QList<homesim::SimRequest> hits = server().requestsTo(path);
        // With no recorded request an empty one is returned, so the caller's checks fail instead
        // of last() running on an empty list.
        return hits.isEmpty() ? homesim::SimRequest{} : hits.last();
    }

    std::unique_ptr<URLSession> session;
};

/// The failure of a task, or none when it succeeded.
template <class T> std::optional<SkillsAPIError> skillsFailure(QCoro::Task<T> task)
{
    try {
        test::runTask(std::move(task));
    } catch (const SkillsAPIError& e) {
        return e;
    }
    return std::nullopt;
}

TEST_F(SkillsAPITest, ListAnswersTable)
{
    // The redirect case ends on a page that answers with ordinary JSON, so the sign-out has to be
    // read from the final address and not from a failed request.
    server().routeJson("GET", "/login", QJsonObject{{"ok", true}});
    const QString unexpected = "Unexpected answer from /api/home/skills/list.";
    const QString unavailable = "Tolvane is not answering. Your last view is kept.";
    const QString signedOut = "You are signed out. Sign in again.";
    struct Case {
        const char* name;
        SimResponse answer;
        std::optional<SkillsAPIError> error; // none: success
        int count = 0;
    };
    // A 401 keeps the server's code but uses the fixed signed-out text, with not_authenticated
    // when no code came. 503 and 429 count as not answering, while 404 reports its number. An
    // error text sent with ok false and a code keeps its blanks (" Nope "), while one sent alone
    // is trimmed to "Bad name".
    const QList<Case> cases{
        {"empty list", SimResponse::json(QJsonObject{{"skills", QJsonArray{}}}), std::nullopt, 0},
        {"empty object", SimResponse::json(QJsonObject{}), SkillsAPIError(unexpected)},
        {"empty body", SimResponse::text("", 200, "application/json"), SkillsAPIError(unexpected)},
        {"skills not a list", SimResponse::json(QJsonObject{{"skills", 3}}), SkillsAPIError(unexpected)},
        {"an entry of the wrong shape reads with defaults",
         SimResponse::json(QJsonObject{{"skills", QJsonArray{QJsonObject{{"name", 5}, {"enabled", "yes"}}, QJsonObject{{"name", "b"}}}}}),
         std::nullopt, 2},
        {"HTML 200", SimResponse::html("<!doctype html><html><body>Restarting</body></html>"), SkillsAPIError(unavailable, "server_unavailable")},
        {"final /login", SimResponse::redirect("/login"), SkillsAPIError(signedOut, "not_authenticated")},
        {"envelope with code", SimResponse::json(QJsonObject{{"ok", false}, {"error", " Nope "}, {"code", "skills_locked"}}, 400),
         SkillsAPIError(" Nope ", "skills_locked")},
        {"ok false on 200", SimResponse::json(QJsonObject{{"ok", false}}), SkillsAPIError("The Skills request failed.")},
        {"401 with a code", SimResponse::json(QJsonObject{{"code", "expired"}}, 401), SkillsAPIError(signedOut, "expired")},
        {"401 bare", SimResponse::empty(401), SkillsAPIError(signedOut, "not_authenticated")},
        {"503 empty", SimResponse::empty(503), SkillsAPIError(unavailable, "server_unavailable")},
        {"429 empty", SimResponse::empty(429), SkillsAPIError(unavailable, "server_unavailable")},
        {"404 empty", SimResponse::empty(404), SkillsAPIError("The server could not do that (code 404).")},
        {"400 with a message", SimResponse::json(QJsonObject{{"error", "\n Bad name \n"}}, 400), SkillsAPIError("Bad name")},
        {"transport", SimResponse::faulty(SimResponse::Fault::CloseConnection), SkillsAPIError(unavailable, "server_unavailable")},
    };
    for (const Case& c : cases) {
        // Removes the previous row's script so it cannot answer for this one.
        server().clearScripts();
        server().script("GET", "/api/home/skills/list", c.answer, -1);
        std::optional<SkillsAPIError> error;
        QList<Skill> skills;
        try {
            skills = test::runTask(api().list());
        } catch (const SkillsAPIError& e) {
            error = e;
        }
        EXPECT_EQ(error.has_value(), c.error.has_value()) << c.name;
        // The line above already reports a mismatch; here both must be set before they are read.
        if (error && c.error) {
            EXPECT_EQ(error->message(), c.error->message()) << c.name;
            EXPECT_EQ(error->code(), c.error->code()) << c.name;
        }
        // An unexpected failure leaves skills empty, which would match a count of 0, so the
        // has_value check above is what catches it.
        if (!c.error) {
            EXPECT_EQ(skills.size(), c.count) << c.name;
        }
    }
    // A cancelled request is the not-answering error as well.
    server().clearScripts();
    server().script("GET", "/api/home/skills/list", SimResponse::faulty(SimResponse::Fault::Stall), -1);
    CancellationToken token;
    auto task = api().list(token);
    // Armed before skillsFailure waits, so it can fire 50 ms later while the request is stalled;
    // cancelling the captured copy has to reach the token that list was given.
    QTimer::singleShot(50, [token]() mutable { token.cancel(); });
    const std::optional<SkillsAPIError> cancelled = skillsFailure(std::move(task));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(*cancelled, SkillsAPIError(unavailable, "server_unavailable"));
    server().clearScripts();
}

TEST_F(SkillsAPITest, MethodsHeadersAndBodies)
{
    // No script is set in this test, so the demo answers and its state carries over from call to
    // call: the id from preview installs changelog-helper, which remove takes out at the end.
    const QList<Skill> skills = test::runTask(api().list());
    ASSERT_EQ(skills.size(), 4);
    EXPECT_EQ(skills[1].name, "release-notes");
    EXPECT_EQ(skills[1].source, SkillSource::github());
    homesim::SimRequest r = last("/api/home/skills/list");
    EXPECT_EQ(r.method, "GET");
    EXPECT_FALSE(r.hasHeader("origin"));
    EXPECT_FALSE(r.hasHeader("content-type"));
    EXPECT_TRUE(r.body.isEmpty());

    const SkillPreview preview = test::runTask(api().preview("https://github.com/acme/changelog-helper"));
    EXPECT_EQ(preview.name, "changelog-helper");
    EXPECT_EQ(preview.files.size(), 3);
    EXPECT_EQ(preview.warnings.size(), 1);
    EXPECT_FALSE(preview.previewId.isEmpty());
    const std::optional<Skill> installed = test::runTask(api().install(preview.previewId));
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->name, "changelog-helper");
    const SkillUpdateCheck check = test::runTask(api().checkUpdate("release-notes"));
    EXPECT_TRUE(check.updateAvailable);
    EXPECT_TRUE(test::runTask(api().update("release-notes")));
    // The result is the skill's new state, so false means it was switched off, not that the call
    // failed.
    EXPECT_FALSE(test::runTask(api().setEnabled("code-review", false)));
    test::runTask(api().remove("changelog-helper"));

    const QString origin = baseUrl().toString();
    struct Sent { const char* path; QByteArray body; };
    // Bodies are compared byte for byte. For enable, name comes before enabled, an order a
    // QJsonObject would not keep because it sorts its keys. Each path was called once, so last()
    // finds the request made above.
    for (const Sent& s : QList<Sent>{{"/api/home/skills/preview", R"({"url":"https://github.com/acme/changelog-helper"})"},
                                     {"/api/home/skills/install", "{\"previewId\":\"" + preview.previewId.toUtf8() + "\"}"},
                                     {"/api/home/skills/check-update", R"({"name":"release-notes"})"},
                                     {"/api/home/skills/update", R"({"name":"release-notes"})"},
                                     {"/api/home/skills/enable", R"({"name":"code-review","enabled":false})"},
                                     {"/api/home/skills/remove", R"({"name":"changelog-helper"})"}}) {
        r = last(s.path);
        EXPECT_EQ(r.method, "POST") << s.path;
        EXPECT_EQ(r.header("origin"), origin.toUtf8()) << s.path;
        EXPECT_EQ(r.header("content-type"), "application/json") << s.path;
        EXPECT_EQ(r.body, s.body) << s.path;
    }
}

TEST_F(SkillsAPITest, PreviewEnvelopeAndMutationAnswers)
{
    const QJsonObject inner{{"previewId", "inner"}, {"name", "n"}};
    // A script set without a count serves one request, which is why the refused link further down
    // reaches the demo again. With both ids present the outer one wins; without it, the id inside
    // skill is used.
    server().script("POST", "/api/home/skills/preview", SimResponse::json(QJsonObject{{"previewId", "outer"}, {"skill", inner}}));
    EXPECT_EQ(test::runTask(api().preview("u")).previewId, "outer");
    server().script("POST", "/api/home/skills/preview", SimResponse::json(QJsonObject{{"skill", inner}}));
    EXPECT_EQ(test::runTask(api().preview("u")).previewId, "inner");
    server().script("POST", "/api/home/skills/preview", SimResponse::json(QJsonObject{{"previewId", "outer"}}));
    EXPECT_EQ(skillsFailure(api().preview("u")), SkillsAPIError("The server did not return a skill preview."));
    // A link the server refuses carries its message.
    EXPECT_EQ(skillsFailure(api().preview("https://example.com/x")), SkillsAPIError("Only public GitHub links can be added."));

    // An answer naming no skill is a success with an empty result, unlike list, where an empty
    // object is an error.
    server().script("POST", "/api/home/skills/install", SimResponse::json(QJsonObject{}));
    EXPECT_FALSE(test::runTask(api().install("p")));
    server().script("POST", "/api/home/skills/update", SimResponse::json(QJsonObject{}));
    EXPECT_FALSE(test::runTask(api().update("n")));
    // With enabled missing, the requested value is returned; a value of the wrong type, as in the
    // next script, is an error instead.
    server().script("POST", "/api/home/skills/enable", SimResponse::json(QJsonObject{}));
    EXPECT_TRUE(test::runTask(api().setEnabled("n", true)));
    server().script("POST", "/api/home/skills/enable", SimResponse::json(QJsonObject{{"enabled", "no"}}));
    EXPECT_EQ(skillsFailure(api().setEnabled("n", true)), SkillsAPIError("Unexpected answer from /api/home/skills/enable."));
    // An empty body is an error for remove too, even with status 200.
    server().script("POST", "/api/home/skills/remove", SimResponse::text("", 200, "application/json"));
    EXPECT_EQ(skillsFailure(api().remove("n")), SkillsAPIError("Unexpected answer from /api/home/skills/remove."));
    // Here an empty object is enough and reads as all defaults.
    server().script("POST", "/api/home/skills/check-update", SimResponse::json(QJsonObject{}));
    EXPECT_EQ(test::runTask(api().checkUpdate("n")), SkillUpdateCheck{});
}

} // namespace
} // namespace tolvane
