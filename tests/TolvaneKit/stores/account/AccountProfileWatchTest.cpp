// The profile store's long-held watch against the stand-in server, its pauses
// on a manual clock: what it asks, what it takes, how it fails and stops.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "homesim/demo/AccountProfileDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

// Runs the store's watch() loop and single refresh() calls against a server that can hold a GET
// until something changes. The fixture owns the watch task and its cancellation token, and waits
// for the task to end before the server goes down. Retry pauses sleep on the manual clock, so
// tests step through them, while request time-outs and waitUntil() run in real time. Scripted
// answers come before the demo route, and machine notices are counted through the hub.
QJsonObject watchProfileAnswer(qint64 revision, std::optional<qint64> machineRevision, const QString& changed = {})
{
    QJsonObject body{{"ok", true},
                     {"profile", QJsonObject{{"account", "owner"}, {"displayName", "Owner"}, {"revision", revision}}}};
    if (machineRevision) body.insert("machineRevision", *machineRevision);
    if (!changed.isEmpty()) body.insert("changed", changed);
    return body;
}

class AccountProfileWatchTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        state = std::make_shared<homesim::AccountProfileDemoState>();
        state->install(server(), [](homesim::HomeServer::Handler h) { return h; });
        state->setHoldMs(10'000);
        // The 40 s time-out is longer than the server's 10 s hold, so a held read is not cut off
        // unless a test builds the store with a shorter limit.
        makeStore(AccountProfileAPI_timeout);
        hub.observe(AccountProfileStore::machineDisplayChangedNotification(), &hub, [this](const QVariant&) { ++notices; });
    }
    void TearDown() override
    {
        // The watch must finish before the base class tears down, because it may still have a
        // request open on the server.
        stopWatch();
        HomesimTest::TearDown();
    }
    // Replaces the store, so call it before startWatch(): a running watch belongs to the old
    // store.
    void makeStore(qint64 timeoutMs)
    {
        const QUrl base = baseUrl();
        AccountProfileStore::Options options;
        options.clock = &clock;
        options.notifications = &hub;
        options.requestTimeoutMs = timeoutMs;
        store = std::make_unique<AccountProfileStore>(
            [base] { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }, options);
    }
    void startWatch()
    {
        // stopWatch() leaves the previous token cancelled, so each start needs a new one.
        token = CancellationToken();
        watching.emplace(store->watch(token));
    }
    void stopWatch()
    {
        // Lets TearDown call this after a test has already stopped its watch, or never started
        // one.
        if (!watching) return;
        token.cancel();
        test::runTask(std::move(*watching), std::chrono::seconds(5));
        // Moving the task out leaves the optional engaged, so it is reset to mark that no watch is
        // running.
        watching.reset();
    }
    // Returns what follows the path in each GET, in the order received. A plain read gives an
    // empty string; saves are skipped because they share the path.
    QStringList queries()
    {
        QStringList out;
        for (const homesim::SimRequest& r : server().requestsTo("/api/home/account-profile"))
            if (r.method == "GET") out.append(r.rawPathAndQuery.mid(QStringLiteral("/api/home/account-profile").size()));
        return out;
    }
    static constexpr qint64 AccountProfileAPI_timeout = 40'000;
    ManualClock clock;
    NotificationHub hub;
    int notices = 0;
    std::shared_ptr<homesim::AccountProfileDemoState> state;
    std::unique_ptr<AccountProfileStore> store;
    CancellationToken token;
    std::optional<QCoro::Task<void>> watching;
};

TEST_F(AccountProfileWatchTest, ReadsThenHoldsAndTakesAChangeFromAnotherDevice)
{
    startWatch();
    ASSERT_TRUE(test::waitUntil([&] { return state->heldCount() == 1; }));
    // The opening read has no query. The next names the revisions just received and asks the
    // server to wait for something newer.
    EXPECT_EQ(queries(), (QStringList{"", "?after=1&wait=1&machinesAfter=1"}));
    EXPECT_EQ(store->colorScheme(), ColorScheme::unknown);
    EXPECT_EQ(notices, 1); // the first positive machine revision after a start
    EXPECT_EQ(store->machineRevision(), 1);

    // The profile goes from revision 1 to 2 and the machines stay at 1, which is why the next hold
    // asks after=2 with machinesAfter still 1 and no notice is sent.
    state->changeElsewhere(QJsonObject{{"appearance", "dark"}}, false);
    ASSERT_TRUE(test::waitUntil([&] { return store->colorScheme() == ColorScheme::dark; }));
    ASSERT_TRUE(test::waitUntil([&] { return state->heldCount() == 1; }));
    EXPECT_EQ(queries().last(), "?after=2&wait=1&machinesAfter=1");
    EXPECT_EQ(notices, 1);

    // The mirror case: no profile fields change, the machine revision goes from 1 to 2 and the
    // profile revision stays at 2.
    state->changeElsewhere({}, true);
    ASSERT_TRUE(test::waitUntil([&] { return notices == 2; }));
    EXPECT_EQ(store->machineRevision(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return queries().last() == "?after=2&wait=1&machinesAfter=2"; }));
    EXPECT_FALSE(store->error());
}

