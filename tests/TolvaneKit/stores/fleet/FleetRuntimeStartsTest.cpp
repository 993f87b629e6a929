// Sessions created through the fleet store against the stand-in server: a
// runtime start (the machine check first, the launch warning, the live row at
// the front, kept through a catalog answer that was asked for before it), an
// OpenCode conversation (its body, a known id, a refusal, a wrongly shaped
// answer) and a live task (delivery must be confirmed; waits for a pass).
#include "TolvaneKit/stores/fleet/FleetRuntimeStarts.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "tests/TolvaneKit/stores/fleet/FleetStoreFixture.h"

using namespace tolvane;

namespace {

// Starts sessions against a trigger route that echoes the request. No pass() is called in the
// setup, so a test can begin with a store that has no machine entry yet.
class FleetRuntimeStartsTest : public test::FleetStoreFixture {
protected:
    void SetUp() override
    {
        FleetStoreFixture::SetUp();
        // The trigger confirms exactly what it was asked, with the warning the test sets.
        server().route("POST", "/api/home/trigger", [this](const homesim::SimRequest& r) {
            const QJsonObject asked = QJsonDocument::fromJson(r.body).object();
            // Both switches are read when a request arrives, so a test can change them between two
            // starts without setting the route again. A refusal returns before the warning is
            // looked at.
            if (refuseStarts) return homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "No room."}});
            QJsonObject receipt{{"ok", true}, {"machine", asked.value("machine")}, {"cli", asked.value("cli")},
                                {"id", asked.value("id")}};
            // The key is left out when the text is empty, so "no warning" reaches the store as a
            // missing field.
            if (!warning.isEmpty()) receipt.insert("warning", warning);
            return homesim::SimResponse::json(receipt);
        });
        makeStore();
    }
    void TearDown() override
    {
        // The store goes first, then the shared snapshot is put back to the built-in server row,
        // so machines published by one test are not seen by the next.
        store.reset();
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
        FleetStoreFixture::TearDown();
    }
    FleetRuntimeStarts starts() { return FleetRuntimeStarts(store.get()); }
    // Returns null when the start succeeded, so ASSERT_FALSE on the result means that the start
    // worked.
    std::exception_ptr startFails(const QString& machine)
    {
        try {
            test::runTask(starts().startRuntime(CLIKind("claude"), MachineID(machine), "/work"));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    // Waits for the background pass that a start leaves running. A fatal assertion in a helper
    // leaves only the helper, so after a timeout the calling test is marked failed but goes on.
    void settle() { ASSERT_TRUE(test::waitUntil([&] { return !store->isRefreshing(); })); }

    QString warning;
    bool refuseStarts = false;
};

TEST_F(FleetRuntimeStartsTest, TheLaunchWarningLivesFromOneStartToTheNext)
{
    Log::Capture log;
    warning = "The disk is nearly full.";
    ASSERT_FALSE(startFails("server"));
    EXPECT_EQ(store->lastLaunchWarning(), warning);
    EXPECT_TRUE(log.contains("DROVANIX runtime launch warning: The disk is nearly full."));
    settle();

    // A disconnected machine is refused before the warning is touched.
    MachineRow away;
    away.id = MachineID("away");
    away.name = "Away";
    away.disconnected = true;
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), away}, true);
    // Forgets the trigger request of the first start, so the zero below speaks for the refused one
    // alone.
    server().clearRequests();
    EXPECT_TRUE(startFails("away"));
    EXPECT_EQ(server().hitCount("/api/home/trigger"), 0);
    EXPECT_EQ(store->lastLaunchWarning(), warning);

    // The next receipt has no warning field, so a successful start has to remove the old text.
    warning.clear();
    ASSERT_FALSE(startFails("server"));
    EXPECT_FALSE(store->lastLaunchWarning());
    settle();
    warning = "ignored";
    refuseStarts = true;
    EXPECT_EQ(failureText(startFails("server")), "Network error: No room.");
    EXPECT_FALSE(store->lastLaunchWarning()) << "cleared by the start, not set by its failure";
    // Four starts, one line: only the first had a receipt with a warning. The others were refused
    // by the machine check, answered without a warning, or refused by the server.
    EXPECT_EQ(log.lines().filter("runtime launch warning").size(), 1);
}

