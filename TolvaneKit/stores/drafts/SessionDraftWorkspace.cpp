/*
 * Keeps one session's composer text, revision and send attempts in memory and carries them to disk
 * or, without a disk store, to two preference keys. The constructor loads them with saving
 * suppressed; later text changes move a deadline, and one coroutine waits for it before encoding
 * and writing on a pool thread. Flushes take the direct route through persist, which cancels that
 * wait first. m_persistGeneration tells a finished write whether newer state has overtaken it, and
 * m_needsUnreadableRecovery sends the next save through the store's recovery path.
 */
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspaceShared.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QMetaMethod>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <algorithm>

#include <time.h>

namespace tolvane {

namespace draftworkspace {

QString describe(const std::exception& e)
{
    if (const auto* disk = dynamic_cast<const SessionDraftDiskError*>(&e)) return disk->description();
    if (const auto* json = dynamic_cast<const JsonError*>(&e)) return json->text();
    return QString::fromUtf8(e.what());
}

// Never deleted, so no destructor waits on the pool at exit. It is separate from Qt's global pool,
// so waitForDone waits only for work queued here.
QThreadPool& draftPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

} // namespace draftworkspace

namespace {

// A full key is the prefix plus the session key. Recovery copies also get a dot and a new UUID, so
// one does not overwrite another.
const QString kDraftPrefix = QStringLiteral("session.conversation.draft.");
const QString kReconciledPrefix = QStringLiteral("session.conversation.reconciled-draft.");
const QString kRecoveryPrefix = QStringLiteral("session.conversation.draft-recovery.");
const QString kAttachmentsPrefix = QStringLiteral("session.conversation.attachments.");
const QString kSaveFailed = QStringLiteral("Draft could not be saved: ");

// The worker turns exceptions into error text, and json comes back so that preferences can be
// written after the await when there is no disk store.
struct BackgroundResult {
    bool ok = false;
    QByteArray json;
    QString error;
};

} // namespace

using draftworkspace::describe;
using draftworkspace::draftPool;

struct SessionDraftWorkspacePrivate {
    static QCoro::Task<void> debounce(QPointer<SessionDraftWorkspace> self, Clock* clock, CancellationToken token);
};

SessionDraftWorkspace::ValidationError::ValidationError()
    : std::runtime_error("The submission belongs to another session.")
{
}

// ---- Creation and loading ----

SessionDraftWorkspace::SessionDraftWorkspace(SessionConversationTarget target, Preferences* defaults,
                                             SessionDraftDiskStore* diskStore, Clock* clock, QObject* parent)
    : QObject(parent), m_target(std::move(target)), m_key(m_target.workspaceKey()),
      m_clock(clock ? clock : Clock::system())
{
    m_systemClock = dynamic_cast<SystemClock*>(m_clock) != nullptr;
    if (!defaults) {
        m_ownedDefaults = std::make_unique<Preferences>();
        m_defaults = m_ownedDefaults.get();
        m_diskStore = diskStore ? diskStore : &SessionDraftDiskStore::shared();
    } else {
        m_defaults = defaults;
        m_diskStore = diskStore;
    }
    setRevision(DraftJson::fastRandomUuid());
    const bool hasSavedAttachments = m_defaults->contains(kAttachmentsPrefix + m_key);
    loadInitialDraftState(hasSavedAttachments);
    pruneObsoleteAttempts({});
    addAppFlushObservers();
}

SessionDraftWorkspace::~SessionDraftWorkspace()
{
    // Cancels without writing; a caller that needs the latest change kept must call
    // flushPendingWrites first.
    cancelPendingPersist();
}

SessionDraftWorkspace* SessionDraftWorkspace::retained(const SessionConversationTarget& target)
{
    // Kept for the life of the process on purpose: the table is never destroyed,
    // so no workspace outlives the table that holds it at exit.
    static auto* const workspaces = new QHash<QString, SessionDraftWorkspace*>;
    const QString key = target.workspaceKey();
    if (SessionDraftWorkspace* existing = workspaces->value(key)) return existing;
    auto* created = new SessionDraftWorkspace(target);
    workspaces->insert(key, created);
    return created;
}

void SessionDraftWorkspace::loadInitialDraftState(bool hasSavedAttachments)
{
    if (!m_diskStore) {
        loadLegacyDefaults(hasSavedAttachments, LegacyRecoveryCopy::inPreferences);
        return;
    }

    const SessionDraftDiskLoadResult result = m_diskStore->loadResult(m_key);
    switch (result.kind) {
    case SessionDraftDiskLoadResult::Kind::loaded: {
        const SessionDraftDiskEnvelope& envelope = result.envelope;
        m_needsUnreadableRecovery = false;
        // The plain text is adopted before the record is tried, so a failing decode leaves this
        // text, a new revision and no attempts.
        assignText(envelope.plainText, true);
        setRevision(DraftJson::fastRandomUuid());
        m_attempts.clear();
        const bool review = !envelope.plainText.isEmpty() || hasSavedAttachments;
        m_needsLegacyReview = review;
        if (envelope.reconciledData) {
            try {
                const Saved record = Saved::decode(*envelope.reconciledData);
                // With the override set, only the record's attempts are taken. The new revision
                // matches none of them, so reviewMessage falls back to the legacy flag.
                if (envelope.plainTextOverridesReconciled) {
                    assignText(envelope.plainText, true);
                    setRevision(DraftJson::fastRandomUuid());
                    m_attempts = record.attempts;
                    m_needsLegacyReview = review;
                } else {
                    assignText(record.text, true);
                    setRevision(record.revision);
                    m_attempts = record.attempts;
                    m_needsLegacyReview = record.needsLegacyReview;
                }
            } catch (const std::exception& e) {
                m_error = kMetadataUnreadable;
                Log::failure(QStringLiteral("draft metadata decode failed: %1").arg(describe(e)));
                requestRecoveryCopy(*envelope.reconciledData);
            }
        }
        break;
    }
    case SessionDraftDiskLoadResult::Kind::unreadable:
        // Makes the next persist use saveInline with recovery requested, and lets a flush write
        // even if nothing was typed.
        m_needsUnreadableRecovery = true;
        assignText(QString(), true);
        setRevision(DraftJson::fastRandomUuid());
        m_attempts.clear();
        m_needsLegacyReview = false;
        m_error = QStringLiteral("Saved draft could not be read: ") + result.error;
        Log::failure(QStringLiteral("session draft unreadable for %1: %2").arg(m_key, result.error));
        break;
    case SessionDraftDiskLoadResult::Kind::missing:
        m_needsUnreadableRecovery = false;
        loadAndMigrateLegacyDefaults(hasSavedAttachments);
        break;
    }
}

void SessionDraftWorkspace::requestRecoveryCopy(const QByteArray& bytes)
{
    // The callback may run after this workspace is gone, hence the QPointer. Its message replaces
    // kMetadataUnreadable, which says a recovery copy is retained. m_diskStore must not be null
    // here.
    QPointer<SessionDraftWorkspace> self(this);
    m_diskStore->saveRecovery(bytes, m_key, [self](const QString& description) {
        if (!self) return;
        self->setError(QStringLiteral("Saved draft metadata could not be read, and the recovery copy was not saved: ")
                       + description);
    });
}

bool SessionDraftWorkspace::loadLegacyDefaults(bool hasSavedAttachments, LegacyRecoveryCopy recoveryCopy)
{
    const QString legacy = m_defaults->string(kDraftPrefix + m_key).value_or(QString());
    assignText(legacy, true);
    setRevision(DraftJson::fastRandomUuid());
    m_attempts.clear();
    m_needsLegacyReview = !legacy.isEmpty() || hasSavedAttachments;

    const QVariant data = m_defaults->value(kReconciledPrefix + m_key);
    if (!data.isValid()) return !legacy.isEmpty();
    const QByteArray bytes = data.toByteArray();
    try {
        const Saved record = Saved::decode(bytes);
        assignText(record.text, true);
        setRevision(record.revision);
        m_attempts = record.attempts;
        m_needsLegacyReview = record.needsLegacyReview;
        return true;
    } catch (const std::exception& e) {
        m_error = kMetadataUnreadable;
        Log::failure(QStringLiteral("draft metadata decode failed: %1").arg(describe(e)));
        if (recoveryCopy == LegacyRecoveryCopy::inPreferences)
            m_defaults->setValue(kRecoveryPrefix + m_key + QLatin1Char('.') + DraftJson::uuidText(QUuid::createUuid()),
                                 bytes);
        else
            requestRecoveryCopy(bytes);
        // False even if legacy text was loaded: loadAndMigrateLegacyDefaults then stops before
        // removing the two keys, so the unreadable bytes stay in preferences too.
        return false;
    }
}

void SessionDraftWorkspace::loadAndMigrateLegacyDefaults(bool hasSavedAttachments)
{
    if (!loadLegacyDefaults(hasSavedAttachments, LegacyRecoveryCopy::onDisk)) return;

    try {
        const QByteArray json = snapshot().encode();
        const quint64 order = m_diskStore->reserveOrder(m_key);
        // The legacy keys are removed only after this write has returned. If it throws, they
        // remain in preferences and the text stays in memory.
        m_diskStore->writeReserved(envelopeOf(json), m_key, order, false, std::nullopt, {});
        if (m_defaults->contains(kDraftPrefix + m_key)) m_defaults->remove(kDraftPrefix + m_key);
        if (m_defaults->contains(kReconciledPrefix + m_key)) m_defaults->remove(kReconciledPrefix + m_key);
    } catch (const std::exception& e) {
        m_error = kSaveFailed + describe(e);
        Log::failure(QStringLiteral("draft migration save failed: %1").arg(describe(e)));
    }
}

// Makes memory match the envelope a recovery write produced, which may hold more text and attempts
// than were passed in. Text is set with suppression on, or adopting it would schedule another
// save. Without a readable record, only a differing plain text is taken over.
void SessionDraftWorkspace::applyRecoveredOutcome(const SessionDraftWriteOutcome& outcome)
{
    m_needsUnreadableRecovery = false;
    const SessionDraftDiskEnvelope& envelope = outcome.envelope;
    std::optional<Saved> record;
    if (envelope.reconciledData) {
        try {
            record = Saved::decode(*envelope.reconciledData);
        } catch (const std::exception&) {
            record.reset();
        }
    }
    if (record) {
        const QString next = envelope.plainTextOverridesReconciled ? envelope.plainText : record->text;
        if (next != m_text) assignText(next, true);
        setRevision(record->revision);
        setAttempts(record->attempts);
        setNeedsLegacyReview(record->needsLegacyReview);
    } else if (envelope.plainText != m_text) {
        assignText(envelope.plainText, true);
    }
    // An error from an earlier load or save is cleared, since the draft is now written, unless
    // unreadable metadata was set aside.
    setError(outcome.corruptRecoverySaved ? std::optional<QString>(kMetadataUnreadable) : std::nullopt);
    pruneObsoleteAttempts({});
}

void SessionDraftWorkspace::addAppFlushObservers()
{
    QPointer<SessionDraftWorkspace> self(this);
    auto flush = [self] {
        if (!self) return;
        self->flushPendingWrites();
        if (self->m_diskStore) self->m_diskStore->flushWrites();
    };
    // Quitting also waits for the pool, so write steps already queued there end before the store
    // itself is flushed.
    auto flushForQuit = [self] {
        if (!self) return;
        self->flushPendingWrites();
        draftPool().waitForDone();
        if (self->m_diskStore) self->m_diskStore->flushWrites();
    };
    // The GUI application's state signal, found by name: this store lives below the GUI layer.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QMetaObject* meta = app->metaObject();
        // A plain QCoreApplication has no such signal; the lookup then gives -1 and nothing is
        // connected. Signal and slot are matched as text, so renaming the slot means changing its
        // string too.
        const int signal = meta->indexOfSignal("applicationStateChanged(Qt::ApplicationState)");
        const int slot = metaObject()->indexOfSlot("applicationStateDidChange(Qt::ApplicationState)");
        if (signal >= 0 && slot >= 0) connect(app, meta->method(signal), this, metaObject()->method(slot));
    }
    m_flushForInactive = flush;
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, flushForQuit);
}

