// The rail's session list against the stand-in server: conditional loads with
// the entity tag, forced loads, overlapping loads, the glow, the snapshot and
// the saved-list paint, the 30-second loop, session notices, pinned-order
// saves, organisation actions and deleting a session.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"

#include "support/CookieAuth.h"
#include "support/DemoFleetTest.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

namespace tolvane {
namespace {

// Runs the rail's session store against the test server's demo fleet and checks its rows, tags,
// pins, notices and error texts. A load reads two routes, the session search and the organisation,
// and each may fail without holding back the other. Tests script a reply for one request, call the
// store, then look at its state and at the requests the server recorded; after a scripted reply is
// used, the demo fleet answers again. Time comes from a manual clock, so glows, snapshots and the
// reload loop move only when a test advances it, while reply delays run in real time.
const QString kSearchPath = QStringLiteral("/api/home/session-search");
const QString kOrganizationPath = QStringLiteral("/api/home/session-organization");

/// Identities from "machine|cli|id" keys.
QList<SessionTagIdentity> pins(const QStringList& keys)
{
    QList<SessionTagIdentity> out;
    for (const QString& key : keys) {
        // A key needs all three parts, because the reads by position below have no fallback for a
        // shorter one.
        const QStringList parts = key.split('|');
        out.append(SessionTagIdentity{parts.at(0), parts.at(1), parts.at(2)});
    }
    return out;
}

// Holds what a store depends on outside the store itself, so a test can replace the store and keep
// the clock, the disk copy, the title book and the notification hub.
class FleetSidebarStoreTest : public test::DemoFleetTest {
protected:
    void SetUp() override
    {
        test::DemoFleetTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        clock.setNow(QDateTime::fromSecsSinceEpoch(1797000000, QTimeZone::utc()));
        instantLoad = InstantLoadStore::create(folder.path());
        store = makeStore();
    }

    // Builds a store on the fixture's shared parts. A second store made this way finds the
    // snapshot the first one saved, since both use the same InstantLoadStore.
    std::unique_ptr<FleetSidebarStore> makeStore()
    {
        FleetSidebarStore::Parts parts;
        // Takes the text after the first "=", so "name=abc" gives "abc". Without a "=" indexOf
        // returns -1 and the whole text is kept.
        const QString value = QString::fromUtf8(cookie.mid(cookie.indexOf('=') + 1));
        const QUrl base = baseUrl();
        // Captures copies of the address and the cookie value, so making a client does not depend
        // on the fixture.
        parts.makeClient = [base, value] {
            return APIClient(base, std::make_shared<test::CookieAuth>(value), nullptr, nullptr, false);
        };
        parts.clock = &clock;
        parts.instantLoad = instantLoad;
        parts.titles = &titles;
        parts.notifications = &hub;
        parts.onLoadStarted = [this] { ++loadsStarted; };
        return std::make_unique<FleetSidebarStore>(std::move(parts));
    }

    // Returns once the load has finished, so the lines after it see the settled state.
    void load(bool force = false) { test::runTask(store->loadSearch(force)); }

    // The const_cast lets this const method reach the server's recorded requests.
    QList<homesim::SimRequest> searches() const { return const_cast<FleetSidebarStoreTest*>(this)->server().requestsTo(kSearchPath); }

    static QStringList keys(const QList<FleetSearchSession>& rows)
    {
        QStringList out;
        for (const FleetSearchSession& row : rows) out.append(row.id());
        return out;
    }

    // Returns a copy, which stays valid when a later load replaces the store's rows. A key that is
    // not listed gives nullopt, so tests that dereference the result rely on the demo fleet
    // holding that row.
    std::optional<FleetSearchSession> row(const QString& key) const
    {
        for (const FleetSearchSession& r : store->searchRows())
            if (r.id() == key) return r;
        return std::nullopt;
    }

    static QJsonObject searchBody(const QJsonArray& sessions)
    {
        return QJsonObject{{"ok", true}, {"sessions", sessions}, {"errors", QJsonObject{}}};
    }

    // The live flag is the part tests flip to make a row count as changed between two loads; the
    // title follows from the id and stays the same.
    static QJsonObject searchRow(const QString& machine, const QString& cli, const QString& id, bool live)
    {
        return QJsonObject{{"machine", machine}, {"machineName", machine}, {"cli", cli},     {"cliName", cli},
                           {"id", id},           {"title", "Row " + id},   {"live", live},   {"resumable", true},
                           {"local", false},     {"attached", false},      {"cwd", "/tmp"}};
    }

