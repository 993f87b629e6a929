// The sign-in flow of one CLI on one machine against the demo fleet's sign-in
// routes: failures and how they show, are logged and reported, a disconnected
// machine, one action at a time, start again, following a running flow, and
// that a pasted key reaches nothing but the submit body.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "homesim/demo/CLISignInDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Drives real CLISignInStore objects over HTTP against a simulated home server that carries the
// demo sign-in routes. A test builds a flow with store(), calls refresh() and start(), then
// compares the flow's status and message with the requests the server recorded and with the
// reports from reportDetails(). A scripted answer replaces the demo route for one request; after
// that the demo answers again. Flows, outbox and tests share one ManualClock, so polling and
// report limits move on only when a test advances it.
class CLISignInFlowTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, because the next lines already use server() and the
        // address behind client().
        test::HomesimTest::SetUp();
        homesim::installCLISignInDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        // The outbox gets a pointer to the fixture's clock. While a test leaves that clock alone,
        // all its reports fall into the same minute.
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
    }
    void TearDown() override
    {
        // The outbox goes before the base fixture tears down, since its client talks to that
        // server. Flows are locals of the tests, so they are already gone when the outbox they
        // report to is released.
        errors.reset();
        test::HomesimTest::TearDown();
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    std::unique_ptr<CLISignInStore> store(const QString& machine, const QString& cli, CLISignInStore::DisconnectedText disconnected = {})
    {
        // An empty callable is replaced by one that returns nullopt, which means the machine is
        // not disconnected. Only a test about disconnected machines has to pass its own.
        if (!disconnected) disconnected = [](const QString&) { return std::optional<QString>(); };
        return std::make_unique<CLISignInStore>(client(), CLISignInTarget{machine, cli}, *errors, clock, std::move(disconnected));
    }
    /// The details of every report that reached the server or waits in the outbox.
    QStringList reportDetails()
    {
        QStringList out;
        // Delivered reports come first in the list, waiting ones after them. The size equals the
        // number of reports made only if a delivered report leaves no file behind: 10 delivered
        // and 20 waiting give 30.
        for (const auto& request : server().requestsTo("/api/app-log"))
            out.append(request.json().toObject().value("detail").toString());
        for (const QString& name : QDir(outboxDir.path()).entryList({"*.json"}, QDir::Files)) {
            QFile file(outboxDir.filePath(name));
            // A file that cannot be opened is skipped, for instance when it was delivered and
            // removed after the listing. One that opens but does not parse adds an empty string.
            if (file.open(QIODevice::ReadOnly)) out.append(QJsonDocument::fromJson(file.readAll()).object().value("detail").toString());
        }
        return out;
    }
    int requests(const QString& path) { return server().hitCount(path); }

    // Members are destroyed in reverse order, so the outbox goes before the clock it points to and
    // the folder it writes in. Keep errors declared after both.
    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> errors;
};

