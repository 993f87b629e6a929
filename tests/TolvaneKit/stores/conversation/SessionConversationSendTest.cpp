// Sending through the conversation store against the stand-in server: the
// body on the wire, the answers and failures, the delivery check on a manual
// clock, the outbox on disk and its resume, and the recovery and undo actions.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"
#include "TolvaneKit/models/drafts/SessionDraftDiskEnvelope.h"
#include "TolvaneKit/models/drafts/SessionDraftSavedRecord.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/drafts/OutgoingSendProgress.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/conversation/SessionUndoOutboxRegistry.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "homesim/SimRequest.h"
#include "homesim/demo/ConversationDemo.h"
#include "homesim/demo/ConversationSendDemo.h"

#include "ConversationTestSupport.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <qcoro/qcorotimer.h>

using namespace tolvane;

namespace {

const QString kMachine = QStringLiteral("server");
const QString kCli = QStringLiteral("claude");
const QString kID = QStringLiteral("conv-1");
const QString kSendPath = QStringLiteral("/api/home/chat/send");
const QString kPending =
    QStringLiteral("Confirmation pending. Your message may have arrived. Check the conversation before sending it again.");

// Gives each test a server with the conversation and send demos installed, an in-memory outbox and
// preferences in a temporary folder. makeStore hands the current `clock` pointer to the store, so
// a test that wants a manual clock must set it before it makes the store.
class ConversationSend : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // Made before the send demo, which is given a reference to it. The member order below also
        // destroys the send demo first.
        conversations = std::make_unique<homesim::ConversationDemoState>(server(), [](auto handler) { return handler; });
        conversations->install();
        demo = std::make_unique<homesim::ConversationSendDemo>(server(), *conversations,
                                                              [](auto handler) { return handler; });
        demo->install();
        demo->setAnswerAfterMs(-1);
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
        prefs = std::make_unique<Preferences>(settings.get());
        withdrawn = std::make_unique<SessionUndoOutboxRegistry>(prefs.get());
        // These two are statics shared by all stores in the process. They are saved here so that a
        // test may shorten them.
        savedInterval = SessionConversationStore::deliveryVerifyInterval;
        savedBudget = SessionConversationStore::deliveryVerifyBudget;
    }
    void TearDown() override
    {
        // Without this, a test that sets the budget to 0 would end the delivery checks of later
        // tests at once.
        SessionConversationStore::deliveryVerifyInterval = savedInterval;
        SessionConversationStore::deliveryVerifyBudget = savedBudget;
        HomesimTest::TearDown();
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    std::unique_ptr<SessionConversationStore> makeStore(const SessionConversationTarget& target = {kMachine, kCli, kID},
                                                        std::shared_ptr<SessionConversationOutbox> box = {})
    {
        SessionConversationStore::Services services;
        // Without a box of its own, a store uses the fixture's outbox, so two stores made in one
        // test share the same entries.
        services.outbox = box ? box : outbox;
        services.clock = clock;
        services.withdrawn = withdrawn.get();
        return std::make_unique<SessionConversationStore>(client(), target, services);
    }
    SessionDraftSubmission submission(const QString& text, const SessionConversationTarget& target = {kMachine, kCli, kID})
    {
        SessionDraftSubmission s;
        // Fresh id and revision on each call, so two submissions of the same text are separate
        // entries. The sent text and the state stay unset here; beginSend fills them in.
        s.requestID = SessionConversationSendRequest::freshClientEventID();
        s.target = target;
        s.revision = QUuid::createUuid();
        s.text = text;
        return s;
    }
    QList<homesim::SimRequest> sends() { return server().requestsTo(kSendPath); }
    QJsonObject lastBody() { return sends().last().json().toObject(); }
    // The result points at a row in the store's events. Look it up again after a step that may
    // change the rows, and copy the row if it must outlive its removal.
    const SessionConversationEvent* find(const SessionConversationStore& store, const QString& id)
    {
        for (const SessionConversationEvent& e : store.events())
            if (e.eventID == id) return &e;
        return nullptr;
    }

    std::unique_ptr<homesim::ConversationDemoState> conversations;
    std::unique_ptr<homesim::ConversationSendDemo> demo;
    std::shared_ptr<test::MemoryOutbox> outbox = std::make_shared<test::MemoryOutbox>();
    QTemporaryDir dir;
    // `prefs` points to `settings` and `withdrawn` points to `prefs`, so this order lets each go
    // before what it uses.
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<SessionUndoOutboxRegistry> withdrawn;
    // Not owned. A test that points it at a local ManualClock should declare that clock before the
    // store, so that the store goes first.
    Clock* clock = nullptr;
    // If SetUp stops at its ASSERT, TearDown still runs and writes these values back, so they have
    // to be sensible ones.
    double savedInterval = 5;
    double savedBudget = 60;
};

} // namespace

