/*
 * Exercises the store that keeps the last fetched machine rows, derives an ordered list from them
 * and passes them on to the process-wide list read through MachineRegistrySnapshot. Rows come in
 * by seeding, by a refresh or, when none were fetched, from the health list, and a connection
 * change edits them in place. Refreshes run either against a scripted fetch, whose answers a test
 * releases in the order it wants, or against a simulated server. As the published list is shared
 * by the whole process, some tests plant a "sentinel" row first, to tell whether a step published
 * or not.
 */
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineNotifications.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"

#include "MachineClientTest.h"
#include "TolvaneKit/models/machines/HealthResponse.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <deque>
#include <memory>

using namespace tolvane;
namespace Snapshot = MachineRegistrySnapshot;

namespace {

// Rows left at sort order 0 tie, and the store then orders them by name.
MachineRow machine(const QString& key, const QString& name, qint64 sortOrder = 0, MachineOS os = MachineOS::linux)
{
    return MachineRow(MachineID(key), name, std::nullopt, os, QString(), sortOrder, false, false);
}

// Reduces rows to their keys in list order, so one comparison covers both membership and order but
// none of the other fields.
QList<QString> keys(const QList<MachineRow>& rows)
{
    QList<QString> out;
    for (const MachineRow& r : rows) out.append(r.id.rawValue);
    return out;
}

QList<QString> keys(const QList<MachineID>& ids)
{
    QList<QString> out;
    for (const MachineID& id : ids) out.append(id.rawValue);
    return out;
}

/// A fetch whose answers the test hands out one by one, in any order.
class ScriptedFetch {
public:
    // The outcome of one fetch call. Either the answer or the error has to be set before the waker
    // is woken: an error wins over an answer, and with neither the coroutine would read an empty
    // optional.
    struct Pending {
        Waker waker;
        std::optional<MachineRegistryResponse> answer;
        std::exception_ptr error;
    };

    // The returned function keeps a pointer to this object, so the object has to outlive the
    // store's use of it. The tests declare it before the store, which destroys it after.
    MachineRegistryStore::Fetch fetch()
    {
        // The token is ignored, so cancelling does not end the wait; a test still has to answer or
        // fail the call.
        return [this](CancellationToken) -> QCoro::Task<MachineRegistryResponse> {
            // Shared between the queue and the suspended coroutine, so it lives as long as either
            // needs it.
            auto pending = std::make_shared<Pending>();
            // The position in the queue is the number of the call, starting at 0. Entries are
            // never removed, so the numbers hold for the whole test.
            m_pending.push_back(pending);
            co_await pending->waker.wait();
            if (pending->error) std::rethrow_exception(pending->error);
            co_return *pending->answer;
        };
    }

    // Counts every fetch made so far, those already answered included.
    int pendingCount() const { return int(m_pending.size()); }
    void answer(int index, QList<MachineRow> rows)
    {
        // at() throws when no fetch with this number has been made yet.
        auto p = m_pending.at(index);
        // The result is stored before the wake, as the coroutine reads it as soon as it resumes.
        p->answer = MachineRegistryResponse{true, std::move(rows)};
        p->waker.wake();
    }
    void fail(int index, std::exception_ptr error)
    {
        auto p = m_pending.at(index);
        p->error = std::move(error);
        p->waker.wake();
    }

private:
    std::deque<std::shared_ptr<Pending>> m_pending;
};

// For stores that should not fetch: an unexpected refresh meets an error instead of waiting for an
// answer.
MachineRegistryStore::Fetch unused()
{
    return [](CancellationToken) -> QCoro::Task<MachineRegistryResponse> {
        throw std::logic_error("not fetched in this test");
        // Never reached, but a co_return in the body is what makes the lambda a coroutine, so the
        // exception ends up in the task and not in the caller.
        co_return MachineRegistryResponse{};
    };
}

} // namespace

TEST(MachineRegistryStore, EmptyStoreShowsTheBuiltInServerAlone)
{
    // Marks the shared list: if the constructor published, the sentinel would be gone at the last
    // check.
    Snapshot::publish({machine("sentinel", "Sentinel")}, false);
    MachineRegistryStore store(unused());
    EXPECT_EQ(store.rows(), QList<MachineRow>{Snapshot::builtinServerRow()});
    EXPECT_EQ(store.name(MachineID::server()), "Server");
    EXPECT_EQ(store.symbol(MachineID::server()), "server.rack");
    EXPECT_EQ(store.symbol(MachineID("nobody")), "desktopcomputer");
    EXPECT_EQ(store.name(MachineID("nobody")), "nobody");
    // A new store publishes nothing.
    EXPECT_EQ(keys(Snapshot::allRows()), QList<QString>{"sentinel"});
}

