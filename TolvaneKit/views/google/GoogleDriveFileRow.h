#pragma once
// The Drive picker's file list: a list model over the picker store's `files`
// (a page arrives as an insertion, not a rebuild) and `GoogleDriveFileRow`,
// the delegate that paints one row as a card: the thumbnail or the tinted
// symbol on its tile, the name and the kind-and-size line on one line each,
// and a chevron (folder) or the selection mark (file). There is no widget
// per row: a long folder paints only the rows on screen.
//
// Thumbnails come straight from their links through the shared picture
// loader (no cookie or credential, https only or plain http on a loopback
// host, 1 MiB, decoded with an allocation limit); a link that fails keeps the
// symbol and is not asked again. Server texts are drawn as plain text.

#include "TolvaneKit/models/google/GoogleDriveFile.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

#include <optional>

namespace tolvane {

class GoogleDrivePickerStore;
class RailCLIIconLoader;

class GoogleDriveFileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { identifierRole = Qt::UserRole + 1, fileIdRole, selectedRole };

    explicit GoogleDriveFileModel(GoogleDrivePickerStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The file of a row (the row must be valid).
    const GoogleDriveFile& file(int row) const;
    /// The row of a file id; -1 when it is not listed.
    int rowOf(const QString& id) const;
    /// Repaints the rows that show `url` (a thumbnail arrived).
    void thumbnailArrived(const QUrl& url);

private:
    void storeChanged();

    QPointer<GoogleDrivePickerStore> m_store;
    int m_count = 0;
    bool m_rowsEnabled = true;
};

class GoogleDriveFileRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kThumbnailSide = 38;
    static constexpr int kMinimumHeight = 54;
    static constexpr int kRowSpacing = 8;
    static constexpr int kSidePadding = 16;

    /// Thumbnails load through `thumbnails` (null: symbols only).
    GoogleDriveFileRow(const GoogleDriveFileModel* model, RailCLIIconLoader* thumbnails, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Rows painted so far.
    qint64 paintCount() const { return m_paintCount; }

    /// The link a row may load: not a folder, parses, and the loader allows it.
    static std::optional<QUrl> thumbnailURL(const GoogleDriveFile& file);
    /// The symbol's tint: accent for a folder, then by MIME type (sRGB).
    static QColor iconTint(const GoogleDriveFile& file, const QWidget* widget);

private:
    const GoogleDriveFileModel* m_model;
    RailCLIIconLoader* m_thumbnails;
    mutable qint64 m_paintCount = 0;
};

} // namespace tolvane
