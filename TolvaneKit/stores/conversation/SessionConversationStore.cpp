#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/models/chat/SessionChatStopWindow.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"
#include "TolvaneKit/models/sessionactions/TriggerRequest.h"
#include "TolvaneKit/models/sessionactions/TriggerResponse.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/chat/SessionChatAPI.h"
#include "TolvaneKit/networking/dictation/DictationWordsAPI.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameSequence.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityStore.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"
#include "TolvaneKit/stores/instantload/ConversationCache.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimeZone>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <mutex>

namespace tolvane {

namespace {

std::mutex& conversationStoreDeviceLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<InstantLoadStore>& conversationStoreDeviceSlot()
{
    static std::shared_ptr<InstantLoadStore> slot;
    return slot;
}

QString conversationStoreISOTime(const QDateTime& when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString conversationStoreDescribe(std::exception_ptr error)
{
    return APIError::from(error).errorDescription();
}

bool conversationStoreIsCancelled(std::exception_ptr error)
{
    return APIError::from(error).kind() == APIError::Case::cancelled;
}

} // namespace

// ---- Type-wide ----------------------------------------------------------------

void SessionConversationStore::setDeviceCopy(std::shared_ptr<InstantLoadStore> store)
{
    std::lock_guard guard(conversationStoreDeviceLock());
    conversationStoreDeviceSlot() = std::move(store);
}

std::shared_ptr<InstantLoadStore> SessionConversationStore::deviceCopy()
{
    std::lock_guard guard(conversationStoreDeviceLock());
    return conversationStoreDeviceSlot();
}

QDateTime SessionConversationStore::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// ---- Creation -------------------------------------------------------------------

SessionConversationStore::SessionConversationStore(APIClient client, SessionConversationTarget target,
                                                   Services services, QObject* parent)
    : QObject(parent),
      m_client(std::move(client)),
      m_target(std::move(target)),
      m_services(std::move(services)),
      m_clock(m_services.clock ? m_services.clock : Clock::system())
{
    m_createdAt = now();
    m_activityReceivedAt = distantPast();
}

SessionConversationWorkspaceRegistry::StoreFactory SessionConversationStore::factory(Services services)
{
    return [services](const APIClient& client, const SessionConversationTarget& target)
               -> std::shared_ptr<ConversationWorkspaceStore> {
        Services forStore = services;
        forStore.outbox.reset(); // each session has its own outbox
        return std::make_shared<SessionConversationStore>(client, target, forStore);
    };
}

SessionConversationStore::~SessionConversationStore()
{
    m_lifetime.cancel();
    resetHeldStreamState();
    if (m_streamTask) m_streamTask->cancel();
    if (m_activityTask) m_activityTask->cancel();
    if (m_savedCopyRestoreTask) m_savedCopyRestoreTask->cancel();
    if (m_openStream) m_openStream->cancel();
    if (const std::shared_ptr<Waker> waker = std::exchange(m_restoreEnded, {})) waker->wake();
}

QDateTime SessionConversationStore::now() const
{
    return m_clock->now();
}

qint64 SessionConversationStore::uptime() const
{
    return m_clock->uptimeMs();
}

SessionConversationOutbox& SessionConversationStore::outbox()
{
    if (!m_services.outbox) m_services.outbox = SessionConversationOutbox::retained(m_target);
    return *m_services.outbox;
}

// ---- Events and their metadata ------------------------------------------------------

SessionUndoSendProjection SessionConversationStore::undoSendProjection() const
{
    if (m_projectionPlain) return SessionUndoSendProjection::plain(m_list.events);
    return m_projection;
}

void SessionConversationStore::setProjection(SessionUndoSendProjection projection)
{
    // A plain projection is the list itself: it is not kept twice, so that
    // the list stays unshared and patching its tail costs only the patch.
    const bool plain = projection.unsentEventIDs.isEmpty() && !projection.resumeEventID
                       && projection.events.size() == m_list.events.size() && projection.events == m_list.events;
    m_projectionPlain = plain;
    m_projection = plain ? SessionUndoSendProjection::empty() : std::move(projection);
    Q_EMIT changed(Field::undoSendProjection);
}

void SessionConversationStore::syncResumeEventID()
{
    const std::optional<QString> resume = m_projectionPlain ? std::nullopt : m_projection.resumeEventID;
    assign(m_resumeEventID, resume, Field::resumeEventID);
}

void SessionConversationStore::afterEventsWrite(bool listChanged, bool grew)
{
    ++m_contentRevision;
    Q_EMIT changed(Field::contentRevision);
    if (listChanged) Q_EMIT changed(Field::events);
    if (grew) {
        m_liveStrip.lastEventAt = now();
        Q_EMIT changed(Field::liveStrip);
    }
    const ConversationEventMetadata& meta = m_list.metadata;
    if (m_fastPathCommitRevision == m_contentRevision) {
        if (m_prebuiltUndoRevision != m_contentRevision) {
            if (meta.hasUndoNotice) setProjection(SessionUndoSend::project(m_list.events, now(), true));
            else {
                m_projectionPlain = true;
                m_projection = SessionUndoSendProjection::empty();
                Q_EMIT changed(Field::undoSendProjection);
            }
        }
    } else {
        ++m_prefixMutationGeneration;
        m_list.metadata = ConversationEventMetadata::build(m_list.events);
        if (m_list.metadata.hasUndoNotice || !m_list.metadata.eventsAreOrdered) {
            setProjection(SessionUndoSend::project(m_list.events, now(), m_list.metadata.eventsAreOrdered));
        } else {
            m_projectionPlain = true;
            m_projection = SessionUndoSendProjection::empty();
            Q_EMIT changed(Field::undoSendProjection);
        }
    }
    syncResumeEventID();
}

void SessionConversationStore::writeEvents(QList<SessionConversationEvent> events)
{
    const bool listChanged = events != m_list.events;
    const bool grew = events.size() > m_list.events.size();
    m_list.events = std::move(events);
    afterEventsWrite(listChanged, grew);
}

void SessionConversationStore::applyPreparedHistory(const SessionConversationPreparedHistory& prepared)
{
    const qint64 r = m_contentRevision;
    m_list.metadata = prepared.metadata;
    ++m_prefixMutationGeneration;
    PrebuiltLookup lookup;
    lookup.revision = r + 1;
    lookup.count = prepared.events.size();
    if (!prepared.events.isEmpty() && !prepared.events.last().eventID.isEmpty())
        lookup.lastID = prepared.events.last().eventID;
    lookup.index = prepared.lookupIndex;
    m_prebuiltLookup = std::move(lookup);
    m_prebuiltUndoRevision = r + 1;
    m_fastPathCommitRevision = r + 1;
    const bool listChanged = prepared.events != m_list.events;
    const bool grew = prepared.events.size() > m_list.events.size();
    m_list.events = prepared.events;
    if (prepared.metadata.hasUndoNotice || !prepared.metadata.eventsAreOrdered) setProjection(prepared.undoSendProjection);
    else {
        m_projectionPlain = true;
        m_projection = SessionUndoSendProjection::empty();
        Q_EMIT changed(Field::undoSendProjection);
    }
    afterEventsWrite(listChanged, grew);
}

std::optional<SessionConversationLookupIndex> SessionConversationStore::matchingPrebuiltLookupIndex() const
{
    if (!m_prebuiltLookup) return std::nullopt;
    if (m_prebuiltLookup->revision != m_contentRevision) return std::nullopt;
    if (m_prebuiltLookup->count != m_list.events.size()) return std::nullopt;
    std::optional<QString> lastID;
    if (!m_list.events.isEmpty() && !m_list.events.last().eventID.isEmpty()) lastID = m_list.events.last().eventID;
    if (m_prebuiltLookup->lastID != lastID) return std::nullopt;
    return m_prebuiltLookup->index;
}

bool SessionConversationStore::holdsServerRows() const
{
    for (const SessionConversationEvent& event : m_list.events) {
        if (!m_list.localReceiptEventIDs.contains(event.eventID)) return true;
    }
    return false;
}

void SessionConversationStore::installPrepared(const SessionConversationPreparedHistory& prepared)
{
    QList<SessionConversationEvent> local;
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (m_list.localReceiptEventIDs.contains(event.eventID)) local.append(event);
    }
    assign(m_countsArrivals, false, Field::countsArrivals);
    if (!local.isEmpty()) writeEvents(SessionConversationDisplay::merged(prepared.events, local));
    else applyPreparedHistory(prepared);
    assign(m_countsArrivals, true, Field::countsArrivals);
}

// ---- Merge ----------------------------------------------------------------------------

void SessionConversationStore::merge(const QList<SessionConversationEvent>& batch)
{
    if (batch.isEmpty()) return;
    const QSet<QString> outboxIDs = outbox().requestIDs();
    const ConversationMergeOutcome outcome = ConversationMerge::merge(
        m_list, batch, outboxIDs, m_hasOlderOnServer, m_countsArrivals && m_hasLoadedHistory);
    if (outcome.pendingChanged) Q_EMIT changed(Field::pendingRevisions);
    if (outcome.path != ConversationMergeOutcome::Path::nothing) {
        if (outcome.localIDsChanged) Q_EMIT changed(Field::localReceiptEventIDs);
        if (outcome.arrivals > 0) {
            m_arrivalCount += outcome.arrivals;
            Q_EMIT changed(Field::arrivalCount);
        }
        if (outcome.wroteEvents) {
            // The merge brought the metadata up to date itself.
            m_fastPathCommitRevision = m_contentRevision + 1;
            if (outcome.prefixChanged) ++m_prefixMutationGeneration;
            afterEventsWrite(true, outcome.grew);
        }
        reconcileIncoming(outcome.accepted);
    }
    for (const auto& failed : outcome.failedOutbox) failOutbox(failed.first, failed.second, true);
}

void SessionConversationStore::applyPendingRevisions()
{
    const QList<SessionConversationEvent> ready = ConversationMerge::takeReadyRevisions(m_list, m_hasOlderOnServer);
    if (ready.isEmpty()) return;
    Q_EMIT changed(Field::pendingRevisions);
    merge(ready);
}

void SessionConversationStore::reconcileIncoming(const QList<SessionConversationEvent>& accepted)
{
    QSet<QString> delivered;
    QList<SessionConversationReceipt> receipts;
    for (const SessionConversationEvent& event : accepted) {
        if (event.type == QLatin1String("user.message") && event.clientEventID) delivered.insert(*event.clientEventID);
        else if (event.type == QLatin1String("input.receipt") && event.receipt) receipts.append(*event.receipt);
    }
    if (!delivered.isEmpty()) {
        for (const SessionDraftSubmission& entry : outbox().outbox()) {
            if (!delivered.contains(entry.requestID)) continue;
            outbox().finishOutbox(entry.requestID);
            dropOutboxBubble(entry.requestID);
        }
    }
    outbox().reconcile(receipts);
    reconcileReplayedReceipt();
}

std::optional<QString> SessionConversationStore::streamReadCursor() const
{
    if (m_held.hasHeldFrames && m_held.cursor) return m_held.cursor;
    return m_cursor;
}

// ---- Local rows -------------------------------------------------------------------------

void SessionConversationStore::showOutboxBubble(const QString& clientEventID, const QString& text,
                                                const std::optional<QString>& displayContent,
                                                const QList<SessionMessageAttachment>& attachments,
                                                const std::optional<QString>& failure)
{
    const QString messageID = QStringLiteral("outbox-") + clientEventID;
    const QString receiptID = messageID + QStringLiteral("-receipt");
    const QString nowText = conversationStoreISOTime(now());
    const SessionConversationEvent* found = nullptr;
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (event.eventID == messageID) {
            found = &event;
            break;
        }
    }
    SessionConversationEvent message;
    if (found && attachments.isEmpty()) {
        message = *found;
    } else {
        message.eventID = messageID;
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
    receiptRow.at = message.at;
    receiptRow.type = QStringLiteral("input.receipt");
    receiptRow.source = QStringLiteral("protocol");
    receiptRow.content = failure;
    SessionConversationReceipt receipt;
    receipt.clientEventID = clientEventID;
    receipt.status = failure ? QStringLiteral("not_sent") : QStringLiteral("sending");
    receipt.stage = QStringLiteral("outbox");
    receipt.error = failure;
    receiptRow.receipt = receipt;
    receiptRow.clientEventID = clientEventID;
    receiptRow.userEventID = messageID;

    QList<SessionConversationEvent> next;
    next.reserve(m_list.events.size() + 2);
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (event.eventID != messageID && event.eventID != receiptID) next.append(event);
    }
    next.append(message);
    next.append(receiptRow);
    writeEvents(std::move(next));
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
    if (!present) return;
    QList<SessionConversationEvent> next;
    next.reserve(m_list.events.size());
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (event.eventID != messageID && event.eventID != receiptID) next.append(event);
    }
    writeEvents(std::move(next));
    m_list.localReceiptEventIDs.remove(messageID);
    m_list.localReceiptEventIDs.remove(receiptID);
    Q_EMIT changed(Field::localReceiptEventIDs);
}

