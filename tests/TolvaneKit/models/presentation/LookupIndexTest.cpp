// The conversation lookup index: incremental updates and per-row queries.
#include "../chat/EventBuilder.h"

#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"

#include <gtest/gtest.h>

#include <random>

using namespace tolvane;
using namespace tolvane::test;
using Index = tolvane::SessionConversationLookupIndex;

namespace {

SessionConversationEvent withClient(SessionConversationEvent e, const QString& client)
{
    e.clientEventID = client;
    return e;
}

} // namespace

TEST(LookupIndex, EmptyIndex)
{
    const Index index(QList<SessionConversationEvent>{});
    EXPECT_EQ(index.eventCount(), 0);
    EXPECT_EQ(index.fullRebuildCount(), 1);
    EXPECT_EQ(index.rootID("x"), "x");
    EXPECT_FALSE(index.deliveryMark(owner("m", "hi")));
    EXPECT_FALSE(index.latestOwnerOrNilUserMessageID());
}

TEST(LookupIndex, IncrementalUpdatesAndRebuilds)
{
    QList<SessionConversationEvent> events{owner("q", "hi"), output("A")};
    Index index(events);
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.fullRebuildCount(), 1);

    Index fromEmpty(QList<SessionConversationEvent>{});
    fromEmpty.updateIncrementally(events, 3, 3);
    EXPECT_EQ(fromEmpty.fullRebuildCount(), 1);
    EXPECT_TRUE(fromEmpty.isOwnerQuestion(events[0]));

    events << output("B");
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.fullRebuildCount(), 1);
    EXPECT_EQ(index.eventCount(), 3);

    // A streamed revision of the last output is patched in place.
    auto grown = output("B", "answer, longer");
    grown.revisionEventIDs = {"B-r1"};
    events.last() = grown;
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.fullRebuildCount(), 1);
    EXPECT_EQ(index.rootID("B-r1"), "B");

    // The same change on an owner message rebuilds.
    events << owner("q2", "again");
    index.updateIncrementally(events, 1, 1);
    events.last() = owner("q2", "again, edited");
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.fullRebuildCount(), 2);

    // Changed or absent generations, or a shorter list, rebuild.
    index.updateIncrementally(events, 2, 1);
    EXPECT_EQ(index.fullRebuildCount(), 3);
    index.updateIncrementally(events, std::nullopt, std::nullopt);
    EXPECT_EQ(index.fullRebuildCount(), 4);
    events.removeLast();
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.fullRebuildCount(), 5);
}

// Appending in random slices gives the same index as a full build.
TEST(LookupIndex, IncrementalEqualsFullBuild)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 50; ++round) {
        QList<SessionConversationEvent> events;
        for (int i = 0; i < 60; ++i) {
            const QString id = QStringLiteral("e%1").arg(i);
            switch (rng() % 6) {
            case 0: events << withClient(owner(id, "q"), QStringLiteral("c%1").arg(i % 7)); break;
            case 1: events << output(id); break;
            case 2: events << tool(id); break;
            case 3:
                events << receiptEvent(id, rng() % 2 ? "failed" : "held",
                                       rng() % 2 ? std::optional<QString>(QStringLiteral("e%1").arg(rng() % 60))
                                                 : std::nullopt,
                                       QStringLiteral("c%1").arg(rng() % 7));
                break;
            case 4: {
                auto revision = output(id, "rev");
                revision.revisionOf = QStringLiteral("e%1").arg(rng() % (i + 1));
                events << revision;
                break;
            }
            default: events << thinking(id); break;
            }
        }
        Index incremental(QList<SessionConversationEvent>{});
        qsizetype n = 0;
        while (n < events.size()) {
            n = std::min<qsizetype>(events.size(), n + 1 + qsizetype(rng() % 9));
            incremental.updateIncrementally(events.mid(0, n), 7, 7);
        }
        Index full(events);
        EXPECT_EQ(incremental.fullRebuildCount(), 1);
        EXPECT_EQ(incremental, full) << "round " << round;
    }
}

TEST(LookupIndex, DeliveryMarksPickTheNewerReceipt)
{
    auto message = withClient(owner("m", "hi"), "c1");
    QList<SessionConversationEvent> events{message};
    for (int i = 1; i < 14; ++i) events << tool(QStringLiteral("t%1").arg(i));
    events[10] = receiptEvent("byUser", "accepted", QString("m"));
    events[12] = receiptEvent("byClient", "delivered", std::nullopt, QString("c1"));
    EXPECT_EQ(Index(events).deliveryMark(message)->receipt.eventID, "byClient");
    std::swap(events[10], events[12]);
    EXPECT_EQ(Index(events).deliveryMark(message)->receipt.eventID, "byUser");

    // A receipt with a user event id is never found through the client id.
    const QList<SessionConversationEvent> other{withClient(owner("m2", "x"), "c9"),
                                                receiptEvent("r", "failed", QString("elsewhere"), QString("c9"))};
    EXPECT_FALSE(Index(other).deliveryMark(other[0]));
}