    QTemporaryDir folder;
    ManualClock clock;
    std::shared_ptr<InstantLoadStore> instantLoad;
    SessionTitleBook titles;
    NotificationHub hub;
    int loadsStarted = 0;
    // Declared last so that it is destroyed first: it holds plain pointers to the clock, the title
    // book and the hub above.
    std::unique_ptr<FleetSidebarStore> store;
};

TEST_F(FleetSidebarStoreTest, ConditionalReloadsSendTheLastTagAndA304ChangesNothing)
{
    load();
    ASSERT_EQ(searches().size(), 1);
    // Nothing is held yet, so there is no tag to send and the server has to answer in full.
    EXPECT_FALSE(searches().at(0).hasHeader("if-none-match"));
    EXPECT_FALSE(store->searchRows().isEmpty());
    ASSERT_TRUE(store->listETag().has_value());
    EXPECT_EQ(store->pinnedSessionOrder().first(), "server|claude|s-api-rate");
    EXPECT_TRUE(titles.title("server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11").has_value());
    EXPECT_EQ(loadsStarted, 1);
    EXPECT_FALSE(store->searchLoading());

    // The spies are attached after the first load, so they count only what the second one emits.
    QSignalSpy rowsChanged(store.get(), &FleetSidebarStore::searchRowsChanged);
    QSignalSpy entriesChanged(store.get(), &FleetSidebarStore::organizationEntriesChanged);
    QSignalSpy glow(store.get(), &FleetSidebarStore::changedRowsChanged);
    const auto rowsBefore = store->searchRows();
    load();
    ASSERT_EQ(searches().size(), 2);
    // The tag sent must be the one the first answer gave, which is still held because the second
    // answer changed nothing.
    EXPECT_EQ(QString::fromUtf8(searches().at(1).header("if-none-match")), *store->listETag());
    EXPECT_EQ(rowsChanged.count(), 0);
    EXPECT_EQ(entriesChanged.count(), 0);
    EXPECT_EQ(glow.count(), 0);
    EXPECT_EQ(store->searchRows(), rowsBefore);
    EXPECT_FALSE(store->searchFailure().has_value());
}

TEST_F(FleetSidebarStoreTest, ForcedLoadAsksForRefreshWithoutATag)
{
    load();
    ASSERT_TRUE(store->listETag().has_value());
    load(true);
    const homesim::SimRequest forced = searches().last();
    EXPECT_EQ(forced.queryValue("refresh"), "1");
    // A request with a tag could be answered with 304 and no rows, so a forced load leaves the tag
    // out.
    EXPECT_FALSE(forced.hasHeader("if-none-match"));
    EXPECT_TRUE(store->listETag().has_value());

    // An answer without an entity tag clears it; the next load then sends none.
    server().script("GET", kSearchPath, homesim::SimResponse::json(searchBody({searchRow("server", "codex", "a", true)})));
    load();
    EXPECT_FALSE(store->listETag().has_value());
    load();
    EXPECT_FALSE(searches().last().hasHeader("if-none-match"));
}

// The search reply is bad in each case while the organisation reply is good and empty. Rows and
// tag must survive, and the pins must still be cleared.
TEST_F(FleetSidebarStoreTest, FailedOrMalformedSearchKeepsTheRowsAndTheOrganisationStillApplies)
{
    load();
    const auto rows = store->searchRows();
    const auto tag = store->listETag();

    struct Case {
        const char* name;
        homesim::SimResponse answer;
    };
    const QList<Case> cases{
        {"server error", homesim::SimResponse::json(QJsonObject{{"error", "boom"}}, 500)},
        {"not JSON", homesim::SimResponse::text("<html>nope</html>")},
        {"wrong shape", homesim::SimResponse::json(QJsonObject{{"ok", true}, {"sessions", 3}})},
    };
    for (const Case& c : cases) {
        // Both replies are scripted before the one load that uses them up.
        server().script("GET", kSearchPath, c.answer);
        server().script("GET", kOrganizationPath,
                        homesim::SimResponse::json(QJsonObject{{"ok", true}, {"entries", QJsonArray{}}}));
        load();
        EXPECT_EQ(store->searchRows(), rows) << c.name;
        EXPECT_EQ(store->listETag(), tag) << c.name;
        // The failure is recorded beside the old rows, so the rail can keep showing them.
        EXPECT_TRUE(store->searchFailure().has_value()) << c.name;
        EXPECT_TRUE(store->organizationEntries().isEmpty()) << c.name;
        EXPECT_TRUE(store->pinnedSessionOrder().isEmpty()) << c.name;
        load(); // the real organisation comes back
    }
    // The load at the end of the last round succeeded, and that clears the failure.
    EXPECT_FALSE(store->searchFailure().has_value());
}

TEST_F(FleetSidebarStoreTest, OrganisationRefusalIsAnOrganisationErrorWhileTheSearchApplies)
{
    server().script("GET", kOrganizationPath, homesim::SimResponse::json(QJsonObject{{"ok", false}}));
    load();
    EXPECT_FALSE(store->searchRows().isEmpty());
    // The body gives no reason, so the message is the fixed text together with the status, 200.
    EXPECT_EQ(store->organizationError(), "fleet API 200: Invalid organization response");
    EXPECT_TRUE(store->organizationEntries().isEmpty());
    load();
    EXPECT_FALSE(store->organizationError().has_value());
    EXPECT_FALSE(store->organizationEntries().isEmpty());
}

TEST_F(FleetSidebarStoreTest, OverlappingLoadsNeverLetTheOlderAnswerWin)
{
    // The first load's answer is slow and older; the second answers at once.
    server().script("GET", kSearchPath,
                    homesim::SimResponse::json(searchBody({searchRow("server", "codex", "old", true)})).withDelay(600));
    // The coroutine below captures this flag by reference and sets it when the slow load has
    // ended, whichever answer won.
    bool firstDone = false;
    auto first = [&]() -> QCoro::Task<void> {
        co_await store->loadSearch(false);
        firstDone = true;
    };
    // The task is kept in a variable and the lambda stays in scope, because the coroutine still
    // uses the lambda's captures after it is resumed.
    auto running = first();
    // The second load may start only when the server has the first request. Otherwise it could
    // take the slow scripted answer itself.
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 1; }));
    load();
    const QStringList newer = keys(store->searchRows());
    ASSERT_FALSE(newer.contains("server|codex|old"));
    ASSERT_TRUE(test::waitUntil([&] { return firstDone; }));
    // The older answer has arrived by now, about 600 ms after its request, and must not have
    // replaced the newer rows.
    EXPECT_EQ(keys(store->searchRows()), newer);
    EXPECT_FALSE(store->searchLoading());
}

