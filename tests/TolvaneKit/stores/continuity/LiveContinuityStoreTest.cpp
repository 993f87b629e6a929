// The live continuity store against the stand-in server: status reads with
// their failure gate, the row actions' bodies and judged answers, restart
// availability's two check slots and 30-second cache, the restart of one
// session on a manual clock (progress, back online, still starting past its
// deadline, busy then forced), tap answers and the restore history.
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/sessionlifecycle/LifecycleTestSupport.h"
#include "homesim/demo/RailRowsDemo.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>

using namespace tolvane;

namespace {

// Both paths serve for scripting answers as well as for counting requests. The restart path is
// read with GET for availability and written with POST for a restart, so scripts on it name the
// method and body checks must pick out the POST.
const QString kStatus = QStringLiteral("/api/home/continuity/status");
const QString kRestart = QStringLiteral("/api/home/sessions/restart");

// Each test gets a fresh store wired to the base fixture's server, a manual clock and its own
// progress center. Nothing that waits on the clock moves on until a test advances it, so polls,
// cache ages and deadlines are exact instead of timed.
class LiveContinuityStoreTest : public test::LifecycleTest {
protected:
    /// The body of the last POST to `path` (GETs of the same path are skipped).
    QJsonObject lastPost(const QString& path)
    {
        // With no POST among the requests the result is an empty object, so a comparison with an
        // expected body fails instead of crashing.
        const QList<homesim::SimRequest> seen = server().requestsTo(path);
        // The list is walked from its end, so the first POST met is the newest one.
        for (auto it = seen.crbegin(); it != seen.crend(); ++it)
            if (it->method == "POST") return it->json().toObject();
        return {};
    }

    void SetUp() override
    {
        // The base is set up first because the demo routes below are installed on its server.
        LifecycleTest::SetUp();
        // The wrapper hands each handler back unchanged, so the demo's own handlers answer
        // directly. A test that needs another answer scripts it on top.
        homesim::installRailRowsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        LiveContinuityStore::Parts parts;
        // The store gets a factory instead of a client. The lambda captures the fixture, which
        // outlives the store.
        parts.makeClient = [this] { return client(); };
        // Clock and center are passed by address and stay owned by the fixture, so both must
        // outlive the store.
        parts.clock = &clock;
        parts.center = &center;
        store = std::make_unique<LiveContinuityStore>(std::move(parts));
    }
    void TearDown() override
    {
        // The store goes before the base is torn down, because its client factory calls into the
        // base fixture.
        store.reset();
        LifecycleTest::TearDown();
    }

    // Builds a row of the failed kind with just the three parts that identify a session. Tests
    // that need a folder or a reason set it afterwards. The texts are read as Latin-1, so keep
    // them to plain ASCII.
    static ContinuitySessionState row(const char* machine, const char* cli, const char* id)
    {
        ContinuitySessionState s = ContinuitySessionState::make(ContinuitySessionState::Kind::failed);
        s.machine = QString::fromLatin1(machine);
        s.cli = QString::fromLatin1(cli);
        s.id = QString::fromLatin1(id);
        return s;
    }