TEST(LookupIndex, SupersededHeldRetryAndCleared)
{
    auto message = withClient(owner("m", "  send me  "), "c1");
    auto held = receiptEvent("r1", "held", QString("m"), QString("c1"));
    auto delivered = receiptEvent("r2", "delivered", QString("m"), QString("c1"));
    auto other = receiptEvent("r3", "failed", std::nullopt, QString("c2"));
    const Index index({message, held, delivered, other});
    EXPECT_EQ(index.supersededReceipts(), QSet<QString>{"r1"});
    EXPECT_EQ(index.heldClientEventID("m"), QString("c1"));
    EXPECT_EQ(index.deliveryMark(message)->kind, SessionDeliveryMark::Kind::delivered);

    auto failed = receiptEvent("f", "FAILED", QString("nobody"), QString("c1"));
    EXPECT_EQ(Index({message, failed}).retryText(failed), QString("send me"));
    EXPECT_FALSE(Index({owner("w", "   "), receiptEvent("f2", "failed", QString("w"))})
                     .retryText(receiptEvent("f2", "failed", QString("w"))));
    EXPECT_FALSE(Index({message}).retryText(receiptEvent("ok", "delivered", QString("m"))));

    auto cleared = receiptEvent("c", "accepted", QString("m"));
    cleared.receipt.mutate().cleared = SessionConversationReceipt::ClearedInput{"agent_view", std::nullopt, std::nullopt};
    const auto note = Index({message, cleared}).clearedNote(message);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "Switched Claude back to the main chat");
    // Without a user event id and without the receipt's own client id: not found.
    auto anonymous = make("c2", "input.receipt", "protocol");
    anonymous.clientEventID = "c1";
    anonymous.receipt = SessionConversationReceipt{};
    anonymous.receipt.mutate().cleared = SessionConversationReceipt::ClearedInput{"text", QString("x"), std::nullopt};
    EXPECT_FALSE(Index({message, anonymous}).clearedNote(message));
}

TEST(LookupIndex, AnswersOfQuestions)
{
    QList<SessionConversationEvent> events{owner("Q", "what?"), output("A1"), output("A2")};
    Index index(events);
    EXPECT_EQ(index.answeredBy(events[0], true), QString("A2"));
    EXPECT_FALSE(index.answeredBy(events[0], false));
    EXPECT_EQ(index.anchorQuestionText("Q"), QString("what?"));

    // A new output for the still-open question moves the idle answer.
    events << output("A3");
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.answeredBy(events[0], true), QString("A3"));
    // A revision of A1 does not make A1 the answer again.
    auto a1again = output("A1b");
    a1again.revisionOf = "A1";
    events << a1again;
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.answeredBy(events[0], true), QString("A3"));
    // The next question closes it: both modes agree.
    events << owner("Q2", "and?");
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.answeredBy(events[0], false), QString("A3"));
    EXPECT_EQ(index.answeredBy(events[0], true), QString("A3"));
    EXPECT_EQ(index, Index(events));
    // An explicit answer link wins, through its root.
    auto linked = owner("Q3", "x");
    linked.answeredBy = "A1b";
    events << linked;
    const Index withLink(events);
    EXPECT_EQ(withLink.answeredBy(linked, false), QString("A1"));
    // An input row right after a question without outputs leaves it open.
    auto helper = make("H", "user.message", "protocol", "helper says");
    helper.origin = "agent";
    const Index open({owner("Q", "x"), helper, output("late")});
    EXPECT_EQ(open.answeredBy(owner("Q", "x"), true), QString("late"));
}

// Each state has a serial; an update notes the keys its ingest wrote, and a
// reader holding an earlier serial learns them, or that they are unknown.
TEST(LookupIndex, KeysChangedSinceAnEarlierState)
{
    QList<SessionConversationEvent> events{withClient(owner("q", "why?"), "c1"), output("A1")};
    Index index(events);
    const qint64 start = index.changeSerial();
    EXPECT_EQ(index.keysChangedSince(start), QSet<QString>());

    // An output for the open question: its own id and the question whose answer moved.
    events << output("A2");
    index.updateIncrementally(events, 1, 1);
    const qint64 afterOutput = index.changeSerial();
    EXPECT_NE(afterOutput, start);
    EXPECT_EQ(index.keysChangedSince(start), (QSet<QString>{"A2", "q"}));
    // Nothing new: the same state.
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.changeSerial(), afterOutput);

    // A receipt for the message by its user id and client id, then a revision
    // naming an id that had no root: every key written, joined since `start`.
    events << receiptEvent("r", "held", QString("q"), QString("c1"));
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.keysChangedSince(afterOutput), (QSet<QString>{"r", "q"}));
    auto revision = output("A3");
    revision.revisionEventIDs = {"A3-r1"};
    events << revision;
    index.updateIncrementally(events, 1, 1);
    EXPECT_EQ(index.keysChangedSince(start), (QSet<QString>{"A2", "q", "r", "A3", "A3-r1"}));

    // A copy shares the state; each later update makes a serial of its own,
    // so a reader of the one never mistakes the other's state for it.
    Index copy = index;
    EXPECT_EQ(copy.changeSerial(), index.changeSerial());
    events << output("B");
    index.updateIncrementally(events, 1, 1);
    QList<SessionConversationEvent> other = events.mid(0, events.size() - 1);
    other << output("C");
    copy.updateIncrementally(other, 1, 1);
    EXPECT_NE(copy.changeSerial(), index.changeSerial());
    EXPECT_FALSE(copy.keysChangedSince(index.changeSerial()));
    EXPECT_EQ(copy.keysChangedSince(start), (QSet<QString>{"A2", "q", "r", "A3", "A3-r1", "C"}));

    // A rebuild, an unknown serial or one beyond the journal: unknown.
    const qint64 beforeRebuild = index.changeSerial();
    index.updateIncrementally(events, 2, 1);
    EXPECT_FALSE(index.keysChangedSince(beforeRebuild));
    EXPECT_FALSE(index.keysChangedSince(-1));
    const qint64 old = index.changeSerial();
    for (qsizetype i = 0; i <= Index::journalLength; ++i) {
        events << output(QStringLiteral("D%1").arg(i));
        index.updateIncrementally(events, 2, 2);
    }
    EXPECT_FALSE(index.keysChangedSince(old));
}
