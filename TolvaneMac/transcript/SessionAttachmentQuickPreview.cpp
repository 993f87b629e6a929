#include "TolvaneMac/transcript/SessionAttachmentQuickPreview.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/attachments/SessionAttachmentDisplayName.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QBuffer>
#include <QtCore/QLocale>
#include <QtGui/QImageReader>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace tolvane {

namespace {

/// A picture decoded at most `limit` pixels on its long side; null when the bytes are none.
QImage quickPreviewDecode(const QByteArray& bytes, int limit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > limit)
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

SessionAttachmentQuickPreview::SessionAttachmentQuickPreview(SessionMessageAttachment attachment,
                                                             SessionConversationTarget target, APIClient client,
                                                             QWidget* parent)
    : QDialog(parent)
    , m_attachment(std::move(attachment))
    , m_target(std::move(target))
    , m_client(std::move(client))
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
    m_name = new QLabel(SessionAttachmentDisplayName::middleTruncated(m_attachment.name,
                                                                     SessionAttachmentDisplayName::fullLimit),
                        header);
    m_name->setObjectName(QStringLiteral("attachment-quick-preview-name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(DesignFont::headline());
    m_name->setToolTip(m_attachment.name);
    m_name->setAccessibleName(m_attachment.name);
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
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("attachment-quick-preview-image"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setAccessibleName(m_attachment.name);
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("attachment-quick-preview-text"));
    m_text->setReadOnly(true);
    m_stack->addWidget(m_picture);
    m_stack->addWidget(m_text);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_failure);
    column->addWidget(m_stack, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(12, 6, 12, 10);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("attachment-quick-preview-done"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
    load();
}

SessionAttachmentQuickPreview::~SessionAttachmentQuickPreview()
{
    m_task.cancel();
}

QString SessionAttachmentQuickPreview::fileText() const
{
    return m_text->toPlainText();
}

void SessionAttachmentQuickPreview::retry()
{
    ++m_retry;
    load();
}

void SessionAttachmentQuickPreview::setPhase(Phase phase)
{
    m_phase = phase;
    m_stack->setCurrentIndex(int(phase));
    if (phase == Phase::image) fitImage();
    Q_EMIT phaseChanged();
}

void SessionAttachmentQuickPreview::fitImage()
{
    if (m_image.isNull()) return;
    const QSize room = m_stack->size().boundedTo(m_image.size()).expandedTo(QSize(1, 1));
    m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void SessionAttachmentQuickPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_phase == Phase::image) fitImage();
}

void SessionAttachmentQuickPreview::load()
{
    m_task.cancel();
    setPhase(Phase::loading);
    m_task = CancellationToken();
    const bool isImage = m_attachment.canPreview();
    OwnedTask::start(
        this, QStringLiteral("attachment quick preview"),
        [this, client = m_client, target = m_target, attachment = m_attachment,
         isImage](CancellationToken token) -> QCoro::Task<void> {
            const MachineID machine(target.machine);
            const CLIKind cli(target.cli);
            QImage image;
            QByteArray bytes;
            try {
                if (attachment.size > maximumBytes)
                    throw std::runtime_error("The attachment is larger than 25 MB.");
                bytes = co_await client.getData(
                    Endpoint::sessionAttachmentPreview(machine, cli, target.id, attachment.attachmentId), token);
                token.throwIfCancelled();
                if (bytes.size() != attachment.size)
                    throw std::runtime_error("The server sent a different number of bytes than the attachment holds.");
                if (isImage) {
                    image = quickPreviewDecode(bytes, maximumPixels);
                    if (image.isNull()) {
                        Log::failure(QStringLiteral("attachment decode failed, using the server preview: not an image"));
                        const QByteArray preview = co_await client.getData(
                            Endpoint::sessionAttachmentServerPreview(machine, cli, target.id, attachment.attachmentId),
                            token);
                        token.throwIfCancelled();
                        image = quickPreviewDecode(preview, maximumPixels);
                        if (image.isNull()) throw std::runtime_error("The server's preview is not an image.");
                    }
                }
            } catch (const CancelledError&) {
                throw;
            } catch (...) {
                token.throwIfCancelled();
                const APIError error = APIError::from(std::current_exception());
                if (error.kind() == APIError::Case::cancelled) co_return;
                Log::failure(QStringLiteral("attachment quick preview failed: ") + error.errorDescription());
                setPhase(Phase::failed);
                co_return;
            }
            token.throwIfCancelled();
            if (isImage) {
                m_image = image;
                setPhase(Phase::image);
            } else {
                // Any other file shows as the text it decodes to, from memory.
                m_text->setPlainText(QString::fromUtf8(bytes.left(4 * 1024 * 1024)));
                setPhase(Phase::file);
            }
        },
        m_task);
}

} // namespace tolvane