void SessionDraftWorkspace::applicationStateDidChange(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        if (m_flushForInactive) m_flushForInactive();
    }
}

// ---- Published state ----

void SessionDraftWorkspace::assignText(const QString& text, bool suppressed)
{
    // The earlier value is put back rather than false, so a nested call does not switch saving on
    // again for its caller.
    const bool previous = m_suppressTextDidSetPersist;
    m_suppressTextDidSetPersist = suppressed;
    setText(text);
    m_suppressTextDidSetPersist = previous;
}


void SessionDraftWorkspace::setError(const std::optional<QString>& error)
{
    if (error == m_error) return;
    m_error = error;
    Q_EMIT errorChanged();
}

void SessionDraftWorkspace::setNeedsLegacyReview(bool value)
{
    if (value == m_needsLegacyReview) return;
    m_needsLegacyReview = value;
    Q_EMIT needsLegacyReviewChanged();
}

void SessionDraftWorkspace::setAttempts(QList<SessionDraftSubmission> attempts)
{
    m_attempts = std::move(attempts);
    Q_EMIT attemptsChanged();
}

// An attempt with the current revision was made from this very text, and that message outranks the
// legacy one. An edit gives the text a new revision, so the match ends by itself.
std::optional<QString> SessionDraftWorkspace::reviewMessage() const
{
    for (const SessionDraftSubmission& a : m_attempts)
        if (a.revision == revision()) return kSendReviewMessage;
    if (m_needsLegacyReview) return kLegacyReviewMessage;
    return std::nullopt;
}