TEST_F(FleetRuntimeStartsTest, AStartOnAMachineWithoutAnEntryMakesOneHoldingOnlyItsRow)
{
    // The trigger returns the id it was asked for, so `started.sessionID` is also the id that was
    // sent.
    const MergedSession started =
        test::runTask(starts().startRuntime(CLIKind("claude"), MachineID("workstation"), "/work", QString("opus")));
    ASSERT_TRUE(store->machines().contains("workstation"));
    const FleetStore::MachineFleet fleet = store->machines().value("workstation");
    EXPECT_TRUE(fleet.clis.isEmpty());
    EXPECT_TRUE(fleet.resumable.isEmpty());
    EXPECT_FALSE(fleet.error);
    ASSERT_EQ(fleet.live.size(), 1);
    const LiveHomeSession& row = fleet.live.first();
    EXPECT_EQ(row.name, "claude-" + started.sessionID);
    EXPECT_EQ(row.id, started.sessionID);
    EXPECT_FALSE(row.attached);
    // Compared with a filled optional, because "known to be false" has to differ from "not set";
    // EXPECT_FALSE on the optional would test only whether it is set.
    EXPECT_EQ(row.local, std::optional<bool>(false));
    EXPECT_FALSE(row.cwd);
    EXPECT_FALSE(row.type);
    EXPECT_FALSE(row.lastUsedAt);
    EXPECT_EQ(bodiesTo("/api/home/trigger").first().value("model").toString(), "opus");
    // Checked before settle(), since startRuntime returns without waiting for this pass.
    EXPECT_TRUE(store->isRefreshing()) << "a visible pass runs in the background";
    settle();
    EXPECT_EQ(store->machines().value("workstation").live.size(), 1);
}

TEST_F(FleetRuntimeStartsTest, AStartDuringACatalogRequestKeepsItsRow)
{
    QList<homesim::HomeServer::Responder> held;
    server().removeRoute("GET", catalogPath);
    server().heldRoute("GET", catalogPath,
                       [&held](const homesim::SimRequest&, homesim::HomeServer::Responder r) { held.append(std::move(r)); });
    // The store is passed as a parameter and so copied into the coroutine. A capture would live in
    // the temporary lambda, which is gone at the end of this statement while the pass is still
    // running.
    auto passRunning = start([](FleetStore* s) -> QCoro::Task<void> { co_await s->refresh(false); }(store.get()));
    // The catalog request has to be under way before the start, or its answer would not be older
    // than the new row.
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 1; }));
    const MergedSession started = test::runTask(starts().startRuntime(CLIKind("claude"), MachineID::server(), "/w"));
    ASSERT_EQ(store->serverLive().size(), 1);
    // The catalog asked before the start answers without the new row.
    held.takeFirst()(homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "server"}, {"live", QJsonArray{}},
                                                            {"history", QJsonObject{}}, {"stale", false}}));
    ASSERT_TRUE(test::waitUntil([&] { return passRunning->done; }));
    // The answer listed no live sessions, yet the row is still there: a row added after the
    // question was asked is not removed by its answer.
    ASSERT_EQ(store->serverLive().size(), 1);
    EXPECT_EQ(store->serverLive().first().id, started.sessionID);
    // The follow-up pass asks again; its answer is the server's word.
    ASSERT_TRUE(test::waitUntil([&] { return !held.isEmpty(); }));
    held.takeFirst()(homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "server"}, {"live", QJsonArray{live(started.sessionID)}},
                                                            {"history", QJsonObject{}}, {"stale", false}}));
    settle();
    // The server now lists the session itself, so a count of one also shows that the local row and
    // the listed one were not both kept.
    ASSERT_EQ(store->serverLive().size(), 1);
    EXPECT_EQ(store->serverLive().first().name, "claude-" + started.sessionID);
}

