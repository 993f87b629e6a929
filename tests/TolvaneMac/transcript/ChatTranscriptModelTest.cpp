// The transcript model's diffing and the row factory's lookups: an appended
// event inserts one row, a changed row signals only itself, older rows
// insert one range above; receipts find their held copy by the message they
// report on, closure keys follow the action payloads, and the shown-event
// rule hides "NOT_SENT" and routine receipts.
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/chat/ChatActivityGroups.h"
#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/ChatContext.h"
#include "TolvaneMac/transcript/ChatTranscriptRows.h"
#include "TolvaneMac/transcript/MacRowCaption.h"
#include "TolvaneMac/transcript/MacSessionConversationEventRow.h"
#include "TolvaneMac/transcript/MacSessionConversationRowFactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

#include <gtest/gtest.h>

#include <random>

using namespace tolvane;

namespace {

// Text that does not parse reaches fromJson as an empty object, so a typo in a fixture shows up
// later as missing fields and not as a parse error here.
SessionConversationEvent event(const QString& json)
{
    return SessionConversationEvent::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
}

// Builds an event without going through JSON. It has no client id, receipt or links; tests that
// need those set them on the returned copy, and owner messages sent through the protocol also
// replace the "native" source.
SessionConversationEvent message(const QString& id, const QString& text, const QString& type = QStringLiteral("assistant.output"))
{
    SessionConversationEvent e;
    e.eventID = id;
    e.type = type;
    e.source = QStringLiteral("native");
    e.content = text;
    return e;
}

/// Shows a row at a width and lets its nested layouts settle.
void layOutShown(QWidget& row, int width)
{
    // The height depends on the width, so it is asked for at the final width before the row is
    // shown.
    row.resize(width, row.heightForWidth(width));
    row.show();
    // Nested layouts post their requests as events, and delivering one can raise another a level
    // further down. Each pass delivers what is waiting and then takes the height the row asks for
    // now. Three passes is a fixed number; nothing here checks that the height has stopped
    // changing.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        row.resize(width, row.heightForWidth(width));
    }
}

// Wraps an event as a transcript row without the row factory. The closure key is set by hand, so a
// model test can change the key while the event stays equal.
ChatTranscriptRow eventRow(const SessionConversationEvent& e, const QString& key = {})
{
    ChatTranscriptRow row;
    row.kind = ChatTranscriptRow::Kind::event;
    row.id = e.eventID;
    MacSessionConversationRow values;
    values.event = e;
    values.closureKey = key;
    row.row = values;
    return row;
}

// Listens to the four signals through which a diff can show itself. Create it after the setRows
// call that fills the model, or that first insertion is counted as well.
struct Spies {
    explicit Spies(ChatTranscriptModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted)
        , removed(&model, &QAbstractItemModel::rowsRemoved)
        , changed(&model, &QAbstractItemModel::dataChanged)
        , reset(&model, &QAbstractItemModel::modelReset)
    {
    }
    // The inserted and removed spies record parent, first and last, so at(1) and at(2) are the row
    // range. The changed spy records the top left and bottom right indexes, so at(0) and at(1) are
    // the ends of its range.
    QSignalSpy inserted, removed, changed, reset;
};

// The model gets the whole list on each call and has to find the difference itself: rows are
// matched by id, and a matched row signals only if its values differ.
TEST(ChatTranscriptModel, AppendInsertsOneRowAndAChangeSignalsThatRowOnly)
{
    ChatTranscriptModel model;
    QList<ChatTranscriptRow> rows;
    for (int i = 0; i < 300; ++i) rows.append(eventRow(message(QStringLiteral("e%1").arg(i), QStringLiteral("text"))));
    model.setRows(rows);
    ASSERT_EQ(model.rowCount(), 300);

    // Attached after the first fill, so the insertion of the 300 starting rows is not in the
    // counts.
    Spies spies(model);
    rows.append(eventRow(message(QStringLiteral("e300"), QStringLiteral("new"))));
    model.setRows(rows);
    ASSERT_EQ(spies.inserted.count(), 1);
    // Rows 0 to 299 hold e0 to e299, so e300 arrives at row 300 and the range starts and ends
    // there.
    EXPECT_EQ(spies.inserted.first().at(1).toInt(), 300);
    EXPECT_EQ(spies.inserted.first().at(2).toInt(), 300);
    EXPECT_EQ(spies.changed.count(), 0);
    EXPECT_EQ(spies.removed.count(), 0);
    EXPECT_EQ(spies.reset.count(), 0);

    // A streaming reply grows: its row alone signals.
    rows[300] = eventRow(message(QStringLiteral("e300"), QStringLiteral("new and longer")));
    // The id e300 is kept and only the text differs, so this must be a change in place and not a
    // removal with an insertion.
    model.setRows(rows);
    ASSERT_EQ(spies.changed.count(), 1);
    EXPECT_EQ(spies.changed.first().at(0).toModelIndex().row(), 300);
    EXPECT_EQ(spies.changed.first().at(1).toModelIndex().row(), 300);
    // A signal alone is not enough: the model must also have stored the new values for whoever
    // reads them in response.
    EXPECT_EQ(model.row(300).row->event.content, QStringLiteral("new and longer"));

    // Only the closure key changed (a held id arrived): that row signals.
    rows[12] = eventRow(rows[12].row->event, QStringLiteral("held-1"));
    // Row 12 is made again from its own event, so the key is the only difference. This fails if
    // row equality leaves the closure key out.
    model.setRows(rows);
    ASSERT_EQ(spies.changed.count(), 2);
    EXPECT_EQ(spies.changed.last().at(0).toModelIndex().row(), 12);
    EXPECT_EQ(model.data(model.index(12), ChatTranscriptModel::ClosureKeyRole).toString(), QStringLiteral("held-1"));

    // The same rows again: nothing at all.
    model.setRows(rows);
    // The counts stand where the earlier steps left them, two changes and one insertion; a third
    // change would mean that equal rows still signal.
    EXPECT_EQ(spies.changed.count(), 2);
    EXPECT_EQ(spies.inserted.count(), 1);
}

// The leading row has a fixed id, so it matches itself in both lists and holds row 0 while older
// events go in under it.
TEST(ChatTranscriptModel, OlderRowsInsertAsOneRangeBelowTheLeadingRow)
{
    ChatTranscriptModel model;
    ChatTranscriptRow earlier;
    earlier.kind = ChatTranscriptRow::Kind::earlier;
    earlier.id = ChatTranscriptRow::earlierID;
    earlier.earlier.more = true;
    QList<ChatTranscriptRow> rows{earlier};
    for (int i = 100; i < 110; ++i) rows.append(eventRow(message(QStringLiteral("e%1").arg(i), QStringLiteral("x"))));
    model.setRows(rows);
    Spies spies(model);
    QList<ChatTranscriptRow> wider{earlier};
    for (int i = 90; i < 110; ++i) wider.append(eventRow(message(QStringLiteral("e%1").arg(i), QStringLiteral("x"))));
    model.setRows(wider);
    ASSERT_EQ(spies.inserted.count(), 1);
    // The list grows from e100-e109 to e90-e109. The ten new rows e90 to e99 take rows 1 to 10,
    // and e100 moves from row 1 to row 11 without a signal of its own.
    EXPECT_EQ(spies.inserted.first().at(1).toInt(), 1);
    EXPECT_EQ(spies.inserted.first().at(2).toInt(), 10);
    EXPECT_EQ(spies.changed.count(), 0);
    EXPECT_EQ(model.indexOf(QStringLiteral("e100")), 11);

    // The start of the conversation reached: the leading row changes in place.
    wider[0].earlier.more = false;
    wider[0].earlier.atStart = true;
    model.setRows(wider);
    ASSERT_EQ(spies.changed.count(), 1);
    // The leading row has no event values, so its equality has to take in the "earlier" fields for
    // this change to be noticed.
    EXPECT_EQ(spies.changed.last().at(0).toModelIndex().row(), 0);

    // Rows leaving the window are removed as one range.
    model.setRows(wider.mid(0, 5));
    // The 21 rows are cut to the leading row and e90 to e93, so rows 5 to 20 go in a single
    // removal.
    ASSERT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 5);
}

