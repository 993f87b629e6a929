// Ask cards in the main window as the owner meets them: the demo session's
// questions appear above the composer within one poll; a one-choice card
// sends on the pick; a secret refused with 409 leaves its field empty and
// asks to enter it again; a finished card stays 3 s, then its record stands
// in the transcript after the events asked before it and before the first
// later one; an inactive window polls nothing.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/askcards/AskCardStore.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/views/askcards/AskCardFields.h"
#include "TolvaneKit/views/askcards/AskCardStack.h"
#include "TolvaneKit/views/askcards/AskCardView.h"
#include "TolvaneKit/views/interaction/SessionInteractionView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/ComposerSendButton.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Tests call openWindow(), then openChat(), then stackOf(), in that order, because openChat()
// selects its tab through the window that openWindow() made. The session is the same throughout:
// s-cert-renew under gemini on the machine "server".
class AskCardsWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        // The stored rail setting is dropped before and after each test, so a value left by an
        // earlier test does not shape this window and this test leaves none behind.
        Preferences().remove(MainWindowContent::railHiddenKey);
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        // The registry is shared by the whole process, so the factory must be in place before a
        // window asks it for a conversation. Stores made through it run on the fixture's clock,
        // which lets advance() drive them.
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // The window goes first, while the workspaces its views were built over are still
        // registered; the registry is emptied further down.
        window.reset();
        // The chat's drafts outlive its window (they do in the app too): a
        // message a test sent leaves the next test's chat as it found it.
        SessionDraftWorkspace* drafts = SessionDraftWorkspace::retained({"server", "gemini", "s-cert-renew"});
        for (const SessionDraftSubmission& sent : drafts->outbox()) drafts->finishOutbox(sent.requestID);
        Preferences().remove(MainWindowContent::railHiddenKey);
        SessionConversationWorkspaceRegistry::shared().reset();
        // The factory holds a raw pointer to the fixture's clock. Left in the shared registry, it
        // would hand that pointer to stores made after this fixture is gone.
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }
    void openWindow()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        // The machine list is refreshed before the window is built, so openChat() can select a
        // conversation on "server" without a wait of its own.
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Ask cards are polled while the window is active, so each test depends on this wait.
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    MacSessionConversationView* openChat()
    {
        const SessionAccessTarget target{MachineID("server"), CLIKind("gemini"), "s-cert-renew", "Renew the TLS certificates"};
        const SelectedTerminal tab = SelectedTerminal::conversation(target);
        window->content()->state().setSelected(tab);
        // findChild() gives null when the surface holds no conversation view. stackOf() turns that
        // into a null stack, so a test that asserts the stack has checked the view as well.
        return window->content()->detail()->surface(tab)->findChild<MacSessionConversationView*>();
    }
    AskCardStack* stackOf(MacSessionConversationView* view)
    {
        if (!view || !view->dock() || !view->dock()->interactionView()) return nullptr;
        return view->dock()->interactionView()->askCards();
    }
    qsizetype listGets()
    {
        // Counts the list reads for this session from the server's request log; reads with another
        // id are left out. The number grows over the whole test, so later checks compare it with
        // an earlier reading.
        qsizetype n = 0;
        for (const auto& r : server().requestsTo(QStringLiteral("/api/home/ask-cards")))
            if (r.queryValue(QStringLiteral("id")) == QLatin1String("s-cert-renew")) ++n;
        return n;
    }
    /// Opens every waiting card ("6 more cards") and returns the one asked for.
    AskCardView* expandedCard(AskCardStack* stack, const QString& cardId)
    {
        // The bar is a toggle: once the stack is open it reads "Show fewer", and a second click
        // would fold it again. It is therefore clicked only when the wanted card is not shown. An
        // id the stack does not know gives null.
        if (!stack->cardView(cardId) && stack->moreBar()->isVisible()) stack->moreBar()->click();
        return stack->cardView(cardId);
    }

    // Held by pointer so that TearDown() can destroy the window before it empties the registry.
    std::unique_ptr<MainWindow> window;
};

