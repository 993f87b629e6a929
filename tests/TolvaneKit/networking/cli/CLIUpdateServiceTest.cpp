// The fleet CLI update service against the stand-in server: the three body
// forms of a targeted start, the escaped status id, and answers of the wrong
// shape (a latest-versions answer {} is no entries; an operation without
// "id" fails with a decoding error naming the route).
#include "TolvaneKit/networking/cli/CLIUpdateService.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Checks the update service from both sides: the exact bytes and query it sends, and what it makes
// of the JSON it gets. Each test sets the answer of a route, calls a newly built service() and
// then looks at the newest recorded request or the decoded result. A route keeps its answer over
// several calls until routeJson() sets another for it, so the order of these steps matters.
class CLIUpdateServiceTest : public test::HomesimTest {
protected:
    CLIUpdateService service() const
    {
        return CLIUpdateService(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false));
    }
    // A complete running operation with no machines. Tests that need a broken one start from this
    // and take a field away.
    static QJsonObject serviceOperation(const char* id)
    {
        return QJsonObject{{"id", id}, {"state", "running"}, {"startedAt", "2026-01-05T20:04:00Z"}, {"machines", QJsonArray()}};
    }
};

} // namespace

TEST_F(CLIUpdateServiceTest, ATargetedStartLeavesOutEmptyListsAndFalse)
{
    // Answers all the starts of this test. "ok" is false on purpose: the operation decides, not
    // the flag.
    server().routeJson("POST", "/api/home/update", QJsonObject{{"ok", false}, {"operation", serviceOperation("op-1")}});
    struct Case {
        QStringList machines;
        QStringList clis;
        bool installMissing;
        QByteArray body;
    };
    // Bodies are compared as bytes, so key order counts: "machines" stands before "clis", which is
    // not the sorted order a QJsonObject would write. An empty list or a false flag leaves its key
    // out, down to "{}" when nothing is chosen.
    const QList<Case> cases{
        {{"a"}, {"codex"}, false, R"({"machines":["a"],"clis":["codex"]})"},
        {{}, {"codex"}, true, R"({"clis":["codex"],"installMissing":true})"},
        {{}, {}, false, "{}"},
    };
    for (const Case& c : cases) {
        const CLIUpdateOperation op = test::runTask(service().start(c.machines, c.clis, c.installMissing));
        EXPECT_EQ(op.id, "op-1") << "an answer with \"ok\": false still carries its operation";
        // The record grows with each case, so the newest entry is the one to compare.
        EXPECT_EQ(server().requestsTo("/api/home/update").last().body, c.body);
    }
    test::runTask(service().start());
    EXPECT_EQ(server().requestsTo("/api/home/update").last().body, "{}");
    // The same body straight from its builder, with no request involved.
    EXPECT_EQ(CLIUpdateRequestBody::make({}, {}, false).toJsonBytes(), "{}");
}

TEST_F(CLIUpdateServiceTest, StatusEscapesTheIdAndWrongShapesFailNamingTheRoute)
{
    server().routeJson("GET", "/api/home/update", QJsonObject{{"ok", true}, {"operation", serviceOperation("a/b c")}});
    test::runTask(service().status("a/b c"));
    // The whole string is compared: "/" becomes %2F and the space %20, not "+".
    EXPECT_EQ(server().requestsTo("/api/home/update").last().rawPathAndQuery, "/api/home/update?id=a%2Fb%20c");

    // Removing one field from a valid operation leaves the missing id as the sole reason for the
    // failure.
    QJsonObject noID = serviceOperation("x");
    noID.remove("id");
    server().routeJson("GET", "/api/home/update", QJsonObject{{"ok", true}, {"operation", noID}});
    try {
        test::runTask(service().status("x"));
        // FAIL() records and returns rather than throwing, so the handler below does not catch it.
        FAIL() << "an operation without an id is not an answer";
    } catch (const APIError& e) {
        // The kind tells a wrong shape from a failed request, and the description has to name the
        // route.
        EXPECT_EQ(e.kind(), APIError::Case::decoding);
        EXPECT_TRUE(e.errorDescription().contains("/api/home/update")) << e.errorDescription().toStdString();
    }
    // The reverse of the first test: "ok": true does not help when the operation is missing.
    server().routeJson("POST", "/api/home/update", QJsonObject{{"ok", true}});
    EXPECT_THROW(test::runTask(service().start()), APIError) << "no \"operation\" at all";
}

TEST_F(CLIUpdateServiceTest, LatestVersionsReadTheMapAndAnEmptyAnswerIsNoEntries)
{
    // A missing "clis" reads as an empty map, where a missing "operation" is an error.
    server().routeJson("GET", "/api/home/harnesses/latest", QJsonObject{});
    EXPECT_TRUE(test::runTask(service().latestVersions()).clis.isEmpty());
    server().routeJson("GET", "/api/home/harnesses/latest",
                       QJsonObject{{"ok", true}, {"clis", QJsonObject{{"codex", QJsonObject{{"status", "ok"}, {"latest", "0.62.0"}}}, {"gemini", QJsonObject{}}}}});
    const CLILatestVersionsResponse answer = test::runTask(service().latestVersions());
    EXPECT_EQ(answer.clis.value("codex").usableLatest(), "0.62.0");
    // An entry may be empty too: {} reads as status "unknown" with no latest version.
    EXPECT_EQ(answer.clis.value("gemini").status, "unknown");
    EXPECT_FALSE(answer.clis.value("gemini").latest);
    // Missing fields are forgiven but wrong types are not: a number in place of one entry fails
    // the whole answer.
    server().routeJson("GET", "/api/home/harnesses/latest", QJsonObject{{"clis", QJsonObject{{"codex", 3}}}});
    EXPECT_THROW(test::runTask(service().latestVersions()), APIError);
}