TEST_F(ConversationSend, TheBodyCarriesTheFixedKeysAndOnlyTheGivenOptionalOnes)
{
    // `mode` is the expected inputMode, and nullopt means the key must be missing. Queueing
    // decides before the CLI does: "claude" gives "auto" unqueued but "queue" when queued, and
    // "gemini" has no mode of its own yet still sends "queue".
    struct Case {
        QString cli;
        bool queue;
        std::optional<QString> mode;
    };
    const QList<Case> cases{{"tolvane", false, "steer"}, {"claude", false, "auto"}, {"codex", false, "auto"},
                            {"gemini", false, std::nullopt}, {"gemini", true, "queue"}, {"claude", true, "queue"}};
    // Anchored at both ends and lower case, so an id in braces, as QUuid::toString() writes it by
    // default, or one with capitals fails.
    const QRegularExpression lowerUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cli.toStdString() + (c.queue ? " queued" : ""));
        auto store = makeStore({kMachine, c.cli, kID});
        // The spaces and the line break around the text are deliberate: "  hello there \n" must
        // reach the server as "hello there".
        ASSERT_TRUE(test::runTask(store->send(QStringLiteral("  hello there \n"), std::nullopt, c.queue)));
        const QJsonObject body = lastBody();
        EXPECT_EQ(body.value("machine").toString(), kMachine);
        EXPECT_EQ(body.value("cli").toString(), c.cli);
        EXPECT_EQ(body.value("id").toString(), kID);
        EXPECT_EQ(body.value("text").toString(), "hello there");
        EXPECT_TRUE(lowerUuid.match(body.value("clientEventId").toString()).hasMatch());
        // Compared as a JSON value, so the string "true" or the number 1 would not pass.
        EXPECT_EQ(body.value("acceptFirst"), QJsonValue(true));
        if (c.mode) {
            EXPECT_EQ(body.value("inputMode").toString(), *c.mode);
        } else {
            EXPECT_FALSE(body.contains("inputMode"));
        }
        // The keys must be missing altogether; a null or an empty array would fail here too.
        for (const char* absent : {"attachmentIds", "retryOf", "undoOf"}) EXPECT_FALSE(body.contains(absent)) << absent;
    }

    // Staged attachments of this session travel as "attachmentIds"; the
    // submission's id is the client event id.
    auto store = makeStore();
    SessionAttachment staged;
    staged.attachmentId = "att-1";
    // Machine, CLI and id match the target of the store made above, which makes the attachment one
    // of this session.
    staged.machine = kMachine;
    staged.cli = kCli;
    staged.id = kID;
    staged.name = "shot.png";
    staged.mime = "image/png";
    staged.size = 10;
    outbox->attachments().setAttachments({staged});
    SessionDraftSubmission s = submission("look");
    // The submission names the attachment by id, while the attachment itself waits in the
    // workspace. The send has to bring the two together.
    s.attachmentIDs = {"att-1"};
    ASSERT_TRUE(test::runTask(store->send("look", s, false)));
    EXPECT_EQ(lastBody().value("attachmentIds").toArray(), QJsonArray({"att-1"}));
    EXPECT_EQ(lastBody().value("clientEventId").toString(), s.requestID);
    EXPECT_TRUE(outbox->attachments().attachments().isEmpty()) << "the chips left the composer";

    // A blank draft without attachments sends nothing.
    const int before = sends().size();
    // The text is only white space, so nothing is left after trimming. The request count is
    // compared with the earlier one because the cases above have already posted.
    EXPECT_FALSE(test::runTask(store->send(" \n\t", std::nullopt, false)));
    EXPECT_EQ(sends().size(), before);
}

// The refusal comes before the outbox is touched, so there is neither a request nor an entry that
// a later start could resume. Error and notice carry the same text.
TEST_F(ConversationSend, TheRetiredDirectChatIsRefusedWithoutARequest)
{
    auto store = makeStore({kMachine, "openrouter", kID});
    Log::Capture logs;
    EXPECT_FALSE(test::runTask(store->send("hi", submission("hi", {kMachine, "openrouter", kID}), false)));
    EXPECT_EQ(store->error(), SessionConversationStore::retiredChatMessage);
    EXPECT_EQ(store->deliveryNotice(), SessionConversationStore::retiredChatMessage);
    // Pins the wording itself. The two checks above would still pass if the constant changed.
    EXPECT_EQ(store->error(), "This old chat type is retired. Start a new session to continue.");
    EXPECT_TRUE(logs.contains("DROVANIX send refused: retired direct chat"));
    EXPECT_TRUE(sends().isEmpty());
    EXPECT_TRUE(outbox->entries.isEmpty());
    EXPECT_FALSE(store->isSending());
}

TEST_F(ConversationSend, AnAcknowledgedReplyBecomesTheServerRowsAndDropsTheOutboxPair)
{
    auto store = makeStore();
    const SessionDraftSubmission s = submission("ship it");
    QStringList shownDuringPost;
    // The hook runs while the server handles the POST, so it records the rows that are on screen
    // before any answer.
    demo->setOnSend([&](const QJsonObject&) {
        for (const SessionConversationEvent& e : store->events()) shownDuringPost.append(e.eventID);
    });
    ASSERT_TRUE(test::runTask(store->send("ship it", s, false)));
    const QString x = s.requestID;
    // Row ids are built from the request id. For a request "c1" the local pair is "outbox-c1" and
    // "outbox-c1-receipt", and the answer replaces it with "u-c1" and "r-c1".
    EXPECT_EQ(shownDuringPost, QStringList({"outbox-" + x, "outbox-" + x + "-receipt"}));
    ASSERT_NE(find(*store, "u-" + x), nullptr);
    ASSERT_NE(find(*store, "r-" + x), nullptr);
    EXPECT_EQ(find(*store, "u-" + x)->content, "ship it");
    EXPECT_EQ(find(*store, "outbox-" + x), nullptr);
    // The new rows come from the POST's answer, so the store lists them as local receipts. The id
    // of the removed bubble must not linger in that set.
    EXPECT_TRUE(store->localReceiptEventIDs().contains("u-" + x));
    EXPECT_TRUE(store->localReceiptEventIDs().contains("r-" + x));
    EXPECT_FALSE(store->localReceiptEventIDs().contains("outbox-" + x));
    EXPECT_TRUE(outbox->entries.isEmpty());
    EXPECT_EQ(outbox->reconciles, 1);
    // Settled by its own receipt row at once.
    EXPECT_EQ(store->deliveryNotice(), std::nullopt);
    EXPECT_EQ(store->acknowledgedRequestID(), std::nullopt);
    EXPECT_EQ(store->uncertainRequestID(), std::nullopt);
    EXPECT_FALSE(store->isSending());
}

TEST_F(ConversationSend, AnAcceptedReplyIsPendingUntilAReplayedDeliveredReceiptSettlesIt)
{
    auto store = makeStore();
    test::runTask(store->start());
    // The stream has to be up before the send, since the receipt replayed further down reaches the
    // store without another send.
    ASSERT_TRUE(test::waitUntil([&] { return store->isStreaming(); }));
    demo->scriptSends({"accepted"});
    const SessionDraftSubmission s = submission("maybe");
    // "accepted" counts as a successful send, yet the message stays uncertain: the result is true
    // while the notice still warns against sending it again.
    ASSERT_TRUE(test::runTask(store->send("maybe", s, false)));
    EXPECT_EQ(store->deliveryNotice(), kPending);
    EXPECT_EQ(store->uncertainRequestID(), s.requestID);
    EXPECT_FALSE(store->deliveryNoticeIsRoutineConfirmation());

    demo->replayReceipt(kMachine, kCli, kID, s.requestID, "delivered");
    // Waits for the uncertain id to clear and then checks the notice, so the "Delivered" text is
    // tied to the receipt having settled this very request.
    ASSERT_TRUE(test::waitUntil([&] { return store->uncertainRequestID() == std::nullopt; }));
    EXPECT_EQ(store->deliveryNotice(), "Delivered to this exact session. Do not resend it.");
    EXPECT_EQ(store->acknowledgedRequestID(), std::nullopt);
    store->stop();
}

