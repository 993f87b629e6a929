// The sending half of the conversation store: recording a message in the
// durable outbox, showing it at once, posting it, turning the answer into
// acknowledged rows, a pending notice or a failure, checking interrupted sends,
// and resuming the outbox after a restart.
//
// No log line carries message text: only ids and error descriptions.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"
#include "TolvaneKit/models/chat/SessionSendReceiptEvents.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/chat/SessionChatAPI.h"
#include "TolvaneKit/networking/PlatformError.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"
#include "TolvaneKit/stores/conversation/SessionUndoOutboxRegistry.h"
#include "TolvaneKit/stores/drafts/OutgoingSendProgress.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"

#include <QtCore/QPointer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace tolvane {

namespace {

// For an answer that arrived but does not prove delivery; the entry has left the outbox by then.
const QString conversationSendingPending =
    QStringLiteral("Confirmation pending. Your message may have arrived. Check the conversation before sending it again.");
const QString conversationSendingChecking = QStringLiteral("Sending… checking whether it arrived.");
// The 60 s is fixed text, while the real wait comes from `deliveryVerifyBudget`. Whoever changes
// one must change the other.
const QString conversationSendingUnconfirmed = QStringLiteral("Not sent: the server did not confirm this message in 60 s.");
// Also serves as a marker: `sendAfterUploads` compares an entry's failure with this text to see
// whether the entry was recorded again.
const QString conversationSendingInterrupted = QStringLiteral("The upload was interrupted. Tap Edit to put it back.");

/// The stores with a send waiting for its uploads.
QSet<const void*>& conversationSendingAwaitingUploads()
{
    // Keyed by the store's address, which is only compared and never followed. An entry must be
    // removed when its wait ends, or a later store at the same address would seem to be waiting.
    static QSet<const void*> stores;
    return stores;
}

// Sorts by type because each has its own best text: API and disk errors describe themselves, URL
// errors are worded through `APIError`, and other standard exceptions give `what()`.
QString conversationSendingDescribe(std::exception_ptr error)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const SessionDraftDiskError& e) {
        return e.description();
    } catch (const URLError& e) {
        return APIError::from(e).errorDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace

// ---- Small questions ------------------------------------------------------------------

SessionUndoOutboxRegistry& SessionConversationStore::withdrawn()
{
    if (m_services.withdrawn) return *m_services.withdrawn;
    // The fallback is shared by all stores without a registry of their own. It is allocated once
    // and never deleted, so it stays usable while other statics are being destroyed.
    static SessionUndoOutboxRegistry* shared = new SessionUndoOutboxRegistry();
    return *shared;
}

// Sets the notice and the error to the same text, so a place that shows only one of them still
// reports the failure.
void SessionConversationStore::setDeliveryFailure(const QString& text)
{
    assign(m_deliveryNotice, std::optional<QString>(text), Field::deliveryNotice);
    assign(m_error, std::optional<QString>(text), Field::error);
}

bool SessionConversationStore::inOutbox(const QString& clientEventID)
{
    for (const SessionDraftSubmission& entry : outbox().outbox()) {
        if (entry.requestID == clientEventID) return true;
    }
    return false;
}

bool SessionConversationStore::isAwaitingUploads() const
{
    return conversationSendingAwaitingUploads().contains(this);
}

// The text of a routine confirmation stays in `m_deliveryNotice` but is not offered for display.
std::optional<QString> SessionConversationStore::visibleDeliveryNotice() const
{
    if (m_deliveryNoticeIsRoutineConfirmation) return std::nullopt;
    return m_deliveryNotice;
}

// Refuses a send while an attachment is uploading or has failed. Uploading is tested first, so
// with one of each the user is asked to wait. Only the error is set here; the delivery notice
// stays as it was.
bool SessionConversationStore::attachmentSendAllowed(SessionAttachmentWorkspace& workspace)
{
    if (workspace.isUploading()) {
        assign(m_error, std::optional<QString>(QStringLiteral(
                            "Message not sent. Its attachment is still uploading; send it again in a moment.")),
               Field::error);
        Log::failure(QStringLiteral("chat send refused: an attachment upload is still in flight"));
        return false;
    }
    if (workspace.hasUploadFailures() || workspace.error()) {
        assign(m_error,
               std::optional<QString>(QStringLiteral("Message not sent. Retry or remove the failed attachment first.")),
               Field::error);
        Log::failure(QStringLiteral("chat send blocked by a failed attachment upload"));
        return false;
    }
    return true;
}

// Tells failures that leave the arrival open from those that settle it. After a timeout or a lost
// connection the server may already have the message, so `post()` checks. Any other failure is
// reported as not sent.
bool SessionConversationStore::shouldVerifyAfterSendFailure(std::exception_ptr error)
{
    if (RequestProgress::isTimeout(error)) return true;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.kind() == APIError::Case::transport;
    } catch (const std::exception& e) {
        const PlatformError platform = PlatformErrors::of(e);
        return platform.domain == PlatformErrors::urlDomain
               && (platform.code == URLError::timedOut || platform.code == URLError::networkConnectionLost
                   || platform.code == URLError::notConnectedToInternet);
    } catch (...) {
    }
    return false;
}