void SessionConversationStore::failOutbox(const QString& clientEventID, const QString& failure, bool serverClaimed)
{
    const std::optional<SessionDraftSubmission> entry = outbox().entry(clientEventID);
    if (!entry) return;
    outbox().markOutbox(clientEventID, failure, serverClaimed);
    showOutboxBubble(clientEventID, entry->sentText.value_or(QString()), std::nullopt, entry->messageAttachments(),
                     failure);
}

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
    const std::optional<QString> id = m_acknowledgedRequestID ? m_acknowledgedRequestID : m_uncertainRequestID;
    if (!id) return;
    const SessionConversationReceipt* settled = nullptr;
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (event.type != QLatin1String("input.receipt") || !event.receipt) continue;
        const SessionConversationReceipt& receipt = *event.receipt;
        if (receipt.clientEventID != *id) continue;
        if (receipt.stage == QStringLiteral("outcome_unknown")) continue;
        const QString status = receipt.loweredStatus();
        if (status == QLatin1String("delivered")
            || (status == QLatin1String("accepted") && receipt.stage == QStringLiteral("terminal_written"))) {
            settled = &receipt;
            break;
        }
    }
    if (!settled) return;
    if (m_uncertainRequestID) {
        assign(m_deliveryNotice, std::optional<QString>(receiptText(*settled) + QStringLiteral(" Do not resend it.")),
               Field::deliveryNotice);
        assign(m_deliveryNoticeIsRoutineConfirmation, SessionReceiptPresentation::isRoutineConfirmation(*settled),
               Field::deliveryNoticeIsRoutineConfirmation);
        assign(m_error, std::optional<QString>(), Field::error);
    } else {
        assign(m_deliveryNotice, std::optional<QString>(), Field::deliveryNotice);
    }
    assign(m_acknowledgedRequestID, std::optional<QString>(), Field::acknowledgedRequestID);
    assign(m_uncertainRequestID, std::optional<QString>(), Field::uncertainRequestID);
}

