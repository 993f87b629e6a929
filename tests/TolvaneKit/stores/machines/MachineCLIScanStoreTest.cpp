/*
 * Checks how the scan store turns the outcome of a rescan request into one line of text per
 * machine. scan() looks at the machine first, and the built-in server and disconnected machines
 * get no request. For others the id is in scanning() while the request runs, and the line then
 * appears in results() under that id. The machine rows come from a registry snapshot shared
 * through static calls, so the fixture publishes it before a test scans.
 */
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/machines/MachineCLIScanStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include "MachineClientTest.h"
#include "support/RunTask.h"

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kPath = QStringLiteral("/api/home/machines/rescan-clis");

class MachineCLIScanStoreTest : public test::MachineClientTest {
protected:
    void SetUp() override
    {
        MachineClientTest::SetUp();
        store = std::make_unique<MachineCLIScanStore>(client());
        MachineRow studio(MachineID("off"), QStringLiteral("Studio"), std::nullopt, MachineOS::macos, QString(), 0,
                          false, false);
        studio.disconnected = true;
        // The list holds the built-in server and one disconnected machine. k1, which the other
        // tests scan, is not in it, and its requests are still sent.
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), studio}, false);
    }
    void TearDown() override
    {
        store.reset();
        MachineClientTest::TearDown();
    }

    QString scan(const QString& machine)
    {
        test::runTask(store->scan(machine));
        // A machine without a line gives an empty string here, so the test for the server reads
        // results() itself.
        return store->results().value(machine);
    }

    std::unique_ptr<MachineCLIScanStore> store;
};

} // namespace

TEST_F(MachineCLIScanStoreTest, ServerAndDisconnectedMachinesSendNothing)
{
    test::runTask(store->scan("server"));
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_TRUE(store->scanning().isEmpty());

    // The line names the machine by its row's name, Studio, and not by the id off.
    EXPECT_EQ(scan("off"), QString::fromUtf8("Studio is disconnected. Connect it in Settings \xE2\x86\x92 Machines."));
    EXPECT_TRUE(store->scanning().isEmpty());
    EXPECT_EQ(server().hitCount(kPath), 0);
}

TEST_F(MachineCLIScanStoreTest, AnswersBecomeResultLines)
{
    struct Case {
        QJsonObject answer;
        QString line;
    } cases[] = {
        {{{"ok", true}, {"found", QJsonArray{"claude", "codex"}}}, "Found: claude, codex"},
        {{{"ok", true}}, "No tools found."},
        {{{"ok", true}, {"found", QJsonArray{}}}, "No tools found."},
        {{{"ok", true}, {"found", QJsonValue::Null}}, "No tools found."},
        {{{"ok", false}, {"error", " \n "}}, "Could not look for installed tools."},
        {{{"ok", false}}, "Could not look for installed tools."},
        {{{"ok", false}, {"error", "  The agent is busy.\n"}}, "The agent is busy."},
    };
    Log::Capture log;
    for (const Case& c : cases) {
        server().script("POST", kPath, SimResponse::json(c.answer));
        EXPECT_EQ(scan("k1"), c.line) << QJsonDocument(c.answer).toJson().constData();
    }
    // A refusal with ok false and a normal HTTP status is an answer, not a failure, so none of
    // these cases is logged. The next test has refusals with status 400, which are.
    EXPECT_TRUE(log.lines().isEmpty());
    const homesim::SimRequest request = server().requestsTo(kPath).first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"machine":"k1"})");
}

TEST_F(MachineCLIScanStoreTest, FailuresBecomeResultLinesAndAreLogged)
{
    struct Case {
        SimResponse response;
        QString line;
    } cases[] = {
        {SimResponse::json(QJsonObject{{"ok", false}, {"error", " Scans are paused. "}}, 400), "Scans are paused."},
        {SimResponse::json(QJsonObject{{"error", "Unknown machine."}}, 400), "Unknown machine."},
        {SimResponse::text("nope", 400), "Server error (HTTP 400)."},
        {SimResponse::json(QJsonObject{{"found", QJsonArray{"claude"}}}),
         "Unexpected response shape from /api/home/machines/rescan-clis."},
        {SimResponse::html("<html><body>restarting</body></html>", 503),
         "Tolvane is not answering. Your last view is kept."},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the expected number of lines at one.
        Log::Capture log;
        server().script("POST", kPath, c.response);
        EXPECT_EQ(scan("k1"), c.line);
        EXPECT_EQ(log.lines().filter("DROVANIX machine CLI rescan failed: ").size(), 1) << c.line.toStdString();
        EXPECT_TRUE(store->scanning().isEmpty());
    }
}

TEST_F(MachineCLIScanStoreTest, ScanningHoldsTheMachineWhileItsRequestRuns)
{
    server().routeJson("POST", kPath, QJsonObject{{"ok", true}, {"found", QJsonArray{"claude"}}});
    // Leaves a line behind, so that its clearing by the second scan can be seen.
    EXPECT_EQ(scan("k1"), "Found: claude");

    server().script("POST", kPath, SimResponse::json(QJsonObject{{"ok", true}}).withDelay(150));
    // The task runs up to its first wait when called, so the id is already held and the old line
    // gone before the event loop turns. The 150 ms delay keeps the answer from arriving before the
    // checks.
    auto running = store->scan("k1");
    EXPECT_EQ(store->scanning(), QSet<QString>{"k1"});
    EXPECT_FALSE(store->results().contains("k1")); // cleared when the new scan starts
    test::runTask(std::move(running));
    EXPECT_TRUE(store->scanning().isEmpty());
    EXPECT_EQ(store->results().value("k1"), "No tools found.");
}
