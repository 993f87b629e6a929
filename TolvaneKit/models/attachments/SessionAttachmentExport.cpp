/*
 * Builds the file name an attachment gets on disk and checks attachment bytes against their
 * recorded size. The stem comes from the given name and the extension only from the MIME type, so
 * "photo.exe" declared as image/png becomes "photo.png". Nothing here touches the disk; a failed
 * check leaves as a SessionAttachmentBytesError.
 */
#include "TolvaneKit/models/attachments/SessionAttachmentExport.h"

#include "TolvaneKit/models/SessionAttachmentLimits.h"

#include <QtCore/QHash>
#include <QtCore/QStringView>

namespace tolvane {

SessionAttachmentBytesError::SessionAttachmentBytesError(Code code)
    : std::runtime_error(code == Code::tooLarge ? "The file is larger than 25 MB."
                                                : "The file could not be read because it is damaged or incomplete.")
    , m_code(code)
{
}

QString SessionAttachmentExport::extension(const QString& mime)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
        {QStringLiteral("image/gif"), QStringLiteral("gif")},
        {QStringLiteral("image/webp"), QStringLiteral("webp")},
        {QStringLiteral("image/heic"), QStringLiteral("heic")},
        {QStringLiteral("image/heif"), QStringLiteral("heif")},
        {QStringLiteral("application/pdf"), QStringLiteral("pdf")},
        {QStringLiteral("text/plain"), QStringLiteral("txt")},
        {QStringLiteral("text/csv"), QStringLiteral("csv")},
        {QStringLiteral("application/zip"), QStringLiteral("zip")},
        {QStringLiteral("application/json"), QStringLiteral("json")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), QStringLiteral("docx")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), QStringLiteral("xlsx")},
    };
    // The whole string has to match, so "text/plain; charset=utf-8" gives "bin".
    return table.value(mime.toLower(), QStringLiteral("bin"));
}

QString SessionAttachmentExport::fileName(const QString& name, const QString& mime)
{
    QString piece = name;
    // Backslashes become slashes first, so that a Windows-style path is cut too: "C:\docs\a.txt"
    // leaves "a.txt".
    piece.replace(QLatin1Char('\\'), QLatin1Char('/'));
    piece = piece.mid(piece.lastIndexOf(QLatin1Char('/')) + 1);
    // The path extension: the text after the last "." unless the dot leads the name.
    const qsizetype dot = piece.lastIndexOf(QLatin1Char('.'));
    // A dot at the start or the very end cuts nothing: ".env" stays whole, while "a.tar.gz" loses
    // just ".gz".
    if (dot > 0 && dot < piece.size() - 1) piece.truncate(dot);
    QString safe;
    safe.reserve(piece.size());
    const QList<uint> scalars = piece.toUcs4();
    int kept = 0;
    for (const uint scalar : scalars) {
        // The limit counts code points, not UTF-16 units, so a surrogate pair is not split.
        if (kept == stemLimit) break;
        const char32_t c = char32_t(scalar);
        const bool keep = QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'-' || c == U'.' || c == U'_';
        if (keep) {
            safe.append(QString::fromUcs4(&c, 1));
        } else {
            safe.append(QLatin1Char('_'));
        }
        ++kept;
    }
    // Reached for an empty name or one that ends in a separator, such as "docs/".
    if (safe.isEmpty()) safe = QStringLiteral("attachment");
    return safe + QLatin1Char('.') + extension(mime);
}

QByteArray SessionAttachmentExport::checked(QByteArray data, qint64 size)
{
    // A size over the limit throws corrupt here as well, not tooLarge.
    if (size < 0 || size > SessionAttachmentLimits::chatBytes || qint64(data.size()) != size)
        throw SessionAttachmentBytesError(SessionAttachmentBytesError::Code::corrupt);
    return data;
}

} // namespace tolvane
