#pragma once
// The live model of one session's chat conversation.
//
// One store per session (the workspace registry hands it out). It paints the
// saved copy of the conversation at once, reads the newest page, follows the
// session's event stream (holding streamed rows back while the owner types),
// loads older pages on demand, merges every batch through one operation that
// writes the list only when it changed, saves its copy (throttled, change
// only) and polls the session's working state for the live strip.
//
// Main thread only. Work that is too heavy for it (reading and preparing the
// saved copy, ordering and indexing a page, warming render caches) runs on
// worker threads with values only; after every await the store checks that
// it still exists, that it was not stopped or restarted (`streamGeneration`),
// and that the read or restore is still the current one, and otherwise drops
// the result without writing anything.
//
// Observed fields notify through `changed(Field)` only when their value
// really changes; a write of `events` always raises `contentRevision` (and
// says `events` changed only when the list differs).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/RequestProgress.h"
#include "TolvaneKit/models/chat/LiveStripGate.h"
#include "TolvaneKit/models/chat/SessionChatActivity.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationPage.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionLiveOutput.h"
#include "TolvaneKit/models/chat/SessionOwnerWarning.h"
#include "TolvaneKit/models/conversation/ConversationMerge.h"
#include "TolvaneKit/models/conversation/SessionConversationPrewarm.h"
#include "TolvaneKit/models/conversation/SessionUndoSend.h"
#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"
#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"
#include "TolvaneKit/models/presentation/SessionDeliveryMark.h"
#include "TolvaneKit/models/chat/SessionConversationSendResponse.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/streams/SessionConversationStreamFrame.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
struct ConversationSnapshot;
class InstantLoadStore;
class InteractionRecorder;
class SessionConversationFrameSequence;
class AttachmentUpload;
class SessionAttachmentWorkspace;
class SessionConversationOutbox;
class SessionUndoOutboxRegistry;
class Waker;
class WorkingAnimationGate;

/// Stream frames held back while the owner types.
struct TypingHeldStreamState {
    bool hasHeldFrames = false;
    QList<SessionConversationEvent> events;
    std::optional<QString> cursor;
    bool moreHistory = false;
    std::optional<SessionLiveOutput> liveOutput;
    std::optional<SessionOwnerWarning> ownerWarning;
    /// Monotonic uptime (ms) at which the burst is applied.
    std::optional<qint64> burstDeadline;
    QUuid burstID = QUuid::createUuid();
    std::optional<CancellationToken> deadlineTask;
    std::optional<QUuid> gateObserverID;
};

/// What a conversation store is given besides its client and target.
class ConnectionTraceBus;

struct SessionConversationStoreServices {
    /// Every timed behaviour; null: the system clock.
    Clock* clock = nullptr;
    /// The typing signal; null: the owner never counts as typing.
    WorkingAnimationGate* gate = nullptr;
    /// The session's outbox; null: the session's draft workspace.
    std::shared_ptr<SessionConversationOutbox> outbox;
    /// The name of a machine for the owner (time-out texts); null: the
    /// machine's default display name.
    std::function<QString(const QString& machine)> machineName;
    /// The ids the owner took back while their send was local or in flight;
    /// null: the application's registry.
    SessionUndoOutboxRegistry* withdrawn = nullptr;
    /// Where opening the conversation and its first history page are traced;
    /// null: the process's trace bus.
    ConnectionTraceBus* traces = nullptr;
};

/// One post of a chat send: what goes on the wire and what the local rows show.
struct SessionConversationSendPost {
    QString clientEventID;
    QString text;
    std::optional<QString> inputMode;
    QStringList attachmentIDs;
    std::optional<QString> displayContent;
    QList<SessionMessageAttachment> attachments;
    std::optional<QString> retryOf;
    bool verifying = false;
    std::optional<QString> undoOf;
};

