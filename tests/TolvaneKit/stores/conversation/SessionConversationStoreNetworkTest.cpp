/*
 * Drives a conversation store against a simulated home server and checks how history pages, the
 * event stream, the saved copy on disk and the local outbox combine into one event list. In the
 * fixture, stores talk to the in-process server over HTTP, while the tests change the demo
 * conversation behind it and wait until the store has caught up. The device copy is installed
 * through a static setter, so it is shared by the stores of a test and has to be cleared
 * afterwards. Two tests replace real time with a manual clock, one for an activity poller that
 * needs no server and one for the spacing of saves. The last test follows connection traces from
 * opening a conversation to its first page.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/ConnectionTraceBus.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/diagnostics/ConnectionTraceSink.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityStore.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/instantload/ConversationCache.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "homesim/SimRequest.h"
#include "homesim/demo/ConversationDemo.h"

#include "ConversationTestSupport.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <variant>

using namespace tolvane;

namespace {

// The demo is seeded under this triple and the default makeStore() opens the same one. If the two
// drifted apart, a store would read a conversation that holds none of the seeded events.
const QString kNetMachine = QStringLiteral("server");
const QString kNetCli = QStringLiteral("claude");
const QString kNetID = QStringLiteral("conv-1");

// Gives each test its own simulated server, demo conversation state, temporary folder and device
// store. Tests act on the server side through demo and seed(), and look at the result through the
// store or through the request log.
class ConversationStoreNetwork : public test::HomesimTest {
protected:
    // The base set-up comes first because the demo state is built on server(). The folder is
    // asserted valid before the device store is created in it, and the static setter comes last,
    // so stores made in the test body find a working device copy.
    void SetUp() override
    {
        HomesimTest::SetUp();
        demo = std::make_unique<homesim::ConversationDemoState>(server(), [](auto handler) { return handler; });
        demo->install();
        ASSERT_TRUE(dir.isValid());
        device = InstantLoadStore::create(dir.path());
        SessionConversationStore::setDeviceCopy(device);
    }
    void TearDown() override
    {
        // The setter is static, so without this reset the device store of this test would stay
        // installed for whatever runs next.
        SessionConversationStore::setDeviceCopy(nullptr);
        // A background copy save may still be queued on the device store's
        // worker: let it land while its folder exists. Left queued, it ran
        // during process exit, failed on the removed folder and logged into
        // the already destroyed log captures (a crash after a passing test).
        if (device) device->flushWrites();
        HomesimTest::TearDown();
    }
    APIClient client(const QUrl& url) { return APIClient(url, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Only the outbox is filled in and the other services keep their defaults. A test that needs a
    // manual clock or a trace bus has to build its store by hand.
    std::unique_ptr<SessionConversationStore> makeStore(const SessionConversationTarget& target, const QUrl& url)
    {
        SessionConversationStore::Services services;
        services.outbox = outbox;
        return std::make_unique<SessionConversationStore>(client(url), target, services);
    }
    std::unique_ptr<SessionConversationStore> makeStore() { return makeStore({kNetMachine, kNetCli, kNetID}, baseUrl()); }
    // Event ids are padded to five digits and the same number is used as the event's second, so
    // text order and time order agree. seed(120) yields h00000 to h00119, and seed(600, 1000)
    // yields h01000 to h01599.
    void seed(int count, int firstSecond = 0)
    {
        QList<QJsonObject> events;
        for (int i = 0; i < count; ++i)
            events.append(test::conversationEventJson(QStringLiteral("h%1").arg(firstSecond + i, 5, 10, QLatin1Char('0')),
                                                      firstSecond + i));
        demo->append(kNetMachine, kNetCli, kNetID, events);
    }
    // The log grows until clearRequests() is called, so counts taken from here include reads made
    // earlier in the same test. Stream requests use another path and are not in it.
    QList<homesim::SimRequest> historyReads() { return server().requestsTo(QStringLiteral("/api/home/chat/events")); }

    // Members are destroyed in reverse order, which matters here: the fixture's hold on the device
    // store goes before the temporary folder, and the demo state goes before the server owned by
    // the base class.
    std::unique_ptr<homesim::ConversationDemoState> demo;
    QTemporaryDir dir;
    std::shared_ptr<InstantLoadStore> device;
    // Shared with the stores, so a test can add an entry after a store has been built and that
    // store still sees it.
    std::shared_ptr<test::MemoryOutbox> outbox = std::make_shared<test::MemoryOutbox>();
};

} // namespace

// 120 events fit into one page of 500, so a single newest-first page holds the whole conversation.
// The cursor then names the newest event, h00119, and the stream has to resume from exactly there.
TEST_F(ConversationStoreNetwork, FirstOpenReadsNewestFirstCommitsStreamsAndSavesTheCopy)
{
    seed(120);
    auto store = makeStore();
    test::runTask(store->start());
    ASSERT_TRUE(test::waitUntil([&] { return store->isStreaming(); }));
    EXPECT_EQ(store->events().size(), 120);
    EXPECT_EQ(store->cursor(), "h00119");
    const QUrlQuery first(historyReads().first().rawPathAndQuery.section(QLatin1Char('?'), 1));
    EXPECT_EQ(first.queryItemValue("order"), "desc");
    EXPECT_EQ(first.queryItemValue("limit"), "500");
    // isStreaming() is the store's view. The server's own count is awaited as well, because the
    // request examined next must have reached it.
    ASSERT_TRUE(test::waitUntil([&] { return server().openStreams(QStringLiteral("/api/home/chat/stream")).size() == 1; }));
    const QList<homesim::SimRequest> streams = server().requestsTo(QStringLiteral("/api/home/chat/stream"));
    EXPECT_TRUE(streams.last().rawPathAndQuery.contains(QStringLiteral("cursor=h00119")));
    EXPECT_TRUE(ConversationCache::hasSavedCopy(store->target(), *device));
    EXPECT_TRUE(store->hasLoadedHistory());
    EXPECT_EQ(store->savedRevision(), store->contentRevision());

    // Three streamed events: one merge.
    const qint64 revision = store->contentRevision();
    // One append call delivers the three events together. The revision must rise by 1 and not by
    // 3, while the list grows from 120 to 123.
    demo->append(kNetMachine, kNetCli, kNetID,
                 {test::conversationEventJson("s1", 200), test::conversationEventJson("s2", 201),
                  test::conversationEventJson("s3", 202)});
    ASSERT_TRUE(test::waitUntil([&] { return store->events().size() == 123; }));
    EXPECT_EQ(store->contentRevision(), revision + 1);
    EXPECT_EQ(store->cursor(), "s3");

    // A reset frame: the next read replaces the list.
    demo->resetStreams(kNetMachine, kNetCli, kNetID);
    // The log is not cleared in this test, so the threshold of 3 includes the reads made while
    // opening.
    ASSERT_TRUE(test::waitUntil([&] { return historyReads().size() >= 3; }));
    // The list has 123 events before and after the replacement, so its size alone proves nothing.
    // Waiting for needsResync() to clear shows that the new read has been applied.
    ASSERT_TRUE(test::waitUntil([&] { return store->isStreaming() && !store->needsResync(); }));
    EXPECT_EQ(store->events().size(), 123);
    store->stop();
    EXPECT_FALSE(store->isStreaming());
}

TEST_F(ConversationStoreNetwork, ReopenPaintsTheSavedCopyWithTheServerDownThenReplaces)
{
    seed(120);
    {
        // This store lives only inside the block. What it leaves behind is the saved copy, which
        // the later stores start from.
        auto store = makeStore();
        test::runTask(store->refresh());
        ASSERT_EQ(store->events().size(), 120);
        ASSERT_TRUE(ConversationCache::hasSavedCopy(store->target(), *device));
    }

    // Nothing listens on the closed port: the copy alone paints.
    Log::Capture log;
    auto offline = makeStore({kNetMachine, kNetCli, kNetID}, QUrl(QStringLiteral("http://127.0.0.1:9")));
    offline->beginSavedCopyRestore();
    // The flag must be set as soon as the call returns, before any event loop run, so the wait
    // below cannot end before the restore has begun.
    EXPECT_TRUE(offline->isRestoringSavedCopy());
    ASSERT_TRUE(test::waitUntil([&] { return !offline->isRestoringSavedCopy(); }));
    EXPECT_EQ(offline->events().size(), 120);
    EXPECT_TRUE(offline->hasLoadedHistory());
    // Restored rows count as loaded history but remain provisional: the store still asks for a
    // resync, and remembers that its next read is the first one after a saved copy.
    EXPECT_TRUE(offline->needsResync());
    EXPECT_TRUE(offline->firstReadAfterSavedCopy());
    EXPECT_TRUE(log.contains(QStringLiteral("instant load: conversation 120 saved rows shown in")));
    EXPECT_TRUE(offline->matchingPrebuiltLookupIndex().has_value());
    // Rows from the copy are not new to the owner, so restoring 120 of them leaves the arrival
    // count at zero.
    EXPECT_EQ(offline->arrivalCount(), 0);

    // Back online: 600 new events since the copy, so the first read replaces
    // with the newest page; the owner's local bubble survives and is never saved.
    seed(600, 1000);
    auto store = makeStore();
    store->beginSavedCopyRestore();
    ASSERT_TRUE(test::waitUntil([&] { return !store->isRestoringSavedCopy(); }));
    ASSERT_EQ(store->events().size(), 120);
    outbox->add("c1", "still sending");
    store->showOutboxBubble("c1", "still sending", std::nullopt, {}, std::nullopt);
    // Clearing the log here makes the count of 2 below cover this refresh alone.
    server().clearRequests();
    test::runTask(store->refresh());
    // The forward read starts from the copy's last event, h00119. With 600 newer events and pages
    // of 500 it cannot reach the end in one page, so the store gives up on merging and asks for
    // the newest page.
    ASSERT_EQ(historyReads().size(), 2) << "the forward read, then the newest page";
    EXPECT_TRUE(historyReads().last().rawPathAndQuery.contains(QStringLiteral("order=desc")));
    // The total is above the 500 events of a page because rows the store adds itself are in the
    // list too.
    EXPECT_EQ(store->events().size(), 502);
    EXPECT_EQ(store->cursor(), "h01599");
    EXPECT_TRUE(store->hasOlderOnServer());
    EXPECT_TRUE(store->localReceiptEventIDs().contains("outbox-c1"));
    EXPECT_FALSE(store->needsResync());
    // Loaded from disk, not from the store, so this checks what was really written. The copy keeps
    // 300 events, fewer than the list holds, and serverOlder tells a later restore that there is
    // more to fetch.
    const std::optional<ConversationSnapshot> copy = ConversationCache::load(store->target(), *device);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->events.size(), 300);
    for (const auto& e : copy->events) EXPECT_FALSE(e.eventID.startsWith(QStringLiteral("outbox-")));
    EXPECT_TRUE(copy->serverOlder);
}

// 1200 events come in as pages of 500, 500 and 200. After the third one the server has nothing
// older, so another loadOlder() returns false. The rest of the test shows that failed refreshes
// leave those 1200 events in place.
TEST_F(ConversationStoreNetwork, OlderPagesAndAWrongAnswer)
{
    seed(1200);
    auto store = makeStore();
    test::runTask(store->refresh());
    ASSERT_EQ(store->events().size(), 500);
    EXPECT_TRUE(store->hasOlderOnServer());
    EXPECT_TRUE(test::runTask(store->loadOlder()));
    EXPECT_EQ(store->events().size(), 1000);
    EXPECT_EQ(store->olderPagesLoaded(), 1);
    EXPECT_EQ(store->arrivalCount(), 0) << "history is not counted as arrivals";
    EXPECT_TRUE(test::runTask(store->loadOlder()));
    EXPECT_EQ(store->events().size(), 1200);
    EXPECT_FALSE(store->hasOlderOnServer());
    EXPECT_FALSE(test::runTask(store->loadOlder())) << "nothing older: no request";

    // A page about another session fails the read with the identity text.
    server().script("GET", QStringLiteral("/api/home/chat/events"),
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", kNetMachine}, {"cli", kNetCli}, {"id", "other"},
                                                           {"events", QJsonArray()}, {"hasMore", false}}));
    Log::Capture log;
    test::runTask(store->refresh());
    ASSERT_TRUE(store->error());
    EXPECT_TRUE(store->error()->startsWith(QStringLiteral("Conversation unavailable: "))) << store->error()->toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("chat refresh failed: ")));
    EXPECT_EQ(store->loadProgress().phase, RequestProgress::Phase::failed);
    EXPECT_EQ(store->loadProgress().failureMessage, store->error());
    EXPECT_FALSE(store->isLoading());
    // A failed refresh reports its error but keeps what was already shown.
    EXPECT_EQ(store->events().size(), 1200);

    // A malformed event fails the page, not the app.
    server().script("GET", QStringLiteral("/api/home/chat/events"),
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", kNetMachine}, {"cli", kNetCli}, {"id", kNetID},
                                                           {"events", QJsonArray{QJsonObject{{"eventId", 5}}}},
                                                           {"hasMore", false}}));
    test::runTask(store->refresh());
    EXPECT_TRUE(store->error().has_value());
    test::runTask(store->refresh());
    EXPECT_FALSE(store->error().has_value()) << "a good page clears it";
}

TEST_F(ConversationStoreNetwork, TheScreenAndWarningFollowTheCursorFramesOfAnOpenStream)
{
    seed(5);
    auto store = makeStore();
    test::runTask(store->start());
    // The stream is open before anything changes: only its cursor frames can
    // bring the changes.
    ASSERT_TRUE(test::waitUntil([&] { return server().openStreams(QStringLiteral("/api/home/chat/stream")).size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return store->cursor() == "h00004"; }));
    EXPECT_FALSE(store->liveOutput());
    // A reference into the demo's own state: changing it sends nothing by itself. The store learns
    // of the change when an append makes the server send the next frame.
    homesim::ConversationDemoState::Conversation& session = demo->conversation(kNetMachine, kNetCli, kNetID);
    session.liveOutput = QJsonObject{{"available", true}, {"source", "tmux"}, {"text", "$ make\nok"}};
    session.ownerWarning = QJsonObject{{"code", "quota"}, {"message", "Nearly out of quota."}};
    // An append with no events still produces a cursor frame, and that frame carries the current
    // screen and warning.
    demo->append(kNetMachine, kNetCli, kNetID, {});
    ASSERT_TRUE(test::waitUntil([&] { return store->liveOutput() && store->liveOutput()->text == "$ make\nok"; }));
    // Not awaited separately, because the warning travels in the same frame as the screen text
    // awaited above.
    ASSERT_TRUE(store->ownerWarning());
    EXPECT_EQ(store->ownerWarning()->message, "Nearly out of quota.");

    // A frame that brings events keeps both.
    demo->append(kNetMachine, kNetCli, kNetID, {test::conversationEventJson("s1", 100)});
    // The old values would pass the checks below even if the frame had not arrived yet. Waiting
    // for the cursor to reach s1 makes sure it has been handled.
    ASSERT_TRUE(test::waitUntil([&] { return store->cursor() == "s1"; }));
    ASSERT_TRUE(store->liveOutput());
    EXPECT_EQ(store->liveOutput()->text, "$ make\nok");
    EXPECT_TRUE(store->ownerWarning());

    // The server no longer reports them: a frame without them clears both.
    session.liveOutput = QJsonObject();
    session.ownerWarning = QJsonObject();
    demo->append(kNetMachine, kNetCli, kNetID, {});
    ASSERT_TRUE(test::waitUntil([&] { return !store->liveOutput(); }));
    EXPECT_FALSE(store->ownerWarning());
    store->stop();
}

// A store that goes while its stream is open ends the stream's reader with
// it, with no event loop run: the reader's frames, its queue and the client
// copies they hold are freed at once. Left for the event loop, they stayed
// for good when the window or the application closed right after. The
// measure is what a store leaves of its client once its stream has ended
// before it went: the same, right away, for one that goes mid-stream.
TEST_F(ConversationStoreNetwork, AStoreThatGoesEndsItsOpenStreamAtOnce)
{
    seed(5);
    // The strong pointer is moved into the client and the caller keeps only a weak one, which does
    // not add to use_count(). The count therefore shows how many owners remain among the store and
    // its client copies.
    const auto streamingStore = [&](std::weak_ptr<test::CookieAuth>& held) {
        auto auth = std::make_shared<test::CookieAuth>();
        held = auth;
        SessionConversationStore::Services services;
        services.outbox = outbox;
        auto store = std::make_unique<SessionConversationStore>(
            APIClient(baseUrl(), std::move(auth), nullptr, nullptr, false),
            SessionConversationTarget{kNetMachine, kNetCli, kNetID}, services);
        test::runTask(store->start());
        EXPECT_TRUE(test::waitUntil([&] { return store->isStreaming(); }));
        return store;
    };
    const auto openStreams = [&] { return server().openStreams(QStringLiteral("/api/home/chat/stream")).size(); };

    std::weak_ptr<test::CookieAuth> stoppedAuth;
    auto stopped = streamingStore(stoppedAuth);
    ASSERT_TRUE(test::waitUntil([&] { return openStreams() == 1; }));
    stopped->stop();
    ASSERT_TRUE(test::waitUntil([&] { return openStreams() == 0; }));
    // Pending events are run before and after this store is destroyed, so that the baseline has no
    // release still waiting.
    QCoreApplication::processEvents();
    stopped.reset();
    QCoreApplication::processEvents();
    // The floor is measured instead of assumed to be zero, so the comparison still holds if
    // something other than the stream's reader keeps a copy of the client.
    const long floor = stoppedAuth.use_count();

    std::weak_ptr<test::CookieAuth> goneAuth;
    auto gone = streamingStore(goneAuth);
    ASSERT_TRUE(test::waitUntil([&] { return openStreams() == 1; }));
    // The stream has carried a frame, so its queue holds memory of its own.
    demo->append(kNetMachine, kNetCli, kNetID, {test::conversationEventJson("s1", 100)});
    ASSERT_TRUE(test::waitUntil([&] { return gone->cursor() == "s1"; }));
    ASSERT_TRUE(gone->isStreaming());
    // Nothing may run the event loop between this reset and the count below. A wait here would let
    // a delayed release finish and hide the very thing being tested.
    gone.reset();
    EXPECT_EQ(goneAuth.use_count(), floor) << "the stream's reader still holds copies of the client";
}

TEST_F(ConversationStoreNetwork, StopDuringAReadAppliesNothing)
{
    seed(50);
    auto store = makeStore();
    demo->setReadStallMs(300);
    // The task starts running at the call and suspends on the network, so isLoading() is already
    // true on the next line. The 300 ms stall keeps the answer away until after stop().
    auto read = store->refresh();
    ASSERT_TRUE(store->isLoading());
    store->stop();
    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->loadingID());
    EXPECT_EQ(store->loadProgress().phase, RequestProgress::Phase::idle);
    // The read is still awaited to its end after stop(). Only then do the empty list and the
    // missing error prove that the late answer was dropped.
    test::runTask(std::move(read));
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_FALSE(store->error());
    EXPECT_FALSE(store->hasLoadedHistory());
}

TEST_F(ConversationStoreNetwork, OpenCodeOnTheServerAsksForTheResumeOnce)
{
    int triggers = 0;
    // The answer says ok and echoes the requested id, so only liveRuntime being false can cause
    // the refusal. The counter lives in the test body and counts the calls over both stores.
    server().route("POST", QStringLiteral("/api/home/trigger"), [&](const homesim::SimRequest& request) {
        ++triggers;
        const QJsonObject body = request.json().toObject();
        return homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "opencode"},
                                                      {"id", body.value("id")}, {"liveRuntime", false}});
    });
    auto store = makeStore({QStringLiteral("server"), QStringLiteral("opencode"), QStringLiteral("oc-9")}, baseUrl());
    test::runTask(store->start());
    ASSERT_TRUE(test::waitUntil([&] { return store->error().has_value(); }));
    EXPECT_EQ(*store->error(), QStringLiteral("Could not open this OpenCode session: Network error: Resume refused: owner "
                                              "did not confirm fresh live runtime for session oc-9."));
    // A refused resume ends the start by itself, without a call to stop().
    ASSERT_TRUE(test::waitUntil([&] { return !store->isStarted(); }));
    store->stop();
    // Starting the same store again goes on to read history and does not repeat the trigger, so
    // the counter stays at 1.
    test::runTask(store->start());
    ASSERT_TRUE(test::waitUntil([&] { return historyReads().size() >= 1; }));
    store->stop();
    EXPECT_EQ(triggers, 1);

    // OpenCode elsewhere gets no trigger.
    auto elsewhere = makeStore({QStringLiteral("workstation"), QStringLiteral("opencode"), QStringLiteral("oc-1")}, baseUrl());
    test::runTask(elsewhere->start());
    ASSERT_TRUE(test::waitUntil([&] { return historyReads().size() >= 2; }));
    elsewhere->stop();
    EXPECT_EQ(triggers, 1);
}

// One answer is used per poll. The first is taken as soon as run() is called and the other nine by
// advancing the clock 2000 ms each, so since[i] is the state right after answer i.
TEST(SessionChatActivityStore, PollTimelineOnAnInjectedClock)
{
    ManualClock clock;
    clock.setNow(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    SessionChatActivityStore store(&clock);
    EXPECT_EQ(store.activity().label, "Checking activity…");

    using State = SessionChatActivity::State;
    // Answers 5 and 6 are disconnected in a row and give one report. The idle at 7 rearms it, so 8
    // reports again, and the exception at 9 gives the third report.
    QList<std::variant<State, std::exception_ptr>> answers{
        State::working, State::working, State::unknown, State::working, State::waiting,
        State::disconnected, State::disconnected, State::idle, State::disconnected,
        std::make_exception_ptr(APIError::transport(QStringLiteral("offline")))};
    int loads = 0;
    QStringList reports;
    QList<std::optional<QDateTime>> since;
    CancellationToken token;
    // Throwing inside the coroutine makes the load fail as a task, the way a real network error
    // would reach the poller. The lambda captures by reference and must outlive the run, which is
    // awaited before the test ends.
    auto loader = [&]() -> QCoro::Task<SessionChatActivity> {
        const auto answer = answers.at(loads++);
        if (std::holds_alternative<std::exception_ptr>(answer)) std::rethrow_exception(std::get<std::exception_ptr>(answer));
        co_return SessionChatActivity::placeholder(QStringLiteral("Label"), std::get<State>(answer));
    };
    auto reporter = [&](QString message) -> QCoro::Task<void> {
        reports.append(message);
        co_return;
    };
    auto run = store.run(SessionConversationTarget{"m", "c", "i"}, reporter, loader, token);
    since.append(store.workingSince());
    for (int i = 1; i < answers.size(); ++i) {
        clock.advance(2000);
        since.append(store.workingSince());
    }
    EXPECT_EQ(loads, answers.size());
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // The fourth reading comes 6 s after the start, yet the value is still the start time: a
    // single unknown between working readings does not restart the period.
    EXPECT_EQ(since.at(3), t0) << "working, working, unknown, working keep the first start";
    EXPECT_FALSE(since.at(4)) << "waiting clears it";
    EXPECT_EQ(reports, (QStringList{"Label", "Label", "Network error: offline"}))
        << "three disconnected readings report twice: once, then again after idle";
    EXPECT_EQ(store.activity().label, "Activity refresh unavailable");
    // Cancelling has to come before the clock moves. All ten answers are used up, and another poll
    // would index past the end of the list.
    token.cancel();
    clock.advance(2000);
    test::runTask(std::move(run));
    EXPECT_EQ(store.activity().label, "Activity paused");
    EXPECT_FALSE(store.workingSince());
}

// The first store only puts a copy on disk. The second is stopped while its restore is under way,
// so it must end up as if no copy existed: no events, no history, no cursor.
TEST_F(ConversationStoreNetwork, StopDuringARestoreAppliesNothing)
{
    seed(40);
    {
        auto first = makeStore();
        test::runTask(first->refresh());
        ASSERT_TRUE(ConversationCache::hasSavedCopy(first->target(), *device));
    }
    auto store = makeStore();
    store->beginSavedCopyRestore();
    ASSERT_TRUE(store->isRestoringSavedCopy());
    store->stop();
    EXPECT_FALSE(store->isRestoringSavedCopy());
    // Give the worker time to finish; its result must be dropped.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_FALSE(store->hasLoadedHistory());
    EXPECT_FALSE(store->cursor());
}

TEST_F(ConversationStoreNetwork, UnforcedSavesWaitThreeSecondsAndANewRevision)
{
    seed(10);
    ManualClock clock;
    // Starts at the real time, but from then on moves only through advance(), so the waiting
    // periods are exact and cost no real time.
    clock.setNow(QDateTime::currentDateTimeUtc());
    SessionConversationStore::Services services;
    services.clock = &clock;
    services.outbox = outbox;
    SessionConversationStore store(client(baseUrl()), {kNetMachine, kNetCli, kNetID}, services);
    test::runTask(store.refresh());
    ASSERT_EQ(store.savedRevision(), store.contentRevision()) << "the newest page is saved at once";
    const QDateTime firstSave = *store.savedAt();

    // Feeds frames straight into the store without the server. The event frame only collects into
    // the batch, and the cursor frame that follows completes it, so both calls must share the same
    // batch.
    const auto deliver = [&store](const QString& id, int second) {
        QList<SessionConversationEvent> batch;
        store.handleStreamFrame(test::conversationEvent(id, second), batch);
        SessionConversationCursorFrame frame;
        frame.next = id;
        store.handleStreamFrame(frame, batch);
    };
    // With the first save at T, the change at T+1 s is held back and at T+3 s it is due. At T+8 s
    // enough time has passed, but the revision is unchanged and nothing is written.
    clock.advance(1000);
    deliver("x1", 100);
    EXPECT_LT(store.savedRevision(), store.contentRevision()) << "1 s after the last save";
    EXPECT_EQ(store.savedAt(), firstSave);
    clock.advance(2000);
    deliver("x1", 100); // nothing new, but the change from before is now due
    ASSERT_TRUE(test::waitUntil([&] { return store.savedRevision() == store.contentRevision(); }))
        << "recorded once the write has run";
    EXPECT_EQ(store.savedAt(), clock.now());
    const qint64 saved = store.savedRevision();
    clock.advance(5000);
    deliver("x1", 100);
    EXPECT_EQ(store.savedRevision(), saved) << "no new revision, no write";
    // The copy holds the 10 seeded events plus x1, which counts once although it was delivered
    // three times.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto copy = ConversationCache::load(store.target(), *device);
        return copy && copy->events.size() == 11;
    }));
}

// The newest 500 events run from audit-0701 to audit-1200. The cursor names the last of them and
// the older cursor the first, which is where the next older page continues.
TEST_F(ConversationStoreNetwork, DemoFixturesServeTheLongConversation)
{
    demo->loadFixtures();
    auto store = makeStore({QStringLiteral("server"), QStringLiteral("claude"),
                            QStringLiteral("a7c3e9d2-1f4b-4b8a-b6e0-3c2d1e0f9a88")},
                           baseUrl());
    test::runTask(store->refresh());
    EXPECT_EQ(store->events().size(), 500);
    EXPECT_EQ(store->cursor(), "audit-1200");
    EXPECT_EQ(store->olderCursor(), "audit-0701");
    EXPECT_TRUE(test::runTask(store->loadOlder()));
    EXPECT_EQ(store->events().size(), 1000);
}

namespace {

// Keeps the traces it is given so the test can look at them after the bus has passed them on.
class StoreTraceSink : public ConnectionTraceSink {
public:
    void append(const ConnectionTrace& trace) override { traces.append(trace); }
    QList<ConnectionTrace> traces;
};

} // namespace

TEST_F(ConversationStoreNetwork, OpeningTracesTheFirstPageAndItsRequestCarriesTheTrace)
{
    struct Case {
        const char* name;
        int failures; // history reads the server fails first
    };
    for (const Case& c : {Case{"the page arrives", 0}, Case{"the page fails", 1}}) {
        SCOPED_TRACE(c.name);
        // The context is set through a static call, so a trace left over from the previous case
        // could end up on this case's requests. It is cleared again after the loop for the tests
        // that follow.
        ConnectionTraceContext::set(std::nullopt);
        server().clearRequests();
        // Each case gets its own conversation, traced-0 or traced-1, so its events and its trace
        // key are not mixed up with those of the other case.
        const QString id = QStringLiteral("traced-") + QString::number(c.failures);
        demo->append(kNetMachine, kNetCli, id, {test::conversationEventJson("t1", 1), test::conversationEventJson("t2", 2)});
        demo->failReads(c.failures, 503);
        auto sink = std::make_shared<StoreTraceSink>();
        // Declared before the store, which receives only a raw pointer to it, so the store is
        // destroyed first.
        ConnectionTraceBus bus(ConnectionTraceBus::Services{sink, nullptr, {}, QStringLiteral("1.0 (1)")});
        SessionConversationStore::Services services;
        services.outbox = outbox;
        services.traces = &bus;
        auto store = std::make_unique<SessionConversationStore>(client(baseUrl()), SessionConversationTarget{kNetMachine, kNetCli, id},
                                                                services);
        test::runTask(store->start());
        const QString key = kNetMachine + "|" + kNetCli + "|" + id;
        ASSERT_TRUE(test::waitUntil([&] { return !sink->traces.isEmpty(); }));
        EXPECT_FALSE(bus.hasOpenTrace(key));
        const ConnectionTrace& trace = sink->traces.first();
        EXPECT_EQ(trace.target, (ConnectionTrace::Target{kNetMachine, kNetCli}));
        ASSERT_EQ(trace.spans.size(), 2);
        EXPECT_EQ(trace.spans[0].name, QStringLiteral("tap_to_request"));
        EXPECT_EQ(trace.spans[1].name, QStringLiteral("history_first_page"));
        EXPECT_EQ(trace.spans[1].ok, c.failures == 0);
        // The expected 2 matches the two events appended above, not the length of the response
        // body. A failed page records 0.
        EXPECT_EQ(trace.spans[1].bytes, c.failures == 0 ? 2 : 0);
        if (c.failures) {
            ASSERT_TRUE(trace.spans[1].error);
            EXPECT_FALSE(trace.spans[1].error->isEmpty());
        }
        // The first history read went out under the open trace.
        ASSERT_FALSE(historyReads().isEmpty());
        EXPECT_EQ(historyReads().first().header("X-TN-Trace"), trace.traceId.toUtf8());
        // Later reads of the same start are not traced again.
        if (c.failures) {
            // In the failing case the store reads again and then gets both events. Waiting for
            // them ensures that the later read has happened before the check that there is still
            // only one trace.
            ASSERT_TRUE(test::waitUntil([&] { return store->events().size() == 2; }));
        }
        EXPECT_EQ(sink->traces.size(), 1);
        store->stop();
    }
    ConnectionTraceContext::set(std::nullopt);
}
