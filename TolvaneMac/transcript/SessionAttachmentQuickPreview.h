#pragma once
// The full preview sheet of one attachment of a chat message ("Preview",
// 720 × 560, "Done"): a header with the name (shortened in the middle to 36
// characters, the whole name as tooltip) and the size, then "Loading
// preview…", the picture (zoomable 1–6×), a PDF's pages, a text file as
// plain text, any other file as a card with "Save…", or "Could not load this
// file." with "Retry". The bytes come through `SessionAttachmentBytesLoader`
// (declared over 25 MiB: refused without a request; exactly the declared
// size); a picture that does not decode is replaced by the server's own
// preview. Everything is shown from memory: nothing the server sends is
// written to disk unless the owner saves it, and nothing is opened outside.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtGui/QImage>
#include <QtWidgets/QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace tolvane {

class SessionAttachmentZoomableImage;
class SessionFilePdfView;

class SessionAttachmentQuickPreview final : public QDialog {
    Q_OBJECT
public:
    enum class Phase { image, file, loading, failed };
    /// How a file that is no picture is shown.
    enum class FileView { none, text, pdf, card };
    static constexpr qint64 maximumBytes = 25 * 1024 * 1024;
    static constexpr int maximumPixels = 4096;
    /// Asks where to save, from the suggested name; none: cancelled.
    using Exporter = std::function<std::optional<QString>(const QString& suggestedName)>;

    /// `exporter` serves "Save…" of the file card (none: a file dialog asks).
    SessionAttachmentQuickPreview(SessionMessageAttachment attachment, SessionConversationTarget target,
                                  APIClient client, QWidget* parent = nullptr, Exporter exporter = {});
    ~SessionAttachmentQuickPreview() override;

    Phase phase() const { return m_phase; }
    qint64 retryCount() const { return m_retry; }
    /// The decoded picture (image phase).
    const QImage& image() const { return m_image; }
    /// The text shown for a text file.
    QString fileText() const;
    FileView fileView() const { return m_fileView; }
    SessionAttachmentZoomableImage* zoomableImage() const { return m_zoomable; }
    SessionFilePdfView* pdfView() const { return m_pdf; }
    /// The file card's save line (empty when none is shown).
    QString saveFeedback() const;
    QLabel* nameLabel() const { return m_name; }
    /// Loads again ("Retry").
    void retry();

Q_SIGNALS:
    void phaseChanged();

private:
    void load();
    void setPhase(Phase phase);
    void showFile(const QByteArray& bytes);
    void saveHeldBytes();

    SessionMessageAttachment m_attachment;
    SessionConversationTarget m_target;
    APIClient m_client;
    Phase m_phase = Phase::loading;
    qint64 m_retry = 0;
    QImage m_image;
    QByteArray m_fileBytes;
    FileView m_fileView = FileView::none;
    Exporter m_exporter;
    QLabel* m_name;
    QStackedWidget* m_stack;
    QWidget* m_loading;
    QWidget* m_failure;
    QWidget* m_pictureHolder;
    SessionAttachmentZoomableImage* m_zoomable = nullptr;
    QStackedWidget* m_files;
    QPlainTextEdit* m_text;
    SessionFilePdfView* m_pdf;
    QWidget* m_card;
    QLabel* m_saveFeedback;
    CancellationToken m_task = CancellationToken::none();
};

} // namespace tolvane
