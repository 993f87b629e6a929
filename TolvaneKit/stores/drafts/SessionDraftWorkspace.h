#pragma once
// The composer state of one session: the text being typed, its revision, the
// outbox of send attempts and the failure text shown under the composer, kept
// safe across crashes and restarts in the session's draft file.
//
// Typing is saved 0.4 s after the last change: the wait runs on the main
// thread, the encode-and-write step on a pool thread that touches only its
// snapshot and the disk store. Sends, marks, retries, reconciles, restores and
// flushes write synchronously. The application going inactive or hidden, and
// quitting, flush at once. One workspace per session for the whole process
// (`retained`). Main thread only.

#include "TolvaneKit/models/chat/SessionConversationReceipt.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/drafts/SessionDraftSavedRecord.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <atomic>
#include <memory>
#include <optional>

namespace tolvane {

class CancellationToken;
class Clock;
class NativeErrorOutbox;
class Preferences;
class SessionAttachmentWorkspace;

class SessionDraftWorkspace : public QObject {
    Q_OBJECT
public:
    using Saved = SessionDraftSavedRecord;

    static constexpr qint64 draftSaveCoalescingWindowMs = 400;
    static constexpr int maximumRetainedAttempts = 120;
    static constexpr int maximumRetainedOutbox = 500;

    static inline const QString kSendReviewMessage =
        QStringLiteral("Saved send attempt — check the conversation before sending again.");
    static inline const QString kLegacyReviewMessage = QStringLiteral("Saved draft — review before sending.");
    static inline const QString kMetadataUnreadable =
        QStringLiteral("Saved draft metadata could not be read. A recovery copy and your saved text are retained.");

    /// `defaults` null: the application's preferences, and (when `diskStore` is
    /// null too) the shared disk store. Custom `defaults` and no disk store: the
    /// draft lives in two preference keys only. Loads at once; never fails.
    explicit SessionDraftWorkspace(SessionConversationTarget target, Preferences* defaults = nullptr,
                                   SessionDraftDiskStore* diskStore = nullptr, Clock* clock = nullptr,
                                   QObject* parent = nullptr);
    ~SessionDraftWorkspace() override;

    /// The one workspace of a session for the life of the process.
    static SessionDraftWorkspace* retained(const SessionConversationTarget& target);

    const SessionConversationTarget& target() const { return m_target; }
    QString draftKey() const { return m_key; }

    const QString& text() const { return m_text; }
    /// Runs the change rule: a changed text gets a new revision, clears the
    /// legacy review and schedules the debounced save.
    void setText(const QString& text);
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    bool needsLegacyReview() const { return m_needsLegacyReview; }
    const QUuid& revision() const
    {
        if (m_revisionStale) {
            m_revision = DraftJson::fastRandomUuid();
            m_revisionStale = false;
        }
        return m_revision;
    }
    std::optional<QString> reviewMessage() const;

    /// A new attempt of the current text under a new lower-case request id.
    SessionDraftSubmission submission(const QSet<QString>& attachmentIDs) const;
    void restoreToComposer(const QString& restored);
    void flushPendingWrites();
    /// Queues the current error once per distinct text as a "draft_error"
    /// report in `outbox` and starts its delivery.
    void reportError(NativeErrorOutbox& outbox);

    // ---- Outbox ----
    const QList<SessionDraftSubmission>& attempts() const { return m_attempts; }
    QList<SessionDraftSubmission> outbox() const;
    /// Records the attempt and writes it before returning. Throws (and changes
    /// nothing) for another session's submission or a failed write.
    void beginSend(const SessionDraftSubmission& submission, const QList<SessionAttachment>& staged,
                   const QString& sentText, const std::optional<QString>& inputMode);
    void markOutbox(const QString& requestID, const std::optional<QString>& failure, bool serverClaimed);
    struct Edited {
        QString text;
        QList<SessionAttachment> attachments;
    };
    std::optional<Edited> editOutbox(const QString& requestID);
    void finishOutbox(const QString& requestID);
    std::optional<SessionDraftSubmission> retryEntry(const QString& requestID);
    bool reconcile(const QList<SessionConversationReceipt>& receipts, SessionAttachmentWorkspace& attachments);
    void record(const SessionDraftSubmission& submission);
    void pruneObsoleteAttempts(const QSet<QString>& keeping);

    /// Adopts what a merging write produced.
    void applyRecoveredOutcome(const SessionDraftWriteOutcome& outcome);