TEST_F(AskCardsWindow, QuestionsAppearWithinOnePollAndAOneChoiceCardSendsOnThePick)
{
    // Scripted before the window opens, because opening the chat sends the first list read. This
    // empty reply serves that one read; the next read gets the demo's cards.
    server().script("GET", QStringLiteral("/api/home/ask-cards"), homesim::SimResponse::json(QJsonObject{{"cards", QJsonArray{}}}));
    openWindow();
    AskCardStack* stack = stackOf(openChat());
    ASSERT_TRUE(stack);
    ASSERT_TRUE(test::waitUntil([&] { return listGets() == 1; }));
    // Real time passes here so that the empty reply can reach the stack. The test clock stands
    // still meanwhile, so no second poll falls due.
    QTest::qWait(20);
    EXPECT_TRUE(stack->cardViews().isEmpty());
    EXPECT_FALSE(stack->isVisible()) << "no cards and no error take no space";
    // The server starts listing the demo cards: one poll later they show.
    ASSERT_TRUE(test::waitUntil([&] {
        // The clock moves one full poll at each try of the wait. A single advance before the stack
        // had set its next poll would be lost, and the second read would never come.
        clock.advance(AskCardStack::pollMs);
        return listGets() == 2;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return !stack->cardViews().isEmpty(); }));
    EXPECT_TRUE(stack->isVisible());
    ASSERT_EQ(stack->cardViews().size(), 1) << "the newest card, then the more bar";
    // The id contains a slash and a space; the card must carry it unchanged.
    EXPECT_EQ(stack->cardViews().first()->card().cardId, "ask/dns check 1");
    // Seven cards wait in all: one is shown and six are counted by the bar.
    EXPECT_EQ(stack->moreBar()->text(), "6 more cards");

    AskCardView* card = expandedCard(stack, "ask-ca");
    ASSERT_TRUE(card);
    EXPECT_EQ(stack->moreBar()->text(), "Show fewer");
    EXPECT_EQ(card->objectName(), "ask-card-waiting");
    EXPECT_FALSE(card->findChild<QWidget*>("ask-card-send")) << "one tap answers this card";
    auto* chip = card->findChild<QPushButton*>("ask-card-choice-letsencrypt");
    ASSERT_TRUE(chip);
    chip->click();
    // The same widget passes from ask-card-waiting to ask-card-answered by changing its object
    // name. The test relies on that: `card` is used again below without being looked up anew.
    ASSERT_TRUE(test::waitUntil([&] { return card->objectName() == "ask-card-answered"; }));
    const auto posts = server().requestsTo(QStringLiteral("/api/home/ask-cards/ask-ca/answer"));
    ASSERT_EQ(posts.size(), 1);
    // The request carries the choice's id, "letsencrypt", under the question's id, "ca". The card
    // shows the choice's title instead, "Let's Encrypt".
    EXPECT_EQ(posts.first().json().toObject().value("answers").toObject(), (QJsonObject{{"ca", "letsencrypt"}}));
    auto* answer = card->findChild<QLabel*>("ask-card-answer-ca");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text(), "Let's Encrypt");
}

