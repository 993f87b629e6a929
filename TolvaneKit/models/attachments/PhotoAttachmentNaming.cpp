/*
 * Chooses file names for pictures by splitting off the extension and checking it against the
 * picture's MIME type. `originalName` decides whether a name is usable at all, and the JPEG name
 * is built on its result, so both refuse the same names. MIME types are lowered before comparison,
 * so their letter case does not matter.
 */
#include "TolvaneKit/models/attachments/PhotoAttachmentNaming.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMimeDatabase>
#include <QtCore/QRegularExpression>

namespace tolvane {

namespace {

/// The file name without its path extension (the text after the last dot unless the dot leads).
QString photoNamingStem(const QString& name, QString* extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading or final dot does not split: ".png" and "photo." stay whole, with an empty
    // extension.
    if (dot > 0 && dot < name.size() - 1) {
        if (extension) *extension = name.mid(dot + 1);
        return name.left(dot);
    }
    if (extension) extension->clear();
    return name;
}

} // namespace

QString PhotoAttachmentNaming::preferredExtension(const QString& mime)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("image/jpeg"), QStringLiteral("jpeg")}, {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("image/gif"), QStringLiteral("gif")},   {QStringLiteral("image/webp"), QStringLiteral("webp")},
        {QStringLiteral("image/heic"), QStringLiteral("heic")}, {QStringLiteral("image/heif"), QStringLiteral("heif")},
        {QStringLiteral("image/tiff"), QStringLiteral("tiff")}, {QStringLiteral("image/bmp"), QStringLiteral("bmp")},
    };
    const QString lower = mime.toLower();
    // The table comes before the MIME database, so the common picture types get the same extension
    // whatever database is installed.
    if (const auto it = known.constFind(lower); it != known.cend()) return *it;
    const QMimeType type = QMimeDatabase().mimeTypeForName(lower);
    return type.isValid() ? type.preferredSuffix() : QString();
}

std::optional<QString> PhotoAttachmentNaming::originalName(const std::optional<QString>& fileName, const QString& mime)
{
    if (!fileName || fileName->isEmpty()) return std::nullopt;
    QString extension;
    const QString stem = photoNamingStem(*fileName, &extension);
    if (stem.isEmpty() || stem.contains(QLatin1Char('='))) return std::nullopt;
    static const QRegularExpression uuid(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    // The pattern is not anchored, so a UUID anywhere in the stem refuses the name.
    if (uuid.match(stem).hasMatch()) return std::nullopt;
    if (!extension.isEmpty()) {
        const QMimeDatabase db;
        // Matches by extension alone, so the made-up name "x." needs no file behind it. An
        // extension the database does not know gives the default type, which the next check turns
        // down.
        const QMimeType byExtension = db.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
        if (byExtension.isValid() && !byExtension.isDefault() && byExtension.inherits(mime.toLower())) return *fileName;
    }
    const QString preferred = preferredExtension(mime);
    // For image/jpeg, "IMG_1.heic" and a bare "IMG_1" both become "IMG_1.jpeg". With no known
    // extension for the type, the stem goes out alone.
    return preferred.isEmpty() ? stem : stem + QLatin1Char('.') + preferred;
}

std::optional<QString> PhotoAttachmentNaming::convertedJpegName(const std::optional<QString>& fileName)
{
    const std::optional<QString> name = originalName(fileName, QStringLiteral("image/jpeg"));
    if (!name) return std::nullopt;
    // "IMG_1.heic" first becomes "IMG_1.jpeg" and then "IMG_1.jpg", so converted pictures all end
    // the same way.
    return photoNamingStem(*name, nullptr) + QStringLiteral(".jpg");
}

bool PhotoAttachmentNaming::isScreenshotComment(const std::optional<QString>& comment)
{
    return comment && comment->trimmed().compare(QLatin1String("Screenshot"), Qt::CaseInsensitive) == 0;
}

bool PhotoAttachmentNaming::isHeif(const QString& mime)
{
    const QString lower = mime.toLower();
    return lower == QLatin1String("image/heic") || lower == QLatin1String("image/heif") ||
           lower == QLatin1String("image/heic-sequence") || lower == QLatin1String("image/heif-sequence");
}

} // namespace tolvane
