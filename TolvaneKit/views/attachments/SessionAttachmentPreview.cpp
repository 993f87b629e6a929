/*
 * Shows one attachment as a painted picture or icon with captions below, and finds the picture in
 * stages: cached thumbnail, locally held bytes, then the server. Loading goes through
 * `restartLoad`, which compares keys built from the target, attachment, retry count and
 * visibility, and cancels the old task before starting another. A result arrives through
 * `applyImage` or `m_failed`, after which `sync` refits the layout, ring and retry button.
 * Painting, clicks and the ring share `pictureRect`, so they agree on where the picture is.
 */
#include "TolvaneKit/views/attachments/SessionAttachmentPreview.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/attachments/AttachmentChipGeometry.h"
#include "TolvaneKit/models/attachments/AttachmentLocalPreviewCache.h"
#include "TolvaneKit/models/attachments/SessionAttachmentDisplayName.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"
#include "TolvaneKit/views/attachments/AttachmentProgressBar.h"
#include "TolvaneKit/views/attachments/AttachmentProgressRing.h"
#include "TolvaneKit/views/chat/ChatImageActions.h"
#include "TolvaneKit/views/attachments/AttachmentThumbnails.h"
#include "TolvaneKit/views/attachments/SessionAttachmentBytesLoader.h"
#include "TolvaneKit/views/attachments/SessionAttachmentFileAction.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

QLabel* attachmentPreviewCaption(QWidget* parent, const QString& name, double points)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    // The size passed in is multiplied by 0.75 to get the font's point size: 11 becomes 8.25.
    f.setPointSizeF(points * 0.75);
    label->setFont(f);
    return label;
}

} // namespace