TEST_F(AskCardsWindow, ASecretRefusedWith409IsGoneFromItsFieldAndAskedForAgain)
{
    // The refusal is scripted for this card's answer path alone, so the list reads still get the
    // demo's cards. Its error text comes back in the card's status below.
    server().script("POST", QStringLiteral("/api/home/ask-cards/ask-dns-token/answer"),
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"code", "not_waiting"}, {"error", "Someone answered first."}}, 409));
    openWindow();
    AskCardStack* stack = stackOf(openChat());
    ASSERT_TRUE(stack);
    ASSERT_TRUE(test::waitUntil([&] { return !stack->cardViews().isEmpty(); }));
    AskCardView* card = expandedCard(stack, "ask-dns-token");
    ASSERT_TRUE(card);
    auto* field = card->findChild<QLineEdit*>("ask-card-secret-token");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, "tok-123");
    auto* send = card->findChild<QAbstractButton*>("ask-card-send");
    ASSERT_TRUE(send);
    ASSERT_TRUE(send->isEnabled());
    // Read before the click, because the reload that follows the refusal may already have arrived
    // when the card reports its failure.
    const qsizetype before = listGets();
    send->click();
    // Checked straight after the click with no wait between, so the field must be cleared inside
    // the click itself and not when the reply comes.
    EXPECT_EQ(field->text(), "") << "the secret leaves the field before the request";
    ASSERT_TRUE(test::waitUntil([&] { return card->failed(); }));
    // The status is the server's error text with "Enter it again." added. The draft must have lost
    // the value too, or the secret would outlive the emptied field.
    EXPECT_EQ(card->status(), "Someone answered first. Enter it again.");
    EXPECT_FALSE(card->draft().texts.contains("token"));
    EXPECT_FALSE(send->isEnabled()) << "nothing to send again until the secret is typed again";
    // "not_waiting" reloads the list at once, outside the poll rhythm.
    ASSERT_TRUE(test::waitUntil([&] { return listGets() > before; }));
    const auto posts = server().requestsTo(QStringLiteral("/api/home/ask-cards/ask-dns-token/answer"));
    ASSERT_EQ(posts.size(), 1);
    // Clearing the field does not empty the request: the typed value still reached the server, in
    // exactly one post.
    EXPECT_EQ(posts.first().json().toObject().value("answers").toObject(), (QJsonObject{{"token", "tok-123"}}));
}

TEST_F(AskCardsWindow, AFinishedCardStaysThreeSecondsThenLeavesItsRecordInTheTranscript)
{
    openWindow();
    MacSessionConversationView* view = openChat();
    AskCardStack* stack = stackOf(view);
    ASSERT_TRUE(stack);
    ASSERT_TRUE(test::waitUntil([&] { return !stack->cardViews().isEmpty(); }));
    AskCardView* card = expandedCard(stack, "ask-name");
    ASSERT_TRUE(card);
    auto* decline = card->findChild<QAbstractButton*>("ask-card-decline");
    ASSERT_TRUE(decline);
    decline->click();
    ASSERT_TRUE(test::waitUntil([&] { return card->objectName() == "ask-card-declined"; }));
    const QString recordID = QStringLiteral("ask-card-record:ask-name");
    ChatTranscriptModel* model = view->surface()->model();
    // Looks the row up by id at each call, since an index kept from earlier goes stale when rows
    // are added. It gives -1 while there is no record, which the waits below use.
    const auto recordRow = [&]() -> int {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->row(i).id == recordID) return i;
        return -1;
    };
    // The clock has not moved since the decline, so the record is already in the transcript while
    // the finished card still stands above the composer.
    ASSERT_TRUE(test::waitUntil([&] { return recordRow() >= 0; }));
    EXPECT_EQ(model->row(recordRow()).text, "Card: Name the new certificate bundle - Declined");
    // The demo chat's events were all before the card was asked: the record comes after them.
    EXPECT_EQ(recordRow(), model->rowCount() - 1);

    // Still shown (with "Remove this card") until 3 s have passed.
    clock.advance(2900);
    // A removal that came too early needs real time to show itself; without this pause the next
    // check could pass before it had run.
    QTest::qWait(30);
    ASSERT_EQ(stack->cardView("ask-name"), card);
    EXPECT_TRUE(card->findChild<QWidget*>("ask-card-close"));
    // 2900 + 200 = 3100 ms since the decline, just past the 3000 ms limit. After this the card is
    // asked for by id and the old pointer is left alone.
    clock.advance(200);
    ASSERT_TRUE(test::waitUntil([&] { return stack->cardView("ask-name") == nullptr; }));
    EXPECT_GE(recordRow(), 0) << "the record stays with the chat";
}