TEST_F(ConversationSend, EveryFailedAnswerFailsTheEntryWithItsText)
{
    // `result` is what send returns, and `claimed` is the serverClaimed value the entry must end
    // with. That value matters later: a claimed entry is retried under a new id, an unclaimed one
    // under its own.
    struct Case {
        QString kind;
        bool result;
        QString text; // also the entry's failure (empty: the entry is finished)
        bool claimed;
        QString log;
    };
    const QList<Case> cases{
        {"none", false, "The session is not running.", false, {}},
        {"another", false, "Not sent: the answer did not match this message.", false,
         "DROVANIX chat send answer did not match the request"},
        {"failed", false, "Message was not delivered: The CLI is not accepting input.", true,
         "DROVANIX chat send rejected: Message was not delivered: The CLI is not accepting input."},
        {"unconfirmed", false, "Tolvane could not confirm this message. Check the conversation before trying again.", true, {}},
        {"status500", false, "Not sent: ", false, "DROVANIX chat send failed: "},
        {"malformed", false, "Not sent: ", false, "DROVANIX chat send failed: "},
        {"notice", true, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // The cases share one outbox. A failed entry left by the case before would break the size
        // check and would be known to the new store.
        outbox->entries.clear();
        auto store = makeStore();
        demo->scriptSends({c.kind});
        // The text differs per case and is unlikely to occur in a log line by chance, which the
        // last loop relies on.
        const SessionDraftSubmission s = submission("text of " + c.kind);
        Log::Capture logs;
        EXPECT_EQ(test::runTask(store->send(s.text, s, false)), c.result);
        EXPECT_FALSE(store->isSending());
        // A notice answers the request without a message being stored: the send succeeds, the
        // entry is finished and the bubble goes, so the checks for a failed entry do not apply.
        if (c.kind == "notice") {
            EXPECT_EQ(store->deliveryNotice(), "Renamed the session.");
            EXPECT_EQ(store->error(), std::nullopt);
            EXPECT_TRUE(outbox->entries.isEmpty());
            EXPECT_EQ(find(*store, "outbox-" + s.requestID), nullptr);
            continue;
        }
        ASSERT_TRUE(store->deliveryNotice());
        EXPECT_TRUE(store->deliveryNotice()->startsWith(c.text)) << store->deliveryNotice()->toStdString();
        EXPECT_EQ(store->error(), store->deliveryNotice());
        // startsWith alone would accept the bare prefix. The notice must be longer than its 10
        // characters, so a reason has to follow.
        if (c.text == "Not sent: ") {
            EXPECT_GT(store->deliveryNotice()->size(), c.text.size());
        }
        ASSERT_EQ(outbox->entries.size(), 1);
        EXPECT_EQ(outbox->entries[0].state, "failed");
        EXPECT_EQ(outbox->entries[0].failure, store->deliveryNotice());
        // serverClaimed is optional, so an unset value fails here even where `claimed` is false.
        // The store has to state it.
        EXPECT_EQ(outbox->entries[0].serverClaimed, c.claimed);
        const SessionConversationEvent* receipt = find(*store, "outbox-" + s.requestID + "-receipt");
        ASSERT_NE(receipt, nullptr);
        EXPECT_EQ(receipt->receipt->status, "not_sent");
        // The receipt stays the last row, below its bubble, after the failure.
        EXPECT_EQ(store->events().last().eventID, "outbox-" + s.requestID + "-receipt");
        if (!c.log.isEmpty()) {
            EXPECT_TRUE(logs.contains(c.log)) << c.log.toStdString();
        }
        for (const QString& line : logs.lines()) EXPECT_FALSE(line.contains(s.text)) << "no message text in logs";
    }
}

TEST_F(ConversationSend, ACutSendIsPostedAgainUnderTheSameIdAndStoredOnce)
{
    // Declared before the store so that it outlives it, as the store's delivery check sleeps on
    // this clock.
    ManualClock manual;
    clock = &manual;
    auto store = makeStore();
    demo->scriptSends({"cut"});
    const SessionDraftSubmission s = submission("through the tunnel");
    Log::Capture logs;
    // False means not confirmed, not failed: there is no error, the entry stays "sending" and the
    // check goes on in the background.
    EXPECT_FALSE(test::runTask(store->send(s.text, s, false)));
    EXPECT_EQ(store->deliveryNotice(), "Sending… checking whether it arrived.");
    EXPECT_EQ(store->error(), std::nullopt);
    EXPECT_TRUE(logs.contains("DROVANIX chat send interrupted; verifying delivery for " + s.requestID));
    ASSERT_EQ(outbox->entries.size(), 1);
    EXPECT_EQ(outbox->entries[0].state, "sending");
    EXPECT_EQ(find(*store, "outbox-" + s.requestID + "-receipt")->receipt->status, "sending");
    // From here a POST gets through again, so the first attempt of the check can succeed.
    demo->healCuts();

    const int cut = sends().size();
    // Advance once the check is asleep. Moving the clock earlier would start the pause from the
    // later time, and the 5000 ms below would be counted wrongly.
    ASSERT_TRUE(test::waitUntil([&] { return manual.pendingSleepers() == 1; }));
    // 4900 ms is just short of the 5 s interval, and the 100 ms further down complete it.
    manual.advance(4900);
    // Real time for the event loop, so that a POST sent too early would show up in the count.
    QTest::qWait(50);
    EXPECT_EQ(sends().size(), cut) << "the first attempt comes 5 s later, not at once";
    manual.advance(100);
    ASSERT_TRUE(test::waitUntil([&] { return outbox->entries.isEmpty(); }));
    ASSERT_EQ(sends().size(), cut + 1);
    EXPECT_EQ(lastBody().value("clientEventId").toString(), s.requestID);
    // This is the same message under the same id, not a retry, and the server stores it once
    // because the id is the same.
    EXPECT_FALSE(lastBody().contains("retryOf"));
    EXPECT_EQ(demo->storedCount(s.requestID), 1);
    ASSERT_NE(find(*store, "u-" + s.requestID), nullptr);
    EXPECT_EQ(find(*store, "outbox-" + s.requestID), nullptr);
    // Twice the 60 s budget, so an attempt still planned would come due.
    manual.advance(120'000);
    QTest::qWait(50);
    EXPECT_EQ(sends().size(), cut + 1) << "the check ended";
}

// A send in flight keeps its store alive past the window and the context
// whose clock the store was given. Once that clock is gone, the delivery
// check goes on by the system clock instead of reading the freed one.
TEST_F(ConversationSend, ADeliveryCheckOutlivingItsClockGoesOnByTheSystemClock)
{
    // On the heap so that it can be destroyed while the check still sleeps on it.
    auto manual = std::make_unique<ManualClock>();
    manual->setNow(QDateTime::currentDateTimeUtc()); // the check's deadline is read on both clocks
    clock = manual.get();
    // 10 ms, because after the manual clock is gone the pauses pass in real time.
    SessionConversationStore::deliveryVerifyInterval = 0.01;
    auto store = makeStore();
    demo->scriptSends({"cut"});
    const SessionDraftSubmission s = submission("outlived");
    EXPECT_FALSE(test::runTask(store->send(s.text, s, false)));
    ASSERT_TRUE(test::waitUntil([&] { return manual->pendingSleepers() == 1; })) << "the check pauses on its clock";
    // Taken while the check is asleep, so one more request can only come from the check waking up.
    const int cut = sends().size();
    manual.reset(); // the pause ends; that attempt is cut too, and the next pause is on the system clock
    ASSERT_TRUE(test::waitUntil([&] { return sends().size() == cut + 1; }));
    demo->healCuts();
    ASSERT_TRUE(test::waitUntil([&] { return outbox->entries.isEmpty(); })) << "the check posted again and was confirmed";
    EXPECT_EQ(demo->storedCount(s.requestID), 1);
    EXPECT_GE(store->events().size(), 1);
}

TEST_F(ConversationSend, SilenceEndsTheCheckAfterSixtySecondsWithAFailedEntry)
{
    ManualClock manual;
    clock = &manual;
    auto store = makeStore();
    // One send and 12 attempts make 13 posts, so 20 scripted cuts leave none of them to the
    // default answer.
    demo->scriptSends(QStringList(20, QStringLiteral("cut")));
    const SessionDraftSubmission s = submission("lost");
    Log::Capture logs;
    EXPECT_FALSE(test::runTask(store->send(s.text, s, false)));
    const QString verdict = "Not sent: the server did not confirm this message in 60 s.";
    // Counts the logged failures instead of the requests, since a log line shows that the attempt
    // has ended and not just begun.
    const auto attempts = [&] {
        int n = 0;
        for (const QString& line : logs.lines()) n += line.contains("DROVANIX chat delivery check failed: ") ? 1 : 0;
        return n;
    };
    // 60 s of budget at one attempt per 5 s gives 12 rounds, and 12 times 5000 ms is exactly the
    // budget.
    for (int attempt = 1; attempt <= 12; ++attempt) {
        // Advance only while the check pauses, so that wall time and pauses agree.
        ASSERT_TRUE(test::waitUntil([&] { return manual.pendingSleepers() > 0; })) << "attempt " << attempt;
        manual.advance(5000);
        ASSERT_TRUE(test::waitUntil([&] { return attempts() == attempt; })) << "attempt " << attempt;
    }
    ASSERT_TRUE(test::waitUntil([&] { return store->error() == verdict; }));
    EXPECT_EQ(attempts(), 12) << "at most 12 attempts";
    // No pause is left, so a 13th attempt is not waiting for the clock to move.
    EXPECT_EQ(manual.pendingSleepers(), 0);
    EXPECT_EQ(store->deliveryNotice(), verdict);
    ASSERT_EQ(outbox->entries.size(), 1);
    EXPECT_EQ(outbox->entries[0].state, "failed");
    EXPECT_EQ(outbox->entries[0].serverClaimed, false);
    EXPECT_TRUE(logs.contains("DROVANIX chat send unconfirmed after 60 s: " + s.requestID));
    EXPECT_EQ(find(*store, "outbox-" + s.requestID + "-receipt")->receipt->status, "not_sent");

    // A zero budget gives the verdict at once, still naming 60 s.
    SessionConversationStore::deliveryVerifyBudget = 0;
    demo->scriptSends({"cut"});
    const SessionDraftSubmission t = submission("gone at once");
    EXPECT_FALSE(test::runTask(store->send(t.text, t, false)));
    // Looked up by id, because the failed entry of the first message is still in the outbox at
    // index 0.
    ASSERT_TRUE(test::waitUntil([&] { return outbox->entry(t.requestID) && outbox->entry(t.requestID)->isFailed(); }));
    EXPECT_EQ(outbox->entry(t.requestID)->failure, verdict);
}

TEST_F(ConversationSend, ARejectedAttemptEndsTheCheckAndTryAgainPostsANewIdWithRetryOf)
{
    ManualClock manual;
    clock = &manual;
    auto store = makeStore();
    demo->scriptSends({"cut"});
    const SessionDraftSubmission s = submission("refused later");
    EXPECT_FALSE(test::runTask(store->send(s.text, s, false)));
    demo->healCuts();
    // Scripted after the cuts are healed, so the first attempt of the check reaches the server and
    // is refused.
    demo->scriptSends({"failed"});
    ASSERT_TRUE(test::waitUntil([&] { return manual.pendingSleepers() == 1; }));
    manual.advance(5000);
    // value(0) gives a default entry when the list is empty, so the wait cannot index out of
    // range.
    ASSERT_TRUE(test::waitUntil([&] { return outbox->entries.value(0).isFailed(); }));
    const QString reason = "Message was not delivered: The CLI is not accepting input.";
    EXPECT_EQ(store->error(), reason);
    EXPECT_EQ(outbox->entries[0].serverClaimed, true);
    const int afterRefusal = sends().size();
    // Far beyond both the interval and the budget. A check still running would post again or
    // replace the server's reason with the 60 s verdict.
    manual.advance(120'000);
    QTest::qWait(50);
    EXPECT_EQ(sends().size(), afterRefusal) << "no attempt after the refusal";
    EXPECT_EQ(store->error(), reason) << "the server's reason stays";

    // Try again of a claimed entry: a new id, retryOf the old one.
    ASSERT_TRUE(test::runTask(store->tryAgain(s.requestID)));
    const QJsonObject body = lastBody();
    EXPECT_NE(body.value("clientEventId").toString(), s.requestID);
    EXPECT_EQ(body.value("retryOf").toString(), s.requestID);
    EXPECT_EQ(find(*store, "outbox-" + s.requestID), nullptr);
    EXPECT_TRUE(outbox->entries.isEmpty());
    // For an unknown id retryEntry returns nullopt, so there is nothing to post.
    EXPECT_FALSE(test::runTask(store->tryAgain("never-there")));
}

TEST_F(ConversationSend, TheEntryIsOnDiskWhenThePostArrivesAndAnUnreadableFileRefusesTheSend)
{
    const SessionConversationTarget target{kMachine, kCli, kID};
    const QString folder = dir.filePath("SessionDrafts");
    // Declared before the workspaces, which are given its address. This test uses real draft files
    // through SessionConversationOutbox::over in place of the in-memory outbox.
    SessionDraftDiskStore disk(folder);
    SessionDraftWorkspace drafts(target, prefs.get(), &disk);
    SessionAttachmentWorkspace attachments(target, prefs.get());
    auto store = makeStore(target, SessionConversationOutbox::over(&drafts, &attachments));
    drafts.setText("from the composer");
    const SessionDraftSubmission s = drafts.submission({});
    bool found = false;
    QString stateOnDisk;
    // Reads the draft file at the moment the POST arrives. If the store posted first and saved
    // later, the entry would be missing here.
    demo->setOnSend([&](const QJsonObject& body) {
        QFile file(disk.filePath(target.workspaceKey()));
        // An ASSERT inside the lambda leaves just the lambda, not the test. `found` then stays
        // false and fails the check after the send.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const SessionDraftDiskEnvelope envelope = SessionDraftDiskEnvelope::decode(file.readAll());
        ASSERT_TRUE(envelope.reconciledData);
        // The file is an envelope around the record, so the bytes are decoded twice before the
        // attempts can be read.
        const SessionDraftSavedRecord record = SessionDraftSavedRecord::decode(*envelope.reconciledData);
        for (const SessionDraftSubmission& e : record.attempts) {
            // Matched by the id in the request body, which ties the saved entry to this very POST.
            if (e.requestID != body.value("clientEventId").toString()) continue;
            found = true;
            stateOnDisk = e.state.value_or(QString());
        }
    });
    ASSERT_TRUE(test::runTask(store->send("from the composer", s, false)));
    EXPECT_TRUE(found);
    EXPECT_EQ(stateOnDisk, "sending");
    EXPECT_TRUE(drafts.outbox().isEmpty()) << "finished after the answer";
    EXPECT_EQ(drafts.text(), "");

    // A draft file that cannot be read: nothing is posted, the text stays.
    const SessionConversationTarget other{kMachine, kCli, "conv-2"};
    // Puts a folder where the draft file should be. With "inner" inside it is not empty, so it can
    // be neither read as a file nor replaced by one.
    QDir().mkpath(disk.filePath(other.workspaceKey()) + "/inner");
    SessionDraftWorkspace blocked(other, prefs.get(), &disk);
    SessionAttachmentWorkspace otherAttachments(other, prefs.get());
    auto refused = makeStore(other, SessionConversationOutbox::over(&blocked, &otherAttachments));
    blocked.setText("keep me");
    // The first half has already posted, so the refusal is checked against this count.
    const int before = sends().size();
    Log::Capture logs;
    EXPECT_FALSE(test::runTask(refused->send("keep me", blocked.submission({}), false)));
    ASSERT_TRUE(refused->deliveryNotice());
    EXPECT_TRUE(refused->deliveryNotice()->startsWith(
        "Message not sent: it could not be saved on this device. Your text is still in the box. "));
    EXPECT_EQ(refused->error(), refused->deliveryNotice());
    EXPECT_FALSE(refused->deliveryNotice()->contains("Network error")) << "a disk failure reads as one";
    EXPECT_TRUE(logs.contains("DROVANIX chat outbox save failed: "));
    EXPECT_EQ(sends().size(), before);
    EXPECT_EQ(blocked.text(), "keep me");
    // The save failed before the row was shown, unlike a failed folder sync, which leaves a bubble
    // marked as not sent.
    EXPECT_TRUE(refused->events().isEmpty()) << "no bubble";
    EXPECT_FALSE(refused->isSending());
    // Lets the workspaces' background writes finish first and then flushes the disk store, so no
    // write is running when the locals and the folder go.
    SessionDraftWorkspace::waitForBackgroundWrites();
    disk.flushWrites();
}

TEST_F(ConversationSend, ThePostWaitsForTheDraftFolderSyncAndAFailedSyncFailsTheEntry)
{
    const SessionConversationTarget target{kMachine, kCli, kID};
    SessionDraftDiskStore disk(dir.filePath("SessionDrafts"));
    SessionDraftWorkspace drafts(target, prefs.get(), &disk);
    SessionAttachmentWorkspace attachments(target, prefs.get());
    auto store = makeStore(target, SessionConversationOutbox::over(&drafts, &attachments));

    // The folder sync after the send's write is held until released.
    std::promise<void> release;
    // Shared, so the hook can hold its own copy and a wait after the release returns at once.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> hold{true};
    std::atomic<int> failWith{0};
    disk.setFolderSyncHookForTesting([&, released] {
        // exchange gives the old value, so the first sync waits and later ones pass straight
        // through.
        if (hold.exchange(false)) released.wait();
        // The hook's result is the sync's error number: 0 lets it succeed, EIO makes it fail.
        return failWith.load();
    });
    // Optional, so that no POST at all can be told from a POST that arrived with a count of 0.
    std::optional<quint64> syncsAtPost;
    demo->setOnSend([&](const QJsonObject&) { syncsAtPost = disk.folderSyncCount(); });

    drafts.setText("wait for the folder");
    const SessionDraftSubmission s = drafts.submission({});
    // The task starts running at once and is held, not awaited, so the test can look at the store
    // while the send waits for the sync.
    QCoro::Task<bool> sending = store->send("wait for the folder", s, false);
    // Long enough for a POST that did not wait to arrive and be seen.
    QTest::qWait(300);
    EXPECT_TRUE(sends().isEmpty()) << "nothing is posted before the folder sync";
    EXPECT_EQ(disk.folderSyncCount(), 0u);
    EXPECT_NE(find(*store, "outbox-" + s.requestID), nullptr) << "the bubble shows at once";
    EXPECT_EQ(drafts.outbox().size(), 1);
    // Must come before the task is awaited; otherwise the sync stays blocked and the send cannot
    // end.
    release.set_value();
    EXPECT_TRUE(test::runTask(std::move(sending)));
    ASSERT_EQ(sends().size(), 1);
    ASSERT_TRUE(syncsAtPost);
    EXPECT_GE(*syncsAtPost, 1u) << "the POST arrived after the folder sync";

    // A folder sync that fails: no POST, the entry fails and can be edited.
    failWith = EIO;
    drafts.setText("not durable");
    const SessionDraftSubmission t = drafts.submission({});
    Log::Capture logs;
    EXPECT_FALSE(test::runTask(store->send("not durable", t, false)));
    // Still the single POST from the first half.
    EXPECT_EQ(sends().size(), 1);
    ASSERT_TRUE(store->deliveryNotice());
    EXPECT_TRUE(store->deliveryNotice()->startsWith("Message not sent: it could not be saved on this device. "));
    EXPECT_TRUE(logs.contains("chat outbox save failed: "));
    ASSERT_EQ(drafts.outbox().size(), 1);
    EXPECT_EQ(drafts.outbox().first().requestID, t.requestID);
    EXPECT_EQ(drafts.outbox().first().state, "failed");
    const SessionConversationEvent* receipt = find(*store, "outbox-" + t.requestID + "-receipt");
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->receipt->status, "not_sent");
    // The text left the composer when the send began, so the failed entry is what brings it back.
    // This also shows that the entry was kept whole.
    EXPECT_TRUE(store->edit(SessionDeliveryMark{SessionDeliveryMark::Kind::notSent, *receipt}));
    EXPECT_EQ(drafts.text(), "not durable");
    // Later syncs may succeed again. The hook refers to locals declared after `disk`, so the two
    // calls below finish the pending writes while those still exist.
    failWith = 0;
    SessionDraftWorkspace::waitForBackgroundWrites();
    disk.flushWrites();
}

TEST_F(ConversationSend, TheNextOpenResumesASendingEntryOnceAndOnlyShowsAFailedOne)
{
    // Three leftovers of an earlier run: one to post again under its own id, one to show as
    // failed, and one without sent text, which is neither posted nor shown.
    outbox->add("c-sending", "left sending");
    outbox->add("c-failed", "left failed");
    // add() appends, so index 1 is "c-failed".
    outbox->entries[1].state = "failed";
    SessionDraftSubmission noText;
    noText.requestID = "c-notext";
    noText.state = "sending";
    outbox->entries.append(noText);
    auto store = makeStore();
    test::runTask(store->start());
    // Waits for the entry to be gone as well as for the request, so the answer has been handled
    // before the rows are checked.
    ASSERT_TRUE(test::waitUntil([&] { return sends().size() == 1 && outbox->entry("c-sending") == std::nullopt; }));
    EXPECT_EQ(lastBody().value("clientEventId").toString(), "c-sending");
    const SessionConversationEvent* failed = find(*store, "outbox-c-failed-receipt");
    ASSERT_NE(failed, nullptr);
    // The entry has no failure text of its own, so the row shows the general one.
    EXPECT_EQ(failed->content, "Not sent.");
    EXPECT_EQ(failed->receipt->status, "not_sent");
    EXPECT_EQ(find(*store, "outbox-c-notext"), nullptr);
    EXPECT_TRUE(store->outboxResumed());

    store->stop();
    // Left as "sending" just like the first entry, so it would be posted if a second start resumed
    // the outbox again.
    outbox->add("c-later", "added later");
    test::runTask(store->start());
    ASSERT_TRUE(test::waitUntil([&] { return store->isStreaming(); }));
    // A resumed entry would be posted shortly after the stream is up; this gives it time to show.
    QTest::qWait(100);
    EXPECT_EQ(sends().size(), 1) << "the outbox is resumed once per store";
    store->stop();
}

TEST_F(ConversationSend, EditPutsANotSentMessageBackOntoTheComposerText)
{
    auto store = makeStore();
    // This answer fails the entry but leaves its sent text in the outbox, which is what edit takes
    // back.
    demo->scriptSends({"none"});
    const SessionDraftSubmission s = submission("edit me");
    EXPECT_FALSE(test::runTask(store->send(s.text, s, false)));
    // Set after the send, as text typed while the message was out. The edit must append to it on a
    // new line, not replace it.
    outbox->composerText = "typed since";
    const SessionConversationEvent* receipt = find(*store, "outbox-" + s.requestID + "-receipt");
    ASSERT_NE(receipt, nullptr);
    const SessionDeliveryMark mark{SessionDeliveryMark::Kind::notSent, *receipt};
    EXPECT_TRUE(store->edit(mark));
    EXPECT_EQ(outbox->composerText, "typed since\nedit me");
    EXPECT_TRUE(outbox->entries.isEmpty());
    EXPECT_EQ(find(*store, "outbox-" + s.requestID), nullptr);
    EXPECT_EQ(store->error(), std::nullopt);
    EXPECT_EQ(store->deliveryNotice(), std::nullopt);
    // The same mark used twice, as with a double tap: the outbox no longer has the entry, so the
    // text is not added a second time.
    EXPECT_FALSE(store->edit(mark)) << "the entry is gone";
    EXPECT_EQ(outbox->composerText, "typed since\nedit me");
}

TEST_F(ConversationSend, HeldActionsReadTheNewestPageWhateverTheirOutcome)
{
    auto store = makeStore();
    // Counts the reads of the event page. One success, two errors and one malformed answer must
    // make 4, so a failed action reads as well.
    const auto reads = [&] { return server().requestsTo("/api/home/chat/events").size(); };
    ASSERT_TRUE(test::runTask(store->heldAction("c-1", "cancel")));
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(server().requestsTo("/api/home/chat/held").last().json().toObject().value("action").toString(), "cancel");

    // One answer for each of the three calls below, used in this order.
    demo->scriptHeld({"error", "error", "malformed"});
    EXPECT_FALSE(test::runTask(store->heldAction("c-1", "cancel")));
    EXPECT_EQ(store->deliveryNotice(), "Could not cancel: The action did not complete.");
    EXPECT_FALSE(test::runTask(store->heldAction("c-1", "clear_and_send")));
    // The action picks the first words of the notice, and the server's reason follows them
    // unchanged.
    EXPECT_EQ(store->deliveryNotice(), "Could not clear the input box: The action did not complete.");
    EXPECT_FALSE(test::runTask(store->heldAction("c-1", "clear_and_send")));
    EXPECT_TRUE(store->deliveryNotice()->startsWith("Could not clear the input box: "));
    EXPECT_EQ(reads(), 4);
}

TEST_F(ConversationSend, ASecondStopWhileOneIsInFlightSendsNothing)
{
    auto store = makeStore();
    // The 300 ms delay keeps the first stop in flight while the second one is tried.
    server().script("POST", "/api/home/chat/abort",
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"stopped", true}}).withDelay(300));
    // Held without awaiting it. The request is under way and isStopping() is true as soon as the
    // call returns.
    auto first = store->stopTurn();
    EXPECT_TRUE(store->isStopping());
    // Returns false right away without a request of its own, which the hit count of 1 below
    // confirms.
    EXPECT_FALSE(test::runTask(store->stopTurn()));
    EXPECT_TRUE(test::runTask(std::move(first)));
    EXPECT_EQ(server().hitCount("/api/home/chat/abort"), 1);
    EXPECT_EQ(store->deliveryNotice(), "Stopped");
    EXPECT_FALSE(store->isStopping());

    demo->scriptAbort({"not_stopped", "status500"});
    // The server answered, so the call succeeds although nothing was stopped. Only the next
    // answer, a status 500, makes it fail.
    EXPECT_TRUE(test::runTask(store->stopTurn()));
    EXPECT_EQ(server().hitCount("/api/home/chat/abort"), 2);
    EXPECT_EQ(store->deliveryNotice(), "Stopped") << "\"stopped\": false leaves the notice";
    EXPECT_FALSE(test::runTask(store->stopTurn()));
    ASSERT_TRUE(store->error());
    EXPECT_TRUE(store->error()->startsWith("Could not stop this session: "));
}

