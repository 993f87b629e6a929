/*
 * Presents the picker store's files as list rows and paints each row by hand. The model keeps no
 * files of its own, just a row count and an enabled flag that store signals bring up to date, and
 * it reads a file from the store when asked. The delegate gets the file through the model, asks
 * the thumbnail loader for a picture and draws the cached card first, then the picture or symbol,
 * the trailing mark and the texts. When a picture arrives, thumbnailArrived announces a change for
 * the rows with that link, so they are painted again.
 */
#include "TolvaneKit/views/google/GoogleDriveFileRow.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/RailCLIIconLoader.h"
#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>

#include <cmath>

namespace tolvane {

namespace {

/// The row's card (its rounded fill and edge) and the symbol tile, drawn once
/// per size, colours and pixel ratio: an antialiased stroke of the rounded
/// outline costs more than the rest of the row together.
QPixmap driveRowCardImage(QSizeF card, QColor fill, QColor edge, QRectF tile, QColor tileFill, qreal ratio)
{
    // What varies between calls is in the key, with colours as resolved values, so a theme change
    // makes new entries instead of reusing old pixels. The tile's size is left out because paint
    // passes a square of kThumbnailSide; a caller with another size would need it added.
    const QString key = QStringLiteral("drive-row-card:%1x%2:%3:%4:%5:%6,%7:%8")
                            .arg(card.width())
                            .arg(card.height())
                            .arg(ratio)
                            .arg(fill.rgba())
                            .arg(edge.rgba())
                            .arg(tile.left())
                            .arg(tile.top())
                            .arg(tileFill.isValid() ? tileFill.rgba() : 0u);
    QPixmap image;
    if (QPixmapCache::find(key, &image)) return image;
    // The extra logical pixel holds the half-pixel offset and the outer half of the stroke. A card
    // 57 high at ratio 1.25 needs 72.5 device pixels, so the image is 73 high.
    const QSize pixels(int(std::ceil((card.width() + 1) * ratio)), int(std::ceil((card.height() + 1) * ratio)));
    image = QPixmap(pixels);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in, the one-pixel stroke covers whole pixels at ratio 1; paint takes the shift
    // back when it places the image.
    shape.addRoundedRect(QRectF(QPointF(0.5, 0.5), card), 12, 12);
    p.fillPath(shape, fill);
    p.setPen(QPen(edge, 1));
    p.drawPath(shape);
    if (tileFill.isValid()) {
        QPainterPath square;
        square.addRoundedRect(tile.translated(0.5, 0.5), 8, 8);
        p.fillPath(square, tileFill);
    }
    p.end();
    QPixmapCache::insert(key, image);
    return image;
}

} // namespace

GoogleDriveFileModel::GoogleDriveFileModel(GoogleDrivePickerStore* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_count(int(store->files().size()))
    , m_rowsEnabled(!store->loading() && !store->attaching())
{
    // rowCount answers from m_count, not from the store, because the store's list has already
    // changed when this signal arrives. Moving the count only between the begin and end calls
    // keeps the size a view sees in step with what it was told.
    connect(store, &GoogleDrivePickerStore::filesReset, this, [this] {
        beginResetModel();
        m_count = int(m_store->files().size());
        endResetModel();
    });
    connect(store, &GoogleDrivePickerStore::filesAppended, this, [this](int) {
        const int now = int(m_store->files().size());
        // Without growth the range would end before it starts, which beginInsertRows does not
        // accept. Going from 50 files to 80 announces rows 50 to 79.
        if (now <= m_count) return;
        beginInsertRows({}, m_count, now - 1);
        m_count = now;
        endInsertRows();
    });
    connect(store, &GoogleDrivePickerStore::changed, this, &GoogleDriveFileModel::storeChanged);
}

void GoogleDriveFileModel::storeChanged()
{
    // Selection marks and the enabled state: only the rows on screen repaint.
    const bool enabled = !m_store->loading() && !m_store->attaching();
    m_rowsEnabled = enabled;
    if (m_count > 0) Q_EMIT dataChanged(index(0), index(m_count - 1), {selectedRole});
}

int GoogleDriveFileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

const GoogleDriveFile& GoogleDriveFileModel::file(int row) const
{
    // The reference points into the store's list, so use it at once or copy the file before that
    // list can change.
    return m_store->files().at(row);
}

int GoogleDriveFileModel::rowOf(const QString& id) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_store->files().at(i).id == id) return i;
    return -1;
}

