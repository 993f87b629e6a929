// The side panel client against the stand-in server: the query as sent,
// how answers are judged ("ok", HTML, one bad to-do, errors), the write
// bodies, the questions route and a cancelled call.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/sidepanel/RailClient.h"
#include "TolvaneKit/networking/sidepanel/RailError.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/SidePanelDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/TaskFailure.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Prefix of the summary, to-do, page and test routes; the questions route below lies outside it
// and has its own error texts.
const QString kRail = QStringLiteral("/api/home/session-rail");
const QString kQuestions = QStringLiteral("/api/home/session-questions");
const QString kBackup = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");

class RailClientTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
        homesim::installSidePanelDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    // The last field of the target is the title, left out by default. Both the APIClient and the
    // RailClient get the raw session pointer, which the fixture owns.
    RailClient client(RailSessionRef target = {QStringLiteral("server"), QStringLiteral("claude"), kBackup, std::nullopt}) const
    {
        return RailClient(APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false), target,
                          session.get());
    }
    void script(const QByteArray& method, const QString& path, const SimResponse& response)
    {
        server().script(method, path, response);
    }
    // The text has to be a JSON object: anything that does not parse, or an array, silently
    // becomes {} and would test a different answer than the one written.
    static SimResponse jsonAnswer(const char* body, int status = 200)
    {
        return SimResponse::json(QJsonDocument::fromJson(QByteArray(body)).object(), status);
    }
    // Expects the task to fail with a RailError and returns its text; another error type, such as
    // APIError, has to be caught with failureOf directly. The task is moved because QCoro tasks
    // cannot be copied.
    template <class T> static QString railMessage(QCoro::Task<T> task)
    {
        return test::failureOf<RailError>(std::move(task)).message();
    }

    std::unique_ptr<URLSession> session;
};

} // namespace

TEST_F(RailClientTest, QueryValuesAreEscapedAndTheTitleIsNeverSent)
{
    // Each value holds characters with a meaning of their own in a URL, and the title is set so
    // that a leak would show.
    const RailSessionRef odd{QStringLiteral("my box"), QStringLiteral("a+b"), QStringLiteral("x&y#z/\u00E9"),
                             QStringLiteral("Secret title")};
    const RailClient c = client(odd);
    // A bare + is commonly read back as a space, & would start a new parameter and # would cut the
    // query off. The é is escaped as its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(c.query(), QStringLiteral("?machine=my%20box&cli=a%2Bb&id=x%26y%23z%2F%C3%A9"));
    const RailSummary summary = test::runTask(c.summary());
    EXPECT_EQ(summary.todosForVesk, 2) << "the demo's counts for a fresh session";
    const homesim::SimRequest sent = server().requestsTo(kRail + QStringLiteral("/summary")).last();
    // The values as decoded by the server equal the originals, so nothing was escaped twice.
    EXPECT_EQ(sent.queryValue(QStringLiteral("machine")), "my box");
    EXPECT_EQ(sent.queryValue(QStringLiteral("cli")), "a+b");
    EXPECT_EQ(sent.queryValue(QStringLiteral("id")), QStringLiteral("x&y#z/\u00E9"));
    EXPECT_FALSE(sent.rawPathAndQuery.contains("Secret")) << sent.rawPathAndQuery.toStdString();
    EXPECT_FALSE(sent.headers.contains("content-type"));
    EXPECT_EQ(sent.method, "GET");

    test::runTask(c.questions());
    // Questions use the same session query with a limit added at the end.
    EXPECT_TRUE(server().requestsTo(kQuestions).last().rawPathAndQuery.endsWith("&limit=50"));
}

TEST_F(RailClientTest, ReadsTheDemoSession)
{
    const RailClient c = client();
    const RailClient::TodoLists lists = test::runTask(c.todoLists());
    // These counts mirror the demo's data for the default target and have to change along with it.
    // Both to-do lists come from one call.
    EXPECT_EQ(lists.todos.size(), 7);
    EXPECT_EQ(lists.older.size(), 2);
    EXPECT_EQ(test::runTask(c.pages()).size(), 3);
    const RailFiles files = test::runTask(c.files());
    EXPECT_EQ(files.sessionFiles->size(), 4);
    const QList<RailHelper> helpers = test::runTask(c.helpers());
    EXPECT_EQ(helpers.size(), 5);
    EXPECT_EQ(test::runTask(c.tests()).size(), 2);
    const QList<RailQuestion> questions = test::runTask(c.questions());
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].answeredBy, std::optional<QString>("bk-004"));
}

