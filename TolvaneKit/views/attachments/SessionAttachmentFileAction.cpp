/*
 * Carries one attachment from a button press to a saved file. `press` starts a coroutine that
 * downloads through SessionAttachmentBytesLoader; when the bytes arrive, `save` asks `m_exporter`
 * for a path and writes them. `m_loading` covers the download alone and blocks a second press
 * during it. `m_task` is the token of the latest download, and the coroutine checks it together
 * with a QPointer before it touches the widget again.
 */
#include "TolvaneKit/views/attachments/SessionAttachmentFileAction.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/attachments/SessionAttachmentExport.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/views/attachments/SessionAttachmentBytesLoader.h"

#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionAttachmentFileAction::SessionAttachmentFileAction(SessionMessageAttachment attachment,
                                                         SessionConversationTarget target, APIClient client,
                                                         Exporter exporter, QWidget* parent)
    : QWidget(parent)
    , m_attachment(std::move(attachment))
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_exporter(std::move(exporter))
    , m_button(new QPushButton(saveTitle, this))
    , m_feedback(new QLabel(this))
{
    setObjectName(QStringLiteral("attachment-file-action"));
    setAccessibleName(QStringLiteral("Save ") + m_attachment.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    m_button->setObjectName(QStringLiteral("attachment-save-file"));
    m_button->setAccessibleName(saveTitle);
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    QFont caption = m_button->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    m_button->setFont(caption);
    m_button->setIcon(QIcon(QPixmap::fromImage(
        SymbolIcon::symbolImage(QStringLiteral("square.and.arrow.down"), 32, palette().color(QPalette::ButtonText)))));
    m_feedback->setObjectName(QStringLiteral("attachment-save-feedback"));
    m_feedback->setAccessibleName(QStringLiteral("Save result"));
    // Plain text keeps the label from reading anything in the message as markup.
    m_feedback->setTextFormat(Qt::PlainText);
    QFont small = m_feedback->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_feedback->setFont(small);
    m_feedback->hide();
    column->addWidget(m_button, 0, Qt::AlignLeft);
    column->addWidget(m_feedback, 0, Qt::AlignLeft);
    connect(m_button, &QPushButton::clicked, this, &SessionAttachmentFileAction::press);
}

SessionAttachmentFileAction::~SessionAttachmentFileAction()
{
    // The coroutine can still resume after this, so it also tests its QPointer before using the
    // widget.
    m_task.cancel();
}

QString SessionAttachmentFileAction::feedback() const
{
    // isHidden() tells whether the line itself was hidden, so the text is reported even while a
    // parent window isn't on screen; isVisible() would fail there.
    return m_feedback->isHidden() ? QString() : m_feedback->text();
}

QString SessionAttachmentFileAction::suggestedName() const
{
    return SessionAttachmentExport::fileName(m_attachment.name, m_attachment.mime);
}

void SessionAttachmentFileAction::setLoading(bool loading)
{
    m_loading = loading;
    m_button->setText(loading ? preparingTitle : saveTitle);
    m_button->setEnabled(!loading);
}

void SessionAttachmentFileAction::setFeedback(const QString& text)
{
    m_feedback->setText(text);
    m_feedback->setVisible(!text.isEmpty());
}

void SessionAttachmentFileAction::press()
{
    if (m_loading) return;
    setLoading(true);
    // Clears the result of the previous press, so an old "File saved." doesn't stand beside a
    // running download.
    setFeedback({});
    QPointer<SessionAttachmentFileAction> self(this);
    // The lambda captures copies of the attachment, target and client, so the download doesn't
    // read members of a widget that may be gone by then.
    m_task = OwnedTask::start(this, QStringLiteral("attachment download"),
                              [self, attachment = m_attachment, target = m_target,
                               client = m_client](CancellationToken token) -> QCoro::Task<void> {
        QByteArray bytes;
        try {
            QCoro::Task<QByteArray> loading = SessionAttachmentBytesLoader::load(attachment, target, client, token);
            bytes = co_await std::move(loading);
        } catch (...) {
            // Nobody is waiting for a result once the download was cancelled or the widget
            // destroyed, so no feedback is set and `finished` isn't emitted.
            if (token.isCancelled() || !self) co_return;
            if (APIError::from(std::current_exception()).kind() == APIError::Case::cancelled) co_return;
            self->setFeedback(downloadFailedText);
            Log::failure(QStringLiteral("attachment download failed"));
            self->setLoading(false);
            Q_EMIT self->finished();
            co_return;
        }
        if (token.isCancelled() || !self) co_return;
        // The button returns to normal before `save` runs, so it doesn't read "Preparing file…"
        // while the exporter is asking for a place.
        self->setLoading(false);
        self->save(bytes);
    });
}

void SessionAttachmentFileAction::save(const QByteArray& bytes)
{
    // A missing exporter, no path and an empty path all count as a cancelled choice.
    const std::optional<QString> path = m_exporter ? m_exporter(suggestedName()) : std::nullopt;
    if (!path || path->isEmpty()) {
        Q_EMIT finished(); // the owner chose no place: no line
        return;
    }
    QSaveFile file(*path);
    // The tests run in order and stop at the first failure; a write of 600 out of 1,000 bytes
    // counts as one. QSaveFile writes to a temporary file and replaces the target only in
    // commit(), so a failed write leaves an existing file as it was.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (written) {
        setFeedback(savedText);
    } else {
        setFeedback(saveFailedText);
        Log::failure(QStringLiteral("attachment save failed"));
    }
    Q_EMIT finished();
}

} // namespace tolvane
