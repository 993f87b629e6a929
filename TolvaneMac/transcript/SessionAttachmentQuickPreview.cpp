/*
 * Shows one attachment in a dialog whose pages are all built up front and then switched. load()
 * fetches the bytes in a cancellable task and ends in one of three ways: a picture goes into a
 * zoomable view, other content goes to showFile, which picks text, PDF or the save card, and an
 * error leads to the failure page, from which retry() loads again. Every change of page goes
 * through setPhase, which keeps m_phase, the visible page and the phaseChanged signal together.
 * The file's bytes stay in memory so that saving needs no second request.
 */
#include "TolvaneMac/transcript/SessionAttachmentQuickPreview.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/attachments/SessionAttachmentDisplayName.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/PlatformError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/models/attachments/SessionAttachmentExport.h"
#include "TolvaneKit/views/attachments/SessionAttachmentBytesLoader.h"
#include "TolvaneKit/views/attachments/SessionAttachmentZoomableImage.h"
#include "TolvaneMac/transcript/SessionFilePdfView.h"

#include <QtCore/QLocale>
#include <QtCore/QMimeDatabase>
#include <QtCore/QSaveFile>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QPointer>

namespace tolvane {

namespace {

/// Whether bytes read as text: UTF-8 without control characters other than blanks.
bool quickPreviewIsText(const QByteArray& bytes, const QString& mime)
{
    // A declared text type is believed without looking at the bytes, so even an empty text file
    // counts as text.
    if (mime.startsWith(QLatin1String("text/")) || mime == QLatin1String("application/json")) return true;
    // Without such a type only the first 4096 bytes decide. An empty file is then not text and
    // ends up on the save card.
    const QByteArray head = bytes.left(4096);
    // The cast to unsigned matters where char is signed: the byte 0xC3, which begins many accented
    // letters in UTF-8, would otherwise be negative and rejected as a control character. Bytes
    // from 0x80 up pass.
    for (const char c : head)
        if ((uchar(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7f) return false;
    return !head.isEmpty();
}

} // namespace

SessionAttachmentQuickPreview::SessionAttachmentQuickPreview(SessionMessageAttachment attachment,
                                                             SessionConversationTarget target, APIClient client,
                                                             QWidget* parent, Exporter exporter)
    : QDialog(parent)
    , m_attachment(std::move(attachment))
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_exporter(std::move(exporter))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("attachment-quick-preview"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(720, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* lines = new QVBoxLayout(header);
    lines->setContentsMargins(16, 10, 16, 10);
    lines->setSpacing(2);
    // The label shows the shortened name; the tooltip and the accessible name below carry the
    // whole one.
    m_name = new QLabel(SessionAttachmentDisplayName::middleTruncated(m_attachment.name,
                                                                     SessionAttachmentDisplayName::fullLimit),
                        header);
    m_name->setObjectName(QStringLiteral("attachment-quick-preview-name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(DesignFont::headline());
    m_name->setToolTip(m_attachment.name);
    m_name->setAccessibleName(m_attachment.name);
    // The locale is fixed to English, so the size reads the same whatever the system language is.
    auto* size = new QLabel(QLocale(QLocale::English).formattedDataSize(m_attachment.size), header);
    size->setObjectName(QStringLiteral("attachment-quick-preview-size"));
    QPalette muted = size->palette();
    muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    size->setPalette(muted);
    lines->addWidget(m_name);
    lines->addWidget(size);
    column->addWidget(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    m_loading = new QLabel(QStringLiteral("Loading preview…"), this);
    static_cast<QLabel*>(m_loading)->setAlignment(Qt::AlignCenter);
    m_failure = new QWidget(this);
    auto* failureColumn = new QVBoxLayout(m_failure);
    failureColumn->setSpacing(10);
    auto* failureText = new QLabel(QStringLiteral("Could not load this file."), m_failure);
    failureText->setObjectName(QStringLiteral("attachment-quick-preview-failure"));
    auto* retryButton = new QPushButton(QStringLiteral("Retry"), m_failure);
    retryButton->setObjectName(QStringLiteral("attachment-quick-preview-retry"));
    connect(retryButton, &QPushButton::clicked, this, &SessionAttachmentQuickPreview::retry);
    failureColumn->addStretch(1);
    failureColumn->addWidget(failureText, 0, Qt::AlignCenter);
    failureColumn->addWidget(retryButton, 0, Qt::AlignCenter);
    failureColumn->addStretch(1);
    m_pictureHolder = new QWidget(this);
    m_pictureHolder->setObjectName(QStringLiteral("attachment-quick-preview-image"));
    m_pictureHolder->setAccessibleName(m_attachment.name);
    auto* pictureColumn = new QVBoxLayout(m_pictureHolder);
    pictureColumn->setContentsMargins(0, 0, 0, 0);

    // A file that is no picture: its text, its PDF pages, or a card to save it from.
    m_files = new QStackedWidget(this);
    // These three pages are switched by widget pointer in showFile, so their order in m_files does
    // not matter.
    m_text = new QPlainTextEdit(m_files);
    m_text->setObjectName(QStringLiteral("attachment-quick-preview-text"));
    m_text->setAccessibleName(QStringLiteral("File text"));
    m_text->setReadOnly(true);
    m_pdf = new SessionFilePdfView(m_files);
    m_pdf->setObjectName(QStringLiteral("attachment-quick-preview-pdf"));
    m_pdf->setAccessibleName(QStringLiteral("PDF pages"));
    m_card = new QWidget(m_files);
    m_card->setObjectName(QStringLiteral("attachment-quick-preview-card"));
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setSpacing(8);
    auto* cardName = new QLabel(m_attachment.name, m_card);
    cardName->setTextFormat(Qt::PlainText);
    cardName->setFont(DesignFont::headline());
    auto* cardNote = new QLabel(QStringLiteral("No preview is available for this file."), m_card);
    auto* saveButton = new QPushButton(QStringLiteral("Save…"), m_card);
    saveButton->setObjectName(QStringLiteral("attachment-quick-preview-save"));
    saveButton->setAccessibleName(QStringLiteral("Save file"));
    connect(saveButton, &QPushButton::clicked, this, &SessionAttachmentQuickPreview::saveHeldBytes);
    m_saveFeedback = new QLabel(m_card);
    m_saveFeedback->setObjectName(QStringLiteral("attachment-quick-preview-save-feedback"));
    m_saveFeedback->setTextFormat(Qt::PlainText);
    m_saveFeedback->hide();
    cardColumn->addStretch(1);
    cardColumn->addWidget(cardName, 0, Qt::AlignCenter);
    cardColumn->addWidget(cardNote, 0, Qt::AlignCenter);
    cardColumn->addWidget(saveButton, 0, Qt::AlignCenter);
    cardColumn->addWidget(m_saveFeedback, 0, Qt::AlignCenter);
    cardColumn->addStretch(1);
    m_files->addWidget(m_text);
    m_files->addWidget(m_pdf);
    m_files->addWidget(m_card);
    // The order of these four calls must match the Phase enum, because setPhase uses the phase as
    // the page index: image is 0, file 1, loading 2 and failed 3. A new phase needs its page at
    // the same position.
    m_stack->addWidget(m_pictureHolder);
    m_stack->addWidget(m_files);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_failure);
    column->addWidget(m_stack, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(12, 6, 12, 10);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("attachment-quick-preview-done"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
    // Must follow the building of the pages, since load() switches m_stack straight away. The
    // phaseChanged it emits comes before a caller can connect, so the first state has to be read
    // from phase().
    load();
}

SessionAttachmentQuickPreview::~SessionAttachmentQuickPreview()
{
    // Tells a load still under way to stop; its coroutine checks the token after each wait before
    // it touches the dialog.
    m_task.cancel();
}

QString SessionAttachmentQuickPreview::fileText() const
{
    return m_text->toPlainText();
}

QString SessionAttachmentQuickPreview::saveFeedback() const
{
    // isHidden() asks for the label's own flag, so the text is reported even while the dialog or
    // the card page is not on screen.
    return m_saveFeedback->isHidden() ? QString() : m_saveFeedback->text();
}

void SessionAttachmentQuickPreview::retry()
{
    // Counts repeated loads only; the one started by the constructor leaves it at 0.
    ++m_retry;
    load();
}

void SessionAttachmentQuickPreview::setPhase(Phase phase)
{
    m_phase = phase;
    m_stack->setCurrentIndex(int(phase));
    Q_EMIT phaseChanged();
}

void SessionAttachmentQuickPreview::showFile(const QByteArray& bytes)
{
    // All the bytes are kept here, also when the text view shows only a part of them.
    m_fileBytes = bytes;
    // A message from an earlier save must not appear beside newly loaded content.
    m_saveFeedback->hide();
    const QString mime = m_attachment.mime.toLower();
    // Either the declared type or the leading signature makes it a PDF, so a file declared as text
    // that starts with the signature is tried as a PDF first.
    const bool pdf = mime == QLatin1String("application/pdf") || bytes.startsWith("%PDF-");
    // A PDF that the view cannot load falls through to the card and not to text, because the text
    // branch requires that it is no PDF.
    if (pdf && m_pdf->load(bytes)) {
        m_fileView = FileView::pdf;
        m_files->setCurrentWidget(m_pdf);
    } else if (!pdf && quickPreviewIsText(bytes, mime)) {
        m_fileView = FileView::text;
        // The view gets at most the first 4 MiB: of a 10 MiB log it shows the first 4, while
        // m_fileBytes holds all 10.
        m_text->setPlainText(QString::fromUtf8(bytes.left(4 * 1024 * 1024)));
        m_files->setCurrentWidget(m_text);
    } else {
        m_fileView = FileView::card;
        m_files->setCurrentWidget(m_card);
    }
    setPhase(Phase::file);
}

void SessionAttachmentQuickPreview::saveHeldBytes()
{
    const QString suggested = SessionAttachmentExport::fileName(m_attachment.name, m_attachment.mime);
    std::optional<QString> path;
    // A given exporter replaces the file dialog entirely, so its empty answer counts as cancelled
    // and no dialog follows.
    if (m_exporter) {
        path = m_exporter(suggested);
    } else if (const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Save file"), suggested);
               !chosen.isEmpty()) {
        path = chosen;
    }
    // Cancelling writes nothing and leaves an earlier save message as it was.
    if (!path || path->isEmpty()) return;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing file at that path untouched.
    QSaveFile file(*path);
    // All three steps must succeed, in this order. Comparing the count catches a short write, and
    // without the commit the new content is dropped.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(m_fileBytes) == m_fileBytes.size() && file.commit();
    m_saveFeedback->setText(written ? QStringLiteral("File saved.") : QStringLiteral("Could not save the file. Please try again."));
    m_saveFeedback->show();
    if (!written) Log::failure(QStringLiteral("attachment save failed"));
}

void SessionAttachmentQuickPreview::load()
{
    // Cancels the token of the previous load, so it must come before m_task is replaced below;
    // otherwise the old load could still finish and overwrite the new one's page.
    m_task.cancel();
    setPhase(Phase::loading);
    m_task = CancellationToken();
    const bool isImage = m_attachment.canPreview();
    // The coroutine reaches the dialog only through this pointer, which becomes null when the
    // dialog is destroyed, and works on its own copies of the client, target and attachment.
    QPointer<SessionAttachmentQuickPreview> self(this);
    OwnedTask::start(
        this, QStringLiteral("attachment quick preview"),
        [self, client = m_client, target = m_target, attachment = m_attachment,
         isImage](CancellationToken token) -> QCoro::Task<void> {
            QImage image;
            QByteArray bytes;
            try {
                QCoro::Task<QByteArray> loading = SessionAttachmentBytesLoader::load(attachment, target, client, token);
                bytes = co_await std::move(loading);
                // Checked after each wait: the dialog may be gone, or a newer load may have taken
                // over.
                if (token.isCancelled() || !self) co_return;
                // Only pictures need this second step; the raw bytes of other files go to
                // showFile.
                if (isImage) {
                    QCoro::Task<QImage> decoding = SessionAttachmentBytesLoader::image(
                        bytes, attachment, target, client, SessionAttachmentBytesLoader::decoder(maximumPixels), token);
                    image = co_await std::move(decoding);
                }
            } catch (...) {
                if (token.isCancelled() || !self) co_return;
                const APIError error = APIError::from(std::current_exception());
                // A cancelled request is not a failure, so it neither logs nor shows the failure
                // page.
                if (error.kind() == APIError::Case::cancelled) co_return;
                Log::failure(QStringLiteral("attachment quick preview failed: ") +
                             PlatformErrors::userDescription(std::current_exception()));
                self->setPhase(Phase::failed);
                co_return;
            }
            if (token.isCancelled() || !self) co_return;
            if (isImage) {
                self->m_image = image;
                // The previous view is deleted first, so that repeated loads leave a single
                // picture in the holder. On the first load the pointer is null and the delete does
                // nothing.
                delete self->m_zoomable;
                self->m_zoomable = new SessionAttachmentZoomableImage(image, attachment.name, self->m_pictureHolder);
                self->m_pictureHolder->layout()->addWidget(self->m_zoomable);
                self->setPhase(Phase::image);
            } else {
                self->showFile(bytes);
            }
        },
        m_task);
}

} // namespace tolvane