// Each way an action can fail: the text shown, the code logged and reported,
// and whether the flow turns failed.
TEST_F(CLISignInFlowTest, FailedStartsShowTheirReasonAndReportOnlyACode)
{
    // The code stands in both the log line and the report, while the shown text belongs on the
    // screen only.
    struct Row {
        const char* name;
        SimResponse answer;
        QString shown;
        QString code;
        bool turnsFailed;
    };
    // The startAgain flag decides whether the flow turns failed, not the HTTP status: the 400 rows
    // carry it and turn failed, the 409 row does not and keeps its status. An answer without a
    // code is logged and reported as "failed". The text comes from "error", then from "message",
    // as in the 429 row; the 502 page and the 503 text give the same general sentence.
    const QList<Row> rows = {
        {"refusal that asks to start again",
         SimResponse::json(QJsonObject{{"error", "The sign-in expired."}, {"code", "expired"}, {"startAgain", true}}, 400),
         "Could not start sign-in: The sign-in expired.", "expired", true},
        {"refusal without start again", SimResponse::json(QJsonObject{{"error", "Another sign-in runs."}, {"code", "busy"}}, 409),
         "Could not start sign-in: Another sign-in runs.", "busy", false},
        {"refusal without a code", SimResponse::json(QJsonObject{{"error", "No."}, {"startAgain", true}}, 400),
         "Could not start sign-in: No.", "failed", true},
        {"error body without an error text", SimResponse::json(QJsonObject{{"message", "Quota reached."}}, 429),
         "Could not start sign-in: Quota reached.", "failed", false},
        {"page that is not JSON", SimResponse::html("<html><body>Bad gateway</body></html>", 502),
         "Could not start sign-in: Tolvane is not answering. Your last view is kept.", "failed", false},
        {"503", SimResponse::text("Service unavailable", 503),
         "Could not start sign-in: Tolvane is not answering. Your last view is kept.", "failed", false},
        {"signed out", SimResponse::empty(401), "Could not start sign-in: " + APIError::notAuthenticated().errorDescription(), "failed", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new flow, so no message or status carries over from the row before. The
        // server and the outbox stay the same for all rows.
        auto flow = store("server", "codex");
        test::runTask(flow->refresh());
        ASSERT_TRUE(flow->status());
        // This has to be a copy, because start() may change the status that the flow holds. The
        // rows that do not turn failed compare the whole status with it.
        const CLISignInStatus before = *flow->status();
        server().script("POST", "/api/home/cli-sign-in/start", row.answer);
        // The capture starts after refresh(), so the lines checked below come from start() alone.
        Log::Capture log;
        test::runTask(flow->start(false));
        EXPECT_EQ(flow->message(), row.shown);
        EXPECT_TRUE(flow->messageIsError());
        EXPECT_FALSE(flow->busy());
        EXPECT_TRUE(log.contains("DROVANIX cli sign-in failed: server codex " + row.code)) << log.lines().join("\n").toStdString();
        EXPECT_FALSE(log.contains(row.shown)) << "the shown text stays out of the log";
        // Turning failed also drops the sign-in address, so a dead link is not offered any longer.
        if (row.turnsFailed) {
            EXPECT_EQ(flow->status()->state, "failed");
            EXPECT_FALSE(flow->status()->url);
        } else {
            EXPECT_EQ(*flow->status(), before);
        }
        // The report travels on its own after start() has finished, so the test waits for it
        // instead of reading once.
        ASSERT_TRUE(test::waitUntil([&] { return reportDetails().contains("server codex: " + row.code); }));
    }
}

TEST_F(CLISignInFlowTest, AStatusReadThatFailsKeepsTheStatusAndSaysWhy)
{
    auto flow = store("server", "codex");
    test::runTask(flow->refresh());
    const CLISignInStatus loaded = *flow->status();
    // The status is 200, so the failure comes from reading the body and not from the HTTP code.
    server().script("GET", "/api/home/cli-sign-in/status", SimResponse::text("not json at all", 200));
    test::runTask(flow->refresh());
    EXPECT_EQ(*flow->status(), loaded);
    ASSERT_TRUE(flow->message());
    // Only the beginning is fixed here; the reason after it may change its wording without
    // breaking the test.
    EXPECT_TRUE(flow->message()->startsWith("Could not check the sign-in: ")) << flow->message()->toStdString();
    EXPECT_TRUE(flow->messageIsError());
}

TEST_F(CLISignInFlowTest, ADisconnectedMachineIsNeverAsked)
{
    // The callback receives the machine's name, and its text becomes the status error word for
    // word.
    auto flow = store("build-box", "codex", [](const QString& machine) {
        return std::optional<QString>(machine + " is disconnected. Connect it in Settings → Machines.");
    });
    test::runTask(flow->refresh());
    ASSERT_TRUE(flow->status());
    EXPECT_EQ(flow->status()->state, "disconnected");
    EXPECT_EQ(flow->status()->error, "build-box is disconnected. Connect it in Settings → Machines.");
    // Nobody cancels this token or advances the clock. The call can therefore return only if the
    // loop ends by itself for a disconnected machine; a loop that went to sleep here would hang
    // the test.
    test::runTask(flow->pollWhileRunning(CancellationToken()));
    EXPECT_EQ(requests("/api/home/cli-sign-in/status"), 0);
}

// A device-code flow: started, followed every 3 s on the clock, done after
// the CLI saw the sign-in; the loop ends by itself then.
TEST_F(CLISignInFlowTest, ARunningFlowIsFollowedEveryThreeSecondsUntilDone)
{
    auto flow = store("server", "codex");
    test::runTask(flow->refresh());
    test::runTask(flow->start(false));
    ASSERT_EQ(flow->status()->state, "waiting");
    EXPECT_EQ(flow->status()->userCode, "WDJB-MJHT");
    // The count is taken after refresh() and start(), so the numbers below cover the polling
    // alone.
    const int before = requests("/api/home/cli-sign-in/status");
    bool ended = false;
    // The captures live in the lambda object and not in the coroutine frame. The lambda therefore
    // needs a name and must outlive the task; calling a temporary one would leave the coroutine
    // with dangling references after its first suspension.
    auto following = [&]() -> QCoro::Task<void> {
        auto polling = flow->pollWhileRunning(CancellationToken());
        co_await std::move(polling);
        ended = true;
    };
    // A QCoro task starts running when it is called, so the loop is already asleep on the clock
    // before the first advance.
    auto task = following();
    // 2999 ms is one short of the interval. Handling events gives a read that came too early the
    // chance to show up before the count is checked, and the next millisecond makes the full 3000.
    clock.advance(2999);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests("/api/home/cli-sign-in/status"), before);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return requests("/api/home/cli-sign-in/status") == before + 1; }));
    EXPECT_EQ(flow->status()->state, "waiting");
    // The next pass falls 3 s after the loop went back to sleep.
    for (int i = 0; i < 20 && !ended; ++i) {
        clock.advance(3000);
        test::waitUntil([&] { return ended; }, std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(flow->status()->state, "done");
    // One read found the flow waiting and one found it done. A third would mean that the loop went
    // on after the end.
    EXPECT_EQ(requests("/api/home/cli-sign-in/status"), before + 2);
}

TEST_F(CLISignInFlowTest, OneActionAtATimeAndStartAgainCancelsFirst)
{
    auto flow = store("server", "codex");
    test::runTask(flow->refresh());
    // The delay keeps the first start in flight while the next lines ask for a second action.
    server().script("POST", "/api/home/cli-sign-in/start",
                    SimResponse::json(QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "codex"}, {"state", "starting"}}).withDelay(200));
    // The task runs up to its request at once, so busy() is true before anything waits for the
    // answer.
    auto first = flow->start(false);
    EXPECT_TRUE(flow->busy());
    const bool dropped = test::runTask(flow->submit("123456"));
    EXPECT_FALSE(dropped) << "an action asked for while another runs is dropped";
    test::runTask(std::move(first));
    EXPECT_FALSE(flow->busy());
    EXPECT_EQ(requests("/api/home/cli-sign-in/start"), 1);
    EXPECT_EQ(requests("/api/home/cli-sign-in/submit"), 0);

    // The scripted start is used up, so this one gets the demo's answer and ends in "waiting". The
    // start count of 2 is the delayed one plus this one.
    test::runTask(flow->startAgain());
    const auto cancel = server().requestsTo("/api/home/cli-sign-in/cancel");
    const auto start = server().requestsTo("/api/home/cli-sign-in/start");
    ASSERT_EQ(cancel.size(), 1);
    ASSERT_EQ(start.size(), 2);
    // Bodies are compared as raw text, so key order and spacing count as well as the values.
    EXPECT_EQ(cancel.first().body, R"({"machine":"server","cli":"codex"})");
    EXPECT_EQ(start.last().body, R"({"machine":"server","cli":"codex"})") << "no provider, no longLived";
    EXPECT_EQ(flow->status()->state, "waiting");

    // A failed cancel starts nothing.
    server().script("POST", "/api/home/cli-sign-in/cancel", SimResponse::json(QJsonObject{{"error", "Stuck."}}, 500));
    test::runTask(flow->startAgain());
    EXPECT_EQ(server().requestsTo("/api/home/cli-sign-in/start").size(), 2);
    EXPECT_EQ(flow->message(), "Could not start again: Stuck.");
}