// On the clock, "a" starts to glow at 0 ms and "b" at 1500 ms. At 2100 ms the timer of "a" has run
// out and must leave "b" alone. The glow of "b" ends at 3500 ms, and the last step reaches 3600
// ms.
TEST_F(FleetSidebarStoreTest, ChangedRowsGlowForTwoSecondsAndOnlyTheirLoadClearsThem)
{
    load();
    EXPECT_TRUE(store->changedRows().isEmpty()); // a first load against no rows marks nothing

    QJsonArray rows{searchRow("server", "codex", "a", true), searchRow("server", "codex", "b", true)};
    server().script("GET", kSearchPath, homesim::SimResponse::json(searchBody(rows)));
    load();
    // Flipping live from true to false changes the row's signature, so its key is named as
    // changed.
    rows.replace(0, searchRow("server", "codex", "a", false));
    server().script("GET", kSearchPath, homesim::SimResponse::json(searchBody(rows)));
    load();
    EXPECT_EQ(store->changedRows(), (QSet<QString>{"server|codex|a"}));

    clock.advance(1500);
    rows.replace(1, searchRow("server", "codex", "b", false));
    server().script("GET", kSearchPath, homesim::SimResponse::json(searchBody(rows)));
    load();
    // The new set replaces the old one. "a" is gone after 1.5 seconds although its own two seconds
    // are not over.
    EXPECT_EQ(store->changedRows(), (QSet<QString>{"server|codex|b"}));
    clock.advance(600); // the first glow's timer ends: not its glow any more
    EXPECT_EQ(store->changedRows(), (QSet<QString>{"server|codex|b"}));
    clock.advance(1500);
    EXPECT_TRUE(test::waitUntil([&] { return store->changedRows().isEmpty(); }));
}

