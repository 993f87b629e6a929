// The transcript snapshot is computed once per change of its inputs, and its
// lookup index is reused, adopted, extended or rebuilt as cheaply as it can.
#include "TolvaneKit/models/chat/ChatTranscriptMemoizer.h"

#include "ConversationTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Event i has the id "e" plus i and lies i seconds after the common base time. Every third one is
// from the user, so with 30 events the user messages are e0, e3 and so on up to e27.
QList<SessionConversationEvent> transcript(int count)
{
    QList<SessionConversationEvent> out;
    for (int i = 0; i < count; ++i) {
        out.append(test::conversationEvent(QStringLiteral("e%1").arg(i), i,
                                           i % 3 == 0 ? QStringLiteral("user.message") : QStringLiteral("assistant.output"),
                                           QStringLiteral("text %1").arg(i)));
    }
    return out;
}

// Holds the values a test changes between snapshots. The inputs it makes point back into this
// object, so it must stay in place and outlive their use.
struct MemoInputs {
    QList<SessionConversationEvent> events = transcript(30);
    // The memoizer is told about new events through this number, so a test that appends has to
    // raise it itself.
    qint64 revision = 1;
    // Stands for the identity of the transcript's beginning: appends keep it, a replaced beginning
    // needs a new value.
    qint64 generation = 7;
    SessionUndoSendProjection projection;
    ChatTranscriptWindow window{10};
    bool helperTraffic = false;
    QList<AskCardRecord> records;
    std::optional<SessionConversationLookupIndex> prebuilt;
    // Counts calls of the filter. If the count stands still between two snapshots, no windowing
    // was done.
    int filterCalls = 0;
    bool hideOdd = false;

    ChatTranscriptMemoizer::Inputs make()
    {
        // The projection is made again on every call but stays at the same address, so it always
        // fits the current events.
        projection = SessionUndoSendProjection::plain(events);
        ChatTranscriptMemoizer::Inputs in;
        in.events = &events;
        in.contentRevision = revision;
        in.prefixGeneration = generation;
        in.prebuiltIndex = prebuilt;
        in.undoProjection = &projection;
        in.window = &window;
        in.showHelperTraffic = helperTraffic;
        in.askRecords = records;
        in.isShown = [this](const SessionConversationEvent& e) {
            ++filterCalls;
            // Looks at the last digit of the id: with the switch on, e21 is hidden and e20 is
            // shown.
            return !(hideOdd && e.eventID.back().digitValue() % 2 == 1);
        };
        return in;
    }
};

} // namespace

