#include "TolvaneMac/transcript/SessionFileQuickPreview.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionFileQuickPreview::SessionFileQuickPreview(QString path, SessionConversationTarget target, APIClient client,
                                                 QWidget* parent)
    : QDialog(parent)
    , m_path(std::move(path))
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_stack(new QStackedWidget(this))
    , m_loading(new QLabel(QStringLiteral("Loading file…"), this))
    , m_failure(new QWidget(this))
    , m_image(new QLabel(this))
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("session-file-preview"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QFileInfo(m_path).fileName());
    resize(720, 560);
    auto* column = new QVBoxLayout(this);
    m_loading->setAlignment(Qt::AlignCenter);
    auto* failureColumn = new QVBoxLayout(m_failure);
    auto* failureText = new QLabel(QStringLiteral("Could not open this file."), m_failure);
    failureText->setObjectName(QStringLiteral("session-file-preview-failure"));
    failureText->setAlignment(Qt::AlignCenter);
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_failure);
    retry->setObjectName(QStringLiteral("session-file-preview-retry"));
    failureColumn->addStretch(1);
    failureColumn->addWidget(failureText);
    failureColumn->addWidget(retry, 0, Qt::AlignCenter);
    failureColumn->addStretch(1);
    connect(retry, &QPushButton::clicked, this, &SessionFileQuickPreview::load);
    auto* imageScroll = new QScrollArea(this);
    imageScroll->setWidget(m_image);
    imageScroll->setAlignment(Qt::AlignCenter);
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("session-file-preview-text"));
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(imageScroll);
    m_stack->addWidget(m_text);
    column->addWidget(m_stack, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("session-file-preview-done"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
    load();
}

QString SessionFileQuickPreview::routePath(const SessionConversationTarget& target, const QString& path)
{
    auto q = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return QStringLiteral("/api/home/session-file?machine=%1&cli=%2&id=%3&path=%4")
        .arg(q(target.machine), q(target.cli), q(target.id), q(path));
}

void SessionFileQuickPreview::load()
{
    m_task.cancel();
    m_state = State::loading;
    m_stack->setCurrentWidget(m_loading);
    Q_EMIT stateChanged();
    m_task = CancellationToken();
    OwnedTask::start(
        this, QStringLiteral("file preview"),
        [this, client = m_client, route = routePath(m_target, m_path)](CancellationToken token) -> QCoro::Task<void> {
            QByteArray bytes;
            bool ok = true;
            try {
                bytes = co_await client.getData(Endpoint::railPath(route), token);
            } catch (const CancelledError&) {
                throw;
            } catch (...) {
                ok = false;
            }
            token.throwIfCancelled();
            if (!ok) {
                m_state = State::failed;
                m_stack->setCurrentWidget(m_failure);
                Q_EMIT stateChanged();
                co_return;
            }
            present(bytes);
        },
        m_task);
}

void SessionFileQuickPreview::present(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(256);
    const QImage image = reader.canRead() ? reader.read() : QImage();
    if (!image.isNull()) {
        m_image->setPixmap(QPixmap::fromImage(image));
        m_image->adjustSize();
        m_stack->setCurrentIndex(2);
    } else {
        // HTML and every other text show as plain text; binary shows as what it decodes to.
        m_text->setPlainText(QString::fromUtf8(bytes.left(4 * 1024 * 1024)));
        m_stack->setCurrentWidget(m_text);
    }
    m_state = State::shown;
    Q_EMIT stateChanged();
}

} // namespace tolvane