QVariant GoogleDriveFileModel::data(const QModelIndex& index, int role) const
{
    if (!m_store || !index.isValid() || index.row() >= m_count) return {};
    const GoogleDriveFile& f = file(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return f.name;
    case Qt::ToolTipRole:
        return f.subtitle();
    case identifierRole:
        return QStringLiteral("google-drive-row-") + f.id;
    case fileIdRole:
        return f.id;
    case selectedRole:
        return m_store->isSelected(f);
    default:
        return {};
    }
}

Qt::ItemFlags GoogleDriveFileModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Rows are not selectable for the view, since the selection lives in the store. A disabled row
    // reaches paint without State_Enabled and is drawn dimmed.
    return m_rowsEnabled ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void GoogleDriveFileModel::thumbnailArrived(const QUrl& url)
{
    // The scan goes on after a match, because several files may carry the same link.
    for (int i = 0; i < m_count; ++i) {
        const std::optional<QUrl> link = GoogleDriveFileRow::thumbnailURL(file(i));
        if (link && *link == url) Q_EMIT dataChanged(index(i), index(i));
    }
}

// ---- The row ----------------------------------------------------------------------------

GoogleDriveFileRow::GoogleDriveFileRow(const GoogleDriveFileModel* model, RailCLIIconLoader* thumbnails, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_thumbnails(thumbnails)
{
}

std::optional<QUrl> GoogleDriveFileRow::thumbnailURL(const GoogleDriveFile& file)
{
    if (file.isFolder || !file.thumbnailLink || file.thumbnailLink->isEmpty()) return std::nullopt;
    // Strict parsing refuses a malformed link rather than repairing it. Both paint and
    // thumbnailArrived go through this method, so the address requested is the one matched later.
    const QUrl url(*file.thumbnailLink, QUrl::StrictMode);
    if (!url.isValid() || !RailCLIIconLoader::isAllowed(url)) return std::nullopt;
    return url;
}

QColor GoogleDriveFileRow::iconTint(const GoogleDriveFile& file, const QWidget* widget)
{
    if (file.isFolder) return RedesignPalette::accent.resolve(widget);
    const QString& mime = file.mimeType;
    if (mime == QLatin1String(GoogleDriveFile::docMimeType)) return QColor::fromRgbF(0.26f, 0.52f, 0.96f);
    if (mime == QLatin1String(GoogleDriveFile::sheetMimeType) || mime == QLatin1String("text/csv"))
        return QColor::fromRgbF(0.2f, 0.66f, 0.33f);
    if (mime == QLatin1String(GoogleDriveFile::slidesMimeType)) return QColor::fromRgbF(0.98f, 0.74f, 0.02f);
    if (mime == QLatin1String("application/pdf")) return QColor::fromRgbF(0.92f, 0.26f, 0.21f);
    return RedesignPalette::text.resolve(widget);
}

QSize GoogleDriveFileRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The picture with 10 above and below gives 38 + 20 = 58, which beats the minimum of 54; with
    // the gap the row is 66 high. The height must not depend on the file, as the list is set to
    // uniform item sizes.
    const int height = std::max(kMinimumHeight, kThumbnailSide + 2 * 10);
    return QSize(option.rect.width(), height + kRowSpacing);
}

void GoogleDriveFileRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ++m_paintCount;
    if (!index.isValid() || index.row() >= m_model->rowCount()) return;
    const GoogleDriveFile& f = m_model->file(index.row());
    const QWidget* w = option.widget;
    const bool selected = index.data(GoogleDriveFileModel::selectedRole).toBool();
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled) painter->setOpacity(0.6);
    // The gap lies at the bottom of the row: a 400 by 66 row at the origin gives a card from 16.5
    // to 383.5 across and 0.5 to 57.5 down.
    const QRectF card = QRectF(option.rect).adjusted(kSidePadding + 0.5, 0.5, -kSidePadding - 0.5, -kRowSpacing - 0.5);
    const QColor fill = (selected ? RedesignPalette::surface3 : RedesignPalette::surface2).resolve(w);
    QColor edge = selected ? RedesignPalette::accent.resolve(w) : RedesignPalette::line.resolve(w);
    if (selected) edge.setAlphaF(0.65f);

    // The leading square: the thumbnail, else the symbol on its tile.
    const QRectF square(card.left() + 12, card.center().y() - kThumbnailSide / 2.0, kThumbnailSide, kThumbnailSide);
    // No picture yet and a null picture both end in the symbol.
    std::optional<QImage> picture;
    if (m_thumbnails)
        if (const std::optional<QUrl> link = thumbnailURL(f)) picture = m_thumbnails->image(*link);
    const bool thumbnail = picture && !picture->isNull();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPointF origin = card.topLeft() - QPointF(0.5, 0.5);
    // The tile is passed relative to the card, so scrolling does not change the cache key and rows
    // with the same look share one image. An invalid colour leaves the tile out under a thumbnail.
    painter->drawPixmap(origin, driveRowCardImage(card.size(), fill, edge, square.translated(-card.topLeft()),
                                                  thumbnail ? QColor() : RedesignPalette::surface3.resolve(w), ratio));
    if (thumbnail) {
        QPainterPath tile;
        tile.addRoundedRect(square, 8, 8);
        painter->save();
        painter->setClipPath(tile);
        // Expanding fills the square and the clip cuts the rest: an 80 by 40 picture becomes 76 by
        // 38, centred, and loses 19 on each side.
        const QSizeF scaled = QSizeF(picture->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(square.center().x() - scaled.width() / 2, square.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter->drawImage(target, *picture);
        painter->restore();
    } else {
        SymbolIcon::paint(*painter, square.adjusted(10, 10, -10, -10), f.symbolName(), iconTint(f, w));
    }

    // The trailing mark.
    const qreal markSide = f.isFolder ? 13 : 20;
    const QRectF mark(card.right() - 12 - markSide, card.center().y() - markSide / 2, markSide, markSide);
    if (f.isFolder) SymbolIcon::paint(*painter, mark, QStringLiteral("chevron.right"), RedesignPalette::muted.resolve(w));
    else if (selected) SymbolIcon::paint(*painter, mark, QStringLiteral("checkmark.circle.fill"), RedesignPalette::accent.resolve(w));
    else SymbolIcon::paint(*painter, mark, QStringLiteral("circle"), RedesignPalette::muted.resolve(w));

    // The two lines, each cut to one line.
    const qreal textLeft = square.right() + 12;
    const qreal textWidth = std::max<qreal>(0, mark.left() - 8 - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::Medium);
    QFont subFont = option.font;
    subFont.setPixelSize(12);
    subFont.setWeight(QFont::Normal);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF subMetrics(subFont);
    // Both lines are centred as one block: heights of 18 and 15 make 36 with the gap, so around a
    // centre of 29 the text starts at 11.
    const qreal block = nameMetrics.height() + 3 + subMetrics.height();
    const qreal top = card.center().y() - block / 2;
    painter->setFont(nameFont);
    painter->setPen(RedesignPalette::text.resolve(w));
    painter->drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(f.name, Qt::ElideRight, textWidth));
    painter->setFont(subFont);
    painter->setPen(RedesignPalette::muted.resolve(w));
    painter->drawText(QRectF(textLeft, top + nameMetrics.height() + 3, textWidth, subMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(f.subtitle(), Qt::ElideRight, textWidth));
    painter->restore();
}

} // namespace tolvane
