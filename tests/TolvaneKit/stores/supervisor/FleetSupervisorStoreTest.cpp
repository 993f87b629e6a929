// The supervisor store against the stand-in server: general requests and
// their failures, the tools answer, approve-and-run and deny of cards, the
// notices, clearing finished cards and the remembered approval.
#include "TolvaneKit/stores/supervisor/FleetSupervisorStore.h"

#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "homesim/demo/SupervisorDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Scripts, hit counts and request lookups all match on the path, so they share these constants.
const QString kSupTools = "/api/home/supervisor/tools";
const QString kSupApprove = "/api/home/supervisor/approve";
const QString kSupExecute = "/api/home/supervisor/execute";
const QString kSupDeny = "/api/home/supervisor/deny";

// Fixture that gives each test a new store against the supervisor demo. The demo has four cards:
// apr-7c1e still needs approval, apr-4b88 is approved but not run, apr-91d2 is open, and apr-0a17
// is finished. Cards reach the store only through a tools load, so tests call loadTools() before
// card().
class FleetSupervisorStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installSupervisorDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        store = std::make_unique<FleetSupervisorStore>(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false));
        // Only this machine is published, so notices can call it "Workstation" while "server" is
        // shown by its id.
        MachineRow workstation;
        workstation.id = MachineID("workstation");
        workstation.name = "Workstation";
        MachineRegistrySnapshot::publish({workstation}, true);
    }
    void TearDown() override
    {
        // The snapshot is static and outlives the fixture; publishing the built-in row again keeps
        // the workstation out of later tests.
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
        HomesimTest::TearDown();
    }
    // A body that is empty or not a JSON object gives an empty object, the same result as a body
    // of {}.
    static QJsonObject body(const homesim::SimRequest& r) { return QJsonDocument::fromJson(r.body).object(); }
    // Returns a copy, so a card can be passed to an operation that changes the store's list.
    SupervisorApprovalCard card(const QString& id) const
    {
        for (const SupervisorApprovalCard& c : store->approvalCards())
            if (c.id == id) return c;
        // The fatal assertions cannot be used in a function that returns a value, so a missing id
        // records a failure and the test goes on with an empty card.
        ADD_FAILURE() << "no card " << id.toStdString();
        return {};
    }
    std::unique_ptr<FleetSupervisorStore> store;
};

TEST_F(FleetSupervisorStoreTest, ToolsLoadCardsCountsAndAReadablePayload)
{
    test::runTask(store->loadTools());
    // The tool names are the keys of the answer's tools object, in sorted order.
    EXPECT_EQ(store->tools(), (QStringList{"handoff", "inspect", "kill", "preflight", "send", "tail", "watch"}));
    EXPECT_EQ(store->approvalCards().size(), 4);
    // The four cards split into three pending and one finished.
    EXPECT_EQ(store->pendingApprovals().size(), 3); // the consumed card is finished
    EXPECT_EQ(store->finishedApprovalCount(), 1);
    EXPECT_EQ(store->approvalsAwaitingActionCount(), 3);
    EXPECT_FALSE(store->isWorking());
    EXPECT_FALSE(store->error());
    ASSERT_TRUE(store->presentation());
    EXPECT_EQ(store->presentation()->title, "Fleet Supervisor");
    // The payload is printed again with indentation, so a top-level key follows a line break and
    // four spaces.
    EXPECT_TRUE(store->debugPayload().contains("\n    \"approvalCards\""));
}

