/*
 * Decodes Drive listings and attach answers, encodes attach requests, and derives the texts and
 * symbol a file's row shows. The row's readings are computed on demand from `mimeType`, `isFolder`
 * and `size`, with `subtitle` joining the results of `kindLabel` and `formattedSize`. `isFolder`
 * is stored rather than recomputed: it falls back to the MIME type when a file is made or decoded,
 * and from then on it overrides the MIME type in those readings.
 */
#include "TolvaneKit/models/google/GoogleDriveFile.h"

#include "TolvaneKit/core/Json.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

/// A number, else a text of an optional sign and digits only; anything else is none.
std::optional<qint64> driveFileSize(const QJsonValue& v)
{
    if (v.isDouble()) return json::toInt64(v.toDouble());
    if (!v.isString()) return std::nullopt;
    const QString text = v.toString();
    qsizetype i = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) i = 1;
    // Covers both the empty text and a lone sign, since neither has a digit at position `i`.
    if (i >= text.size()) return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    // The characters are known to be good by now, so a failure here means overflow:
    // "9223372036854775808", one above the 64-bit maximum, gives none.
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

GoogleDriveFile GoogleDriveFile::make(QString id, QString name, QString mimeType, std::optional<qint64> size,
                                      std::optional<QString> modifiedTime, std::optional<QString> thumbnailLink,
                                      std::optional<bool> isFolder)
{
    GoogleDriveFile f;
    f.id = std::move(id);
    f.name = std::move(name);
    f.mimeType = std::move(mimeType);
    f.size = size;
    f.modifiedTime = std::move(modifiedTime);
    f.thumbnailLink = std::move(thumbnailLink);
    // Compares `f.mimeType`, because the parameter of the same name has been moved from. An
    // explicit false wins even over the folder MIME type.
    f.isFolder = isFolder.value_or(f.mimeType == QLatin1String(folderMimeType));
    return f;
}

GoogleDriveFile GoogleDriveFile::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleDriveFile f;
    f.id = r.required<QString>(u"id");
    f.name = r.value<QString>(u"name", QStringLiteral("Untitled"));
    f.mimeType = r.value<QString>(u"mimeType", QStringLiteral("application/octet-stream"));
    f.size = driveFileSize(r.raw(u"size"));
    f.modifiedTime = r.optional<QString>(u"modifiedTime");
    f.thumbnailLink = r.optional<QString>(u"thumbnailLink");
    // Must come after `mimeType` is read, as the default depends on it. With both keys absent the
    // type is "application/octet-stream" and the file is no folder.
    f.isFolder = r.value<bool>(u"isFolder", f.mimeType == QLatin1String(folderMimeType));
    return f;
}

QJsonObject GoogleDriveFile::toJson() const
{
    // `isFolder` is written even when the MIME type implies it, so a value that disagrees with the
    // type survives being read back.
    QJsonObject out{{QStringLiteral("id"), id},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("mimeType"), mimeType},
                    {QStringLiteral("isFolder"), isFolder}};
    if (size) out.insert(QStringLiteral("size"), *size);
    if (modifiedTime) out.insert(QStringLiteral("modifiedTime"), *modifiedTime);
    if (thumbnailLink) out.insert(QStringLiteral("thumbnailLink"), *thumbnailLink);
    return out;
}

bool GoogleDriveFile::exportsToPDF() const
{
    return mimeType == QLatin1String(docMimeType) || mimeType == QLatin1String(sheetMimeType) ||
           mimeType == QLatin1String(slidesMimeType);
}

QString GoogleDriveFile::kindLabel() const
{
    // The first match wins, so exact types stand before prefixes, and prefixes before the looser
    // substring tests. "text/csv" would otherwise read "Text", and Google's own document type,
    // which contains "document", would lose its PDF note.
    if (isFolder) return QStringLiteral("Folder");
    if (mimeType == QLatin1String(docMimeType)) return QStringLiteral("Google Doc \u00B7 Exports as PDF");
    if (mimeType == QLatin1String(sheetMimeType)) return QStringLiteral("Google Sheet \u00B7 Exports as PDF");
    if (mimeType == QLatin1String(slidesMimeType)) return QStringLiteral("Google Slides \u00B7 Exports as PDF");
    if (mimeType == QLatin1String("application/pdf")) return QStringLiteral("PDF");
    if (mimeType == QLatin1String("text/csv")) return QStringLiteral("CSV");
    if (mimeType == QLatin1String("application/json")) return QStringLiteral("JSON");
    if (mimeType.startsWith(QLatin1String("image/"))) return QStringLiteral("Image");
    if (mimeType.startsWith(QLatin1String("text/"))) return QStringLiteral("Text");
    // Spreadsheets and presentations must be tested before "document": the Office types all
    // contain "officedocument", so an .xlsx type would otherwise be labelled "Document".
    if (mimeType.contains(QLatin1String("spreadsheet")) || mimeType.contains(QLatin1String("excel")))
        return QStringLiteral("Spreadsheet");
    if (mimeType.contains(QLatin1String("presentation")) || mimeType.contains(QLatin1String("powerpoint")))
        return QStringLiteral("Presentation");
    if (mimeType.contains(QLatin1String("word")) || mimeType.contains(QLatin1String("document")))
        return QStringLiteral("Document");
    return QStringLiteral("File");
}

