/*
 * Puts attachment bytes on disk for a preview and takes them away again, leaving folder handling
 * to AttachmentTempFolders and naming to SessionAttachmentExport. The path that write returns is
 * what remove expects later.
 */
#include "TolvaneKit/models/attachments/SessionAttachmentPreviewTempFile.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"
#include "TolvaneKit/models/attachments/SessionAttachmentExport.h"

#include <QtCore/QDir>

namespace tolvane {

QString SessionAttachmentPreviewTempFile::root()
{
    return AttachmentTempFolders::area(AttachmentTempFolders::preview);
}

std::optional<QString> SessionAttachmentPreviewTempFile::write(const QByteArray& bytes, const QString& name,
                                                               const QString& mime, QString* error)
{
    const std::optional<QString> folder = AttachmentTempFolders::makeUseFolder(AttachmentTempFolders::preview);
    if (!folder) {
        if (error) *error = QStringLiteral("The preview folder could not be made.");
        return std::nullopt;
    }
    const QString path = *folder + QLatin1Char('/') + SessionAttachmentExport::fileName(name, mime);
    if (!AttachmentTempFolders::writePrivateFile(path, bytes, error)) {
        // Without this a failed write would leave its new folder behind, as the caller gets no
        // path to pass to remove.
        QDir(*folder).removeRecursively();
        return std::nullopt;
    }
    return path;
}

void SessionAttachmentPreviewTempFile::remove(const QString& filePath)
{
    QString error;
    // A false result with an empty error is not logged.
    if (!AttachmentTempFolders::removeUseFolder(AttachmentTempFolders::preview, filePath, &error) && !error.isEmpty())
        Log::failure(QStringLiteral("preview temp cleanup failed: ") + error);
}

} // namespace tolvane
