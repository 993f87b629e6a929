// Session records read from the stand-in home server through the API client:
// what the server saw of each request (path, escaped query, body bytes) and
// what the client made of the answers, malformed ones included.
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/models/sessions/FleetSessionCatalogResponse.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/models/sessions/FleetStatusNotice.h"
#include "TolvaneKit/models/sessions/HomeSessionsResponse.h"
#include "TolvaneKit/models/sessions/OpenCodeSessionsResponse.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/models/sessions/SessionKillFailure.h"
#include "TolvaneKit/models/sessions/SessionKillRequest.h"
#include "TolvaneKit/models/sessions/SessionTailResponse.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include "SessionTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

// Route tests put an answer on server(), read it through get or getFailure, then look at the
// recorded request with onlyRequestTo. GoogleTest builds a new fixture object for each test, so a
// URLSession is not carried from one test to the next.
class SessionRoutesEndToEndTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so the base one has to be called by hand or its
        // preparation would not run.
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
    }

    // The client gets a raw pointer from session.get(), so the fixture keeps ownership. The
    // pointer is null until SetUp has run, and a client must not be used once the fixture is gone.
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false); }

    /// GET of `route` decoded as T. The client and the route stay alive
    /// until the task has finished.
    template <class T> T get(const Endpoint& route) const
    {
        const APIClient api = client();
        auto task = api.get<T>(route);
        // Callers may pass a temporary Endpoint: it lives until the end of the calling expression,
        // and runTask has delivered the result by then.
        return test::runTask(std::move(task));
    }

    /// The decoding failure of a GET of `route` as T.
    template <class T> APIError getFailure(const Endpoint& route) const
    {
        // Only APIError is caught. An exception of another type leaves this function and fails the
        // test through GoogleTest.
        try {
            get<T>(route);
        } catch (const APIError& e) {
            return e;
        }
        // Reached only when get returned normally. ADD_FAILURE records the failure but does not
        // leave the function, so the value returned next is just a placeholder.
        ADD_FAILURE() << "the answer decoded";
        return APIError::cancelled();
    }

    /// The one request the server saw on `path`.
    SimRequest onlyRequestTo(const QString& path)
    {
        // The path is matched without its query. The list holds all requests since the last
        // clearRequests, so a test that asks the same path twice must clear in between or the
        // count is 2.
        const QList<SimRequest> seen = server().requestsTo(path);
        // EXPECT is used because ASSERT needs a void function. After a wrong count the code runs
        // on, and an empty list gives a default SimRequest instead of reading past its end.
        EXPECT_EQ(seen.size(), 1) << path.toStdString();
        return seen.isEmpty() ? SimRequest{} : seen.last();
    }

    std::unique_ptr<URLSession> session;
};

// Starts from the well-formed row of rowJson and replaces five members. The others stay as they
// were, so a row for "nas" still carries the machineName "Studio".
QJsonObject searchRow(const char* machine, const char* cli, const char* id, const char* title, bool live)
{
    QJsonObject row = test::rowJson();
    row.insert("machine", machine);
    row.insert("cli", cli);
    row.insert("id", id);
    row.insert("title", title);
    row.insert("live", live);
    return row;
}

} // namespace

