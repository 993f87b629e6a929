/*
 * Builds the temporary tree level by level, application folder, area, then one UUID folder per
 * use, and writes and removes files in it. Removal recomputes the area's path and compares it as
 * text, so it must be given the same area name the folder was made with.
 */
#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>

#include <unistd.h>

namespace tolvane {

namespace {

bool makePrivateDir(const QString& path)
{
    QDir dir;
    if (!QFileInfo(path).isDir() && !dir.mkpath(path)) return false;
    // Applied to existing folders too. Parents that `mkpath` creates on the way do not get these
    // permissions, which is why each level is made by its own call.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QString AttachmentTempFolders::appTemp()
{
    const QString path = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/tolvane-") + QString::number(::getuid()));
    makePrivateDir(path);
    return path;
}

QString AttachmentTempFolders::area(const char* name)
{
    const QString path = appTemp() + QLatin1Char('/') + QString::fromLatin1(name);
    makePrivateDir(path);
    return path;
}

std::optional<QString> AttachmentTempFolders::makeUseFolder(const char* name)
{
    const QString path = area(name) + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!makePrivateDir(path)) return std::nullopt;
    return path;
}

bool AttachmentTempFolders::writePrivateFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // Set before the bytes go in, so the content is never on disk under wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as failure; cancelling drops the temporary copy and leaves a file
    // already at `path` as it was.
    if (file.write(bytes) != bytes.size()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool AttachmentTempFolders::removeUseFolder(const char* name, const QString& filePath, QString* error)
{
    // The closing slash keeps a sibling such as "PickedVideos2" from matching the prefix.
    const QString root = QDir::cleanPath(appTemp() + QLatin1Char('/') + QString::fromLatin1(name)) + QLatin1Char('/');
    const QString folder = QDir::cleanPath(QFileInfo(filePath).absolutePath());
    if (!folder.startsWith(root)) return false;
    // For "PickedVideos/<UUID>/a.mp4" this is the UUID; for "PickedVideos/<UUID>/sub/a.mp4" it
    // holds a slash and is refused.
    const QString rest = folder.mid(root.size());
    // Only a <UUID> folder right inside the area.
    if (rest.isEmpty() || rest.contains(QLatin1Char('/')) || QUuid::fromString(rest).isNull()) return false;
    if (!QFileInfo(folder).isDir()) return false;
    if (!QDir(folder).removeRecursively()) {
        if (error) *error = QStringLiteral("could not remove ") + rest;
        return false;
    }
    return true;
}

} // namespace tolvane
