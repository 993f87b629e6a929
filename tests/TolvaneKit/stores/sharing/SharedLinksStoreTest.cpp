// The account's shared links store against the demo share store: the list,
// revoking one and all (exact bodies, notices that survive their reload),
// failures that keep the list, never log a token and are reported, and
// overlapping loads.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/sharing/SharedLinksStore.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/demo/ShareLinksDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Checks the store of shared links end to end: it lists links from the demo share store, sends
// revokes, and reloads the list after each successful one. Listing and revoking use the same path
// and differ in the method, so the helpers count GETs and POSTs apart. Failures go to the log and
// to an outbox that writes to a temporary folder and posts to the app log route, and the tests
// search these places for a token that must not appear. The overlap test holds the requests and
// answers them in reverse order.
const QString kSharedLinksRoute = QStringLiteral("/api/home/sessions/share");

class SharedLinksStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The second argument may wrap each demo handler; handing it back unchanged leaves the
        // routes as they are.
        homesim::installShareLinksDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        ASSERT_TRUE(dir.isValid());
        // The store gets a plain pointer to the outbox, so the outbox is made first and TearDown
        // releases the store before it.
        outbox = std::make_unique<ErrorOutbox>(dir.path(), client(), &clock);
        store = std::make_unique<SharedLinksStore>(client(), outbox.get());
    }
    void TearDown() override
    {
        store.reset();
        outbox.reset();
        HomesimTest::TearDown();
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    QList<homesim::SimRequest> posts()
    {
        QList<homesim::SimRequest> out;
        for (const auto& r : server().requestsTo(kSharedLinksRoute))
            if (r.method == "POST") out << r;
        return out;
    }
    int gets()
    {
        int n = 0;
        // The comparison adds 1 for a GET and 0 for anything else.
        for (const auto& r : server().requestsTo(kSharedLinksRoute)) n += r.method == "GET";
        return n;
    }
    // A report may already be posted or may still lie in the outbox folder, so both are joined
    // into one text. A file that is gone again by the time it is opened is skipped.
    QByteArray reportsAndOutbox()
    {
        QByteArray all;
        for (const auto& r : server().requestsTo("/api/app-log")) all += r.body;
        QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> outbox;
    std::unique_ptr<SharedLinksStore> store;
};

TEST_F(SharedLinksStoreTest, ListsEveryLinkAndRevokesOneThenAll)
{
    test::runTask(store->loadNow());
    ASSERT_EQ(store->links().size(), 3);
    EXPECT_EQ(server().requestsTo(kSharedLinksRoute).last().rawPathAndQuery, "/api/home/sessions/share?all=1");
    EXPECT_EQ(store->links()[0].heading(), "Speed up the image resizer · codex");
    EXPECT_TRUE(store->hasActiveLink());
    EXPECT_FALSE(store->loading());

    test::runTask(store->mutateNow(WorkspaceShareMutationRequest::revoke("demo-resizer-7f3a"), "revoke"));
    EXPECT_EQ(posts().last().body, R"({"action":"revoke","token":"demo-resizer-7f3a"})");
    EXPECT_EQ(store->notice(), "Link revoked.") << "the notice stays through its reload";
    EXPECT_EQ(store->links()[0].statusLabel(), "Revoked");
    // One GET from the first load and one from the reload after the revoke.
    EXPECT_EQ(gets(), 2);

    // The plain route is replaced to show that a reply without any fields is enough for a
    // mutation. The demo then revokes nothing, so the scripted list supplies the revoked state for
    // the reload.
    server().routeJson("POST", "/api/home/sessions/share", QJsonObject{});
    server().script("GET", kSharedLinksRoute,
                    SimResponse::json(QJsonObject{{"shares", QJsonArray{QJsonObject{{"token", "z"}, {"status", "revoked"}}}}}));
    test::runTask(store->mutateNow(WorkspaceShareMutationRequest::revokeAll(), "revoke all"));
    EXPECT_EQ(posts().last().body, R"({"action":"revokeAll"})");
    EXPECT_EQ(store->notice(), "All active links were revoked.") << "an empty object answers a mutation";
    EXPECT_FALSE(store->hasActiveLink());
    EXPECT_FALSE(store->error());
}

TEST_F(SharedLinksStoreTest, FailuresKeepTheListClearTheNoticeAndAreReportedWithoutTokens)
{
    test::runTask(store->loadNow());
    const QList<WorkspaceShareLink> before = store->links();

    // The mutation flag decides whether the answer is scripted for POST or GET, and action is the
    // word expected in the log line. The first row has a link with a token but no status, and that
    // one entry makes the whole list fail.
    const struct {
        const char* name;
        bool mutation;
        SimResponse answer;
        QString action;
    } cases[] = {
        {"list of the wrong shape", false, SimResponse::json(QJsonObject{{"shares", QJsonArray{QJsonObject{{"token", "a"}}}}}), "load"},
        {"list refused", false, SimResponse::error(500, "store down"), "load"},
        {"revoke refused", true, SimResponse::error(500, "The share store is busy. Try again."), "revoke"},
        {"revoke answered with a list", true, SimResponse::json(QJsonArray{}), "revoke"},
        {"revoke all refused", true, SimResponse::error(503, "later"), "revoke all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        // Each round first makes a revoke succeed, so that there is a notice to lose; otherwise
        // the later check for no notice would prove nothing.
        test::runTask(store->mutateNow(WorkspaceShareMutationRequest::revoke("demo-resizer-7f3a"), "revoke"));
        ASSERT_TRUE(store->notice()) << "a notice the failure clears";
        // Scripted after the successful revoke, which would otherwise use up the answer with its
        // own POST or reload.
        server().script(c.mutation ? "POST" : "GET", kSharedLinksRoute, c.answer);
        // Counted after that revoke's reload, so any further GET would come from the failing call.
        const int getsBefore = gets();
        if (!c.mutation) test::runTask(store->loadNow());
        else if (c.action == "revoke all") test::runTask(store->mutateNow(WorkspaceShareMutationRequest::revokeAll(), c.action));
        else test::runTask(store->mutateNow(WorkspaceShareMutationRequest::revoke("secret-token-42"), c.action));
        ASSERT_TRUE(store->error());
        EXPECT_FALSE(store->notice());
        EXPECT_FALSE(store->loading());
        EXPECT_EQ(store->links().size(), before.size()) << "the list stays";
        if (c.mutation) {
            EXPECT_EQ(gets(), getsBefore) << "a failed mutation does not reload";
        }
        EXPECT_TRUE(log.contains("Shared links " + c.action + " failed: " + *store->error())) << log.lines().join("\n").toStdString();
        EXPECT_FALSE(log.lines().join("\n").contains("secret-token-42"));
        // Leaves no scripted answer behind for the next row's successful revoke.
        server().clearScripts();
    }
    // Reports leave the store on their own time, so the test waits for the first one before it
    // searches for the token. The token was sent in the body of a share request, which this search
    // does not include.
    ASSERT_TRUE(test::waitUntil([&] { return reportsAndOutbox().contains("settings_shared_links_error"); }));
    EXPECT_FALSE(reportsAndOutbox().contains("secret-token-42"));
}

TEST_F(SharedLinksStoreTest, ARevokeWhoseReloadFailsEndsWithTheReloadsError)
{
    test::runTask(store->loadNow());
    // Fails the reload alone: the POST still reaches the demo and succeeds, yet the user ends up
    // with the list's error and not with "Link revoked."
    server().script("GET", kSharedLinksRoute, SimResponse::error(500, "store down"));
    test::runTask(store->mutateNow(WorkspaceShareMutationRequest::revoke("demo-resizer-7f3a"), "revoke"));
    EXPECT_FALSE(store->notice());
    EXPECT_EQ(store->error(), "store down");
}

TEST_F(SharedLinksStoreTest, TheNewestStartedLoadWinsAndLoadingEndsWithTheLast)
{
    QList<homesim::HomeServer::Responder> held;
    server().heldRoute("GET", kSharedLinksRoute,
                       [&held](const homesim::SimRequest&, homesim::HomeServer::Responder respond) { held << respond; });
    // heldRoute yields to a plain route of the same path: take the demo's GET away.
    server().route("GET", kSharedLinksRoute, {});
    const auto answer = [](const char* token) {
        return SimResponse::json(QJsonObject{{"shares", QJsonArray{QJsonObject{{"token", token}, {"status", "active"}}}}});
    };
    store->load();
    store->load();
    // Both requests must be held before either is answered, so that the loads really overlap;
    // held[0] belongs to the first one started.
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 2; }));
    held[1](answer("newer"));
    ASSERT_TRUE(test::waitUntil([&] { return !store->links().isEmpty(); }));
    EXPECT_TRUE(store->loading()) << "the older load still runs";
    held[0](answer("older"));
    // Loading ends when the older load has dealt with its answer, so the list read after this has
    // had its chance to be overwritten.
    ASSERT_TRUE(test::waitUntil([&] { return !store->loading(); }));
    ASSERT_EQ(store->links().size(), 1);
    EXPECT_EQ(store->links()[0].token, "newer");
}

} // namespace
