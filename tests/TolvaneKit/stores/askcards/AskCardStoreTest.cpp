// The ask-card store against the stand-in server on a manual clock: loads
// sort by creation, an empty poll changes nothing, three failures in a row
// show the load error and a success clears it, a cancelled load counts as
// nothing, applied and removed cards, a reset, the records of finished cards
// going to the chat once, and a load answered after a reset being dropped.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/askcards/AskCardClient.h"
#include "TolvaneKit/stores/askcards/AskCardRecords.h"
#include "TolvaneKit/stores/askcards/AskCardStore.h"
#include "homesim/demo/AskCardsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tolvane {
namespace {

class AskCardStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // The wrapper returns each handler as it is, so the demo routes answer unaltered.
        homesim::installAskCardsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        // From here the clock stands still unless a test advances it, which makes the exact time
        // comparisons below possible.
        clock.setNow(QDateTime::currentDateTimeUtc());
    }
    AskCardClient client() const
    {
        return AskCardClient::live(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false));
    }
    // Runs one load to its end before returning, so the assertions after it see the finished
    // result and not a request on its way.
    void refresh(AskCardStore& store, const SessionConversationTarget& target)
    {
        test::runTask(store.refresh(client(), target));
    }
    static QStringList ids(const QList<AskCard>& cards)
    {
        QStringList out;
        for (const AskCard& c : cards) out.append(c.cardId);
        return out;
    }

    ManualClock clock;
    AskCardRecords records;
    const SessionConversationTarget demo{"server", "gemini", "s-cert-renew"};
};

TEST_F(AskCardStoreTest, LoadsSortByCreationAndAnEmptyPollChangesNothing)
{
    AskCardStore store(&clock, &records);
    // The store keeps a time of its own, taken here before the clock moves so the poll can be
    // checked against it.
    const QDateTime created = store.now();
    // A script without a count serves one request. After it the demo route answers again.
    server().script("GET", "/api/home/ask-cards",
                    homesim::SimResponse::json(QJsonObject{{"cards", QJsonArray{}}}));
    QSignalSpy changes(&store, &AskCardStore::changed);
    clock.advance(5000);
    refresh(store, demo);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store.now(), created) << "an empty poll leaves even the clock";

    // Leaves createdAt out altogether when no date is given, which is how the undated card x is
    // made.
    const auto card = [](const char* id, std::optional<QString> at) {
        QJsonObject o{{"cardId", id}, {"title", id}, {"state", "waiting"}, {"fields", QJsonArray{}}};
        if (at) o.insert("createdAt", *at);
        return o;
    };
    server().script("GET", "/api/home/ask-cards",
                    homesim::SimResponse::json(QJsonObject{
                        {"cards", QJsonArray{card("b", "2025-03-01T10:00:00Z"), card("x", std::nullopt),
                                             card("a", "2025-03-01T09:00:00Z"), card("b2", "2025-03-01T10:00:00Z")}}}));
    // The server sends b, x, a, b2. The undated x goes first, a (09:00) comes before b (10:00),
    // and b and b2 share a time and keep the order they were sent in.
    refresh(store, demo);
    EXPECT_EQ(ids(store.cards()), (QStringList{"x", "a", "b", "b2"}));
    // This load did change the cards, so the store's time moves up to the clock, 5 s past the
    // value taken at the start.
    EXPECT_EQ(store.now(), clock.now());
    EXPECT_EQ(ids(store.tray().cards), ids(store.cards()));
}

TEST_F(AskCardStoreTest, ThreeFailuresShowTheLoadErrorAndASuccessClearsIt)
{
    AskCardStore store(&clock, &records);
    refresh(store, demo);
    const QList<AskCard> shown = store.cards();
    ASSERT_FALSE(shown.isEmpty());
    // The count of 2 covers the next two refreshes. The third gets the demo cards, so the error
    // stays away and the count returns to zero.
    server().script("GET", "/api/home/ask-cards", homesim::SimResponse::html("<html>down</html>", 500), 2);
    refresh(store, demo);
    refresh(store, demo);
    EXPECT_FALSE(store.loadError());
    refresh(store, demo);
    EXPECT_EQ(store.failures(), 0) << "a success starts the count again";
    server().script("GET", "/api/home/ask-cards", homesim::SimResponse::html("<html>down</html>", 500), 3);
    for (int i = 0; i < 3; ++i) refresh(store, demo);
    EXPECT_EQ(store.loadError(), "Could not load questions for you. The request failed (HTTP 500).");
    EXPECT_EQ(store.cards(), shown) << "the cards on screen stay";
    // Valid JSON without a cards list counts as a failure too. It is the fourth in a row, so the
    // error stays up but now carries the text of the latest cause.
    server().script("GET", "/api/home/ask-cards", homesim::SimResponse::json(QJsonObject{{"nope", 1}}));
    refresh(store, demo);
    EXPECT_EQ(store.loadError(), "Could not load questions for you. Unexpected answer from Tolvane.");
    refresh(store, demo);
    EXPECT_FALSE(store.loadError());

    // A cancelled load counts as nothing.
    server().script("GET", "/api/home/ask-cards", homesim::SimResponse::html("<html>down</html>", 500));
    // The token is cancelled before the load starts. With a 500 waiting on the server, a load that
    // ignored the token would raise the count to 1.
    CancellationToken cancelled;
    cancelled.cancel();
    test::runTask(store.refresh(client(), demo, cancelled));
    EXPECT_EQ(store.failures(), 0);
}