TEST_F(CLISignInFlowTest, PastedValuesNeedTextAndTheRightStep)
{
    struct Row {
        const char* cli;
        bool start;
        QString typed;
        QString hint;
    };
    // The first two rows are white space only, and the hint names the button for the kind of
    // sign-in: "Save key" for an API key, "Finish sign-in" otherwise. The last two hold real text
    // at a moment when the flow takes none, once after a start and once without.
    const QList<Row> rows = {
        {"gemini", true, " \n\t ", "Paste it first, then tap Finish sign-in."},
        {"opencode", true, "  ", "Paste it first, then tap Save key."},
        {"codex", true, "123456", "Paste it first, then tap Finish sign-in."}, // a device code waits for nothing pasted
        {"codex", false, "123456", "Paste it first, then tap Finish sign-in."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cli);
        auto flow = store(row.cli == QStringLiteral("opencode") ? "workstation" : "server", row.cli);
        test::runTask(flow->refresh());
        if (row.start) test::runTask(flow->start(false));
        EXPECT_FALSE(test::runTask(flow->submit(row.typed)));
        EXPECT_EQ(flow->message(), row.hint);
        EXPECT_TRUE(flow->messageIsError());
    }
    // Counted after the loop, so it covers all four rows: a refused value never becomes a request.
    EXPECT_EQ(requests("/api/home/cli-sign-in/submit"), 0);
    EXPECT_TRUE(reportDetails().isEmpty()) << "a hint is not a failure";
}