// Only builds the value; nothing is recorded. Reading revision() settles a stale one, so the
// attempt and the composer share it until the text changes.
SessionDraftSubmission SessionDraftWorkspace::submission(const QSet<QString>& attachmentIDs) const
{
    SessionDraftSubmission s;
    s.requestID = DraftJson::newRequestID();
    s.target = m_target;
    s.revision = revision();
    s.text = m_text;
    s.attachmentIDs = attachmentIDs;
    return s;
}

void SessionDraftWorkspace::restoreToComposer(const QString& restored)
{
    // Text already in the composer stays in front: "new" with "old" restored becomes "new\nold".
    setText(m_text.isEmpty() ? restored : m_text + QLatin1Char('\n') + restored);
    flushPendingWrites();
}

void SessionDraftWorkspace::reportError(NativeErrorOutbox& outbox)
{
    if (!m_error || m_error == m_reportedError) return;
    // Remembered before queueing, so a report the outbox refuses is logged and not retried for the
    // same text. Only the latest text is kept: reporting errors A, B and A again queues three
    // times.
    m_reportedError = m_error;
    if (!outbox.enqueue(QStringLiteral("draft_error"), AppLogBuild::current(), *m_error)) {
        Log::failure(QStringLiteral("draft error reporting failed: the report could not be queued"));
        return;
    }
    outbox.flush(); // delivery runs on its own; failures stay queued in the outbox
}