SessionAttachmentPreview::SessionAttachmentPreview(SessionMessageAttachment attachment, SessionConversationTarget target,
                                                   std::optional<APIClient> client, bool compact, Style style,
                                                   bool chatDockPicture, double tileSize, QWidget* parent,
                                                   AttachmentProgressCenter* progressCenter)
    : QWidget(parent)
    , m_attachment(std::move(attachment))
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_compact(compact)
    , m_style(style)
    , m_chatDockPicture(chatDockPicture)
    , m_tileSize(tileSize)
{
    setObjectName(QStringLiteral("session-attachment-preview"));
    setToolTip(m_attachment.name);
    setAccessibleName(QStringLiteral("Preview ") + m_attachment.name);
    setAccessibleDescription(QStringLiteral("Opens the file so you can check it before sending"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Reserves room for the picture, which `paintEvent` draws directly instead of using a child
    // widget. `sync` looks for this spacer at index 0, so it must stay the first item in the
    // column.
    column->addSpacing(pictureSize().height());
    m_name = attachmentPreviewCaption(this, QStringLiteral("attachment-preview-name"), 11);
    m_name->setText(m_style == Style::tile ? m_attachment.name : shortName());
    column->addWidget(m_name);
    if (m_attachment.localPreviewID) {
        // The upload's progress while this computer sends it (0 when the centre has no entry).
        AttachmentProgressCenter* center = progressCenter ? progressCenter : &AttachmentProgressCenter::shared();
        m_progress = new AttachmentProgressBar(this);
        m_progress->setFixedWidth(int(std::lround(std::min(maximumWidthPoints(), 200.0))));
        const QString local = *m_attachment.localPreviewID;
        // The ring over the thumbnail: gone once the upload completed without failing.
        m_ring = new AttachmentProgressRing(nullptr, nullptr, this);
        m_ring->setObjectName(QStringLiteral("attachment-ring-") + local);
        // Copies the centre's state for this upload into the bar and the ring. The upload counts
        // as done only with an entry of at least 1 that isn't marked failed, so a missing entry or
        // a failure at full progress keeps the ring.
        const auto follow = [this, center, local] {
            const auto entry = center->progress().constFind(local);
            const bool failed = center->failed().contains(local);
            const double progress = entry == center->progress().cend() ? 0 : *entry;
            m_progress->set(progress, failed);
            m_ring->set(progress, false, failed);
            m_uploadDone = entry != center->progress().cend() && *entry >= 1 && !failed;
            sync();
        };
        connect(center, &AttachmentProgressCenter::changed, m_progress, follow);
        // The signal reports later changes only, so the current state is read once here. This
        // calls `sync` before the retry button has been created.
        follow();
        column->addWidget(m_progress);
    }
    m_size = attachmentPreviewCaption(this, QStringLiteral("attachment-preview-size"), 11);
    // The size is formatted in English whatever the system's language.
    m_size->setText(QLocale(QLocale::English).formattedDataSize(m_attachment.size));
    m_size->setVisible(!m_compact && m_style != Style::pending && !isImage());
    column->addWidget(m_size);
    if (m_client && !isImage() && (m_style == Style::message || m_style == Style::tile)) {
        // Files that are no picture offer "Save file" under their card.
        QPointer<SessionAttachmentPreview> self(this);
        m_fileAction = new SessionAttachmentFileAction(
            m_attachment, m_target, *m_client,
            [self](const QString& suggested) -> std::optional<QString> {
                // The service is looked up when the dialog is needed, not when the action is
                // built, because `setImageMenuServices` can supply it only after construction.
                if (self && self->m_menuServices.savePath) return self->m_menuServices.savePath(suggested);
                const QString chosen = QFileDialog::getSaveFileName(self ? self->window() : nullptr,
                                                                    QStringLiteral("Save file"), suggested);
                // An empty name means the dialog was cancelled, which the exporter reports as no
                // path.
                if (chosen.isEmpty()) return std::nullopt;
                return chosen;
            },
            this);
        column->addWidget(m_fileAction);
    }
    m_retryButton = new QPushButton(QStringLiteral("Retry preview"), this);
    m_retryButton->setObjectName(QStringLiteral("attachment-preview-retry"));
    m_retryButton->setFlat(true);
    m_retryButton->hide();
    connect(m_retryButton, &QPushButton::clicked, this, &SessionAttachmentPreview::retry);
    column->addWidget(m_retryButton);
    setMaximumWidth(int(std::lround(maximumWidthPoints())));
    // Comes last because loading can call `sync` at once, which works on the widgets built above.
    restartLoad();
}

SessionAttachmentPreview::~SessionAttachmentPreview()
{
    m_task.cancel();
}

QString SessionAttachmentPreview::loadKey() const
{
    // Identifies what is being loaded and which try it is: machine "a", cli "b", id "c",
    // attachment "d" and a retry count of 1 give "a|b|c:d:1".
    return m_target.machine + QLatin1Char('|') + m_target.cli + QLatin1Char('|') + m_target.id + QLatin1Char(':') +
           m_attachment.attachmentId + QLatin1Char(':') + QString::number(m_retry);
}

QString SessionAttachmentPreview::taskKey() const
{
    // Visibility is kept out of `loadKey`, so scrolling in or out of view can restart the task
    // without throwing away a picture already loaded.
    return loadKey() + (m_visible ? QStringLiteral(":true") : QStringLiteral(":false"));
}

QString SessionAttachmentPreview::shortName() const
{
    return SessionAttachmentDisplayName::middleTruncated(
        m_attachment.name, m_compact ? SessionAttachmentDisplayName::compactLimit : SessionAttachmentDisplayName::fullLimit);
}

double SessionAttachmentPreview::maximumWidthPoints() const
{
    // An image in the chat dock gets 96 even when compact, because that test comes before the
    // compact one. The constructor uses this value as the widget's maximum width, and caps the
    // progress bar at 200.
    switch (m_style) {
    case Style::tile: return m_tileSize;
    case Style::pending: return m_chatDockPicture && isImage() ? 96 : (m_compact ? 140 : 200);
    case Style::message: return isImage() ? 240 : (m_compact ? 120 : 240);
    }
    return 240;
}

QSize SessionAttachmentPreview::pictureSize() const
{
    const int tile = int(std::lround(m_tileSize));
    // Until a picture exists these are the placeholder's sizes. The result changes when `m_image`
    // does, so `sync` must run after each change to keep the layout in step.
    if (m_image.isNull()) {
        if (m_style == Style::tile) return {tile, tile};
        if (m_style == Style::pending && m_chatDockPicture) return {64, 64};
        return {m_compact ? 28 : 40, m_compact ? 28 : 40};
    }
    switch (m_style) {
    case Style::tile: return {tile, tile};
    case Style::pending:
        if (m_chatDockPicture && isImage())
            return {int(std::lround(AttachmentChipGeometry::dockPictureWidth(m_image.width(), m_image.height()))), 64};
        return m_compact ? QSize(140, 100) : QSize(200, 140);
    case Style::message: {
        // Fits the picture into 240 × 240 without enlarging it: 480 × 240 becomes 240 × 120, while
        // 100 × 50 is first scaled up to 240 × 120 and then cut back to 100 × 50. A very flat
        // picture such as 480 × 1 would get height 0, so each side is at least 1.
        const QSize fitted = m_image.size().scaled(240, 240, Qt::KeepAspectRatio);
        return fitted.boundedTo(m_image.size()).expandedTo(QSize(1, 1));
    }
    }
    return {tile, tile};
}

QRect SessionAttachmentPreview::pictureRect() const
{
    return QRect(QPoint(0, 0), pictureSize());
}

void SessionAttachmentPreview::setVisibleForLoading(bool visible)
{
    if (visible == m_visible) return;
    m_visible = visible;
    restartLoad();
}

void SessionAttachmentPreview::retry()
{
    // Raising the count changes both keys. Without that, `restartLoad` would see the same task key
    // and return at once.
    ++m_retry;
    restartLoad();
}

void SessionAttachmentPreview::applyImage(const QImage& image)
{
    m_image = image;
    // The geometry is brought up to date before the signal, so listeners that ask for sizes see
    // those of the new picture.
    sync();
    Q_EMIT imageChanged();
}

void SessionAttachmentPreview::sync()
{
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        if (QLayoutItem* spacer = column->itemAt(0); spacer && spacer->spacerItem()) {
            // A layout doesn't notice a spacer's new size by itself, hence the invalidate() that
            // follows.
            spacer->spacerItem()->changeSize(pictureSize().width(), pictureSize().height());
            column->invalidate();
        }
    }
    // The constructor reaches this through the progress handler before the button exists.
    if (m_retryButton) m_retryButton->setVisible(m_failed);
    if (m_ring) {
        // Laid over an image's thumbnail, centred on the picture.
        m_ring->setVisible(isImage() && !m_uploadDone);
        const QRect picture = pictureRect();
        // QRect::center() rounds down for even sides, and the 1 makes up for it: in a 64-wide
        // picture the centre is 31, so a 20-wide ring lands at 31 - 10 + 1 = 22, with 22 left on
        // both sides.
        m_ring->move(picture.center().x() - m_ring->width() / 2 + 1, picture.center().y() - m_ring->height() / 2 + 1);
        m_ring->raise();
    }
    updateGeometry();
    update();
}

void SessionAttachmentPreview::restartLoad()
{
    const QString key = taskKey();
    // The same target, attachment, try and visibility mean the current task or its result still
    // stands.
    if (key == m_taskKey) return;
    m_taskKey = key;
    // The old coroutine checks its token after each await, so once cancelled here it can't
    // overwrite the state set below.
    m_task.cancel();
    // A new load key resets the picture to the local thumbnail (or none).
    const QString load = loadKey();
    const std::optional<QString> local = m_attachment.localPreviewID;
    if (load != m_activeKey) {
        m_activeKey = load;
        m_image = local ? AttachmentThumbnails::thumbnail(*local).value_or(QImage()) : QImage();
        m_failed = false;
        sync();
    } else if (m_image.isNull() && local) {
        if (const std::optional<QImage> cached = AttachmentThumbnails::thumbnail(*local)) applyImage(*cached);
    }
    // Files that aren't images keep their icon, and a picture already in place needs no task.
    if (!isImage() || !m_image.isNull()) return;
    m_failed = false;
    sync();
    QPointer<SessionAttachmentPreview> self(this);
    // The coroutine works on these copies and reaches the widget only through the QPointer, since
    // the widget may be destroyed while it waits.
    const SessionMessageAttachment attachment = m_attachment;
    const SessionConversationTarget target = m_target;
    const std::optional<APIClient> client = m_client;
    const bool visible = m_visible;
    m_task = OwnedTask::start(this, QStringLiteral("attachment preview"),
                              [self, attachment, target, client, visible](CancellationToken token) -> QCoro::Task<void> {
        // Local bytes are tried even while the preview is out of view; only the download waits for
        // visibility.
        if (attachment.localPreviewID) {
            const QByteArray bytes = AttachmentLocalPreviewCache::images().value(*attachment.localPreviewID);
            if (!bytes.isEmpty()) {
                QFuture<QImage> decoding = AttachmentThumbnails::decodeAsync(bytes);
                const QImage image = co_await decoding;
                if (token.isCancelled() || !self) co_return;
                // Local bytes that don't decode aren't an error: control falls through to the
                // server.
                if (!image.isNull()) {
                    AttachmentThumbnails::store(*attachment.localPreviewID, image);
                    self->applyImage(image);
                    co_return;
                }
            }
        }
        // Being out of view or having no client isn't a failure, so no retry button appears.
        // Becoming visible changes the task key and starts a new attempt.
        if (!visible || !client) co_return;
        try {
            QCoro::Task<QByteArray> fetch = SessionAttachmentBytesLoader::load(attachment, target, *client, token);
            const QByteArray bytes = co_await std::move(fetch);
            // The widget can be destroyed, or a newer load started, during each await, so this
            // test is repeated before every use of `self`.
            if (token.isCancelled() || !self) co_return;
            QCoro::Task<QImage> decoding = SessionAttachmentBytesLoader::image(
                bytes, attachment, target, *client, SessionAttachmentBytesLoader::decoder(AttachmentThumbnails::maxPixels),
                token);
            const QImage image = co_await std::move(decoding);
            if (token.isCancelled() || !self) co_return;
            self->applyImage(image);
        } catch (...) {
            if (token.isCancelled() || !self) co_return;
            // A cancelled request isn't shown as a failed preview.
            if (APIError::from(std::current_exception()).kind() == APIError::Case::cancelled) co_return;
            self->m_failed = true;
            self->sync();
            Log::failure(QStringLiteral("attachment preview failed"));
        }
    });
}

void SessionAttachmentPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect picture = pictureRect();
    if (!m_image.isNull()) {
        // The corner radius is 12 in a message, 8 for a pending chip outside the chat dock, and 10
        // otherwise.
        const double radius = m_style == Style::message ? 12 : (m_style == Style::pending && !m_chatDockPicture ? 8 : 10);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(picture), radius, radius);
        painter.setClipPath(clip);
        const bool fill = m_style == Style::tile;
        // A tile is covered completely and the overflow is cut off by the clip path; the other
        // styles show the whole picture. A 200 × 100 picture in a 100 × 100 tile stays 200 × 100
        // and is drawn from x = 49 - 100 + 1 = -50, so its middle half shows.
        const QSize scaled = m_image.size().scaled(picture.size(), fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        painter.drawImage(QRect(picture.center().x() - scaled.width() / 2 + 1, picture.center().y() - scaled.height() / 2 + 1,
                                scaled.width(), scaled.height()),
                          m_image);
        return;
    }
    if (m_style != Style::pending && !isImage()) {
        QPainterPath card;
        // The card covers the whole widget, behind the captions and buttons too, not just the
        // icon's area.
        card.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(card, RedesignPalette::surface2.resolve(this));
    }
    SymbolIcon::paint(painter, QRectF(picture.adjusted(4, 4, -4, -4)),
                      isImage() ? QStringLiteral("photo") : QStringLiteral("doc"), RedesignPalette::muted.resolve(this));
}