TEST(MachineRegistryStore, OrdersServerFirstThenSortOrderThenNameIgnoringCase)
{
    MachineRegistryStore store(unused());
    // The server leads in spite of its sort order of 5, then C with 0. A and B tie on 1 and go by
    // name, Alpha before beta.
    store.seed({machine("B", "beta", 1), machine("A", "Alpha", 1), machine("server", "Home", 5), machine("C", "Zeta", 0)});
    EXPECT_EQ(keys(store.rows()), (QList<QString>{"server", "C", "A", "B"}));
    EXPECT_EQ(store.name(MachineID::server()), "Home"); // the server's own row stays as sent

    // The three spellings of "studio" are equal when case is ignored, so they keep the order they
    // were sent in: x2, x1, x3. A comparison by case would put "STUDIO" first.
    store.seed({machine("x2", "studio", 1), machine("x1", "Studio", 1), machine("x3", "STUDIO", 1), machine("x0", "lab", 1)});
    EXPECT_EQ(keys(store.rows()), (QList<QString>{"server", "x0", "x2", "x1", "x3"}));
    EXPECT_TRUE(store.rows().first().builtin); // no server row sent: the built-in one goes in front
}

TEST(MachineRegistryStore, WithoutFetchedRowsTheHealthListGivesTheRows)
{
    MachineRegistryStore store(unused());
    store.applyHealth({MachineHealth{"k1", "Studio PC", true, 20, std::nullopt},
                       MachineHealth{"k2", "Lab", false, std::nullopt, QStringLiteral("timed out")}});
    const QList<MachineRow> rows = store.rows();
    ASSERT_EQ(keys(rows), (QList<QString>{"server", "k2", "k1"})); // ordered by name: Lab, Studio PC
    const MachineRow& k1 = rows[2];
    EXPECT_EQ(k1.name, "Studio PC");
    EXPECT_EQ(k1.shortName, "Studio PC");
    EXPECT_EQ(k1.os, MachineOS::unknown);
    EXPECT_EQ(k1.icon, "");
    // The health values are not copied into the derived row. isOnline() and latencyMs() look them
    // up in the health list when the row has none.
    EXPECT_EQ(k1.online, std::nullopt);
    EXPECT_EQ(store.isOnline(MachineID("k1")), true);
    EXPECT_EQ(store.latencyMs(MachineID("k1")), 20);
    EXPECT_EQ(store.errorText(MachineID("k2")), "timed out");
    EXPECT_EQ(store.latencyMs(MachineID("k2")), std::nullopt);
    EXPECT_EQ(store.isOnline(MachineID("k9")), std::nullopt);

    // A row's own values come first; the health list fills what it lacks.
    MachineRow own = machine("k1", "Studio");
    own.latencyMs = 5;
    store.seed({own});
    EXPECT_EQ(keys(store.rows()), (QList<QString>{"server", "k1"}));
    // The row's own 5 wins over the 20 from the health list, while its missing online value is
    // filled from there.
    EXPECT_EQ(store.latencyMs(MachineID("k1")), 5);
    EXPECT_EQ(store.isOnline(MachineID("k1")), true);
    // A later health list replaces the values of the earlier one.
    store.applyHealth({MachineHealth{"k1", "Studio", false, 9, std::nullopt}});
    EXPECT_EQ(store.isOnline(MachineID("k1")), false);
}