    /// Runs a restart to its end, moving the manual clock 2 s whenever the
    /// restart (or its progress task) sleeps.
    SessionRestartOutcome restartToEnd(QString machine, QString cli, QString id, bool update, bool force,
                                       int* advances = nullptr)
    {
        // The optional is also the end marker: it stays empty until the coroutine has stored its
        // result.
        std::optional<SessionRestartOutcome> outcome;
        // The lambda captures nothing and takes everything as parameters, because a coroutine
        // copies its parameters into its frame while captures stay in the lambda object. The store
        // and the result slot are plain pointers, so both must stay alive until the task ends.
        auto driving = [](LiveContinuityStore* s, QString m, QString c, QString i, bool u, bool f,
                          std::optional<SessionRestartOutcome>* out) -> QCoro::Task<void> {
            *out = co_await s->restartSession(m, c, i, u, f);
        };
        // The task starts running at this call and goes on to its first suspension, so the loop
        // below finds a restart already under way.
        auto task = driving(store.get(), machine, cli, id, update, force, &outcome);
        int moved = 0;
        // Each round waits in real time for the pollers to go to sleep and then moves manual time.
        // Advancing before both sleep could let one poller miss a step and make the count of
        // advances vary between runs.
        while (!outcome) {
            // Wait until both pollers sleep (or the restart ended), then move on.
            test::waitUntil([&] { return outcome.has_value() || clock.pendingSleepers() >= 2; }, std::chrono::seconds(5));
            // A restart that ended during the wait is not followed by another advance, so the
            // count holds just the moves that were needed.
            if (outcome) break;
            // One poll interval wakes every sleeper due by then, so a single move serves the
            // restart and its progress task together.
            clock.advance(LiveContinuityStore::restartPollMs);
            ++moved;
            // Keeps a restart that never ends from hanging the test. The loop stops after the
            // 401st move, about 802 s of manual time, well beyond the 150 moves the deadline test
            // needs.
            if (moved > 400) break;
        }
        if (advances) *advances = moved;
        // This has to be an EXPECT, since a fatal ASSERT cannot be used in a function that returns
        // a value. The fallback below then gives the caller a failure to compare instead of an
        // empty optional.
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(SessionRestartOutcome{SessionRestartOutcome::Failed{QStringLiteral("never ended")}});
    }

    // Declared before the store, since members are destroyed in reverse order and the store keeps
    // pointers to the clock and the center.
    ManualClock clock;
    RestartProgressCenter center;
    std::unique_ptr<LiveContinuityStore> store;
};

// Runs one good read, three malformed ones and a good one again. The first failure is only logged,
// the second shows an error, the third announces nothing new, and the good read clears it all.
TEST_F(LiveContinuityStoreTest, StatusReadKeepsTheLastGoodRowsBehindItsFailureGate)
{
    test::runTask(store->refresh());
    ASSERT_TRUE(store->status());
    // A copy, so the later comparisons are against what was read here and not against the store's
    // own current value.
    const ContinuityStatus good = *store->status();
    EXPECT_TRUE(store->state("build-box", "codex", "rr-reconnect-2c6"));
    EXPECT_EQ(store->pollDelay(), 5.0) << "a machine restores";

    // Connected after the first good read, so the counter starts at zero with rows already
    // present.
    int changes = 0;
    QObject::connect(store.get(), &ContinuityStore::changed, [&] { ++changes; });
    Log::Capture log;
    // Valid JSON in a shape the store refuses: the machine entry holds nothing but its restoring
    // flag. The failure therefore comes from reading the answer, not from the connection.
    server().script("GET", kStatus, homesim::SimResponse::json(test::jsonObject(R"({"machines":[{"restoring":true}]})")));
    test::runTask(store->refresh());
    EXPECT_FALSE(store->error()) << "one failure shows nothing";
    EXPECT_EQ(*store->status(), good);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("DROVANIX continuity status failed: "));

    server().script("GET", kStatus, homesim::SimResponse::json(test::jsonObject(R"({"machines":[{"restoring":true}]})")));
    test::runTask(store->refresh());
    ASSERT_TRUE(store->error());
    // The second failure adds exactly one more log line, so every failed read is logged even
    // though only this one brings up the error.
    EXPECT_EQ(log.lines().size(), 2);
    // Another wrong shape: sessions is an object where a list is expected. It must not be taken as
    // an empty list, which would wipe the rows.
    server().script("GET", kStatus, homesim::SimResponse::json(test::jsonObject(R"({"sessions":{"id":"x"}})")), 1);
    test::runTask(store->refresh());
    EXPECT_EQ(store->status()->sessions.size(), good.sessions.size()) << "the last good rows stay";
    EXPECT_EQ(changes, 1) << "only the error's first showing announced";

    test::runTask(store->refresh());
    EXPECT_FALSE(store->error());
    // One success puts the count back to zero, so a later single failure is again kept quiet.
    EXPECT_EQ(store->failureGate().count, 0);
}