// An API key in a failing flow reaches the submit body and nothing else: no
// log line, no report, no outbox file.
TEST_F(CLISignInFlowTest, AnAPIKeyReachesOnlyTheSubmitBody)
{
    const QString key = "sk-live-4f9a1c22-very-secret";
    auto flow = store("workstation", "opencode");
    // Capturing starts before the first request, so the search for the key covers the log of the
    // whole flow.
    Log::Capture log;
    test::runTask(flow->refresh());
    test::runTask(flow->start(false));
    ASSERT_EQ(flow->status()->kind, CLISignInStatus::Kind::apiKey);
    // The refusal repeats the key in its error text. Whatever is logged or reported must therefore
    // be built from the code and never from the server's words.
    server().script("POST", "/api/home/cli-sign-in/submit",
                    SimResponse::json(QJsonObject{{"error", "Key " + key + " was refused."}, {"code", "key_rejected"}, {"startAgain", true}}, 400));
    // The space and the line break around the key must be gone in the body, which is compared with
    // the bare key.
    EXPECT_FALSE(test::runTask(flow->submit(" " + key + "\n")));
    const auto submits = server().requestsTo("/api/home/cli-sign-in/submit");
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits.first().json().toObject().value("apiKey").toString(), key);
    EXPECT_EQ(flow->status()->state, "failed");
    // The second failure has neither JSON nor a code, so it takes the other way through error
    // handling. A new start comes first because the refusal left the flow failed.
    server().script("POST", "/api/home/cli-sign-in/submit", SimResponse::text("upstream down", 503));
    test::runTask(flow->start(false));
    EXPECT_FALSE(test::runTask(flow->submit(key)));
    ASSERT_TRUE(test::waitUntil([&] { return reportDetails().size() >= 2; }));
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(key)) << line.toStdString();
    for (const QString& detail : reportDetails()) EXPECT_FALSE(detail.contains(key)) << detail.toStdString();
    EXPECT_EQ(reportDetails().first(), "workstation opencode: key_rejected");
}