TEST_F(RailClientTest, AnswersAreJudgedByStatusOkAndShape)
{
    const QString todos = kRail + QStringLiteral("/todos");
    // A missing message means that the answer decodes. Only a boolean false in ok refuses an
    // answer: a missing ok or the text "true" passes, and error is then ignored. An empty error
    // stays an empty message. One to-do without an id fails the whole list. Refusals and HTTP
    // errors are logged, shape errors are not.
    const struct {
        const char* name;
        SimResponse answer;
        std::optional<QString> message; // none: the answer decodes
        bool logs;
    } cases[] = {
        {"ok missing", jsonAnswer(R"({"todos":[]})"), std::nullopt, false},
        {"ok true", jsonAnswer(R"({"ok":true,"todos":[]})"), std::nullopt, false},
        {"ok as text", jsonAnswer(R"({"ok":"true","todos":[]})"), std::nullopt, false},
        {"ok false", jsonAnswer(R"({"ok":false,"error":"Session is gone.","todos":[]})"), QStringLiteral("Session is gone."), true},
        {"ok false, empty error", jsonAnswer(R"({"ok":false,"error":""})"), QString(), true},
        {"error without ok", jsonAnswer(R"({"error":"ignored","todos":[]})"), std::nullopt, false},
        {"HTML 200", SimResponse::html("<html><body>proxy</body></html>"),
         QStringLiteral("Unexpected answer from the rail service."), false},
        {"one bad to-do", jsonAnswer(R"({"ok":true,"todos":[{"id":"a"},{"text":"no id"}]})"),
         QStringLiteral("Unexpected answer from the rail service."), false},
        {"404 with error", jsonAnswer(R"({"ok":false,"error":"No such session."})", 404), QStringLiteral("No such session."), true},
        {"500 HTML", SimResponse::html("<html>oops</html>", 500), QStringLiteral("The rail request failed (HTTP 500)."), true},
    };
    for (const auto& c : cases) {
        script("GET", todos, c.answer);
        // Created anew for each case, so a line logged by one case cannot satisfy the next.
        Log::Capture log;
        if (!c.message) {
            EXPECT_NO_THROW(test::runTask(client().todos())) << c.name;
        } else {
            EXPECT_EQ(railMessage(client().todos()), *c.message) << c.name;
        }
        const bool logged = log.contains(QStringLiteral("DROVANIX rail request failed:"));
        // Checked in both directions, so an unexpected log line fails as well as a missing one.
        EXPECT_EQ(logged, c.logs) << c.name;
        if (c.logs) {
            // The logged number is the HTTP status, even when ok caused the refusal: "ok false"
            // logs 200, the missing session 404.
            const int status = c.answer.status;
            EXPECT_TRUE(log.contains(QStringLiteral("rail request failed: %1 /api/home/session-rail").arg(status))) << c.name;
        }
    }
    // An answer without older to-dos gives an empty list, not a shape error.
    script("GET", todos, jsonAnswer(R"({"todos":[{"id":"a"}]})"));
    EXPECT_TRUE(test::runTask(client().todoLists()).older.isEmpty());
}

TEST_F(RailClientTest, QuestionsHaveTheirOwnTextsAndNeverLog)
{
    // An empty questions array is a valid answer, but a missing one is a shape error even when ok
    // is true.
    const struct {
        const char* name;
        SimResponse answer;
        std::optional<QString> message;
    } cases[] = {
        {"empty list", jsonAnswer(R"({"ok":true,"questions":[]})"), std::nullopt},
        {"no questions", jsonAnswer(R"({"ok":true})"), QStringLiteral("Unexpected answer from the questions service.")},
        {"403 page", SimResponse::html("<html>forbidden</html>", 403), QStringLiteral("The questions request failed (HTTP 403).")},
        {"refused", jsonAnswer(R"({"ok":false,"error":"Not yours."})"), QStringLiteral("Not yours.")},
        {"bad question", jsonAnswer(R"({"ok":true,"questions":[{"eventId":"q"}]})"),
         QStringLiteral("Unexpected answer from the questions service.")},
    };
    for (const auto& c : cases) {
        script("GET", kQuestions, c.answer);
        Log::Capture log;
        if (!c.message) EXPECT_TRUE(test::runTask(client().questions()).isEmpty()) << c.name;
        else EXPECT_EQ(railMessage(client().questions()), *c.message) << c.name;
        // No line of any kind may appear, not even for the 403 and the refusal, which would be
        // logged on the rail routes.
        EXPECT_TRUE(log.lines().isEmpty()) << c.name;
    }
}