// A status is applied together with its read time, and that time decides which one wins, not the
// order of arrival.
TEST_F(LiveContinuityStoreTest, OlderReadNeverReplacesANewerOneAndEqualStatusIsSilent)
{
    int changes = 0;
    QObject::connect(store.get(), &ContinuityStore::changed, [&] { ++changes; });
    ContinuityStatus first;
    first.sessions = {row("m", "c", "a")};
    ContinuityStatus second;
    second.sessions = {row("m", "c", "b")};
    const QDateTime t = clock.now();
    // The read stamped five seconds later arrives first. The one stamped t then comes in late and
    // is dropped, so row b stays, a never appears and the read time remains t + 5 s.
    store->applyStatus(second, t.addSecs(5));
    store->applyStatus(first, t);
    EXPECT_EQ(*store->status(), second);
    EXPECT_EQ(store->statusReadAt(), t.addSecs(5));
    // Newer in time but equal in content, so no signal follows. Three calls give one change in
    // all.
    store->applyStatus(second, t.addSecs(6));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(store->state("m", "c", "b"));
    EXPECT_FALSE(store->state("m", "c", "a"));
}

// Guards the lifetime rule of a looked-up row: it points into the status it was read from and
// keeps that status's data alive after the store has moved on to a newer one.
TEST_F(LiveContinuityStoreTest, ALookupReadsTheRowInPlaceAndAHeldRowOutlivesANewerStatus)
{
    ContinuityStatus first;
    first.sessions = {row("m", "c", "a"), row("m", "c", "b")};
    first.sessions[1].reasonText = QStringLiteral("the conversation file is gone");
    const QDateTime t = clock.now();
    store->applyStatus(first, t);
    const ContinuityRow held = store->state("m", "c", "b");
    ASSERT_TRUE(held);
    // No copy: the row handed out is the status's own.
    EXPECT_EQ(held.get(), &store->status()->sessions.at(1));
    // The comparison is by address: find() gives a plain pointer and state() a holding handle, and
    // both must lead to the same element, here index 1 of the list.
    EXPECT_EQ(held.get(), store->find("m", "c", "b"));
    EXPECT_EQ(store->state("m", "c", "b").get(), held.get());

    // A newer status without the row, then one that changes it: the held row keeps what it read.
    ContinuityStatus without;
    // With b gone from the status a new lookup finds nothing, while the row held from before can
    // still be read.
    without.sessions = {row("m", "c", "a")};
    store->applyStatus(without, t.addSecs(1));
    EXPECT_FALSE(store->state("m", "c", "b"));
    // Changing this copy leaves the first status as it was, because Qt lists detach on write. The
    // first status can thus still serve as the expected value below.
    ContinuityStatus changed = first;
    changed.sessions[1].reasonText = QStringLiteral("the machine is offline");
    store->applyStatus(changed, t.addSecs(2));
    EXPECT_EQ(held->id, "b");
    EXPECT_EQ(held->reasonText, QStringLiteral("the conversation file is gone"));
    EXPECT_EQ(store->state("m", "c", "b")->reasonText, QStringLiteral("the machine is offline"));
    EXPECT_EQ(held.copy(), first.sessions.at(1));
    // An empty row copies to an empty optional, so callers may call copy() without testing the row
    // first.
    EXPECT_FALSE(ContinuityRow().copy());
}

