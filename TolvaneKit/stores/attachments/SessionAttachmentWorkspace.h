#pragma once
// The attachments being composed for one session: uploads running or failed,
// and attachments the server accepted that wait for the next message. The
// staged list and the last failure text are kept in preferences and survive a
// restart; running uploads do not. One workspace per session for the whole
// process (`retained`). Main thread only.

#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class Preferences;

class SessionAttachmentWorkspace : public QObject {
    Q_OBJECT
public:
    /// `defaults` null: the application's preferences.
    explicit SessionAttachmentWorkspace(SessionConversationTarget target, Preferences* defaults = nullptr,
                                        Clock* clock = nullptr, QObject* parent = nullptr);
    ~SessionAttachmentWorkspace() override;

    static SessionAttachmentWorkspace* retained(const SessionConversationTarget& target);

    const SessionConversationTarget& target() const { return m_target; }
    const QList<SessionAttachment>& attachments() const { return m_attachments; }
    /// Replaces the staged list and stores it.
    void setAttachments(const QList<SessionAttachment>& attachments);
    /// Appends attachments the server made (a Drive attach), skipping any
    /// whose `attachmentId` is already staged, and stores the list once.
    /// Returns how many were added.
    int stageServerAttachments(const QList<SessionAttachment>& attachments);
    int pending() const { return m_pending; }
    const QList<std::shared_ptr<AttachmentUpload>>& uploads() const { return m_uploads; }
    const std::optional<QString>& error() const { return m_error; }
    /// Stores the text under "attachment-failure/" + key (none removes it).
    void setError(const std::optional<QString>& error);

    std::shared_ptr<AttachmentUpload> enqueue(const SessionAttachmentInput& input, AttachmentUpload::Uploader uploader);
    void removeUpload(const QString& uploadID);
    void retryUpload(const QString& uploadID);
    void removeSent(const QSet<QString>& attachmentIDs);
    std::optional<QString> localPreviewID(const QString& attachmentID) const;
    SessionMessageAttachment messageAttachment(const SessionAttachment& attachment) const;
    void clearLocalPreviews(const QStringList& attachmentIDs);

    bool hasUploadFailures() const;
    bool isUploading() const;
    bool blocksSend() const { return hasUploadFailures() || m_error.has_value(); }
    /// Returns once nothing is uploading (polls every 50 ms) or the token is cancelled.
    QCoro::Task<void> waitForUploads(CancellationToken token = CancellationToken::none());

    /// Upload retry waits (tests shorten them).
    void setRetryDelay(std::function<qint64(int)> delay) { m_retryDelay = std::move(delay); }

Q_SIGNALS:
    void attachmentsChanged();
    void uploadsChanged();
    void errorChanged();

private:
    void start(const std::shared_ptr<AttachmentUpload>& upload);
    AttachmentUpload::Finish finishHandler();
    void onFinished(AttachmentUpload& upload);
    void persistAttachments();
    QString failureKey() const;

    SessionConversationTarget m_target;
    std::unique_ptr<Preferences> m_ownedDefaults;
    Preferences* m_defaults;
    Clock* m_clock;
    QList<SessionAttachment> m_attachments;
    int m_pending = 0;
    QList<std::shared_ptr<AttachmentUpload>> m_uploads;
    std::optional<QString> m_error;
    QHash<QString, QString> m_landedPreviewIDs;
    std::function<qint64(int)> m_retryDelay;
};

} // namespace tolvane
