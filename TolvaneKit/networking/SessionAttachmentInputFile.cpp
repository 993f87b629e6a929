/*
 * Builds an upload input from a path: it checks the file, reads it within the limit, detects its
 * type and leaves the final checks to make.
 */
#include "TolvaneKit/networking/SessionAttachmentUpload.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

namespace tolvane {

SessionAttachmentFileError::SessionAttachmentFileError(const QString& description)
    : std::runtime_error(description.toStdString())
{
}

SessionAttachmentInput SessionAttachmentInput::file(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists() || !info.isFile())
        throw SessionAttachmentFileError(QStringLiteral("“") + name + QStringLiteral("” is not a file."));
    // 26,214,400 is 25 × 1024 × 1024. Testing the size before opening refuses a huge file without
    // reading it.
    if (info.size() > 26'214'400) throw SessionAttachmentInputError(SessionAttachmentInputError::Case::tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SessionAttachmentFileError(QStringLiteral("Could not read ") + name + QStringLiteral(": ") + file.errorString());
    // Read one byte more than the limit, in case the file grew since it was checked.
    const QByteArray data = file.read(26'214'401);
    const QString mime = QMimeDatabase().mimeTypeForFileNameAndData(path, data.left(4096)).name();
    // A file that grew arrives as 26,214,401 bytes and is refused by make. Qt's type for empty
    // files is dropped here, and make refuses empty data itself.
    return make(data, name, mime.isEmpty() || mime == QLatin1String("application/x-zerosize") ? QString() : mime, std::nullopt);
}

} // namespace tolvane
