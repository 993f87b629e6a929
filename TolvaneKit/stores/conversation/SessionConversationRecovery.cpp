// The owner's recovery and control actions on a conversation: try a failed
// message again, put it back into the composer, answer a held message, send an
// earlier message again, stop the running turn, and take a message back
// (undo send) with the resume offer that follows it.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"
#include "TolvaneKit/models/chat/SessionHeldActionRequest.h"
#include "TolvaneKit/models/chat/SessionSendAgain.h"
#include "TolvaneKit/models/conversation/SessionAttachmentRestore.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/chat/SessionChatAPI.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"
#include "TolvaneKit/stores/conversation/SessionUndoOutboxRegistry.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

// Rethrows the stored exception to choose a text by its type. An `APIError` keeps its own
// description and other standard exceptions are converted to one first; a null pointer or a
// foreign type ends as "Unknown error".
QString conversationRecoveryDescribe(std::exception_ptr error)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return APIError::from(e).errorDescription();
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

// Used in two cases of `cancelUndoMessage`: the message has no client event id, or the server no
// longer holds it and no row shows that it was typed.
const QString conversationRecoveryUntyped = QStringLiteral("Could not confirm this message was typed. Stop was not sent.");

bool conversationRecoveryIsLocalBubble(const SessionConversationEvent& event)
{
    // Rows for unsent entries have the id "outbox-" plus the client event id, so entry "abc" is
    // row "outbox-abc". The prefix is what tells them from other rows.
    return event.eventID.startsWith(QLatin1String("outbox-"));
}

} // namespace

// ---- Try again and edit -------------------------------------------------------------------

QCoro::Task<bool> SessionConversationStore::tryAgain(QString clientEventID)
{
    // Re-arming comes first because it decides the id: the returned entry may carry another id
    // than the one passed in, and everything below must use the returned one.
    const std::optional<SessionDraftSubmission> entry = outbox().retryEntry(clientEventID);
    if (!entry || !entry->sentText) co_return false;
    // With a new id the old bubble would stay beside the new one, so it is dropped by its old id.
    if (entry->requestID != clientEventID) dropOutboxBubble(clientEventID);
    showOutboxBubble(entry->requestID, *entry->sentText, std::nullopt, entry->messageAttachments(), std::nullopt);
    assign(m_deliveryNotice, std::optional<QString>(), Field::deliveryNotice);
    assign(m_error, std::optional<QString>(), Field::error);
    // Goes straight to `post()` and not through `send()`: the entry is already in the outbox, so
    // it needs no second `beginSend`.
    SessionConversationSendPost request;
    request.clientEventID = entry->requestID;
    request.text = *entry->sentText;
    request.inputMode = entry->inputMode;
    request.attachmentIDs = entry->attachmentList();
    request.attachments = entry->messageAttachments();
    request.retryOf = entry->retryOf;
    co_return co_await post(std::move(request));
}

// Handles two kinds of mark. A message that was not sent is taken out of the outbox, while one
// that was not delivered is rebuilt from the conversation's rows. Any other kind returns false and
// changes nothing.
bool SessionConversationStore::edit(const SessionDeliveryMark& mark)
{
    const SessionConversationEvent& event = mark.receipt;
    QString id;
    // The id on the receipt wins over the one on the event. With neither, `id` stays empty and is
    // looked up as such.
    if (event.receipt && event.receipt->clientEventID) id = *event.receipt->clientEventID;
    else if (event.clientEventID) id = *event.clientEventID;

    if (mark.kind == SessionDeliveryMark::Kind::notSent) {
        // This also removes the entry, so it must succeed before the composer or the bubble is
        // touched. If the entry is already gone, nothing is put back twice.
        const std::optional<SessionConversationOutbox::Edited> edited = outbox().editOutbox(id);
        if (!edited) return false;
        outbox().restoreToComposer(edited->text);
        restoreToComposer(edited->attachments);
        dropOutboxBubble(id);
        assign(m_deliveryNotice, std::optional<QString>(), Field::deliveryNotice);
        assign(m_error, std::optional<QString>(), Field::error);
        return true;
    }
    if (mark.kind == SessionDeliveryMark::Kind::notDelivered) {
        // No outbox entry is involved here: the text and the attachments are both looked up in the
        // loaded rows.
        const std::optional<QString> retry = SessionSendAgain::retryText(event, m_list.events);
        const std::optional<SessionConversationEvent> owner = SessionAttachmentRestore::userEvent(mark, m_list.events);
        const QList<SessionAttachment> attachments =
            owner ? SessionAttachmentRestore::stripAttachments(*owner, m_target) : QList<SessionAttachment>{};
        const bool hasText = retry && !retry->isEmpty();
        if (hasText) outbox().restoreToComposer(*retry);
        restoreToComposer(attachments);
        // True means that something was put back; attachments without text are enough.
        return hasText || !attachments.isEmpty();
    }
    return false;
}