// ---- Page and frame outputs -------------------------------------------------------------------

void SessionConversationStore::writePageOutput(const std::optional<SessionLiveOutput>& output,
                                               const std::optional<SessionOwnerWarning>& warning)
{
    assign(m_liveOutput, output, Field::liveOutput);
    assign(m_ownerWarning, warning, Field::ownerWarning);
}

void SessionConversationStore::writePollResult(bool moreHistory, const std::optional<SessionLiveOutput>& output,
                                               const std::optional<SessionOwnerWarning>& warning)
{
    assign(m_hasMoreHistory, moreHistory, Field::hasMoreHistory);
    writePageOutput(output, warning);
    assign(m_error, std::optional<QString>(), Field::error);
}

// ---- Typing hold ------------------------------------------------------------------------------

void SessionConversationStore::takeFrameIntoHold(QList<SessionConversationEvent>& batch,
                                                 const std::optional<QString>& next, bool hasMore,
                                                 const std::optional<SessionLiveOutput>& output,
                                                 const std::optional<SessionOwnerWarning>& warning)
{
    const std::optional<QString> base = m_held.cursor ? m_held.cursor : m_cursor;
    if (!batch.isEmpty()) {
        m_held.events.append(batch);
        batch.clear();
    }
    if (next && hasMore) {
        m_held.moreHistory = !base || *base != *next;
        m_held.cursor = next;
    } else {
        m_held.moreHistory = false;
        m_held.cursor = next ? next : base;
    }
    m_held.liveOutput = output;
    m_held.ownerWarning = warning;
}

bool SessionConversationStore::holdStreamCursorIfTyping(QList<SessionConversationEvent>& batch,
                                                        const std::optional<QString>& next, bool hasMore,
                                                        const std::optional<SessionLiveOutput>& output,
                                                        const std::optional<SessionOwnerWarning>& warning)
{
    WorkingAnimationGate* gate = m_services.gate;
    const bool typing = gate && gate->isTyping();
    if (!typing) {
        if (!m_held.hasHeldFrames) return false;
        takeFrameIntoHold(batch, next, hasMore, output, warning);
        flushHeldStreamFrames(true);
        return true;
    }
    if (m_held.hasHeldFrames) {
        takeFrameIntoHold(batch, next, hasMore, output, warning);
        if (m_held.burstDeadline && uptime() >= *m_held.burstDeadline) flushHeldStreamFrames(true);
        return true;
    }
    const bool wouldChange = !batch.isEmpty() || (next && (!m_cursor || *m_cursor != *next))
                             || ConversationMerge::announcesMore(next, hasMore, m_cursor) != m_hasMoreHistory
                             || output != m_liveOutput || warning != m_ownerWarning || m_error.has_value();
    if (!wouldChange) return false;

    const QUuid burst = QUuid::createUuid();
    m_held.burstID = burst;
    m_held.burstDeadline = uptime() + maximumTypingStreamDeferralMs;
    m_held.hasHeldFrames = true;
    takeFrameIntoHold(batch, next, hasMore, output, warning);

    QPointer<SessionConversationStore> self(this);
    const auto applyBurst = [self, burst] {
        if (self && self->m_held.hasHeldFrames && self->m_held.burstID == burst) self->flushHeldStreamFrames(true);
    };
    Clock* clock = m_clock;
    CancellationToken deadline;
    m_held.deadlineTask = deadline;
    OwnedTask::start(
        this, QStringLiteral("typing hold deadline"),
        [applyBurst, clock](CancellationToken token) -> QCoro::Task<void> {
            co_await clock->sleepFor(maximumTypingStreamDeferralMs, token);
            if (token.isCancelled()) co_return;
            applyBurst();
        },
        deadline);
    // The burst may have been applied while the deadline task started.
    if (m_held.hasHeldFrames && m_held.burstID == burst) m_held.gateObserverID = gate->addTypingEndObserver(applyBurst);
    return true;
}

TypingHeldStreamState SessionConversationStore::resetHeldStreamState()
{
    TypingHeldStreamState old = std::exchange(m_held, TypingHeldStreamState{});
    if (old.deadlineTask) old.deadlineTask->cancel();
    if (old.gateObserverID && m_services.gate) m_services.gate->removeTypingEndObserver(*old.gateObserverID);
    return old;
}