TEST_F(FleetRuntimeStartsTest, OpenCodeCreation)
{
    const QString path = "/api/home/opencode/sessions";
    server().routeJson("GET", path, QJsonObject{{"ok", true}, {"sessions", QJsonArray{QJsonObject{{"id", "oc1"}, {"title", "Old"}}}}});
    pass();
    struct Case {
        const char* name;
        QJsonObject answer;
        QString failure; // "" when created
        // Length of the store's list right after the call, before the background pass replaces it.
        int listed;
    };
    // A known id leaves the list at 1 and a new one makes it 2. The refusal carries a session
    // object, but `ok` being false outweighs it. An accepted answer without a session fails as a
    // decoding error, not as a refusal.
    const QList<Case> cases{
        {"an id already listed", QJsonObject{{"ok", true}, {"session", QJsonObject{{"id", "oc1"}, {"title", "Old"}}}}, "", 1},
        {"a new one goes first", QJsonObject{{"ok", true}, {"session", QJsonObject{{"id", "oc2"}, {"title", "New"}}}}, "", 2},
        {"refused", QJsonObject{{"ok", false}, {"session", QJsonObject{{"id", "oc3"}}}},
         "Network error: OpenCode did not create a conversation.", 1},
        {"without a session", QJsonObject{{"ok", true}}, "decoding", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pass(); // back to the server's list
        // Cleared after the pass, so the first body read below is the one sent by this case.
        server().clearRequests();
        server().routeJson("POST", path, c.answer);
        std::exception_ptr error;
        std::optional<OpenCodeSession> made;
        try {
            made = test::runTask(starts().createOpenCodeSession("/srv/app"));
        } catch (...) {
            error = std::current_exception();
        }
        EXPECT_EQ(bodiesTo(path).first(), (QJsonObject{{"workspace", "/srv/app"}})) << "only the workspace";
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(made);
            EXPECT_EQ(made->id, c.answer.value("session").toObject().value("id").toString());
            EXPECT_EQ(store->openCodeSessions().first().id, made->id);
            EXPECT_TRUE(store->isRefreshing()) << "the background pass started";
        } else if (c.failure == "decoding") {
            EXPECT_EQ(APIError::from(error).kind(), APIError::Case::decoding);
        } else {
            EXPECT_EQ(failureText(error), c.failure);
            EXPECT_FALSE(store->isRefreshing());
        }
        // Has to come before settle(): the server still lists only oc1, so a finished pass would
        // bring the 2 of the new conversation back to 1.
        EXPECT_EQ(store->openCodeSessions().size(), c.listed);
        settle();
    }
}

TEST_F(FleetRuntimeStartsTest, ALiveTaskCountsOnlyWithConfirmedDelivery)
{
    const QString path = "/api/home/assign-live";
    // Both answers say `ok` and carry a session; only the receipt's status differs, so that alone
    // decides the outcome.
    const auto answer = [](const QString& status, const QJsonObject& session) {
        return QJsonObject{{"ok", true}, {"session", session},
                           {"receipt", QJsonObject{{"status", status}, {"clientEventId", "e1"}}}};
    };
    // The last field is left unset and must not appear in the body, which is compared below as
    // exactly three keys.
    LiveTaskRequest request{MachineID::server(), CLIKind("codex"), "Write the tests", std::nullopt};

    // "queued" means accepted but not delivered, which the store treats as a failure even though a
    // session came back.
    server().routeJson("POST", path, answer("queued", QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", "n1"}}));
    std::exception_ptr error;
    try {
        test::runTask(starts().startLiveTask(request));
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(failureText(error), "Network error: The server did not confirm delivery to the new live session.");
    EXPECT_EQ(server().hitCount(searchPath), 0) << "no pass";

    server().routeJson("POST", path, answer("delivered", QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", "n1"}}));
    const MergedSession made = test::runTask(starts().startLiveTask(request));
    // Takes the last body because the unconfirmed attempt posted to the same path before.
    EXPECT_EQ(bodiesTo(path).last(), (QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"prompt", "Write the tests"}}));
    // The answer names "server", which a session expresses by having no machine. It gives no title
    // or terminal name either, so the title falls back to the id and the other is joined from cli
    // and id: "codex" and "n1" give "codex-n1".
    EXPECT_FALSE(made.machine);
    EXPECT_EQ(made.title, "n1");
    EXPECT_EQ(made.tmuxName, QString("codex-n1"));
    // The answer holds no creation time, so it is taken from the fixture's clock in whole seconds.
    EXPECT_EQ(made.created, clock.now().toSecsSinceEpoch());
    // Requests were not cleared in between, so the single hit covers both attempts and belongs to
    // the confirmed one.
    EXPECT_EQ(server().hitCount(searchPath), 1) << "it waited for a pass";
    EXPECT_FALSE(store->isRefreshing());
}

} // namespace