// ---- Send ---------------------------------------------------------------------------------

QCoro::Task<bool> SessionConversationStore::send(QString text, std::optional<SessionDraftSubmission> submission,
                                                 bool queue, std::optional<QString> undoOf)
{
    const QString trimmed = text.trimmed();
    // Blank text is allowed only together with attachments: two spaces and one attachment go on,
    // two spaces alone return false.
    if (trimmed.isEmpty() && !(submission && !submission->attachmentIDs.isEmpty())) co_return false;
    // One send at a time. There is no `co_await` between this test and setting the flag below, so
    // two calls on the same thread cannot both get through.
    if (m_isSending) co_return false;
    if (m_target.cli == QLatin1String("openrouter")) {
        setDeliveryFailure(retiredChatMessage);
        Log::failure(QStringLiteral("send refused: retired direct chat"));
        co_return false;
    }
    SessionAttachmentWorkspace& attachments = outbox().attachments();
    // Tested before anything is recorded or cleared, so a refused message stays in the composer as
    // it was.
    if (!attachmentSendAllowed(attachments)) co_return false;

    if (m_services.gate) m_services.gate->endTyping();
    flushHeldStreamFrames(true);
    assign(m_isSending, true, Field::isSending);

    assign(m_liveStripPhrase, std::optional<QString>(), Field::liveStripPhrase);
    // A strip that is already showing keeps its start time; only the idle counting below starts
    // afresh.
    if (!m_liveStrip.isVisible) {
        m_liveStrip.isVisible = true;
        m_liveStrip.shownAt = now();
    }
    m_liveStrip.firstIdleAt.reset();
    m_liveStrip.idleReadings = 0;
    // The strip is changed in place and not through `assign`, so the signal has to be sent by
    // hand.
    Q_EMIT changed(Field::liveStrip);

    // Clears the outcome of the previous send, so that an old acknowledged or uncertain id is not
    // taken for the result of this one.
    assign(m_deliveryNotice, std::optional<QString>(), Field::deliveryNotice);
    assign(m_deliveryNoticeIsRoutineConfirmation, false, Field::deliveryNoticeIsRoutineConfirmation);
    assign(m_acknowledgedRequestID, std::optional<QString>(), Field::acknowledgedRequestID);
    assign(m_uncertainRequestID, std::optional<QString>(), Field::uncertainRequestID);
    assign(m_error, std::optional<QString>(), Field::error);

    // The submission's own id is kept, so that the outbox entry, the bubble and the request all
    // carry the same one. Messages without a submission get a fresh id.
    const QString clientEventID =
        submission ? submission->requestID : SessionConversationSendRequest::freshClientEventID();
    QList<SessionAttachment> staged;
    if (submission) {
        for (const SessionAttachment& attachment : attachments.attachments()) {
            // An attachment goes along only if the submission names it and it was staged for this
            // very session.
            if (submission->attachmentIDs.contains(attachment.attachmentId) && attachment.machine == m_target.machine
                && attachment.cli == m_target.cli && attachment.id == m_target.id)
                staged.append(attachment);
        }
    }
    const std::optional<QString> inputMode =
        queue ? std::optional<QString>(QStringLiteral("queue"))
              : SessionConversationSendRequest::defaultInputMode(m_target.cli);
    // The posted text can differ from what the user typed when there are attachments; the bubble
    // then shows the typed text.
    const std::optional<QString> displayContent =
        submission && !staged.isEmpty() ? std::optional<QString>(submission->text.trimmed()) : std::nullopt;
    QList<SessionMessageAttachment> bubbleAttachments;
    QStringList stagedIDs;
    for (const SessionAttachment& attachment : staged) {
        // Built while the attachments are still staged, since `removeSent` below takes them out of
        // the workspace.
        bubbleAttachments.append(attachments.messageAttachment(attachment));
        stagedIDs.append(attachment.attachmentId);
    }

    // Only messages from the composer pass through the outbox. The undo notice and the resume
    // message come without a submission, so they leave no entry and show no bubble.
    if (submission) {
        std::optional<QString> failure;
        const QSet<QString> stagedSet(stagedIDs.cbegin(), stagedIDs.cend());
        // Every attachment the submission names must have been found. If it names a and b but only
        // a is staged, the message is refused and not sent without b.
        if (stagedSet != submission->attachmentIDs || submission->target != m_target) {
            failure = QString::fromUtf8(SessionDraftWorkspace::ValidationError().what());
        } else {
            try {
                // Must come before the request: after a crash in between, `resumeOutbox` can find
                // the entry and post it.
                outbox().beginSend(*submission, staged, trimmed, inputMode);
            } catch (...) {
                failure = conversationSendingDescribe(std::current_exception());
            }
        }
        if (failure) {
            setDeliveryFailure(QStringLiteral("Message not sent: it could not be saved on this device. Your text is "
                                              "still in the box. ")
                               + *failure);
            Log::failure(QStringLiteral("chat outbox save failed: ") + *failure);
            // This exit skips the reset at the end of the method, so the flag is cleared here;
            // otherwise no further message could be sent.
            assign(m_isSending, false, Field::isSending);
            co_return false;
        }
        // Only after the entry has been recorded, so a failed save leaves the attachments staged
        // for another try.
        if (!submission->attachmentIDs.isEmpty()) attachments.removeSent(submission->attachmentIDs);
        showOutboxBubble(clientEventID, trimmed, displayContent, bubbleAttachments, std::nullopt);
    }

    QPointer<SessionConversationStore> self(this);
    SessionConversationSendPost request;
    request.clientEventID = clientEventID;
    request.text = trimmed;
    request.inputMode = inputMode;
    request.attachmentIDs = stagedIDs;
    request.displayContent = displayContent;
    request.attachments = bubbleAttachments;
    request.undoOf = undoOf;
    const bool result = co_await post(std::move(request));
    if (self) self->assign(self->m_isSending, false, Field::isSending);
    co_return result;
}