// ---- Saving ----

SessionDraftWorkspace::Saved SessionDraftWorkspace::snapshot() const
{
    return Saved{m_text, revision(), m_attempts, m_needsLegacyReview};
}

// The json must be encoded from the current state, since it is paired with m_text here. The false
// flag lets the record's text win on loading.
SessionDraftDiskEnvelope SessionDraftWorkspace::envelopeOf(const QByteArray& json) const
{
    return SessionDraftDiskEnvelope{m_text, json, false};
}

bool SessionDraftWorkspace::requiresDiskRecovery() const
{
    return m_needsUnreadableRecovery || (m_diskStore && m_diskStore->isMarkedUnreadable(m_key));
}

// The member is cleared before cancel(), so code woken by the cancellation finds no pending save.
// A write already on the pool is not stopped; debounce ignores its result.
void SessionDraftWorkspace::cancelPendingPersist()
{
    if (m_pendingPersist) {
        const CancellationToken token = *m_pendingPersist;
        m_pendingPersist.reset();
        m_pendingWaiting = false;
        token.cancel();
    }
    m_pendingWaiting = false;
}

inline qint64 SessionDraftWorkspace::changeTimeMs() const
{
    // Every keystroke notes its time: with the system clock, the coarse
    // monotonic clock (a few ms of resolution) costs a fraction of the fine one.
    if (m_systemClock) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        // Whole milliseconds: 12 s and 345,678,901 ns give 12,345. Deadline and remaining wait
        // both come from this function, so they share one time base.
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
    }
    return m_clock->uptimeMs();
}

