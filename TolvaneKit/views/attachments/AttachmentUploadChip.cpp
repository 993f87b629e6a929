/*
 * Shows an upload as a tile with a remove button and, depending on the form, a name, a progress
 * bar and failure captions. The tile is painted by the chip itself, while the rest are child
 * widgets laid out below or over it. Every change of the upload, and the arrival of its thumbnail,
 * goes through `sync`, which recomputes widths, visibility and the button's place. Removing and
 * retrying are only signalled with the upload's id; the chip changes nothing in the upload. A
 * second, static chip fills the same space while an attachment is still being prepared.
 */
#include "TolvaneKit/views/attachments/AttachmentUploadChip.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/attachments/AttachmentChipGeometry.h"
#include "TolvaneKit/models/attachments/SessionAttachmentDisplayName.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"
#include "TolvaneKit/views/attachments/AttachmentProgressBar.h"
#include "TolvaneKit/views/attachments/AttachmentThumbnails.h"

#include <QtCore/QFutureWatcher>

#include <cmath>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The size is scaled by 0.75 before it becomes the font's point size, so 11 gives 8.25. Plain text
// format keeps markup in a file name or error message from being rendered.
QLabel* uploadChipCaption(QWidget* parent, const QString& name, double points)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(points * 0.75);
    label->setFont(f);
    return label;
}

// The icon is drawn at twice the size and marked with a pixel ratio of 2 afterwards, so the
// drawing works in raw pixels. For a side of 32 the image is 64 wide and the disc covers 16 to 48,
// which shows as a 16-point disc centred in a 32-point click area.
QToolButton* uploadChipRemoveButton(QWidget* parent, int side)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(side, side);
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawEllipse(QRectF(side * 0.5, side * 0.5, side, side));
        SymbolIcon::paint(p, QRectF(side * 0.5, side * 0.5, side, side), QStringLiteral("xmark.circle.fill"), Qt::white);
    }
    image.setDevicePixelRatio(2);
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(QSize(side, side));
    return button;
}

} // namespace

// The form is fixed here for the chip's life: a dock picture needs an image upload, otherwise
// `tight` decides. Its initializer reads `m_upload`, so that member must be declared before
// `m_form`.
AttachmentUploadChip::AttachmentUploadChip(std::shared_ptr<AttachmentUpload> upload, bool tight, bool chatDockPicture,
                                           QWidget* parent)
    : QWidget(parent)
    , m_upload(std::move(upload))
    , m_form(chatDockPicture && m_upload->isImage() ? Form::dockImage : (tight ? Form::tight : Form::plain))
{
    setObjectName(QStringLiteral("attachment-upload-chip"));
    const int side = m_form == Form::dockImage ? 28 : 32;
    m_remove = uploadChipRemoveButton(this, side);
    m_remove->setObjectName(QStringLiteral("composer-remove-upload"));
    m_remove->setAccessibleName(QStringLiteral("Remove ") + m_upload->displayName());
    m_remove->setToolTip(m_remove->accessibleName());
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(m_upload->id()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 6, 0);
    column->setSpacing(4);
    // Reserves the space where `paintEvent` draws the tile. This can be set once because a
    // thumbnail alters only the tile's width, never its height.
    column->addSpacing(tileSize().height());
    m_bar = new AttachmentProgressBar(this);
    m_failedText = uploadChipCaption(this, QStringLiteral("attachment-upload-failed"), 11);
    m_failedText->setText(QStringLiteral("Upload failed. Tap to retry."));
    QPalette red = m_failedText->palette();
    red.setColor(QPalette::WindowText, RedesignPalette::danger.resolve(this));
    m_failedText->setPalette(red);
    m_failure = uploadChipCaption(this, QStringLiteral("attachment-upload-failure"), 11);
    m_name = uploadChipCaption(this, QStringLiteral("attachment-upload-name"), 11);
    m_name->setText(SessionAttachmentDisplayName::middleTruncated(m_upload->displayName(),
                                                                  SessionAttachmentDisplayName::compactLimit));
    if (m_form == Form::dockImage) {
        column->addWidget(m_name);
        column->addWidget(m_bar);
    } else if (m_form == Form::plain) {
        column->addWidget(m_bar);
        column->addWidget(m_failedText);
        column->addWidget(m_failure);
        column->addWidget(m_name);
    }
    // Widgets left out of the layout would sit unplaced at the chip's corner, so they stay hidden;
    // `sync` changes visibility only in the plain form.
    if (m_form == Form::tight) {
        m_bar->hide();
        m_name->hide();
    }
    m_failedText->hide();
    m_failure->hide();
    setCursor(Qt::ArrowCursor);

    connect(m_upload.get(), &AttachmentUpload::progressChanged, this, &AttachmentUploadChip::sync);
    connect(m_upload.get(), &AttachmentUpload::stateChanged, this, &AttachmentUploadChip::sync);
    sync();
    loadThumbnail();
}

QSize AttachmentUploadChip::tileSize() const
{
    switch (m_form) {
    case Form::dockImage: {
        // Before the thumbnail arrives the width falls back to a fixed value; afterwards it
        // follows the picture's proportions, so the chip can change width once.
        const double w = m_thumbnail.isNull() ? AttachmentChipGeometry::dockPictureHeight
                                              : AttachmentChipGeometry::dockPictureWidth(m_thumbnail.width(),
                                                                                         m_thumbnail.height());
        return {int(std::lround(w)), 64};
    }
    case Form::tight: return {56, 56};
    case Form::plain: return {140, 100};
    }
    return {140, 100};
}

QRect AttachmentUploadChip::tileRect() const
{
    // The offset of 6 matches the layout's top margin, keeping the painted tile over the reserved
    // space.
    return QRect(QPoint(0, 6), tileSize());
}