TEST_F(AskCardsWindow, AFinishedCardsRecordPrecedesTheFirstLaterEvent)
{
    openWindow();
    MacSessionConversationView* view = openChat();
    AskCardStack* stack = stackOf(view);
    ASSERT_TRUE(stack);
    ASSERT_TRUE(test::waitUntil([&] { return !stack->cardViews().isEmpty(); }));
    AskCardView* card = expandedCard(stack, "ask-name");
    ASSERT_TRUE(card);
    auto* decline = card->findChild<QAbstractButton*>("ask-card-decline");
    ASSERT_TRUE(decline);
    decline->click();
    ChatTranscriptModel* model = view->surface()->model();
    // Gives the index of the first row that matches, or -1. Both lookups below search the model
    // afresh, because the sent message adds rows.
    const auto rowOf = [&](const std::function<bool(const ChatTranscriptRow&)>& match) -> int {
        for (int i = 0; i < model->rowCount(); ++i)
            if (match(model->row(i))) return i;
        return -1;
    };
    const auto recordRow = [&] {
        return rowOf([](const ChatTranscriptRow& r) { return r.id == QStringLiteral("ask-card-record:ask-name"); });
    };
    ASSERT_TRUE(test::waitUntil([&] { return recordRow() >= 0; }));

    // The owner writes after the card was asked: the record stays where the card was asked, before it.
    MacComposerCard* composer = view->composer();
    ASSERT_TRUE(composer);
    composer->textView()->setFocus();
    QTest::keyClicks(composer->textView(), "Renew them tonight");
    // The click lands at (20, 20), inside the round button; its corners do not take clicks.
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton, {}, QPoint(20, 20));
    const auto laterRow = [&] {
        // The first event row stands for the sent message. This holds as long as the demo chat's
        // own rows before the record are of other kinds: an event row up there would be found
        // instead and fail the comparison.
        return rowOf([](const ChatTranscriptRow& r) { return r.kind == ChatTranscriptRow::Kind::event; });
    };
    ASSERT_TRUE(test::waitUntil([&] {
        // Steps of the send that wait on the test clock need it to move, so each try gives it
        // another 200 ms.
        clock.advance(200);
        return laterRow() >= 0;
    })) << "the sent message shows in the transcript";
    EXPECT_LT(recordRow(), laterRow());
}

TEST_F(AskCardsWindow, AnInactiveWindowSendsNoGets)
{
    openWindow();
    AskCardStack* stack = stackOf(openChat());
    ASSERT_TRUE(stack);
    ASSERT_TRUE(test::waitUntil([&] { return listGets() == 1; }));
    // Shows that polling runs while the window is active. Without this, the silence checked
    // further down would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(AskCardStack::pollMs);
        return listGets() >= 2;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return !stack->cardViews().isEmpty(); }))
        << stack->store()->cards().size() << " cards, error " << stack->store()->loadError().value_or("none").toStdString()
        << ", failures " << stack->store()->failures();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The poll key ends in ":false" once the stack has noticed that its window is inactive. The
    // count is taken after that, since a poll could still go out before it.
    ASSERT_TRUE(test::waitUntil([&] { return stack->pollKey().endsWith(":false"); }));
    const qsizetype before = listGets();
    // Five poll intervals pass on the clock; the real wait after them gives a wrongly sent read
    // time to reach the server.
    for (int i = 0; i < 5; ++i) clock.advance(AskCardStack::pollMs);
    QTest::qWait(50);
    EXPECT_EQ(listGets(), before);
    EXPECT_FALSE(stack->cardViews().isEmpty()) << "the cards stay while the window rests";
    QApplication::setActiveWindow(window.get());
    // The clock is not advanced here, so the read comes from the activation itself. Exactly one is
    // expected, not one for each of the five intervals missed.
    ASSERT_TRUE(test::waitUntil([&] { return listGets() == before + 1; }));
}

} // namespace
} // namespace tolvane