class SessionConversationStore : public QObject, public ConversationWorkspaceStore {
    Q_OBJECT
public:
    enum class Field {
        contentRevision,
        undoSendProjection,
        resumeEventID,
        events,
        isLoading,
        isRestoringSavedCopy,
        hasLoadedHistory,
        hasCaughtUpHistory,
        hasOlderOnServer,
        isLoadingOlder,
        olderFailure,
        olderPagesLoaded,
        olderCursor,
        pendingRevisions,
        historyNotice,
        triedNewestFirst,
        isSending,
        isStreaming,
        liveOutput,
        ownerWarning,
        activity,
        activityState,
        activityStatus,
        hasMoreHistory,
        error,
        loadProgress,
        needsResync,
        deliveryNotice,
        deliveryNoticeIsRoutineConfirmation,
        liveStrip,
        activityReceivedAt,
        liveStripPhrase,
        liveStripWaiting,
        workingSince,
        isStopping,
        cursor,
        arrivalCount,
        savedConversationShownAt,
        firstReadAfterSavedCopy,
        replaceOnNextRead,
        countsArrivals,
        savedAt,
        savedRevision,
        streamGeneration,
        loadingID,
        hasRequestedOpenCodeResume,
        acknowledgedRequestID,
        uncertainRequestID,
        localReceiptEventIDs,
        outboxResumed,
    };
    Q_ENUM(Field)

    using Services = SessionConversationStoreServices;

    /// A lookup index built off the main thread for one exact state of `events`.
    struct PrebuiltLookup {
        qint64 revision = 0;
        qsizetype count = 0;
        std::optional<QString> lastID;
        SessionConversationLookupIndex index;
    };

    static constexpr qint64 maximumTypingStreamDeferralMs = 1600;
    static constexpr qint64 activityIntervalMs = 2000;
    static constexpr qint64 activityReceivedStepMs = 10'000;
    static constexpr qint64 loadBudgetSeconds = 60;
    /// Back-off of a read that keeps failing with the same text.
    static constexpr qint64 repeatedFailureFirstMs = 750;
    static constexpr qint64 repeatedFailureMaxMs = 30'000;

    /// The on-device store of saved copies, for every conversation store; set
    /// once by the application at launch. None: no copy is read or written.
    static void setDeviceCopy(std::shared_ptr<InstantLoadStore> store);
    static std::shared_ptr<InstantLoadStore> deviceCopy();

    SessionConversationStore(APIClient client, SessionConversationTarget target, Services services = {},
                             QObject* parent = nullptr);
    /// The workspace registry's factory of conversation stores with these services
    /// (`SessionConversationWorkspaceRegistry::setFactory`).
    static SessionConversationWorkspaceRegistry::StoreFactory factory(Services services);
    ~SessionConversationStore() override;

    // ---- Lifecycle (the registry's interface) ----
    const SessionConversationTarget& target() const override { return m_target; }
    const APIClient& client() const { return m_client; }
    /// Paints the saved copy when there is one and nothing else is shown yet.
    void beginSavedCopyRestore() override;
    /// Opens the conversation: the activity poll and the stream task. Returns
    /// at once; a started store is not started twice.
    QCoro::Task<void> start() override;
    /// Closes the conversation and keeps its content; can start again.
    void stop() override;

    // ---- History ----
    /// Reads one page (newest first until history is loaded, then forward
    /// from the cursor) and commits, replaces or merges it.
    QCoro::Task<void> refresh();
    /// One older page; true when it brought events.
    QCoro::Task<bool> loadOlder();
    /// The newest page, or the page before `before` (identity checked).
    QCoro::Task<SessionConversationPage> olderPage(std::optional<QString> before);

    // ---- Merging ----
    void merge(const QList<SessionConversationEvent>& batch);
    void applyPendingRevisions();
    /// The cursor the event stream opens from.
    std::optional<QString> streamReadCursor() const;