// ---- Post ---------------------------------------------------------------------------------

QCoro::Task<bool> SessionConversationStore::post(SessionConversationSendPost request)
{
    // Posts one recorded or unrecorded message and settles it from the answer. The checks run in
    // order: failure, withdrawal, notice, missing or foreign receipt, rejection, then acceptance.
    // True can still mean an uncertain outcome, and false can mean that a delivery check has taken
    // over.
    QPointer<SessionConversationStore> self(this);
    SessionConversationSendRequest body =
        SessionConversationSendRequest::make(m_target, request.text, request.clientEventID);
    if (!request.attachmentIDs.isEmpty()) body.attachmentIds = request.attachmentIDs;
    body.retryOf = request.retryOf;
    body.inputMode = request.inputMode;
    body.undoOf = request.undoOf;
    body.acceptFirst = true;

    // The entry's file is renamed into place before the send is recorded; the
    // folder sync that makes the rename durable runs off the main thread, and
    // nothing is posted before it has finished.
    QFuture<QString> durable = outbox().durable();
    if (!durable.isFinished()) {
        co_await durable;
        if (!self) co_return false;
    }
    // A delivery check goes on in spite of a disk failure, because the message has been posted
    // before and its fate still has to be found out.
    if (const QString unsaved = durable.result(); !unsaved.isEmpty() && !request.verifying) {
        const QString message =
            QStringLiteral("Message not sent: it could not be saved on this device. ") + unsaved;
        setDeliveryFailure(message);
        // The entry is failed as not claimed by the server, since nothing has been posted yet.
        failOutbox(request.clientEventID, message, false);
        Log::failure(QStringLiteral("chat outbox save failed: ") + unsaved);
        co_return false;
    }

    PreservedResponse<SessionConversationSendResponse> answer;
    // Kept for handling below the `catch`, where the exception's type is needed again to decide
    // whether to check the delivery.
    std::exception_ptr failure;
    try {
        answer = co_await SessionChatAPI::send(m_client, std::move(body), m_lifetime);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return false;
    const QString id = request.clientEventID;

    if (failure) {
        const QString description = conversationSendingDescribe(failure);
        // Matched by the exact text, so any other wording falls through to the ordinary failure.
        // The entry is finished and not failed, so it leaves nothing to try again.
        if (description == QLatin1String("Type a name after /rename")) {
            outbox().finishOutbox(id);
            dropOutboxBubble(id);
            setDeliveryFailure(description);
            co_return false;
        }
        // The message may have arrived, so the entry is not failed and no error is shown. The
        // check runs on as its own task and this call returns false. Posts made by a check are
        // excluded, or each would start another one.
        if (!request.verifying && (RequestProgress::isTimeout(failure) || shouldVerifyAfterSendFailure(failure))) {
            assign(m_deliveryNotice, std::optional<QString>(conversationSendingChecking), Field::deliveryNotice);
            assign(m_error, std::optional<QString>(), Field::error);
            startDeliveryVerification(request);
            Log::failure(QStringLiteral("chat send interrupted; verifying delivery for ") + id);
            co_return false;
        }
        // A failed check proves nothing. The entry and the notice stay as they are, and the loop
        // in `startDeliveryVerification` tries again or gives up.
        if (request.verifying) {
            Log::failure(QStringLiteral("chat delivery check failed: ") + description);
            co_return false;
        }
        const QString message = QStringLiteral("Not sent: ") + description;
        setDeliveryFailure(message);
        failOutbox(id, message, false);
        Log::failure(QStringLiteral("chat send failed: ") + description);
        co_return false;
    }

    const SessionConversationSendResponse& reply = answer.value;

    // Taken back while it was on its way.
    if (withdrawn().take(id)) {
        const SessionUndoCancelResult cancel = co_await cancelUndoMessage(id);
        if (!self) co_return false;
        // True after a cancel, or when typing had begun and the turn was then stopped; a failed
        // cancel leaves it false.
        bool result = false;
        if (cancel == SessionUndoCancelResult::cancelled) {
            result = true;
        } else if (cancel == SessionUndoCancelResult::alreadyTyping) {
            result = co_await stopTurn();
            if (!self) co_return false;
        }
        // The note has to name the message, so it is sent only if the server returned an event id
        // for it.
        if (result && reply.userEventID && !reply.userEventID->isEmpty()) startUndoNote(*reply.userEventID);
        outbox().finishOutbox(id);
        dropOutboxBubble(id);
        co_return result;
    }

    // The server answered with a notice in place of a message row. The session is compared here
    // because the check further down comes too late for this path.
    if (reply.ok && reply.notice && !reply.notice->isEmpty() && reply.names(m_target)) {
        outbox().finishOutbox(id);
        dropOutboxBubble(id);
        assign(m_deliveryNotice, reply.notice, Field::deliveryNotice);
        assign(m_deliveryNoticeIsRoutineConfirmation, false, Field::deliveryNoticeIsRoutineConfirmation);
        assign(m_error, std::optional<QString>(), Field::error);
        co_return true;
    }

    if (!reply.receipt) {
        const QString message = reply.error.value_or(QStringLiteral("The server did not return a message receipt."));
        setDeliveryFailure(message);
        failOutbox(id, message, false);
        co_return false;
    }
    const SessionConversationReceipt receipt = *reply.receipt;
    // Both the id and the session must match, or the receipt of one message could settle another.
    if (receipt.clientEventID != id || !reply.names(m_target)) {
        const QString message = QStringLiteral("Not sent: the answer did not match this message.");
        setDeliveryFailure(message);
        failOutbox(id, message, false);
        Log::failure(QStringLiteral("chat send answer did not match the request"));
        co_return false;
    }
    const bool outcomeUnknown = receipt.stage == QStringLiteral("outcome_unknown");
    const QString status = receipt.loweredStatus();
    // An unknown outcome overrides the status: "failed" with stage "outcome_unknown" is not
    // reported as rejected but goes on to the pending notice.
    if (!outcomeUnknown && status == QLatin1String("failed")) {
        const QString message = QStringLiteral("Message was not delivered: ")
                                + reply.error.value_or(receipt.error.value_or(QStringLiteral("The session rejected it.")));
        setDeliveryFailure(message);
        // Marked as claimed: the server knows this id and refused it. Trying again then needs a
        // new id, and a running delivery check stops.
        failOutbox(id, message, true);
        Log::failure(QStringLiteral("chat send rejected: ") + message);
        co_return false;
    }
    // An outbox entry may be let go only when the server names the message's event. Messages
    // without an entry, such as the undo notice, do not need one.
    if (inOutbox(id) && (!reply.userEventID || reply.userEventID->isEmpty())) {
        const QString message = receipt.error.value_or(reply.error.value_or(
            QStringLiteral("Tolvane could not confirm this message. Check the conversation before trying again.")));
        setDeliveryFailure(message);
        failOutbox(id, message, true);
        co_return false;
    }

    // The bubble goes before the acknowledged row is added below, so the message is not shown
    // twice.
    outbox().finishOutbox(id);
    dropOutboxBubble(id);
    // Confirmed needs a 2xx answer, an ok reply, a known outcome and a fitting status.
    // "delivered", "held" and "sending" are enough, but "accepted" counts only with stage
    // "terminal_written"; at any other stage the message is shown as pending.
    const bool confirmed = answer.status >= 200 && answer.status <= 299 && reply.ok && !outcomeUnknown
                           && (status == QLatin1String("delivered") || status == QLatin1String("held")
                               || status == QLatin1String("sending")
                               || (status == QLatin1String("accepted") && receipt.stage == QStringLiteral("terminal_written")));
    if (confirmed) {
        // A held message gets no notice of its own here.
        const std::optional<QString> notice =
            status == QLatin1String("held") ? std::nullopt : std::optional<QString>(receiptText(receipt));
        assign(m_deliveryNotice, notice, Field::deliveryNotice);
        assign(m_deliveryNoticeIsRoutineConfirmation, SessionReceiptPresentation::isRoutineConfirmation(receipt),
               Field::deliveryNoticeIsRoutineConfirmation);
    } else {
        assign(m_deliveryNotice, std::optional<QString>(conversationSendingPending), Field::deliveryNotice);
        assign(m_deliveryNoticeIsRoutineConfirmation, false, Field::deliveryNoticeIsRoutineConfirmation);
    }
    outbox().reconcile({receipt});
    if (confirmed) assign(m_acknowledgedRequestID, std::optional<QString>(id), Field::acknowledgedRequestID);
    else assign(m_uncertainRequestID, std::optional<QString>(id), Field::uncertainRequestID);
    // The local row made from this answer may lack a client event id; `undoSend` finds it through
    // this map.
    if (reply.userEventID && !reply.userEventID->isEmpty()) m_acknowledgedClientEventIDs.insert(*reply.userEventID, id);
    showAcknowledgedInput(reply, request.text, request.displayContent, request.attachments);
    reconcileReplayedReceipt();
    // Also true for an uncertain outcome: the entry is finished and posting again could repeat the
    // message. `m_uncertainRequestID` tells the two cases apart.
    co_return true;
}

// Sends the undo notice from a task of its own. It cannot be awaited in `post()`, because the
// `send()` that is running there still holds `m_isSending` and a nested one would be refused.
void SessionConversationStore::startUndoNote(const QString& userEventID)
{
    QPointer<SessionConversationStore> self(this);
    OwnedTask::start(this, QStringLiteral("undo note"), [self, userEventID](CancellationToken) -> QCoro::Task<void> {
        // Let the post that started the note finish first.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self) co_return;
        co_await self->send(SessionUndoSend::notice, std::nullopt, false, userEventID);
    });
}

// ---- Acknowledged input -------------------------------------------------------------------

void SessionConversationStore::showAcknowledgedInput(const SessionConversationSendResponse& response,
                                                     const QString& text,
                                                     const std::optional<QString>& displayContent,
                                                     const QList<SessionMessageAttachment>& attachments)
{
    // Shows the accepted message at once by making local rows from the answer, without waiting for
    // the stream.
    const QList<SessionConversationEvent> made =
        SessionSendReceiptEvents::make(response, text, displayContent, attachments, now());
    if (made.isEmpty()) return;
    QSet<QString> before;
    before.reserve(m_list.events.size());
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) before.insert(event.eventID);
    // The stream may have brought the server's own copies before the answer
    // (they link the message and its receipt): a local copy never replaces one.
    QList<SessionConversationEvent> rows;
    // If the answer yields rows m and r and the stream has already brought m, only r is added.
    for (const SessionConversationEvent& row : made)
        if (!before.contains(row.eventID)) rows.append(row);
    if (rows.isEmpty()) return;
    QList<SessionConversationEvent> merged = SessionConversationDisplay::merged(m_list.events, rows);
    // An unchanged list is not written again.
    if (merged != m_list.events) writeEvents(std::move(merged));
    // Remembered as local: `undoSend` uses this to look up the client event id, and the saved copy
    // is given the same set. The set is changed in place, hence the signal by hand.
    for (const SessionConversationEvent& row : rows) m_list.localReceiptEventIDs.insert(row.eventID);
    Q_EMIT changed(Field::localReceiptEventIDs);
}