// The checks run at 0, 10, 30 and 31 seconds after the first save. The first two later loads show
// the 30-second rule, and the last shows that a new tag overrides it.
TEST_F(FleetSidebarStoreTest, SnapshotAtMostEvery30SecondsUnlessTheTagChangedAndNeverEmpty)
{
    const QString key = SessionListCache::key("all");
    // A failed first load writes nothing.
    server().script("GET", kSearchPath, homesim::SimResponse::json(QJsonObject{{"error", "down"}}, 500));
    load();
    // Flushing first makes sure that a write still waiting would be seen by the check below.
    instantLoad->flushWrites();
    EXPECT_FALSE(instantLoad->hasValue(key));

    load();
    instantLoad->flushWrites();
    ASSERT_TRUE(instantLoad->hasValue(key));
    const QDateTime first = *store->listSavedAt();
    auto saved = SessionListCache::load("all", *instantLoad);
    ASSERT_TRUE(saved.has_value());
    // The saved copy holds the rows together with their tag, so a store that paints it can make
    // its first request conditional.
    EXPECT_EQ(saved->sessions, store->searchRows());
    EXPECT_EQ(saved->etag, store->listETag());

    clock.advance(10'000);
    load(); // 304, 10 s later: not due
    EXPECT_EQ(*store->listSavedAt(), first);
    clock.advance(20'000);
    load(); // 304, 30 s after the save: due
    // The save time moves although the 304 brought no new rows, so the copy's age counts from the
    // last time the server confirmed it.
    EXPECT_EQ(*store->listSavedAt(), clock.now());

    clock.advance(1'000);
    server().script("GET", kSearchPath, homesim::SimResponse::json(searchBody({searchRow("server", "codex", "a", true)}))
                                            .withHeader("ETag", "\"other\""));
    load(); // the tag changed: saved at once
    EXPECT_EQ(*store->listSavedAt(), clock.now());
    instantLoad->flushWrites();
    saved = SessionListCache::load("all", *instantLoad);
    EXPECT_EQ(saved->etag, std::optional<QString>("\"other\""));
    // The one-row answer has replaced the whole saved list; nothing of the demo fleet is kept.
    EXPECT_EQ(saved->sessions.size(), 1);
}

TEST_F(FleetSidebarStoreTest, SavedListPaintsFirstWhileTheSearchIsSlowAndLogsTheLine)
{
    load();
    instantLoad->flushWrites();
    const auto expected = store->searchRows();
    const auto tag = store->listETag();

    // The new store starts without rows and shares the disk copy, like an app that is started
    // again.
    store = makeStore();
    server().clearRequests();
    // The 800 ms delay leaves room for the paint to be seen before the search has answered.
    server().script("GET", kSearchPath, homesim::SimResponse::empty(304).withDelay(800));
    Log::Capture log;
    QSignalSpy painted(store.get(), &FleetSidebarStore::savedListPainted);
    // This signal marks a settled change of the list. The two spies below count the separate parts
    // of it.
    QSignalSpy settled(store.get(), &FleetSidebarStore::listChanged);
    QSignalSpy rowsChanged(store.get(), &FleetSidebarStore::searchRowsChanged);
    QSignalSpy pinnedChanged(store.get(), &FleetSidebarStore::pinnedSessionOrderChanged);
    store->start();
    ASSERT_TRUE(test::waitUntil([&] { return painted.count() == 1; }));
    EXPECT_EQ(store->searchRows(), expected);
    // Rows and pinned order changed, each with its own signal, and settled as one change.
    EXPECT_EQ(rowsChanged.count(), 1);
    EXPECT_EQ(pinnedChanged.count(), 1);
    EXPECT_EQ(settled.count(), 1);
    EXPECT_EQ(store->listETag(), tag);
    EXPECT_EQ(store->pinnedSessionOrder().first(), "server|claude|s-api-rate");
    bool found = false;
    // The row count must match exactly, while the time may be any number of milliseconds.
    for (const QString& line : log.lines())
        found |= QRegularExpression(QString("^DROVANIX instant load: %1 saved rows installed and shown in \\d+ ms$").arg(expected.size()))
                     .match(line)
                     .hasMatch();
    EXPECT_TRUE(found) << log.lines().join('\n').toStdString();

    // The first load sends the painted tag and its 304 keeps the painted rows.
    ASSERT_TRUE(test::waitUntil([&] { return !store->searchLoading() && searches().size() == 1; }));
    // The paint restored the tag along with the rows, so even this store's first request is
    // conditional.
    EXPECT_EQ(QString::fromUtf8(searches().at(0).header("if-none-match")), *tag);
    EXPECT_EQ(store->searchRows(), expected);
    EXPECT_EQ(settled.count(), 1) << "a 304 settles nothing";

    // Rows already shown: nothing is read from disk again.
    QSignalSpy again(store.get(), &FleetSidebarStore::savedListPainted);
    test::runTask(store->paintSavedList());
    EXPECT_EQ(again.count(), 0);
}

TEST_F(FleetSidebarStoreTest, ReloadsEvery30SecondsOnTheClockUntilStopped)
{
    store->start();
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 1 && !store->searchLoading(); }));
    // One second short of the interval. The events are processed so that a load started too early
    // would show up in the count.
    clock.advance(29'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(searches().size(), 1);
    clock.advance(1'000);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 2 && !store->searchLoading(); }));
    EXPECT_EQ(QString::fromUtf8(searches().at(1).header("if-none-match")), *store->listETag());
    store->stop();
    clock.advance(60'000);
    // The condition is never true, so this simply lets 200 ms pass for a request that should not
    // come.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(searches().size(), 2);
}

// Notices from the hub change the rows at once, before the server confirms anything, and then
// start a reload. The delayed 304 replies keep that reload from bringing in new rows while the
// change is checked.
TEST_F(FleetSidebarStoreTest, EndedAndDeletedNoticesMarkOrDropRowsAndReload)
{
    load();
    const QString liveKey = "server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11";
    ASSERT_TRUE(row(liveKey)->live);
    const auto target = SessionAccessTarget{MachineID::server(), CLIKind::claude(),
                                            "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11", "x"};
    // The server still reports the session live; hold its answer so the mark can be seen.
    server().script("GET", kSearchPath, homesim::SimResponse::empty(304).withDelay(300));
    hub.post("TolvaneSessionEnded", QVariant::fromValue(target));
    // Checked straight after the post, without waiting: the row stays in the list and is only
    // marked as not live.
    EXPECT_FALSE(row(liveKey)->live);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 2 && !store->searchLoading(); }));

    // Taken before the delete, so the checks below can show that exactly one row went away.
    const qsizetype count = store->searchRows().size();
    server().script("GET", kSearchPath, homesim::SimResponse::empty(304).withDelay(300));
    hub.post("TolvaneSessionDeleted", QVariant::fromValue(target));
    EXPECT_FALSE(row(liveKey).has_value());
    EXPECT_EQ(store->searchRows().size(), count - 1);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 3 && !store->searchLoading(); }));

    // Another object, or a session not listed: rows unchanged (a reload still runs for the latter).
    hub.post("TolvaneSessionEnded", QStringLiteral("not a target"));
    // This one is a valid target, but no row has its key, so there is nothing to mark.
    hub.post("TolvaneSessionEnded", QVariant::fromValue(SessionAccessTarget{MachineID("nowhere"), CLIKind::codex(), "z", "z"}));
    EXPECT_EQ(store->searchRows().size(), count - 1);
    ASSERT_TRUE(test::waitUntil([&] { return searches().size() == 4; }));
}

