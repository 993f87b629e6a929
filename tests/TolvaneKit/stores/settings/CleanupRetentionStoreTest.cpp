/*
 * Exercises a CleanupRetentionStore from policy and preview through to keep, delete and apply,
 * checking request bodies on the simulated server and the texts the store shows. A load reads the
 * policy first and the preview second, and the preview supplies both the rows to choose from and
 * the digest that an apply must send back. Most actions end in a reload, so each test waits for
 * idle() before reading state. Failure reports leave through an ErrorOutbox that runs on a manual
 * clock, which lets one test step through the report throttle without real waiting.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"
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

class CleanupRetentionStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        const auto open = [](homesim::DemoHandler h) { return h; };
        homesim::installDraftsDemo(server(), open);
        homesim::installChecksCleanupDemo(server(), open);
        ASSERT_TRUE(dir.isValid());
        outbox = std::make_unique<ErrorOutbox>(dir.path(), client(), &clock);
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Loading and saving are separate flags, and keep, delete and apply are followed by a reload,
    // so the wait ends only once both are down.
    static bool idle(CleanupRetentionStore& store)
    {
        return test::waitUntil([&] { return !store.loading() && !store.saving(); });
    }
    // Filters by method because a path may serve more than one. A body that isn't a JSON object
    // comes back as an empty object, which then fails the comparison in the caller.
    QList<QJsonObject> bodiesTo(const char* path, const QByteArray& method = "POST")
    {
        QList<QJsonObject> out;
        for (const auto& r : server().requestsTo(QString::fromLatin1(path)))
            if (r.method == method) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    QTemporaryDir dir;
    // Moves only when a test advances it, so the throttle sees exactly the times a test sets.
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> outbox;
};

TEST_F(CleanupRetentionStoreTest, LoadReadsThePolicyThenAPreviewAndPreparesIt)
{
    CleanupRetentionStore store(client(), outbox.get());
    EXPECT_TRUE(store.loading()) << "busy from creation";
    // The policy can be read before any load; the loaded flag tells its initial values from the
    // server's.
    EXPECT_FALSE(store.policy().loaded);
    store.load();
    ASSERT_TRUE(idle(store));
    EXPECT_FALSE(store.error());
    EXPECT_TRUE(store.policy().loaded);
    EXPECT_EQ(store.policy().retentionDays, 7);
    ASSERT_TRUE(store.report());
    EXPECT_EQ(store.sortedPreviewRows().size(), 6) << "five registry rows and one legacy row";
    EXPECT_EQ(store.sortedPreviewRows().first().agentId, "helper-bench-run") << "newest activity first";
    EXPECT_EQ(store.reviewRows().size(), 3);
    EXPECT_EQ(store.ambiguousCount(), 1);
    // Nothing was picked by hand, so these two are chosen by default out of the three rows up for
    // review.
    EXPECT_EQ(store.chosenCount(), 2);
    // A row id joins machine, cli and agent id with colons: studio, claude and helper-rename-keys
    // give the first one.
    EXPECT_EQ(store.chosenIds(), (QStringList{"studio:claude:helper-rename-keys", "studio:codex:helper-flaky-upload"}));
    ASSERT_EQ(server().requestsTo("/api/home/agents/cleanup-preview").size(), 1);
    // The preview request carries an empty JSON object, not an empty body.
    EXPECT_EQ(server().requestsTo("/api/home/agents/cleanup-preview").first().body, "{}");
    EXPECT_EQ(server().hitCount("/api/app-log"), 0);
}

TEST_F(CleanupRetentionStoreTest, APolicyFailureStopsTheLoadAndSendsOneExactReport)
{
    // A script is used up by one request, so the second load below gets the demo's normal policy.
    server().script("GET", "/api/home/cleanup-policy", SimResponse::error(500, "boom"));
    CleanupRetentionStore store(client(), outbox.get());
    store.load();
    ASSERT_TRUE(idle(store));
    ASSERT_TRUE(store.error());
    const QString prefix = QStringLiteral("Session cleanup settings could not load: ");
    EXPECT_TRUE(store.error()->startsWith(prefix)) << store.error()->toStdString();
    // Without a policy the load stops, so no preview is requested.
    EXPECT_EQ(server().hitCount("/api/home/agents/cleanup-preview"), 0);
    EXPECT_FALSE(store.policy().loaded);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    EXPECT_EQ(server().requestsTo("/api/app-log").first().body,
              NativeSettingsErrorLog::make("cleanup-retention", store.error()->mid(prefix.size()), AppLogBuild::current()).toJsonBytes());

    // A wrongly shaped preview after a good policy: the policy stays, the preview does not.
    server().script("POST", "/api/home/agents/cleanup-preview", SimResponse::json(QJsonObject{{"registry", QJsonArray{}}}));
    // This preview has a registry but no approvalDigest, unlike the well-formed one used in the
    // last test.
    store.load();
    ASSERT_TRUE(idle(store));
    // The two reads are kept apart: a good policy is stored even though the load as a whole ends
    // in an error.
    EXPECT_TRUE(store.policy().loaded);
    ASSERT_TRUE(store.error());
    EXPECT_TRUE(store.error()->startsWith(prefix));
    EXPECT_FALSE(store.report());
}

TEST_F(CleanupRetentionStoreTest, AStoreClosedMidLoadSendsNoReport)
{
    server().script("GET", "/api/home/cleanup-policy", SimResponse::faulty(SimResponse::Fault::Stall));
    auto* store = new CleanupRetentionStore(client(), outbox.get());
    store->load();
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/cleanup-policy") == 1; }));
    // Ending the load by destroying its store is not a failure, so it must not be reported.
    delete store;
    // A fixed pause, as the condition is never true; it gives an unwanted report time to show up
    // before the count.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(server().hitCount("/api/app-log"), 0);
}

TEST_F(CleanupRetentionStoreTest, TenFailingLoadsPassTheThrottleAndTheEleventhWaits)
{
    CleanupRetentionStore store(client(), outbox.get());
    // The eleven failures start at 0, 90, 180 and so on up to 900 ms on the manual clock, well
    // inside one minute, so only the count of ten can hold one back.
    for (int i = 0; i < 11; ++i) {
        // Distinct failures: the throttle also holds back a repeat of the same one.
        server().script("GET", "/api/home/cleanup-policy", SimResponse::error(500, "down " + QString::number(i)));
        store.load();
        // Confirms that this load's request has reached the server and taken its scripted failure
        // before the next one is set up.
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/cleanup-policy") == i + 1; }));
        ASSERT_TRUE(idle(store));
        clock.advance(90);
    }
    // Waits for a report too many. In the expected case the condition stays false and the full 300
    // ms pass before the exact count is checked.
    test::waitUntil([&] { return server().hitCount("/api/app-log") > 10; }, std::chrono::milliseconds(300));
    EXPECT_EQ(server().hitCount("/api/app-log"), 10) << "the shared throttle lets ten through in a minute";
    // The clock goes from 990 to 60,990 ms, so even the latest accepted report, from 810 ms, is
    // more than a minute old.
    clock.advance(60'000);
    server().script("GET", "/api/home/cleanup-policy", SimResponse::error(500, "down again"));
    store.load();
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 11; }));
}

TEST_F(CleanupRetentionStoreTest, SwitchesSendOnlyTheirFieldAndFollowTheReturnedPolicy)
{
    CleanupRetentionStore store(client(), outbox.get());
    store.load();
    ASSERT_TRUE(idle(store));
    // The first two arguments are optional switches and the third adds the two numbers. A nullopt
    // leaves its field out of the body, so the server isn't sent values the user didn't touch.
    store.savePolicy(true, std::nullopt, false);
    EXPECT_TRUE(store.saving());
    ASSERT_TRUE(idle(store));
    EXPECT_EQ(server().requestsTo("/api/home/cleanup-policy").last().body, R"({"autoApply":true})");
    EXPECT_FALSE(store.policy().autoApply) << "the server keeps it off before a first approval";
    // The text follows the returned policy, not the request: true was sent, false came back, so it
    // reads off.
    EXPECT_EQ(store.status(), "Auto-clean off.");
    store.savePolicy(std::nullopt, true, false);
    ASSERT_TRUE(idle(store));
    EXPECT_EQ(server().requestsTo("/api/home/cleanup-policy").last().body, R"({"showAutomation":true})");
    EXPECT_EQ(store.status(), "Automation sessions shown.");

    // Out-of-range input is clamped in the store before anything is sent: 5000 days become 3650
    // and -4 hours become 0.
    store.setRetentionDays(5000);
    EXPECT_EQ(store.policy().retentionDays, 3650) << "kept within the stepper's range";
    store.setParentGoneHours(-4);
    EXPECT_EQ(store.policy().parentGoneHours, 0);
    server().script("PUT", "/api/home/cleanup-policy", SimResponse::error(500, "disk"));
    store.savePolicy(std::nullopt, std::nullopt, true);
    ASSERT_TRUE(idle(store));
    // The body holds the clamped numbers and neither switch, since both were passed as nullopt.
    EXPECT_EQ(server().requestsTo("/api/home/cleanup-policy").last().body, R"({"retentionDays":3650,"parentGoneHours":0})");
    ASSERT_TRUE(store.error());
    EXPECT_TRUE(store.error()->startsWith("Could not save cleanup settings: "));
    EXPECT_EQ(store.status(), store.error());
    EXPECT_EQ(store.policy().retentionDays, 3650) << "the unsaved edit stays";
    // The same call now succeeds because the scripted failure is spent. It sends the edits that
    // were kept and clears the earlier error.
    store.savePolicy(std::nullopt, std::nullopt, true);
    ASSERT_TRUE(idle(store));
    EXPECT_EQ(store.status(), "Saved.");
    EXPECT_FALSE(store.error());
    EXPECT_EQ(store.policy().retentionDays, 3650);
}

TEST_F(CleanupRetentionStoreTest, KeepAndDeleteReloadAndWriteTheirRowTexts)
{
    CleanupRetentionStore store(client(), outbox.get());
    store.load();
    ASSERT_TRUE(idle(store));
    // A copy, because each reload replaces the rows and this one is still needed after its row is
    // gone.
    const CleanupAgent audit = store.reviewRows().at(0);
    ASSERT_EQ(audit.agentId, "helper-api-audit");
    store.keep(audit);
    ASSERT_TRUE(idle(store));
    // The request names machine, cli and bare agent id as separate fields, while id() is the
    // joined key used for the row texts.
    EXPECT_EQ(bodiesTo("/api/home/agents/keep").last(),
              (QJsonObject{{"machine", "studio"}, {"cli", "gemini"}, {"id", "helper-api-audit"}, {"keep", true}}));
    EXPECT_EQ(store.rowStatuses().value(audit.id()), "Kept.");
    // Keeping a helper doesn't take it out of the review queue; the row stays in first place with
    // its flag set.
    EXPECT_TRUE(store.reviewRows().at(0).keep) << "the reload shows it kept";

    // Asking only records the row in deleteRow(); the request is sent by confirmDelete().
    store.askToDelete(audit);
    ASSERT_TRUE(store.deleteRow());
    store.cancelDelete();
    EXPECT_FALSE(store.deleteRow());
    EXPECT_EQ(server().hitCount("/api/home/delete-saved"), 0) << "Cancel sends nothing";
    store.askToDelete(audit);
    store.confirmDelete();
    // The pending row is cleared at once, before the server has answered.
    EXPECT_FALSE(store.deleteRow());
    ASSERT_TRUE(idle(store));
    const QJsonObject sent = bodiesTo("/api/home/delete-saved").last();
    EXPECT_EQ(sent, (QJsonObject{{"machine", "studio"}, {"cli", "gemini"}, {"id", "helper-api-audit"}}));
    // Row texts are stored by id rather than inside the rows, so this one survives the reload that
    // drops its row.
    EXPECT_EQ(store.rowStatuses().value(audit.id()), "Deleted. Backup: backup-helper-api-audit.");
    EXPECT_EQ(store.reviewRows().size(), 2) << "gone from the reloaded queue";

    // With the audit row deleted, index 0 is now another helper, one that is still live. The demo
    // server fails its deletion without any script.
    const CleanupAgent live = store.reviewRows().at(0);
    ASSERT_TRUE(live.live);
    store.askToDelete(live);
    store.confirmDelete();
    ASSERT_TRUE(idle(store));
    EXPECT_TRUE(store.rowStatuses().value(live.id()).startsWith("Failed to delete helper: "));
    // The only report so far, so the successful keep and delete sent none.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/app-log").first().body).object().value("endpoint"),
              "settings/cleanup-delete");
}

TEST_F(CleanupRetentionStoreTest, PreviewAndApplySendTheDigestAndTheChosenIds)
{
    CleanupRetentionStore store(client(), outbox.get());
    store.load();
    ASSERT_TRUE(idle(store));
    // Moves away from the defaults on purpose, so that the reset by the fresh preview can be seen.
    store.setChoice("studio:claude:helper-rename-keys", false);
    store.setConfirmed(true);
    store.loadPreview();
    ASSERT_TRUE(idle(store));
    // The map holds only explicit picks. Empty means that the defaults apply, not that nothing is
    // chosen.
    EXPECT_TRUE(store.choices().isEmpty()) << "a fresh preview resets the choices";
    EXPECT_FALSE(store.confirmed());
    EXPECT_EQ(store.status(), "Preview ready. Nothing is deleted until you confirm.");

    store.setChoice("studio:claude:old-lint-pass", false);
    EXPECT_EQ(store.chosenCount(), 2) << "a legacy row is never counted";
    // The digest belongs to the preview being approved, and the apply has to send back this same
    // value.
    const QString digest = store.report()->approvalDigest;
    // Refuses the first apply only; the second one reaches the demo's own handler.
    server().script("POST", "/api/home/supervisor/orchestration-cleanup-apply", SimResponse::error(409, "changed"));
    store.setChoice("studio:codex:helper-flaky-upload", false);
    store.setConfirmed(true);
    store.applyCleanup();
    ASSERT_TRUE(idle(store));
    ASSERT_TRUE(store.error());
    EXPECT_TRUE(store.error()->startsWith("Not applied: "));
    EXPECT_TRUE(store.confirmed()) << "a failed apply keeps the confirmation";
    // The fallback is true, so a lost choice would read as true and fail this check.
    EXPECT_FALSE(store.choices().value("studio:codex:helper-flaky-upload", true)) << "and the choices";

    // Puts the second helper back. The confirmation is still set from before, so the retry needs
    // no new setConfirmed().
    store.setChoice("studio:codex:helper-flaky-upload", true);
    store.applyCleanup();
    ASSERT_TRUE(idle(store));
    const QJsonObject body = bodiesTo("/api/home/supervisor/orchestration-cleanup-apply").last();
    // A refused apply doesn't replace the preview, so the retry still sends the digest taken
    // earlier.
    EXPECT_EQ(body.value("approvalDigest").toString(), digest);
    EXPECT_EQ(body.value("ids").toArray(),
              (QJsonArray{"studio:claude:helper-rename-keys", "studio:codex:helper-flaky-upload"}));
    ASSERT_TRUE(store.status());
    EXPECT_TRUE(store.status()->startsWith("Done: 2 deleted, 0 skipped. Receipt: cleanup-")) << store.status()->toStdString();
    ASSERT_TRUE(store.report()) << "the reload brought a fresh preview";
    // The deleted helpers are gone from the new preview, so no default choices remain.
    EXPECT_EQ(store.chosenCount(), 0);
    EXPECT_TRUE(store.policy().firstApplyApprovedAt) << "approving recorded the first clean-up";
}

TEST_F(CleanupRetentionStoreTest, AnApplyAnsweredInAnUnreadableShapeReloadsSoTheNextPressIsFresh)
{
    CleanupRetentionStore store(client(), outbox.get());
    store.load();
    ASSERT_TRUE(idle(store));
    const QString digest = store.report()->approvalDigest;
    // The apply succeeds as HTTP, but its receipt can't be decoded, so the store can't tell what
    // was deleted. It has to read the state again, whereas after a plain refusal it keeps the
    // preview and choices.
    server().script("POST", "/api/home/supervisor/orchestration-cleanup-apply",
                    SimResponse::json(QJsonObject{{"receipt", QJsonObject{{"deleted", QJsonArray{}}, {"receipt", "r"}}}}));
    // Meanwhile the server's rows change (another device kept a helper).
    server().route("POST", "/api/home/agents/cleanup-preview", [digest](const homesim::SimRequest&) {
        // Replaces the demo preview with a new digest and a single eligible row, whose id becomes
        // m:c:x.
        return SimResponse::json(QJsonObject{{"approvalDigest", "fresh"},
                                             {"registry", QJsonArray{QJsonObject{{"machine", "m"}, {"cli", "c"}, {"id", "x"},
                                                                                  {"eligible", true}}}}});
    });
    store.setConfirmed(true);
    store.applyCleanup();
    ASSERT_TRUE(idle(store));
    // The reload itself succeeds, yet the message about the apply must remain, or the user would
    // take the outcome for a success.
    ASSERT_TRUE(store.error());
    EXPECT_TRUE(store.error()->startsWith("Not applied: ")) << store.error()->toStdString();
    ASSERT_TRUE(store.report());
    EXPECT_EQ(store.report()->approvalDigest, "fresh") << "policy and preview were read again";
    store.applyCleanup();
    ASSERT_TRUE(idle(store));
    // Both values come from the reloaded preview; the old digest paired with new rows, or the
    // reverse, would fail here.
    const QJsonObject second = bodiesTo("/api/home/supervisor/orchestration-cleanup-apply").last();
    EXPECT_EQ(second.value("approvalDigest"), "fresh");
    EXPECT_EQ(second.value("ids").toArray(), (QJsonArray{"m:c:x"}));
}

} // namespace