TEST_F(AccountProfileWatchTest, AHoldPastTheTimeOutFailsAndReadsAgainAfterFiveSeconds)
{
    // 300 ms is far below the 10 s hold, so the opening read succeeds and the held one times out.
    makeStore(300);
    Log::Capture log;
    startWatch();
    ASSERT_TRUE(test::waitUntil([&] { return store->error().has_value(); }, std::chrono::seconds(5)));
    EXPECT_EQ(*store->error(), "Tolvane is not answering. Your last view is kept.");
    EXPECT_TRUE(store->profile()); // the profile read first stays
    EXPECT_EQ(log.lines().filter("profile sync failed: Tolvane is not answering").size(), 1);
    const qsizetype sent = queries().size();
    ASSERT_EQ(clock.pendingSleepers(), 1);
    // The pause is 5,000 ms: after 4,999 nothing has been sent, and the last millisecond wakes the
    // sleeper.
    clock.advance(4'999);
    EXPECT_EQ(queries().size(), sent);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return queries().size() == sent + 1; }));
    // The same failure again is not logged again.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(log.lines().filter("profile sync failed").size(), 1);
}

TEST_F(AccountProfileWatchTest, CancelDuringTheHoldOrThePauseEndsQuietly)
{
    Log::Capture log;
    startWatch();
    ASSERT_TRUE(test::waitUntil([&] { return state->heldCount() == 1; }));
    stopWatch();
    EXPECT_FALSE(store->error());

    // Two failures are needed to reach the pause, because the watch follows a failed opening read
    // with another read at once. Both give the same text, so they make one log line.
    server().script("GET", "/api/home/account-profile", homesim::SimResponse::error(503, "busy"), 2);
    startWatch();
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
    EXPECT_EQ(*store->error(), "busy");
    const qsizetype sent = queries().size();
    stopWatch(); // during the pause
    clock.advance(10'000);
    // Gives a stray request 50 ms of real time to show up before the count is compared.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(queries().size(), sent);
    EXPECT_EQ(log.lines().filter("profile sync failed").size(), 1); // only the real failure
}

TEST_F(AccountProfileWatchTest, SignedOutAndUnconfirmedAnswersSetTheirTexts)
{
    struct Case {
        homesim::SimResponse answer;
        QString text;
    };
    // The 401 replaces the server's words with the store's own text. The second answer holds a
    // complete profile and is still rejected, because ok is false.
    const Case cases[] = {
        {homesim::SimResponse::error(401, "Sign in first."), "You are signed out. Sign in again."},
        {homesim::SimResponse::json(QJsonObject{{"ok", false}, {"profile", state->profile()}}), "Profile response was not confirmed."},
    };
    for (const Case& c : cases) {
        server().script("GET", "/api/home/account-profile", c.answer);
        test::runTask(store->refresh());
        EXPECT_EQ(store->error(), c.text);
    }
    // With no script left the demo route answers, and a good read clears the error.
    test::runTask(store->refresh());
    EXPECT_FALSE(store->error());
}

TEST_F(AccountProfileWatchTest, AWronglyShapedReadNamesItsKeyAndKeepsTheProfile)
{
    test::runTask(store->refresh());
    const AccountProfile shown = *store->profile();
    // The first body lacks the revision, the second has ok as the string "true". The error has to
    // name the key at fault.
    const std::pair<QJsonObject, const char*> cases[] = {
        {QJsonObject{{"ok", true}, {"profile", QJsonObject{{"account", "owner"}, {"displayName", "X"}}}}, "profile.revision"},
        {QJsonObject{{"ok", "true"}, {"profile", state->profile()}}, "ok:"},
    };
    for (const auto& [body, key] : cases) {
        server().script("GET", "/api/home/account-profile", homesim::SimResponse::json(body));
        test::runTask(store->refresh());
        ASSERT_TRUE(store->error());
        EXPECT_TRUE(store->error()->contains(QString::fromLatin1(key))) << store->error()->toStdString();
        EXPECT_EQ(store->profile(), shown);
    }
}

TEST_F(AccountProfileWatchTest, ReadsApplyByRevisionAndNeverDuringASave)
{
    struct Step {
        qint64 revision;
        qint64 shown; // the revision held afterwards
    };
    // 3 is taken, 2 is older and ignored, 3 again changes nothing, and 5 is newer and taken.
    const Step steps[] = {{3, 3}, {2, 3}, {3, 3}, {5, 5}};
    for (const Step& s : steps) {
        server().script("GET", "/api/home/account-profile", homesim::SimResponse::json(watchProfileAnswer(s.revision, std::nullopt)));
        test::runTask(store->refresh());
        EXPECT_EQ(store->profile()->revision, s.shown) << s.revision;
    }

    // A save whose answer waits: a read answered meanwhile clears the error only.
    server().script("GET", "/api/home/account-profile", homesim::SimResponse::error(503, "busy"));
    test::runTask(store->refresh());
    ASSERT_TRUE(store->error());
    QList<homesim::HomeServer::Responder> pendingPuts;
    // The demo's PUT route makes way for one that keeps the responder, so the test decides when
    // the save is answered.
    server().removeRoute("PUT", "/api/home/account-profile");
    server().heldRoute("PUT", "/api/home/account-profile", [&](const homesim::SimRequest&, homesim::HomeServer::Responder r) {
        pendingPuts.append(std::move(r));
    });
    AccountProfilePatch dark;
    dark.appearance = "dark";
    auto save = store->save(dark);
    EXPECT_EQ(store->colorScheme(), ColorScheme::dark); // at once
    ASSERT_TRUE(test::waitUntil([&] { return pendingPuts.size() == 1; }));
    // Revision 9 is above the held 5 and would be taken at any other time. Applying it here would
    // overwrite the change being saved.
    server().script("GET", "/api/home/account-profile", homesim::SimResponse::json(watchProfileAnswer(9, std::nullopt)));
    test::runTask(store->refresh());
    EXPECT_FALSE(store->error());
    EXPECT_EQ(store->profile()->revision, 5);
    EXPECT_EQ(store->profile()->appearance, "dark");
    EXPECT_FALSE(test::runTask(store->save(dark))); // a second save is refused, nothing sent
    EXPECT_EQ(pendingPuts.size(), 1);

    // The failing answer puts the previous appearance back.
    pendingPuts.first()(homesim::SimResponse::error(500, "profile store down"));
    EXPECT_FALSE(test::runTask(std::move(save)));
    // The profile at revision 5 had no appearance, so putting it back gives unknown again.
    EXPECT_EQ(store->colorScheme(), ColorScheme::unknown);
    EXPECT_EQ(store->error(), "profile store down");
    EXPECT_FALSE(store->saving());
}

TEST_F(AccountProfileWatchTest, MachineRevisionsNotifyOnlyWhenTheyRiseOrMachinesChanged)
{
    struct Step {
        std::optional<qint64> machineRevision;
        QString changed;
        int notices; // total so far
        qint64 held;
    };
    // The profile revision stays at 1 throughout, so the machine fields alone decide. Rising from
    // 0 to 5 notifies; 3 is lower and leaves 5 held; a missing value does nothing. An equal 5
    // notifies because changed says "machines", while "profile" does not, and 6 notifies as a
    // rise.
    const Step steps[] = {
        {5, {}, 1, 5}, {3, {}, 1, 5}, {std::nullopt, {}, 1, 5}, {5, "machines", 2, 5}, {std::nullopt, "profile", 2, 5}, {6, {}, 3, 6},
    };
    for (const Step& s : steps) {
        server().script("GET", "/api/home/account-profile", homesim::SimResponse::json(watchProfileAnswer(1, s.machineRevision, s.changed)));
        test::runTask(store->refresh());
        EXPECT_EQ(notices, s.notices);
        EXPECT_EQ(store->machineRevision(), s.held);
    }
    store->reset();
    EXPECT_EQ(store->machineRevision(), 0);
    EXPECT_FALSE(store->profile());
    // The same 6 as before the reset. It counts as a rise because the held revision went back to
    // 0.
    server().script("GET", "/api/home/account-profile", homesim::SimResponse::json(watchProfileAnswer(1, 6)));
    test::runTask(store->refresh());
    EXPECT_EQ(notices, 4); // after a reset the first positive revision notifies again
}

TEST_F(AccountProfileWatchTest, WithoutAProfileTheNextReadDoesNotWait)
{
    server().script("GET", "/api/home/account-profile", homesim::SimResponse::error(503, "busy"), 2);
    startWatch();
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
    EXPECT_FALSE(store->profile());
    clock.advance(5'000);
    ASSERT_TRUE(test::waitUntil([&] { return state->heldCount() == 1; }));
    // With no profile there is no revision to wait after, so both retries leave out after and wait
    // and send machinesAfter=0. The first retry follows at once, the second after the 5 s pause,
    // and the hold begins once a profile is known.
    EXPECT_EQ(queries(), (QStringList{"", "?machinesAfter=0", "?machinesAfter=0", "?after=1&wait=1&machinesAfter=1"}));
}

} // namespace
