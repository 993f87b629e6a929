/*
 * Sizes single images and arranges an owner message's attachments. The layout splits the cards
 * with `isImage`, keeps their order within each group, and cuts the images into rows; the name
 * helper reduces a server's file name to one plain component.
 */
#include "TolvaneKit/models/chat/ChatImageFitSize.h"

#include <QtCore/QSet>

#include <algorithm>

namespace tolvane {

namespace ChatImageFitSize {

QSizeF displaySize(const QSizeF& pixelSize, bool compactWidth)
{
    // Negated so that NaN fails as well as zero and negative sides; this also keeps the division
    // below from dividing by zero.
    if (!(pixelSize.width() > 0) || !(pixelSize.height() > 0)) return {0, 0};
    const double limit = compactWidth ? 200 : 240;
    const double longer = std::max(pixelSize.width(), pixelSize.height());
    // In compact width 1200 × 600 scales by 200 / 1200 to 200 × 100; the cap of 1 leaves a 50 × 40
    // image as it is.
    const double scale = std::min(limit / longer, 1.0);
    return {pixelSize.width() * scale, pixelSize.height() * scale};
}

} // namespace ChatImageFitSize

namespace OwnerAttachmentLayout {

bool isImage(const SessionMessageAttachment& attachment)
{
    static const QSet<QString> types{QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/gif"),
                                     QStringLiteral("image/webp"), QStringLiteral("image/heic"), QStringLiteral("image/heif")};
    static const QSet<QString> extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                          QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                          QStringLiteral("heif")};
    // A MIME type outside the set does not rule an image out: the name's extension still decides.
    if (types.contains(attachment.mime.toLower())) return true;
    const qsizetype dot = attachment.name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(attachment.name.mid(dot + 1).toLower());
}

Layout layout(const QList<SessionMessageAttachment>& cards, bool compactWidth)
{
    Layout out;
    out.tileSize = compactWidth ? compactTile : regularTile;
    // A step of 0 would keep the loop below from ending, so a row holds at least one image.
    const int perRow = std::max(1, compactWidth ? compactColumns : regularColumns);
    QList<SessionMessageAttachment> images;
    for (const SessionMessageAttachment& card : cards) (isImage(card) ? images : out.files).append(card);
    for (qsizetype i = 0; i < images.size(); i += perRow) {
        ImageRow row;
        // `mid` stops at the list's end, so seven images at three a row give rows of 3, 3 and 1.
        row.items = images.mid(i, perRow);
        QStringList ids;
        for (const SessionMessageAttachment& item : row.items) ids.append(item.attachmentId);
        row.id = ids.join(QLatin1Char('|'));
        out.rows.append(row);
    }
    return out;
}

QString saveName(const QString& serverName)
{
    QString name = serverName;
    // Backslashes become slashes first, so a Windows style path is cut at its last separator too.
    // A name ending in a separator leaves nothing and falls through to "image".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    name.remove(QChar(0));
    // Trimming comes before the checks, so dots padded with spaces are still recognised as a
    // folder reference.
    name = name.trimmed();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return QStringLiteral("image");
    return name;
}

} // namespace OwnerAttachmentLayout

} // namespace tolvane