// Names its message twice, by client id c-2 and by event id u-2. The tests that use it build a
// user message carrying both ids, so the lookup has a match.
const QString kHeldReceipt = QStringLiteral(
    R"({"eventId":"r-held","type":"input.receipt","source":"protocol","clientEventId":"c-2","userEventId":"u-2",
        "receipt":{"clientEventId":"c-2","status":"held","code":"waiting_for_input_box","draft":"git status"}})");

// The factory makes a row from one event, the lookup index over all events and a context. The held
// receipt must therefore show on two rows: its own and that of the message it reports on.
TEST(MacSessionConversationRowFactory, ReceiptRowsFindTheHeldCopyByTheirMessage)
{
    const QList<SessionConversationEvent> events{
        event(R"({"eventId":"u-2","type":"user.message","source":"protocol","content":"Run it","clientEventId":"c-2"})"),
        event(kHeldReceipt),
    };
    const SessionConversationLookupIndex index(events);
    MacSessionConversationRowFactory::Context context;
    context.target = {QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("s-1")};
    // Undo send depends on the message being the newest one from the user; the failed-receipt test
    // below names a later message here and expects no undo.
    context.latestUserMessageID = QStringLiteral("u-2");
    const MacSessionConversationRow receiptRow = MacSessionConversationRowFactory::make(events[1], index, context);
    ASSERT_TRUE(receiptRow.heldClientEventID.has_value());
    EXPECT_EQ(*receiptRow.heldClientEventID, QStringLiteral("c-2"));
    // Only the start of the key is pinned: the held client id comes first. What follows it may
    // change without breaking this test.
    EXPECT_TRUE(receiptRow.closureKey.startsWith(QStringLiteral("c-2")));
    EXPECT_TRUE(receiptRow.canOpenTerminal);
    const MacSessionConversationRow ownerRow = MacSessionConversationRowFactory::make(events[0], index, context);
    // Comparing an optional with a plain string is false when the optional is empty, so this
    // checks presence and value together.
    EXPECT_EQ(ownerRow.heldClientEventID, QStringLiteral("c-2"));
    EXPECT_TRUE(ownerRow.canUndoSend);
    ASSERT_TRUE(ownerRow.deliveryMark.has_value());
    EXPECT_EQ(ownerRow.deliveryMark->kind, SessionDeliveryMark::Kind::waiting);

    // Rows from the same inputs are equal; OpenRouter offers no terminal.
    EXPECT_EQ(MacSessionConversationRowFactory::make(events[1], index, context), receiptRow);
    // The event, the index and the rest of the context stay the same, so the lost terminal offer
    // comes from the target's cli value alone.
    context.target.cli = QStringLiteral("openrouter");
    EXPECT_FALSE(MacSessionConversationRowFactory::make(events[1], index, context).canOpenTerminal);
}

// A failed message offers its retry in two places: the receipt row has it in sendAgain, and the
// owner's row has it in markSendAgain beside the delivery mark. Both must name the failed client
// id c-3.
TEST(MacSessionConversationRowFactory, FailedReceiptSendsAgainWithTheRetriedID)
{
    const QList<SessionConversationEvent> events{
        event(R"({"eventId":"u-3","type":"user.message","source":"protocol","content":"Add a skip button","clientEventId":"c-3"})"),
        event(R"({"eventId":"r-3","type":"input.receipt","source":"protocol","clientEventId":"c-3","userEventId":"u-3",
                  "receipt":{"clientEventId":"c-3","status":"failed","error":"timed out"}})"),
        event(R"({"eventId":"u-4","type":"user.message","source":"protocol","content":"Later","clientEventId":"c-4"})"),
    };
    const SessionConversationLookupIndex index(events);
    MacSessionConversationRowFactory::Context context;
    context.target = {QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("s-1")};
    // Names the last of the three events, so the failed message u-3 counts as an older one for
    // undo and for the "Stopped" notice.
    context.latestUserMessageID = QStringLiteral("u-4");
    context.deliveryNotice = QStringLiteral("Stopped");
    const MacSessionConversationRow receipt = MacSessionConversationRowFactory::make(events[1], index, context);
    ASSERT_TRUE(receipt.sendAgain.has_value());
    // The receipt has no message text of its own. The text to send again is looked up in the user
    // message that the receipt points to.
    EXPECT_EQ(receipt.sendAgain->text, QStringLiteral("Add a skip button"));
    EXPECT_EQ(receipt.sendAgain->retryOf, QStringLiteral("c-3"));
    const MacSessionConversationRow owner = MacSessionConversationRowFactory::make(events[0], index, context);
    // The owner's row must leave this field empty, since its retry sits in markSendAgain; with
    // both filled the same row would carry the retry twice.
    EXPECT_FALSE(owner.sendAgain.has_value());
    ASSERT_TRUE(owner.deliveryMark.has_value());
    EXPECT_EQ(owner.deliveryMark->kind, SessionDeliveryMark::Kind::notDelivered);
    ASSERT_TRUE(owner.markSendAgain.has_value());
    EXPECT_EQ(owner.markSendAgain->retryOf, QStringLiteral("c-3"));
    EXPECT_TRUE(owner.canEdit);
    // Not the newest message: no undo, never "Stopped".
    EXPECT_FALSE(owner.canUndoSend);
    EXPECT_FALSE(owner.isStopped);
    // The notice is set once for the whole context, yet it marks only the newest user message: u-4
    // is stopped and u-3 is not.
    EXPECT_TRUE(MacSessionConversationRowFactory::make(events[2], index, context).isStopped);
    // The key is four parts joined by the unit separator character U+001F. QString::split keeps
    // empty parts, so the count is four even when some parts hold nothing.
    EXPECT_EQ(owner.closureKey.split(QChar(0x1F)).size(), 4);
    // The failed receipt carries its not-delivered line; rows without a receipt
    // have none, and rows without payloads share the key of four empty ones.
    EXPECT_TRUE(receipt.notDeliveredContext.has_value());
    EXPECT_FALSE(owner.notDeliveredContext.has_value());
    const MacSessionConversationRow later = MacSessionConversationRowFactory::make(events[2], index, context);
    EXPECT_FALSE(later.notDeliveredContext.has_value());
    // Four empty parts joined give three separator characters, so the key of a row with no
    // payloads is not an empty string.
    EXPECT_EQ(later.closureKey, QStringList(4, QString()).join(QChar(0x1F)));
}