TEST(MachineRegistryStore, DerivedListsDropPendingServerUnpolledAndDisconnectedRows)
{
    MachineRegistryStore store(unused());
    MachineRow pending = machine("p", "P", 1);
    pending.state = QStringLiteral("pending");
    MachineRow removed = machine("r", "R", 1);
    removed.state = QStringLiteral("removed");
    MachineRow noSessions = machine("t", "T", 1);
    noSessions.capabilities = QSet<QString>{QStringLiteral("terminal")};
    MachineRow emptyCaps = machine("e", "E", 1);
    // An empty set differs from capabilities left as constructed: K below is polled, E is not.
    emptyCaps.capabilities = QSet<QString>{};
    MachineRow off = machine("d", "D", 1);
    off.disconnected = true;
    store.seed({pending, removed, noSessions, emptyCaps, off, machine("k", "K", 1)});

    // Being disconnected does not make a row unready, so D stays while P and R drop out. The
    // built-in server is there although it was not seeded.
    EXPECT_EQ(keys(store.readyRows()), (QList<QString>{"server", "d", "e", "k", "t"}));
    // Only the server is left out here; pending and removed machines stay. All sort orders are 1,
    // so the names decide.
    EXPECT_EQ(keys(store.homeRows()), (QList<QString>{"d", "e", "k", "p", "r", "t"}));
    // Narrows the list to ready machines and drops E and T because of their capabilities; the
    // active variant then drops D as well.
    EXPECT_EQ(keys(store.polledHomeRows()), (QList<QString>{"d", "k"}));
    EXPECT_EQ(keys(store.activePolledHomeRows()), (QList<QString>{"k"}));
    EXPECT_TRUE(store.isDisconnected(MachineID("d")));
    EXPECT_FALSE(store.isDisconnected(MachineID("nobody")));
    // k is already among the ready rows and is not repeated, whereas k2 has no row and is added at
    // the end.
    EXPECT_EQ(keys(store.locations({MachineID("k2"), MachineID("k")})),
              (QList<QString>{"server", "d", "e", "k", "t", "k2"}));
    EXPECT_EQ(store.firstRow(MachineOS::linux)->id, MachineID::server());
    EXPECT_EQ(store.firstRow(MachineOS::windows), std::nullopt);
}

TEST(MachineRegistryStore, ConnectionChangesEditTheRowAndPublishAtOnce)
{
    MachineRegistryStore store(unused());
    MachineRow k1 = machine("k1", "Studio");
    // Set so that the disconnect has an online value to clear.
    k1.online = true;
    store.seed({k1});
    QSignalSpy rowsChanged(&store, &MachineRegistryStore::fetchedRowsChanged);

    store.updateConnection("k1", true, QStringLiteral("2024-06-01T08:00:00Z"));
    // The three are the flag from false to true, the time from empty to set, and online from true
    // to empty.
    EXPECT_EQ(rowsChanged.count(), 3); // each field is its own change
    MachineRow row = *store.row(MachineID("k1"));
    EXPECT_TRUE(row.disconnected);
    EXPECT_EQ(row.disconnectedAt, "2024-06-01T08:00:00Z");
    EXPECT_EQ(row.online, std::nullopt);
    EXPECT_TRUE(Snapshot::isDisconnected(MachineID("k1")));

    store.seed({k1}); // online again in the kept list
    // Unlike disconnecting, connecting leaves the online value as it is.
    store.updateConnection("k1", false, std::nullopt);
    row = *store.row(MachineID("k1"));
    EXPECT_FALSE(row.disconnected);
    EXPECT_EQ(row.disconnectedAt, std::nullopt);
    EXPECT_EQ(row.online, true);
    EXPECT_FALSE(Snapshot::isDisconnected(MachineID("k1")));

    // Unknown keys only publish; "server" does nothing at all.
    Snapshot::publish({machine("sentinel", "S")}, false);
    // Returns before the publish, which is why the sentinel survives.
    store.updateConnection("server", true, QStringLiteral("t"));
    EXPECT_EQ(keys(Snapshot::allRows()), QList<QString>{"sentinel"});
    rowsChanged.clear();
    store.updateConnection("nobody", true, std::nullopt);
    EXPECT_EQ(rowsChanged.count(), 0);
    // The sentinel has been replaced by the store's whole list with the built-in server in front,
    // not just by the key that was named.
    EXPECT_EQ(keys(Snapshot::allRows()), (QList<QString>{"server", "k1"}));
}