    // ---- Live stream ----
    /// Follows one opened stream (`frames` null: opens the session's stream).
    QCoro::Task<void> receiveStream(QUuid generation, std::unique_ptr<SessionConversationFrameSequence> frames = {});
    /// One frame; false when the stream must be left.
    bool handleStreamFrame(const SessionConversationStreamFrame& frame, QList<SessionConversationEvent>& batch);
    bool holdStreamCursorIfTyping(QList<SessionConversationEvent>& batch, const std::optional<QString>& next,
                                  bool hasMore, const std::optional<SessionLiveOutput>& output,
                                  const std::optional<SessionOwnerWarning>& warning);
    void flushHeldStreamFrames(bool saveCopyOnCommit);
    const TypingHeldStreamState& heldStreamState() const { return m_held; }

    // ---- Page and frame outputs ----
    void writePageOutput(const std::optional<SessionLiveOutput>& output,
                         const std::optional<SessionOwnerWarning>& warning);
    void writePollResult(bool moreHistory, const std::optional<SessionLiveOutput>& output,
                         const std::optional<SessionOwnerWarning>& warning);

    // ---- Saved copy ----
    bool shouldSaveCopy(bool force, const QDateTime& now) const;
    QList<SessionConversationEvent> serverRowsForCache() const;
    void noteCopySaved(const QDateTime& at);
    /// Records a save of `revision` made at `at` once its write has run.
    void noteCopyLanded(const QDateTime& at, qint64 revision);
    /// Writes (when the guards allow) and finishes once the write has run.
    QCoro::Task<void> saveCopyAsync(bool force);
    void saveCopyIfNeededInBackground();
    void saveCopy(bool force, bool background);
    void applyPreparedHistory(const SessionConversationPreparedHistory& prepared);
    void applySavedSnapshotMetadata(const ConversationSnapshot& snapshot, qint64 startedUptimeMs);

    // ---- Local rows ----
    void showOutboxBubble(const QString& clientEventID, const QString& text,
                          const std::optional<QString>& displayContent,
                          const QList<SessionMessageAttachment>& attachments, const std::optional<QString>& failure);
    void dropOutboxBubble(const QString& clientEventID);
    void failOutbox(const QString& clientEventID, const QString& failure, bool serverClaimed);
    void reconcileReplayedReceipt();
    static QString receiptText(const SessionConversationReceipt& receipt);
    /// Shows every outbox entry again and re-posts the unfinished ones (once per store).
    QCoro::Task<void> resumeOutbox();

    // ---- Sending ----
    static inline const QString retiredChatMessage =
        QStringLiteral("This old chat type is retired. Start a new session to continue.");
    /// Pause before each attempt of a delivery check, and how long after its
    /// start a check may begin attempts (seconds; shared by every store).
    static inline double deliveryVerifyInterval = 5;
    static inline double deliveryVerifyBudget = 60;

    /// Sends one message of the owner (one at a time); true when the server
    /// took it (or answered with a notice).
    QCoro::Task<bool> send(QString text, std::optional<SessionDraftSubmission> submission, bool queue,
                           std::optional<QString> undoOf = std::nullopt);
    /// One POST of the chat send and what its answer makes of the store.
    QCoro::Task<bool> post(SessionConversationSendPost request);
    /// Shows the message at once, waits for its uploads, then sends it.
    QCoro::Task<bool> sendAfterUploads(QString text, SessionDraftSubmission submission, bool queue,
                                       QList<std::shared_ptr<AttachmentUpload>> uploads);
    bool attachmentSendAllowed(SessionAttachmentWorkspace& workspace);
    bool inOutbox(const QString& clientEventID);
    bool isAwaitingUploads() const;
    void showAcknowledgedInput(const SessionConversationSendResponse& response, const QString& text,
                               const std::optional<QString>& displayContent,
                               const QList<SessionMessageAttachment>& attachments);
    /// Re-posts an interrupted send every interval until the budget is spent.
    void startDeliveryVerification(SessionConversationSendPost request);
    /// Time-outs and transport failures (the send may have arrived).
    static bool shouldVerifyAfterSendFailure(std::exception_ptr error);
    /// The delivery notice, none while it is only a routine confirmation.
    std::optional<QString> visibleDeliveryNotice() const;

