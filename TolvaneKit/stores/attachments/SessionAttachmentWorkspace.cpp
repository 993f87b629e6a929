/*
 * Moves files from running uploads to a stored list of accepted attachments. enqueue() lists and
 * starts an upload, whose finish callback leads to onFinished(): a success leaves m_uploads and
 * joins m_attachments, while a failure stays listed for retryUpload() or removeUpload() and sets
 * the error. m_pending counts the runs that have not reported yet, so each path that starts or
 * drops a run must adjust it. m_landedPreviewIDs links the server's attachment id to the local
 * upload id under which preview and progress are kept.
 */
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/attachments/AttachmentLocalPreviewCache.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace tolvane {

SessionAttachmentWorkspace::SessionAttachmentWorkspace(SessionConversationTarget target, Preferences* defaults,
                                                       Clock* clock, QObject* parent)
    : QObject(parent), m_target(std::move(target)), m_clock(clock ? clock : Clock::system())
{
    if (!defaults) m_ownedDefaults = std::make_unique<Preferences>();
    m_defaults = defaults ? defaults : m_ownedDefaults.get();
    // A restored failure text makes blocksSend() true from the start, although no upload is listed
    // yet.
    m_error = m_defaults->string(failureKey());
    m_attachments = SessionConversationAttachments::load(m_target, m_defaults);
}

SessionAttachmentWorkspace::~SessionAttachmentWorkspace()
{
    // A running task holds its own shared_ptr to the upload, so emptying the list would not stop
    // it.
    for (const auto& upload : std::as_const(m_uploads)) upload->cancel();
}

SessionAttachmentWorkspace* SessionAttachmentWorkspace::retained(const SessionConversationTarget& target)
{
    // Kept for the life of the process on purpose (never destroyed at exit).
    static auto* const workspaces = new QHash<QString, SessionAttachmentWorkspace*>;
    // Targets with the same key share one workspace, which keeps the target it was first created
    // with.
    const QString key = target.workspaceKey();
    if (SessionAttachmentWorkspace* existing = workspaces->value(key)) return existing;
    auto* created = new SessionAttachmentWorkspace(target);
    workspaces->insert(key, created);
    return created;
}

QString SessionAttachmentWorkspace::failureKey() const
{
    return QStringLiteral("attachment-failure/") + m_target.workspaceKey();
}

void SessionAttachmentWorkspace::persistAttachments()
{
    SessionConversationAttachments::save(m_attachments, m_target, m_defaults);
}

void SessionAttachmentWorkspace::setAttachments(const QList<SessionAttachment>& attachments)
{
    m_attachments = attachments;
    persistAttachments();
    Q_EMIT attachmentsChanged();
}

int SessionAttachmentWorkspace::stageServerAttachments(const QList<SessionAttachment>& attachments)
{
    QSet<QString> staged;
    for (const SessionAttachment& a : std::as_const(m_attachments)) staged.insert(a.attachmentId);
    int added = 0;
    for (const SessionAttachment& a : attachments) {
        if (staged.contains(a.attachmentId)) continue;
        // Recorded during the loop too, so repeats within the input are caught: with a staged, the
        // input a, b, b adds one.
        staged.insert(a.attachmentId);
        m_attachments.append(a);
        ++added;
    }
    if (added == 0) return 0;
    persistAttachments();
    Q_EMIT attachmentsChanged();
    return added;
}

void SessionAttachmentWorkspace::setError(const std::optional<QString>& error)
{
    // Preferences are brought up to date even when the text is unchanged; only the signal depends
    // on a difference.
    if (error) m_defaults->setValue(failureKey(), *error);
    else if (m_defaults->contains(failureKey())) m_defaults->remove(failureKey());
    if (error == m_error) return;
    m_error = error;
    Q_EMIT errorChanged();
}

std::shared_ptr<AttachmentUpload> SessionAttachmentWorkspace::enqueue(const SessionAttachmentInput& input,
                                                                     AttachmentUpload::Uploader uploader)
{
    std::shared_ptr<AttachmentUpload> upload = AttachmentUpload::create(input, std::move(uploader), m_clock);
    if (m_retryDelay) upload->setRetryDelay(m_retryDelay);
    // Only images carry preview data. It is cached under the local id, as the server's id does not
    // exist yet.
    if (upload->previewData()) AttachmentLocalPreviewCache::store(*upload->previewData(), upload->id());
    m_uploads.append(upload);
    // Listing and counting come before start(), because a run may finish within that call, and
    // onFinished() then expects to find the upload listed and counted.
    ++m_pending;
    Q_EMIT uploadsChanged();
    start(upload);
    return upload;
}

void SessionAttachmentWorkspace::start(const std::shared_ptr<AttachmentUpload>& upload)
{
    if (upload->hasTask() || !upload->isUploading()) return;
    upload->start(finishHandler());
}

AttachmentUpload::Finish SessionAttachmentWorkspace::finishHandler()
{
    // A run can outlast the workspace; its result is then ignored.
    QPointer<SessionAttachmentWorkspace> self(this);
    return [self](AttachmentUpload& upload) {
        if (self) self->onFinished(upload);
    };
}

void SessionAttachmentWorkspace::onFinished(AttachmentUpload& upload)
{
    m_pending = std::max(m_pending - 1, 0);
    // Copied for use in the list search below. The upload itself outlives its removal from
    // m_uploads, since the running task still owns it.
    const QString uploadID = upload.id();
    switch (upload.state().kind) {
    case AttachmentUpload::State::Kind::uploaded: {
        const SessionAttachment attachment = *upload.state().attachment;
        // If the server's id is already staged, nothing is appended, but the upload still leaves
        // the list and its preview is still linked.
        const bool known = std::any_of(m_attachments.cbegin(), m_attachments.cend(), [&](const SessionAttachment& a) {
            return a.attachmentId == attachment.attachmentId;
        });
        if (!known) {
            m_attachments.append(attachment);
            persistAttachments();
            Q_EMIT attachmentsChanged();
        }
        m_uploads.removeIf([&](const std::shared_ptr<AttachmentUpload>& u) { return u->id() == uploadID; });
        // Linked before uploadsChanged(), so listeners can already resolve the preview of the
        // landed attachment.
        m_landedPreviewIDs.insert(attachment.attachmentId, uploadID);
        Q_EMIT uploadsChanged();
        break;
    }
    case AttachmentUpload::State::Kind::failed: {
        const QString message = upload.state().message;
        setError(QStringLiteral("Attachment upload failed: ") + message);
        Log::failure(QStringLiteral("attachment upload failed: %1").arg(message));
        Q_EMIT uploadsChanged();
        break;
    }
    case AttachmentUpload::State::Kind::uploading:
        break;
    }
}

void SessionAttachmentWorkspace::removeUpload(const QString& uploadID)
{
    const auto it = std::find_if(m_uploads.cbegin(), m_uploads.cend(),
                                 [&](const std::shared_ptr<AttachmentUpload>& u) { return u->id() == uploadID; });
    if (it == m_uploads.cend()) return;
    // A copy of the pointer, because the removal below invalidates the iterator and may drop the
    // list's last reference.
    const std::shared_ptr<AttachmentUpload> upload = *it;
    const bool wasUploading = upload->isUploading();
    upload->cancel();
    m_uploads.removeIf([&](const std::shared_ptr<AttachmentUpload>& u) { return u->id() == uploadID; });
    AttachmentLocalPreviewCache::remove(uploadID);
    // A cancelled run never calls back, so it is counted down here. A failed one was already
    // counted down in onFinished(): with one running and one failed, m_pending is 1 and removing
    // the failed one leaves it at 1.
    if (wasUploading) m_pending = std::max(m_pending - 1, 0);
    Q_EMIT uploadsChanged();
    // While other uploads remain listed the error text stays, even if the one it came from is
    // gone.
    if (m_uploads.isEmpty()) setError(std::nullopt);
}

void SessionAttachmentWorkspace::retryUpload(const QString& uploadID)
{
    const auto it = std::find_if(m_uploads.cbegin(), m_uploads.cend(),
                                 [&](const std::shared_ptr<AttachmentUpload>& u) { return u->id() == uploadID; });
    if (it == m_uploads.cend() || !(*it)->isFailed()) return;
    // Clears the text although other uploads may still have failed; those keep blocksSend() true
    // through hasUploadFailures().
    setError(std::nullopt);
    // Counted before retry(), which may finish the run before it returns.
    ++m_pending;
    (*it)->retry(finishHandler());
    Q_EMIT uploadsChanged();
}

// The preview links are kept, so a sent message can still find its local image until
// clearLocalPreviews() is called.
void SessionAttachmentWorkspace::removeSent(const QSet<QString>& attachmentIDs)
{
    m_attachments.removeIf([&](const SessionAttachment& a) { return attachmentIDs.contains(a.attachmentId); });
    persistAttachments();
    Q_EMIT attachmentsChanged();
}

// A link alone is not enough: the cache may no longer hold the image, and then there is no id to
// give.
std::optional<QString> SessionAttachmentWorkspace::localPreviewID(const QString& attachmentID) const
{
    const auto it = m_landedPreviewIDs.constFind(attachmentID);
    if (it == m_landedPreviewIDs.cend() || !AttachmentLocalPreviewCache::contains(*it)) return std::nullopt;
    return *it;
}

SessionMessageAttachment SessionAttachmentWorkspace::messageAttachment(const SessionAttachment& attachment) const
{
    SessionMessageAttachment m = SessionMessageAttachment::from(attachment);
    m.tails.reset();
    m.localPreviewID = localPreviewID(attachment.attachmentId);
    return m;
}

void SessionAttachmentWorkspace::clearLocalPreviews(const QStringList& attachmentIDs)
{
    for (const QString& id : attachmentIDs) {
        const auto it = m_landedPreviewIDs.constFind(id);
        if (it == m_landedPreviewIDs.cend()) continue;
        AttachmentLocalPreviewCache::remove(*it);
        AttachmentProgressCenter::shared().clear(*it);
        // Goes last, because the iterator read above points into this entry.
        m_landedPreviewIDs.remove(id);
    }
}

bool SessionAttachmentWorkspace::hasUploadFailures() const
{
    return std::any_of(m_uploads.cbegin(), m_uploads.cend(), [](const auto& u) { return u->isFailed(); });
}

bool SessionAttachmentWorkspace::isUploading() const
{
    // An upload waiting between two automatic attempts counts as uploading as well.
    return std::any_of(m_uploads.cbegin(), m_uploads.cend(), [](const auto& u) { return u->isUploading(); });
}

// Failed uploads end the wait just like landed ones, and cancellation returns in the same way, so
// the caller has to look at the state afterwards.
QCoro::Task<void> SessionAttachmentWorkspace::waitForUploads(CancellationToken token)
{
    QPointer<SessionAttachmentWorkspace> self(this);
    Clock* clock = m_clock;
    // The workspace may be destroyed during a sleep, so self is tested before each look at the
    // uploads.
    while (self && self->isUploading()) {
        try {
            co_await clock->sleepFor(50, token);
        } catch (const CancelledError&) {
            co_return;
        }
        if (token.isCancelled()) co_return;
    }
}

} // namespace tolvane