TEST_F(FleetSidebarStoreTest, PinnedOrderSavesTheMergedOrderAndAdoptsTheServersEntries)
{
    load();
    // Before the drag the four pins are s-api-rate, orch-7d41c2a9b3e5, s-onboarding and
    // s-xcode-cloud. Only the first and third are passed in, in swapped order, as when the other
    // two are not visible in the rail.
    test::runTask(store->reorderPinned(pins({"workstation|claude|s-onboarding", "server|claude|s-api-rate"})));
    const homesim::SimRequest post = server().requestsTo(kOrganizationPath).last();
    // The last organisation request is the POST itself, so the entries in its reply were taken
    // over without another read.
    ASSERT_EQ(post.method, "POST");
    const QJsonObject body = post.json().toObject();
    EXPECT_EQ(body.value("action").toString(), "reorder-pins");
    const QJsonArray order = body.value("order").toArray();
    ASSERT_EQ(order.size(), 4);
    // Pins are sent as objects with machine, cli and id, not as joined keys.
    EXPECT_EQ(order.at(0).toObject(), (QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", "s-onboarding"}}));
    // The visible rows take the places they held (first and third); hidden pins keep theirs.
    EXPECT_EQ(order.at(1).toObject().value("id").toString(), "orch-7d41c2a9b3e5");
    EXPECT_EQ(order.at(2).toObject().value("id").toString(), "s-api-rate");
    EXPECT_EQ(order.at(3).toObject().value("id").toString(), "s-xcode-cloud");
    EXPECT_EQ(store->pinnedSessionOrder().first(), "workstation|claude|s-onboarding");
    EXPECT_FALSE(store->organizationError().has_value());
}

// The new order is shown before the server answers, so a refusal has to restore the old one and
// say why. The third case is accepted but returns no entries; the store then reads the
// organisation again, and that read is refused.
TEST_F(FleetSidebarStoreTest, RefusedPinnedOrderRollsBackWithTheToast)
{
    load();
    const QStringList before = store->pinnedSessionOrder();
    struct Case {
        const char* name;
        QList<homesim::SimResponse> answers;
        QString toast;
    };
    const QList<Case> cases{
        {"refused with a reason",
         {homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Pins are locked."}})},
         "Pinned order could not be saved: fleet API 200: Pins are locked."},
        {"refused without a reason",
         {homesim::SimResponse::json(QJsonObject{{"ok", false}})},
         "Pinned order could not be saved: fleet API 200: The pinned session order was not saved."},
        {"saved without entries, re-read refused",
         {homesim::SimResponse::json(QJsonObject{{"ok", true}})},
         "Pinned order could not be saved: fleet API 200: The pinned order was not confirmed."},
    };
    for (const Case& c : cases) {
        server().clearRequests();
        server().script("POST", kOrganizationPath, c.answers.first());
        if (QString(c.name).contains("re-read"))
            server().script("GET", kOrganizationPath, homesim::SimResponse::json(QJsonObject{{"ok", false}}));
        Log::Capture log;
        QStringList shown;
        // Ends the connection with each round. It is declared after the list it fills, so it is
        // destroyed first and the lambda cannot write to a list that is gone.
        QObject context;
        QObject::connect(store.get(), &FleetSidebarStore::pinnedSessionOrderChanged, &context,
                         [&] { shown.append(store->pinnedSessionOrder().first()); });
        test::runTask(store->reorderPinned(pins({"studio-mac|claude|s-xcode-cloud", "server|claude|s-api-rate"})));
        // The first signal carries the dragged order and a later one the restored order. Using
        // value(0) gives an empty text instead of a failed index if no signal came.
        EXPECT_EQ(shown.value(0), "studio-mac|claude|s-xcode-cloud") << c.name << ": shown at once";
        EXPECT_EQ(store->pinnedSessionOrder(), before) << c.name;
        EXPECT_EQ(store->toast(), c.toast) << c.name;
        // The stored error is the toast without its opening words, so one reason serves both
        // places.
        EXPECT_EQ(store->organizationError(), c.toast.mid(QString("Pinned order could not be saved: ").size())) << c.name;
        EXPECT_TRUE(log.contains("DROVANIX pinned session reorder failed: ")) << c.name;
        // One POST in the refused cases, and a POST followed by a GET when the reply had no
        // entries.
        EXPECT_EQ(server().requestsTo(kOrganizationPath).size(), QString(c.name).contains("re-read") ? 2 : 1) << c.name;
    }
    load(); // the next good read clears the error
    EXPECT_FALSE(store->organizationError().has_value());
}

TEST_F(FleetSidebarStoreTest, OfTwoQuickDragsOnlyTheSecondReplyCounts)
{
    load();
    // The first save is slow and refused; the second is saved. The refusal must not roll back.
    server().script("POST", kOrganizationPath,
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "late"}}).withDelay(500));
    bool firstDone = false;
    // Kept in a variable outside the coroutine, which captures it by reference.
    const QList<SessionTagIdentity> firstDrag = pins({"studio-mac|claude|s-xcode-cloud", "server|claude|s-api-rate"});
    auto first = [&]() -> QCoro::Task<void> {
        co_await store->reorderPinned(firstDrag);
        firstDone = true;
    };
    auto running = first();
    // The coroutine runs up to its first wait as soon as it is called, so the new order can be
    // seen before any reply.
    EXPECT_EQ(store->pinnedSessionOrder().first(), "studio-mac|claude|s-xcode-cloud");
    test::runTask(store->reorderPinned(pins({"workstation|claude|s-onboarding", "studio-mac|claude|s-xcode-cloud"})));
    const QStringList second = store->pinnedSessionOrder();
    EXPECT_EQ(second.first(), "workstation|claude|s-onboarding");
    ASSERT_TRUE(test::waitUntil([&] { return firstDone; }));
    // The refusal came about 500 ms after its request and belongs to a drag that has been
    // replaced. Rolling back now would undo the second drag.
    EXPECT_EQ(store->pinnedSessionOrder(), second);
    EXPECT_FALSE(store->toast().has_value());
    // One step for each drag. The late refusal adds none.
    EXPECT_EQ(store->pinnedOrderRevision(), 2);
}