    // ---- Recovery actions ----
    QCoro::Task<bool> tryAgain(QString clientEventID);
    bool edit(const SessionDeliveryMark& mark);
    QCoro::Task<bool> heldAction(QString clientEventID, QString action);
    QCoro::Task<bool> sendAgain(QString text, QString retryOf);
    QCoro::Task<bool> stopTurn();

    // ---- Undo send ----
    QCoro::Task<bool> undoSend(SessionConversationEvent event, std::optional<QString> heldClientEventID);
    QCoro::Task<SessionUndoCancelResult> cancelUndoMessage(std::optional<QString> clientEventID);
    QCoro::Task<bool> resumeWhereLeftOff();
    void refreshUndoSendProjection(const QDateTime& now);

    // ---- Working state ----
    void observeActivity(const SessionChatActivity& reading, const QDateTime& at);
    void noteActivityChange(const std::optional<SessionChatActivity>& reading);
    void observeStrip(LiveStripGate::Reading reading, const QDateTime& at);
    bool isWorking() const { return m_liveStrip.isVisible; }
    bool activityIsWorking() const { return m_activityState == SessionChatActivity::State::working; }

    // ---- Dictation words ----
    QCoro::Task<QList<DictationWord>> loadDictationWords();
    QCoro::Task<DictationWordsCache::RefreshResult> refreshDictationWords(DictationWordsCache* cache,
                                                                         InteractionRecorder* recorder);

    // ---- Reads ----
    const QList<SessionConversationEvent>& events() const { return m_list.events; }
    qint64 contentRevision() const { return m_contentRevision; }
    SessionUndoSendProjection undoSendProjection() const;
    const std::optional<QString>& resumeEventID() const { return m_resumeEventID; }
    qint64 prefixMutationGeneration() const { return m_prefixMutationGeneration; }
    qint64 fastPathCommitRevision() const { return m_fastPathCommitRevision; }
    const ConversationEventMetadata& metadata() const { return m_list.metadata; }
    std::optional<SessionConversationLookupIndex> matchingPrebuiltLookupIndex() const;
    const QSet<QString>& localReceiptEventIDs() const { return m_list.localReceiptEventIDs; }
    const QHash<QString, QList<SessionConversationEvent>>& pendingRevisions() const { return m_list.pendingRevisions; }
    bool isLoading() const { return m_isLoading; }
    bool isRestoringSavedCopy() const { return m_isRestoringSavedCopy; }
    bool hasLoadedHistory() const { return m_hasLoadedHistory; }
    bool hasCaughtUpHistory() const { return m_hasCaughtUpHistory; }
    bool hasOlderOnServer() const { return m_hasOlderOnServer; }
    bool isLoadingOlder() const { return m_isLoadingOlder; }
    const std::optional<QString>& olderFailure() const { return m_olderFailure; }
    qint64 olderPagesLoaded() const { return m_olderPagesLoaded; }
    const std::optional<QString>& olderCursor() const { return m_olderCursor; }
    const std::optional<QString>& historyNotice() const { return m_historyNotice; }
    bool triedNewestFirst() const { return m_triedNewestFirst; }
    bool isSending() const { return m_isSending; }
    bool isStreaming() const { return m_isStreaming; }
    const std::optional<SessionLiveOutput>& liveOutput() const { return m_liveOutput; }
    const std::optional<SessionOwnerWarning>& ownerWarning() const { return m_ownerWarning; }
    const std::optional<SessionChatActivity>& activity() const { return m_activity; }
    const std::optional<SessionChatActivity::State>& activityState() const { return m_activityState; }
    const std::optional<SessionActivity>& activityStatus() const { return m_activityStatus; }
    bool hasMoreHistory() const { return m_hasMoreHistory; }
    const std::optional<QString>& error() const { return m_error; }
    const RequestProgress& loadProgress() const { return m_loadProgress; }
    bool needsResync() const { return m_needsResync; }
    const std::optional<QString>& deliveryNotice() const { return m_deliveryNotice; }
    bool deliveryNoticeIsRoutineConfirmation() const { return m_deliveryNoticeIsRoutineConfirmation; }
    const LiveStripGate& liveStrip() const { return m_liveStrip; }
    const QDateTime& activityReceivedAt() const { return m_activityReceivedAt; }
    const std::optional<QString>& liveStripPhrase() const { return m_liveStripPhrase; }
    bool liveStripWaiting() const { return m_liveStripWaiting; }
    const std::optional<QDateTime>& workingSince() const { return m_workingSince; }
    bool isStopping() const { return m_isStopping; }
    const std::optional<QString>& cursor() const { return m_cursor; }
    const QDateTime& createdAt() const { return m_createdAt; }
    qint64 arrivalCount() const { return m_arrivalCount; }
    const std::optional<QDateTime>& savedConversationShownAt() const { return m_savedConversationShownAt; }
    bool firstReadAfterSavedCopy() const { return m_firstReadAfterSavedCopy; }
    bool replaceOnNextRead() const { return m_replaceOnNextRead; }
    bool countsArrivals() const { return m_countsArrivals; }
    const std::optional<QDateTime>& savedAt() const { return m_savedAt; }
    qint64 savedRevision() const { return m_savedRevision; }
    const QUuid& streamGeneration() const { return m_streamGeneration; }
    const std::optional<QUuid>& loadingID() const { return m_loadingID; }
    bool hasRequestedOpenCodeResume() const { return m_hasRequestedOpenCodeResume; }
    const std::optional<QString>& acknowledgedRequestID() const { return m_acknowledgedRequestID; }
    const std::optional<QString>& uncertainRequestID() const { return m_uncertainRequestID; }
    bool outboxResumed() const { return m_outboxResumed; }
    bool isStarted() const { return m_streamTask.has_value(); }
    /// The pause the stream loop takes after a pass (ms).
    qint64 passPauseMs() const;