    // ---- Save state (for the composer and tests) ----
    bool hasPendingPersist() const { return m_pendingPersist != nullptr; }
    bool hasFailedUnsavedWrite() const { return m_hasFailedUnsavedWrite; }
    bool needsUnreadableRecovery() const { return m_needsUnreadableRecovery; }
    bool requiresDiskRecovery() const;
    SessionDraftDiskStore* diskStore() const { return m_diskStore; }
    /// Writes of debounced saves still running on the pool.
    int pendingBackgroundWrites() const { return *m_backgroundWrites; }
    /// Blocks until every debounced save's write step has ended (any workspace).
    static void waitForBackgroundWrites();

    /// Thrown by beginSend and record for a submission of another session.
    class ValidationError : public std::runtime_error {
    public:
        ValidationError();
    };

Q_SIGNALS:
    void textChanged();
    void errorChanged();
    void needsLegacyReviewChanged();
    void attemptsChanged();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private slots:
    void applicationStateDidChange(Qt::ApplicationState state);

private:
    std::function<void()> m_flushForInactive;
    friend struct SessionDraftWorkspacePrivate;

    void assignText(const QString& text, bool suppressed);
    void setRevision(const QUuid& revision)
    {
        m_revision = revision;
        m_revisionStale = false;
    }
    qint64 changeTimeMs() const;
    void setNeedsLegacyReview(bool value);
    void setAttempts(QList<SessionDraftSubmission> attempts);
    void schedulePersist();
    void startPersistWait();
    void cancelPendingPersist();
    Saved snapshot() const;
    SessionDraftDiskEnvelope envelopeOf(const QByteArray& json) const;
    void persist(bool inlineDiskWrite, const std::optional<QString>& excludingSentText,
                 const QSet<QString>& excludingAttemptIDs);
    void persistReportingFailure();
    void persistLaterReportingFailure(const QSet<QString>& excludingAttemptIDs);
    void reportSaveFailure(const QString& description, bool log);
    void writeDefaults(const QByteArray& json, const QString& text);
    void loadInitialDraftState(bool hasSavedAttachments);
    void loadAndMigrateLegacyDefaults(bool hasSavedAttachments);
    /// Where an unreadable legacy record's bytes are kept.
    enum class LegacyRecoveryCopy { inPreferences, onDisk };
    /// Loads the draft from the two legacy preference keys; true when there
    /// is a draft to keep (a readable record, or legacy text alone).
    bool loadLegacyDefaults(bool hasSavedAttachments, LegacyRecoveryCopy recoveryCopy);
    void requestRecoveryCopy(const QByteArray& bytes);
    void addAppFlushObservers();
    int indexOfOutboxEntry(const QString& requestID) const;
    /// Attempts taken out of the list, each with its index at the time, in
    /// the order they were taken: putting them back in reverse order undoes it.
    using RemovedAttempts = QList<std::pair<qsizetype, SessionDraftSubmission>>;
    void pruneObsoleteAttempts(const QSet<QString>& keeping, RemovedAttempts* removed);
    QList<bool> survivingAttempts(const QSet<QString>& keeping) const;
    void restoreAttempts(const RemovedAttempts& removed);

    SessionConversationTarget m_target;
    QString m_key;
    bool m_suppressTextDidSetPersist = false;
    // Whether anything has ever connected to textChanged: until then a
    // keystroke skips the signal machinery. Set by connectNotify (which may
    // run on another thread) and never cleared, so no listener misses a change.
    std::atomic<bool> m_textChangedObserved{false};
    QString m_text;
    bool m_needsLegacyReview = false;
    std::optional<QString> m_error;
    mutable QUuid m_revision;
    mutable bool m_revisionStale = false;
    bool m_systemClock = false;
    QList<SessionDraftSubmission> m_attempts;
    std::unique_ptr<Preferences> m_ownedDefaults;
    Preferences* m_defaults = nullptr;
    SessionDraftDiskStore* m_diskStore = nullptr;
    Clock* m_clock = nullptr;
    std::optional<QString> m_reportedError;

    // The debounced save: a task waits until `m_persistDeadline` (uptime ms),
    // then writes. A change while it waits only moves the deadline.
    std::unique_ptr<CancellationToken> m_pendingPersist;
    bool m_pendingWaiting = false;
    qint64 m_persistDeadline = 0;
    quint64 m_persistGeneration = 0;
    bool m_hasFailedUnsavedWrite = false;
    bool m_needsUnreadableRecovery = false;
    std::shared_ptr<int> m_backgroundWrites = std::make_shared<int>(0);
    // Synchronous saves re-encode only the attempts that changed.
    SessionDraftRecordEncoder m_encoder;
};

} // namespace tolvane