// Prepares what the row builder reads, in the order it depends on: the events are folded into
// groups first, and the agent plan is made from the folded result. The newest user message and the
// unsent ids keep their defaults, and helper messages are collapsed.
ChatTranscriptMemoizer::Snapshot snapshotOf(const QList<SessionConversationEvent>& items)
{
    ChatTranscriptMemoizer::Snapshot snapshot;
    snapshot.items = items;
    snapshot.folded = ChatActivityGroups::fold(items, false);
    snapshot.agentPlan = AgentFoldPlan(snapshot.folded, HelperMessagesMode::collapsed);
    return snapshot;
}

/// The first row where two lists differ and what differs in it ("" when equal).
std::string firstDifference(const QList<ChatTranscriptRow>& a, const QList<ChatTranscriptRow>& b)
{
    // Compared first because the loop below uses one index for both lists.
    if (a.size() != b.size()) return "row count " + std::to_string(a.size()) + " against " + std::to_string(b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Whole-row equality decides; the field table further down only puts a name to the
        // difference.
        if (a[i] == b[i]) continue;
        std::string what = "row " + a[i].id.toStdString();
        // Rows such as groups carry no event values, and the field comparison needs them on both
        // sides, so a difference in such a row is reported here by its id.
        if (!a[i].row || !b[i].row) return what + ": values present in one only";
        const MacSessionConversationRow& x = *a[i].row;
        const MacSessionConversationRow& y = *b[i].row;
        // A difference in a field that is not in this table, such as canOpenTerminal, still
        // returns the row's id, so the result is not empty and the comparison still fails. Add new
        // fields here to have them named.
        const std::pair<const char*, bool> fields[] = {
            {"event", x.event == y.event}, {"heldClientEventID", x.heldClientEventID == y.heldClientEventID},
            {"sendAgain", x.sendAgain == y.sendAgain}, {"notDeliveredContext", x.notDeliveredContext == y.notDeliveredContext},
            {"clearedNote", x.clearedNote == y.clearedNote}, {"deliveryMark", x.deliveryMark == y.deliveryMark},
            {"markSendAgain", x.markSendAgain == y.markSendAgain}, {"markTryAgain", x.markTryAgain == y.markTryAgain},
            {"canEdit", x.canEdit == y.canEdit}, {"canUndoSend", x.canUndoSend == y.canUndoSend},
            {"isUnsent", x.isUnsent == y.isUnsent}, {"isStopped", x.isStopped == y.isStopped},
            {"anchorLoading", x.anchorLoading == y.anchorLoading}, {"answerAnchorID", x.answerAnchorID == y.answerAnchorID},
            {"anchorQuestionText", x.anchorQuestionText == y.anchorQuestionText}, {"closureKey", x.closureKey == y.closureKey},
        };
        for (const auto& [name, same] : fields)
            if (!same) what += std::string(" ") + name;
        return what;
    }
    // Empty stands for equal, which is why callers compare the result with "".
    return {};
}

// Returns the address of a row's values and not a copy, because the rebuild tests compare
// addresses: the same address in two builds means the values were kept, while equal values made
// again sit elsewhere. The address is good only while a row list still holds those values. An
// unknown id, or a row without event values, gives null.
const MacSessionConversationRow* valuesOf(const QList<ChatTranscriptRow>& rows, const QString& id)
{
    for (const ChatTranscriptRow& row : rows)
        if (row.id == id && row.row) return &*row.row;
    return nullptr;
}

// One builder runs through four builds: the first, the same inputs again, a new receipt, and a
// changed row context. After each one the address check tells which rows were made again.
TEST(ChatTranscriptRows, ARebuildKeepsTheValuesOfRowsThatStayTheSame)
{
    QList<SessionConversationEvent> events{
        event(R"({"eventId":"u-2","type":"user.message","source":"protocol","content":"Run it","clientEventId":"c-2"})"),
        message(QStringLiteral("o-1"), QStringLiteral("On it.")),
    };
    SessionConversationLookupIndex index(events);
    ChatTranscriptRows::Inputs inputs;
    inputs.rowContext.target = {QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("s-1")};
    // The builder object remembers its last build, so all builds have to go through this one. The
    // static ChatTranscriptRows::build has no such memory and serves as the reference.
    ChatTranscriptRows::Builder builder;
    const QList<ChatTranscriptRow> first = builder.build(snapshotOf(events), index, inputs);
    ASSERT_EQ(first.size(), 2);

    // The same inputs again: every row keeps its values, and the model hears nothing.
    const QList<ChatTranscriptRow> again = builder.build(snapshotOf(events), index, inputs);
    // This compares pointers. Equal values at a new address would fail here, though the model
    // would stay silent about them.
    EXPECT_EQ(valuesOf(again, QStringLiteral("u-2")), valuesOf(first, QStringLiteral("u-2")));
    EXPECT_EQ(valuesOf(again, QStringLiteral("o-1")), valuesOf(first, QStringLiteral("o-1")));
    ChatTranscriptModel model;
    model.setRows(first);
    Spies spies(model);
    model.setRows(again);
    // Counts cannot be negative, so a sum of zero means that none of the four signals came.
    EXPECT_EQ(spies.changed.count() + spies.inserted.count() + spies.removed.count() + spies.reset.count(), 0);

    // A held receipt arrives: the message it holds gets new values, the reply
    // keeps its own, the receipt is a new row.
    events.append(event(kHeldReceipt));
    // The last two numbers are the store's change count now and at the previous update. Being
    // equal, they say that no earlier event was edited and only the end of the list needs
    // indexing.
    index.updateIncrementally(events, 1, 1);
    const QList<ChatTranscriptRow> held = builder.build(snapshotOf(events), index, inputs);
    ASSERT_EQ(held.size(), 3);
    // Keeping values must not leave stale ones behind, so the reused build is also compared with
    // one made from nothing over a new index.
    EXPECT_EQ(firstDifference(held, ChatTranscriptRows::build(snapshotOf(events), SessionConversationLookupIndex(events), inputs)), "");
    EXPECT_EQ(valuesOf(held, QStringLiteral("o-1")), valuesOf(first, QStringLiteral("o-1")));
    ASSERT_NE(valuesOf(held, QStringLiteral("u-2")), valuesOf(first, QStringLiteral("u-2")));
    EXPECT_EQ(valuesOf(held, QStringLiteral("u-2"))->heldClientEventID, QStringLiteral("c-2"));
    // The earlier list shares its values with the builder. A rebuild has to make new values and
    // leave the old ones as they were, or lists already handed out would change.
    EXPECT_FALSE(valuesOf(first, QStringLiteral("u-2"))->heldClientEventID.has_value());
    model.setRows(held);
    // The message u-2 signals at row 0, the reply at row 1 says nothing, and the receipt arrives
    // at row 2.
    ASSERT_EQ(spies.changed.count(), 1);
    EXPECT_EQ(spies.changed.first().at(0).toModelIndex().row(), 0);
    ASSERT_EQ(spies.inserted.count(), 1);
    EXPECT_EQ(spies.inserted.first().at(1).toInt(), 2);

    // The newest owner message changes in the row context: that row alone is made again.
    inputs.rowContext.latestUserMessageID = QStringLiteral("u-2");
    // Neither the events nor the index changed before this build, so the builder has to notice the
    // new context by comparing it with the last one.
    const QList<ChatTranscriptRow> latest = builder.build(snapshotOf(events), index, inputs);
    EXPECT_TRUE(valuesOf(latest, QStringLiteral("u-2"))->canUndoSend);
    EXPECT_EQ(valuesOf(latest, QStringLiteral("o-1")), valuesOf(first, QStringLiteral("o-1")));
}