// Every action has to post its exact body to its own path, read the status once afterwards and
// leave no notice. The cases run in order on one store and one server, so request counts add up
// across them.
TEST_F(LiveContinuityStoreTest, RowActionsSendTheirBodiesAndEndWithOneRefresh)
{
    ContinuitySessionState failed = row("studio-mac", "claude", "rs-docs-c09");
    failed.cwd = QStringLiteral("/Users/owner/docs-site");
    // The action is kept as a function and not as a started task, so nothing is sent until the
    // loop has taken its count of status reads.
    struct Case {
        const char* path;
        std::function<QCoro::Task<void>()> act;
        const char* body;
    };
    // Without a folder the body must leave out the dir key altogether, not send it empty or null.
    ContinuitySessionState noFolder = failed;
    noFolder.cwd.reset();
    const QList<Case> cases{
        {"/api/home/continuity/dismiss", [&] { return store->dismiss(failed); },
         R"({"machine":"studio-mac","cli":"claude","id":"rs-docs-c09"})"},
        {"/api/home/continuity/restore", [&] { return store->retry(failed); }, R"({"machine":"studio-mac","retryFailed":true})"},
        {"/api/home/trigger", [&] { return store->startFresh(failed); },
         R"({"machine":"studio-mac","action":"new","cli":"claude","dir":"/Users/owner/docs-site"})"},
        {"/api/home/trigger", [&] { return store->startFresh(noFolder); }, R"({"machine":"studio-mac","action":"new","cli":"claude"})"},
        {"/api/home/continuity/updates/cancel", [&] { return store->cancelQueuedRestart(row("studio-mac", "claude", "rr-queued-3b8")); },
         R"({"machine":"studio-mac","cli":"claude","id":"rr-queued-3b8"})"},
        {"/api/home/continuity/updates/auto", [&] { return store->setAuto(row("server", "claude", "rr-update-9e4"), false); },
         R"({"machine":"server","cli":"claude","id":"rr-update-9e4","auto":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Taken afresh for every case. A start fresh sends two POSTs, the trigger and then the
        // dismiss, yet must still end with a single status read.
        const int reads = hits(kStatus);
        test::runTask(c.act());
        EXPECT_EQ(lastBody(QString::fromLatin1(c.path)), test::jsonObject(c.body));
        EXPECT_EQ(hits(kStatus), reads + 1);
        EXPECT_FALSE(store->notice());
    }
    // Three in all: one from the plain dismiss case and one from each of the two start fresh
    // cases.
    const auto fresh = server().requestsTo("/api/home/continuity/dismiss");
    EXPECT_EQ(fresh.size(), 3) << "each start fresh dismisses after the new session";
    EXPECT_EQ(store->state("server", "claude", "rr-update-9e4")->autoUpdate, false) << "the refresh shows the change";
}

// Checks how the answer to a POST is judged. An empty body, an empty object and ok:true pass. With
// ok:false even a 200 fails, and the server's own sentence is shown. An HTML gateway page gives
// the restarting text, since its markup is of no use to the owner.
TEST_F(LiveContinuityStoreTest, JudgedPostAnswersTable)
{
    struct Case {
        homesim::SimResponse answer;
        const char* notice; // null: success
    };
    // The expected text is taken from the error type itself, so rewording it there does not break
    // this test.
    const QString restarting = APIError::serverRestarting().errorDescription();
    const QList<Case> cases{
        {homesim::SimResponse::empty(200), nullptr},
        {homesim::SimResponse::json(QJsonObject{}), nullptr},
        {homesim::SimResponse::json(test::jsonObject(R"({"ok":true})")), nullptr},
        {homesim::SimResponse::json(test::jsonObject(R"({"ok":false,"error":"No restore to retry."})")),
         "No restore to retry."},
        {homesim::SimResponse::json(test::jsonObject(R"({"error":"Restore is off on this machine."})"), 500),
         "Restore is off on this machine."},
        {homesim::SimResponse::html("<html><body>Bad gateway</body></html>", 502), nullptr},
    };
    // Must loop by reference: the gateway row is recognised by its address being that of the last
    // element. Its null notice does not mean success, so keep that row last when adding cases.
    for (const Case& c : cases) {
        server().script("POST", "/api/home/continuity/restore", c.answer);
        test::runTask(store->retry(row("studio-mac", "claude", "x")));
        if (c.notice)
            EXPECT_EQ(store->notice(), QStringLiteral("Retry failed: ") +
                                           APIError::transport(QString::fromUtf8(c.notice)).errorDescription());
        else if (&c == &cases.last()) EXPECT_EQ(store->notice(), QStringLiteral("Retry failed: ") + restarting);
        else EXPECT_FALSE(store->notice()) << "a success clears the notice";
    }
    // The new session fails: no dismiss is sent and the notice names the action.
    const int dismisses = hits("/api/home/continuity/dismiss");
    // Start fresh is two requests, and the second depends on the first. Dismissing after a failed
    // start would remove the failed row while no new session had replaced it.
    server().script("POST", "/api/home/trigger", homesim::SimResponse::json(test::jsonObject(R"({"ok":false,"error":"Disk full"})")));
    Log::Capture log;
    test::runTask(store->startFresh(row("studio-mac", "claude", "rs-docs-c09")));
    EXPECT_EQ(hits("/api/home/continuity/dismiss"), dismisses);
    EXPECT_TRUE(store->notice()->startsWith("Start fresh failed: "));
    EXPECT_TRUE(log.contains("DROVANIX continuity Start fresh failed: "));
    // A server that is not there reads as restarting.
    server().script("POST", "/api/home/continuity/dismiss",
                    homesim::SimResponse::faulty(homesim::SimResponse::Fault::CloseConnection), -1);
    test::runTask(store->dismiss(row("a", "b", "c")));
    // A dropped connection gives the same sentence as the 502 page above, with only the action's
    // name in front being different.
    EXPECT_EQ(store->notice(), QStringLiteral("Dismiss failed: ") + restarting);
}

// Follows the request count through the cache: three pairs make three requests, a fresh pair none,
// two askers of a stale pair one, and a failed check leaves the old answer in place.
TEST_F(LiveContinuityStoreTest, AvailabilityRunsTwoChecksAtOnceAndCachesThirtySeconds)
{
    std::optional<SessionRestartAvailability> answers[3];
    int ended = 0;
    // Stores the answer before raising the count, so once the count reaches its target all the
    // answers can be read.
    auto asking = [](LiveContinuityStore* s, QString m, QString c, std::optional<SessionRestartAvailability>* out,
                     int* count) -> QCoro::Task<void> {
        *out = co_await s->restartAvailability(m, c);
        ++*count;
    };
    // The three calls start at once and run to their first wait without the event loop turning.
    // That makes the check of two active slots below exact and not a matter of timing.
    auto a = asking(store.get(), "server", "claude", &answers[0], &ended);
    auto b = asking(store.get(), "server", "codex", &answers[1], &ended);
    auto c = asking(store.get(), "studio-mac", "claude", &answers[2], &ended);
    EXPECT_EQ(store->activeRestartChecks(), 2) << "the third waits for a slot";
    ASSERT_TRUE(test::waitUntil([&] { return ended == 3; }));
    EXPECT_EQ(hits(kRestart), 3);
    EXPECT_TRUE(answers[0]->supported);
    EXPECT_EQ(answers[1]->updateVersion(), QStringLiteral("0.10.0"));
    EXPECT_EQ(store->activeRestartChecks(), 0);

    // Within 30 s: no request; two askers of one stale pair share one request.
    EXPECT_TRUE(test::runTask(store->restartAvailability("server", "claude")));
    EXPECT_EQ(hits(kRestart), 3);
    // Moves by exactly the freshness limit, which already counts as stale: an answer is fresh only
    // while its age is below the limit.
    clock.advance(LiveContinuityStore::availabilityFreshMs);
    ended = 0;
    // The second asker finds the first one's request still running and joins it, so the total goes
    // from 3 to 4 and not to 5.
    auto d = asking(store.get(), "server", "claude", &answers[0], &ended);
    auto e = asking(store.get(), "server", "claude", &answers[1], &ended);
    ASSERT_TRUE(test::waitUntil([&] { return ended == 2; }));
    EXPECT_EQ(hits(kRestart), 4);
    EXPECT_EQ(answers[0], answers[1]);

    // A failed check gives none, keeps the older answer and says so.
    clock.advance(LiveContinuityStore::availabilityFreshMs);
    // The flag is a string instead of a boolean, so the answer is refused and not read as true.
    server().script("GET", kRestart, homesim::SimResponse::json(test::jsonObject(R"({"supported":"yes"})")));
    EXPECT_FALSE(test::runTask(store->restartAvailability("server", "claude")));
    // The two lookups differ on purpose: the asking one gives nothing after a failed check, while
    // the cached one still returns the last good answer however old it is.
    EXPECT_TRUE(store->cachedRestartAvailability("server", "claude"));
    EXPECT_TRUE(store->notice()->startsWith("Could not check restart support: "));

    // A prefetch drops repeats and fresh pairs before asking.
    const int before = hits(kRestart);
    // Four entries make three requests: one for server/codex, one for the repeated a/x and one for
    // b/y.
    test::runTask(store->prefetchRestartAvailability({{"server", "codex"}, {"a", "x"}, {"a", "x"}, {"b", "y"}}));
    EXPECT_EQ(hits(kRestart), before + 3) << "server/codex is stale after 60 s; a/x is asked once";
}

// The normal path of a restart: it is accepted, polled on the manual clock until the session is
// back, then followed by one status read and a cleared progress center.
TEST_F(LiveContinuityStoreTest, AcceptedRestartIsPolledEveryTwoSecondsUntilBackOnline)
{
    test::runTask(store->refresh());
    const int reads = hits(kStatus);
    // Collects the labels as they change, leaving out empty ones and immediate repeats, because
    // the center may signal when only the percentage moved.
    QStringList labels;
    QObject::connect(&center, &RestartProgressCenter::changed, [&] {
        if (center.label() && (labels.isEmpty() || labels.last() != *center.label())) labels.append(*center.label());
    });
    int advances = 0;
    const SessionRestartOutcome outcome = restartToEnd("server", "claude", "sa-plain-1", false, false, &advances);
    // No update was asked for, so the expected result carries no version numbers.
    EXPECT_EQ(outcome, SessionRestartOutcome{SessionRestartOutcome::Resumed{}});
    EXPECT_EQ(store->notice(), QStringLiteral("Back online."));
    // The polls in between do not touch the status path; just the read at the end does.
    EXPECT_EQ(hits(kStatus), reads + 1) << "the status is read again";
    // A range and not one number, since both pollers push the demo through its phases and their
    // order can differ.
    EXPECT_GE(advances, 2);
    EXPECT_LE(advances, 6) << "two pollers walk six phases";
    EXPECT_EQ(labels.first(), QStringLiteral("Restarting…"));
    EXPECT_TRUE(labels.contains(QStringLiteral("Backing up the conversation…"))) << labels.join(", ").toStdString();
    // Success leaves nothing behind: the store's key and the center's key, percentage and result
    // are all empty, so the next restart starts from a blank state.
    EXPECT_FALSE(store->restartingKey());
    EXPECT_FALSE(center.key());
    EXPECT_FALSE(center.percent());
    EXPECT_FALSE(center.result());
    // Both flags must be sent as an explicit false and not be left out.
    EXPECT_EQ(lastPost(kRestart), test::jsonObject(R"({"machine":"server","cli":"claude","id":"sa-plain-1","update":false,"force":false})"));
}

// The session id makes the demo report starting without end, so only the store's own deadline can
// finish this restart.
TEST_F(LiveContinuityStoreTest, StillStartingPastTheDeadlineTimesOut)
{
    int advances = 0;
    const SessionRestartOutcome outcome = restartToEnd("server", "claude", "sa-slow-7", true, false, &advances);
    const QString text = QStringLiteral("Restart failed. The session is still starting. Resume the session to try again.");
    EXPECT_EQ(outcome, SessionRestartOutcome{SessionRestartOutcome::Failed{text}});
    EXPECT_EQ(store->notice(), text);
    // 150 moves of 2 s are 300 s. A change to the poll interval or the deadline shows up here.
    EXPECT_EQ(advances, 150) << "300 s of 2-second polls";
    // The last step text stays (the progress poller's step label may have replaced the still-starting line).
    const QStringList lastTexts{QStringLiteral("Still starting sa-slow-7 — big conversation"),
                                QStringLiteral("Waiting for it to answer…")};
    // Unlike after a success, the progress text stays, so the row can still tell what the restart
    // was waiting for.
    ASSERT_TRUE(store->restartProgress());
    EXPECT_TRUE(lastTexts.contains(*store->restartProgress())) << store->restartProgress()->toStdString();
    EXPECT_FALSE(store->restartingKey());
    // The center files results under machine, cli and id joined by bars, and the failed state
    // remains there after the restart has ended.
    ASSERT_TRUE(center.status("server|claude|sa-slow-7"));
    EXPECT_EQ(center.status("server|claude|sa-slow-7")->state, QStringLiteral("failed"));
}

// The first rows let the demo answer by session id; the x rows script a malformed or refused
// answer. All share one store, so each row also shows that the one before left nothing in the way.
TEST_F(LiveContinuityStoreTest, RestartAnswersTable)
{
    struct Case {
        const char* id;
        homesim::SimResponse scripted; // empty(0): the demo answers
        // Compared in full for the demo's rows only. For scripted rows just the failed alternative
        // counts, so the texts given there are not checked.
        SessionRestartOutcome outcome;
        const char* notice;
    };
    // In the x rows accepted comes without ok, then as a string, then a 409 arrives with another
    // code. The last shows that a 409 by itself does not mean busy. The busy row has to stay ahead
    // of the others, because the final check expects a later restart to have cleared it.
    const QList<Case> cases{
        {"sa-busy-1", homesim::SimResponse::empty(0), {SessionRestartOutcome::Busy{}}, nullptr},
        {"sa-still-2", homesim::SimResponse::empty(0), {SessionRestartOutcome::StillStarting{}},
         "Still starting sa-still-2 — big conversation"},
        {"sa-resume-3", homesim::SimResponse::empty(0),
         {SessionRestartOutcome::Resumed{QStringLiteral("1.0.30"), QStringLiteral("1.0.31")}}, "Back online."},
        {"sa-fail-4", homesim::SimResponse::empty(0),
         {SessionRestartOutcome::Failed{QStringLiteral("Restart failed: The CLI exited during start-up.")}},
         "Restart failed: The CLI exited during start-up."},
        {"x1", homesim::SimResponse::json(test::jsonObject(R"({"accepted":true})")),
         {SessionRestartOutcome::Failed{APIError::transport(QStringLiteral("x")).errorDescription()}}, nullptr},
        {"x2", homesim::SimResponse::json(test::jsonObject(R"({"ok":true,"accepted":"yes"})")),
         {SessionRestartOutcome::Failed{QString()}}, nullptr},
        {"x3", homesim::SimResponse::json(test::jsonObject(R"({"ok":false,"code":"other"})"), 409),
         {SessionRestartOutcome::Failed{APIError::httpStatus(409, QString()).errorDescription()}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Status 0 marks a row without a script. Scripting it would replace the demo's answer with
        // an empty one.
        if (c.scripted.status != 0) server().script("POST", kRestart, c.scripted);
        const SessionRestartOutcome outcome = restartToEnd("server", "claude", QString::fromLatin1(c.id), true, false);
        if (std::holds_alternative<SessionRestartOutcome::Failed>(c.outcome.value) && c.scripted.status != 0) {
            // A malformed answer ends as a failure, never "Back online.".
            ASSERT_TRUE(std::holds_alternative<SessionRestartOutcome::Failed>(outcome.value));
            EXPECT_TRUE(store->notice()->startsWith("Restart session failed: "));
            // A refused request is filed in the center as failed too, just like a restart that was
            // accepted and failed later.
            EXPECT_EQ(center.status(QStringLiteral("server|claude|") + QString::fromLatin1(c.id))->state, "failed");
        } else {
            EXPECT_EQ(outcome, c.outcome);
            EXPECT_EQ(store->notice(), c.notice ? std::optional<QString>(QString::fromUtf8(c.notice)) : std::nullopt);
        }
        // Holds for every outcome, busy and still starting included: a key left set would keep
        // showing a restart that has ended.
        EXPECT_FALSE(store->restartingKey());
        EXPECT_FALSE(store->restartPercent());
    }
    EXPECT_EQ(store->busyRestart("server", "claude", "sa-busy-1"), std::nullopt) << "a later restart cleared it";
}

// A busy refusal is a question to the owner, not an error: the store remembers the refused
// restart, shows no notice or progress, and the same restart can be sent again with force.
TEST_F(LiveContinuityStoreTest, BusyRefusalThenRestartAnywayPostsForce)
{
    EXPECT_EQ(restartToEnd("server", "codex", "sa-busy-9", true, false), SessionRestartOutcome{SessionRestartOutcome::Busy{}});
    // The record keeps the update flag next to the three identifying parts, so the forced restart
    // does not lose the update that was first asked for.
    const auto busy = store->busyRestart("server", "codex", "sa-busy-9");
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->update);
    EXPECT_FALSE(store->busyRestart("server", "codex", "other"));
    EXPECT_FALSE(store->notice());
    EXPECT_FALSE(store->restartProgress());

    // Built entirely from the remembered record; force is the one value that differs from the
    // first request.
    const SessionRestartOutcome forced = restartToEnd(busy->machine, busy->cli, busy->id, busy->update, true);
    EXPECT_EQ(lastPost(kRestart).value("force"), QJsonValue(true));
    EXPECT_TRUE(std::holds_alternative<SessionRestartOutcome::Resumed>(forced.value));
    // The forced restart clears the record, so the question is not put a second time.
    EXPECT_FALSE(store->busyRestart("server", "codex", "sa-busy-9"));
}

// Covers the life of a tap answer: a placeholder at once, the server's sentence when it arrives,
// removal when the server does not confirm, and expiry after a minute.
TEST_F(LiveContinuityStoreTest, RestartNowShowsItsTapAnswerAtOnceAndTheServersSentenceAfter)
{
    test::runTask(store->refresh());
    // A full copy of the row, because the refreshes during this test replace the status it came
    // from.
    const ContinuitySessionState pending = *store->state("server", "claude", "rr-update-9e4");
    bool sawPlaceholder = false;
    QObject::connect(store.get(), &ContinuityStore::changed, [&] {
        if (store->tapAnswers().value(pending.key()).state == QLatin1String("inflight")) sawPlaceholder = true;
    });
    // Started but not yet awaited, so the two checks that follow see the state before any server
    // answer could have been handled.
    auto tapping = store->restartNow(pending);
    EXPECT_TRUE(sawPlaceholder);
    EXPECT_EQ(store->rowFeedback("server", "claude", "rr-update-9e4"), QStringLiteral("Restarting…"));
    // A task can only be moved, and it is now run to its end.
    test::runTask(std::move(tapping));
    // The demo now reports the row restarting, so the row shows its update detail.
    EXPECT_EQ(store->rowFeedback("server", "claude", "rr-update-9e4"), QStringLiteral("Restarting now (v2.1.0)"));
    // The stored answer is the server's sentence with its full stop, while the row feedback above
    // is the update detail without one. The two come from different sources although they read
    // alike.
    EXPECT_EQ(store->tapAnswer("server", "claude", "rr-update-9e4"), QStringLiteral("Restarting now (v2.1.0)."));

    // An answer without a state is not a confirmation.
    server().script("POST", "/api/home/continuity/updates/restart-now",
                    homesim::SimResponse::json(test::jsonObject(R"({"ok":true})")));
    test::runTask(store->restartNow(pending));
    // The placeholder must go when the confirmation is missing, or the row would go on saying it
    // is restarting.
    EXPECT_FALSE(store->tapAnswers().contains(pending.key()));
    EXPECT_EQ(store->notice(), QStringLiteral("Restart now failed: ") +
                                   APIError::transport(QStringLiteral("The server did not confirm this restart.")).errorDescription());
    // An answer older than a minute is not shown, whatever the row.
    store->queueTap(pending.key(), ContinuityTapAnswer{QStringLiteral("Queued"), clock.now().addSecs(-61), QStringLiteral("inflight"), {}});
    EXPECT_FALSE(store->tapAnswer("server", "claude", "rr-update-9e4"));
    // The expired answer, stamped 61 s ago, is gone from the map as well and not merely hidden
    // from the lookup.
    EXPECT_FALSE(store->tapAnswers().contains(pending.key()));
}

// The limit goes out in the query, and a wrong shape ends in a decoding error, so a broken answer
// cannot pass for an empty history.
TEST_F(LiveContinuityStoreTest, HistoryAsksForItsLimitAndFailsOnAWrongShape)
{
    const QList<ContinuityHistoryEvent> events = test::runTask(store->history(30));
    // The demo has four events, fewer than the 30 asked for. The limit of 2 below is the one that
    // cuts the list.
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(server().requestsTo("/api/home/continuity/history").last().query.toString(), QStringLiteral("limit=30"));
    EXPECT_EQ(test::runTask(store->history(2)).size(), 2);
    // The list sits under the wrong key, so the expected one is missing altogether.
    server().script("GET", "/api/home/continuity/history", homesim::SimResponse::json(test::jsonObject(R"({"items":[]})")));
    EXPECT_EQ(test::failureOf<APIError>(store->history(30)).kind(), APIError::Case::decoding);
    // The right key, but an event whose machine is a number. The read fails instead of skipping
    // that event and returning an empty list.
    server().script("GET", "/api/home/continuity/history",
                    homesim::SimResponse::json(test::jsonObject(R"({"events":[{"machine":7}]})")));
    EXPECT_EQ(test::failureOf<APIError>(store->history(30)).kind(), APIError::Case::decoding);
}

} // namespace