    /// The distant past of `activityReceivedAt`.
    static QDateTime distantPast();

Q_SIGNALS:
    void changed(tolvane::SessionConversationStore::Field field);

private:
    /// The trace bus and this session's key on it.
    ConnectionTraceBus& traces() const;
    QString traceKey() const;
    template <class T> void assign(T& slot, const T& value, Field field)
    {
        if (slot == value) return;
        slot = value;
        Q_EMIT changed(field);
    }
    enum class ProjectionSource { rebuild, committed };
    /// The after-write step of every write of `events` (already placed in the list).
    void afterEventsWrite(bool listChanged, bool grew);
    void writeEvents(QList<SessionConversationEvent> events);
    void installPrepared(const SessionConversationPreparedHistory& prepared);
    void setProjection(SessionUndoSendProjection projection);
    void syncResumeEventID();
    bool holdsServerRows() const;
    void reconcileIncoming(const QList<SessionConversationEvent>& accepted);
    SessionConversationOutbox& outbox();
    SessionUndoOutboxRegistry& withdrawn();
    void setDeliveryFailure(const QString& text);
    void restoreToComposer(const QList<SessionAttachment>& attachments);
    void startUndoNote(const QString& userEventID);
    QDateTime now() const;
    qint64 uptime() const;
    /// The clock a task captured, or the system clock once it is gone: a
    /// send in flight keeps its store alive, and so its tasks, past the
    /// window and the context whose clock the store was given.
    static Clock* liveClock(const QPointer<Clock>& clock);
    void takeFrameIntoHold(QList<SessionConversationEvent>& batch, const std::optional<QString>& next, bool hasMore,
                           const std::optional<SessionLiveOutput>& output,
                           const std::optional<SessionOwnerWarning>& warning);
    TypingHeldStreamState resetHeldStreamState();
    void runStreamTask(QUuid generation);
    QCoro::Task<bool> requestOpenCodeResume(QUuid generation);
    QCoro::Task<void> readActivity(QUuid generation);
    QCoro::Task<bool> commitNewestFirstPage(QList<SessionConversationEvent> events, QUuid generation, QUuid requestID);
    QCoro::Task<bool> replaceWithNewest(QUuid generation, QUuid requestID);
    void endRead(const QUuid& requestID);
    bool readIsCurrent(const QUuid& generation, const QUuid& requestID) const;
    void failRead(std::exception_ptr error);
    void noteReadOutcome();