// A window closed while its pinned order is being saved destroys the store;
// the save's reply (or the abort of its request) must then touch nothing of
// it. Run as the sidebar runs it (tied to the store, whose end aborts the
// request) and awaited by a caller that cancels nothing (the reply arrives).
TEST_F(FleetSidebarStoreTest, APinnedOrderSaveOutlivingItsStoreTouchesNothing)
{
    struct Case {
        const char* name;
        bool ownedByStore;
        homesim::SimResponse answer;
    };
    const QList<Case> cases{
        {"owned, refused", true, homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "late"}})},
        {"awaited, refused", false, homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "late"}})},
        {"awaited, saved without entries", false, homesim::SimResponse::json(QJsonObject{{"ok", true}})},
    };
    for (const Case& c : cases) {
        // The previous round destroyed its store, so each case starts with a new one and loads the
        // pins again.
        store = makeStore();
        load();
        server().clearRequests();
        homesim::SimResponse answer = c.answer;
        // The 300 ms delay keeps the request open until the store has been destroyed.
        server().script("POST", kOrganizationPath, answer.withDelay(300));
        Log::Capture log;
        bool ended = false;
        const QList<SessionTagIdentity> drag = pins({"studio-mac|claude|s-xcode-cloud", "server|claude|s-api-rate"});
        // Holds the task outside the block below, so it is still there when the reply arrives
        // after the store is gone.
        std::optional<QCoro::Task<void>> awaited;
        if (c.ownedByStore) {
            FleetSidebarStore* owner = store.get();
            // The task belongs to the store and gets a cancellation token, which is passed on so
            // that the end of the store also ends the request.
            OwnedTask::start(owner, QStringLiteral("pinned order save"), [owner, drag, &ended](CancellationToken token) -> QCoro::Task<void> {
                try {
                    co_await owner->reorderPinned(drag, token);
                } catch (...) {
                    // Set on the error path too, because the aborted request may end the save by
                    // throwing. The error is passed on so the owner of the task still sees it.
                    ended = true;
                    throw;
                }
                ended = true;
            });
        } else {
            FleetSidebarStore* owner = store.get();
            // The coroutine's values live in its own frame: the lambda is gone when it resumes.
            auto save = [](FleetSidebarStore* store, QList<SessionTagIdentity> order, bool* done) -> QCoro::Task<void> {
                co_await store->reorderPinned(order);
                *done = true;
            };
            awaited.emplace(save(owner, drag, &ended));
        }
        // Destroying the store before the server has the request would test a save that was not
        // sent yet.
        ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kOrganizationPath).size() == 1; })) << c.name;
        EXPECT_EQ(store->pinnedSessionOrder().first(), "studio-mac|claude|s-xcode-cloud") << c.name;
        store.reset();
        ASSERT_TRUE(test::waitUntil([&] { return ended; })) << c.name;
        // The reply's time passes, and any re-read it would start.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
        // An abort or a late refusal for a store that is gone is not a failed save, so neither log
        // line may appear.
        EXPECT_FALSE(log.contains("pinned session reorder failed")) << c.name << ": " << log.lines().join("; ").toStdString();
        EXPECT_FALSE(log.contains("pinned order save failed")) << c.name;
        // With a living store, the reply without entries leads to a second read, as in the
        // refused-order test. Here the count must stay at one.
        EXPECT_EQ(server().requestsTo(kOrganizationPath).size(), 1) << c.name << ": no re-read for a gone store";
    }
}