TEST_F(ConversationSend, UndoOfAMessageTheServerNoLongerHoldsStopsOnlyWhenItWasTyped)
{
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "terminal written" : "no terminal write");
        // The request log is shared by both passes. Clearing it lets the counts below refer to one
        // pass.
        server().clearRequests();
        // A conversation for each pass, so the rows of the first do not show up in the second.
        const QString id = typed ? "conv-typed" : "conv-untyped";
        auto store = makeStore({kMachine, kCli, id});
        demo->scriptSends({typed ? "accepted_terminal" : "delivered"});
        const SessionDraftSubmission s = submission("oops", {kMachine, kCli, id});
        ASSERT_TRUE(test::runTask(store->send(s.text, s, false)));
        // Reads the rows back from the server, so the undo starts from the server's own event and
        // not from the local row of the answer.
        test::runTask(store->refresh());
        const SessionConversationEvent* echo = find(*store, "u-" + s.requestID);
        ASSERT_NE(echo, nullptr);
        // The cancel fails because the message has already left the hold. What happens next
        // depends on whether the terminal was written.
        demo->scriptHeld({"not_held"});
        const bool undone = test::runTask(store->undoSend(*echo, std::nullopt));
        EXPECT_EQ(undone, typed);
        EXPECT_EQ(server().requestsTo("/api/home/chat/held").last().json().toObject().value("clientEventId").toString(),
                  s.requestID);
        if (typed) {
            // The message was typed, so undo stops the turn and then posts a note whose undoOf
            // names the row taken back.
            EXPECT_EQ(server().hitCount("/api/home/chat/abort"), 1);
            EXPECT_EQ(lastBody().value("text").toString(), "[Vesk unsent his last message - ignore it.]");
            EXPECT_EQ(lastBody().value("undoOf").toString(), "u-" + s.requestID);
        } else {
            EXPECT_EQ(server().hitCount("/api/home/chat/abort"), 0);
            // The one request is the message itself.
            EXPECT_EQ(sends().size(), 1) << "no notice";
            EXPECT_EQ(store->error(),
                      "Could not cancel this message: Could not confirm this message was typed. Stop was not sent.");
        }
    }
}