// The derived rows are kept between reads; a change says which rows it
// touched: one machine edited in place is a row range, a machine added,
// removed or moved is a reset, and nothing is announced when nothing changed.
TEST(MachineRegistryStore, KeptRowsAnnounceWhichRowsChanged)
{
    MachineRegistryStore store(unused());
    QSignalSpy ranges(&store, &MachineRegistryStore::rowsChanged);
    QSignalSpy resets(&store, &MachineRegistryStore::rowsReset);
    store.seed({machine("k1", "Alpha", 1), machine("k2", "Beta", 2)});
    EXPECT_EQ(keys(store.rows()), (QList<QString>{"server", "k1", "k2"}));
    // The seed and the read after it account for one reset between them.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(&store.rows(), &store.rows()); // the same kept list, not a new one per read

    store.updateConnection("k2", true, std::nullopt);
    // The server is at 0 and k1 at 1, so k2 is at 2, and the range names its first and last row
    // inclusively. One edit may announce the same range several times, hence no exact count.
    ASSERT_GE(ranges.count(), 1);
    for (const auto& args : ranges) {
        EXPECT_EQ(args.at(0).toLongLong(), 2);
        EXPECT_EQ(args.at(1).toLongLong(), 2);
    }
    EXPECT_TRUE(store.isDisconnected(MachineID("k2")));
    EXPECT_EQ(resets.count(), 1);

    ranges.clear();
    store.seed({machine("k1", "Alpha", 1), machine("k2", "Beta", 2)}); // k2 connected again, k1 as it was
    // A seed swaps the list in one step, so k2 is announced once however many of its fields
    // differ.
    EXPECT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges.first().at(0).toLongLong(), 2);
    store.seed({machine("k1", "Alpha", 1), machine("k2", "Beta", 2)});
    EXPECT_EQ(ranges.count(), 1); // unchanged: nothing announced

    // Sort order 0 now puts k2 ahead of k1. A move changes which machine sits at which index, so
    // it cannot be told as a range of edited rows.
    store.seed({machine("k2", "Beta", 0), machine("k1", "Alpha", 1)}); // reordered
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(keys(store.rows()), (QList<QString>{"server", "k2", "k1"}));
    // Lookups by key have to follow the new positions after the move.
    EXPECT_EQ(store.name(MachineID("k1")), "Alpha");
    EXPECT_EQ(store.row(MachineID("k2"))->sortOrder, 0);
    store.seed({machine("k1", "Alpha", 1)});
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(store.row(MachineID("k2")), std::nullopt);
    EXPECT_EQ(store.name(MachineID("k2")), "k2");
}

TEST(MachineRegistryStore, SeededConstructorPublishesTheRowsUnchanged)
{
    // The given rows are published as they are, in the order k2, k1 and without a server row. Only
    // the store's own list sorts them, Ann before Zed, and puts the server in front.
    const MachineRegistryStore store(unused(), {machine("k2", "Zed"), machine("k1", "Ann")}, {});
    EXPECT_EQ(keys(Snapshot::allRows()), (QList<QString>{"k2", "k1"}));
    EXPECT_EQ(Snapshot::row(MachineID::server()), std::nullopt);
    EXPECT_EQ(keys(store.rows()), (QList<QString>{"server", "k1", "k2"}));
}

TEST(MachineRegistryStore, RefreshAppliesAnswersAndKeepsRowsOnFailure)
{
    ScriptedFetch server;
    MachineRegistryStore store(server.fetch());
    QSignalSpy rowsChanged(&store, &MachineRegistryStore::fetchedRowsChanged);
    QSignalSpy errorChanged(&store, &MachineRegistryStore::errorChanged);

    auto first = store.refresh();
    // The entry is already there although no event loop has run: refresh() gets as far as the
    // fetch before it hands back its task.
    server.answer(0, {machine("k1", "Studio")});
    test::runTask(std::move(first));
    EXPECT_EQ(keys(store.fetchedRows()), QList<QString>{"k1"});
    EXPECT_EQ(keys(Snapshot::allRows()), (QList<QString>{"server", "k1"}));
    EXPECT_TRUE(Snapshot::loaded());
    EXPECT_EQ(rowsChanged.count(), 1);

    auto failing = store.refresh();
    server.fail(1, std::make_exception_ptr(APIError::serverRestarting()));
    test::runTask(std::move(failing));
    EXPECT_EQ(store.error(), "Tolvane is not answering. Your last view is kept.");
    // A failure sets the error text only; both the kept rows and the published list stay as the
    // last good answer left them.
    EXPECT_EQ(keys(store.fetchedRows()), QList<QString>{"k1"});
    EXPECT_EQ(keys(Snapshot::allRows()), (QList<QString>{"server", "k1"}));

    // The same failure text again changes nothing.
    auto again = store.refresh();
    server.fail(2, std::make_exception_ptr(APIError::serverRestarting()));
    test::runTask(std::move(again));
    EXPECT_EQ(errorChanged.count(), 1);

    // An equal list is no change, but still a server publish; the error clears.
    Snapshot::publish({machine("sentinel", "S")}, false);
    auto equal = store.refresh();
    server.answer(3, {machine("k1", "Studio")});
    test::runTask(std::move(equal));
    // Still the one change from the first refresh, while the vanished sentinel shows that the
    // equal list was published again.
    EXPECT_EQ(rowsChanged.count(), 1);
    EXPECT_EQ(store.error(), std::nullopt);
    EXPECT_EQ(keys(Snapshot::allRows()), (QList<QString>{"server", "k1"}));
}