TEST_F(FleetSupervisorStoreTest, ToolsAnswersOfOtherShapes)
{
    // One answer with the values the store must hold after it. The rule tested is that a loosely
    // shaped tools answer is never an error: parts that cannot be read count as empty or zero.
    struct Case {
        const char* name;
        const char* answer;
        QStringList tools;
        qsizetype cards;
        qint64 finished;
        qint64 awaiting;
    };
    // Awaiting is pending plus approvedUnconsumed, so 1 and 3 give 4. A fraction is cut, so 2.9
    // with a null gives 2. The text "2" and the number 1e300, too large for a qint64, both count
    // as 0.
    const QList<Case> cases{
        {"tools as an array", R"({"tools":["x","y"]})", {}, 0, 0, 0},
        {"one bad card empties the list",
         R"({"tools":{"b":{},"a":{}},"approvalCards":[{"id":"1"}],"approvalSummary":{"finished":2,"pending":1,"approvedUnconsumed":3}})",
         {"a", "b"}, 0, 2, 4},
        {"counts as text and fractions", R"({"approvalSummary":{"finished":"2","pending":2.9,"approvedUnconsumed":null}})", {}, 0, 0, 2},
        {"ok as text is success", R"({"ok":"no","tools":{"t":{}},"approvalSummary":{"finished":1e300}})", {"t"}, 0, 0, 0},
        {"not JSON at all", "<<not json>>", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent as raw text under a JSON content type, so even the malformed answer reaches the
        // store as written.
        server().script("GET", kSupTools, SimResponse::text(c.answer, 200, "application/json"));
        test::runTask(store->loadTools());
        EXPECT_FALSE(store->error());
        // The same store runs through all the cases, so these checks also show that nothing is
        // left from the answer before: awaiting goes from 4 to 2, not to 6.
        EXPECT_EQ(store->tools(), c.tools);
        EXPECT_EQ(store->approvalCards().size(), c.cards);
        EXPECT_EQ(store->finishedApprovalCount(), c.finished);
        EXPECT_EQ(store->approvalsAwaitingActionCount(), c.awaiting);
        EXPECT_TRUE(store->presentation());
    }
    // The last case is not JSON and cannot be indented, so its text is shown unchanged.
    EXPECT_EQ(store->debugPayload(), "<<not json>>");
}

TEST_F(FleetSupervisorStoreTest, ARefusedOrFailedRequestShowsItsErrorAndDropsTheResult)
{
    test::runTask(store->inspect(std::nullopt));
    ASSERT_TRUE(store->presentation());
    EXPECT_EQ(store->presentation()->title, "Fleet status");
    // Without a machine the body is an empty object, not one with a null machine.
    EXPECT_EQ(body(server().requestsTo("/api/home/supervisor/inspect").last()), QJsonObject());

    // A 200 answer with ok false counts as a wrong shape, so the server's "busy" is not shown. The
    // 500 answer below does show its own text.
    server().script("POST", "/api/home/supervisor/inspect", SimResponse::json(QJsonObject{{"ok", false}, {"error", "busy"}}));
    test::runTask(store->inspect(MachineID("server")));
    EXPECT_EQ(body(server().requestsTo("/api/home/supervisor/inspect").last()), (QJsonObject{{"machine", "server"}}));
    EXPECT_EQ(store->error(), "Unexpected response shape from /api/home/supervisor/inspect.");
    // The result of the earlier inspect must not stay beside the new error.
    EXPECT_FALSE(store->presentation());
    EXPECT_EQ(store->debugPayload(), "");

    server().script("POST", "/api/home/supervisor/tail", SimResponse::error(500, "tail exploded"));
    test::runTask(store->tail(SupervisorSession{MachineID("server"), CLIKind("codex"), "s"}));
    EXPECT_EQ(store->error(), "tail exploded");
    EXPECT_FALSE(store->isWorking());
    // The script served one request, so the same call now reaches the demo and its success clears
    // the error.
    test::runTask(store->tail(SupervisorSession{MachineID("server"), CLIKind("codex"), "s"}));
    EXPECT_FALSE(store->error());
    ASSERT_TRUE(store->presentation());
    EXPECT_TRUE(store->presentation()->tail);
}

TEST_F(FleetSupervisorStoreTest, ApproveRunsOnlyWhatTheCardNeedsAndFinishesIt)
{
    test::runTask(store->loadTools());
    // Not yet approved: approve, then run.
    test::runTask(store->approveAndExecute(card("apr-7c1e")));
    // One call to approveAndExecute() sends both requests for a card that is not yet approved.
    EXPECT_EQ(server().hitCount(kSupApprove), 1);
    EXPECT_EQ(server().hitCount(kSupExecute), 1);
    EXPECT_EQ(body(server().requestsTo(kSupExecute).last()).value("args").toObject().value("text"),
              "Please rerun the integration tests and report which ones still fail.");
    // Compared with the first load, pending falls from 3 to 2 and finished rises from 1 to 2; the
    // card moves over and is not dropped.
    EXPECT_EQ(store->pendingApprovals().size(), 2);
    EXPECT_EQ(store->finishedApprovalCount(), 2);
    EXPECT_EQ(store->approvalResult(), QStringLiteral("Send completed for Workstation \u00B7 ") + CLIKind("claude").displayName() + ".");
    EXPECT_TRUE(store->workingApprovalIDs().isEmpty());
    // Already approved: one run only.
    test::runTask(store->approveAndExecute(card("apr-4b88")));
    // The approve count stays at 1 while the run count goes from 1 to 2, since this card was
    // approved already.
    EXPECT_EQ(server().hitCount(kSupApprove), 1);
    EXPECT_EQ(server().hitCount(kSupExecute), 2);
    // Denied with the reason; the notice names the machine by its id when the registry does not know it.
    test::runTask(store->deny(card("apr-91d2"), QStringLiteral("Denied from Fleet Supervisor on Mac.")));
    EXPECT_EQ(body(server().requestsTo(kSupDeny).last()).value("reason"), "Denied from Fleet Supervisor on Mac.");
    EXPECT_EQ(store->approvalResult(), QStringLiteral("Action denied for server \u00B7 ") + CLIKind("codex").displayName() + ".");
    // A card built by hand is enough, because resultMessage() is static and does not look it up in
    // a store. The flag selects the denied wording; otherwise the tool name is capitalised, as in
    // "Kill completed".
    const SupervisorApprovalCard own{"x", "kill", SupervisorSession{MachineID("mac-mini"), CLIKind("tolvane"), "t"}};
    EXPECT_EQ(FleetSupervisorStore::resultMessage(own, true), QStringLiteral("Action denied for mac-mini \u00B7 Tolvane CLI."));
    EXPECT_EQ(FleetSupervisorStore::resultMessage(own, false), QStringLiteral("Kill completed for mac-mini \u00B7 Tolvane CLI."));
    // All three open cards are now settled: two run and one denied.
    EXPECT_TRUE(store->pendingApprovals().isEmpty());
    EXPECT_FALSE(store->isWorking());
}

TEST_F(FleetSupervisorStoreTest, CardFailuresStayOnTheirCard)
{
    test::runTask(store->loadTools());
    // A finished card sends nothing.
    test::runTask(store->approveAndExecute(card("apr-0a17")));
    // The refusal comes from the store itself and is filed under the card's id.
    EXPECT_EQ(store->approvalErrors().value("apr-0a17"), "That approval has already been completed or denied.");
    EXPECT_EQ(server().hitCount(kSupApprove), 0);
    // A refused approve stops before the run; no error text gives the fallback.
    server().script("POST", kSupApprove, SimResponse::json(QJsonObject{{"ok", false}}));
    // The answer is ok false without an error text, which is why the store's own sentence appears.
    test::runTask(store->approveAndExecute(card("apr-7c1e")));
    EXPECT_EQ(store->approvalErrors().value("apr-7c1e"), "Tolvane refused this exact approval.");
    EXPECT_EQ(server().hitCount(kSupExecute), 0);
    // A failed run keeps the card; the server's error text is shown.
    server().script("POST", kSupExecute, SimResponse::json(QJsonObject{{"ok", false}, {"error", "Session is gone."}}));
    // The approve script is used up, so this approve reaches the demo and succeeds, and only the
    // run is refused. That makes two approve requests so far.
    test::runTask(store->approveAndExecute(card("apr-7c1e")));
    EXPECT_EQ(store->approvalErrors().value("apr-7c1e"), "Session is gone.");
    EXPECT_EQ(store->pendingApprovals().size(), 3);
    // Card failures go to approvalErrors(); the general error stays empty and the tools result
    // stays on screen.
    EXPECT_FALSE(store->error());
    EXPECT_FALSE(store->presentation() == std::nullopt);
    // A second approve of a card in flight sends nothing more.
    server().script("POST", kSupDeny, SimResponse::json(QJsonObject{{"ok", true}}).withDelay(300));
    // The task is held and not yet waited for, and the 300 ms delay keeps the deny in flight
    // during the next call.
    auto first = store->deny(card("apr-91d2"), std::nullopt);
    // The card is marked as working as soon as deny() is called, and that mark is what stops the
    // second operation.
    EXPECT_TRUE(store->workingApprovalIDs().contains("apr-91d2"));
    test::runTask(store->approveAndExecute(card("apr-91d2")));
    test::runTask(std::move(first));
    EXPECT_EQ(server().hitCount(kSupDeny), 1);
    // Both approves belong to apr-7c1e, one refused and one accepted; the card in flight added
    // none.
    EXPECT_EQ(server().hitCount(kSupApprove), 2);
    EXPECT_TRUE(store->workingApprovalIDs().isEmpty());
}

TEST_F(FleetSupervisorStoreTest, NoticesKeepTheLastFiveAndClearingReportsItsCounts)
{
    server().script("GET", kSupTools,
                    SimResponse::json(QJsonDocument::fromJson(R"({"approvalCards":[],"approvalSummary":{"finished":0}})").object()));
    test::runTask(store->loadTools());
    test::runTask(store->clearFinishedApprovals());
    // With a finished count of 0 there is nothing to clear, so no request is sent.
    EXPECT_EQ(server().hitCount("/api/home/supervisor/clear-finished"), 0);

    // The script is used up, so this load reads the demo, whose one finished card allows the clear
    // to be sent.
    test::runTask(store->loadTools());
    server().script("POST", "/api/home/supervisor/clear-finished",
                    SimResponse::json(QJsonDocument::fromJson(
                                          R"({"cleared":{"total":1},"retained":{"finished":0,"pending":2,"approvedUnconsumed":0}})")
                                          .object()));
    // The notice takes its numbers from the clear's answer: 1 cleared, and 2 pending plus 0
    // approved gives 2 awaiting. The singular and plural wording follows each number.
    test::runTask(store->clearFinishedApprovals());
    EXPECT_EQ(body(server().requestsTo("/api/home/supervisor/clear-finished").last()), (QJsonObject{{"confirmation", "clear-finished"}}));
    EXPECT_EQ(store->approvalResult(), "Cleared 1 finished approval. 2 approvals await action.");
    EXPECT_EQ(server().hitCount(kSupTools), 3); // reloaded after the clear
    EXPECT_EQ(store->presentation()->title, "Fleet Supervisor");

    // Five more results on top of the one above make six, one more than the store keeps. These
    // answers have no "retained" part, which counts as 0 awaiting.
    for (int i = 0; i < 5; ++i) {
        server().script("POST", "/api/home/supervisor/clear-finished",
                        SimResponse::json(QJsonDocument::fromJson(R"({"cleared":{"total":0}})").object()));
        test::runTask(store->clearFinishedApprovals());
        // A clear is sent only while the store knows of a finished card, so the tools are loaded
        // again if the count has dropped to 0.
        if (store->finishedApprovalCount() < 1) test::runTask(store->loadTools());
    }
    EXPECT_EQ(store->approvalNotices().size(), 5);
    EXPECT_EQ(store->approvalResult(), "Cleared 0 finished approvals. 0 approvals await action.");
}

TEST_F(FleetSupervisorStoreTest, AnApprovalRequestSendsCanonicalArgumentsAndTheRememberedApprovalRuns)
{
    const SupervisorSession target{MachineID("workstation"), CLIKind("claude"), "s1"};
    test::runTask(store->execute(target));
    // Without a remembered approval the store refuses by itself, before any request goes out.
    EXPECT_EQ(store->error(), "Request approval for this exact session before executing a mutation.");
    EXPECT_EQ(server().hitCount(kSupExecute), 0);

    test::runTask(store->requestApproval("send", target, QStringLiteral("Rerun the tests")));
    const QJsonObject sent = body(server().requestsTo("/api/home/supervisor/approval").last());
    EXPECT_EQ(sent.value("tool"), "send");
    EXPECT_EQ(sent.value("session").toObject(), target.toJson());
    EXPECT_EQ(sent.value("args").toObject().value("text"), "Rerun the tests");
    // The event id is a UUID in lower case with hyphens and no braces, which is 36 characters.
    const QString event = sent.value("args").toObject().value("clientEventId").toString();
    EXPECT_EQ(event, event.toLower());
    EXPECT_EQ(event.size(), 36);
    ASSERT_TRUE(store->approvalID());
    EXPECT_EQ(store->approvalTool(), "send");
    // The three pending cards of the demo and the new one make four.
    EXPECT_EQ(store->pendingApprovals().size(), 4); // the tools were reloaded with the new card
    // This test never loads the tools itself, so the one hit is the reload made by
    // requestApproval().
    EXPECT_EQ(server().hitCount(kSupTools), 1);

    // The demo wants an approval before a run: the refused run keeps the remembered approval.
    test::runTask(store->execute(target));
    EXPECT_EQ(store->error(), "Unexpected response shape from /api/home/supervisor/execute.");
    // The approval has to survive the refused run, because the deny below still needs it.
    EXPECT_TRUE(store->approvalID());
    test::runTask(store->denyRemembered(target, std::nullopt));
    EXPECT_FALSE(store->error());
    // A successful deny forgets the approval, so the second deny has nothing to act on and reports
    // that.
    EXPECT_FALSE(store->approvalID());
    test::runTask(store->denyRemembered(target, std::nullopt));
    EXPECT_EQ(store->error(), "No pending approval exists for this session.");
}

} // namespace
