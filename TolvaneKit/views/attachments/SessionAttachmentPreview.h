#pragma once
// The small view of one attachment of a session message: a thumbnail for an
// image, a card with a document symbol, the short name and (wide message
// form) the size for any other file. Three styles: `message` (under a
// transcript message), `pending` (a chip staged in the composer; with
// `chatDockPicture` a 64-point-high picture 1 to 96 points wide) and `tile`
// (a square of `tileSize`). The thumbnail comes from the shared thumbnail
// table, the local preview bytes of an upload this computer still sends, or
// the server (GET "/api/home/chat/attachment", then its "&preview=1" form
// when the stored bytes do not decode) — from the server only while the
// window and the conversation tab are active. A failed load offers "Retry
// preview". Pressing the thumbnail asks for the quick preview. While this
// computer still sends the attachment (it has a local preview id), a bar
// under it follows the progress centre's entry for that id, and a ring laid
// over an image's thumbnail shows the same progress until the upload
// completes (a failed upload keeps the ring, in its failed form). A shown
// image has the image menu ("Copy", "Reply", "Save image") on a right click.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/ReplyTarget.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;

namespace tolvane {

class AttachmentProgressBar;
class AttachmentProgressCenter;
class AttachmentProgressRing;
class ChatImageActions;
class SessionAttachmentFileAction;
class Clock;

class SessionAttachmentPreview : public QWidget {
    Q_OBJECT
public:
    enum class Style { message, pending, tile };

    SessionAttachmentPreview(SessionMessageAttachment attachment, SessionConversationTarget target,
                             std::optional<APIClient> client, bool compact, Style style, bool chatDockPicture,
                             double tileSize = 116, QWidget* parent = nullptr,
                             AttachmentProgressCenter* progressCenter = nullptr);
    ~SessionAttachmentPreview() override;

    const SessionMessageAttachment& attachment() const { return m_attachment; }
    bool isImage() const { return m_attachment.canPreview(); }
    bool hasImage() const { return !m_image.isNull(); }
    bool isFailed() const { return m_failed; }
    qint64 retryCount() const { return m_retry; }
    /// machine|cli|id:attachmentId:retry.
    QString loadKey() const;
    /// The load key + ":true" / ":false" (window and tab active).
    QString taskKey() const;
    /// The picture's frame in points.
    QSize pictureSize() const;
    /// The short name shown ("…" in the middle, 22 or 36 characters).
    QString shortName() const;
    double maximumWidthPoints() const;
    QPushButton* retryButton() const { return m_retryButton; }
    /// "Save file" under a file that is no picture (message and tile styles with a client), else null.
    SessionAttachmentFileAction* fileAction() const { return m_fileAction; }
    /// The upload's progress bar (only for an attachment this computer sends).
    AttachmentProgressBar* progressBar() const { return m_progress; }
    /// The ring over an image's thumbnail while this computer sends it (null otherwise).
    AttachmentProgressRing* progressRing() const { return m_ring; }

    /// What the image menu uses besides the image: the clock of its
    /// feedback, the composer's reply (none: no "Reply") and where to save
    /// (none: a file dialog asks).
    struct ImageMenuServices {
        Clock* clock = nullptr;
        std::function<void(const ReplyTarget&)> replyHandler;
        std::optional<ReplyTarget> reply;
        std::function<std::optional<QString>(const QString&)> savePath;
    };
    void setImageMenuServices(ImageMenuServices services);
    /// The image menu of the shown image; null while no image is shown and
    /// on a staged (pending) chip, which has none.
    QMenu* makeImageMenu(QWidget* parent = nullptr);
    /// The actions behind the menu (made with the first menu), else null.
    ChatImageActions* imageActions() const { return m_imageActions; }

    /// Whether the window is active and the conversation tab is in front:
    /// the server is asked only then.
    void setVisibleForLoading(bool visible);
    void retry();

Q_SIGNALS:
    void quickPreviewRequested(const tolvane::SessionMessageAttachment& attachment);
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void restartLoad();
    void applyImage(const QImage& image);
    void sync();
    QRect pictureRect() const;

    SessionMessageAttachment m_attachment;
    SessionConversationTarget m_target;
    std::optional<APIClient> m_client;
    bool m_compact;
    Style m_style;
    bool m_chatDockPicture;
    double m_tileSize;
    QImage m_image;
    bool m_failed = false;
    qint64 m_retry = 0;
    bool m_visible = true;
    QString m_activeKey;
    QString m_taskKey;
    CancellationToken m_task = CancellationToken::none();
    QLabel* m_name;
    QLabel* m_size;
    QPushButton* m_retryButton = nullptr;
    SessionAttachmentFileAction* m_fileAction = nullptr;
    AttachmentProgressBar* m_progress = nullptr;
    AttachmentProgressRing* m_ring = nullptr;
    bool m_uploadDone = false;
    ImageMenuServices m_menuServices;
    ChatImageActions* m_imageActions = nullptr;
    qint64 m_menuImageKey = 0;
};

} // namespace tolvane