void SessionConversationStore::flushHeldStreamFrames(bool saveCopyOnCommit)
{
    if (!m_held.hasHeldFrames) return;
    const TypingHeldStreamState held = resetHeldStreamState();
    if (!held.events.isEmpty()) merge(held.events);
    writePollResult(held.moreHistory, held.liveOutput, held.ownerWarning);
    assign(m_cursor, held.cursor ? held.cursor : m_cursor, Field::cursor);
    if (saveCopyOnCommit) saveCopyIfNeededInBackground();
}

// ---- Live stream ---------------------------------------------------------------------------------

bool SessionConversationStore::handleStreamFrame(const SessionConversationStreamFrame& frame,
                                                 QList<SessionConversationEvent>& batch)
{
    if (const auto* event = std::get_if<SessionConversationEvent>(&frame)) {
        batch.append(*event);
        return true;
    }
    const auto& cursorFrame = std::get<SessionConversationCursorFrame>(frame);
    if (cursorFrame.reset) {
        batch.clear();
        resetHeldStreamState();
        assign(m_replaceOnNextRead, true, Field::replaceOnNextRead);
        assign(m_needsResync, true, Field::needsResync);
        return false;
    }
    if (holdStreamCursorIfTyping(batch, cursorFrame.next, cursorFrame.hasMore, cursorFrame.liveOutput,
                                 cursorFrame.ownerWarning))
        return true;
    if (!batch.isEmpty()) {
        const QList<SessionConversationEvent> events = std::exchange(batch, {});
        merge(events);
    }
    const bool more = ConversationMerge::announcesMore(cursorFrame.next, cursorFrame.hasMore, m_cursor);
    writePollResult(more, cursorFrame.liveOutput, cursorFrame.ownerWarning);
    if (cursorFrame.next) assign(m_cursor, cursorFrame.next, Field::cursor);
    saveCopy(false, true);
    return true;
}