TEST_F(ConversationSend, UndoOfALocalRowWithdrawsOrUsesTheSendThatMadeIt)
{
    // A bubble the server never echoed: withdrawn here, no request.
    ManualClock manual;
    // A manual clock keeps the re-post waiting, so the undo comes while it is still unknown
    // whether the message arrived.
    clock = &manual;
    auto store = makeStore();
    demo->scriptSends({"cut"});
    const SessionDraftSubmission s = submission("never mind");
    EXPECT_FALSE(test::runTask(store->send(s.text, s, false)));
    // A copy, because undoSend removes this row from the store.
    const SessionConversationEvent bubble = *find(*store, "outbox-" + s.requestID);
    EXPECT_TRUE(test::runTask(store->undoSend(bubble, std::nullopt)));
    EXPECT_EQ(server().hitCount("/api/home/chat/held"), 0);
    EXPECT_EQ(find(*store, "outbox-" + s.requestID), nullptr);
    EXPECT_TRUE(outbox->entries.isEmpty());
    // The cut message may still reach the server through its re-post, so the id is remembered
    // until that has been dealt with.
    EXPECT_TRUE(withdrawn->contains(s.requestID));
    // Its re-post is then cancelled on the server, and the note follows it.
    demo->healCuts();
    // The check was not ended by the undo; its pause is still running on the clock.
    ASSERT_TRUE(test::waitUntil([&] { return manual.pendingSleepers() == 1; }));
    manual.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] {
        return !sends().isEmpty() && lastBody().value("undoOf").toString() == "u-" + s.requestID;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return !store->isSending(); })) << "the note's send ends";
    // Forgotten once the server has been told, which took exactly one held request.
    EXPECT_FALSE(withdrawn->contains(s.requestID));
    EXPECT_EQ(server().hitCount("/api/home/chat/held"), 1);

    // The acknowledged local row (not echoed yet) undoes by its send's id.
    demo->scriptSends({"silent"});
    const SessionDraftSubmission t = submission("take this back");
    ASSERT_TRUE(test::runTask(store->send(t.text, t, false)));
    const SessionConversationEvent* local = find(*store, "u-" + t.requestID);
    ASSERT_NE(local, nullptr);
    ASSERT_TRUE(store->localReceiptEventIDs().contains("u-" + t.requestID));
    // The row carries no client event id, so the id sent to the server must come from what the
    // store remembers of the send.
    ASSERT_FALSE(local->clientEventID);
    EXPECT_TRUE(test::runTask(store->undoSend(*local, std::nullopt)));
    EXPECT_EQ(server().requestsTo("/api/home/chat/held").last().json().toObject().value("clientEventId").toString(),
              t.requestID);
    EXPECT_EQ(lastBody().value("undoOf").toString(), "u-" + t.requestID);

    // A bubble without any client event id gives false and changes nothing.
    SessionConversationEvent orphan;
    orphan.eventID = "outbox-orphan";
    orphan.type = "user.message";
    // The earlier undos have already used this path, so the count is compared and not expected to
    // be 0.
    const int held = server().hitCount("/api/home/chat/held");
    EXPECT_FALSE(test::runTask(store->undoSend(orphan, std::nullopt)));
    EXPECT_EQ(server().hitCount("/api/home/chat/held"), held);
}