TEST_F(AskCardStoreTest, ApplyRemoveResetAndRecords)
{
    AskCardStore store(&clock, &records);
    refresh(store, demo);
    const QString chat = demo.workspaceKey();
    EXPECT_TRUE(records.records(chat).isEmpty());
    // Works on a copy: the card in the store stays as loaded until apply hands the new state over.
    AskCard answered = store.cards().first();
    answered.state = AskCardState::declined;
    QSignalSpy filed(&records, &AskCardRecords::recordsChanged);
    store.apply(answered);
    // apply finds the card by its cardId and keeps its position. A cardId the list does not have
    // is appended, as the new-one step below shows.
    EXPECT_EQ(store.cards().first(), answered) << "replaced in place";
    ASSERT_EQ(records.records(chat).size(), 1);
    EXPECT_EQ(records.records(chat).first().line, "Card: " + answered.title + " - Declined");
    EXPECT_EQ(filed.count(), 1);
    // Shown for 3 s, then gone; the tick does not record twice.
    EXPECT_TRUE(store.tray().isPinned(answered, store.now()));
    // Exactly 3000 ms is already past the showing time, so the end of the span is not included.
    clock.advance(3000);
    // Advancing the clock alone does not move store.now(). The tick brings the store's time
    // forward, and the pin is judged against that time.
    store.tick();
    EXPECT_FALSE(store.tray().isPinned(answered, store.now()));
    EXPECT_EQ(records.records(chat).size(), 1);

    AskCard fresh = store.cards().last();
    fresh.cardId = "new-one";
    store.apply(fresh);
    EXPECT_EQ(store.cards().last().cardId, "new-one") << "a new card goes to the end";

    const QString removed = store.cards().at(1).cardId;
    // Removing takes the card out of the tray's pinned ones but not out of cards(), so the
    // positions of the others do not shift.
    store.remove(removed);
    EXPECT_EQ(store.cards().at(1).cardId, removed) << "kept in the list";
    EXPECT_FALSE(store.tray().isPinned(store.cards().at(1), store.now()));

    store.reset();
    EXPECT_TRUE(store.cards().isEmpty());
    EXPECT_TRUE(store.tray().cards.isEmpty());
    // A reset empties cards and tray but keeps the conversation key.
    EXPECT_EQ(store.chat(), chat);
    refresh(store, demo);
    // The list was empty after the reset, so these seven all come from the new load. The locally
    // added new-one is not among them.
    EXPECT_EQ(store.cards().size(), 7);
    // After the reset the finished card is recorded again by the tray; the chat keeps one.
    EXPECT_EQ(records.records(chat).size(), 1);
}

TEST_F(AskCardStoreTest, ALoadAnsweredAfterAResetIsDropped)
{
    AskCardStore store(&clock, &records);
    server().script("GET", "/api/home/ask-cards",
                    homesim::SimResponse::json(QJsonObject{{"cards", QJsonArray{QJsonObject{
                                                   {"cardId", "late"}, {"title", "Late"}, {"state", "waiting"}, {"fields", QJsonArray{}}}}}})
                        .withDelay(200));
    // The task runs up to its first suspension as soon as it is called, so the request starts here
    // without being awaited.
    QCoro::Task<void> slow = store.refresh(client(), demo);
    // With the answer held back for 200 ms, 50 ms of event loop lets the request go out and still
    // puts the reset ahead of the answer.
    QTest::qWait(50);
    store.reset();
    // Waits for the old load to end. Checking earlier would pass merely because the answer had not
    // arrived yet.
    test::runTask(std::move(slow));
    EXPECT_TRUE(store.cards().isEmpty()) << "the old conversation's answer does not fill the new one";
    EXPECT_TRUE(store.tray().cards.isEmpty());
}

} // namespace
} // namespace tolvane