// ---- Delivery check -----------------------------------------------------------------------

void SessionConversationStore::startDeliveryVerification(SessionConversationSendPost request)
{
    // Finds out what became of an interrupted send by posting the same message under the same id
    // until an answer settles it or the time is up. The work runs in a task, so `post()` returns
    // at once.
    QPointer<SessionConversationStore> self(this);
    const QPointer<Clock> clock = m_clock;
    request.verifying = true;
    request.retryOf.reset();
    request.undoOf.reset();
    // Seconds become whole milliseconds, so 1.5 gives 1500, and a negative interval counts as no
    // pause.
    const qint64 intervalMs = std::max<qint64>(0, qRound64(deliveryVerifyInterval * 1000));
    // Fixed once at the start, so the time that slow answers take comes out of the same budget.
    const QDateTime deadline = now().addMSecs(qRound64(deliveryVerifyBudget * 1000));
    OwnedTask::start(
        this, QStringLiteral("delivery check"),
        [self, clock, request, intervalMs, deadline](CancellationToken token) -> QCoro::Task<void> {
            while (self && self->now() < deadline) {
                try {
                    co_await liveClock(clock)->sleepFor(intervalMs, token);
                } catch (...) {
                    // A cancelled pause does not end the check; a gone store does.
                }
                // Both the pause and the post can outlive the store, so it is checked after each
                // of them.
                if (!self) co_return;
                const bool answered = co_await self->post(request);
                if (!self) co_return;
                // An answer alone does not end the check; the entry must have left the outbox too.
                if (answered && !self->inOutbox(request.clientEventID)) co_return;
                // The server claimed the message and refused it: its reason
                // stays (try again then posts a new id with "retryOf").
                if (!answered) {
                    const std::optional<SessionDraftSubmission> entry = self->outbox().entry(request.clientEventID);
                    if (entry && entry->isFailed() && entry->serverClaimed.value_or(false)) co_return;
                }
            }
            if (!self) co_return;
            // Time is up without proof either way. The entry is failed as not claimed, which
            // leaves Edit and Try again to the user.
            self->setDeliveryFailure(conversationSendingUnconfirmed);
            self->failOutbox(request.clientEventID, conversationSendingUnconfirmed, false);
            Log::failure(QStringLiteral("chat send unconfirmed after 60 s: ") + request.clientEventID);
        });
}