TEST_F(SessionRoutesEndToEndTest, FleetSearchKeepsGoodRowsAndReportsEachMachine)
{
    // All members but the id stay valid, so the missing id is the one reason for this row to be
    // lost.
    QJsonObject noId = searchRow("nas", "codex", "x", "Lost", false);
    noId.remove("id");
    const QJsonObject answer{
        {"ok", true},
        {"generatedAt", "2025-12-16T10:00:00Z"},
        {"sessions", QJsonArray{searchRow("server", "claude", "s1", "Fix the build", true), noId,
                                searchRow("studio", "my-cli", "s|2", "", false)}},
        {"errors", QJsonObject{{"mac", "This machine is offline or still refreshing."}, {"nas", ""}}},
        {"machines", QJsonObject{{"mac", QJsonObject{{"state", "offline"}, {"elapsedMs", 90000}}}}},
    };
    server().routeJson("GET", "/api/home/session-search", answer);

    const FleetSessionSearchResponse search = get<FleetSessionSearchResponse>(Endpoint::homeSessionSearch());
    EXPECT_EQ(onlyRequestTo("/api/home/session-search").rawPathAndQuery,
              "/api/home/session-search?showWorkersAndAutomation=1&all=1");

    // Three rows went out and the one without an id is dropped, so the my-cli row moves from index
    // 2 to index 1. ASSERT stops the test here because the lines below index into the list.
    ASSERT_EQ(search.sessions.size(), 2);
    EXPECT_EQ(search.sessions[0].id(), "server|claude|s1");
    // The row has no activity member; that reads as unknown activity and does not cost the row.
    EXPECT_EQ(search.sessions[0].activity, SessionActivity::unknownActivity());
    EXPECT_FALSE(search.sessions[0].mergedSession().machine);
    // An unknown CLI kind survives the row, and its untitled text names it.
    EXPECT_EQ(search.sessions[1].cli, CLIKind("my-cli"));
    // The id joins machine, CLI and session id with "|" and does not escape a "|" inside the
    // session id. "s|2" therefore gives four parts, and only the first two separators have a fixed
    // meaning.
    EXPECT_EQ(search.sessions[1].id(), "studio|my-cli|s|2");
    EXPECT_EQ(search.sessions[1].displayTitle(), "Untitled My-cli session");
    const SessionAccessTarget target = SessionAccessTarget::fromRow(search.sessions[1]);
    EXPECT_EQ(target.id(), search.sessions[1].id());

    // Two errors go in and one notice comes out: the empty text for "nas" yields none, and the
    // offline text for "mac" is replaced by the refreshing wording.
    EXPECT_EQ(FleetStatusNotice::catalog(search.errors, search.notices),
              (QList<FleetStatusNotice>{
                  {"mac", "Refreshing session list. Previously received sessions remain available.", false}}));
    ASSERT_TRUE(search.machines);
    // The value stays in milliseconds: the whole number 90000 comes back as 90000.0 and is not
    // turned into 90 seconds.
    EXPECT_EQ(search.machines->value("mac").elapsedMs, 90000.0);

    // The refresh route asks the same question with the refresh flag.
    server().clearRequests();
    get<FleetSessionSearchResponse>(Endpoint::homeSessionSearchRefresh());
    EXPECT_EQ(onlyRequestTo("/api/home/session-search").rawPathAndQuery,
              "/api/home/session-search?showWorkersAndAutomation=1&all=1&refresh=1");

    // Tolerant rows, strict answer: without "errors" the whole answer fails.
    QJsonObject noErrors = answer;
    noErrors.remove("errors");
    server().routeJson("GET", "/api/home/session-search", noErrors);
    const APIError failure = getFailure<FleetSessionSearchResponse>(Endpoint::homeSessionSearch());
    EXPECT_EQ(failure.kind(), APIError::Case::decoding);
    // The description names the route with its query, while detail gives the JSON member and the
    // reason. Both texts are compared in full, so a change of wording in the client shows up here.
    EXPECT_EQ(failure.errorDescription(),
              "Unexpected response shape from /api/home/session-search?showWorkersAndAutomation=1&all=1.");
    EXPECT_EQ(failure.detail(), "errors: missing");
}