TEST_F(ConversationSend, SendAgainCarriesRetryOfAndFailsOnAFailedReceipt)
{
    // Another CLI than the default, so that the "auto" mode below is shown to come from the
    // target.
    auto store = makeStore({kMachine, "codex", kID});
    ASSERT_TRUE(test::runTask(store->sendAgain("again please", "c-old")));
    QJsonObject body = lastBody();
    EXPECT_EQ(body.value("retryOf").toString(), "c-old");
    EXPECT_EQ(body.value("inputMode").toString(), "auto");
    EXPECT_EQ(body.value("text").toString(), "again please");
    // The old id goes into retryOf and the message gets a new one, since the server already knows
    // "c-old".
    EXPECT_NE(body.value("clientEventId").toString(), "c-old");
    EXPECT_TRUE(store->deliveryNotice());

    // The receipt's reason is placed after "Could not send again: ", not after the "Message was
    // not delivered: " of a plain send.
    demo->scriptSends({"failed"});
    EXPECT_FALSE(test::runTask(store->sendAgain("again please", "c-old")));
    // The newest read that follows clears the error; the notice stays.
    EXPECT_EQ(store->deliveryNotice(), "Could not send again: The CLI is not accepting input.");
}

namespace {

/// An upload that lands (as "srv-" + its name) once `release` is set.
AttachmentUpload::Uploader sendTestUploader(std::shared_ptr<bool> release, SessionConversationTarget target)
{
    return [release, target](SessionAttachmentInput input, AttachmentUpload::Progress,
                             CancellationToken) -> QCoro::Task<SessionAttachment> {
        while (!*release) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        SessionAttachment landed;
        // The name decides the id: "shot.png" lands as "srv-shot.png", and an upload without a
        // name as "srv-file".
        landed.attachmentId = "srv-" + input.name.value_or("file");
        // Taken from the target, so the landed attachment belongs to the session that sends it.
        landed.machine = target.machine;
        landed.cli = target.cli;
        landed.id = target.id;
        landed.name = input.name.value_or("file");
        landed.mime = input.mime;
        landed.size = input.data.size();
        co_return landed;
    };
}

} // namespace