QCoro::Task<void> SessionConversationStore::receiveStream(QUuid generation,
                                                          std::unique_ptr<SessionConversationFrameSequence> frames)
{
    if (m_lifetime.isCancelled() || m_streamGeneration != generation) co_return;
    QPointer<SessionConversationStore> self(this);
    assign(m_isStreaming, true, Field::isStreaming);
    if (!frames) {
        SessionConversationFrameStream stream(m_client);
        stream.setWarmStreamBatch([](const QList<SessionConversationEvent>& batch, const QString& machine) {
            SessionConversationPrewarm::warmStreamBatch(batch, machine);
        });
        frames = stream.frames(m_target, streamReadCursor());
    }
    m_openStream = frames.get();
    QList<SessionConversationEvent> batch;
    std::exception_ptr failure;
    try {
        while (true) {
            std::optional<SessionConversationStreamFrame> frame = co_await frames->next();
            if (!self || self->m_lifetime.isCancelled() || self->m_streamGeneration != generation) break;
            if (!frame) break;
            if (!self->handleStreamFrame(*frame, batch)) break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (m_openStream == frames.get()) m_openStream = nullptr;
    if (m_streamGeneration != generation) co_return;
    if (failure && !m_lifetime.isCancelled() && !conversationStoreIsCancelled(failure)) {
        assign(m_needsResync, true, Field::needsResync);
        Log::failure(QStringLiteral("conversation stream failed: ") + conversationStoreDescribe(failure));
    }
    assign(m_isStreaming, false, Field::isStreaming);
}

qint64 SessionConversationStore::passPauseMs() const
{
    const qint64 base = m_target.cli == QLatin1String("opencode") ? 500 : 750;
    return std::max(base, m_repeatedFailureBackoffMs);
}

void SessionConversationStore::noteReadOutcome()
{
    // A read that keeps failing with the same text (a page the server will
    // always refuse, say) waits longer each time instead of hammering it.
    if (!m_error) {
        m_repeatedFailureText.reset();
        m_repeatedFailureBackoffMs = 0;
        return;
    }
    if (m_repeatedFailureText == m_error) {
        m_repeatedFailureBackoffMs = m_repeatedFailureBackoffMs == 0
                                         ? repeatedFailureFirstMs
                                         : std::min(m_repeatedFailureBackoffMs * 2, repeatedFailureMaxMs);
    } else {
        m_repeatedFailureText = m_error;
        m_repeatedFailureBackoffMs = 0;
    }
}

void SessionConversationStore::runStreamTask(QUuid generation)
{
    QPointer<SessionConversationStore> self(this);
    Clock* clock = m_clock;
    CancellationToken task;
    m_streamTask = task;
    OwnedTask::start(
        this, QStringLiteral("conversation stream"),
        [self, generation, clock](CancellationToken token) -> QCoro::Task<void> {
            const auto current = [&] {
                return self && !token.isCancelled() && self->m_streamGeneration == generation;
            };
            if (!self) co_return;
            self->beginSavedCopyRestore();
            if (self->m_savedCopyRestoreTask && self->m_restoreEnded) {
                const std::shared_ptr<Waker> waker = self->m_restoreEnded;
                co_await waker->wait();
            }
            if (current() && !self->m_outboxResumed) {
                self->assign(self->m_outboxResumed, true, Field::outboxResumed);
                OwnedTask::start(self, QStringLiteral("outbox resume"), [self](CancellationToken) -> QCoro::Task<void> {
                    if (self) co_await self->resumeOutbox();
                });
            }
            bool open = current();
            if (open && self->m_target.machine == QLatin1String("server") && self->m_target.cli == QLatin1String("opencode")
                && !self->m_hasRequestedOpenCodeResume) {
                self->assign(self->m_hasRequestedOpenCodeResume, true, Field::hasRequestedOpenCodeResume);
                const bool resumed = co_await self->requestOpenCodeResume(generation);
                open = resumed;
            }
            while (open && current()) {
                const bool follow = self->m_hasLoadedHistory && !self->m_hasMoreHistory && !self->m_error
                                    && !self->m_needsResync && !self->m_loadProgress.failureMessage;
                if (follow) co_await self->receiveStream(generation);
                else {
                    co_await self->refresh();
                    if (self) self->noteReadOutcome();
                }
                if (!current()) break;
                if (self->m_hasMoreHistory && !self->m_isLoading) {
                    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                    continue;
                }
                try {
                    co_await clock->sleepFor(self->passPauseMs(), token);
                } catch (const CancelledError&) {
                    break;
                }
            }
            if (self && self->m_streamGeneration == generation && self->m_streamTask) self->m_streamTask.reset();
        },
        task);
}

QCoro::Task<bool> SessionConversationStore::requestOpenCodeResume(QUuid generation)
{
    QPointer<SessionConversationStore> self(this);
    TriggerRequest request;
    request.machine = MachineID(QStringLiteral("server"));
    request.action = TriggerRequest::Action::resume;
    request.cli = CLIKind(QStringLiteral("opencode"));
    request.id = m_target.id;
    request.surface = TriggerRequest::Surface::app;
    const QString sessionID = m_target.id;
    std::exception_ptr failure;
    try {
        const TriggerResponse answer =
            co_await m_client.post<TriggerResponse>(Endpoint::homeTrigger(), request.toJsonBytes(), m_lifetime);
        const bool confirmed = answer.ok == true && answer.liveRuntime == true && answer.id == sessionID
                               && answer.machine == QStringLiteral("server") && answer.cli == QStringLiteral("opencode");
        if (confirmed) co_return true;
        if (answer.ok == true)
            throw APIError::transport(QStringLiteral("Resume refused: owner did not confirm fresh live runtime for session ")
                                      + sessionID + QLatin1Char('.'));
        throw APIError::transport(answer.error.value_or(answer.message.value_or(QStringLiteral("trigger refused"))));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_lifetime.isCancelled() || self->m_streamGeneration != generation) co_return false;
    const QString text = conversationStoreDescribe(failure);
    assign(m_error, std::optional<QString>(QStringLiteral("Could not open this OpenCode session: ") + text), Field::error);
    if (m_activityTask) m_activityTask->cancel();
    Log::failure(QStringLiteral("OpenCode resume failed: ") + text);
    co_return false;
}

// ---- History reads -------------------------------------------------------------------------------

bool SessionConversationStore::readIsCurrent(const QUuid& generation, const QUuid& requestID) const
{
    return !m_lifetime.isCancelled() && m_streamGeneration == generation && m_loadingID == requestID;
}

void SessionConversationStore::endRead(const QUuid& requestID)
{
    if (m_loadingID != requestID) return;
    assign(m_loadingID, std::optional<QUuid>(), Field::loadingID);
    assign(m_isLoading, false, Field::isLoading);
    if (m_loadProgress.isRunning()) {
        RequestProgress progress = m_loadProgress;
        progress.reset();
        assign(m_loadProgress, progress, Field::loadProgress);
    }
}

void SessionConversationStore::failRead(std::exception_ptr error)
{
    assign(m_hasMoreHistory, false, Field::hasMoreHistory);
    assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
    const QString description = conversationStoreDescribe(error);
    QString text;
    if (RequestProgress::isTimeout(error)) {
        const QString subject = m_services.machineName ? m_services.machineName(m_target.machine)
                                                       : MachineDisplayStore::defaultName(m_target.machine);
        text = RequestProgress::timeoutMessage(subject, double(loadBudgetSeconds));
    } else {
        text = QStringLiteral("Conversation unavailable: ") + description;
    }
    assign(m_error, std::optional<QString>(text), Field::error);
    RequestProgress progress = m_loadProgress;
    progress.fail(text);
    assign(m_loadProgress, progress, Field::loadProgress);
    Log::failure(QStringLiteral("chat refresh failed: ") + description);
}

QCoro::Task<void> SessionConversationStore::refresh()
{
    if (m_isLoading || m_lifetime.isCancelled()) co_return;
    QPointer<SessionConversationStore> self(this);
    flushHeldStreamFrames(true);
    const QUuid generation = m_streamGeneration;
    const QUuid requestID = QUuid::createUuid();
    assign(m_loadingID, std::optional<QUuid>(requestID), Field::loadingID);
    assign(m_isLoading, true, Field::isLoading);
    if (!m_hasLoadedHistory || m_list.events.isEmpty()) {
        RequestProgress progress = m_loadProgress;
        progress.start(double(loadBudgetSeconds), uptime());
        assign(m_loadProgress, progress, Field::loadProgress);
    }
    const bool newestFirst = !(m_triedNewestFirst || m_cursor || m_hasLoadedHistory);
    const SessionConversationTarget target = m_target;
    const CancellationToken lifetime = m_lifetime;
    std::exception_ptr failure;
    try {
        SessionConversationPage page;
        if (newestFirst) page = co_await SessionChatAPI::newestEvents(m_client, target, std::nullopt, lifetime);
        else page = co_await SessionChatAPI::events(m_client, target, m_cursor, lifetime);
        if (!self) co_return;
        if (!readIsCurrent(generation, requestID)) co_return endRead(requestID);

        if (newestFirst) {
            assign(m_triedNewestFirst, true, Field::triedNewestFirst);
            if (page.latestEventId) {
                const bool committed = co_await commitNewestFirstPage(page.events, generation, requestID);
                if (!self) co_return;
                if (!committed) co_return endRead(requestID);
                Log::failure(QStringLiteral("instant load: latest message from the network after %1 ms")
                                 .arg(double(m_createdAt.msecsTo(now())), 0, 'f', 0));
                writePageOutput(page.liveOutput, page.ownerWarning);
                assign(m_hasLoadedHistory, true, Field::hasLoadedHistory);
                assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
                assign(m_hasMoreHistory, false, Field::hasMoreHistory);
                assign(m_hasOlderOnServer, page.announcesOlder(), Field::hasOlderOnServer);
                assign(m_olderCursor, page.nextBefore, Field::olderCursor);
                assign(m_cursor, page.latestEventId, Field::cursor);
                assign(m_error, std::optional<QString>(), Field::error);
                assign(m_needsResync, false, Field::needsResync);
                RequestProgress progress = m_loadProgress;
                progress.succeed();
                assign(m_loadProgress, progress, Field::loadProgress);
                co_await saveCopyAsync(true);
                if (!self) co_return;
                co_return endRead(requestID);
            }
        }

        const bool wasFirst = m_firstReadAfterSavedCopy;
        assign(m_firstReadAfterSavedCopy, false, Field::firstReadAfterSavedCopy);
        const bool replace = m_replaceOnNextRead || page.resetCursor.value_or(false) || (wasFirst && page.hasMore);
        assign(m_replaceOnNextRead, false, Field::replaceOnNextRead);
        if (replace) {
            const bool replaced = co_await replaceWithNewest(generation, requestID);
            if (!self) co_return;
            if (!replaced || !readIsCurrent(generation, requestID)) co_return endRead(requestID);
            assign(m_hasLoadedHistory, true, Field::hasLoadedHistory);
            assign(m_error, std::optional<QString>(), Field::error);
            assign(m_needsResync, false, Field::needsResync);
            RequestProgress progress = m_loadProgress;
            progress.succeed();
            assign(m_loadProgress, progress, Field::loadProgress);
            co_await saveCopyAsync(true);
            if (!self) co_return;
            co_return endRead(requestID);
        }

        if (!page.events.isEmpty()) {
            co_await SessionConversationPrewarm::warmIncomingRenderCache(page.events, target.machine);
            if (!self) co_return;
            if (!readIsCurrent(generation, requestID)) co_return endRead(requestID);
        }
        merge(page.events);
        writePageOutput(page.liveOutput, page.ownerWarning);
        assign(m_hasLoadedHistory, true, Field::hasLoadedHistory);
        const bool more = page.announcesMoreAfter(m_cursor);
        assign(m_hasMoreHistory, more, Field::hasMoreHistory);
        if (!more) assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
        if (page.nextCursor) assign(m_cursor, page.nextCursor, Field::cursor);
        assign(m_error, std::optional<QString>(), Field::error);
        assign(m_needsResync, false, Field::needsResync);
        RequestProgress progress = m_loadProgress;
        progress.succeed();
        assign(m_loadProgress, progress, Field::loadProgress);
        saveCopy(false, true);
        co_return endRead(requestID);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (!lifetime.isCancelled() && !conversationStoreIsCancelled(failure) && readIsCurrent(generation, requestID))
        failRead(failure);
    endRead(requestID);
}

QCoro::Task<bool> SessionConversationStore::commitNewestFirstPage(QList<SessionConversationEvent> events,
                                                                  QUuid generation, QUuid requestID)
{
    if (holdsServerRows()) {
        merge(events);
        co_return true;
    }
    QPointer<SessionConversationStore> self(this);
    bool pendingChanged = false;
    QList<SessionConversationEvent> folded =
        ConversationMerge::foldRevisions(events, m_list, m_hasOlderOnServer, &pendingChanged);
    if (pendingChanged) Q_EMIT changed(Field::pendingRevisions);
    const SessionConversationPreparedHistory prepared = co_await SessionConversationPrewarm::prepare(
        std::move(folded), m_target.machine, SessionConversationPrewarm::renderLimit, now());
    if (!self || !readIsCurrent(generation, requestID)) co_return false;
    if (holdsServerRows()) {
        merge(events);
        co_return true;
    }
    installPrepared(prepared);
    co_return true;
}

QCoro::Task<bool> SessionConversationStore::replaceWithNewest(QUuid generation, QUuid requestID)
{
    QPointer<SessionConversationStore> self(this);
    const SessionConversationPage page = co_await olderPage(std::nullopt);
    if (!self || !readIsCurrent(generation, requestID)) co_return false;
    bool pendingChanged = false;
    QList<SessionConversationEvent> folded =
        ConversationMerge::foldRevisions(page.events, m_list, m_hasOlderOnServer, &pendingChanged);
    if (pendingChanged) Q_EMIT changed(Field::pendingRevisions);
    const SessionConversationPreparedHistory prepared = co_await SessionConversationPrewarm::prepare(
        std::move(folded), m_target.machine, SessionConversationPrewarm::renderLimit, now());
    if (!self || !readIsCurrent(generation, requestID)) co_return false;
    installPrepared(prepared);
    assign(m_hasOlderOnServer, page.announcesOlder(), Field::hasOlderOnServer);
    assign(m_olderCursor, page.nextBefore, Field::olderCursor);
    assign(m_cursor, page.cursorAfterReplacement(m_cursor), Field::cursor);
    assign(m_hasMoreHistory, false, Field::hasMoreHistory);
    assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
    writePageOutput(page.liveOutput, page.ownerWarning);
    co_return true;
}

QCoro::Task<SessionConversationPage> SessionConversationStore::olderPage(std::optional<QString> before)
{
    SessionConversationPage page = co_await SessionChatAPI::newestEvents(m_client, m_target, before, m_lifetime);
    co_return page;
}

QCoro::Task<bool> SessionConversationStore::loadOlder()
{
    if (!m_hasOlderOnServer || !m_olderCursor || m_isLoadingOlder) co_return false;
    QPointer<SessionConversationStore> self(this);
    assign(m_isLoadingOlder, true, Field::isLoadingOlder);
    assign(m_olderFailure, std::optional<QString>(), Field::olderFailure);
    const QString machine = m_target.machine;
    std::exception_ptr failure;
    try {
        SessionConversationPage page = co_await olderPage(m_olderCursor);
        if (!self) co_return false;
        if (page.resetBefore.value_or(false)) {
            assign(m_historyNotice,
                   std::optional<QString>(QStringLiteral("Earlier messages changed on the server. The latest page was reloaded.")),
                   Field::historyNotice);
            SessionConversationPage newest = co_await olderPage(std::nullopt);
            if (!self) co_return false;
            page = std::move(newest);
        } else {
            assign(m_historyNotice, std::optional<QString>(), Field::historyNotice);
        }
        if (!page.events.isEmpty()) {
            co_await SessionConversationPrewarm::warmIncomingRenderCache(page.events, machine);
            if (!self) co_return false;
            if (m_lifetime.isCancelled()) {
                assign(m_isLoadingOlder, false, Field::isLoadingOlder);
                co_return false;
            }
        }
        assign(m_hasOlderOnServer, page.announcesOlder(), Field::hasOlderOnServer);
        assign(m_olderCursor, page.nextBefore, Field::olderCursor);
        assign(m_olderPagesLoaded, m_olderPagesLoaded + 1, Field::olderPagesLoaded);
        assign(m_countsArrivals, false, Field::countsArrivals);
        merge(page.events);
        assign(m_countsArrivals, true, Field::countsArrivals);
        applyPendingRevisions();
        assign(m_isLoadingOlder, false, Field::isLoadingOlder);
        co_return !page.events.isEmpty();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return false;
    if (!conversationStoreIsCancelled(failure)) {
        const QString description = conversationStoreDescribe(failure);
        assign(m_olderFailure, std::optional<QString>(QStringLiteral("Couldn't load earlier messages: ") + description),
               Field::olderFailure);
        Log::failure(QStringLiteral("chat load earlier failed: ") + description);
    }
    assign(m_isLoadingOlder, false, Field::isLoadingOlder);
    co_return false;
}

// ---- Saved copy ------------------------------------------------------------------------------------

bool SessionConversationStore::shouldSaveCopy(bool force, const QDateTime& at) const
{
    return ConversationMerge::shouldSaveCopy(force, at, m_savedAt, m_savedRevision, m_contentRevision);
}

QList<SessionConversationEvent> SessionConversationStore::serverRowsForCache() const
{
    return ConversationMerge::serverRowsForCache(m_list.events, m_list.localReceiptEventIDs);
}

void SessionConversationStore::noteCopySaved(const QDateTime& at)
{
    assign(m_savedAt, std::optional<QDateTime>(at), Field::savedAt);
    assign(m_savedRevision, m_contentRevision, Field::savedRevision);
}

void SessionConversationStore::noteCopyLanded(const QDateTime& at, qint64 revision)
{
    // Saves can land out of order; the newest revision written stays recorded.
    if (m_savedAt && *m_savedAt > at && m_savedRevision >= revision) return;
    assign(m_savedAt, std::optional<QDateTime>(at), Field::savedAt);
    assign(m_savedRevision, std::max(m_savedRevision, revision), Field::savedRevision);
}

void SessionConversationStore::saveCopy(bool force, bool background)
{
    const std::shared_ptr<InstantLoadStore> store = deviceCopy();
    if (!store || !m_hasLoadedHistory) return;
    const QDateTime at = now();
    if (!shouldSaveCopy(force, at)) return;
    // An unforced save of a revision already on its way waits for it.
    if (!force && m_copySaveInFlight == m_contentRevision) return;
    QList<SessionConversationEvent> rows = serverRowsForCache();
    if (rows.isEmpty()) return;
    if (!background) {
        ConversationCache::save(m_target, std::move(rows), m_cursor, m_olderCursor, m_hasOlderOnServer, store);
        noteCopySaved(at);
        return;
    }
    // The save is recorded once its write job has run, so a save that never
    // ran (the device store went away) is made again by the next save.
    const qint64 revision = m_contentRevision;
    m_copySaveInFlight = revision;
    QPointer<SessionConversationStore> self(this);
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("conversation copy save"),
                     [self, target = m_target, rows = std::move(rows), cursor = m_cursor, older = m_olderCursor,
                      hasOlder = m_hasOlderOnServer, store, at, revision](CancellationToken) -> QCoro::Task<void> {
                         co_await ConversationCache::saveAsync(target, rows, cursor, older, hasOlder, store);
                         if (!self) co_return;
                         if (self->m_copySaveInFlight == revision) self->m_copySaveInFlight.reset();
                         self->noteCopyLanded(at, revision);
                     });
}

QCoro::Task<void> SessionConversationStore::saveCopyAsync(bool force)
{
    const std::shared_ptr<InstantLoadStore> store = deviceCopy();
    if (!store || !m_hasLoadedHistory) co_return;
    const QDateTime at = now();
    if (!shouldSaveCopy(force, at)) co_return;
    QList<SessionConversationEvent> rows = serverRowsForCache();
    if (rows.isEmpty()) co_return;
    const qint64 revision = m_contentRevision;
    QPointer<SessionConversationStore> self(this);
    co_await ConversationCache::saveAsync(m_target, std::move(rows), m_cursor, m_olderCursor, m_hasOlderOnServer, store);
    if (self) noteCopyLanded(at, revision);
}

void SessionConversationStore::saveCopyIfNeededInBackground()
{
    saveCopy(false, true);
}

void SessionConversationStore::beginSavedCopyRestore()
{
    const std::shared_ptr<InstantLoadStore> store = deviceCopy();
    if (!store || m_hasLoadedHistory || m_savedCopyRestoreTask || holdsServerRows()) return;
    if (!ConversationCache::hasSavedCopy(m_target, *store)) return;
    const QUuid token = QUuid::createUuid();
    m_savedCopyRestoreToken = token;
    assign(m_isRestoringSavedCopy, true, Field::isRestoringSavedCopy);
    const qint64 started = uptime();
    const QDateTime at = now();
    const auto waker = std::make_shared<Waker>();
    m_restoreEnded = waker;
    QPointer<SessionConversationStore> self(this);
    const SessionConversationTarget target = m_target;
    CancellationToken task;
    m_savedCopyRestoreTask = task;
    OwnedTask::start(
        this, QStringLiteral("saved copy restore"),
        [self, token, store, target, started, at, waker](CancellationToken cancel) -> QCoro::Task<void> {
            std::optional<SessionConversationPrewarm::PreparedCopy> result;
            try {
                // The restore always finishes after the call that began it returned.
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                auto future = QtConcurrent::run([target, store, at] {
                    return SessionConversationPrewarm::loadAndPrepareSavedCopySync(target, *store, at);
                });
                result = co_await future;
            } catch (...) {
                result.reset();
            }
            if (self && !cancel.isCancelled() && self->m_savedCopyRestoreToken == token && !self->m_hasLoadedHistory
                && !self->holdsServerRows() && result) {
                self->installPrepared(result->prepared);
                self->applySavedSnapshotMetadata(result->snapshot, started);
            }
            if (self && self->m_savedCopyRestoreToken == token) {
                self->assign(self->m_isRestoringSavedCopy, false, Field::isRestoringSavedCopy);
                self->m_savedCopyRestoreTask.reset();
            }
            waker->wake();
        },
        task);
}

void SessionConversationStore::applySavedSnapshotMetadata(const ConversationSnapshot& snapshot, qint64 started)
{
    assign(m_cursor, snapshot.cursor, Field::cursor);
    assign(m_olderCursor, snapshot.olderBefore, Field::olderCursor);
    assign(m_hasOlderOnServer, snapshot.serverOlder, Field::hasOlderOnServer);
    assign(m_hasLoadedHistory, true, Field::hasLoadedHistory);
    assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
    assign(m_triedNewestFirst, true, Field::triedNewestFirst);
    assign(m_firstReadAfterSavedCopy, true, Field::firstReadAfterSavedCopy);
    assign(m_needsResync, true, Field::needsResync);
    assign(m_savedAt, std::optional<QDateTime>(snapshot.savedAt), Field::savedAt);
    assign(m_savedConversationShownAt, std::optional<QDateTime>(now()), Field::savedConversationShownAt);
    Log::failure(QStringLiteral("instant load: conversation %1 saved rows shown in %2 ms (%3 ms after open)")
                     .arg(snapshot.events.size())
                     .arg(double(uptime() - started), 0, 'f', 0)
                     .arg(double(m_createdAt.msecsTo(now())), 0, 'f', 0));
}

// ---- Lifecycle ---------------------------------------------------------------------------------------

QCoro::Task<void> SessionConversationStore::start()
{
    if (m_streamTask || m_lifetime.isCancelled()) co_return;
    m_tracedInitialHistory = false;
    const QUuid generation = QUuid::createUuid();
    assign(m_streamGeneration, generation, Field::streamGeneration);

    QPointer<SessionConversationStore> self(this);
    Clock* clock = m_clock;
    CancellationToken activity;
    m_activityTask = activity;
    OwnedTask::start(
        this, QStringLiteral("chat activity poll"),
        [self, generation, clock](CancellationToken token) -> QCoro::Task<void> {
            while (self && !token.isCancelled() && self->m_streamGeneration == generation) {
                co_await self->readActivity(generation);
                if (!self || token.isCancelled() || self->m_streamGeneration != generation) break;
                try {
                    co_await clock->sleepFor(activityIntervalMs, token);
                } catch (const CancelledError&) {
                    break;
                }
            }
        },
        activity);
    beginSavedCopyRestore();
    runStreamTask(generation);
    co_return;
}

void SessionConversationStore::stop()
{
    flushHeldStreamFrames(false);
    saveCopy(true, true);
    assign(m_streamGeneration, QUuid::createUuid(), Field::streamGeneration);
    m_savedCopyRestoreToken = QUuid::createUuid();
    if (m_savedCopyRestoreTask) {
        m_savedCopyRestoreTask->cancel();
        m_savedCopyRestoreTask.reset();
    }
    assign(m_isRestoringSavedCopy, false, Field::isRestoringSavedCopy);
    if (m_streamTask) {
        m_streamTask->cancel();
        m_streamTask.reset();
    }
    if (m_activityTask) {
        m_activityTask->cancel();
        m_activityTask.reset();
    }
    if (m_openStream) m_openStream->cancel();
    if (const std::shared_ptr<Waker> waker = std::exchange(m_restoreEnded, {})) waker->wake();
    assign(m_liveStrip, LiveStripGate{}, Field::liveStrip);
    assign(m_liveStripPhrase, std::optional<QString>(), Field::liveStripPhrase);
    assign(m_liveStripWaiting, false, Field::liveStripWaiting);
    assign(m_loadingID, std::optional<QUuid>(), Field::loadingID);
    assign(m_isLoading, false, Field::isLoading);
    assign(m_isStreaming, false, Field::isStreaming);
    if (m_loadProgress.isRunning()) {
        RequestProgress progress = m_loadProgress;
        progress.reset();
        assign(m_loadProgress, progress, Field::loadProgress);
    }
}

// ---- Working state --------------------------------------------------------------------------------------

QCoro::Task<void> SessionConversationStore::readActivity(QUuid generation)
{
    QPointer<SessionConversationStore> self(this);
    std::optional<SessionChatActivity> reading;
    std::exception_ptr failure;
    try {
        SessionChatActivity answer = co_await SessionChatAPI::activity(m_client, m_target, m_lifetime);
        reading = std::move(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_lifetime.isCancelled()) co_return;
    if (reading) {
        if (m_streamGeneration == generation) observeActivity(*reading, now());
        co_return;
    }
    if (conversationStoreIsCancelled(failure) || m_streamGeneration != generation) co_return;
    const SessionChatActivity failed = SessionChatActivityStore::failure(failure);
    assign(m_activity, std::optional<SessionChatActivity>(failed), Field::activity);
    noteActivityChange(failed);
    assign(m_activityReceivedAt, now(), Field::activityReceivedAt);
    Log::failure(QStringLiteral("chat live-strip activity read failed: ") + conversationStoreDescribe(failure));
}

void SessionConversationStore::observeActivity(const SessionChatActivity& reading, const QDateTime& at)
{
    using State = SessionChatActivity::State;
    std::optional<SessionChatStopWindow::Send> send;
    if (m_list.metadata.latestOwnerSend)
        send = SessionChatStopWindow::Send{m_list.metadata.latestOwnerSend->id, m_list.metadata.latestOwnerSendSeconds};
    SessionChatStopWindow::cacheLatestSend(m_target, m_contentRevision, send);
    SessionChatStopWindow::recordActivity(m_target, m_list.events, m_contentRevision, reading.state, at);

    assign(m_activity, std::optional<SessionChatActivity>(reading), Field::activity);
    noteActivityChange(reading);
    if (m_activityReceivedAt == distantPast() || std::abs(m_activityReceivedAt.msecsTo(at)) >= activityReceivedStepMs)
        assign(m_activityReceivedAt, at, Field::activityReceivedAt);
    switch (reading.state) {
    case State::working:
        if (!m_workingSince) assign(m_workingSince, std::optional<QDateTime>(at), Field::workingSince);
        break;
    case State::idle:
    case State::waiting:
    case State::waiting_on_helpers:
    case State::disconnected:
        assign(m_workingSince, std::optional<QDateTime>(), Field::workingSince);
        break;
    case State::unknown:
    case State::error:
        break;
    }
    observeStrip(LiveStripGate::reading(reading.state), at);
    if (reading.state == State::working || reading.state == State::waiting)
        assign(m_liveStripPhrase, std::optional<QString>(reading.displayText()), Field::liveStripPhrase);
    if (reading.state != State::unknown && reading.state != State::error)
        assign(m_liveStripWaiting, reading.state == State::waiting, Field::liveStripWaiting);
    if (!m_liveStrip.isVisible && m_liveStripPhrase) assign(m_liveStripPhrase, std::optional<QString>(), Field::liveStripPhrase);
}

void SessionConversationStore::noteActivityChange(const std::optional<SessionChatActivity>& reading)
{
    if (reading) {
        assign(m_activityState, std::optional<SessionChatActivity::State>(reading->state), Field::activityState);
        assign(m_activityStatus, std::optional<SessionActivity>(SessionActivity::fromChat(*reading)), Field::activityStatus);
    } else {
        assign(m_activityState, std::optional<SessionChatActivity::State>(), Field::activityState);
        assign(m_activityStatus, std::optional<SessionActivity>(), Field::activityStatus);
    }
}

void SessionConversationStore::observeStrip(LiveStripGate::Reading reading, const QDateTime& at)
{
    LiveStripGate gate = m_liveStrip;
    gate.observe(reading, at);
    assign(m_liveStrip, gate, Field::liveStrip);
}

// ---- Dictation words ------------------------------------------------------------------------------------

QCoro::Task<QList<DictationWord>> SessionConversationStore::loadDictationWords()
{
    QList<DictationWord> words = co_await DictationWordsAPI(m_client).load(m_lifetime);
    co_return words;
}

QCoro::Task<DictationWordsCache::RefreshResult>
SessionConversationStore::refreshDictationWords(DictationWordsCache* cache, InteractionRecorder* recorder)
{
    DictationWordsCache::RefreshResult result = co_await cache->refresh(m_client, recorder, m_lifetime);
    co_return result;
}

} // namespace tolvane
