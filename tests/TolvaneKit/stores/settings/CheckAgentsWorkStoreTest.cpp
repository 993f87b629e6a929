/*
 * Runs a CheckAgentsWorkStore against a simulated home server and checks both ends: the requests
 * the server received and the state the store then shows. A test sets up any special answers
 * first, starts a load or save, waits for busy() to drop and only then reads the results. Failure
 * reports take a separate path through the ErrorOutbox to /api/app-log and can arrive after the
 * store is idle, so tests wait for them by hit count. The last test destroys a store in the middle
 * of a load.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/settings/CheckAgentsWorkStore.h"
#include "TolvaneKit/stores/settings/SettingsFailureReport.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/demo/ChecksCleanupDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

class CheckAgentsWorkStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // This wrapper returns each demo handler unchanged, so the demo routes answer just as they
        // were written.
        const auto open = [](homesim::DemoHandler h) { return h; };
        homesim::installDraftsDemo(server(), open);
        homesim::installChecksCleanupDemo(server(), open);
        // Comes before the outbox is built because the outbox works from this directory's path.
        ASSERT_TRUE(dir.isValid());
        outbox = std::make_unique<ErrorOutbox>(dir.path(), client(), &clock);
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Gives false on a timeout. A store is busy from creation, so this belongs after load(). After
    // save() it relies on busy() being raised before the call returns, or the wait would end at
    // once.
    bool loaded(CheckAgentsWorkStore& store) { return test::waitUntil([&] { return !store.busy(); }); }
    // Groups requests by endpoint in the order of the list below, not by arrival across endpoints.
    // Within one endpoint, such as the three model roles, the server's own order is kept. The
    // lookup is by bare path, while the text returned includes the query.
    QStringList paths()
    {
        QStringList out;
        for (const char* p : {"/api/verify/settings", "/api/verify/spend", "/api/verify/full-suite", "/api/verify/models"})
            for (const auto& r : server().requestsTo(QString::fromLatin1(p))) out << QString::fromLatin1(r.method) + " " + r.rawPathAndQuery;
        return out;
    }
    // Members are destroyed in reverse order, so the outbox goes before the clock it points to and
    // the directory it was given. A store local to a test body goes earlier still, which keeps its
    // raw outbox pointer valid.
    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> outbox;
};

TEST_F(CheckAgentsWorkStoreTest, LoadReadsEverythingInTurnAndMergesCatalogues)
{
    CheckAgentsWorkStore store(client(), outbox.get());
    EXPECT_TRUE(store.loading()) << "busy from creation";
    store.load();
    ASSERT_TRUE(loaded(store));
    // One models request per role, each with refresh=0.
    EXPECT_EQ(paths(), (QStringList{"GET /api/verify/settings", "GET /api/verify/spend", "GET /api/verify/full-suite",
                                    "GET /api/verify/models?role=judge&refresh=0", "GET /api/verify/models?role=reviewer&refresh=0",
                                    "GET /api/verify/models?role=tuning&refresh=0"}));
    EXPECT_EQ(store.settings().reviewerModel, "anthropic/claude-opus-4");
    EXPECT_EQ(store.spend().monthToDateJudgeUsd, 3.5);
    ASSERT_TRUE(store.fullSuite());
    EXPECT_EQ(store.fullSuite()->failed, 3);
    EXPECT_EQ(store.fullSuiteBacklog().size(), 2);
    const QList<VerifyModel> reviewer = store.catalog("reviewer");
    ASSERT_GE(reviewer.size(), 2);
    // The pinned entry leads the merged list, and its id equals the reviewerModel read from the
    // settings above.
    EXPECT_EQ(reviewer[0].id, "anthropic/claude-opus-4");
    EXPECT_TRUE(reviewer[0].isPinned);
    EXPECT_EQ(reviewer[1].id, "openai/gpt-5");
    EXPECT_FALSE(store.catalogStatus());
    EXPECT_EQ(server().hitCount("/api/app-log"), 0);

    store.refreshModels();
    // Six is three roles from the load plus three from the refresh. Tuning is asked for last, so
    // its refresh=1 request is looked up only after all six have arrived.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/verify/models") == 6; }));
    EXPECT_TRUE(paths().contains("GET /api/verify/models?role=tuning&refresh=1"));
}

TEST_F(CheckAgentsWorkStoreTest, ASettingsFailureStopsTheLoadAndSendsOneExactReport)
{
    server().script("GET", "/api/verify/settings", SimResponse::error(500, "boom"));
    CheckAgentsWorkStore store(client(), outbox.get());
    store.load();
    ASSERT_TRUE(loaded(store));
    ASSERT_TRUE(store.loadError());
    EXPECT_TRUE(store.loadError()->startsWith("Verification settings could not load: ")) << store.loadError()->toStdString();
    // The settings read is the gate: when it fails, neither the spend nor the model lists are
    // requested.
    EXPECT_EQ(server().hitCount("/api/verify/spend"), 0);
    EXPECT_EQ(server().hitCount("/api/verify/models"), 0);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    // The screen text is a label plus the error message, but the report carries the message alone.
    // Cutting off the label gives the exact input for rebuilding the expected body.
    const QString message = store.loadError()->mid(QStringLiteral("Verification settings could not load: ").size());
    EXPECT_EQ(server().requestsTo("/api/app-log").first().body,
              NativeSettingsErrorLog::make("checks-agents-work", message, AppLogBuild::current()).toJsonBytes());
    EXPECT_EQ(store.settings(), VerifySettings()) << "the initial settings are kept";
}

TEST_F(CheckAgentsWorkStoreTest, ARoleFailureIsOneCaptionLineAndTheOtherRolesStillLoad)
{
    // A route answers every matching request, unlike a script, so this one handler serves all
    // three roles and fails only the reviewer.
    server().route("GET", "/api/verify/models", [](const homesim::SimRequest& request) {
        if (request.queryValue("role") == "reviewer") return SimResponse::error(503, "busy");
        return SimResponse::json(QJsonObject{{"models", QJsonArray{QJsonObject{{"id", "m"}, {"name", "M"}}}}});
    });
    // The answer succeeds as HTTP, but the amount is the string "3" where a number belongs, so it
    // is the decoding that fails.
    server().script("GET", "/api/verify/spend", SimResponse::json(QJsonObject{{"monthToDateJudgeUsd", "3"}}));
    CheckAgentsWorkStore store(client(), outbox.get());
    store.load();
    ASSERT_TRUE(loaded(store));
    ASSERT_TRUE(store.catalogStatus());
    EXPECT_TRUE(store.catalogStatus()->startsWith("Reviewer: ")) << store.catalogStatus()->toStdString();
    // With a single failed role the caption has one part, so no middle dot separator may appear.
    EXPECT_FALSE(store.catalogStatus()->contains(QStringLiteral(" \u00b7 ")));
    EXPECT_EQ(store.catalog("judge").size(), 1);
    EXPECT_EQ(store.catalog("tuning").size(), 1);
    ASSERT_TRUE(store.spendError());
    EXPECT_TRUE(store.spendError()->startsWith("Spend could not load: "));
    EXPECT_TRUE(store.fullSuite()) << "a failed spend read still reads the report";
    // Two reports are due, one for spend and one for models. Each has its own endpoint suffix, and
    // they arrive in the order in which the load met the failures.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 2; }));
    QStringList endpoints;
    for (const auto& r : server().requestsTo("/api/app-log"))
        endpoints << QJsonDocument::fromJson(r.body).object().value("endpoint").toString();
    EXPECT_EQ(endpoints, (QStringList{"settings/checks-agents-work-spend", "settings/checks-agents-work-models"}));
}

TEST_F(CheckAgentsWorkStoreTest, SaveSendsAllEightKeysThenReloadsAndAFailedSaveKeepsTheEdits)
{
    CheckAgentsWorkStore store(client(), outbox.get());
    store.load();
    ASSERT_TRUE(loaded(store));
    // This is a copy, so the store learns of the edits only through setSettings().
    VerifySettings edited = store.settings();
    edited.nightlyBudgetUsd = 7.5;
    edited.bestOfN.n = 4;
    store.setSettings(edited);
    // The load has already read this path and hits are counted per path whatever the method, so
    // the later check needs a starting count.
    const int settingsReads = server().hitCount("/api/verify/settings");
    store.save();
    // The status changes inside save() itself, before any answer can arrive.
    EXPECT_EQ(store.status(), QStringLiteral("Saving\u2026"));
    ASSERT_TRUE(loaded(store));
    const auto puts = server().requestsTo("/api/verify/settings");
    QByteArray sent;
    // The path receives GETs as well, so only a PUT may supply the body.
    for (const auto& r : puts)
        if (r.method == "PUT") sent = r.body;
    EXPECT_EQ(sent, edited.toJsonBytes());
    EXPECT_EQ(QJsonDocument::fromJson(sent).object().keys().size(), 8);
    EXPECT_EQ(store.status(), "Settings saved successfully.");
    EXPECT_EQ(server().hitCount("/api/verify/settings"), settingsReads + 2) << "the PUT, then a reload";
    EXPECT_EQ(store.settings().nightlyBudgetUsd, 7.5);

    // Builds on the same copy, so the 7.5 and the 4 from the first save are still in it and the
    // comparison below covers old and new edits together.
    edited.monthlyJudgeBudgetUsd = 42;
    store.setSettings(edited);
    server().script("PUT", "/api/verify/settings", SimResponse::error(500, "disk"));
    store.save();
    ASSERT_TRUE(loaded(store));
    ASSERT_TRUE(store.status());
    EXPECT_TRUE(store.status()->startsWith("Save failed: "));
    EXPECT_EQ(store.loadError(), store.status()) << "also shown at the top";
    // The edits must outlive the failure so that the user can press save again without retyping
    // them.
    EXPECT_EQ(store.settings(), edited);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
}

TEST_F(CheckAgentsWorkStoreTest, AStoreClosedMidLoadSendsNoReport)
{
    // The stalled answer keeps the load in flight, so the store is destroyed with a request still
    // open.
    server().script("GET", "/api/verify/settings", SimResponse::faulty(SimResponse::Fault::Stall));
    // Created with new so that the test itself picks the moment of destruction.
    auto* store = new CheckAgentsWorkStore(client(), outbox.get());
    store->load();
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/verify/settings") == 1; }));
    delete store;
    // The condition can't come true, so this is a fixed pause. A stray report would need time to
    // arrive, and a count taken right after the delete would prove little.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(server().hitCount("/api/app-log"), 0);
}

} // namespace