// Answers and asked questions found through a root that a later event
// supplies: the rows that show them are made again, though their own ids
// were not written.
TEST(ChatTranscriptRows, ARebuildFollowsRootsThatArriveLater)
{
    // Makes an event that names another as the one it revises. That id need not belong to an event
    // that has arrived, or ever will.
    auto revision = [](const QString& id, const QString& of, const QString& type) {
        SessionConversationEvent e = message(id, QStringLiteral("text"), type);
        e.revisionOf = of;
        return e;
    };
    // An answer whose root was never seen, linked to one by a later revision.
    SessionConversationEvent linker = message(QStringLiteral("a2"), QStringLiteral("Again."));
    linker.revisionOf = QStringLiteral("base");
    // This ties x1 to "base". The answer a1 revises x1, so its root moves from x1 to "base" when
    // this event is indexed, although a1 itself is not touched.
    linker.revisionEventIDs = {QStringLiteral("x1")};
    // A reply to a revision of a question that is still to come.
    SessionConversationEvent reply = message(QStringLiteral("p"), QStringLiteral("As asked."));
    // The reply points at v, which is a revision of q9, so the question it answers is known only
    // when q9 arrives in the last batch.
    reply.replyTo = SessionReplyTo{QStringLiteral("v"), QStringLiteral("owner")};
    // Three batches: first q with its answer a1, and reply p to revision v; then the link from x1
    // to "base"; then the question q9. The second batch changes what row q shows and the third
    // what row p shows, though neither brings an event with those ids.
    const QList<QList<SessionConversationEvent>> arrivals{
        {message(QStringLiteral("q"), QStringLiteral("Why?"), QStringLiteral("user.message")),
         revision(QStringLiteral("a1"), QStringLiteral("x1"), QStringLiteral("assistant.output")),
         message(QStringLiteral("q2"), QStringLiteral("And?"), QStringLiteral("user.message")),
         revision(QStringLiteral("v"), QStringLiteral("q9"), QStringLiteral("user.message")), reply},
        {linker},
        {message(QStringLiteral("q9"), QStringLiteral("What now?"), QStringLiteral("user.message"))},
    };
    // Run for an idle and a busy session, as the found roots must come out the same in both.
    for (const bool idle : {false, true}) {
        SCOPED_TRACE(idle);
        QList<SessionConversationEvent> events;
        SessionConversationLookupIndex index(events);
        ChatTranscriptRows::Inputs inputs;
        inputs.rowContext.sessionIsIdle = idle;
        ChatTranscriptRows::Builder builder;
        for (const QList<SessionConversationEvent>& arrival : arrivals) {
            // The rows are built after each batch, so the builder already holds values based on
            // the old roots when the next batch replaces them. A single build at the end would not
            // test this.
            events += arrival;
            index.updateIncrementally(events, 1, 1);
            const QList<ChatTranscriptRow> rows = builder.build(snapshotOf(events), index, inputs);
            EXPECT_EQ(firstDifference(rows, ChatTranscriptRows::build(snapshotOf(events), SessionConversationLookupIndex(events), inputs)), "");
        }
        const QList<ChatTranscriptRow> rows = builder.build(snapshotOf(events), index, inputs);
        // No event has the id "base". The anchor is the root that a1 reaches through x1, not the
        // id of an event in the list.
        EXPECT_EQ(valuesOf(rows, QStringLiteral("q"))->answerAnchorID, QStringLiteral("base"));
        // The text is that of the root question q9; the revision v, which the reply names
        // directly, reads "text".
        EXPECT_EQ(valuesOf(rows, QStringLiteral("p"))->anchorQuestionText, QStringLiteral("What now?"));
    }
}