std::optional<QString> GoogleDriveFile::formattedSize() const
{
    // A negative size can arrive here, since `driveFileSize` accepts a minus sign; it is treated
    // like no size.
    if (isFolder || !size || *size <= 0) return std::nullopt;
    const qint64 bytes = *size;
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    const double kb = double(bytes) / 1024.0;
    // printf's rounding (an exact half to the even neighbour, the default
    // rounding mode of nearbyint) and a full stop whatever the locale.
    if (kb < 1024.0) return QString::number(qint64(std::nearbyint(std::max(kb, 1.0)))) + QStringLiteral(" KB");
    // Rounding to whole tenths first lets integer division split the digits: 1,572,864 bytes are
    // 1.5 MB, so 15 tenths, printed as "1" and "5". MB is the largest unit; 2 GiB show as "2048.0
    // MB".
    const qint64 tenths = qint64(std::nearbyint(kb / 1024.0 * 10.0));
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QStringLiteral(" MB");
}

QString GoogleDriveFile::subtitle() const
{
    const std::optional<QString> sized = formattedSize();
    return sized ? kindLabel() + QStringLiteral(" \u00B7 ") + *sized : kindLabel();
}

QString GoogleDriveFile::symbolName() const
{
    // Folder comes first as in `kindLabel`, and "text/csv" must be caught before the "text/"
    // prefix to get the table symbol. Office types have no case here and end at the plain "doc".
    if (isFolder) return QStringLiteral("folder.fill");
    if (mimeType == QLatin1String(docMimeType) || mimeType == QLatin1String("application/pdf"))
        return QStringLiteral("doc.richtext");
    if (mimeType == QLatin1String(sheetMimeType) || mimeType == QLatin1String("text/csv")) return QStringLiteral("tablecells");
    if (mimeType == QLatin1String(slidesMimeType)) return QStringLiteral("rectangle.on.rectangle");
    if (mimeType.startsWith(QLatin1String("image/"))) return QStringLiteral("photo");
    if (mimeType.startsWith(QLatin1String("text/")) || mimeType == QLatin1String("application/json"))
        return QStringLiteral("doc.text");
    return QStringLiteral("doc");
}

GoogleDriveFilesResponse GoogleDriveFilesResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleDriveFilesResponse out;
    // A page without "ok" counts as a success even if it carries an "error", unlike the attach
    // answer, whose default depends on "attachment".
    out.ok = r.value<bool>(u"ok", true);
    out.files = r.value<QList<GoogleDriveFile>>(u"files", {});
    out.nextPageToken = r.optional<QString>(u"nextPageToken");
    if (out.nextPageToken && out.nextPageToken->isEmpty()) out.nextPageToken.reset();
    out.error = r.optional<QString>(u"error");
    return out;
}

GoogleDriveAttachRequest GoogleDriveAttachRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The values are matched to members by position. All four are strings, so swapping two here or
    // in the struct would still compile and mix up the ids.
    return GoogleDriveAttachRequest{r.required<QString>(u"machine"), r.required<QString>(u"cli"),
                                    r.required<QString>(u"id"), r.required<QString>(u"fileId")};
}

QByteArray GoogleDriveAttachRequest::toBytes() const
{
    // An ordered writer is used because `QJsonObject` sorts its keys and would put "cli" first.
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("fileId"), fileId);
    return w.toOrderedBytes();
}

GoogleDriveAttachResponse GoogleDriveAttachResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleDriveAttachResponse out;
    // An answer holding only "error" thus reads as not ok without the server saying so.
    out.ok = r.value<bool>(u"ok", r.contains(u"attachment"));
    out.attachment = r.optional<SessionAttachment>(u"attachment");
    out.error = r.optional<QString>(u"error");
    return out;
}

} // namespace tolvane