// Adds attachments to the staged ones without doubling any. With a and b staged, restoring b and c
// stages a, b, c in that order.
void SessionConversationStore::restoreToComposer(const QList<SessionAttachment>& attachments)
{
    if (attachments.isEmpty()) return;
    SessionAttachmentWorkspace& workspace = outbox().attachments();
    QList<SessionAttachment> staged = workspace.attachments();
    QSet<QString> ids;
    for (const SessionAttachment& a : std::as_const(staged)) ids.insert(a.attachmentId);
    for (const SessionAttachment& a : attachments) {
        if (ids.contains(a.attachmentId)) continue;
        // Recording the id here also drops a repeat within the restored list itself.
        ids.insert(a.attachmentId);
        staged.append(a);
    }
    // Stores the whole staged list, also when nothing was added.
    workspace.setAttachments(staged);
}

// ---- Held message, send again, stop -------------------------------------------------------

QCoro::Task<bool> SessionConversationStore::heldAction(QString clientEventID, QString action)
{
    // The store can be destroyed while a request is suspended. Members may be used after a
    // `co_await` only once this pointer has been checked.
    QPointer<SessionConversationStore> self(this);
    // The failure is carried out of the handler because `co_await` is not allowed inside a `catch`
    // block, and the failure path has to await a refresh.
    std::optional<QString> failure;
    try {
        const auto answer = co_await SessionChatAPI::heldAction(
            m_client, SessionHeldActionRequest::make(m_target, clientEventID, action), m_lifetime);
        // A refusal arrives as a normal answer and not as an exception, so it is turned into the
        // same kind of failure here.
        if (!answer.value.ok) failure = answer.value.error.value_or(QStringLiteral("The action did not complete."));
    } catch (...) {
        failure = conversationRecoveryDescribe(std::current_exception());
    }
    if (!self) co_return false;
    if (!failure) {
        // Nothing of the store is used after this wait, so no second check of `self` is needed.
        co_await refresh();
        co_return true;
    }
    // Every action other than "cancel" gets the wording about the input box, so a new action needs
    // its own case here.
    const QString prefix = action == QLatin1String("cancel") ? QStringLiteral("Could not cancel: ")
                                                              : QStringLiteral("Could not clear the input box: ");
    setDeliveryFailure(prefix + *failure);
    Log::failure(QStringLiteral("chat held action failed: ") + *failure);
    co_await refresh();
    co_return false;
}

// Sends the text as a new message under a fresh id, with `retryOf` naming the earlier one. No
// outbox entry is recorded, so a failure shows only as the notice and the error.
QCoro::Task<bool> SessionConversationStore::sendAgain(QString text, QString retryOf)
{
    QPointer<SessionConversationStore> self(this);
    SessionConversationSendRequest body = SessionConversationSendRequest::make(
        m_target, text, SessionConversationSendRequest::freshClientEventID());
    body.retryOf = retryOf;
    body.inputMode = SessionConversationSendRequest::defaultInputMode(m_target.cli);
    body.acceptFirst = true;
    std::optional<QString> failure;
    std::optional<SessionConversationReceipt> accepted;
    try {
        const auto answer = co_await SessionChatAPI::send(m_client, std::move(body), m_lifetime);
        const SessionConversationSendResponse& reply = answer.value;
        // All three conditions must hold: an answer that is ok but carries a receipt with status
        // "failed" is a failure. The reason is then the reply's error, else the receipt's, else
        // the fixed text.
        if (reply.ok && reply.receipt && reply.receipt->loweredStatus() != QLatin1String("failed")) accepted = reply.receipt;
        else
            failure = reply.error.value_or(reply.receipt && reply.receipt->error ? *reply.receipt->error
                                                                                : QStringLiteral("The session rejected it."));
    } catch (...) {
        failure = conversationRecoveryDescribe(std::current_exception());
    }
    if (!self) co_return false;
    if (accepted) {
        assign(m_deliveryNotice, std::optional<QString>(receiptText(*accepted)), Field::deliveryNotice);
        co_await refresh();
        co_return true;
    }
    setDeliveryFailure(QStringLiteral("Could not send again: ") + failure.value_or(QString()));
    Log::failure(QStringLiteral("chat send again failed: ") + failure.value_or(QString()));
    co_await refresh();
    co_return false;
}