TEST(MachineRegistryStore, CancelledRefreshesLeaveTheErrorAlone)
{
    ScriptedFetch server;
    MachineRegistryStore store(server.fetch());
    auto cancelledRequest = store.refresh();
    // Here the error itself says that the request was cancelled, and no token is involved.
    server.fail(0, std::make_exception_ptr(APIError::cancelled()));
    test::runTask(std::move(cancelledRequest));
    EXPECT_EQ(store.error(), std::nullopt);

    CancellationToken token;
    auto cancelledTask = store.refresh(token);
    token.cancel();
    // An ordinary time-out arrives after the token was cancelled, so only the token tells that the
    // refresh was given up. The failure is still needed to end the scripted wait.
    server.fail(1, std::make_exception_ptr(APIError::transport(QStringLiteral("The request timed out."))));
    test::runTask(std::move(cancelledTask));
    EXPECT_EQ(store.error(), std::nullopt);
}

TEST(MachineRegistryStore, AnOlderAnswerNeverOverwritesANewerOne)
{
    ScriptedFetch server;
    MachineRegistryStore store(server.fetch());
    auto older = store.refresh();
    auto newer = store.refresh();
    // The second refresh neither joins the first nor waits for it, so two fetches are open at
    // once.
    ASSERT_EQ(server.pendingCount(), 2);
    server.answer(1, {machine("new", "Newer")});
    test::runTask(std::move(newer));
    // The overtaken answer arrives last and has to be dropped for the store and for the published
    // list alike.
    server.answer(0, {machine("old", "Older")});
    test::runTask(std::move(older));
    EXPECT_EQ(keys(store.fetchedRows()), QList<QString>{"new"});
    EXPECT_EQ(keys(Snapshot::allRows()), (QList<QString>{"server", "new"}));

    // A late failure of an older refresh does not set an error either.
    auto olderFailing = store.refresh();
    auto newerOk = store.refresh();
    // The numbering goes on within the test: 2 is the older call of this pair and 3 the newer.
    server.answer(3, {machine("new2", "Newest")});
    test::runTask(std::move(newerOk));
    server.fail(2, std::make_exception_ptr(APIError::serverRestarting()));
    test::runTask(std::move(olderFailing));
    EXPECT_EQ(store.error(), std::nullopt);
    EXPECT_EQ(keys(store.fetchedRows()), QList<QString>{"new2"});
}

namespace {

class MachineRegistryServerTest : public test::MachineClientTest {
protected:
    void SetUp() override
    {
        // The base has to be set up first, because the store is built on its client.
        MachineClientTest::SetUp();
        store = std::make_unique<MachineRegistryStore>(client());
    }
    void TearDown() override
    {
        // The store goes before the base tears down what it was built on.
        store.reset();
        MachineClientTest::TearDown();
    }

    std::unique_ptr<MachineRegistryStore> store;
};

} // namespace