TEST_F(FleetSidebarStoreTest, OrganiseSendsReviewedOnlyForReviewArchiveAndReportsRefusals)
{
    load();
    // A copy, since the reload after each change replaces the store's rows.
    const FleetSearchSession target = *row("server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
    struct Case {
        SessionOrganizationAction action;
        bool reviewed;
    };
    for (const Case& c : {Case{SessionOrganizationAction::reviewArchive, true}, Case{SessionOrganizationAction::archive, false},
                          Case{SessionOrganizationAction::pin, false}}) {
        server().clearRequests();
        // Finishes after the reload that follows a confirmed change, so the requests can be
        // counted straight away.
        test::runTask(store->organize(target, c.action, std::nullopt));
        const auto posts = server().requestsTo(kOrganizationPath);
        ASSERT_FALSE(posts.isEmpty());
        // The first organisation request is the POST; a read of the same route by the reload can
        // only come after it.
        const QJsonObject body = posts.first().json().toObject();
        // The key must be missing for the other actions, not merely false.
        EXPECT_EQ(body.contains("reviewed"), c.reviewed) << body.value("action").toString().toStdString();
        if (c.reviewed) {
            EXPECT_EQ(body.value("reviewed"), QJsonValue(true));
        }
        EXPECT_EQ(searches().size(), 1) << "a confirmed change reloads";
    }
    EXPECT_FALSE(store->toast().has_value());

    server().clearRequests();
    server().script("POST", kOrganizationPath, homesim::SimResponse::json(QJsonObject{{"ok", false}}));
    test::runTask(store->organize(target, SessionOrganizationAction::pin, std::nullopt));
    // The reply has no reason, so the fixed text is shown. The next refusal gives "Nope." and that
    // text takes its place.
    EXPECT_EQ(store->toast(), "Session organization failed: fleet API 200: Organization update was not confirmed.");
    EXPECT_TRUE(searches().isEmpty()) << "no reload after a failure";
    server().script("POST", kOrganizationPath, homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Nope."}}));
    test::runTask(store->organize(target, SessionOrganizationAction::pin, std::nullopt));
    EXPECT_EQ(store->toast(), "Session organization failed: fleet API 200: Nope.");
}

TEST_F(FleetSidebarStoreTest, DeleteConfirmsPostsTheNoticeAndDropsTheRow)
{
    load();
    const FleetSearchSession saved = *row("workstation|opencode|oc-118");
    const FleetSearchSession live = *row("server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
    // The texts depend on whether the session is live: a live one has to be stopped first, and
    // both title and button say so.
    const auto liveTexts = FleetSidebarStore::deleteConfirmation(live);
    EXPECT_EQ(liveTexts.title, "Stop and delete this session?");
    EXPECT_EQ(liveTexts.destructiveButton, "Stop and delete");
    EXPECT_EQ(liveTexts.message, "A private backup is made first.");
    const auto savedTexts = FleetSidebarStore::deleteConfirmation(saved);
    EXPECT_EQ(savedTexts.title, "Delete this session?");
    EXPECT_EQ(savedTexts.destructiveButton, "Delete session");

    // Cancel deletes nothing.
    store->requestDelete(saved);
    // A request alone only sets the pending session, which waits for a confirm or a cancel.
    ASSERT_TRUE(store->pendingSearchDelete().has_value());
    store->cancelDelete();
    EXPECT_FALSE(store->pendingSearchDelete().has_value());
    EXPECT_TRUE(server().requestsTo("/api/home/delete-saved").isEmpty());

    QList<QVariant> notices;
    hub.observe("TolvaneSessionDeleted", &hub, [&](const QVariant& v) { notices.append(v); });
    // The reply names the same session and states that a backup was made. A bare "ok" is not
    // accepted as proof, as the next test shows.
    server().script("POST", "/api/home/delete-saved",
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "claude"},
                                                           {"id", live.sessionID}, {"backupCreated", true}, {"killed", true}}));
    // The reload after the notice is held back so the dropped row can be seen.
    server().script("GET", kSearchPath, homesim::SimResponse::empty(304).withDelay(500));
    store->requestDelete(live);
    store->confirmDelete();
    // confirmDelete is not awaited here, so the toast is the sign that the deletion has ended.
    ASSERT_TRUE(test::waitUntil([&] { return store->toast().has_value(); }));
    EXPECT_EQ(*store->toast(), "Stopped and deleted " + live.displayTitle() + " after creating a private backup.");
    ASSERT_EQ(notices.size(), 1);
    // The notice carries the session's identity, and the store's own handling of it removes the
    // row.
    EXPECT_EQ(notices.first().value<SessionAccessTarget>().id(), live.id());
    EXPECT_FALSE(row(live.id()).has_value());
    EXPECT_FALSE(store->pendingSearchDelete().has_value());
}