void AttachmentUploadChip::sync()
{
    const bool failed = m_upload->isFailed();
    const int chipWidth = m_form == Form::dockImage ? tileSize().width() : (m_form == Form::tight ? 84 : 140);
    // The extra 6 is the layout's right margin: 146 for plain, 90 for tight.
    setFixedWidth(chipWidth + 6);
    m_bar->setFixedWidth(tileSize().width());
    if (m_form == Form::plain) {
        // Bar and failure captions swap places. Showing the bar again for a retry also runs its
        // `showEvent`, which resets its opacity.
        m_bar->setVisible(!failed);
        m_failedText->setVisible(failed);
        m_failure->setVisible(failed);
        m_failure->setText(m_upload->state().message);
    }
    m_bar->set(m_upload->progress(), false);
    setCursor(failed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // `right() + 1` is the true edge, as QRect's right is one less than left plus width. A plain
    // tile puts the button at x 108, y 6, inside its corner; a dock tile 64 wide puts it at x 42,
    // y 0, sticking out by 6 above and to the right.
    m_remove->move(m_form == Form::dockImage ? tileRect().right() + 1 - m_remove->width() + 6 : tileRect().right() + 1 - m_remove->width(),
                   m_form == Form::dockImage ? 0 : 6);
    m_remove->raise();
    update();
}

void AttachmentUploadChip::loadThumbnail()
{
    // Preview data is dereferenced below, so its absence must end the call here.
    if (!m_thumbnail.isNull() || !m_upload->isImage() || !m_upload->previewData()) return;
    if (const std::optional<QImage> cached = AttachmentThumbnails::thumbnail(m_upload->id())) {
        m_thumbnail = *cached;
        sync();
        return;
    }
    // The watcher is a child of the chip, so a chip deleted during decoding gets no callback. The
    // callback runs on the chip's thread, where the shared table may be written.
    auto* watcher = new QFutureWatcher<QImage>(this);
    const QString id = m_upload->id();
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, id] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        // A failed decode stores nothing and leaves the symbol tile.
        if (image.isNull()) return;
        AttachmentThumbnails::store(id, image);
        m_thumbnail = image;
        // The dock width depends on the picture, so a repaint alone would not do.
        sync();
    });
    // Set after connecting, so a quick decode cannot finish unnoticed.
    watcher->setFuture(AttachmentThumbnails::decodeAsync(*m_upload->previewData()));
}

void AttachmentUploadChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect tile = tileRect();
    QPainterPath clip;
    const double radius = m_form == Form::dockImage && !m_thumbnail.isNull() ? 10 : 8;
    clip.addRoundedRect(QRectF(tile), radius, radius);
    if (!m_thumbnail.isNull()) {
        painter.setClipPath(clip);
        // The picture fills the tile and the overflow is clipped: 480 by 320 in a 140 by 100 tile
        // becomes 150 by 100, drawn from x -5 to 145. The added 1 makes up for QRect's centre
        // rounding down.
        const QSize scaled = m_thumbnail.size().scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(tile.center().x() - scaled.width() / 2 + 1, tile.center().y() - scaled.height() / 2 + 1,
                           scaled.width(), scaled.height());
        painter.drawImage(target, m_thumbnail);
        return;
    }
    painter.fillPath(clip, RedesignPalette::surface3.resolve(this));
    const int symbol = m_form == Form::tight ? 18 : 24;
    SymbolIcon::paint(painter,
                      QRectF(tile.center().x() - symbol / 2.0, tile.center().y() - symbol / 2.0, symbol, symbol),
                      m_upload->isImage() ? QStringLiteral("photo") : QStringLiteral("doc"),
                      RedesignPalette::muted.resolve(this));
}

void AttachmentUploadChip::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release is delivered here even when the pointer has left the chip, so the position is
    // checked to let the user drag away and cancel.
    if (event->button() == Qt::LeftButton && m_upload->isFailed() && rect().contains(event->position().toPoint()))
        Q_EMIT retryRequested(m_upload->id());
}

AttachmentPreparingChip::AttachmentPreparingChip(bool tight, bool chatDockPicture, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("attachment-preparing-chip"));
    setAccessibleName(QStringLiteral("Preparing attachment"));
    // The dock form wins when both flags are set. Heights match the upload chip's tiles, so
    // swapping one for the other keeps the tile height.
    const QSize tile = chatDockPicture ? QSize(64, 64) : (tight ? QSize(56, 56) : QSize(140, 100));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(4);
    auto* box = new QLabel(this);
    box->setFixedSize(tile);
    // Without this the label would not paint the palette's window colour.
    box->setAutoFillBackground(true);
    QPalette fill = box->palette();
    fill.setColor(QPalette::Window, RedesignPalette::surface3.resolve(this));
    box->setPalette(fill);
    auto* spinnerRow = new QVBoxLayout(box);
    spinnerRow->setAlignment(Qt::AlignCenter);
    spinnerRow->addWidget(new ActivitySpinner(box));
    column->addWidget(box);
    if (!chatDockPicture && !tight) {
        auto* bar = new AttachmentProgressBar(this);
        bar->set(0, false);
        bar->setFixedWidth(tile.width());
        column->addWidget(bar);
    }
    if (!tight) {
        auto* text = uploadChipCaption(this, QStringLiteral("attachment-preparing-text"), 11);
        text->setText(QStringLiteral("Preparing\u2026"));
        column->addWidget(text);
    }
    // No extra 6 here, as there is no remove button to make room for.
    setFixedWidth(chatDockPicture ? 64 : (tight ? 84 : 140));
}

} // namespace tolvane