// Asks the server to stop the running turn, one request at a time. A second call during the first
// returns false at once, which `undoSend` treats as not stopped.
QCoro::Task<bool> SessionConversationStore::stopTurn()
{
    if (m_isStopping) co_return false;
    assign(m_isStopping, true, Field::isStopping);
    QPointer<SessionConversationStore> self(this);
    std::optional<QString> failure;
    SessionChatAbortRequest::Outcome outcome;
    try {
        outcome = co_await SessionChatAPI::stop(m_client, m_target, m_lifetime);
        // A refusal comes back inside the outcome and not as an exception, so both ways of failing
        // meet in `failure`.
        if (outcome.refused) failure = outcome.refused->localizedDescription();
    } catch (...) {
        failure = conversationRecoveryDescribe(std::current_exception());
    }
    if (!self) co_return false;
    if (!failure) {
        if (outcome.notice) {
            assign(m_deliveryNotice, outcome.notice, Field::deliveryNotice);
            // A routine confirmation is hidden by `visibleDeliveryNotice`, so the flag is cleared
            // to let this notice show.
            assign(m_deliveryNoticeIsRoutineConfirmation, false, Field::deliveryNoticeIsRoutineConfirmation);
        }
        // Cleared on the failure path as well; left set, it would block every later stop.
        assign(m_isStopping, false, Field::isStopping);
        co_return true;
    }
    setDeliveryFailure(QStringLiteral("Could not stop this session: ") + *failure);
    Log::failure(QStringLiteral("chat stop failed: ") + *failure);
    assign(m_isStopping, false, Field::isStopping);
    co_return false;
}

// ---- Undo send ----------------------------------------------------------------------------

void SessionConversationStore::refreshUndoSendProjection(const QDateTime& now)
{
    setProjection(SessionUndoSend::project(m_list.events, now, false));
    syncResumeEventID();
}

// Asks the server to drop a held message and sorts the answer into three results. `cancelled`
// means it was dropped, `alreadyTyping` means it had already been written to the terminal, and
// `failed` has been shown and logged by the time it is returned.
QCoro::Task<SessionUndoCancelResult> SessionConversationStore::cancelUndoMessage(std::optional<QString> clientEventID)
{
    if (!clientEventID) {
        setDeliveryFailure(conversationRecoveryUntyped);
        Log::failure(QStringLiteral("chat undo cancel failed: missing client event id"));
        co_return SessionUndoCancelResult::failed;
    }
    QPointer<SessionConversationStore> self(this);
    std::optional<SessionChatAPI::HeldActionReply> reply;
    std::optional<QString> thrown;
    try {
        const auto answer = co_await SessionChatAPI::heldAction(
            m_client, SessionHeldActionRequest::make(m_target, *clientEventID, QStringLiteral("cancel")), m_lifetime);
        reply = answer.value;
    } catch (...) {
        thrown = conversationRecoveryDescribe(std::current_exception());
    }
    if (!self) co_return SessionUndoCancelResult::failed;
    // Captures `this`, so it may be called only while the store is known to exist; after the
    // refresh below `self` is checked again for that reason.
    const auto fail = [this](const QString& description) {
        setDeliveryFailure(QStringLiteral("Could not cancel this message: ") + description);
        Log::failure(QStringLiteral("chat undo cancel failed: ") + description);
        return SessionUndoCancelResult::failed;
    };
    if (thrown) co_return fail(*thrown);
    if (reply->ok) {
        co_await refresh();
        co_return SessionUndoCancelResult::cancelled;
    }
    if (reply->code == QStringLiteral("not_held")) {
        // "not_held" alone does not say what became of the message. The refresh brings in the
        // newest rows first, and a terminal write among them then proves that it was typed.
        co_await refresh();
        if (!self) co_return SessionUndoCancelResult::failed;
        if (SessionUndoSend::hasTerminalWrite(*clientEventID, m_list.events)) co_return SessionUndoCancelResult::alreadyTyping;
        co_return fail(conversationRecoveryUntyped);
    }
    co_return fail(reply->error.value_or(QStringLiteral("Could not cancel this message.")));
}

