// The fleet store's session operations against the stand-in server: the two
// title calls of a rename (404 as done, the half that kept its old name), the
// OpenCode rename, workers only for their own parent, the type change,
// deletion (refused without a backup-first delete, the row gone before the
// pass) and the local list updates and lookups.
#include "TolvaneKit/stores/fleet/FleetSessionOperations.h"

#include "tests/TolvaneKit/stores/fleet/FleetStoreFixture.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// Runs each operation against a store that has already made one pass, then checks what was sent,
// which error came back and whether a new pass followed. The starting lists hold claude sessions
// abc and other on workstation and terminal t1 on the server, with s1 and t1 live there. A test
// first sets the answer for the route it needs, then runs the task, usually through failureOf,
// which turns a throw into a value to compare. Passes are counted by their search requests, so the
// request log has to be cleared wherever a count should start again from zero.
class FleetSessionOperationsTest : public test::FleetStoreFixture {
protected:
    void SetUp() override
    {
        FleetStoreFixture::SetUp();
        // row() and live() both build claude entries, so the cli fields are overwritten in each.
        // The two must agree on terminal and t1, because the delete test expects one call to drop
        // both the search row and the live row.
        QJsonObject shell = row("t1", "Shell", "server");
        shell["cli"] = "terminal";
        shell["cliName"] = "Terminal";
        QJsonObject shellLive = live("t1");
        shellLive["cli"] = "terminal";
        shellLive["name"] = "terminal-t1";
        rows = QJsonArray{row("abc"), row("other"), shell};
        answerSearch(rows);
        // s1 is live but has no search row, which lets the title lookup and sessionEnded be tried
        // on a session known only to the live list.
        serverLive(QJsonArray{live("s1", 10, QJsonObject{{"title", "Live one"}}), shellLive});
        makeStore();
        pass();
        // Drops the requests of the first pass; without this every passes() check below would be
        // one too high.
        server().clearRequests();
    }
    int passes() { return server().hitCount(searchPath); }
    QStringList searchIDs() const
    {
        QStringList ids;
        for (const FleetSearchSession& r : store->searchSessions()) ids.append(r.sessionID);
        return ids;
    }
    QStringList serverLiveIDs() const
    {
        QStringList ids;
        for (const LiveHomeSession& l : store->serverLive()) ids.append(l.id);
        return ids;
    }
    QJsonArray rows;
    // Each call makes a new object over the same store, so whatever carries over from one
    // operation to the next in a test is held by the store.
    FleetSessionOperations ops() { return FleetSessionOperations(store.get()); }
    // The title is set to the id, so a lookup that returns anything else must have found it in the
    // store. With no machine given the default stays, which the operations below treat as the
    // server.
    static MergedSession merged(const QString& cli, const QString& id, std::optional<QString> machine = std::nullopt)
    {
        MergedSession s;
        s.cli = CLIKind(cli);
        s.sessionID = id;
        s.title = id;
        if (machine) s.machine = MachineID(*machine);
        return s;
    }
    static homesim::SimResponse answer(int status)
    {
        return status == 200 ? homesim::SimResponse::json(QJsonObject{{"ok", true}})
                             : homesim::SimResponse::error(status, "title store down");
    }
    // Runs the task to its end and drops its result. A null return means success, so EXPECT_FALSE
    // on it expects no failure; the exception_ptr keeps the exception alive after the catch block
    // for later checks.
    template <class T> std::exception_ptr failureOf(QCoro::Task<T> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
};

// For codex session abc the terminal call is addressed as codex-abc and the chat call by the bare
// id. Both are sent whatever the other returns: with 500 and 200, each path is still hit once, the
// error starts with the prefix for the terminal half, and one pass follows.
TEST_F(FleetSessionOperationsTest, RenameSendsBothTitleCallsAndNamesTheHalfThatFailed)
{
    const QString terminalPath = "/api/sessions/codex-abc/title";
    const QString chatPath = "/chat/api/sessions/abc/title";
    struct Case {
        const char* name;
        int terminal;
        int chat;
        QString prefix; // "" no error; "=" the terminal call's own error
    };
    const QList<Case> cases{
        {"both done", 200, 200, ""},
        {"terminal 404 counts as done", 404, 200, ""},
        {"both 404", 404, 404, ""},
        {"terminal failed", 500, 200, "Network error: " + FleetSessionOperations::terminalKeptOldNamePrefix()},
        {"chat failed", 200, 500, "Network error: " + FleetSessionOperations::chatKeptOldNamePrefix()},
        {"both failed", 500, 500, "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the counts again for each case, so the expected hit count stays 1 rather than
        // growing with the loop.
        server().clearRequests();
        // The status is captured by value, as the handler stays registered after this round of the
        // loop has ended.
        server().route("PUT", terminalPath, [s = c.terminal](const homesim::SimRequest&) { return answer(s); });
        server().route("PUT", chatPath, [s = c.chat](const homesim::SimRequest&) { return answer(s); });
        const std::exception_ptr error = failureOf(ops().rename(merged("codex", "abc"), "New name"));
        ASSERT_EQ(server().hitCount(terminalPath), 1);
        ASSERT_EQ(server().hitCount(chatPath), 1);
        EXPECT_EQ(bodiesTo(chatPath).first(), (QJsonObject{{"title", "New name"}}));
        EXPECT_EQ(passes(), 1) << "the pass runs in every case";
        const QString text = failureText(error);
        if (c.prefix.isEmpty()) {
            EXPECT_FALSE(error) << text.toStdString();
        } else if (c.prefix == "=") {
            // When both halves fail, neither prefix applies, so the error keeps its HTTP kind and
            // status 500 instead of being wrapped in a network error text.
            EXPECT_EQ(APIError::from(error).kind(), APIError::Case::httpStatus);
            EXPECT_EQ(APIError::from(error).status(), 500);
        } else {
            // Only the start is compared, since what follows the prefix is not fixed by this test.
            EXPECT_TRUE(text.startsWith(c.prefix)) << text.toStdString();
        }
    }
}

TEST_F(FleetSessionOperationsTest, OpenCodeRenameNamesTheServerAndAFailureRefreshesNothing)
{
    const QString path = "/api/home/opencode/sessions/oc1/title";
    server().routeJson("PUT", path,
                       QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "opencode"}, {"id", "oc1"}, {"title", "Plan"}});
    EXPECT_FALSE(failureOf(ops().rename(merged("opencode", "oc1"), "Plan")));
    // The session was built without a machine, yet the body must still name one.
    EXPECT_EQ(bodiesTo(path).first().value("machine").toString(), "server");
    EXPECT_EQ(passes(), 1);

