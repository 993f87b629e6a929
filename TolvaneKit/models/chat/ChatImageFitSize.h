#pragma once
// How big a message's image is drawn, and how an owner message's
// attachments are laid out: images as a grid of tiles (three of 140 points a
// row, two of 116 in a compact width), every other file as a card of 116.
// Pure; any thread.

#include "TolvaneKit/models/chat/SessionMessageAttachment.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>

namespace tolvane {

namespace ChatImageFitSize {

/// The longer side becomes 200 points (compact) or 240, never enlarged, the
/// aspect ratio kept; a size without area is zero.
QSizeF displaySize(const QSizeF& pixelSize, bool compactWidth);

} // namespace ChatImageFitSize

namespace OwnerAttachmentLayout {

inline constexpr int regularColumns = 3;
inline constexpr int regularTile = 140;
inline constexpr int compactColumns = 2;
inline constexpr int compactTile = 116;
inline constexpr int fileTile = 116;
inline constexpr int spacing = 6;

struct ImageRow {
    /// The row's attachment ids joined by "|".
    QString id;
    QList<SessionMessageAttachment> items;
    bool operator==(const ImageRow&) const = default;
};

struct Layout {
    QList<ImageRow> rows;
    QList<SessionMessageAttachment> files;
    int tileSize = regularTile;
    bool operator==(const Layout&) const = default;
};

/// An image by its MIME type (lower-cased) or, failing that, its name's extension.
bool isImage(const SessionMessageAttachment& attachment);
Layout layout(const QList<SessionMessageAttachment>& cards, bool compactWidth);
/// The last path component of a name that came from the server: what a save
/// proposes (never a folder); "image" when nothing usable is left.
QString saveName(const QString& serverName);

} // namespace OwnerAttachmentLayout

} // namespace tolvane
