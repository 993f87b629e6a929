// The rows the conversation shows before the server has them: the outbox's
// bubbles (a message and its receipt) and their failures, the outbox entries
// that incoming rows deliver, and the delivery notice settled by a replayed
// receipt.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"

namespace tolvane {

namespace {

// The Z in the format is literal text, so the time has to be turned to UTC first: 14:30:00 at
// +02:00 gives 12:30:00Z. Fractions of a second are dropped.
QString conversationLocalRowsISOTime(const QDateTime& when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace

// ---- Local rows -------------------------------------------------------------------------

void SessionConversationStore::reconcileIncoming(const QList<SessionConversationEvent>& accepted)
{
    // Sorted out first and applied afterwards: a user message proves delivery by its client event
    // id, while receipts go to the outbox as one list.
    QSet<QString> delivered;
    QList<SessionConversationReceipt> receipts;
    for (const SessionConversationEvent& event : accepted) {
        if (event.type == QLatin1String("user.message") && event.clientEventID) delivered.insert(*event.clientEventID);
        else if (event.type == QLatin1String("input.receipt") && event.receipt) receipts.append(*event.receipt);
    }
    if (!delivered.isEmpty()) {
        for (const SessionDraftSubmission& entry : outbox().outbox()) {
            // Only requests of this outbox are finished. A client event id that no entry has, such
            // as one already finished, changes nothing here.
            if (!delivered.contains(entry.requestID)) continue;
            outbox().finishOutbox(entry.requestID);
            dropOutboxBubble(entry.requestID);
        }
    }
    outbox().reconcile(receipts);
    // Runs for each accepted batch, after delivered bubbles are gone, and looks through the whole
    // list rather than the batch, so a receipt that came earlier can still settle the notice.
    reconcileReplayedReceipt();
}

// Shows or refreshes the two rows of one outbox entry. Their ids derive from the client event id:
// for "a1" they are "outbox-a1" and "outbox-a1-receipt". Calling it again therefore replaces the
// pair instead of adding a second one.
void SessionConversationStore::showOutboxBubble(const QString& clientEventID, const QString& text,
                                                const std::optional<QString>& displayContent,
                                                const QList<SessionMessageAttachment>& attachments,
                                                const std::optional<QString>& failure)
{
    const QString messageID = QStringLiteral("outbox-") + clientEventID;
    const QString receiptID = messageID + QStringLiteral("-receipt");
    const QString nowText = conversationLocalRowsISOTime(now());
    const SessionConversationEvent* found = nullptr;
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (event.eventID == messageID) {
            found = &event;
            break;
        }
    }
    SessionConversationEvent message;
    // Without attachments an existing row is kept whole, so text and displayContent passed now are
    // ignored. This lets failOutbox pass no display content without losing what the bubble shows.
    if (found && attachments.isEmpty()) {
        message = *found;
    } else {
        message.eventID = messageID;
        // A rebuilt message keeps its first time, so a retry or failure does not change when it
        // was written.
        message.at = found ? found->at : std::optional<QString>(nowText);
        message.type = QStringLiteral("user.message");
        message.source = QStringLiteral("protocol");
        message.content = text;
        message.displayContent = displayContent;
        if (!attachments.isEmpty()) message.attachments = attachments;
        message.clientEventID = clientEventID;
    }
    SessionConversationEvent receiptRow;
    receiptRow.eventID = receiptID;
    // Takes the message's time, so the pair carries one timestamp.
    receiptRow.at = message.at;
    receiptRow.type = QStringLiteral("input.receipt");
    receiptRow.source = QStringLiteral("protocol");
    receiptRow.content = failure;
    SessionConversationReceipt receipt;
    receipt.clientEventID = clientEventID;
    // The failure alone decides the status: with one the row reads "not_sent" and carries the
    // text, without one it reads "sending".
    receipt.status = failure ? QStringLiteral("not_sent") : QStringLiteral("sending");
    receipt.stage = QStringLiteral("outbox");
    receipt.error = failure;
    receiptRow.receipt = receipt;
    receiptRow.clientEventID = clientEventID;
    // Ties the receipt to the bubble above it by that row's event id, besides the client event id
    // both share.
    receiptRow.userEventID = messageID;

    QList<SessionConversationEvent> next;
    next.reserve(m_list.events.size() + 2);
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        // Old copies are left out and the pair is appended, message before receipt, so a bubble
        // shown again moves to the end of the list.
        if (event.eventID != messageID && event.eventID != receiptID) next.append(event);
    }
    next.append(message);
    next.append(receiptRow);
    writeEvents(std::move(next));
    // Registers both ids as local. holdsServerRows then does not take them for the server's, and
    // installPrepared carries them over when the history is replaced.
    m_list.localReceiptEventIDs.insert(messageID);
    m_list.localReceiptEventIDs.insert(receiptID);
    Q_EMIT changed(Field::localReceiptEventIDs);
}

void SessionConversationStore::dropOutboxBubble(const QString& clientEventID)
{
    const QString messageID = QStringLiteral("outbox-") + clientEventID;
    const QString receiptID = messageID + QStringLiteral("-receipt");
    bool present = false;
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (event.eventID == messageID || event.eventID == receiptID) {
            present = true;
            break;
        }
    }
    // Without either row there is nothing to write, so the revision does not move and no signal
    // goes out.
    if (!present) return;
    QList<SessionConversationEvent> next;
    next.reserve(m_list.events.size());
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (event.eventID != messageID && event.eventID != receiptID) next.append(event);
    }
    writeEvents(std::move(next));
    // The ids leave the local set together with their rows; a leftover id would make a later row
    // with that id count as local.
    m_list.localReceiptEventIDs.remove(messageID);
    m_list.localReceiptEventIDs.remove(receiptID);
    Q_EMIT changed(Field::localReceiptEventIDs);
}