// Events arriving one to three at a time (questions, answers, replies, linked
// answers, receipts of every kind, revisions, streamed growth of the last
// reply, tool steps) while the row context moves: the rows a builder makes
// again from its last build always equal a fresh build over a fresh index,
// and most rows keep their values.
TEST(ChatTranscriptRows, ARebuildEqualsAFreshBuildAsEventsArrive)
{
    // The seed is fixed and the standard defines this generator's sequence, so each run draws the
    // same events and a failure can be repeated. Adding or moving a pick call changes everything
    // drawn after it.
    std::mt19937 rng(5);
    // Gives a number from 0 to n - 1. The max turns an n of zero into one, which avoids dividing
    // by zero and gives 0.
    auto pick = [&rng](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    // Each round starts with an empty index and a new builder, but the generator runs on, so the
    // rounds see different events.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QList<SessionConversationEvent> events;
        SessionConversationLookupIndex index(events);
        ChatTranscriptRows::Builder builder;
        ChatTranscriptRows::Inputs inputs;
        inputs.rowContext.target = {QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("s-1")};
        // The time is a fixed value moved on by hand in each step, so no row depends on the clock
        // of the machine.
        inputs.rowContext.now = QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);
        // Holding the last rows also keeps their values alive. If they were freed, new values
        // could land at an old address and be counted as kept.
        QList<ChatTranscriptRow> previous;
        qint64 generation = 1;
        int kept = 0;
        int compared = 0;
        // Numbers the ids. It goes up even when the drawn case only grows the last reply, so
        // numbers can be skipped but are not used twice in a round.
        int next = 0;
        // Draws the id of an event already in the list, whatever its type, so links can also lead
        // to receipts or tool steps. With no events yet it gives "none", which matches nothing.
        auto earlierID = [&] { return events.isEmpty() ? QStringLiteral("none") : events[pick(int(events.size()))].eventID; };
        for (int step = 0; step < 70; ++step) {
            SCOPED_TRACE(step);
            // Allows one growth of a last reply in a step, so the index meets at most one event
            // changed in place without a raised change count.
            bool patched = false;
            for (int k = 1 + pick(3); k > 0; --k) {
                const QString id = QStringLiteral("e%1").arg(next++);
                // Only six client ids exist, c0 to c5, so messages and receipts soon share them
                // and lookups by client id meet duplicates.
                const QString client = QStringLiteral("c%1").arg(pick(6));
                SessionConversationEvent e;
                // Of the nine numbers, 0 and 1 give a question, 7 and 8 fall to the default and
                // give a plain reply, and the others have one case each.
                switch (pick(9)) {
                case 0:
                case 1:
                    e = message(id, QStringLiteral("Why %1?").arg(id), QStringLiteral("user.message"));
                    e.source = QStringLiteral("protocol");
                    e.clientEventID = client;
                    // One question in five names its answer outright, so rows also have to follow
                    // a direct link and not just the order of events.
                    if (pick(5) == 0) e.answeredBy = earlierID();
                    break;
                case 2: e = message(id, QStringLiteral("Because.")); break;
                case 3:
                    e = message(id, QStringLiteral("As you asked."));
                    e.replyTo = SessionReplyTo{earlierID(), QStringLiteral("owner")};
                    break;
                case 4: {
                    // The shown-event rule hides "not_sent" and a plain "delivered" but shows
                    // "held" and "failed". So some receipts add no row, yet they are still in the
                    // index that other rows are made from.
                    static const char* statuses[] = {"held", "failed", "delivered", "accepted", "not_sent"};
                    e = message(id, QString(), QStringLiteral("input.receipt"));
                    // The helper sets an empty text; a receipt should have no content at all,
                    // which is a different value in an optional.
                    e.content.reset();
                    e.source = QStringLiteral("protocol");
                    SessionConversationReceipt receipt;
                    receipt.status = QString::fromLatin1(statuses[pick(5)]);
                    receipt.clientEventID = client;
                    if (pick(4) == 0)
                        receipt.cleared = SessionConversationReceipt::ClearedInput{QStringLiteral("text"), QStringLiteral("x"), std::nullopt};
                    e.receipt = receipt;
                    // Two receipts in three point to an event by its id; the rest have only the
                    // client id, also set on the event, so both ways of finding the message are
                    // used.
                    if (pick(3) != 0) e.userEventID = earlierID();
                    else e.clientEventID = client;
                    break;
                }
                case 5: {
                    // A revision of an earlier event, of one still to come, or
                    // of one never seen; now and then it names revisions of
                    // its own, linking ids that had no root before.
                    e = message(id, QStringLiteral("Revised."), pick(3) ? QStringLiteral("assistant.output")
                                                                         : QStringLiteral("user.message"));
                    // 0 revises an event already here, 1 an id still ahead, and 2 one of x0 to x3,
                    // which are never events. For e7 the counter already stands at 8, so the ids
                    // ahead are e8 to e11; some may not arrive.
                    const int which = pick(3);
                    e.revisionOf = which == 0 ? earlierID()
                                              : which == 1 ? QStringLiteral("e%1").arg(next + pick(4))
                                                           : QStringLiteral("x%1").arg(pick(4));
                    // Naming one of the shared x ids here can give a root to events that were
                    // drawn earlier as revisions of that id.
                    if (pick(3) == 0) e.revisionEventIDs = {QStringLiteral("x%1").arg(pick(4))};
                    break;
                }
                case 6:
                    // Growth needs a reply at the end of the list that has not grown in this step.
                    // Otherwise the case goes on below and adds a tool step.
                    if (!events.isEmpty() && events.last().type == QLatin1String("assistant.output") && !patched) {
                        // The last reply grows as it streams in.
                        SessionConversationEvent grown = events.last();
                        grown.content = grown.content.value_or(QString()) + QStringLiteral(" More.");
                        // The added id is either a new one, such as e12-r30 in step 30, or one of
                        // the shared x ids, so growth alone can link other events to this root.
                        grown.revisionEventIDs.append(pick(2) ? grown.eventID + QStringLiteral("-r%1").arg(step)
                                                              : QStringLiteral("x%1").arg(pick(4)));
                        // The change count is not raised for this, so the index has to notice the
                        // changed reply itself. More events may follow in the same step, so the
                        // reply need not be last when the index is updated.
                        events.last() = grown;
                        patched = true;
                        // Leaves the switch and goes to the next draw, skipping the append below;
                        // without it an empty event would be added.
                        continue;
                    }
                    e = message(id, QStringLiteral("bash: ls"), QStringLiteral("tool.activity"));
                    break;
                default: e = message(id, QStringLiteral("Done.")); break;
                }
                events.append(e);
            }
            // Now and then an earlier event changes: the store counts such
            // changes, and the index builds itself again.
            qint64 before = generation;
            // The draw stops short of the last event, whose growth is handled above without a
            // raised count. Any other edit must raise the generation, or the index would take the
            // old events as unchanged.
            if (pick(25) == 0 && events.size() > 2) {
                events[pick(int(events.size()) - 1)].content = QStringLiteral("edited");
                ++generation;
            }
            // Different numbers mean that an earlier event was edited; equal ones mean that only
            // the end of the list has moved on.
            index.updateIncrementally(events, generation, before);

            MacSessionConversationRowFactory::Context& context = inputs.rowContext;
            // Read after the update above, so that a question added in this step already counts as
            // the newest one.
            context.latestUserMessageID = index.latestOwnerOrNilUserMessageID();
            context.now = context.now.addSecs(7);
            // The context values change on their own dice, apart from the events, so some steps
            // alter rows that no new event touches.
            if (pick(4) == 0) context.unsentEventIDs = {earlierID()};
            if (pick(6) == 0) context.unsentEventIDs.clear();
            if (pick(5) == 0) context.anchorLoadingEventID = pick(2) ? std::optional<QString>(earlierID()) : std::nullopt;
            if (pick(8) == 0) context.sessionIsIdle = !context.sessionIsIdle;
            if (pick(6) == 0) context.deliveryNotice = pick(2) ? std::optional<QString>(QStringLiteral("Stopped")) : std::nullopt;

            // The rows cover the newest 40 events while the index covers all of them. Links can
            // therefore lead out of the window, and old rows drop off the top as it slides.
            const QList<SessionConversationEvent> window = events.mid(std::max<qsizetype>(0, events.size() - 40));
            const QList<ChatTranscriptRow> rows = builder.build(snapshotOf(window), index, inputs);
            // Stops at the first difference, since each later build starts from this one; the two
            // traces name the round and the step.
            ASSERT_EQ(firstDifference(rows, ChatTranscriptRows::build(snapshotOf(window), SessionConversationLookupIndex(events), inputs)), "");
            for (const ChatTranscriptRow& row : rows) {
                // Rows that are new in this step, and rows without event values, have nothing to
                // compare and stay out of both counts.
                const MacSessionConversationRow* before = valuesOf(previous, row.id);
                if (!row.row || !before) continue;
                ++compared;
                if (before == &*row.row) ++kept;
            }
            previous = rows;
        }
        // Guards the saving itself: a builder that made all rows again would pass the equality
        // check above but fail here. The share is taken over the whole round, and a round that
        // compared nothing fails too.
        EXPECT_GT(kept, compared / 2);
    }
}

// The build count shows whether setRow made the content again, while row() shows which values the
// widget holds. The two are checked apart because a row may take new values and keep its content.
TEST(MacSessionConversationEventRow, AnUndoSendChangeAloneKeepsTheBuiltContent)
{
    // Every owner message that arrives moves undo send off the one before it:
    // that row keeps its content, takes the new value, and rebuilds on a
    // change it draws.
    MacSessionConversationEventRow widget(std::make_shared<ChatContext>(), nullptr);
    MacSessionConversationRow row;
    row.event = message(QStringLiteral("u-1"), QStringLiteral("Is the backup fixed?"), QStringLiteral("user.message"));
    row.canUndoSend = true;
    widget.setRow(row);
    ASSERT_EQ(widget.buildCount(), 1);
    row.canUndoSend = false;
    widget.setRow(row);
    // The values differ, but the count stays at one: the content built for the first row is still
    // in use.
    EXPECT_EQ(widget.buildCount(), 1);
    ASSERT_TRUE(widget.row().has_value());
    EXPECT_FALSE(widget.row()->canUndoSend);
    row.canUndoSend = true;
    // Undo comes back together with an answer, and the content is built again. The next test also
    // adds an answer, but with undo going away on a row already laid out, and expects no rebuild.
    row.answerAnchorID = QStringLiteral("a-1");
    widget.setRow(row);
    EXPECT_EQ(widget.buildCount(), 2);
    EXPECT_EQ(widget.row()->answerAnchorID, QStringLiteral("a-1"));
}