// Takes a message back by one of two routes. One that is still only a local bubble is withdrawn on
// this device; otherwise the server is asked to cancel it, the turn is stopped if typing had
// begun, and a notice naming the message is sent.
QCoro::Task<bool> SessionConversationStore::undoSend(SessionConversationEvent event,
                                                     std::optional<QString> heldClientEventID)
{
    // The first id found wins: the held id from the caller, the receipt's, the event's own, and
    // last the one remembered when the send was acknowledged.
    std::optional<QString> id = heldClientEventID;
    if (!id && event.receipt && event.receipt->clientEventID) id = event.receipt->clientEventID;
    if (!id) id = event.clientEventID;
    // A message still shown as the local row of its acknowledged send carries
    // no client event id of its own: the send that made it knows it.
    if (!id && m_list.localReceiptEventIDs.contains(event.eventID)) {
        const auto found = m_acknowledgedClientEventIDs.constFind(event.eventID);
        if (found != m_acknowledgedClientEventIDs.cend()) id = *found;
    }
    const bool bubble = conversationRecoveryIsLocalBubble(event);
    // Finds a row of the message that is not a local bubble. Such a row means the message has
    // reached the conversation, even if the caller still holds the bubble.
    const auto echo = [this](const QString& clientEventID) -> std::optional<SessionConversationEvent> {
        for (const SessionConversationEvent& e : std::as_const(m_list.events)) {
            if (e.type == QLatin1String("user.message") && e.clientEventID == clientEventID
                && !conversationRecoveryIsLocalBubble(e))
                return e;
        }
        return std::nullopt;
    };
    std::optional<SessionConversationEvent> target;
    if (id) {
        target = echo(*id);
        // Only the bubble exists, so the post may still be under way. The withdrawal is registered
        // for `post()`, which takes it when the answer arrives and cancels on the server then;
        // here the entry and bubble just go.
        if (!target && bubble) {
            withdrawn().withdraw(*id);
            outbox().finishOutbox(*id);
            dropOutboxBubble(*id);
            co_return true;
        }
    } else if (bubble) {
        co_return false;
    }
    // With no matching row the caller's event is used, and its event id is what the notice will
    // name.
    if (!target) target = event;

    QPointer<SessionConversationStore> self(this);
    const SessionUndoCancelResult result = co_await cancelUndoMessage(id);
    if (!self) co_return false;
    if (result == SessionUndoCancelResult::failed) co_return false;
    if (result == SessionUndoCancelResult::alreadyTyping) {
        // Too late to cancel: the text is already in the terminal, so the turn itself has to be
        // stopped before the notice makes sense.
        const bool stopped = co_await stopTurn();
        if (!self || !stopped) co_return false;
    }
    // Reached after a cancel and after a stop alike. The result is that of sending the notice, so
    // false can also mean that the message was taken back but the notice failed.
    co_return co_await send(SessionUndoSend::notice, std::nullopt, false, target->eventID);
}

QCoro::Task<bool> SessionConversationStore::resumeWhereLeftOff()
{
    QPointer<SessionConversationStore> self(this);
    const bool sent = co_await send(SessionUndoSend::resumeMessage, std::nullopt, false, std::nullopt);
    // `send()` can return false without setting an error, for example while another send is
    // running. An error that is already set is more exact and is kept.
    if (self && !sent && !m_error) setDeliveryFailure(QStringLiteral("Could not continue where you left off."));
    co_return sent;
}

} // namespace tolvane
