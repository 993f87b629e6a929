// The fleet store's organisation actions against the stand-in server: what
// each action sends, which answers are stored, thrown or followed by a pass,
// archive refusing an attached session before any request, and reorders
// (confirmation read, refusal rolled back, a later reorder winning).
#include "TolvaneKit/stores/fleet/FleetOrganizationActions.h"

#include "tests/TolvaneKit/stores/fleet/FleetStoreFixture.h"

using namespace tolvane;

namespace {

// Tests begin with a store that has completed one pass and with an empty request list, so the
// counts they read come from the action alone. Routes are set before the store is made, and
// clearing comes last because the first pass makes requests of its own.
class FleetOrganizationActionsTest : public test::FleetStoreFixture {
protected:
    void SetUp() override
    {
        FleetStoreFixture::SetUp();
        server().routeJson("GET", organizationPath, QJsonObject{{"ok", true}, {"entries", QJsonArray{}}});
        makeStore();
        pass();
        server().clearRequests();
    }
    // With `machine` set to nullopt the session has no machine at all, which the actions send as
    // "server".
    static MergedSession session(const QString& id, std::optional<QString> machine = QString("workstation"),
                                 bool attached = false)
    {
        MergedSession s;
        s.cli = CLIKind("claude");
        s.sessionID = id;
        s.title = "T";
        s.attached = attached;
        if (machine) s.machine = MachineID(*machine);
        return s;
    }
    // The store keys such an entry as machine, cli and id joined by bars: entry("a") is found
    // under "workstation|claude|a".
    static QJsonObject entry(const QString& id, bool pinned = false, const QString& machine = "workstation")
    {
        return QJsonObject{{"machine", machine}, {"cli", "claude"}, {"id", id}, {"kind", "agent"}, {"pinned", pinned}};
    }
    void answerAction(const QJsonObject& body) { server().routeJson("POST", organizationPath, body); }
    // Counts search requests as passes, so the request list has to be cleared before the action
    // under test.
    int passes() { return server().hitCount(searchPath); }