// ---- Outbox resume ------------------------------------------------------------------------

QCoro::Task<void> SessionConversationStore::resumeOutbox()
{
    // Picks up the entries left from an earlier run in two passes. The first shows a bubble for
    // each, failed ones with their reason; the second posts those that have not failed. All
    // messages are thus visible before the first request is awaited.
    QPointer<SessionConversationStore> self(this);
    for (const SessionDraftSubmission& entry : outbox().outbox()) {
        // An entry without sent text has nothing to show or to post, and both passes skip it.
        if (!entry.sentText) continue;
        std::optional<QString> failure;
        if (entry.isFailed()) failure = entry.failure.value_or(QStringLiteral("Not sent."));
        showOutboxBubble(entry.requestID, *entry.sentText, std::nullopt, entry.messageAttachments(), failure);
    }
    // A separate copy of the list, because `post()` finishes and fails entries while this loop is
    // still running.
    const QList<SessionDraftSubmission> pending = outbox().outbox();
    for (const SessionDraftSubmission& entry : pending) {
        if (!self) co_return;
        // A failed entry waits for the user. This includes one marked as an interrupted upload,
        // which must not go out without its attachments.
        if (entry.isFailed() || !entry.sentText) continue;
        SessionConversationSendPost request;
        request.clientEventID = entry.requestID;
        request.text = *entry.sentText;
        request.inputMode = entry.inputMode;
        request.attachmentIDs = entry.attachmentList();
        request.attachments = entry.messageAttachments();
        request.retryOf = entry.retryOf;
        // One after another, so the messages go out in their stored order. The result is not
        // needed, since `post()` records the outcome itself.
        co_await self->post(std::move(request));
    }
}