    // Clearing here makes the two counts below speak of the failed rename alone: it starts no pass
    // and does not try the chat title call in its place.
    server().clearRequests();
    server().routeJson("PUT", path, QJsonObject{{"error", "no"}}, 500);
    EXPECT_TRUE(failureOf(ops().rename(merged("opencode", "oc1"), "Plan")));
    EXPECT_EQ(passes(), 0);
    EXPECT_EQ(server().hitCount("/chat/api/sessions/oc1/title"), 0);
}

TEST_F(FleetSessionOperationsTest, ServerTerminalRenameAndStopAreAddressedByName)
{
    ServerSession terminal;
    // Name and id differ on purpose: the routes exist only for claude-s1, so an operation that
    // used s1 would miss them.
    terminal.name = "claude-s1";
    terminal.cli = CLIKind("claude");
    terminal.id = "s1";
    server().routeJson("PUT", "/api/sessions/claude-s1/title", QJsonObject{{"ok", true}});
    server().routeJson("DELETE", "/api/sessions/claude-s1", QJsonObject{{"ok", true}, {"stopped", true}});
    EXPECT_FALSE(failureOf(ops().rename(terminal, "Named")));
    EXPECT_FALSE(failureOf(ops().kill(terminal)));
    // The log is not cleared in this test, so the count adds up: one pass for the rename and one
    // for the stop. The failed stop further down must leave it at 2.
    EXPECT_EQ(passes(), 2);
    server().routeJson("DELETE", "/api/sessions/claude-s1", QJsonObject{{"error", "gone"}}, 500);
    EXPECT_TRUE(failureOf(ops().kill(terminal)));
    EXPECT_EQ(passes(), 2) << "a failed stop refreshes nothing";
}

