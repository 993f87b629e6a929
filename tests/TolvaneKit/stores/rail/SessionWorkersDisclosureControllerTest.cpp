// The workers disclosure's state against the stand-in server's demo workers:
// the first opening loads, later openings reuse the list, an answer for
// another parent (or with "ok" false, or without a parent machine) is refused
// with the decoding text of "session workers", and only Retry loads again.
#include "TolvaneKit/stores/rail/SessionWorkersDisclosureController.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/OrganizerDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Opens and retries the disclosure through toggle() and retry() and reads the outcome back as a
// state looked up by the parent's key. Loading is asynchronous, so the tests call settle() after
// starting a load and judge the state it returns. Scripted answers stand in front of the demo
// routes and are used up one request at a time, after which the demo list is served again. The
// number of requests the server saw tells whether an opening reused the list or fetched it.
const QString kWorkers = QStringLiteral("/api/home/sessions/workers");
const SessionWorkersDisclosureController::Parent kOrchestrator{"server", "claude", "orch-7d41c2a9b3e5"};

class SessionWorkersDisclosureControllerTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The wrapper hands each handler back unchanged, so the demo routes run with no extra
        // check in front of them.
        homesim::installOrganizerDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        // The factory reads baseUrl() when it is called, and the client it makes borrows the
        // address of session.
        controller = std::make_unique<SessionWorkersDisclosureController>(
            [this] { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), &session, nullptr, false); });
    }

    // Relies on toggle() and retry() raising the loading flag before they return; otherwise the
    // wait would end at once on the old state. A timeout is recorded as a failure, but the state
    // is still returned.
    SessionWorkersDisclosureController::State settle(const SessionWorkersDisclosureController::Parent& p)
    {
        EXPECT_TRUE(test::waitUntil([&] { return !controller->state(p.key()).loading; }));
        return controller->state(p.key());
    }

    // A body that is not valid JSON parses to a null document and goes out as an empty object, so
    // a typing slip here shows up as a refused answer.
    void scriptAnswer(const char* body)
    {
        server().script("GET", kWorkers, homesim::SimResponse::json(QJsonDocument::fromJson(body).object()));
    }

    // Declared before controller so that it is destroyed after it, since the controller's factory
    // hands out its address.
    URLSession session;
    std::unique_ptr<SessionWorkersDisclosureController> controller;
};

TEST_F(SessionWorkersDisclosureControllerTest, FirstOpeningLoadsAndLaterOpeningsReuseTheList)
{
    controller->toggle(kOrchestrator);
    // Read before the event loop runs again, so the flag has to be set inside toggle() itself.
    EXPECT_TRUE(controller->state(kOrchestrator.key()).loading);
    const auto loaded = settle(kOrchestrator);
    EXPECT_TRUE(loaded.expanded);
    EXPECT_FALSE(loaded.error);
    // An assertion rather than an expectation, because first() below needs a list that is not
    // empty.
    ASSERT_EQ(loaded.workers.size(), 4);
    EXPECT_EQ(SessionWorkersDisclosureController::lineIdentifier(loaded.workers.first()),
              QStringLiteral("session-worker-server|codex|wk-release-notes"));
    EXPECT_EQ(SessionWorkersDisclosureController::headerIdentifier(kOrchestrator.key()),
              QStringLiteral("session-workers-server|claude|orch-7d41c2a9b3e5"));
    EXPECT_EQ(server().requestsTo(kWorkers).first().rawPathAndQuery,
              QStringLiteral("/api/home/sessions/workers?machine=server&cli=claude&id=orch-7d41c2a9b3e5"));

    // Closes and opens again. The four workers already held are enough, so the request count below
    // stays at 1.
    controller->toggle(kOrchestrator);
    controller->toggle(kOrchestrator);
    EXPECT_EQ(controller->state(kOrchestrator.key()).workers.size(), 4);
    EXPECT_EQ(server().requestsTo(kWorkers).size(), 1);
}

TEST_F(SessionWorkersDisclosureControllerTest, RefusedAnswersKeepTheListAndOnlyRetryLoads)
{
    // In order: another parent id, "ok" false for the right parent, a parent without its machine,
    // and no "workers" key at all.
    const char* refused[] = {
        R"({"ok":true,"parent":{"machine":"server","cli":"claude","id":"someone-else"},"workers":[]})",
        R"({"ok":false,"parent":{"machine":"server","cli":"claude","id":"orch-7d41c2a9b3e5"},"workers":[],"error":"busy"})",
        R"({"ok":true,"parent":{"cli":"claude","id":"orch-7d41c2a9b3e5"},"workers":[]})",
        R"({"ok":true,"parent":{"machine":"server","cli":"claude","id":"orch-7d41c2a9b3e5"}})",
    };
    const QString expected = QStringLiteral("Workers could not be loaded: Unexpected response shape from session workers.");
    int requests = 0;
    for (const char* body : refused) {
        SCOPED_TRACE(body);
        scriptAnswer(body);
        Log::Capture log;
        // The first pass has to open the disclosure. In later passes it is already open and a
        // toggle would close it, so they use retry().
        if (requests == 0)
            controller->toggle(kOrchestrator);
        else
            controller->retry(kOrchestrator);
        ++requests;
        const auto state = settle(kOrchestrator);
        // The three bodies with a workers array must give the exact text; for the fourth only the
        // prefix is fixed.
        if (QByteArray(body).contains("\"workers\":["))
            EXPECT_EQ(state.error, expected);
        else
            EXPECT_TRUE(state.error && state.error->startsWith(QStringLiteral("Workers could not be loaded: ")));
        EXPECT_TRUE(state.workers.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX session workers fetch failed: ")));
    }
    // Closing and opening with an error held sends nothing.
    controller->toggle(kOrchestrator);
    controller->toggle(kOrchestrator);
    // Four passes made four requests, and the close and open above must leave it at four.
    EXPECT_EQ(server().requestsTo(kWorkers).size(), requests);
    // Retry clears the error and loads the real list.
    controller->retry(kOrchestrator);
    // Checked before settle(), so the error must go when the retry starts, not when its answer
    // arrives.
    EXPECT_FALSE(controller->state(kOrchestrator.key()).error);
    const auto good = settle(kOrchestrator);
    EXPECT_EQ(good.workers.size(), 4);
    EXPECT_FALSE(good.error);
    // A refusal after a good load keeps the list.
    scriptAnswer(R"({"ok":true,"parent":{"machine":"mini","cli":"claude","id":"orch-7d41c2a9b3e5"},"workers":[]})");
    controller->retry(kOrchestrator);
    // The scripted parent differs only in its machine, "mini" instead of "server". The error is
    // set and the four workers stay beside it.
    const auto kept = settle(kOrchestrator);
    EXPECT_EQ(kept.workers.size(), 4);
    EXPECT_EQ(kept.error, expected);
}

// An empty list does not count as loaded: open sends request 1, close sends nothing, and the next
// open sends request 2.
TEST_F(SessionWorkersDisclosureControllerTest, EmptyListIsFetchedAgainOnTheNextOpening)
{
    const SessionWorkersDisclosureController::Parent lonely{"server", "claude", "s-api-rate"};
    controller->toggle(lonely);
    EXPECT_TRUE(settle(lonely).workers.isEmpty());
    controller->toggle(lonely);
    controller->toggle(lonely);
    // Lets the second load finish before the requests are counted.
    settle(lonely);
    EXPECT_EQ(server().requestsTo(kWorkers).size(), 2);
}

} // namespace