// Changes at 1000 and 1300 ms set the deadline to 1400, then 1700; the coroutine wakes at 1400,
// finds 300 ms left and sleeps again. If its write has already begun, m_pendingWaiting is false
// and a new wait starts instead.
inline void SessionDraftWorkspace::schedulePersist()
{
    ++m_persistGeneration;
    m_persistDeadline = changeTimeMs() + draftSaveCoalescingWindowMs;
    if (m_pendingPersist && m_pendingWaiting) return; // the waiting save picks up the new deadline
    startPersistWait();
}

void SessionDraftWorkspace::setText(const QString& text)
{
    // Equal text keeps its revision, and with it any match with a recorded attempt.
    if (text == m_text) return;
    m_text = text;
    // Listeners hear the change once the whole change rule has run: they read
    // the new revision and the cleared review, never the previous text's.
    if (!m_suppressTextDidSetPersist) {
        m_revisionStale = true; // a new random revision, made when it is first read
        if (m_needsLegacyReview) setNeedsLegacyReview(false);
        schedulePersist();
    }
    if (m_textChangedObserved.load(std::memory_order_relaxed)) Q_EMIT textChanged();
}

void SessionDraftWorkspace::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&SessionDraftWorkspace::textChanged))
        m_textChangedObserved.store(true, std::memory_order_relaxed);
}

// State is set before debounce is called, because a QCoro task starts running at once. It goes on
// after the returned task is dropped, so the token is what stops it.
void SessionDraftWorkspace::startPersistWait()
{
    cancelPendingPersist();
    CancellationToken token;
    m_pendingPersist = std::make_unique<CancellationToken>(token);
    m_pendingWaiting = true;
    SessionDraftWorkspacePrivate::debounce(QPointer<SessionDraftWorkspace>(this), m_clock, token);
}

// Parameters are taken by value because references could dangle across a co_await. For the same
// reason self and the token are tested again after each suspension.
QCoro::Task<void> SessionDraftWorkspacePrivate::debounce(QPointer<SessionDraftWorkspace> self, Clock* clock,
                                                        CancellationToken token)
{
    try {
        for (;;) {
            if (!self || token.isCancelled()) co_return;
            const qint64 wait = self->m_persistDeadline - self->changeTimeMs();
            if (wait <= 0) break;
            try {
                co_await clock->sleepFor(wait, token);
            } catch (const CancelledError&) {
                co_return;
            }
        }
        if (!self || token.isCancelled()) co_return;
        // From here a further change must start its own wait, as this save no longer picks up new
        // text.
        self->m_pendingWaiting = false;
        const quint64 generation = self->m_persistGeneration;
        // Recovery may change the text in memory, so it runs synchronously here. The token is
        // dropped first, so persist does not cancel this task's own.
        if (self->requiresDiskRecovery()) {
            self->m_pendingPersist.reset();
            self->persistReportingFailure();
            co_return;
        }
        const SessionDraftWorkspace::Saved snapshot = self->snapshot();
        const QString key = self->m_key;
        SessionDraftDiskStore* disk = self->m_diskStore;
        // Reserved before the work is queued, so the number follows the order of saves and not
        // which of the two pool threads runs first.
        const quint64 order = disk ? disk->reserveOrder(key) : 0;
        // Shared ownership lets the decrement after the await work even if the workspace is gone.
        // It comes before the early returns, or the count would stay raised.
        const std::shared_ptr<int> running = self->m_backgroundWrites;
        ++*running;
        QFuture<BackgroundResult> write = QtConcurrent::run(&draftPool(), [snapshot, key, disk, order] {
            BackgroundResult result;
            try {
                result.json = snapshot.encode();
                if (disk)
                    disk->writeReserved(SessionDraftDiskEnvelope{snapshot.text, result.json, false}, key, order, false,
                                        std::nullopt, {});
                result.ok = true;
            } catch (const std::exception& e) {
                result.error = describe(e);
            }
            return result;
        });
        const BackgroundResult result = co_await write;
        --*running;
        // A cancelled or overtaken save leaves the flags and the pending token to its successor.
        if (token.isCancelled() || !self) co_return;
        if (self->m_persistGeneration != generation) co_return;
        self->m_pendingPersist.reset();
        if (result.ok) {
            self->m_hasFailedUnsavedWrite = false;
            if (!disk) self->writeDefaults(result.json, snapshot.text);
        } else {
            self->m_hasFailedUnsavedWrite = true;
            self->setError(kSaveFailed + result.error);
            Log::failure(QStringLiteral("draft save failed: %1").arg(result.error));
        }
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("draft save failed: %1").arg(describe(e)));
    }
}