TEST_F(ConversationSend, SendingAfterUploadsShowsAtOnceKeepsTheTruthOnDiskAndFailsARefusedSend)
{
    const QString interrupted = "The upload was interrupted. Tap Edit to put it back.";
    // The upload goes well in both passes. The first is then posted, and the second is refused as
    // a retired chat after the wait.
    for (const QString& cli : QStringList{QStringLiteral("claude"), QStringLiteral("openrouter")}) {
        SCOPED_TRACE(cli.toStdString());
        // A new outbox per pass, made before the store so that the store gets it. The old one
        // would bring its entries and its attachment workspace along.
        outbox = std::make_shared<test::MemoryOutbox>();
        const SessionConversationTarget target{kMachine, cli, kID};
        auto store = makeStore(target);
        auto release = std::make_shared<bool>(false);
        const auto upload = outbox->attachments().enqueue(
            SessionAttachmentInput::make(QByteArray("png-bytes"), QStringLiteral("shot.png"), "image/png", std::nullopt),
            sendTestUploader(release, target));
        const SessionDraftSubmission s = submission("with a picture", target);
        const int before = sends().size();
        // Held, not awaited. The upload cannot land before `release` is set, so the checks that
        // follow see the waiting state.
        auto waiting = store->sendAfterUploads(" with a picture ", s, false, {upload});

        EXPECT_TRUE(store->isAwaitingUploads());
        // A second send during the wait is turned down and adds no entry, which keeps the outbox
        // at one.
        EXPECT_FALSE(test::runTask(store->sendAfterUploads("again", submission("again", target), false, {upload})));
        ASSERT_EQ(outbox->entries.size(), 1);
        // The failure is saved ahead of time: should the app end during the upload, the entry
        // already says so. The row on screen still reads "sending".
        EXPECT_EQ(outbox->entries[0].failure, interrupted) << "the saved entry already tells the truth";
        const SessionConversationEvent* bubble = find(*store, "outbox-" + s.requestID);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->content, "with a picture");
        ASSERT_TRUE(bubble->attachments);
        // There is no server id yet, so the bubble finds its picture by the id of the upload.
        EXPECT_EQ(bubble->attachments->first().localPreviewID, upload->id());
        EXPECT_EQ(find(*store, "outbox-" + s.requestID + "-receipt")->receipt->status, "sending");
        // The progress list is shared by the whole process and not held by the store, so the entry
        // must also be taken out again on both outcomes below.
        ASSERT_TRUE(OutgoingSendProgress::shared().entries().contains(s.requestID));
        EXPECT_EQ(OutgoingSendProgress::shared().entries().value(s.requestID).machineName, kMachine);

        *release = true;
        const bool sent = test::runTask(std::move(waiting));
        EXPECT_FALSE(store->isAwaitingUploads());
        EXPECT_FALSE(OutgoingSendProgress::shared().entries().contains(s.requestID));
        if (cli == "claude") {
            EXPECT_TRUE(sent);
            // The id is the one the upload got when it landed, which was unknown when the send was
            // started.
            EXPECT_EQ(lastBody().value("attachmentIds").toArray(), QJsonArray({"srv-shot.png"}));
            EXPECT_EQ(lastBody().value("clientEventId").toString(), s.requestID);
            EXPECT_TRUE(outbox->entries.isEmpty());
        } else {
            // Refused after a good wait: the entry fails (Edit and Try again
            // work) instead of the bubble staying "sending".
            EXPECT_FALSE(sent);
            // Compared with the count from before the wait, as the first pass has already posted.
            EXPECT_EQ(sends().size(), before);
            ASSERT_EQ(outbox->entries.size(), 1);
            // The real reason replaces the "interrupted" text that was saved in advance.
            EXPECT_EQ(outbox->entries[0].failure, SessionConversationStore::retiredChatMessage);
            EXPECT_EQ(find(*store, "outbox-" + s.requestID + "-receipt")->receipt->status, "not_sent");
        }
    }
}
