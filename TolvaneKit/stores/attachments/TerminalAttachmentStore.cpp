/*
 * Collects uploads, finished attachments and a text draft for one terminal session and types them
 * into that terminal. A file enters through `enqueue`, and its finish handler moves it from the
 * uploads to the attachments once the server's record is verified. `sendDraft` waits for uploads,
 * then pastes the text and all references together; `insert` sends a single reference.
 * Attachments, draft and failure lines are kept in preferences, running uploads are not. Two flags
 * keep sends from overlapping, and coroutines check a guarded pointer after waiting, because the
 * store may be gone by then.
 */
#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/attachments/AttachmentLocalPreviewCache.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/attachments/TerminalAttachmentDelivery.h"
#include "TolvaneKit/networking/attachments/TerminalAttachmentReference.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>

namespace tolvane {

namespace {

// Call with a non-null pointer, since rethrowing null is undefined. The specific types must stay
// ahead of std::exception, or their own descriptions would be replaced by `what()`.
QString terminalAttachmentErrorText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TerminalAttachmentError& e) {
        return e.errorDescription();
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const URLError& e) {
        return e.localizedDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Holds bare pointers that no code here takes out again, so a store registered in it must not be
// deleted. There is no lock: use it from one thread.
QHash<QString, TerminalAttachmentStore*>& terminalAttachmentRetained()
{
    // Kept for the life of the process on purpose (never destroyed at exit).
    static auto* const retained = new QHash<QString, TerminalAttachmentStore*>;
    return *retained;
}

} // namespace

TerminalAttachmentStore::TerminalAttachmentStore(SessionConversationTarget target, Preferences* defaults, Operations operations,
                                                 Clock* clock, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_defaults(defaults)
    , m_operations(std::move(operations))
    , m_clock(clock ? clock : Clock::system())
{
    // Runs after all members are set, because a bad stored value is reported through
    // `m_operations` at once. Signals sent from here reach nobody, as no one can have connected
    // yet.
    restore();
}

TerminalAttachmentStore::~TerminalAttachmentStore()
{
    // Stops work whose result has no store to go to; the handlers hold guarded pointers and do
    // nothing if they still run later.
    for (const auto& upload : std::as_const(m_uploads)) upload->cancel();
}

// Base of three stored entries: the attachments under the key itself, and the draft and failure
// lines under suffixes. Changing it makes earlier stored data unreachable.
QString TerminalAttachmentStore::key() const
{
    return QStringLiteral("terminal-attachments/") + m_target.workspaceKey();
}

// For machine "m1", cli "c1", id "42" and text "lost" this gives "m1|c1|42: lost".
QString TerminalAttachmentStore::reportDetail(const SessionConversationTarget& target, const QString& text)
{
    return target.machine + QLatin1Char('|') + target.cli + QLatin1Char('|') + target.id + QStringLiteral(": ") + text;
}

// Returns one store per workspace key, creating it on first use. The target given with the first
// call stays the store's target; later calls replace the operations and the clock.
TerminalAttachmentStore* TerminalAttachmentStore::workspace(const APIClient& client, const SessionConversationTarget& target,
                                                            ErrorOutbox* outbox, Clock* clock)
{
    auto& retained = terminalAttachmentRetained();
    static Preferences defaults;
    Operations operations;
    operations.reportFailure = [outbox, target](const QString& text) {
        // Through the one throttled outbox: a burst of failures never floods the server.
        if (!outbox) return;
        outbox->report(QStringLiteral("terminal_attachment_error"), AppLogBuild::current(), reportDetail(target, text));
    };
    operations.prepare = [client, target](QList<SessionAttachment> records, QString caption, QString eventID) {
        return TerminalAttachmentDelivery::prepare(client, target, std::move(records), std::move(caption), std::move(eventID));
    };
    operations.upload = [client, target](SessionAttachmentInput input, AttachmentUpload::Progress progress,
                                         CancellationToken token) {
        return client.uploadSessionAttachment(target, std::move(input), std::move(progress), token);
    };
    // The store outlives the view (and the services) that asked for it
    // first: each call hands it the caller's client, outbox and clock, so a
    // retained store never reports through an outbox that has gone since.
    if (TerminalAttachmentStore* store = retained.value(target.workspaceKey())) {
        store->m_operations = std::move(operations);
        store->m_clock = clock ? clock : Clock::system();
        return store;
    }
    auto* store = new TerminalAttachmentStore(target, &defaults, std::move(operations), clock);
    retained.insert(target.workspaceKey(), store);
    return store;
}

void TerminalAttachmentStore::restore()
{
    if (!m_defaults) return;
    // Failure lines are loaded first because `selectionFailed` appends to this list and writes it
    // back; called earlier, it would overwrite the stored lines. The draft also comes before the
    // checks, so it survives an unreadable attachment list.
    m_failedSelections = m_defaults->stringList(key() + QStringLiteral("/failed-selections"));
    m_draft = m_defaults->string(key() + QStringLiteral("/draft")).value_or(QString());
    const QVariant stored = m_defaults->value(key());
    if (!stored.isValid()) return;
    if (stored.typeId() != QMetaType::QByteArray) {
        selectionFailed(TerminalAttachmentError::invalidReceipt().errorDescription());
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray(), &parseError);
    // Parsed into a separate list so that one malformed record leaves `m_attachments` empty
    // instead of half filled.
    QList<SessionAttachment> records;
    try {
        if (parseError.error != QJsonParseError::NoError || !document.isArray())
            throw std::runtime_error("stored attachments: expected an array");
        const QJsonArray array = document.array();
        for (qsizetype i = 0; i < array.size(); ++i)
            records.append(SessionAttachment::fromJson(array.at(i), QStringLiteral("[%1]").arg(i)));
    } catch (...) {
        selectionFailed(terminalAttachmentErrorText(std::current_exception()));
        return;
    }
    bool skipped = false;
    // A record that parses but yields no valid reference for this target is dropped alone, and the
    // others stay. However many are dropped, a single failure line is added.
    for (const SessionAttachment& record : records) {
        try {
            (void)TerminalAttachmentReference::text(record, m_target);
            m_attachments.append(record);
        } catch (const TerminalAttachmentError&) {
            skipped = true;
        }
    }
    if (skipped) selectionFailed(TerminalAttachmentError::invalidReceipt().errorDescription());
}

// Writes the finished attachments as a whole, replacing the stored list. It sends no signal, so
// callers emit `changed` themselves.
void TerminalAttachmentStore::save()
{
    if (!m_defaults) return;
    QJsonArray array;
    for (const SessionAttachment& record : std::as_const(m_attachments)) array.append(record.toJson());
    m_defaults->setValue(key(), QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void TerminalAttachmentStore::setDraft(const QString& draft)
{
    // An unchanged draft costs neither a preference write nor a signal.
    if (draft == m_draft) return;
    m_draft = draft;
    if (m_defaults) m_defaults->setValue(key() + QStringLiteral("/draft"), m_draft);
    Q_EMIT changed();
}

void TerminalAttachmentStore::setFailedSelections(QStringList lines)
{
    m_failedSelections = std::move(lines);
    if (m_defaults) m_defaults->setValue(key() + QStringLiteral("/failed-selections"), m_failedSelections);
    Q_EMIT changed();
}

void TerminalAttachmentStore::setError(std::optional<QString> error)
{
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT changed();
}

void TerminalAttachmentStore::setNotice(std::optional<QString> notice)
{
    if (notice == m_notice) return;
    m_notice = std::move(notice);
    Q_EMIT changed();
}

// Shows the text in the store, logs it and passes it on. The error is set first and does not
// depend on `reportFailure`, which may be empty.
void TerminalAttachmentStore::report(const QString& text)
{
    setError(text);
    Log::failure(QStringLiteral("terminal attachment: ") + text);
    if (m_operations.reportFailure) m_operations.reportFailure(text);
}

// Adds a lasting line such as "photo.png: too large", or "Attachment selection: too large" without
// a name. While such a line exists `sendDraft` does nothing; `removeFailedSelections` clears it.
void TerminalAttachmentStore::selectionFailed(const QString& errorText, const std::optional<QString>& name)
{
    QStringList lines = m_failedSelections;
    lines.append(name.value_or(QStringLiteral("Attachment selection")) + QStringLiteral(": ") + errorText);
    setFailedSelections(std::move(lines));
    report(errorText);
}

// A failed upload still counts as content, while a draft of spaces and line breaks does not.
bool TerminalAttachmentStore::hasContent() const
{
    return !m_attachments.isEmpty() || !m_uploads.isEmpty() || !m_draft.trimmed().isEmpty();
}

std::shared_ptr<AttachmentUpload> TerminalAttachmentStore::enqueue(const SessionAttachmentInput& input)
{
    setError(std::nullopt);
    setNotice(std::nullopt);
    QPointer<TerminalAttachmentStore> self(this);
    const AttachmentUpload::Uploader uploader = [self](SessionAttachmentInput in, AttachmentUpload::Progress progress,
                                                       CancellationToken token) -> QCoro::Task<SessionAttachment> {
        if (!self || !self->m_operations.upload) throw URLError(URLError::cancelled, QStringLiteral("cancelled"));
        // Copied before the wait so that checking the record afterwards does not need the store,
        // which may have been destroyed meanwhile.
        const SessionConversationTarget target = self->m_target;
        auto uploading = self->m_operations.upload(in, std::move(progress), token);
        const SessionAttachment record = co_await std::move(uploading);
        (void)TerminalAttachmentReference::text(record, target);
        // The receipt must match the bytes that were sent, in length and SHA-256. `toHex` gives
        // lower case, so the server's digest is lowered before comparing and "AB12" matches
        // "ab12".
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(in.data, QCryptographicHash::Sha256).toHex());
        if (record.size != in.data.size() || record.sha256.toLower() != digest) throw TerminalAttachmentError::invalidReceipt();
        co_return record;
    };
    auto upload = AttachmentUpload::create(input, uploader, m_clock);
    if (m_retryDelay) upload->setRetryDelay(m_retryDelay);
    if (upload->previewData()) AttachmentLocalPreviewCache::store(*upload->previewData(), upload->id());
    // Listed and counted before `start`, so that the finish handler, whenever it runs, finds an
    // entry to remove and a count to lower.
    m_uploads.append(upload);
    ++m_pending;
    start(upload);
    Q_EMIT changed();
    return upload;
}

// Builds the function that runs when an upload ends. Success turns the upload into a saved
// attachment; a failure is reported but stays listed, so it can be retried or removed. Any other
// end state just lowers the count and signals.
AttachmentUpload::Finish TerminalAttachmentStore::finishHandler()
{
    QPointer<TerminalAttachmentStore> self(this);
    return [self](AttachmentUpload& upload) {
        if (!self) return;
        self->m_pending = std::max(self->m_pending - 1, 0);
        if (upload.state().kind == AttachmentUpload::State::Kind::uploaded && upload.uploaded()) {
            const SessionAttachment record = *upload.uploaded();
            // The same attachment id may come back for a second upload; it is listed once, and the
            // upload is still taken off.
            const bool known = std::any_of(self->m_attachments.begin(), self->m_attachments.end(),
                                           [&](const SessionAttachment& a) { return a.attachmentId == record.attachmentId; });
            if (!known) self->m_attachments.append(record);
            // The id is copied first because removing the entry may release the upload, which is
            // not touched after that.
            const QString id = upload.id();
            self->m_uploads.removeIf([&id](const std::shared_ptr<AttachmentUpload>& u) { return u->id() == id; });
            AttachmentLocalPreviewCache::remove(id);
            self->save();
            self->setNotice(std::nullopt);
        } else if (upload.state().kind == AttachmentUpload::State::Kind::failed) {
            self->report(upload.state().message);
        }
        Q_EMIT self->changed();
    };
}

void TerminalAttachmentStore::start(const std::shared_ptr<AttachmentUpload>& upload)
{
    // Prevents a second task for an upload that already has one, and leaves finished or failed
    // uploads alone.
    if (upload->hasTask() || !upload->isUploading()) return;
    upload->start(finishHandler());
}

void TerminalAttachmentStore::removeUpload(const QString& uploadID)
{
    const auto it = std::find_if(m_uploads.begin(), m_uploads.end(),
                                 [&uploadID](const std::shared_ptr<AttachmentUpload>& u) { return u->id() == uploadID; });
    if (it == m_uploads.end()) return;
    // Read before `cancel`, which may change the state. A failed upload was already taken off
    // `m_pending` by its finish handler: with one running and one failed the count is 1, and
    // removing the failed one must leave it at 1.
    const bool wasUploading = (*it)->isUploading();
    (*it)->cancel();
    m_uploads.removeIf([&uploadID](const std::shared_ptr<AttachmentUpload>& u) { return u->id() == uploadID; });
    AttachmentLocalPreviewCache::remove(uploadID);
    if (wasUploading) m_pending = std::max(m_pending - 1, 0);
    Q_EMIT changed();
}

void TerminalAttachmentStore::retryUpload(const QString& uploadID)
{
    const auto it = std::find_if(m_uploads.begin(), m_uploads.end(),
                                 [&uploadID](const std::shared_ptr<AttachmentUpload>& u) { return u->id() == uploadID; });
    if (it == m_uploads.end() || !(*it)->isFailed()) return;
    setError(std::nullopt);
    // The failure lowered the count, so the new attempt is counted again; its fresh finish handler
    // lowers it once more.
    ++m_pending;
    (*it)->retry(finishHandler());
    Q_EMIT changed();
}

void TerminalAttachmentStore::removeReference(const QString& attachmentID)
{
    // While a send is under way the list must keep what is being sent, so a removal is ignored,
    // not postponed.
    if (m_inserting) return;
    m_attachments.removeIf([&attachmentID](const SessionAttachment& a) { return a.attachmentId == attachmentID; });
    save();
    setNotice(std::nullopt);
    Q_EMIT changed();
}

// Clears failed uploads together with the stored failure lines, both of which block `sendDraft`.
// `m_pending` needs no change, since failed uploads are no longer counted in it.
void TerminalAttachmentStore::removeFailedSelections()
{
    if (m_inserting) return;
    for (const auto& upload : std::as_const(m_uploads)) {
        if (!upload->isFailed()) continue;
        upload->cancel();
        AttachmentLocalPreviewCache::remove(upload->id());
    }
    m_uploads.removeIf([](const std::shared_ptr<AttachmentUpload>& u) { return u->isFailed(); });
    setFailedSelections({});
    setError(std::nullopt);
    setNotice(std::nullopt);
    save();
}

QCoro::Task<void> TerminalAttachmentStore::waitForUploads(CancellationToken token)
{
    QPointer<TerminalAttachmentStore> self(this);
    // Looks at the live list on each round, so an upload added during the wait prolongs it, while
    // a failed one does not. `self` is tested before any member is read after a sleep.
    while (self && std::any_of(m_uploads.begin(), m_uploads.end(), [](const auto& u) { return u->isUploading(); })) {
        try {
            co_await m_clock->sleepFor(uploadWaitMs, token);
        } catch (const std::exception&) {
            // Cancelled, or the clock went away: either way the wait is over.
            co_return;
        }
    }
}

// Common exit for a send that failed after it had begun. Draft and attachments are left untouched
// so the owner can send again, and both flags are released; without that every later `sendDraft`
// would return at once.
void TerminalAttachmentStore::notConfirmed(const QString& errorText)
{
    report(errorText);
    setNotice(noticeNotConfirmed);
    m_inserting = false;
    m_awaitingUploads = false;
    Q_EMIT changed();
}

// Sends the draft and all finished attachments as one paste. It waits for uploads, freezes what
// will be sent, has the references prepared, checks that the session is still the same, sends, and
// then removes just what was sent. The callbacks are asked again after waits because their answers
// may change.
QCoro::Task<void> TerminalAttachmentStore::sendDraft(std::function<std::optional<SessionConversationTarget>()> current,
                                                     std::function<bool()> writable, std::function<QString()> generation,
                                                     Send send)
{
    QPointer<TerminalAttachmentStore> self(this);
    if (m_inserting || m_awaitingUploads || !m_failedSelections.isEmpty() ||
        (m_attachments.isEmpty() && m_uploads.isEmpty() && m_draft.trimmed().isEmpty()))
        co_return;
    // Held until the end to shut out a second `sendDraft`. `m_inserting` is set only after the
    // wait, so references can still be removed or inserted singly until then.
    m_awaitingUploads = true;
    Q_EMIT changed();
    // The finish handler and `removeUpload` both take entries out of `m_uploads`. These shared
    // pointers keep the final state readable, which tells an upload that succeeded from one that
    // was removed.
    const QList<std::shared_ptr<AttachmentUpload>> snapshot = m_uploads;
    CancellationToken token;
    // Ends the wait when the store is destroyed, instead of sleeping out the interval.
    QObject::connect(this, &QObject::destroyed, token.state(), [token] { token.cancel(); });
    auto waiting = waitForUploads(token);
    co_await std::move(waiting);
    if (!self) co_return;

    const bool snapshotIncomplete = std::any_of(snapshot.begin(), snapshot.end(), [](const auto& u) {
        return u->state().kind != AttachmentUpload::State::Kind::uploaded;
    });
    const bool newerFailed = std::any_of(m_uploads.begin(), m_uploads.end(), [](const auto& u) { return u->isFailed(); });
    // `m_inserting` is tested again because `insert` may have started during the wait. The content
    // test is repeated too, as attachments may have been removed and the draft emptied.
    if (m_inserting || newerFailed || snapshotIncomplete || (m_attachments.isEmpty() && m_draft.trimmed().isEmpty())) {
        if (snapshotIncomplete) setNotice(noticeRemoved);
        m_awaitingUploads = false;
        Q_EMIT changed();
        co_return;
    }
    const auto sameSession = [this, &current] {
        const std::optional<SessionConversationTarget> now = current();
        return now && *now == m_target;
    };
    if (!sameSession() || !writable()) {
        report(TerminalAttachmentError::unavailable().errorDescription());
        m_awaitingUploads = false;
        Q_EMIT changed();
        co_return;
    }
    m_inserting = true;
    setError(std::nullopt);
    setNotice(std::nullopt);
    // Keeps the draft untrimmed, since it is compared with `m_draft` after the send; the trimmed
    // `caption` is what gets typed.
    const QString sentCaption = m_draft;
    const QList<SessionAttachment> sentRecords = m_attachments;
    // Remembered so that a change while the references are prepared is noticed, even if the target
    // is still equal.
    const QString tokenText = generation();
    const QString caption = sentCaption.trimmed();
    const QString unavailable = TerminalAttachmentError::unavailable().errorDescription();
    QString text;
    QString prepared;
    if (sentRecords.isEmpty()) {
        if (!sameSession() || !writable() || generation() != tokenText) {
            notConfirmed(unavailable);
            co_return;
        }
        text = caption;
    } else {
        if (!m_operations.prepare) {
            notConfirmed(TerminalAttachmentError::invalidReceipt().errorDescription());
            co_return;
        }
        // The failure is carried out of the catch block so that `self` is tested before any member
        // is touched.
        std::optional<QString> failure;
        try {
            auto preparing = m_operations.prepare(sentRecords, caption, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            prepared = co_await std::move(preparing);
        } catch (...) {
            failure = terminalAttachmentErrorText(std::current_exception());
        }
        if (!self) co_return;
        if (failure) {
            notConfirmed(*failure);
            co_return;
        }
        // Preparing may take a while, so everything checked before it is checked again. Without
        // this the text could be typed into a terminal that has since changed.
        if (token.isCancelled() || !sameSession() || !writable() || generation() != tokenText) {
            notConfirmed(unavailable);
            co_return;
        }
        // Caption "see this" and prepared text "REF" give "see this REF"; an empty part adds no
        // stray space.
        QStringList parts;
        if (!caption.isEmpty()) parts.append(caption);
        if (!prepared.isEmpty()) parts.append(prepared);
        text = parts.join(QLatin1Char(' '));
    }
    // Nothing that a terminal reads as a control: the server's text carries
    // none at all (C0, DEL, C1), the owner's draft keeps only its own line
    // breaks and tabs, which a bracketed paste types as text.
    if (TerminalAttachmentDelivery::containsControlCharacter(prepared) ||
        TerminalAttachmentDelivery::containsControlCharacter(caption, u"\n\t")) {
        notConfirmed(TerminalAttachmentError::invalidReceipt().errorDescription());
        co_return;
    }
    std::optional<QString> sendFailure;
    try {
        auto sending = send(QString::fromUtf8(pasteOpening) + text + QString::fromUtf8(pasteClosing));
        co_await std::move(sending);
    } catch (...) {
        sendFailure = terminalAttachmentErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (sendFailure) {
        notConfirmed(*sendFailure);
        co_return;
    }
    // Removes by id and not by clearing the list: if A and B were sent and C finished uploading
    // meanwhile, C stays for the next send.
    QSet<QString> sentIDs;
    for (const SessionAttachment& r : sentRecords) sentIDs.insert(r.attachmentId);
    m_attachments.removeIf([&sentIDs](const SessionAttachment& a) { return sentIDs.contains(a.attachmentId); });
    // Text the owner changed during the send is kept; the draft is emptied only if it is still
    // what was sent.
    if (m_draft == sentCaption) setDraft(QString());
    save();
    m_inserting = false;
    m_awaitingUploads = false;
    Q_EMIT changed();
}

// Sends one attachment's reference by itself, without the draft. The attachment is taken by value,
// so it stays valid across the wait even if the caller's copy goes away.
QCoro::Task<void> TerminalAttachmentStore::insert(SessionAttachment attachment, std::optional<SessionConversationTarget> current,
                                                  bool writable, Send send)
{
    QPointer<TerminalAttachmentStore> self(this);
    if (m_inserting) co_return;
    setError(std::nullopt);
    setNotice(std::nullopt);
    if (!current || *current != m_target || !writable) {
        report(TerminalAttachmentError::unavailable().errorDescription());
        co_return;
    }
    m_inserting = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        // The attachment may have left the list since the caller picked it. Throwing here leads
        // such a request through the same failure path as a failed send.
        if (!m_attachments.contains(attachment)) throw TerminalAttachmentError::invalidReceipt();
        const QString reference = TerminalAttachmentReference::text(attachment, m_target);
        auto sending = send(reference);
        co_await std::move(sending);
    } catch (...) {
        failure = terminalAttachmentErrorText(std::current_exception());
    }
    if (!self) co_return;
    // After a failure the attachment stays listed, so it can be inserted again.
    if (failure) {
        report(*failure);
        setNotice(noticeInsertInterrupted);
        m_inserting = false;
        Q_EMIT changed();
        co_return;
    }
    m_attachments.removeIf([&attachment](const SessionAttachment& a) { return a.attachmentId == attachment.attachmentId; });
    save();
    setNotice(noticeInsertedWithoutEnter);
    m_inserting = false;
    Q_EMIT changed();
}

} // namespace tolvane