// loadLegacyDefaults prefers the record and uses the plain text when the record is missing or
// unreadable, so both keys are refreshed together.
void SessionDraftWorkspace::writeDefaults(const QByteArray& json, const QString& text)
{
    m_defaults->setValue(kReconciledPrefix + m_key, json);
    m_defaults->setValue(kDraftPrefix + m_key, text);
}

// Failures of the inline write reach the caller as exceptions, those of the queued write arrive
// through its callback. Only the inline write is given excludingSentText.
void SessionDraftWorkspace::persist(bool inlineDiskWrite, const std::optional<QString>& excludingSentText,
                                    const QSet<QString>& excludingAttemptIDs)
{
    // Raised first, so a debounced write still in progress drops its result even if it ends after
    // this save.
    const quint64 generation = ++m_persistGeneration;
    cancelPendingPersist();
    const QByteArray json = m_encoder.encode(snapshot());
    if (!m_diskStore) {
        m_hasFailedUnsavedWrite = false;
        writeDefaults(json, m_text);
        return;
    }
    const SessionDraftDiskEnvelope envelope = envelopeOf(json);
    // Pending recovery forces the inline path even when a later write was asked for. The flags
    // change only after the call returns, so a throw keeps the recovery request standing.
    if (m_needsUnreadableRecovery || inlineDiskWrite) {
        const SessionDraftWriteOutcome outcome = m_diskStore->saveInline(
            envelope, m_key, m_needsUnreadableRecovery, excludingSentText, excludingAttemptIDs);
        m_hasFailedUnsavedWrite = false;
        if (outcome.recoveredFromUnreadable) applyRecoveredOutcome(outcome);
        else m_needsUnreadableRecovery = false;
        return;
    }
    m_hasFailedUnsavedWrite = false;
    QPointer<SessionDraftWorkspace> self(this);
    m_diskStore->saveLater(
        envelope, m_key, false, excludingAttemptIDs,
        [self, generation](const SessionDraftWriteOutcome& outcome) {
            if (!self) return;
            // A merged result may replace memory only if no save was scheduled or started since it
            // was queued; otherwise the newer text stays and the next save goes through recovery.
            if (self->m_persistGeneration == generation) self->applyRecoveredOutcome(outcome);
            else self->m_needsUnreadableRecovery = true;
        },
        [self](const QString& description) {
            if (!self) return;
            self->m_hasFailedUnsavedWrite = true;
            self->setError(kSaveFailed + description);
        });
}

void SessionDraftWorkspace::reportSaveFailure(const QString& description, bool log)
{
    // Makes the next flushPendingWrites try again even without a new change.
    m_hasFailedUnsavedWrite = true;
    setError(kSaveFailed + description);
    if (log) Log::failure(QStringLiteral("draft save failed: %1").arg(description));
}

// Turns exceptions into state, because flushes also run from application signals, where an
// exception must not escape.
void SessionDraftWorkspace::persistReportingFailure()
{
    try {
        persist(true, std::nullopt, {});
    } catch (const std::exception& e) {
        reportSaveFailure(describe(e), true);
    }
}

// Catches what fails during the call; a queued write that fails afterwards reports through
// persist's callback.
void SessionDraftWorkspace::persistLaterReportingFailure(const QSet<QString>& excludingAttemptIDs)
{
    try {
        persist(false, std::nullopt, excludingAttemptIDs);
    } catch (const std::exception& e) {
        reportSaveFailure(describe(e), true);
    }
}

// The token exists both during the wait and while the pool write runs, so a flush in either phase
// saves again at once. With nothing pending, only an earlier failure or a needed recovery leads to
// a write.
void SessionDraftWorkspace::flushPendingWrites()
{
    if (m_pendingPersist) {
        cancelPendingPersist();
        persistReportingFailure();
    } else if (m_hasFailedUnsavedWrite || requiresDiskRecovery()) {
        persistReportingFailure();
    }
}

} // namespace tolvane