    // Holds a plain pointer to the current store, so call it after makeStore().
    FleetOrganizationActions actions() { return FleetOrganizationActions(store.get()); }
};

TEST_F(FleetOrganizationActionsTest, WhatEachActionSends)
{
    answerAction(QJsonObject{{"ok", true}});
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(const FleetOrganizationActions&)> run;
        QJsonObject sent;
    };
    // Whole bodies are compared, so an extra key fails the case as much as a missing one. Only
    // classify carries a kind, and archive goes out as "review-archive" with its second argument
    // as `reviewed`.
    const QList<Case> cases{
        {"pin", [](const auto& a) { return a.pinSession(session("p")); },
         QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", "p"}, {"action", "pin"}}},
        {"unpin of a server session", [](const auto& a) { return a.unpinSession(session("u", std::nullopt)); },
         QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "u"}, {"action", "unpin"}}},
        {"classify", [](const auto& a) { return a.classifySession(session("c"), SessionOrganizationKind::conversation); },
         QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", "c"}, {"action", "classify"}, {"kind", "conversation"}}},
        {"archive", [](const auto& a) { return a.archiveSession(session("a"), true); },
         QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", "a"}, {"action", "review-archive"}, {"reviewed", true}}},
        {"restore", [](const auto& a) { return a.restoreSession(session("r")); },
         QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", "r"}, {"action", "restore"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        const FleetOrganizationActions a = actions();
        test::runTask(c.run(a));
        const QList<QJsonObject> sent = bodiesTo(organizationPath);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.first(), c.sent);
        EXPECT_EQ(passes(), 1) << "a visible pass follows";
    }
}

TEST_F(FleetOrganizationActionsTest, WhichAnswersAreStoredThrownOrRefreshed)
{
    struct Case {
        const char* name;
        bool archive; // else pin (restore when `restore`)
        bool restore;
        QJsonObject answer;
        // Whether the store holds the entry afterwards, whatever the `ok` field said.
        bool stored;
        // Empty when the action must return without throwing.
        QString thrown;
        bool refreshed;
    };
    const QJsonObject e = entry("s", true);
    // The entry decides more than `ok` does: a refused pin that carries an entry stores it, throws
    // nothing and is followed by a pass. The refused restore has a reason and no entry, so it
    // throws that reason and no pass follows.
    const QList<Case> cases{
        {"pin refused with an entry still stores it", false, false,
         QJsonObject{{"ok", false}, {"error", "busy"}, {"entry", e}}, true, "", true},
        {"pin without an entry stores nothing", false, false, QJsonObject{{"ok", true}}, false, "", true},
        {"archive accepted without entry or reason", true, false, QJsonObject{{"ok", true}}, false, "", true},
        {"archive accepted with its entry", true, false, QJsonObject{{"ok", true}, {"entry", e}}, true, "", true},
        {"restore refused with a reason", false, true, QJsonObject{{"ok", false}, {"error", "Not archived."}}, false,
         "Network error: Not archived.", false},
    };
    // The pass after an action reads no organisation, so what the action stored stays.
    server().removeRoute("GET", organizationPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case: the first one stores "workstation|claude|s", which would
        // otherwise still be there when the second expects nothing stored.
        makeStore();
        server().clearRequests();
        answerAction(c.answer);
        const FleetOrganizationActions a = actions();
        std::exception_ptr error;
        try {
            if (c.archive) test::runTask(a.archiveSession(session("s"), false));
            else if (c.restore) test::runTask(a.restoreSession(session("s")));
            else test::runTask(a.pinSession(session("s")));
        } catch (...) {
            error = std::current_exception();
        }
        // A null `error` has to read as an empty text here, which is how the cases without a
        // failure pass.
        EXPECT_EQ(failureText(error), c.thrown);
        EXPECT_EQ(store->organizationEntries().contains("workstation|claude|s"), c.stored);
        EXPECT_EQ(passes(), c.refreshed ? 1 : 0);
    }
}

TEST_F(FleetOrganizationActionsTest, ArchivingAnAttachedSessionIsRefusedBeforeAnyRequest)
{
    std::exception_ptr error;
    try {
        // The session is attached and `reviewed` is true, so a review does not lift the refusal.
        test::runTask(actions().archiveSession(session("live", QString("workstation"), true), true));
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(failureText(error), "Network error: Cannot archive an active/live terminal session. Detach or close the "
                                  "session first.");
    EXPECT_EQ(server().hitCount(organizationPath), 0);
    EXPECT_EQ(passes(), 0);
}

TEST_F(FleetOrganizationActionsTest, AReorderWithoutEntriesIsConfirmedByOneRead)
{
    answerAction(QJsonObject{{"ok", true}});
    server().routeJson("GET", organizationPath,
                       QJsonObject{{"ok", true}, {"entries", QJsonArray{entry("b", true), entry("a", true), entry("c")}}});
    // Asked as a, b while the server's list above has b, a, so the final order tells which of the
    // two the store kept.
    const QList<SessionTagIdentity> order{{"workstation", "claude", "a"}, {"workstation", "claude", "b"}};
    test::runTask(actions().reorderPinnedSessions(order));
    const QList<QJsonObject> sent = bodiesTo(organizationPath);
    int reads = 0;
    // The POST goes to the same path, so the hit count would mix both; the comparison adds 1 for a
    // GET and 0 otherwise.
    for (const homesim::SimRequest& r : server().requestsTo(organizationPath)) reads += r.method == "GET";
    EXPECT_EQ(reads, 1);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first().value("action").toString(), "reorder-pins");
    // The order is built from the pinned entries in the server's sequence. The unpinned c is left
    // out of it but still counts among the three entries below.
    EXPECT_EQ(store->pinnedSessionOrder(), (QStringList{"workstation|claude|b", "workstation|claude|a"}))
        << "the confirmed order, not the asked one";
    EXPECT_EQ(store->organizationEntries().size(), 3);
    EXPECT_EQ(passes(), 0) << "a reorder runs no pass";
}

TEST_F(FleetOrganizationActionsTest, ARefusedReorderPutsTheOrderBackAndSaysSo)
{
    // A first, accepted reorder gives the store a known order to fall back to.
    answerAction(QJsonObject{{"ok", true}, {"entries", QJsonArray{entry("a", true)}}});
    test::runTask(actions().reorderPinnedSessions({{"workstation", "claude", "a"}}));
    ASSERT_EQ(store->pinnedSessionOrder(), (QStringList{"workstation|claude|a"}));

    // No reason is given, so the store has to supply its own sentence.
    answerAction(QJsonObject{{"ok", false}});
    std::exception_ptr error;
    try {
        test::runTask(actions().reorderPinnedSessions({{"workstation", "claude", "z"}, {"workstation", "claude", "a"}}));
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(failureText(error), "Network error: The pinned session order was not saved.");
    // The attempt put z before a; with the rollback z is gone and the earlier one-item order is
    // back.
    EXPECT_EQ(store->pinnedSessionOrder(), (QStringList{"workstation|claude|a"}));
    // The failure is both thrown to the caller and kept on the store, where it stays until a
    // reorder succeeds.
    EXPECT_EQ(store->organizationError(), QString("Network error: The pinned session order was not saved."));

    // A later successful reorder clears the error.
    answerAction(QJsonObject{{"ok", true}, {"entries", QJsonArray{entry("a", true)}}});
    test::runTask(actions().reorderPinnedSessions({{"workstation", "claude", "a"}}));
    EXPECT_FALSE(store->organizationError());
}

TEST_F(FleetOrganizationActionsTest, TheLaterOfTwoReordersWins)
{
    // Both rounds send "one" then "two" and answer them in the opposite order. They differ in what
    // arrives late: an answer whose entries would replace the newer order, or a failure whose
    // rollback would undo it.
    for (const bool firstFails : {false, true}) {
        SCOPED_TRACE(firstFails ? "the first fails late" : "the first answers late");
        makeStore();
        QList<homesim::HomeServer::Responder> held;
        // Drops the route of the setup or of the previous round, so that requests reach this
        // round's `held` list.
        server().removeRoute("POST", organizationPath);
        server().heldRoute("POST", organizationPath,
                           [&held](const homesim::SimRequest&, homesim::HomeServer::Responder r) { held.append(std::move(r)); });
        // A named object, because start() returns while the reorders are still running and they
        // may use it until they finish.
        const FleetOrganizationActions a = actions();
        auto first = start(a.reorderPinnedSessions({{"workstation", "claude", "one"}}));
        EXPECT_EQ(store->pinnedSessionOrder(), (QStringList{"workstation|claude|one"})) << "shown at once";
        // Waiting for the first request before starting the second fixes the indexes: held[0]
        // belongs to "one" and held[1] to "two".
        ASSERT_TRUE(test::waitUntil([&] { return held.size() == 1; }));
        auto second = start(a.reorderPinnedSessions({{"workstation", "claude", "two"}}));
        ASSERT_TRUE(test::waitUntil([&] { return held.size() == 2; }));
        held[1](homesim::SimResponse::json(QJsonObject{{"ok", true}, {"entries", QJsonArray{entry("two", true)}}}));
        // The second reorder has to be complete before the first is answered, or the first would
        // not be the late one.
        ASSERT_TRUE(test::waitUntil([&] { return second->done; }));
        held[0](firstFails ? homesim::SimResponse::error(500, "down")
                           : homesim::SimResponse::json(QJsonObject{{"ok", true}, {"entries", QJsonArray{entry("one", true)}}}));
        ASSERT_TRUE(test::waitUntil([&] { return first->done; }));
        EXPECT_FALSE(first->error) << "a superseded reorder returns quietly";
        EXPECT_EQ(store->pinnedSessionOrder(), (QStringList{"workstation|claude|two"}));
        EXPECT_FALSE(store->organizationError());
    }
}

} // namespace