// Separates what belongs to the cache key from what does not. Snapshots are compared by address,
// since an equal but newly computed one would mean the cache had missed.
TEST(ChatTranscriptMemoizer, IdenticalInputsAndAKeepVisibleChangeReturnTheCachedSnapshot)
{
    ChatTranscriptMemoizer memo;
    MemoInputs in;
    const auto first = memo.snapshot(in.make());
    // 30 events with a window of 10 leave e20 to e29. The first shown is therefore e20, and the
    // newest user message is e27, the last multiple of three.
    ASSERT_EQ(first.snapshot->items.size(), 10);
    EXPECT_TRUE(first.snapshot->hasEarlier);
    EXPECT_EQ(memo.lastFirstShownID(), "e20");
    EXPECT_EQ(first.snapshot->latestShownUserMessageID, "e27");
    EXPECT_EQ(first.snapshot->latestAllUserMessageID, "e27");
    const int calls = in.filterCalls;

    const auto second = memo.snapshot(in.make());
    EXPECT_EQ(second.snapshot.get(), first.snapshot.get()) << "the same snapshot, not an equal one";
    EXPECT_EQ(second.index, first.index);
    EXPECT_EQ(in.filterCalls, calls) << "no windowing again";

    // Not in the key: the filter's behaviour, or a keep-visible request.
    in.hideOdd = true;
    // The filter would now hide odd ids, yet the old snapshot comes back. A caller whose filter
    // changes must also change something that is in the key.
    EXPECT_EQ(memo.snapshot(in.make()).snapshot.get(), first.snapshot.get());
    ChatTranscriptWindow earlier(10);
    // Loading earlier items does two things: it raises the limit and asks for an item to be kept
    // visible. The two are tested apart below.
    earlier.loadEarlier(in.events, [](const SessionConversationEvent&) { return true; }, true);
    ASSERT_TRUE(earlier.keepVisible());
    // A window with the raised limit but without the keep-visible request. Swapping in the real
    // one afterwards changes the request alone.
    in.window = ChatTranscriptWindow(earlier.limit());
    const auto wide = memo.snapshot(in.make());
    in.window = earlier;
    EXPECT_EQ(memo.snapshot(in.make()).snapshot.get(), wide.snapshot.get());

    // In the key: the helper-traffic setting, the window limit, ask records.
    in.helperTraffic = true;
    const auto helper = memo.snapshot(in.make());
    EXPECT_NE(helper.snapshot.get(), wide.snapshot.get());
    // Dated 25 s after the base, the same time as e25 and before e26, so it is placed in front of
    // an item and not in the tail.
    in.records = {AskCardRecord{"card-1", QDateTime::fromSecsSinceEpoch(1'800'000'025, Qt::UTC), "Card: Which? - Declined"}};
    const auto withRecord = memo.snapshot(in.make());
    EXPECT_NE(withRecord.snapshot.get(), helper.snapshot.get());
    ASSERT_FALSE(withRecord.snapshot->askSlots.before.isEmpty());
}

// Goes through the ways to get an index: extend the cached one on appends, adopt a prebuilt one
// for a new generation, or rebuild when there is none.
TEST(ChatTranscriptMemoizer, AppendsKeepTheIndexAndAPrebuiltIndexIsAdoptedOnlyForANewPrefix)
{
    ChatTranscriptMemoizer memo;
    MemoInputs in;
    memo.snapshot(in.make());
    EXPECT_EQ(memo.indexFullRebuildCount(), 1);
    for (int i = 30; i < 40; ++i) {
        in.events.append(test::conversationEvent(QStringLiteral("e%1").arg(i), i));
        ++in.revision;
        memo.snapshot(in.make());
    }
    EXPECT_EQ(memo.indexFullRebuildCount(), 1) << "appends are ingested, not rebuilt";

    // Same generation with a prebuilt index: the cached one is updated instead.
    SessionConversationLookupIndex prebuilt(transcript(5));
    in.prebuilt = prebuilt;
    in.events.append(test::conversationEvent("e40", 40));
    ++in.revision;
    const auto same = memo.snapshot(in.make());
    // 30 events at first, 10 appended in the loop and one more here. A count of 5 would mean the
    // prebuilt index had been taken.
    EXPECT_EQ(same.index->eventCount(), 41);

    // A new prefix generation with a prebuilt index: adopted as is.
    in.generation = 8;
    ++in.revision;
    const auto adopted = memo.snapshot(in.make());
    // The adopted index knows 5 events although the transcript has 41: it is taken as given and
    // not checked against the events, so the caller must hand over a matching one.
    EXPECT_EQ(*adopted.index, prebuilt);

    // A new generation without one: the cached index rebuilds.
    in.prebuilt.reset();
    in.generation = 9;
    ++in.revision;
    const int before = memo.indexFullRebuildCount();
    memo.snapshot(in.make());
    EXPECT_EQ(memo.indexFullRebuildCount(), before + 1);
}

// Of two receipts for one message only the later may show, and an undo notice must neither show as
// a message nor count as the newest one.
TEST(ChatTranscriptMemoizer, SupersededReceiptsAndUndoNoticesNeverShow)
{
    ChatTranscriptMemoizer memo;
    MemoInputs in;
    in.events = {test::conversationEvent("m1", 1, "user.message", "first")};
    SessionConversationEvent m1 = in.events[0];
    m1.clientEventID = "c1";
    in.events[0] = m1;
    SessionConversationEvent r1 = test::conversationEvent("r1", 2, "input.receipt", QString());
    r1.receipt = SessionConversationReceipt{};
    r1.receipt.mutate().clientEventID = "c1";
    r1.receipt.mutate().status = "sending";
    r1.userEventID = "m1";
    // Starts as a copy of r1, so it belongs to the same message. Only its id, its later time and
    // its status differ, which is enough for it to replace r1.
    SessionConversationEvent r2 = r1;
    r2.eventID = "r2";
    r2.at = test::conversationTime(3);
    r2.receipt.mutate().status = "delivered";
    in.events.append(r1);
    in.events.append(r2);
    const auto result = memo.snapshot(in.make());
    ASSERT_TRUE(result.index->supersededReceipts().contains("r1"));
    QStringList shown;
    for (const SessionConversationEvent& e : result.snapshot->items) shown.append(e.eventID);
    EXPECT_FALSE(shown.contains("r1"));
    EXPECT_TRUE(shown.contains("r2"));

    // An undo notice: the projection is shorter, and the notice is never the newest owner message.
    ChatTranscriptMemoizer undoMemo;
    MemoInputs undo;
    undo.events = {test::conversationEvent("m1", 1, "user.message", "keep"),
                   test::conversationEvent("m2", 2, "user.message", "take back"),
                   test::conversationEvent("n1", 3, "user.message", SessionUndoSend::notice)};
    // Ties the notice to m2, the message it takes back.
    undo.events[2].undoOf = "m2";
    // make() fills in the plain projection, so the undo projection has to be set after this call
    // or it would be overwritten.
    ChatTranscriptMemoizer::Inputs inputs = undo.make();
    undo.projection = SessionUndoSend::project(undo.events, QDateTime::fromSecsSinceEpoch(1'800'000'010, Qt::UTC), true);
    inputs.undoProjection = &undo.projection;
    const auto projected = undoMemo.snapshot(inputs);
    EXPECT_LT(undo.projection.events.size(), undo.events.size());
    EXPECT_NE(projected.snapshot->latestAllUserMessageID, "n1");
    // The message taken back is still reported by id, even though it is missing from the shorter
    // projection.
    EXPECT_TRUE(projected.snapshot->unsentEventIDs.contains("m2"));
}

// Without events the ids are empty optionals and not empty strings, so callers can tell that there
// is no message.
TEST(ChatTranscriptMemoizer, NoEventsGiveAnEmptySnapshot)
{
    ChatTranscriptMemoizer memo;
    MemoInputs in;
    in.events.clear();
    const auto result = memo.snapshot(in.make());
    EXPECT_TRUE(result.snapshot->items.isEmpty());
    EXPECT_TRUE(result.snapshot->folded.isEmpty());
    EXPECT_FALSE(result.snapshot->hasEarlier);
    EXPECT_EQ(result.snapshot->latestShownUserMessageID, std::nullopt);
    EXPECT_EQ(result.snapshot->latestAllUserMessageID, std::nullopt);
    EXPECT_EQ(memo.lastFirstShownID(), std::nullopt);
}

TEST(AskCardRecordSlots, RecordsGoBeforeTheFirstLaterItemAndUndatedOnesLast)
{
    const QList<ChatTimelineItem> items{ChatTimelineItem::event(test::conversationEvent("a", 10)),
                                        ChatTimelineItem::event(test::conversationEvent("b", 20))};
    // Uses the same base second as the test events, so at(10) is exactly the time of item a.
    const auto at = [](int second) { return QDateTime::fromSecsSinceEpoch(1'800'000'000 + second, Qt::UTC); };
    const AskCardRecord early{"c1", at(5), "early"};
    const AskCardRecord tie{"c2", at(10), "tie"};
    const AskCardRecord late{"c3", at(30), "late"};
    const AskCardRecord undated{"c4", std::nullopt, "undated"};
    // Handed over out of order, so the order in the result can only come from the times.
    const AskCardRecordSlotting placed = AskCardRecordSlots::place({undated, late, tie, early}, items);
    EXPECT_EQ(placed.before.value("a"), QList<AskCardRecord>({early}));
    EXPECT_EQ(placed.before.value("b"), QList<AskCardRecord>({tie})) << "an equal time goes after the item";
    // The record at 30 s has no later item and goes to the tail; the undated one follows every
    // dated record there.
    EXPECT_EQ(placed.tail, QList<AskCardRecord>({late, undated}));

    // Items out of time order and several records for one slot: each goes
    // before the first item (in list order) strictly later than it.
    const QList<ChatTimelineItem> mixed{ChatTimelineItem::event(test::conversationEvent("a", 10)),
                                        ChatTimelineItem::event(test::conversationEvent("b", 20)),
                                        ChatTimelineItem::event(test::conversationEvent("c", 15)),
                                        ChatTimelineItem::event(test::conversationEvent("d", 40))};
    const AskCardRecord r12{"m1", at(12), "12"};
    const AskCardRecord r16{"m2", at(16), "16"};
    const AskCardRecord r25{"m3", at(25), "25"};
    const AskCardRecord r50{"m4", at(50), "50"};
    // Record 16 passes a at 10 and stops at b at 20, joining record 12 there. Record 25 passes a,
    // b and c and stops at d at 40, and record 50 finds nothing later.
    const AskCardRecordSlotting spread = AskCardRecordSlots::place({r50, r16, r25, r12}, mixed);
    EXPECT_EQ(spread.before.value("b"), QList<AskCardRecord>({r12, r16})) << "earliest first within a slot";
    EXPECT_FALSE(spread.before.contains("c")) << "15 is not later than 16";
    EXPECT_EQ(spread.before.value("d"), QList<AskCardRecord>({r25}));
    EXPECT_EQ(spread.tail, QList<AskCardRecord>({r50}));
}