void SessionConversationStore::failOutbox(const QString& clientEventID, const QString& failure, bool serverClaimed)
{
    const std::optional<SessionDraftSubmission> entry = outbox().entry(clientEventID);
    // An entry that is already finished or unknown gets no failure bubble, so a late failure
    // cannot bring back a delivered message.
    if (!entry) return;
    outbox().markOutbox(clientEventID, failure, serverClaimed);
    // The stored entry supplies text and attachments, so the bubble can be rebuilt even when its
    // row is no longer in the list.
    showOutboxBubble(clientEventID, entry->sentText.value_or(QString()), std::nullopt, entry->messageAttachments(),
                     failure);
}

// The order of the checks decides the text. An unknown outcome is told before any status, so
// "accepted" with stage "outcome_unknown" reads "Confirmation pending". A status without a text of
// its own falls back to the error, then the stage, then the raw status.
QString SessionConversationStore::receiptText(const SessionConversationReceipt& receipt)
{
    if (receipt.isTerminalWritten()) return QStringLiteral("Sent to terminal.");
    if (receipt.stage == QStringLiteral("outcome_unknown")) return QStringLiteral("Confirmation pending");
    const QString status = receipt.loweredStatus();
    if (status == QLatin1String("delivered")) return QStringLiteral("Delivered to this exact session.");
    if (status == QLatin1String("sending")) return QStringLiteral("Sending…");
    if (status == QLatin1String("accepted")) return QStringLiteral("Accepted for delivery to this exact session.");
    if (status == QLatin1String("held"))
        return receipt.message.value_or(QStringLiteral("Waiting for the CLI’s question to be answered."));
    if (receipt.error) return *receipt.error;
    if (receipt.stage) return *receipt.stage;
    return QStringLiteral("Delivery state: ") + receipt.status;
}

void SessionConversationStore::reconcileReplayedReceipt()
{
    // The acknowledged request is looked for first; the uncertain one only when there is none.
    const std::optional<QString> id = m_acknowledgedRequestID ? m_acknowledgedRequestID : m_uncertainRequestID;
    if (!id) return;
    const SessionConversationReceipt* settled = nullptr;
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (event.type != QLatin1String("input.receipt") || !event.receipt) continue;
        const SessionConversationReceipt& receipt = *event.receipt;
        if (receipt.clientEventID != *id) continue;
        if (receipt.stage == QStringLiteral("outcome_unknown")) continue;
        const QString status = receipt.loweredStatus();
        // Being accepted is not enough on its own: "accepted" with stage "terminal_written"
        // settles the request, while "accepted" with another stage keeps the search going. The
        // first receipt in list order that fits wins.
        if (status == QLatin1String("delivered")
            || (status == QLatin1String("accepted") && receipt.stage == QStringLiteral("terminal_written"))) {
            settled = &receipt;
            break;
        }
    }
    // Without a settling receipt both ids stay, so a later batch can try again.
    if (!settled) return;
    // After an uncertain send the user is told the outcome and not to resend, and the error is
    // cleared. After a plain acknowledgement the notice just goes away.
    if (m_uncertainRequestID) {
        assign(m_deliveryNotice, std::optional<QString>(receiptText(*settled) + QStringLiteral(" Do not resend it.")),
               Field::deliveryNotice);
        assign(m_deliveryNoticeIsRoutineConfirmation, SessionReceiptPresentation::isRoutineConfirmation(*settled),
               Field::deliveryNoticeIsRoutineConfirmation);
        assign(m_error, std::optional<QString>(), Field::error);
    } else {
        assign(m_deliveryNotice, std::optional<QString>(), Field::deliveryNotice);
    }
    // Both ids are cleared, so the same receipt does not settle the notice again when the next
    // batch comes in.
    assign(m_acknowledgedRequestID, std::optional<QString>(), Field::acknowledgedRequestID);
    assign(m_uncertainRequestID, std::optional<QString>(), Field::uncertainRequestID);
}

} // namespace tolvane