// The reply says "ok" but names neither the session nor a backup. The store treats that as a
// failure, so it posts no notice and keeps the row.
TEST_F(FleetSidebarStoreTest, UnconfirmedDeleteKeepsTheRowAndSaysWhy)
{
    load();
    const FleetSearchSession saved = *row("workstation|opencode|oc-118");
    server().script("POST", "/api/home/delete-saved", homesim::SimResponse::json(QJsonObject{{"ok", true}}));
    int notices = 0;
    hub.observe("TolvaneSessionDeleted", &hub, [&](const QVariant&) { ++notices; });
    Log::Capture log;
    store->requestDelete(saved);
    test::runTask(store->deleteSearchResult(saved));
    EXPECT_EQ(store->toast(), "Delete failed: Network error: The owner did not confirm this session and its private backup.");
    EXPECT_TRUE(log.contains("DROVANIX saved session delete failed: Network error: "));
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(row(saved.id()).has_value());
    // Cleared after a failure as well, so the confirmation does not stay open.
    EXPECT_FALSE(store->pendingSearchDelete().has_value());

    // A saved session is deleted with the plain toast.
    test::runTask(store->deleteSearchResult(saved));
    EXPECT_EQ(store->toast(), "Deleted " + saved.displayTitle() + " after creating a private backup.");
}

TEST_F(FleetSidebarStoreTest, TypeChangeReloadsOnSuccessAndRethrowsARefusal)
{
    load();
    const FleetSearchSession target = *row("server|codex|wk-migrations");
    server().clearRequests();
    test::runTask(store->changeType(target, SessionType::main));
    const auto posts = server().requestsTo("/api/home/sessions/type");
    ASSERT_EQ(posts.size(), 1);
    // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared whole.
    // This also shows that no other field is sent.
    EXPECT_EQ(QJsonDocument(posts.first().json().toObject()).toJson(QJsonDocument::Compact).toStdString(),
              R"({"cli":"codex","id":"wk-migrations","machine":"server","type":"Main"})");
    EXPECT_EQ(searches().size(), 1);

    server().clearRequests();
    server().script("POST", "/api/home/sessions/type", homesim::SimResponse::json(QJsonObject{{"ok", false}}));
    try {
        // Unlike organize, which turns a refusal into a toast, changeType throws it, so the caller
        // has to handle the error.
        test::runTask(store->changeType(target, SessionType::worker));
        ADD_FAILURE() << "a refusal must throw";
    } catch (const APIError& e) {
        EXPECT_EQ(e.errorDescription(), "Network error: The session type was not changed.");
    }
    // A refused change leaves the list as it was, so nothing is reloaded.
    EXPECT_TRUE(searches().isEmpty());
}

} // namespace
} // namespace tolvane