TEST(MacSessionConversationEventRow, AnAnswerArrivingPlacesItsChipWhereTheRowKeptRoom)
{
    // The question's row keeps its built content; the chip stands where a
    // row built with the answer has it.
    MacSessionConversationRow question;
    // The second row is copied from this one, so the two differ only in the answer id and the undo
    // flag.
    question.event = message(QStringLiteral("u-2"), QStringLiteral("Is the backup fixed?"), QStringLiteral("user.message"));
    question.canUndoSend = true;
    MacSessionConversationRow answered = question;
    answered.answerAnchorID = QStringLiteral("a-2");

    answered.canUndoSend = false; // the next question arrived with the answer

    MacSessionConversationEventRow widget(std::make_shared<ChatContext>(), nullptr);
    widget.setRow(question);
    layOutShown(widget, 520);
    // Makes sure the chip found later came with the answer and was not there from the start.
    ASSERT_EQ(widget.findChild<QWidget*>(QStringLiteral("answer-anchor-u-2")), nullptr);
    widget.setRow(answered);
    EXPECT_EQ(widget.buildCount(), 1);
    ASSERT_EQ(widget.row(), std::optional<MacSessionConversationRow>(answered));

    // The reference is a row that had the answer when it was first built, so it shows where the
    // chip belongs.
    MacSessionConversationEventRow fresh(std::make_shared<ChatContext>(), nullptr);
    fresh.setRow(answered);
    // One width is narrower and one wider than the 520 at which the question was laid out, so the
    // chip has to move with the text and not stay where it was first put.
    for (const int width : {320, 520, 760}) {
        layOutShown(widget, width);
        layOutShown(fresh, width);
        EXPECT_EQ(widget.heightForWidth(width), fresh.heightForWidth(width)) << width;
        QWidget* chip = widget.findChild<QWidget*>(QStringLiteral("answer-anchor-u-2"));
        QWidget* expected = fresh.findChild<QWidget*>(QStringLiteral("answer-anchor-u-2"));
        ASSERT_NE(chip, nullptr);
        ASSERT_NE(expected, nullptr);
        // The two rows are separate windows, so each chip's position is taken relative to its own
        // row before the two are compared.
        EXPECT_EQ(chip->mapTo(&widget, QPoint()), expected->mapTo(&fresh, QPoint())) << width;
        EXPECT_EQ(chip->size(), expected->size()) << width;
        EXPECT_TRUE(chip->isVisible()) << width;
    }
}

// The expected height comes from a new widget given the same row, so the test does not depend on
// font sizes.
TEST(MacSessionConversationEventRow, ARowChangedOnScreenMeasuresWithItsNewContent)
{
    // The transcript measures a changed row at once, before the event loop
    // turns: the new content must count in its height already.
    MacSessionConversationRow before;
    before.event = message(QStringLiteral("c-1"), QStringLiteral("Short."));
    MacSessionConversationRow after = before;
    after.event.content = QStringLiteral("A much longer answer now.\n\n- first point\n- second point\n\nAnd a closing line.");

    MacSessionConversationEventRow widget(std::make_shared<ChatContext>(), nullptr);
    widget.setRow(before);
    layOutShown(widget, 480);
    widget.setRow(after);
    // No events are delivered between setRow and this call. Laying the row out again in between
    // would let the waiting layout work finish and hide a stale height.
    const int measured = widget.heightForWidth(480);

    MacSessionConversationEventRow fresh(std::make_shared<ChatContext>(), nullptr);
    fresh.setRow(after);
    EXPECT_EQ(measured, fresh.heightForWidth(480));
}

