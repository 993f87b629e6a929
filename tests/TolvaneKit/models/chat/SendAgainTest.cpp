// Send again, superseded receipts, cleared-input notes and local receipt events.
#include "EventBuilder.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/SessionSendAgain.h"
#include "TolvaneKit/models/chat/SessionSendDraftSnapshot.h"
#include "TolvaneKit/models/chat/SessionSendReceiptEvents.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

// Checks what follows a send: which text can be sent again, which receipts a later one replaces,
// the note about cleared input, and the events built locally from a response. A receipt is tied to
// its message by the message's event id or by the client event id, and both routes are tried.
// Event lists are read in order, so where several receipts match, the later one wins.
TEST(SendAgain, RetryText)
{
    auto message = owner("m", "  try this  ");
    message.clientEventID = "c1";
    const QList<SessionConversationEvent> events{message};
    // The status matches in any case and the text comes back trimmed. The next check shows that a
    // status with a trailing space does not count as failed.
    EXPECT_EQ(SessionSendAgain::retryText(receiptEvent("r", "FAILED", QString("m")), events), QString("try this"));
    EXPECT_FALSE(SessionSendAgain::retryText(receiptEvent("r", "failed ", QString("m")), events));
    // The event id finds nothing here, so the client event id c1 leads to the message.
    EXPECT_EQ(SessionSendAgain::retryText(receiptEvent("r", "failed", QString("unknown"), QString("c1")), events),
              QString("try this"));
    // A message of blanks offers nothing to send again, so there is no retry text.
    EXPECT_FALSE(SessionSendAgain::retryText(receiptEvent("r", "failed", QString("w")), {owner("w", " \n ")}));
    EXPECT_FALSE(SessionSendAgain::retryText(owner("m", "x"), events));
    auto shown = message;
    // When a message has display text, that is returned in place of its content.
    shown.displayContent = "shown text";
    EXPECT_EQ(SessionSendAgain::retryText(receiptEvent("r", "failed", QString("m")), {shown}), QString("shown text"));
}

TEST(SendAgain, SupersededAlertsAndNotes)
{
    // A receipt without a client event id cannot be grouped, so it neither replaces others nor is
    // replaced.
    auto noKey = make("x", "input.receipt", "protocol");
    const QList<SessionConversationEvent> events{receiptEvent("r1", "held", std::nullopt, QString("k")),
                                                 receiptEvent("r2", "held", std::nullopt, QString("k")), noKey,
                                                 receiptEvent("r3", "delivered", std::nullopt, QString("k"))};
    // Under key k only the last receipt, r3, still stands; both earlier ones are reported.
    EXPECT_EQ(SessionSendAgain::supersededReceipts(events), (QSet<QString>{"r1", "r2"}));
    EXPECT_TRUE(SessionSendAgain::isAlert(receiptEvent("a", "Held")));
    EXPECT_FALSE(SessionSendAgain::isAlert(receiptEvent("a", "queued")));
    // The text is "held", but the event is no receipt, so it raises no alert.
    EXPECT_FALSE(SessionSendAgain::isAlert(owner("a", "held")));

    using Cleared = SessionConversationReceipt::ClearedInput;
    EXPECT_EQ(SessionSendAgain::formatClearedNote(Cleared{"agent_view", std::nullopt, std::nullopt}).text,
              "Switched Claude back to the main chat");
    // The last field set to true changes the wording from done to tried.
    EXPECT_EQ(SessionSendAgain::formatClearedNote(Cleared{"agent_view", std::nullopt, true}).text,
              "Tried to switch Claude back to the main chat");
    const QString eighty(80, QLatin1Char('e'));
    const auto exact = SessionSendAgain::formatClearedNote(Cleared{"input", eighty, std::nullopt});
    EXPECT_EQ(exact.text, "Cleared leftover text from the CLI’s input box: “" + eighty + "”");
    const QString eightyOne(81, QLatin1Char('e'));
    // The quoted text is limited to 80 characters with the ellipsis included: 80 fit whole, 81
    // become 79 plus the mark. The copy keeps all 81.
    const auto longer = SessionSendAgain::formatClearedNote(Cleared{"input", eightyOne, true});
    EXPECT_EQ(longer.text, "Tried to clear leftover text from the CLI’s input box (part may remain): “" +
                               QString(79, QLatin1Char('e')) + "…”");
    EXPECT_EQ(longer.copy, eightyOne);
    EXPECT_FALSE(SessionSendAgain::formatClearedNote(Cleared{"input", std::nullopt, std::nullopt}).copy);

    auto message = owner("m", "x");
    message.clientEventID = "c1";
    // This receipt finds the message by its event id and the next one by the client event id. Both
    // match, and the note comes from the later.
    auto older = receiptEvent("c-old", "accepted", QString("m"));
    older.receipt.mutate().cleared = Cleared{"input", QString("old"), std::nullopt};
    auto newer = receiptEvent("c-new", "accepted", std::nullopt, QString("c1"));
    newer.receipt.mutate().cleared = Cleared{"input", QString("new"), std::nullopt};
    const auto note = SessionSendAgain::clearedNote(message, {message, older, newer});
    ASSERT_TRUE(note);
    EXPECT_EQ(note->copy, QString("new"));
}

TEST(SendReceiptEvents, LocalEvents)
{
    ManualClock clock;
    SessionConversationSendResponse response;
    response.ok = true;
    response.userEventID = "u1";
    // The response's cursor becomes the id of the receipt event, while userEventID names the
    // message event.
    response.nextCursor = "r1";
    response.receipt = SessionConversationReceipt{};
    response.receipt->status = "accepted";
    const QList<SessionMessageAttachment> none;
    const auto events = SessionSendReceiptEvents::make(response, "hi", QString("shown"), none, clock.now());
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].eventID, "u1");
    // The manual clock starts at a fixed moment, so the time can be compared as exact text.
    EXPECT_EQ(events[0].at, QString("2026-01-01T12:00:00Z"));
    EXPECT_EQ(events[0].type, "user.message");
    EXPECT_EQ(events[0].displayContent, QString("shown"));
    // An empty attachment list is left out of the event, not stored as an empty list.
    EXPECT_FALSE(events[0].attachments);
    EXPECT_EQ(events[1].eventID, "r1");
    EXPECT_EQ(events[1].type, "input.receipt");
    EXPECT_EQ(events[1].receipt, response.receipt);
    EXPECT_FALSE(events[1].content);

    auto same = response;
    // With one id for both, the two events could not be told apart, so none are made. A missing
    // receipt or an empty user event id has the same result: both events or nothing.
    same.nextCursor = "u1";
    EXPECT_TRUE(SessionSendReceiptEvents::make(same, "hi", std::nullopt, none, clock.now()).isEmpty());
    auto noReceipt = response;
    noReceipt.receipt.reset();
    EXPECT_TRUE(SessionSendReceiptEvents::make(noReceipt, "hi", std::nullopt, none, clock.now()).isEmpty());
    auto noUser = response;
    noUser.userEventID = "";
    EXPECT_TRUE(SessionSendReceiptEvents::make(noUser, "hi", std::nullopt, none, clock.now()).isEmpty());

    // The draft may be cleared only while it still equals the snapshot, so text typed since then
    // is kept. A second text, when given, must match too.
    SessionSendDraftSnapshot snapshot("draft");
    EXPECT_TRUE(snapshot.canClear("draft"));
    EXPECT_FALSE(snapshot.canClear("draft!"));
    EXPECT_FALSE(snapshot.canClear("draft", "older"));
    EXPECT_TRUE(snapshot.canClear("draft", "draft"));
}
