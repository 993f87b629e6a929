#pragma once
// What the owner stages for one terminal session before it is typed into the
// terminal: uploads running or failed, uploaded records waiting, the caption
// and the selections that could not be staged. Caption, failed selections
// and records live in preferences under "terminal-attachments/<machine|cli|id>"
// and are checked against the session again when restored. `sendDraft`
// waits for the uploads, has the server prepare the references, and types
// caption and references as one bracketed paste followed by Enter, only
// while the terminal is still this session's and its input generation has
// not changed. Every failure is shown (`error`), logged and reported through
// the sink (registry stores: the throttled error outbox). Main thread only.

#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;
class Preferences;

class TerminalAttachmentStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 uploadWaitMs = 50;
    static inline const QByteArray pasteOpening = QByteArray("\x1b[200~ ");
    static inline const QByteArray pasteClosing = QByteArray("\x1b[201~\r");
    static inline const QString noticeRemoved = QStringLiteral("Not sent. An attachment was removed; add it again and send.");
    static inline const QString noticeNotConfirmed =
        QStringLiteral("Not confirmed. Check the terminal before sending again; your attachments are retained.");
    static inline const QString noticeInsertedWithoutEnter =
        QStringLiteral("Reference inserted without Enter. Review the terminal input before submitting.");
    static inline const QString noticeInsertInterrupted =
        QStringLiteral("If insertion was interrupted, inspect the terminal before inserting again. The reference is retained.");

    using ReportFailure = std::function<void(const QString& text)>;
    using Prepare = std::function<QCoro::Task<QString>(QList<SessionAttachment> records, QString caption, QString clientEventID)>;
    using Upload = std::function<QCoro::Task<SessionAttachment>(SessionAttachmentInput input, AttachmentUpload::Progress progress,
                                                               CancellationToken token)>;
    using Send = std::function<QCoro::Task<void>(QString text)>;

    struct Operations {
        ReportFailure reportFailure;
        Prepare prepare; ///< none: a send with records fails as an invalid receipt
        Upload upload;
    };

    /// `defaults` null: nothing is read or written.
    TerminalAttachmentStore(SessionConversationTarget target, Preferences* defaults, Operations operations,
                            Clock* clock = nullptr, QObject* parent = nullptr);
    ~TerminalAttachmentStore() override;

    /// The store of `target` for the life of the process (made on first use
    /// with the application's preferences; `client` uploads and prepares,
    /// failures go through `outbox` as "terminal_attachment_error"). Each
    /// call hands the store the caller's `client`, `outbox` and `clock`.
    static TerminalAttachmentStore* workspace(const APIClient& client, const SessionConversationTarget& target,
                                              ErrorOutbox* outbox, Clock* clock = nullptr);
    /// The app-log detail of a failure: "machine|cli|id: text".
    static QString reportDetail(const SessionConversationTarget& target, const QString& text);

    const SessionConversationTarget& target() const { return m_target; }
    QString key() const;
    const QList<SessionAttachment>& attachments() const { return m_attachments; }
    const QList<std::shared_ptr<AttachmentUpload>>& uploads() const { return m_uploads; }
    bool isAwaitingUploads() const { return m_awaitingUploads; }
    int pending() const { return m_pending; }
    bool inserting() const { return m_inserting; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }
    const QStringList& failedSelections() const { return m_failedSelections; }
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);

    std::shared_ptr<AttachmentUpload> enqueue(const SessionAttachmentInput& input);
    void selectionFailed(const QString& errorText, const std::optional<QString>& name = std::nullopt);
    void removeUpload(const QString& uploadID);
    void retryUpload(const QString& uploadID);
    void removeReference(const QString& attachmentID);
    void removeFailedSelections();
    void report(const QString& text);

    /// Whether anything waits to be sent (records, uploads or a non-blank caption).
    bool hasContent() const;

    /// Types the caption and the references into the terminal (see above). Never throws.
    QCoro::Task<void> sendDraft(std::function<std::optional<SessionConversationTarget>()> current,
                                std::function<bool()> writable, std::function<QString()> generation, Send send);
    /// Types one staged record's reference without Enter. Never throws.
    QCoro::Task<void> insert(SessionAttachment attachment, std::optional<SessionConversationTarget> current, bool writable,
                             Send send);

    /// Upload retry waits (tests shorten them).
    void setRetryDelay(std::function<qint64(int)> delay) { m_retryDelay = std::move(delay); }

Q_SIGNALS:
    void changed();

private:
    void restore();
    void save();
    void start(const std::shared_ptr<AttachmentUpload>& upload);
    AttachmentUpload::Finish finishHandler();
    void setFailedSelections(QStringList lines);
    void setError(std::optional<QString> error);
    void setNotice(std::optional<QString> notice);
    QCoro::Task<void> waitForUploads(CancellationToken token);
    void notConfirmed(const QString& errorText);

    SessionConversationTarget m_target;
    Preferences* m_defaults;
    Operations m_operations;
    Clock* m_clock;
    QList<SessionAttachment> m_attachments;
    QList<std::shared_ptr<AttachmentUpload>> m_uploads;
    bool m_awaitingUploads = false;
    int m_pending = 0;
    bool m_inserting = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    QStringList m_failedSelections;
    QString m_draft;
    std::function<qint64(int)> m_retryDelay;
};

} // namespace tolvane