TEST_F(FleetSessionOperationsTest, WorkersOnlyFromAnAnswerAboutTheirOwnParent)
{
    const FleetSearchSession parent = store->searchSessions().first();
    // The parent as the server should repeat it: machine, cli and id of the first search row. The
    // first case changes only the id, to zzz, and that alone must be enough to reject the list.
    const QJsonObject own{{"machine", "workstation"}, {"cli", "claude"}, {"id", "abc"}};
    const auto worker = [](const QString& id) {
        return QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", id}, {"type", "Worker"}};
    };
    struct Case {
        const char* name;
        QJsonObject answer;
        QString failure; // the decoder's text; "" when accepted
    };
    const QList<Case> cases{
        {"another parent", QJsonObject{{"ok", true}, {"parent", QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", "zzz"}}}, {"workers", QJsonArray{}}},
         "The worker list did not match its requested parent."},
        {"refused with a reason", QJsonObject{{"ok", false}, {"parent", own}, {"workers", QJsonArray{}}, {"error", "No orchestrator."}},
         "No orchestrator."},
        {"its own parent", QJsonObject{{"ok", true}, {"parent", own}, {"workers", QJsonArray{worker("w2"), worker("w1")}}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().routeJson("GET", "/api/home/sessions/workers", c.answer);
        // The result is declared outside the try, and failureOf is not used, because the accepted
        // case needs the returned list as well as the absence of an error.
        QList<SessionWorker> got;
        std::exception_ptr error;
        try {
            got = test::runTask(ops().workers(parent));
        } catch (...) {
            error = std::current_exception();
        }
        if (c.failure.isEmpty()) {
            ASSERT_FALSE(error) << failureText(error).toStdString();
            ASSERT_EQ(got.size(), 2);
            // The answer lists w2 before w1, so sorting by id would put w1 first and fail here.
            EXPECT_EQ(got[0].id, "w2") << "the server's order";
        } else {
            ASSERT_TRUE(error);
            // Both refusals arrive with a readable JSON body, yet count as decoding errors;
            // detail() holds the bare text without a prefix.
            EXPECT_EQ(APIError::from(error).kind(), APIError::Case::decoding);
            EXPECT_EQ(APIError::from(error).detail(), c.failure);
        }
    }
    const homesim::SimRequest asked = server().requestsTo("/api/home/sessions/workers").first();
    EXPECT_EQ(asked.queryValue("machine"), "workstation");
    EXPECT_EQ(asked.queryValue("id"), "abc");
    EXPECT_EQ(passes(), 0) << "reading workers refreshes nothing";
}

TEST_F(FleetSessionOperationsTest, TypeChangeRefreshesOnlyWhenAccepted)
{
    const FleetSearchSession target = store->searchSessions().first();
    // The HTTP call itself succeeds here. Only the ok field says no, and that must be enough to
    // raise an error and skip the pass.
    server().routeJson("POST", "/api/home/sessions/type", QJsonObject{{"ok", false}});
    EXPECT_EQ(failureText(failureOf(ops().changeType(target, SessionType::worker))),
              "Network error: The session type was not changed.");
    EXPECT_EQ(passes(), 0);
    server().routeJson("POST", "/api/home/sessions/type", QJsonObject{{"ok", true}});
    EXPECT_FALSE(failureOf(ops().changeType(target, SessionType::automation)));
    // The refused attempt also left a body in the log, so the last one is the accepted change. The
    // type travels as the capitalised word.
    EXPECT_EQ(bodiesTo("/api/home/sessions/type").last(),
              (QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", "abc"}, {"type", "Automation"}}));
    EXPECT_EQ(passes(), 1);
}

TEST_F(FleetSessionOperationsTest, DeleteIsRefusedWithoutABackupAndOtherwiseDropsTheRowAtOnce)
{
    // An unknown cli is turned down before anything is sent, hence no hit on the delete route
    // below.
    const std::exception_ptr refused = failureOf(ops().deleteSession(merged("nosuchcli", "x", QString("workstation"))));
    EXPECT_TRUE(failureText(refused).contains("No backup-first Delete adapter")) << failureText(refused).toStdString();
    EXPECT_EQ(server().hitCount("/api/home/delete-saved"), 0);

    // The row leaves the lists before the pass starts.
    server().routeJson("POST", "/api/home/delete-saved",
                       QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "terminal"}, {"id", "t1"},
                                   {"backupCreated", true}, {"killed", true}});
    // Keeps the search responders unanswered, which freezes the pass midway so the lists can be
    // read while it runs.
    QList<homesim::HomeServer::Responder> held;
    // The plain search route from the setup would answer at once, so it is taken away before the
    // held one is added.
    server().removeRoute("GET", searchPath);
    server().heldRoute("GET", searchPath,
                       [&held](const homesim::SimRequest&, homesim::HomeServer::Responder r) { held.append(std::move(r)); });
    std::optional<bool> stopped;
    // The operation and the session are passed by value and so live in the coroutine frame. The
    // result goes through a pointer to a local, so the test has to see the task done before it
    // returns.
    auto driver = [](FleetSessionOperations o, MergedSession s, std::optional<bool>* out) -> QCoro::Task<void> {
        *out = co_await o.deleteSession(std::move(s));
    };
    auto running = start(driver(ops(), merged("terminal", "t1"), &stopped));
    // A held search request shows that the delete has been answered and the pass has begun; before
    // that the lists prove nothing about the order.
    ASSERT_TRUE(test::waitUntil([&] { return !held.isEmpty(); }));
    EXPECT_EQ(searchIDs(), (QStringList{"abc", "other"})) << "gone while the pass runs";
    EXPECT_EQ(serverLiveIDs(), (QStringList{"s1"}));
    EXPECT_EQ(bodiesTo("/api/home/delete-saved").first().value("stopFirst"), QJsonValue(true));
    // The final answer leaves t1 out as well, so the finished pass agrees with the row already
    // dropped.
    held.takeFirst()(homesim::SimResponse::json(QJsonObject{{"ok", true}, {"errors", QJsonObject{}}, {"sessions", QJsonArray{rows[0], rows[1]}}}));
    ASSERT_TRUE(test::waitUntil([&] { return running->done; }));
    EXPECT_FALSE(running->error) << failureText(running->error).toStdString();
    EXPECT_EQ(stopped, std::optional<bool>(true));
}

TEST_F(FleetSessionOperationsTest, EndedAndRemovedSessionsLeaveTheLists)
{
    const FleetSessionOperations o = ops();
    // Created after the setup pass, so signals from building the first lists are not counted.
    QSignalSpy changed(store.get(), &FleetStore::sessionsChanged);

    // A session the search does not list: no change there, but its live row goes.
    o.sessionEnded(MachineID::server(), CLIKind("claude"), "s1");
    EXPECT_EQ(serverLiveIDs(), (QStringList{"t1"}));
    EXPECT_EQ(searchIDs().size(), 3);
    EXPECT_EQ(changed.count(), 1) << "only the live list changed";

    // Reset so that the next count covers only the search row's change: its live flag goes from
    // true to false while the row keeps its place.
    changed.clear();
    o.sessionEnded(MachineID("workstation"), CLIKind("claude"), "abc");
    const FleetSearchSession ended = store->searchSessions().first();
    EXPECT_FALSE(ended.live);
    EXPECT_EQ(ended.sessionID, "abc") << "kept in place";
    EXPECT_EQ(changed.count(), 1);

    // A machine the store has no entry for gains none.
    o.sessionRemoved(MachineID("nowhere"), CLIKind("claude"), "abc");
    EXPECT_FALSE(store->machines().contains("nowhere"));
    o.sessionRemoved(MachineID("workstation"), CLIKind("claude"), "other");
    // Ending keeps a row, removing drops it. abc is still here although a session with the same
    // cli and id was removed on nowhere, so the machine is part of the match.
    EXPECT_EQ(searchIDs(), (QStringList{"abc", "t1"}));
}

TEST_F(FleetSessionOperationsTest, TitleAndOrganisationEntryLookups)
{
    const FleetSessionOperations o = ops();
    // The search row's title first.
    EXPECT_EQ(o.title(merged("claude", "abc", QString("workstation"))), "Title abc");
    // Else the listed live session's.
    EXPECT_EQ(o.title(merged("claude", "s1")), "Live one");
    // Else the session's own.
    MergedSession unknown = merged("claude", "zz", QString("elsewhere"));
    // merged() had set the title to zz; a different text shows that the session's own title is
    // returned and not its id.
    unknown.title = "Mine";
    EXPECT_EQ(o.title(unknown), "Mine");
    EXPECT_FALSE(o.organizationEntry(unknown));
}

} // namespace