TEST_F(SessionRoutesEndToEndTest, MachineCatalogEscapesTheMachineKeyAndFailsAsAWhole)
{
    // The key holds characters that matter in a query. An unescaped "&" would end the value at
    // "Studio Mac/2" and begin a second item named x.
    const MachineID machine("Studio Mac/2&x");
    const QJsonObject catalog = test::object(R"({
        "ok": true, "machine": "Studio Mac/2&x", "stale": false, "ageMs": 1200,
        "live": [{"name": "claude-s1", "cli": "claude", "id": "s1", "created": 1700000000, "attached": true,
                  "type": "Worker", "lastUsedAt": 5}],
        "history": {"codex": [{"id": "h1", "label": "  ", "modified": "1700000000000"}]},
        "conversations": [{"id": "c1", "cli": "opencode", "title": "", "created": -1500, "liveRuntime": true}]
    })");
    // The handler keeps its own copy of the catalog, so it does not depend on the lifetime of the
    // local variable.
    server().route("GET", "/api/home/session-catalog",
                   [catalog](const SimRequest&) { return SimResponse::json(catalog); });

    const FleetSessionCatalogResponse answer = get<FleetSessionCatalogResponse>(Endpoint::homeSessionCatalog(machine));
    const SimRequest seen = onlyRequestTo("/api/home/session-catalog");
    EXPECT_EQ(seen.rawPathAndQuery, "/api/home/session-catalog?machine=Studio%20Mac%2F2%26x");
    // The raw query above shows the escaped form; the value decoded by the server must be the
    // original key again.
    EXPECT_EQ(seen.queryValue("machine"), machine.rawValue);

    EXPECT_EQ(answer.machine, machine);
    ASSERT_EQ(answer.live.size(), 1);
    // The answer says "Worker" with a capital letter, and it is still recognised as the worker
    // type.
    EXPECT_EQ(answer.live[0].type, SessionType::worker);
    // A lastUsedAt of 5 leaves the field empty but does not fail the entry or the catalog.
    EXPECT_FALSE(answer.live[0].lastUsedAt);
    ASSERT_EQ(answer.history.value("codex").size(), 1);
    // The label is two blanks, which counts as no label, so the id is shown instead.
    EXPECT_EQ(answer.history.value("codex")[0].displayLabel(), "h1");
    // The text "1700000000000" is too large for seconds and is read as milliseconds: divided by
    // 1000 it gives 1700000000.
    EXPECT_EQ(answer.history.value("codex")[0].modifiedDate(),
              QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
    ASSERT_TRUE(answer.conversations);
    // The conversation names no machine, so the merged session takes "server" in its id. Its empty
    // title is replaced by the conversation id.
    const MergedSession merged = answer.conversations->at(0).mergedSession();
    EXPECT_EQ(merged.id(), "server|opencode|c1");
    EXPECT_EQ(merged.title, "c1");
    // -1500 milliseconds are -1.5 seconds. The fraction is cut off toward zero, which gives -1;
    // rounding down would give -2.
    EXPECT_EQ(merged.created, -1);

    // The home server's own catalog has its own fixed query.
    server().clearRequests();
    get<FleetSessionCatalogResponse>(Endpoint::serverSessionCatalog());
    EXPECT_EQ(onlyRequestTo("/api/home/session-catalog").rawPathAndQuery,
              "/api/home/session-catalog?machine=server&showWorkersAndAutomation=1");

    // One saved session without "modified" fails the whole catalog.
    QJsonObject broken = catalog;
    // Inserting under an existing key replaces it, so only the history changes and the live and
    // conversation entries stay valid.
    broken.insert("history", test::object(R"({"codex": [{"id": "h1"}]})"));
    // Registering the same method and path again replaces the earlier answer, here the handler
    // that returned the whole catalog.
    server().routeJson("GET", "/api/home/session-catalog", broken);
    const APIError failure = getFailure<FleetSessionCatalogResponse>(Endpoint::homeSessionCatalog(machine));
    EXPECT_EQ(failure.kind(), APIError::Case::decoding);
    EXPECT_EQ(failure.text(), "/api/home/session-catalog?machine=Studio%20Mac%2F2%26x");
    // The path goes from the dictionary key through the array index to the member, which points at
    // the exact entry. A bad row in the fleet search is dropped instead and leaves no such error.
    EXPECT_EQ(failure.detail(), "history.codex[0].modified: missing");
}

TEST_F(SessionRoutesEndToEndTest, SavedSessionsOfOneCLIOnTheServer)
{
    server().routeJson("GET", "/api/home/sessions", test::object(R"({"ok": true, "sessions": [
        {"id": "a1", "label": "Release notes", "cwd": "/srv", "modified": "2025-01-01 10:00:00",
         "lastUsedAt": " 1735725600 "},
        {"id": "a2", "modified": "soon"}]})"));

    // The CLI kind holds a space and a plus sign. The plus must become %2B because form-style
    // query decoding reads a bare "+" as a space.
    const HomeSessionsResponse saved =
        get<HomeSessionsResponse>(Endpoint::homeSessions(MachineID::server(), CLIKind("claude code+1")));
    EXPECT_EQ(onlyRequestTo("/api/home/sessions").rawPathAndQuery,
              "/api/home/sessions?machine=server&cli=claude%20code%2B1");
    ASSERT_EQ(saved.sessions.size(), 2);
    // The text has no zone and is read as UTC, so the result does not depend on the time zone of
    // the machine that runs the test.
    EXPECT_EQ(saved.sessions[0].modifiedDate(), QDateTime(QDate(2025, 1, 1), QTime(10, 0), QTimeZone::utc()));
    // lastUsedAt is accepted with blanks around it. 1735725600 is 1735689600 for midnight plus
    // 36000 seconds, so it is the same instant as modified.
    EXPECT_EQ(saved.sessions[0].activityDate(), QDateTime(QDate(2025, 1, 1), QTime(10, 0), QTimeZone::utc()));
    // "soon" is valid text and the entry decodes; it only turns into no date when the date is
    // asked for. A missing modified, by contrast, is a decoding error.
    EXPECT_FALSE(saved.sessions[1].modifiedDate());
    EXPECT_FALSE(saved.sessions[1].activityDate());

    // An empty session list is fine, so the missing "ok" is the only cause of the failure below.
    server().routeJson("GET", "/api/home/sessions", test::object(R"({"sessions": []})"));
    const APIError failure =
        getFailure<HomeSessionsResponse>(Endpoint::homeSessions(MachineID::server(), CLIKind::claude()));
    EXPECT_EQ(failure.kind(), APIError::Case::decoding);
    EXPECT_EQ(failure.detail(), "ok: missing");
}