// The widget's picture is compared pixel by pixel with a plain painter drawing of the same size,
// once for the bubble with an outline and once for the one without.
TEST(MacSessionConversationEventRow, BubblesDrawAsTheirRoundedRectangles)
{
    // A bubble is drawn from a cached picture of its corners and edges: it
    // must come out as the antialiased rounded rectangle drawn whole.
    struct Case {
        const char* type;
        const char* name;
    };
    for (const Case& c : {Case{"user.message", "owner-bubble"}, Case{"assistant.output", "cli-bubble"}}) {
        MacSessionConversationRow row;
        row.event = message(QStringLiteral("b-1"), QStringLiteral("A message long enough for a wide bubble, over two lines of text at most."),
                            QString::fromLatin1(c.type));
        MacSessionConversationEventRow widget(std::make_shared<ChatContext>(), nullptr);
        widget.setRow(row);
        layOutShown(widget, 420);
        QWidget* surface = widget.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(surface, nullptr) << c.name;
        // With a corner radius of 12, two corners take up 24 pixels. A side over 40 leaves a
        // straight stretch between them, so corners, edges and middle are all compared.
        ASSERT_GT(surface->width(), 40) << c.name;
        ASSERT_GT(surface->height(), 40) << c.name;

        // Starts transparent, so the pixels outside the round corners are compared by their alpha
        // as well.
        QImage drawn(surface->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // The empty flags leave out the window background and the children, so the picture holds
        // the bubble's own painting without the message text.
        surface->render(&drawn, QPoint(), QRegion(), {});

        QImage expected(surface->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel puts the
        // line on whole pixels and keeps it inside the image.
        const QRectF r = QRectF(surface->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (QString::fromLatin1(c.name) == u"owner-bubble") {
            p.setBrush(RedesignPalette::ownerBubbleFill.resolve(surface));
            p.setPen(QPen(RedesignPalette::ownerBubbleStroke.resolve(surface), 1));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(RedesignPalette::surface.resolve(surface));
        }
        p.drawRoundedRect(r, 12, 12);
        // The painter has to be finished before the pixels of its image are read.
        p.end();

        // Holds the largest difference in a single channel at a single pixel, so one wrong corner
        // pixel is not averaged away by a large matching middle.
        int worst = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        // Two steps out of 255 leave room for rounding when the picture is put together from
        // cached parts.
        EXPECT_LE(worst, 2) << c.name;
    }
}

// The scheme is set on the row while the colour is read from the bubble inside it, so the new
// scheme has to reach a child that has already painted with the old one.
TEST(MacSessionConversationEventRow, BubblesTakeTheColoursOfANewScheme)
{
    // A bubble resolves its colours once per scheme: a scheme held on the row
    // afterwards must still reach its next paint.
    MacSessionConversationRow row;
    row.event = message(QStringLiteral("b-1"), QStringLiteral("A reply."));
    MacSessionConversationEventRow widget(std::make_shared<ChatContext>(), nullptr);
    widget.setRow(row);
    layOutShown(widget, 420);
    QWidget* surface = widget.findChild<QWidget*>(QStringLiteral("cli-bubble"));
    ASSERT_NE(surface, nullptr);
    // Paints the bubble again on each call and reads one pixel in the middle of its width, three
    // above the bottom edge. The empty flags keep the text out, so the pixel shows the fill.
    auto centre = [surface] {
        QImage image(surface->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        surface->render(&image, QPoint(), QRegion(), {});
        return image.pixelColor(surface->width() / 2, surface->height() - 3);
    };
    // Light comes twice: the second time shows that going back also replaces the stored colours,
    // not just the first switch away.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        Appearance::setSchemeOverride(&widget, scheme);
        EXPECT_EQ(centre(), RedesignPalette::surface.resolve(scheme)) << int(scheme);
    }
    Appearance::setSchemeOverride(&widget, ColorScheme::unknown);
}

// A plain QLabel with the same text, font, palette and size gives the expected picture. Both go
// through the same steps, so a difference can come only from how the caption paints.
TEST(MacRowCaption, DrawsItsTextAsTheLabelDoes)
{
    // The caption keeps the line its text was laid out into; the picture must
    // be the label's own, also when the label is taller or narrower than its
    // text, and after the text or font changes.
    struct Case {
        const char* name;
        QString text;
        double scale;
        QFont::Weight weight;
        // Pixels added to the size hint. Negative values make the label smaller than its text,
        // which tests clipping; an odd extra height tests how the text is centred when the space
        // does not halve evenly.
        int extraWidth;
        int extraHeight;
    };
    const QList<Case> cases{
        {"title", QStringLiteral("Claude Code · claude-sonnet"), 0.85, QFont::Medium, 0, 0},
        {"time, taller by an odd height", QStringLiteral("15 06 25 17:56:34"), 0.78, QFont::Normal, 4, 7},
        {"marker", QStringLiteral("•"), 1.0, QFont::Bold, 0, 3},
        {"numbered marker, shorter", QStringLiteral("12."), 1.0, QFont::DemiBold, 0, -3},
        {"clipped at the right", QStringLiteral("A title wider than its label"), 0.85, QFont::Medium, -40, 0},
        {"empty", QString(), 1.0, QFont::Normal, 10, 0},
        {"disabled", QStringLiteral("Unsent"), 0.85, QFont::Normal, 0, 0},
    };
    // Draws on white without the window background, so the images hold the text alone with its
    // antialiased edges.
    auto picture = [](QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel label(c.text);
        // A QLabel otherwise decides from the text whether it is rich text; plain text keeps the
        // reference to a single way of drawing.
        label.setTextFormat(Qt::PlainText);
        MacRowCaption caption(c.text);
        for (QLabel* l : {&label, static_cast<QLabel*>(&caption)}) {
            QFont f = l->font();
            f.setPointSizeF(f.pointSizeF() * c.scale);
            f.setWeight(c.weight);
            l->setFont(f);
            QPalette palette = l->palette();
            // A colour that is unlikely to be the default, so a caption that ignores its palette
            // does not match.
            palette.setColor(QPalette::WindowText, QColor(0x30, 0x60, 0x90));
            l->setPalette(palette);
            // The case name is also the switch here: only the case called "disabled" turns the
            // labels off, so renaming it would drop that check.
            l->setEnabled(QString::fromLatin1(c.name) != u"disabled");
            const QSize hint = l->sizeHint();
            // Each label is sized from its own hint, so different hints give images of different
            // sizes and the comparison fails. The lower bound of one keeps the image from being
            // empty.
            l->resize(std::max(1, hint.width() + c.extraWidth), std::max(1, hint.height() + c.extraHeight));
        }
        // The images must match exactly, with no tolerance as for the bubbles.
        EXPECT_EQ(picture(caption), picture(label));
        // Changed text and font: laid out again.
        for (QLabel* l : {&label, static_cast<QLabel*>(&caption)}) {
            // The labels are not resized after this, so the longer text is drawn in the old size
            // and a line kept from the first picture would show.
            l->setText(c.text + QStringLiteral(" 2"));
            QFont f = l->font();
            f.setItalic(true);
            l->setFont(f);
        }
        EXPECT_EQ(picture(caption), picture(label));
    }
}

// The status is matched whatever its case, and "accepted" is hidden here together with the stage
// "terminal_written". A receipt event without a receipt payload is still shown.
TEST(ChatTranscriptRows, ShownEvents)
{
    struct Case {
        const char* name;
        QString json;
        bool shown;
    };
    const QList<Case> cases{
        {"not sent, upper case", R"({"eventId":"a","type":"input.receipt","source":"protocol","receipt":{"status":"NOT_SENT"}})", false},
        {"not sent", R"({"eventId":"a","type":"input.receipt","source":"protocol","receipt":{"status":"not_sent"}})", false},
        {"routine delivered", R"({"eventId":"a","type":"input.receipt","source":"protocol","receipt":{"status":"delivered"}})", false},
        {"accepted and written", R"({"eventId":"a","type":"input.receipt","source":"protocol","receipt":{"status":"accepted","stage":"terminal_written"}})", false},
        {"failed", R"({"eventId":"a","type":"input.receipt","source":"protocol","receipt":{"status":"failed"}})", true},
        {"held", R"({"eventId":"a","type":"input.receipt","source":"protocol","receipt":{"status":"held"}})", true},
        {"receipt without receipt", R"({"eventId":"a","type":"input.receipt","source":"protocol"})", true},
        {"a reply", R"({"eventId":"a","type":"assistant.output","source":"native","content":"hi"})", true},
    };
    // The case name is added to the failure, since all the events share the id "a".
    for (const Case& c : cases) EXPECT_EQ(ChatTranscriptRows::isShown(event(c.json), false), c.shown) << c.name;
}

// The same eight events are folded once for each mode. A row takes the id of the first event it
// stands for, so the expected lists show where each run or group begins.
TEST(ChatTranscriptRows, AgentRunsMakeOneRowAtTheirFirstEventInEachHelperMode)
{
    // The owner asks, the CLI answers; a helper writes, the CLI runs two tools,
    // a second helper writes, the CLI answers the first helper, then the owner again.
    const QList<SessionConversationEvent> events{
        event(R"({"eventId":"u1","type":"user.message","source":"protocol","content":"Ship it"})"),
        message("o1", "Shipping."),
        event(R"({"eventId":"a1","type":"user.message","source":"protocol","origin":"agent","from":{"title":"review-bot"},"content":"Rerun the tests"})"),
        message("t1", "bash: make test", QStringLiteral("tool.activity")),
        message("t2", "read: report.txt", QStringLiteral("tool.activity")),
        event(R"({"eventId":"a2","type":"user.message","source":"protocol","origin":"system","content":"Nightly check passed"})"),
        event(R"({"eventId":"r1","type":"assistant.output","source":"native","replyTo":{"eventId":"a1","origin":"agent"},"content":"Tests pass again."})"),
        message("o2", "Shipped."),
    };
    using Kind = ChatTranscriptRow::Kind;
    struct Case {
        HelperMessagesMode mode;
        QList<std::pair<QString, Kind>> rows;
        // Left empty for the mode in which no run row is expected.
        QStringList runEvents; // of the one run
    };
    // Collapsed puts a1 to r1, five events, into one run under a1. Expanded gives both helper
    // messages full rows and folds t1 and t2 into a group called t1. Hidden drops a1 and a2, which
    // leaves the tools as a group and the answer r1 as a run of one.
    const Case cases[] = {
        {HelperMessagesMode::collapsed,
         {{"u1", Kind::event}, {"o1", Kind::event}, {"a1", Kind::agentRun}, {"o2", Kind::event}},
         {"a1", "t1", "t2", "a2", "r1"}},
        {HelperMessagesMode::expanded,
         {{"u1", Kind::event}, {"o1", Kind::event}, {"a1", Kind::agentFull}, {"t1", Kind::group},
          {"a2", Kind::agentFull}, {"r1", Kind::event}, {"o2", Kind::event}},
         {}},
        {HelperMessagesMode::hidden,
         {{"u1", Kind::event}, {"o1", Kind::event}, {"t1", Kind::group}, {"r1", Kind::agentRun}, {"o2", Kind::event}},
         {"r1"}},
    };
    // One index serves all three modes, because the mode enters only through the agent plan below.
    const SessionConversationLookupIndex index(events);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        ChatTranscriptMemoizer::Snapshot snapshot;
        snapshot.items = events;
        snapshot.folded = ChatActivityGroups::fold(events, false);
        snapshot.agentPlan = AgentFoldPlan(snapshot.folded, c.mode);
        snapshot.latestAllUserMessageID = QStringLiteral("u1");
        // Given in reverse order on purpose for the key check below, which expects them as x1,x2.
        snapshot.unsentEventIDs = {QStringLiteral("x2"), QStringLiteral("x1")};
        ChatTranscriptRows::Inputs inputs;
        inputs.rowContext.target = {QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-1")};
        const QList<ChatTranscriptRow> rows = ChatTranscriptRows::build(snapshot, index, inputs);
        QList<std::pair<QString, Kind>> shown;
        for (const ChatTranscriptRow& row : rows) shown.append({row.id, row.kind});
        // Compares ids and kinds in order, so a missing, extra or misplaced row fails here. In the
        // expanded mode this is also what shows that there is no run row, as the loop below then
        // has nothing to check.
        EXPECT_EQ(shown, c.rows);
        for (const ChatTranscriptRow& row : rows) {
            if (row.kind != Kind::agentRun) continue;
            ASSERT_TRUE(row.agentRun);
            QStringList ids;
            for (const SessionConversationEvent& e : row.agentRun->run) ids.append(e.eventID);
            EXPECT_EQ(ids, c.runEvents);
            // The key is the newest user message, a bar, and the unsent ids sorted and joined by
            // commas. Sorting keeps it the same when the ids are the same, in whatever order they
            // come.
            EXPECT_EQ(row.agentRun->rowContextKey, QStringLiteral("u1|x1,x2"));
            EXPECT_TRUE(row.agentRun->hasFullEventRow);
            // For a run the row's closure key is this context key, so a new user message or a
            // change in the unsent ids counts as a change to the row.
            EXPECT_EQ(row.closureKey(), QStringLiteral("u1|x1,x2"));
            // Every step has its plain row: the event, the target, nothing to act on.
            ASSERT_EQ(row.runSteps.size(), row.agentRun->run.size());
            // The steps run parallel to the events of the run, one for one and in the same order.
            for (qsizetype i = 0; i < row.runSteps.size(); ++i) {
                EXPECT_EQ(row.runSteps[i].event, row.agentRun->run[i]);
                EXPECT_FALSE(row.runSteps[i].sendAgain);
                // Truly empty, unlike the key the row factory gives a row without payloads, which
                // still has its three separators.
                EXPECT_TRUE(row.runSteps[i].closureKey.isEmpty());
            }
        }
    }
    // No owner message and nothing unsent: the key is just the separator.
    const ChatTranscriptMemoizer::Snapshot empty;
    EXPECT_EQ(ChatTranscriptRows::rowContextKey(empty), QStringLiteral("|"));
}

} // namespace

namespace {

// Follows the signals of a window that drops rows at the top while it gains some at the bottom.
// After each change the ids are read back too, since right signals over wrong contents would still
// mislead a view.
TEST(ChatTranscriptModel, ASlidingWindowRemovesTheOldestAndInsertsTheNewestOnly)
{
    ChatTranscriptModel model;
    QList<ChatTranscriptRow> rows;
    for (int i = 0; i < 300; ++i) rows.append(eventRow(message(QStringLiteral("e%1").arg(i), QStringLiteral("x"))));
    model.setRows(rows);
    Spies spies(model);
    rows.removeFirst();
    rows.append(eventRow(message(QStringLiteral("e300"), QStringLiteral("x"))));
    model.setRows(rows);
    ASSERT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(spies.removed.first().at(1).toInt(), 0);
    EXPECT_EQ(spies.removed.first().at(2).toInt(), 0);
    ASSERT_EQ(spies.inserted.count(), 1);
    // The removal is signalled first and leaves 299 rows, so the new row goes in at 299 and not at
    // 300.
    EXPECT_EQ(spies.inserted.first().at(1).toInt(), 299);
    EXPECT_EQ(spies.changed.count(), 0);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(model.row(i).id, rows[i].id);

    // The window slides by three with the leading row and a kept row changed
    // and two rows arriving: the signals in the order of the list.
    ChatTranscriptRow earlier;
    earlier.kind = ChatTranscriptRow::Kind::earlier;
    earlier.id = ChatTranscriptRow::earlierID;
    rows.prepend(earlier);
    // Done before the listeners are connected, so the arrival of the leading row is not in the
    // log. The model now has 301 rows: the leading row, then e1 to e300.
    model.setRows(rows);
    // One shared log for the three signals; separate spies would give the counts but not the order
    // between them.
    QList<QString> told;
    const QList<QMetaObject::Connection> connections{
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex&) {
            told.append(QStringLiteral("changed %1").arg(a.row()));
        }),
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
            told.append(QStringLiteral("removed %1-%2").arg(first).arg(last));
        }),
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
            told.append(QStringLiteral("inserted %1-%2").arg(first).arg(last));
        }),
    };
    QList<ChatTranscriptRow> slid = rows;
    slid[0].earlier.more = true;
    // Drops e1 to e3, so row 1 is now e4 and row 10 is e13. That leaves 298 rows, and the two
    // appended below take rows 298 and 299.
    slid.remove(1, 3);
    slid[10] = eventRow(message(slid[10].id, QStringLiteral("edited")));
    slid.append(eventRow(message(QStringLiteral("e301"), QStringLiteral("x"))));
    slid.append(eventRow(message(QStringLiteral("e302"), QStringLiteral("x"))));
    model.setRows(slid);
    // Row numbers hold at the moment of each signal: the edited e13 is reported as 10, its place
    // after the removal, and not as 13. A view that applies the signals one by one relies on this.
    EXPECT_EQ(told, (QList<QString>{"changed 0", "removed 1-3", "changed 10", "inserted 298-299"}));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(model.row(i).id, slid[i].id);
    EXPECT_TRUE(model.row(0).earlier.more);
    // A dropped row that comes back at the end is removed and inserted again.
    told.clear();
    QList<ChatTranscriptRow> back = slid;
    // Takes e4 from just under the leading row and puts it last. The 300 rows become 299 and then
    // 300 again, so it comes back at row 299.
    const ChatTranscriptRow first = back.takeAt(1);
    back.append(first);
    model.setRows(back);
    EXPECT_EQ(told, (QList<QString>{"removed 1-1", "inserted 299-299"}));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(model.row(i).id, back[i].id);
    // Ends the log before the larger changes below, whose signals are not pinned.
    for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
    rows = back;

    // A row that moved (a revised event placed later) is removed and inserted again.
    std::swap(rows[10], rows[20]);
    // Only the final order is checked for a swap; how many signals it takes is left open.
    model.setRows(rows);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(model.row(i).id, rows[i].id);
    // Everything replaced.
    QList<ChatTranscriptRow> other{eventRow(message(QStringLiteral("z"), QStringLiteral("y")))};
    // No id is shared between the two lists, so nothing can be matched and the one new row has to
    // be all that is left.
    model.setRows(other);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.row(0).id, QStringLiteral("z"));
}

} // namespace