TEST_F(CLISignInFlowTest, ForgettingTheLongLivedSignInConfirmsWithoutAnError)
{
    auto flow = store("server", "claude");
    test::runTask(flow->refresh());
    // The demo has to begin with a saved long-lived sign-in, or the change to false below would
    // prove nothing.
    ASSERT_TRUE(flow->status()->longLived && flow->status()->longLived->saved);
    test::runTask(flow->forgetLongLived());
    // Confirmations and failures share message(); messageIsError() is what tells them apart.
    EXPECT_EQ(flow->message(), "Stopped using the long-lived sign-in. New sessions use the normal sign-in.");
    EXPECT_FALSE(flow->messageIsError());
    EXPECT_FALSE(flow->status()->longLived->saved);

    server().script("POST", "/api/home/cli-sign-in/forget-long-lived", SimResponse::json(QJsonObject{{"error", "Locked."}}, 423));
    test::runTask(flow->forgetLongLived());
    EXPECT_EQ(flow->message(), "Could not remove the long-lived sign-in: Locked.");
    EXPECT_TRUE(flow->messageIsError());
}

TEST_F(CLISignInFlowTest, TheStatusLabelAndDefaultProviderNeverOverrideTheOwner)
{
    auto flow = store("studio-mac", "claude");
    // Before the first refresh the label comes from CLIKind, afterwards from the status.
    EXPECT_EQ(flow->cliLabel(), CLIKind("claude").displayName());
    // Chosen before the status arrives, so refresh() has the chance to overwrite it with the
    // default and must not.
    flow->setProvider(QString("console"));
    test::runTask(flow->refresh());
    EXPECT_EQ(flow->cliLabel(), "Claude Code");
    EXPECT_EQ(flow->provider(), "console");
    // Both optional fields are now in the body, unlike in a start where nothing was chosen.
    test::runTask(flow->start(true));
    EXPECT_EQ(server().requestsTo("/api/home/cli-sign-in/start").last().body,
              R"({"machine":"studio-mac","cli":"claude","provider":"console","longLived":true})");

    auto fresh = store("studio-mac", "claude");
    test::runTask(fresh->refresh());
    EXPECT_EQ(fresh->provider(), "anthropic") << "filled from the status's default when the owner chose none";
}

// Thirty different failures within a minute make ten reports; the rest wait
// in the outbox for a later minute.
TEST_F(CLISignInFlowTest, ThirtyFailuresAMinuteMakeTenReports)
{
    std::vector<std::unique_ptr<CLISignInStore>> flows;
    for (int i = 0; i < 30; ++i) {
        // A different machine name in each round gives each report its own detail, so equal
        // reports are not merged. No refresh() is needed before start() here.
        flows.push_back(store(QStringLiteral("machine-%1").arg(i), "crush"));
        test::runTask(flows.back()->start(false));
        EXPECT_EQ(flows.back()->message(), "Could not start sign-in: No such CLI on that machine.");
    }
    EXPECT_EQ(requests("/api/home/cli-sign-in/start"), 30);
    ASSERT_TRUE(test::waitUntil([&] { return requests("/api/app-log") == 10; }));
    // Having seen ten, the test handles more events so that an eleventh delivery could still
    // appear. The clock stands still, so no new minute begins.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(requests("/api/app-log"), 10);
    EXPECT_EQ(reportDetails().size(), 30) << "the other twenty wait in the outbox";
    EXPECT_TRUE(reportDetails().contains("machine-29 crush: unknown_cli"));
}

TEST_F(CLISignInFlowTest, ReleasesOffTheMainThreadAreCountedAndLogged)
{
    // The counters are shared by the whole process and earlier tests have raised them, so only
    // differences are compared.
    const int main = CLISignInTeardownTrace::mainCount();
    const int off = CLISignInTeardownTrace::offMainCount();
    store("server", "codex").reset();
    EXPECT_EQ(CLISignInTeardownTrace::mainCount(), main + 1);
    Log::Capture log;
    // Passing false records a release off the main thread directly, which spares the test a second
    // thread.
    CLISignInTeardownTrace::record("CLISignInStore", false);
    EXPECT_EQ(CLISignInTeardownTrace::offMainCount(), off + 1);
    EXPECT_TRUE(log.contains("released off the main actor"));
}

} // namespace