TEST_F(RailClientTest, WritesSendTheirBodiesAsJson)
{
    const RailClient c = client();
    const RailTodo added = test::runTask(c.add(QStringLiteral("Buy a disk")));
    EXPECT_EQ(added.text, "Buy a disk");
    const homesim::SimRequest post = server().requestsTo(kRail + QStringLiteral("/todos")).last();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("content-type"), "application/json");
    const QJsonObject body = post.json().toObject();
    // keys() returns the names sorted, so this checks which fields are sent but not their order.
    // The session part has no title.
    EXPECT_EQ(body.keys(), (QStringList{"session", "text"}));
    EXPECT_EQ(body.value("session").toObject().keys(), (QStringList{"cli", "id", "machine"}));

    // An argument given as nullopt is left out of the body, so the to-do's other field is not sent
    // as null or empty.
    const RailTodo done = test::runTask(c.update(QStringLiteral("td-1"), RailTodoState::done, std::nullopt));
    EXPECT_EQ(done.state, RailTodoState::done);
    const homesim::SimRequest patch = server().requestsTo(kRail + QStringLiteral("/todos/td-1")).last();
    EXPECT_EQ(patch.method, "PATCH");
    EXPECT_EQ(patch.body, QByteArray(R"({"state":"done"})"));
    // With nothing to change, the request is still sent, with an empty object as its body.
    test::runTask(c.update(QStringLiteral("td-1"), std::nullopt, std::nullopt));
    EXPECT_EQ(server().requestsTo(kRail + QStringLiteral("/todos/td-1")).last().body, QByteArray("{}"));

    const RailTest marked = test::runTask(c.markTest(QStringLiteral("ts-1"), QStringLiteral("problem"), QStringLiteral("empty")));
    EXPECT_EQ(marked.testResult(), RailTestResult::problem);
    // Here the order counts: result comes before note, which a sorted QJsonObject would turn
    // round.
    EXPECT_EQ(server().requestsTo(kRail + QStringLiteral("/tests/ts-1")).last().body,
              QByteArray(R"({"result":"problem","note":"empty"})"));

    // The id has to stay one path segment. Unescaped, "a/b?c" would address b below a and turn c
    // into a query.
    EXPECT_EQ(RailClient::segmentPath(QStringLiteral("todos/"), QStringLiteral("a/b?c")), QStringLiteral("todos/a%2Fb%3Fc"));
    for (const char* refused : {"", ".", ".."})
        EXPECT_EQ(test::failureOf<APIError>(c.update(QString::fromUtf8(refused), RailTodoState::done, std::nullopt)).kind(),
                  APIError::Case::badURL)
            << refused;
}

TEST_F(RailClientTest, ACancelledCallStaysACancellation)
{
    // The answer is held back for 3000 ms, so the cancel after 50 ms finds the call still waiting.
    server().script("GET", kRail + QStringLiteral("/pages"), jsonAnswer(R"({"pages":[]})").withDelay(3000));
    CancellationToken token;
    QCoro::Task<QList<RailPage>> call = client().pages(token);
    // The lambda holds a copy of the token, so cancelling the copy has to reach the call that was
    // given the original. The timer fires once the event loop runs while the task is awaited
    // below.
    QTimer::singleShot(50, [token] { token.cancel(); });
    // A cancel surfaces as an APIError and is not turned into a rail message, so a caller can tell
    // it from a failure.
    EXPECT_EQ(test::failureOf<APIError>(std::move(call)).kind(), APIError::Case::cancelled);

    // Built before close() so that it takes the address of a running server; the request then
    // finds nobody listening, and that failure does get a rail text.
    const RailClient unreachable = client();
    server().close();
    EXPECT_EQ(railMessage(unreachable.summary()), "The rail request did not reach Tolvane.");
}