void SessionAttachmentPreview::setImageMenuServices(ImageMenuServices services)
{
    m_menuServices = std::move(services);
    // The cached actions hold copies of the old services, so they are dropped and rebuilt when a
    // menu is next asked for.
    delete m_imageActions;
    m_imageActions = nullptr;
}

QMenu* SessionAttachmentPreview::makeImageMenu(QWidget* parent)
{
    // A staged chip is the owner's own file on its way: nothing to copy,
    // save or reply to yet.
    if (m_image.isNull() || m_style == Style::pending) return nullptr;
    // The actions are reused while the picture stays the same. A QImage's cacheKey() changes with
    // its content, so a newly loaded picture makes them be rebuilt with the right image.
    if (!m_imageActions || m_menuImageKey != m_image.cacheKey()) {
        delete m_imageActions;
        ChatImageActions::Inputs inputs;
        inputs.name = m_attachment.name;
        inputs.image = m_image;
        inputs.reply = m_menuServices.reply;
        if (m_client) {
            // Copies and saves take the stored original, not the thumbnail.
            inputs.originalData = [client = *m_client, target = m_target, id = m_attachment.attachmentId]() {
                return client.getData(
                    Endpoint::sessionAttachmentPreview(MachineID(target.machine), CLIKind(target.cli), target.id, id));
            };
        }
        inputs.onError = [](const QString& message) { Log::failure(QStringLiteral("image action: ") + message); };
        ChatImageActions::Environment environment;
        environment.clock = m_menuServices.clock;
        environment.replyHandler = m_menuServices.replyHandler;
        environment.savePath = m_menuServices.savePath;
        m_imageActions = new ChatImageActions(std::move(inputs), std::move(environment), this);
        m_menuImageKey = m_image.cacheKey();
        m_imageActions->hide(); // the menu only: the chip has no room for the row
    }
    return m_imageActions->makeMenu(parent ? parent : this);
}

void SessionAttachmentPreview::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeImageMenu(this);
    // With no menu to show, the base class ignores the event, which lets a parent widget handle
    // the right-click.
    if (!menu) return QWidget::contextMenuEvent(event);
    // popup() returns at once, so the menu must delete itself on closing; otherwise each
    // right-click would leave one more child on this widget.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void SessionAttachmentPreview::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a left-button release over the picture's own area asks for the full preview; one over
    // the name or the rest of the card doesn't.
    if (event->button() == Qt::LeftButton && pictureRect().contains(event->position().toPoint()))
        Q_EMIT quickPreviewRequested(m_attachment);
}

} // namespace tolvane