// ---- Sending after uploads ----------------------------------------------------------------

QCoro::Task<bool> SessionConversationStore::sendAfterUploads(QString text, SessionDraftSubmission submission,
                                                             bool queue,
                                                             QList<std::shared_ptr<AttachmentUpload>> uploads)
{
    // Shows a message while its attachments are still uploading and sends it once they are done. A
    // provisional entry is recorded first and kept marked as interrupted during the wait, then
    // replaced by the real one in `send()`.
    const void* key = this;
    // Only one message per store may wait for uploads; a second call returns false and changes
    // nothing.
    if (conversationSendingAwaitingUploads().contains(key)) co_return false;
    conversationSendingAwaitingUploads().insert(key);
    QPointer<SessionConversationStore> self(this);
    SessionAttachmentWorkspace* workspace = &outbox().attachments();
    const QString id = submission.requestID;
    const QString trimmed = text.trimmed();
    // Must run on every way out from here on. It captures values and not `this`, so it also works
    // after the store has been destroyed.
    const auto leave = [key, id] {
        OutgoingSendProgress::shared().finish(id);
        conversationSendingAwaitingUploads().remove(key);
    };

    if (!uploads.isEmpty()) {
        QList<SessionMessageAttachment> bubble;
        QStringList localIDs;
        for (const std::shared_ptr<AttachmentUpload>& upload : std::as_const(uploads)) {
            SessionMessageAttachment attachment;
            attachment.attachmentId = upload->id();
            attachment.name = upload->displayName();
            attachment.mime = upload->input().mime;
            attachment.size = upload->input().data.size();
            // Ties the bubble to the upload's progress; the failure path below uses the same id to
            // clear it.
            attachment.localPreviewID = upload->id();
            bubble.append(attachment);
            localIDs.append(upload->id());
        }
        showOutboxBubble(id, trimmed, std::nullopt, bubble, std::nullopt);
        try {
            // Recorded without attachments, since they have no server ids yet, and marked as
            // failed straight away. If the app ends during the upload, the next start shows a
            // message that can be edited and does not post it half finished.
            outbox().beginSend(submission, {}, trimmed, std::nullopt);
            outbox().markOutbox(id, conversationSendingInterrupted, false);
        } catch (...) {
            // The send after the wait records the entry again and reports there.
        }
        const QString machineName =
            m_services.machineName ? m_services.machineName(m_target.machine) : m_target.machine;
        OutgoingSendProgress::shared().begin(id, localIDs, machineName, now());
    }

    co_await workspace->waitForUploads(m_lifetime);
    if (!self) {
        leave();
        co_return false;
    }

    bool allUploaded = true;
    QList<SessionAttachment> uploaded;
    for (const std::shared_ptr<AttachmentUpload>& upload : std::as_const(uploads)) {
        // An upload counts only if it reached the uploaded state and has a result. One that was
        // removed or failed stops the whole message.
        if (upload->state().kind != AttachmentUpload::State::Kind::uploaded || !upload->uploaded()) allUploaded = false;
        else uploaded.append(*upload->uploaded());
    }
    if (workspace->hasUploadFailures() || !allUploaded) {
        setDeliveryFailure(QStringLiteral("Message not sent. An attachment was removed or failed; send it again."));
        // The bubble's row holds the preview ids, so progress is cleared before the bubble is
        // dropped.
        for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
            if (event.eventID != QStringLiteral("outbox-") + id) continue;
            for (const SessionMessageAttachment& attachment : event.attachments.value_or(QList<SessionMessageAttachment>{}))
                if (attachment.localPreviewID) AttachmentProgressCenter::shared().clear(*attachment.localPreviewID);
            break;
        }
        dropOutboxBubble(id);
        // Taking the entry out returns its text to the composer. If the provisional entry could
        // not be recorded, there is nothing to take out.
        if (const auto edited = outbox().editOutbox(id)) outbox().restoreToComposer(edited->text);
        leave();
        co_return false;
    }

    OutgoingSendProgress::shared().markDelivering(id);
    SessionDraftSubmission copy = submission;
    // The server's ids exist only now. `send()` demands that the named and the staged attachments
    // match exactly: a submission with x and an upload that became y has to name both.
    for (const SessionAttachment& attachment : std::as_const(uploaded)) copy.attachmentIDs.insert(attachment.attachmentId);
    if (!uploaded.isEmpty()) {
        QList<SessionMessageAttachment> bubble;
        for (const SessionAttachment& attachment : std::as_const(uploaded))
            bubble.append(workspace->messageAttachment(attachment));
        // Shown again under the same id, now with the uploaded attachments in place of the local
        // previews.
        showOutboxBubble(id, trimmed, std::nullopt, bubble, std::nullopt);
    }
    const bool result = co_await send(text, copy, queue, std::nullopt);
    if (self && !result) {
        // A send refused before it recorded the entry afresh (attachment check,
        // retired chat) must not leave the bubble saying "sending": fail the
        // entry so Edit and Try again work.
        const std::optional<SessionDraftSubmission> entry = outbox().entry(id);
        // The interrupted text is still there only if `send()` never reached `beginSend`.
        // Otherwise the entry has its own state from `post()`, which must not be overwritten.
        if (entry && entry->isFailed() && entry->failure == conversationSendingInterrupted)
            failOutbox(id, m_error.value_or(conversationSendingInterrupted), false);
    }
    // Needed even when the store has gone during the send, because the progress and the set of
    // waiting stores are shared.
    leave();
    co_return result;
}

} // namespace tolvane