TEST_F(SessionRoutesEndToEndTest, OpenCodeConversationsOfTheServer)
{
    server().routeJson("GET", "/api/home/opencode/sessions", test::object(R"({"ok": false, "sessions": [
        {"id": "o1", "title": null, "workspace": "/srv/app", "updatedAt": 1700000000000},
        {"id": "o2", "updatedAt": "1700000000"},
        {"id": "o3", "updatedAt": true}]})"));

    const OpenCodeSessionsResponse list = get<OpenCodeSessionsResponse>(Endpoint::openCodeSessions());
    EXPECT_EQ(onlyRequestTo("/api/home/opencode/sessions").rawPathAndQuery, "/api/home/opencode/sessions");
    // With a successful status the client hands back an answer whose "ok" is false as an ordinary
    // value. Code that cares about it has to look at the member itself.
    EXPECT_FALSE(list.ok);
    ASSERT_EQ(list.sessions.size(), 3);
    // A null title comes out as empty text.
    EXPECT_EQ(list.sessions[0].title, QString());
    EXPECT_EQ(list.sessions[0].updatedAt, QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
    // One entry gives the time as a number in milliseconds and the other as text in seconds:
    // 1700000000000 / 1000 equals 1700000000.
    EXPECT_EQ(list.sessions[1].updatedAt, list.sessions[0].updatedAt);
    // A boolean is no usable time. It leaves updatedAt empty and the rest of the list intact.
    EXPECT_FALSE(list.sessions[2].updatedAt);
    // Without updatedAt, created() falls back to the first day of year 1, which lies before the
    // dates of the other two entries.
    EXPECT_EQ(list.sessions[2].created(), QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));

    server().routeJson("GET", "/api/home/opencode/sessions",
                       test::object(R"({"ok": true, "sessions": [{"id": "o1"}, {"id": "o2", "title": 4}]})"));
    const APIError failure = getFailure<OpenCodeSessionsResponse>(Endpoint::openCodeSessions());
    EXPECT_EQ(failure.kind(), APIError::Case::decoding);
    // The first entry has no title and passes, while a title of the wrong type fails the whole
    // list. The index in the message is zero-based, so [1] is the second entry.
    EXPECT_EQ(failure.detail(), "sessions[1].title: expected text, found a number");
}

TEST_F(SessionRoutesEndToEndTest, TailOfAnAccessTargetEchoesItsIdentity)
{
    // The session id holds a "|", a space and an "&", so the identity only survives if each of
    // them is escaped and decoded again.
    const SessionAccessTarget target{MachineID("studio"), CLIKind::claude(), "a|b c&d", "Title is never sent"};
    // The echo is built from the decoded query values. The identity check below thus covers the
    // full way: escaping, decoding on the server, JSON, and decoding in the client.
    server().route("GET", "/api/home/tail", [](const SimRequest& request) {
        QJsonObject echo{{"ok", true},
                         {"machine", request.queryValue("machine")},
                         {"cli", request.queryValue("cli")},
                         {"id", request.queryValue("id")},
                         {"source", "transcript"},
                         {"idleSec", 42},
                         {"tail", "last lines\n"},
                         {"observedAt", "2025-12-16T10:00:00Z"}};
        return SimResponse::json(echo);
    });

    // homeTail takes the three identity parts and not the target, so the title never reaches the
    // route.
    const SessionTailResponse tail =
        get<SessionTailResponse>(Endpoint::homeTail(target.machine, target.cli, target.sessionID));
    const SimRequest seen = onlyRequestTo("/api/home/tail");
    EXPECT_EQ(seen.rawPathAndQuery, "/api/home/tail?machine=studio&cli=claude&id=a%7Cb%20c%26d");
    EXPECT_FALSE(seen.rawPathAndQuery.contains("Title"));

    EXPECT_TRUE(tail.ok);
    // The key is rebuilt from the three members of the answer and compared with the one the target
    // computes itself. The title has no part in either.
    EXPECT_EQ(SessionKeys::identityKey(tail.machine, tail.cli, tail.id), target.id());
    EXPECT_EQ(tail.idleSec, 42);
    EXPECT_EQ(SessionTailSources::displayName(tail.source), "Saved history snapshot \u2014 not a live screen");

    // This answer is complete apart from idleSec, which may be absent, so the unknown source
    // "screen" is what makes it fail.
    server().routeJson("GET", "/api/home/tail", test::object(R"({"ok": true, "machine": "studio", "cli": "claude",
        "id": "a|b c&d", "source": "screen", "tail": "", "observedAt": "t"})"));
    const APIError failure =
        getFailure<SessionTailResponse>(Endpoint::homeTail(target.machine, target.cli, target.sessionID));
    EXPECT_EQ(failure.kind(), APIError::Case::decoding);
    EXPECT_EQ(failure.detail(), "source: expected \"pane\", \"transcript\" or \"none\"");
}

