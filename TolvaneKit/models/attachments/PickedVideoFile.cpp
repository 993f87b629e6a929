/*
 * Copies a picked video into a new folder of its own and hands out an object that holds only the
 * copy's path. Destroying that object deletes nothing; the caller has to call `remove` once the
 * file has been read.
 */
#include "TolvaneKit/models/attachments/PickedVideoFile.h"

#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

namespace tolvane {

std::optional<PickedVideoFile> PickedVideoFile::importCopy(const QString& source, QString* error)
{
    const std::optional<QString> folder = AttachmentTempFolders::makeUseFolder(AttachmentTempFolders::pickedVideos);
    if (!folder) {
        if (error) *error = QStringLiteral("The folder for picked videos could not be made.");
        return std::nullopt;
    }
    // The fresh folder lets the file keep its own name without clashing, which matters because
    // `QFile::copy` does not overwrite.
    const QString destination = *folder + QLatin1Char('/') + QFileInfo(source).fileName();
    QFile file(source);
    if (!file.copy(destination)) {
        if (error) *error = file.errorString();
        QDir(*folder).removeRecursively();
        return std::nullopt;
    }
    // `QFile::copy` carries over the source's permissions, so they are narrowed afterwards.
    QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return PickedVideoFile(destination);
}

bool PickedVideoFile::isVideo(const QStringList& mimeTypes)
{
    const QMimeDatabase db;
    for (const QString& name : mimeTypes) {
        const QString lower = name.toLower();
        if (lower.startsWith(QLatin1String("video/"))) return true;
        const QMimeType type = db.mimeTypeForName(lower);
        if (!type.isValid()) continue;
        // Catches types whose own name lacks the "video/" prefix but which descend from one that
        // has it.
        for (const QString& parent : type.allAncestors())
            if (parent.startsWith(QLatin1String("video/"))) return true;
    }
    return false;
}

void PickedVideoFile::remove() const
{
    AttachmentTempFolders::removeUseFolder(AttachmentTempFolders::pickedVideos, m_path);
}

} // namespace tolvane
