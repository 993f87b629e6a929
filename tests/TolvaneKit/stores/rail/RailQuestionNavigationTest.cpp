// The question jump channel: requests reach only the subscribers present when
// they are sent, at once; every request is a new value; nothing is kept.
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tolvane;

namespace {

using Received = std::vector<RailQuestionJumpRequest>;

// Keeps a reference to the list, so the list has to be alive for every request delivered to its
// subscriber.
RailQuestionJumpPublisher::Handler into(Received& out)
{
    return [&out](const RailQuestionJumpRequest& request) { out.push_back(request); };
}

TEST(RailQuestionJumpRequest, EveryRequestIsANewValueEqualOnlyToItsCopies)
{
    const RailQuestionJumpRequest first(QStringLiteral("ans-7"), QStringLiteral("q-3"));
    const RailQuestionJumpRequest again(QStringLiteral("ans-7"), QStringLiteral("q-3"));
    // A copy takes over the id, where building a request from the same two strings draws a new
    // one.
    const RailQuestionJumpRequest copy = first;
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, again.id);
    EXPECT_NE(first, again);
    EXPECT_EQ(first, copy);
    // The id is still that of the first request, so the difference found below comes from the
    // source alone: equality looks at more than the id.
    RailQuestionJumpRequest otherSource = first;
    otherSource.sourceID = QStringLiteral("q-4");
    EXPECT_NE(first, otherSource);
}

TEST(RailQuestionNavigation, ARequestReachesOnlyTheSubscribersPresentWhenItIsSent)
{
    RailQuestionNavigation navigation;
    QObject early;
    QObject late;
    Received seenEarly;
    Received seenLate;

    // Sent before the first sink call. Were it kept for later, the early subscriber would have
    // three requests and not two.
    navigation.jump(QStringLiteral("lost"), QStringLiteral("lost")); // nobody listens: gone
    navigation.requestPublisher().sink(&early, into(seenEarly));
    navigation.jump(QStringLiteral("ans-1"), QStringLiteral("q-1"));
    navigation.requestPublisher().sink(&late, into(seenLate));
    navigation.jump(QStringLiteral("q-2"), QStringLiteral("q-2"));

    ASSERT_EQ(seenEarly.size(), 2u);
    EXPECT_EQ(seenEarly[0].eventID, QStringLiteral("ans-1"));
    EXPECT_EQ(seenEarly[0].sourceID, QStringLiteral("q-1"));
    EXPECT_EQ(seenEarly[1].eventID, QStringLiteral("q-2"));
    // The late subscriber gets nothing from before it came.
    ASSERT_EQ(seenLate.size(), 1u);
    // Equal including the id, so one jump makes one request for all its subscribers and not a new
    // one for each.
    EXPECT_EQ(seenLate[0], seenEarly[1]);
}

// Delivery is a direct call. The counts are checked right after jump with no event loop run in
// between, so a queued connection would fail here.
TEST(RailQuestionNavigation, SeveralSubscribersGetEachRequestOnceBeforeJumpReturns)
{
    RailQuestionNavigation navigation;
    QObject a;
    QObject b;
    Received seenA;
    Received seenB;
    navigation.requestPublisher().sink(&a, into(seenA));
    navigation.requestPublisher().sink(&b, into(seenB));

    // The same question twice: two requests, told apart by their ids.
    for (int i = 0; i < 2; ++i) {
        navigation.jump(QStringLiteral("ans-9"), QStringLiteral("q-9"));
        EXPECT_EQ(seenA.size(), size_t(i + 1)) << "delivered before jump returned";
        EXPECT_EQ(seenB.size(), size_t(i + 1));
    }
    ASSERT_EQ(seenA.size(), 2u);
    // Both lists hold the same ids in the same order, while the two requests within a list differ
    // though their strings are the same.
    EXPECT_EQ(seenA, seenB);
    EXPECT_NE(seenA[0].id, seenA[1].id);
    EXPECT_NE(seenA[0], seenA[1]);
}

// Covers the two ways a subscription ends, next to one that stays, which proves that the jump was
// really sent.
TEST(RailQuestionNavigation, ASubscriptionEndsWithItsContextOrWhenDisconnected)
{
    RailQuestionNavigation navigation;
    auto gone = std::make_unique<QObject>();
    QObject stays;
    QObject dropped;
    Received seenGone;
    Received seenStays;
    Received seenDropped;
    navigation.requestPublisher().sink(gone.get(), into(seenGone));
    navigation.requestPublisher().sink(&stays, into(seenStays));
    const QMetaObject::Connection connection = navigation.requestPublisher().sink(&dropped, into(seenDropped));
    ASSERT_TRUE(connection);

    // Destroying the context is enough to end its subscription, as with a Qt connection. Nothing
    // else is called for it, and its list lives on to show that it stayed empty.
    gone.reset();
    // Here the context lives on and the connection alone is cut, through the handle that sink
    // returned.
    QObject::disconnect(connection);
    navigation.jump(QStringLiteral("ans-1"), QStringLiteral("q-1"));
    EXPECT_TRUE(seenGone.empty());
    EXPECT_TRUE(seenDropped.empty());
    EXPECT_EQ(seenStays.size(), 1u);
}

TEST(RailQuestionNavigation, AnEmptyStreamOrAChannelThatIsGoneDeliversNothing)
{
    QObject context;
    Received seen;
    EXPECT_TRUE(RailQuestionJumpPublisher::empty().isEmpty());
    // The returned connection tests false, which is how a caller learns that it was not
    // subscribed.
    EXPECT_FALSE(RailQuestionJumpPublisher::empty().sink(&context, into(seen)));

    auto navigation = std::make_unique<RailQuestionNavigation>();
    // The stream does not keep its channel alive. The same object goes from not empty to empty
    // once the channel is destroyed, so a stream may be held longer than its channel.
    const RailQuestionJumpPublisher stream = navigation->requestPublisher();
    EXPECT_FALSE(stream.isEmpty());
    navigation.reset();
    EXPECT_TRUE(stream.isEmpty());
    // Subscribing after the channel has gone is allowed: it gives a false connection and leaves
    // the handler uncalled.
    EXPECT_FALSE(stream.sink(&context, into(seen)));
    EXPECT_TRUE(seen.empty());
}

} // namespace