TEST_F(SessionRoutesEndToEndTest, KillSendsExactlyTheSessionAndReadsRefusals)
{
    // fromTarget copies the three identity parts and leaves the title behind, as the exact body
    // further down confirms.
    const SessionKillRequest request =
        SessionKillRequest::fromTarget({MachineID::server(), CLIKind::codex(), "a1", "Never sent"});
    const APIClient api = client();
    const Endpoint route = Endpoint::homeKill();
    // Posts the same request on each call; what changes between calls is the answer set on the
    // server. The lambda captures by reference, so api, route and request are declared before it
    // and must outlive it.
    const auto kill = [&] {
        auto task = api.postPreservingResponse<SessionKillResponse>(route, request.toBody());
        return test::runTask(std::move(task));
    };

    server().routeJson("POST", "/api/home/kill", test::object(R"({"ok": true, "machine": "server", "cli": "codex",
        "id": "a1", "name": "codex-a1", "preservedHistory": true})"));
    const PreservedResponse<SessionKillResponse> done = kill();
    // Looked up right after the first kill, because the later calls post to the same path and
    // would raise the count above 1.
    const SimRequest seen = onlyRequestTo("/api/home/kill");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.rawPathAndQuery, "/api/home/kill");
    // The bytes are compared, not a parsed object. The order machine, cli, id differs from the
    // sorted order in which Qt writes a QJsonObject, so writing the body that way would fail here.
    EXPECT_EQ(seen.body, QByteArray(R"({"machine":"server","cli":"codex","id":"a1"})"));
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(done.status, 200);
    EXPECT_NO_THROW(SessionKillFailure::throwIfRefused(done.status, done.value));
    // Confirmation asks for more than the absence of a refusal: the answer must repeat the
    // identity of the request and say that the history was preserved.
    EXPECT_TRUE(done.value.confirms(request));

    // A refusal inside a successful answer.
    server().routeJson("POST", "/api/home/kill", test::object(R"({"ok": false, "code": "E42"})"));
    // The status is still 200, so kill() returns normally and the refusal is only visible in the
    // decoded value.
    const PreservedResponse<SessionKillResponse> refused = kill();
    try {
        SessionKillFailure::throwIfRefused(refused.status, refused.value);
        ADD_FAILURE() << "a refused kill passed";
    } catch (const SessionKillFailure& failure) {
        EXPECT_EQ(failure.statusCode(), 200);
        // The answer has a code but no error text, so the default sentence is used and the code
        // follows in parentheses.
        EXPECT_EQ(failure.errorDescription(), "The session could not be killed. (E42)");
    }

    // A refusal with an error status: the client keeps the body, the kill
    // records read it.
    server().routeJson("POST", "/api/home/kill",
                       test::object(R"({"ok": false, "error": "Not running", "code": ""})"), 409);
    try {
        // With status 409 the client throws before it returns a PreservedResponse, so
        // throwIfRefused gets nothing to look at and the refusal must be read from the exception.
        kill();
        ADD_FAILURE() << "an error status passed";
    } catch (const APIError& e) {
        ASSERT_EQ(e.kind(), APIError::Case::httpStatus);
        // detail() carries the body of the answer as text for this kind of error. It is turned
        // back into UTF-8 bytes so the refusal can be parsed from it.
        const std::optional<SessionKillFailure> failure = SessionKillFailure::fromRefusedBody(e.status(), e.detail().toUtf8());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->statusCode(), 409);
        // An empty code adds nothing: the text is "Not running", without a pair of empty
        // parentheses.
        EXPECT_EQ(failure->errorDescription(), "Not running");
    }

    // An answer that is not a kill answer fails clearly.
    server().routeJson("POST", "/api/home/kill", test::object(R"({"ok": "yes"})"));
    try {
        kill();
        ADD_FAILURE() << "a malformed answer decoded";
    } catch (const APIError& e) {
        EXPECT_EQ(e.kind(), APIError::Case::decoding);
        EXPECT_EQ(e.errorDescription(), "Unexpected response shape from /api/home/kill.");
        EXPECT_EQ(e.detail(), "ok: expected true or false, found text");
    }
}
