#pragma once
// The full preview sheet of one attachment of a chat message ("Preview",
// 720 × 560, "Done"): a header with the name (shortened in the middle to 36
// characters, the whole name as tooltip) and the size, then "Loading
// preview…", the picture fitted into the sheet, the file shown as plain text,
// or "Could not load this file." with "Retry". The bytes come from GET
// "/api/home/chat/attachment" and must be exactly the attachment's declared
// size; an attachment declared over 25 MiB is refused without a request. A
// picture that does not decode is replaced by the server's own preview
// ("&preview=1"). Everything is shown from memory: nothing the server sends
// is written to disk.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtGui/QImage>
#include <QtWidgets/QDialog>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace tolvane {

class SessionAttachmentQuickPreview final : public QDialog {
    Q_OBJECT
public:
    enum class Phase { image, file, loading, failed };
    static constexpr qint64 maximumBytes = 25 * 1024 * 1024;
    static constexpr int maximumPixels = 4096;

    SessionAttachmentQuickPreview(SessionMessageAttachment attachment, SessionConversationTarget target,
                                  APIClient client, QWidget* parent = nullptr);
    ~SessionAttachmentQuickPreview() override;

    Phase phase() const { return m_phase; }
    qint64 retryCount() const { return m_retry; }
    /// The decoded picture (image phase).
    const QImage& image() const { return m_image; }
    /// The text shown for a file that is no picture.
    QString fileText() const;
    QLabel* nameLabel() const { return m_name; }
    /// Loads again ("Retry").
    void retry();

Q_SIGNALS:
    void phaseChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void setPhase(Phase phase);
    void fitImage();

    SessionMessageAttachment m_attachment;
    SessionConversationTarget m_target;
    APIClient m_client;
    Phase m_phase = Phase::loading;
    qint64 m_retry = 0;
    QImage m_image;
    QLabel* m_name;
    QStackedWidget* m_stack;
    QWidget* m_loading;
    QWidget* m_failure;
    QLabel* m_picture;
    QPlainTextEdit* m_text;
    CancellationToken m_task = CancellationToken::none();
};

} // namespace tolvane