    APIClient m_client;
    SessionConversationTarget m_target;
    Services m_services;
    QPointer<Clock> m_clock;
    CancellationToken m_lifetime;

    qint64 m_contentRevision = 0;
    SessionUndoSendProjection m_projection; // events left empty while plain
    bool m_projectionPlain = true;
    std::optional<QString> m_resumeEventID;
    qint64 m_fastPathCommitRevision = -1;
    qint64 m_prebuiltUndoRevision = -1;
    qint64 m_prefixMutationGeneration = 0;
    std::optional<PrebuiltLookup> m_prebuiltLookup;
    ConversationListState m_list;
    bool m_isLoading = false;
    bool m_isRestoringSavedCopy = false;
    std::optional<CancellationToken> m_savedCopyRestoreTask;
    QUuid m_savedCopyRestoreToken = QUuid::createUuid();
    std::shared_ptr<Waker> m_restoreEnded;
    TypingHeldStreamState m_held;
    bool m_hasLoadedHistory = false;
    bool m_hasCaughtUpHistory = false;
    bool m_hasOlderOnServer = false;
    bool m_isLoadingOlder = false;
    std::optional<QString> m_olderFailure;
    qint64 m_olderPagesLoaded = 0;
    std::optional<QString> m_olderCursor;
    std::optional<QString> m_historyNotice;
    bool m_triedNewestFirst = false;
    bool m_tracedInitialHistory = false;
    bool m_isSending = false;
    bool m_isStreaming = false;
    std::optional<SessionLiveOutput> m_liveOutput;
    std::optional<SessionOwnerWarning> m_ownerWarning;
    std::optional<SessionChatActivity> m_activity;
    std::optional<SessionChatActivity::State> m_activityState;
    std::optional<SessionActivity> m_activityStatus;
    bool m_hasMoreHistory = false;
    std::optional<QString> m_error;
    RequestProgress m_loadProgress;
    bool m_needsResync = false;
    std::optional<QString> m_deliveryNotice;
    bool m_deliveryNoticeIsRoutineConfirmation = false;
    LiveStripGate m_liveStrip;
    QDateTime m_activityReceivedAt;
    std::optional<QString> m_liveStripPhrase;
    bool m_liveStripWaiting = false;
    std::optional<QDateTime> m_workingSince;
    bool m_isStopping = false;
    std::optional<QString> m_cursor;
    QDateTime m_createdAt;
    qint64 m_arrivalCount = 0;
    std::optional<QDateTime> m_savedConversationShownAt;
    bool m_firstReadAfterSavedCopy = false;
    bool m_replaceOnNextRead = false;
    bool m_countsArrivals = true;
    std::optional<QDateTime> m_savedAt;
    qint64 m_savedRevision = -1;
    std::optional<CancellationToken> m_streamTask;
    std::optional<CancellationToken> m_activityTask;
    QUuid m_streamGeneration = QUuid::createUuid();
    std::optional<QUuid> m_loadingID;
    bool m_hasRequestedOpenCodeResume = false;
    std::optional<QString> m_acknowledgedRequestID;
    std::optional<QString> m_uncertainRequestID;
    bool m_outboxResumed = false;
    /// The client event id of each acknowledged send, by the user event id the
    /// server gave it (undo of a message still shown as its local row).
    QHash<QString, QString> m_acknowledgedClientEventIDs;

    QPointer<SessionConversationFrameSequence> m_openStream;
    std::optional<qint64> m_copySaveInFlight;
    std::optional<QString> m_repeatedFailureText;
    qint64 m_repeatedFailureBackoffMs = 0;
};

} // namespace tolvane