TEST_F(MachineRegistryServerTest, FetchedListIsOrderedAndKeptWhenTheServerStopsAnswering)
{
    // The entry without an id is dropped, though its sort order of -5 would put it ahead of the
    // others with a key. k0 is pending, to tell the store's list from the published order.
    server().routeJson("GET", "/api/home/machines", QJsonObject{{"ok", true}, {"machines", QJsonArray{
        QJsonObject{{"id", "k2"}, {"name", "beta"}, {"sortOrder", 1}, {"os", "linux"}},
        QJsonObject{{"name", "No key"}, {"sortOrder", -5}},
        QJsonObject{{"id", "k1"}, {"name", "Alpha"}, {"sortOrder", 1}, {"os", "darwin"}},
        QJsonObject{{"id", "server"}, {"name", "Home"}, {"sortOrder", 9}},
        QJsonObject{{"id", "k0"}, {"name", "zulu"}, {"sortOrder", 0}, {"state", "pending"}}}}});
    test::runTask(store->refresh());
    // k0 comes first with 0; k1 and k2 tie on 1 and go by name, ignoring case. fetchedRows() keeps
    // the order of the answer instead.
    EXPECT_EQ(keys(store->rows()), (QList<QString>{"server", "k0", "k1", "k2"}));
    EXPECT_EQ(keys(store->fetchedRows()), (QList<QString>{"k2", "k1", "server", "k0"}));
    EXPECT_EQ(store->error(), std::nullopt);
    EXPECT_TRUE(Snapshot::loaded());
    // k0 is kept as a row but, being pending, has no place in this order.
    EXPECT_EQ(keys(Snapshot::orderedIDs()), (QList<QString>{"server", "k1", "k2"}));
    EXPECT_EQ(MachineID("k1").displayName(), "Alpha");
    EXPECT_EQ(MachineID::server().displayName(), "Home");
    ASSERT_EQ(server().requestsTo("/api/home/machines").size(), 1);
    EXPECT_EQ(server().requestsTo("/api/home/machines").first().method, "GET");
    EXPECT_EQ(server().requestsTo("/api/home/machines").first().header("Cookie"), "cli_session=machines-test");

    // Applies to the next request only; after it the route set up above answers again, which lets
    // the last refresh clear the error.
    server().script("GET", "/api/home/machines", homesim::SimResponse::empty(503));
    test::runTask(store->refresh());
    EXPECT_EQ(store->error(), "Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(keys(store->rows()), (QList<QString>{"server", "k0", "k1", "k2"}));
    EXPECT_EQ(keys(Snapshot::orderedIDs()), (QList<QString>{"server", "k1", "k2"}));

    test::runTask(store->refresh());
    EXPECT_EQ(store->error(), std::nullopt);
}

TEST_F(MachineRegistryServerTest, WithoutMachinesTheHealthAnswerNamesThem)
{
    // An empty list is a successful answer, and it lets the health list stand in for the rows.
    server().routeJson("GET", "/api/home/machines", QJsonObject{{"ok", true}, {"machines", QJsonArray{}}});
    server().routeJson("GET", "/api/home/health", QJsonObject{{"ok", true}, {"machines", QJsonArray{
        QJsonObject{{"machine", "k1"}, {"label", "Studio PC"}, {"online", true}, {"ms", 42}},
        QJsonObject{{"machine", "k2"}, {"online", false}},
        QJsonObject{{"machine", "k3"}, {"label", "Attic"}, {"online", false}, {"error", "No route to host."}}}}});
    test::runTask(store->refresh());
    const Endpoint healthRoute = Endpoint::homeHealth();
    const HealthResponse health = test::runTask(client().get<HealthResponse>(healthRoute));
    // The test fetches the health answer itself and hands it over; refresh() above was given the
    // machine list only.
    store->applyHealth(health.machines);

    const QList<MachineRow> rows = store->rows();
    // Attic sorts before Studio PC, so k3 comes before k1.
    ASSERT_EQ(keys(rows), (QList<QString>{"server", "k3", "k1"}));
    EXPECT_TRUE(rows[0].builtin);
    EXPECT_EQ(rows[2].name, "Studio PC");
    EXPECT_EQ(rows[2].os, MachineOS::unknown);
    EXPECT_EQ(store->isOnline(MachineID("k1")), true);
    EXPECT_EQ(store->latencyMs(MachineID("k1")), 42);
    EXPECT_EQ(store->errorText(MachineID("k3")), "No route to host.");
    EXPECT_EQ(store->isOnline(MachineID("k2")), std::nullopt); // its health entry had no label and was dropped
}

TEST(MachineRegistryStore, ConnectionChangeAnnouncementsReachObservingStores)
{
    MachineRegistryStore store(unused());
    store.seed({machine("k1", "Studio")});
    // Naming the store as context ends the connection when the store is destroyed, so the shared
    // notifier cannot call into it from a later test.
    QObject::connect(&MachineNotifications::shared(), &MachineNotifications::machineConnectionChanged, &store,
                     [&store](const MachineConnectionState& state) {
                         store.updateConnection(state.key, state.disconnected, state.disconnectedAt);
                     });
    // No event loop runs before the checks, so the announcement has to reach the store within this
    // call, as a Qt connection inside one thread does.
    MachineNotifications::shared().postMachineConnectionChanged({"k1", true, QStringLiteral("t")});
    EXPECT_TRUE(store.isDisconnected(MachineID("k1")));
    EXPECT_TRUE(Snapshot::isDisconnected(MachineID("k1")));
}
