/*
 * Drives a conversation store, the gate that tracks typing and the registry of withdrawn sends,
 * with a manual clock in place of real time. The fixture builds a store around a shared clock,
 * gate and outbox, then passes stream frames to it by hand. Events gather in a batch and a cursor
 * frame commits them: at once when nobody is typing, otherwise into a held burst that ends with
 * typing, its deadline, a stop or a reset. Tests of held batches therefore note a keystroke before
 * they deliver. The last two tests use the registry, through a real settings file, and the gate
 * without a store.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/conversation/SessionUndoOutboxRegistry.h"

#include "ConversationTestSupport.h"
#include "support/CookieAuth.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;
using Field = SessionConversationStore::Field;

namespace {

class ConversationStoreOffline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed start lets the tests compare recorded times exactly instead of within a
        // tolerance.
        clock.setNow(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
        // The test keeps its own share of the outbox, so it can add entries and read which ones
        // the store finished.
        outbox = std::make_shared<test::MemoryOutbox>();
        SessionConversationStore::Services services;
        services.clock = &clock;
        services.gate = &gate;
        services.outbox = outbox;
        store = std::make_unique<SessionConversationStore>(
            APIClient(QUrl(QStringLiteral("http://127.0.0.1:9")), std::make_shared<test::CookieAuth>(), nullptr, nullptr,
                      false),
            SessionConversationTarget{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s1")}, services);
        // Connected after construction, so the counts cover only later changes. A field that was
        // never announced reads as 0 through QHash::value.
        QObject::connect(store.get(), &SessionConversationStore::changed, [this](Field f) { ++notified[f]; });
    }
    SessionConversationCursorFrame cursor(const QString& next, bool hasMore = false)
    {
        SessionConversationCursorFrame f;
        f.next = next;
        f.hasMore = hasMore;
        return f;
    }
    /// One batch of the stream: its events, then its cursor frame.
    void deliver(const QList<SessionConversationEvent>& events, const SessionConversationCursorFrame& frame)
    {
        QList<SessionConversationEvent> batch;
        // A failed assertion returns from this helper only; the calling test carries on with the
        // failure recorded.
        for (const auto& e : events) ASSERT_TRUE(store->handleStreamFrame(e, batch));
        store->handleStreamFrame(frame, batch);
    }

    // Declaration order matters here: the gate takes the clock's address and the store gets raw
    // pointers to both, so the store must be destroyed before either of them.
    ManualClock clock;
    WorkingAnimationGate gate{&clock};
    std::shared_ptr<test::MemoryOutbox> outbox;
    std::unique_ptr<SessionConversationStore> store;
    QHash<Field, int> notified;
};

} // namespace

TEST_F(ConversationStoreOffline, InitialValues)
{
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_EQ(store->contentRevision(), 0);
    // The content revision starts at 0, so -1 cannot be mistaken for a saved or committed
    // revision.
    EXPECT_EQ(store->savedRevision(), -1);
    EXPECT_EQ(store->fastPathCommitRevision(), -1);
    EXPECT_TRUE(store->metadata().eventsAreOrdered);
    EXPECT_TRUE(store->countsArrivals());
    // Negative infinity sorts before every real send time, so the first one is later without a
    // special case.
    EXPECT_EQ(store->metadata().latestOwnerSendSeconds, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(store->activityReceivedAt(), SessionConversationStore::distantPast());
    // One expression covers four optionals, so a failure says that one of them is set but not
    // which.
    EXPECT_FALSE(store->cursor() || store->error() || store->activity() || store->loadingID());
    EXPECT_EQ(store->undoSendProjection(), SessionUndoSendProjection::empty());
    EXPECT_FALSE(store->isRestoringSavedCopy()) << "no device copy: no restore";
    store->beginSavedCopyRestore();
    EXPECT_FALSE(store->isRestoringSavedCopy());
}

TEST_F(ConversationStoreOffline, StreamBatchesMergeOncePerCursorAndEqualWritesStaySilent)
{
    deliver({test::conversationEvent("a", 1), test::conversationEvent("b", 2), test::conversationEvent("c", 3)}, cursor("c"));
    EXPECT_EQ(store->events().size(), 3);
    EXPECT_EQ(store->contentRevision(), 1) << "three events, one merge";
    EXPECT_EQ(store->cursor(), "c");
    EXPECT_EQ(notified.value(Field::events), 1);

    // Events with no cursor frame change nothing.
    QList<SessionConversationEvent> batch;
    // The event lands only in this local list, which no cursor frame follows, so "d" is missing
    // from every later count.
    store->handleStreamFrame(test::conversationEvent("d", 4), batch);
    EXPECT_EQ(store->events().size(), 3);
    EXPECT_EQ(store->cursor(), "c");

    // A re-delivered batch writes nothing.
    deliver({test::conversationEvent("b", 2), test::conversationEvent("c", 3)}, cursor("c"));
    // Still the revision of the first delivery: b and c were already there and the cursor was
    // already "c".
    EXPECT_EQ(store->contentRevision(), 1);
    EXPECT_EQ(notified.value(Field::cursor), 1);

    // A cursor frame with hasMore and the same cursor counts as no more.
    deliver({}, cursor("c", true));
    EXPECT_FALSE(store->hasMoreHistory());
    // "z" differs from the stored "c", so the flag is believed even though the batch has no
    // events.
    deliver({}, cursor("z", true));
    EXPECT_TRUE(store->hasMoreHistory());

    // A local bubble shown twice: the second write is an equal list.
    outbox->add("c1", "hello");
    store->showOutboxBubble("c1", "hello", std::nullopt, {}, std::nullopt);
    const int eventsNotices = notified.value(Field::events);
    const qint64 revision = store->contentRevision();
    store->showOutboxBubble("c1", "hello", std::nullopt, {}, std::nullopt);
    // Showing the bubble again counts as a write, so the revision rises by one, but the list
    // compares equal and its observers hear nothing. The repeated server batch above did not even
    // raise the revision.
    EXPECT_EQ(store->contentRevision(), revision + 1);
    EXPECT_EQ(notified.value(Field::events), eventsNotices);
    EXPECT_EQ(store->localReceiptEventIDs(), (QSet<QString>{"outbox-c1", "outbox-c1-receipt"}));
    EXPECT_EQ(store->serverRowsForCache().size(), 3) << "local rows never reach the copy";

    // The server's own message ends the outbox entry and drops the bubble.
    SessionConversationEvent echoed = test::conversationEvent("u1", 10, "user.message", "hello");
    // The echo has the server's own event id, "u1"; the client id is what ties it to the pending
    // entry.
    echoed.clientEventID = QStringLiteral("c1");
    deliver({echoed}, cursor("u1"));
    EXPECT_EQ(outbox->finished, QStringList{"c1"});
    EXPECT_TRUE(store->localReceiptEventIDs().isEmpty());
    EXPECT_EQ(store->events().last().eventID, "u1");
}

TEST_F(ConversationStoreOffline, ResetFrameDropsTheBurstAndAsksForAReplacement)
{
    // Typing makes the gate hold "a", so the reset has two places to clear: the held burst and the
    // caller's unfinished batch with "b".
    gate.noteKeystroke();
    deliver({test::conversationEvent("a", 1)}, cursor("a"));
    EXPECT_TRUE(store->heldStreamState().hasHeldFrames);
    SessionConversationCursorFrame reset;
    reset.reset = true;
    QList<SessionConversationEvent> batch{test::conversationEvent("b", 2)};
    // Event frames return true when collected; a reset returns false and also empties the batch
    // passed in.
    EXPECT_FALSE(store->handleStreamFrame(reset, batch));
    EXPECT_TRUE(batch.isEmpty());
    EXPECT_FALSE(store->heldStreamState().hasHeldFrames);
    EXPECT_TRUE(store->heldStreamState().events.isEmpty());
    EXPECT_TRUE(store->replaceOnNextRead());
    EXPECT_TRUE(store->needsResync());
    // An empty list shows that the held event was discarded, not merged on the way out.
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_EQ(gate.typingEndObserverCount(), 0) << "the burst's observer left with it";
}

TEST_F(ConversationStoreOffline, TypingHoldsBatchesUntilTypingEnds)
{
    gate.noteKeystroke();
    // A frame that changes nothing is not held.
    QList<SessionConversationEvent> none;
    EXPECT_FALSE(store->holdStreamCursorIfTyping(none, std::nullopt, false, std::nullopt, std::nullopt));

    deliver({test::conversationEvent("a", 1)}, cursor("a"));
    // Each 300 ms step is shorter than the 400 ms after which typing lapses, and the 600 ms in
    // total stays below the burst's 1.6 s deadline. Only the explicit end below can release the
    // events.
    clock.advance(300);
    gate.noteKeystroke();
    deliver({test::conversationEvent("b", 2)}, cursor("b"));
    clock.advance(300);
    gate.noteKeystroke();
    deliver({test::conversationEvent("c", 3)}, cursor("c"));
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_EQ(store->heldStreamState().events.size(), 3);
    EXPECT_EQ(store->streamReadCursor(), "c") << "the stream reopens after the held frames";

    // The held batches merge inside this call, so the checks follow without moving the clock.
    gate.endTyping();
    EXPECT_EQ(store->events().size(), 3);
    EXPECT_EQ(store->contentRevision(), 1) << "one merge for the three batches";
    EXPECT_EQ(store->cursor(), "c");
    EXPECT_FALSE(store->heldStreamState().hasHeldFrames);
}

TEST_F(ConversationStoreOffline, ABurstLastsAtMostItsDeadline)
{
    gate.noteKeystroke();
    deliver({test::conversationEvent("a", 1)}, cursor("a"));
    for (int i = 0; i < 5; ++i) {
        clock.advance(300);
        gate.noteKeystroke(); // typing goes on
    }
    EXPECT_TRUE(store->events().isEmpty()) << "1.5 s into the burst";
    // Five steps of 300 ms make 1,500 ms, and this brings the burst to 1,600 ms. The last
    // keystroke is only 100 ms old, so the end of typing cannot be what applies the event.
    clock.advance(100);
    EXPECT_EQ(store->events().size(), 1) << "applied by its deadline task at 1.6 s";
    EXPECT_TRUE(gate.isTyping());

    // The next visible frame opens a new burst; a frame past its deadline applies it.
    deliver({test::conversationEvent("b", 2)}, cursor("b"));
    EXPECT_EQ(store->events().size(), 1);
    clock.advanceWallOnly(0);
    // Six steps reach 1,800 ms, enough to cross the second burst's 1,600 ms deadline.
    for (int i = 0; i < 6; ++i) {
        clock.advance(300);
        gate.noteKeystroke();
        // The keystroke comes before this exit so that typing is still on when "c" arrives;
        // otherwise "c" would merge at once and the stop would have nothing to apply.
        if (store->events().size() == 2) break;
    }
    EXPECT_EQ(store->events().size(), 2);

    // Stop applies a held burst before the generation changes.
    deliver({test::conversationEvent("c", 3)}, cursor("c"));
    EXPECT_EQ(store->events().size(), 2);
    store->stop();
    EXPECT_EQ(store->events().size(), 3);
}

TEST_F(ConversationStoreOffline, WorkingStateTimeline)
{
    // Each reading below carries its own time as an argument, so the clock itself stays at t0.
    const QDateTime t0 = clock.now();
    SessionChatActivity working = SessionChatActivity::placeholder(QStringLiteral("Working"), SessionChatActivity::State::working);
    working.phrase = QStringLiteral("Reading the logs");
    store->observeActivity(working, t0);
    EXPECT_EQ(store->workingSince(), t0);
    EXPECT_TRUE(store->isWorking());
    EXPECT_EQ(store->liveStripPhrase(), "Reading the logs");
    EXPECT_EQ(store->activityReceivedAt(), t0);

    store->observeActivity(working, t0.addSecs(2));
    EXPECT_EQ(store->workingSince(), t0) << "a second working reading keeps the start";
    EXPECT_EQ(store->activityReceivedAt(), t0) << "moves only every 10 s";

    SessionChatActivity waiting = SessionChatActivity::placeholder(QStringLiteral("Waiting"), SessionChatActivity::State::waiting);
    waiting.phrase = QStringLiteral("Asks a question");
    store->observeActivity(waiting, t0.addSecs(4));
    // Waiting keeps the strip on show but is not work: the start time is cleared and
    // activityIsWorking turns false.
    EXPECT_TRUE(store->isWorking());
    EXPECT_TRUE(store->liveStripWaiting());
    EXPECT_FALSE(store->workingSince());
    EXPECT_FALSE(store->activityIsWorking());
    EXPECT_EQ(store->liveStripPhrase(), "Asks a question");

    const SessionChatActivity unknown = SessionChatActivity::placeholder(QStringLiteral("?"));
    store->observeActivity(unknown, t0.addSecs(6));
    EXPECT_TRUE(store->liveStripWaiting()) << "unknown changes neither the strip nor the waiting look";
    EXPECT_EQ(store->activityState(), SessionChatActivity::State::unknown);

    const SessionChatActivity idle = SessionChatActivity::placeholder(QStringLiteral("Ready"), SessionChatActivity::State::idle);
    store->observeActivity(idle, t0.addSecs(8));
    EXPECT_TRUE(store->isWorking()) << "one idle reading keeps the strip";
    // Idle since 8 s gives 2 s of idleness, and shown since 0 s gives 10 s, so all the conditions
    // for hiding the strip are met by this reading. It is also 10 s after the recorded receipt
    // time, which therefore moves.
    store->observeActivity(idle, t0.addSecs(10));
    EXPECT_FALSE(store->isWorking()) << "two idle readings, 2 s idle, 10 s shown";
    EXPECT_FALSE(store->liveStripPhrase());
    EXPECT_EQ(store->activityReceivedAt(), t0.addSecs(10));
    EXPECT_EQ(store->activityStatus()->state, SessionActivity::State::idle);
}

TEST(SessionUndoOutboxRegistry, WithdrawnIdsSurviveARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        Preferences prefs(&settings);
        SessionUndoOutboxRegistry registry(&prefs);
        registry.withdraw("c1");
        // A repeated withdrawal must not add a second entry: c1, c1 and c2 leave two ids in the
        // file.
        registry.withdraw("c1");
        registry.withdraw("c2");
        EXPECT_FALSE(registry.take("never"));
        // Written out before the scope ends, so the second settings object reads the ids from the
        // file as a restarted program would.
        settings.sync();
    }
    QSettings settings(file, QSettings::IniFormat);
    Preferences prefs(&settings);
    SessionUndoOutboxRegistry registry(&prefs);
    // Counted before the first take, because taking an id uses it up: the second take of c1 fails
    // while c2 remains.
    EXPECT_EQ(settings.value(SessionUndoOutboxRegistry::defaultsKey).toStringList().size(), 2);
    EXPECT_TRUE(registry.take("c1"));
    EXPECT_FALSE(registry.take("c1"));
    EXPECT_TRUE(registry.contains("c2"));
}

TEST(WorkingAnimationGate, TypingAndObservers)
{
    ManualClock clock;
    WorkingAnimationGate gate(&clock);
    int stateCalls = 0;
    gate.addStateObserver([&] { ++stateCalls; });
    int ended = 0;
    const QUuid now = gate.addTypingEndObserver([&] { ++ended; });
    EXPECT_EQ(ended, 1) << "not typing: runs at once";
    // The observer has already run; its id can still be removed, and the count stays at 1.
    gate.removeTypingEndObserver(now);

    gate.noteKeystroke();
    clock.advance(300);
    gate.noteKeystroke();
    clock.advance(300);
    gate.noteKeystroke();
    // Added while typing, so unlike the first observer it waits for typing to end.
    gate.addTypingEndObserver([&] { ++ended; });
    // The wait runs from the last keystroke at 600 ms, not the first: typing is still on at 999 ms
    // and off at 1,000 ms.
    clock.advance(399);
    EXPECT_TRUE(gate.isTyping());
    clock.advance(1);
    EXPECT_FALSE(gate.isTyping()) << "0.4 s after the last keystroke";
    // Three keystrokes in one spell announce typing once, and its end makes the second call.
    EXPECT_EQ(stateCalls, 2);
    EXPECT_EQ(ended, 2);
    gate.endTyping();
    EXPECT_EQ(ended, 2) << "one-shot";
    EXPECT_EQ(stateCalls, 2);

    bool visible = true;
    gate.setActiveProbe([&] { return visible; });
    gate.noteKeystroke();
    // Changing the variable tells the gate nothing; the notice below makes it ask the probe again.
    visible = false;
    gate.notice(WorkingAnimationGate::Notice::resignedActive);
    EXPECT_FALSE(gate.isTyping());
    EXPECT_FALSE(gate.isActive());
    EXPECT_FALSE(gate.allowsClocks());
    // Two earlier calls plus three new ones. Installing the probe while it answers true adds none.
    EXPECT_EQ(stateCalls, 5) << "typing on, typing off, inactive";
}
