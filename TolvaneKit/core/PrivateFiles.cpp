/*
 * Both functions return false on failure and write a message only when the caller passed `error`.
 * makeFile goes through makeFolder for the parent folder first, then creates the file if it is
 * absent, then settles its permissions.
 */
#include "TolvaneKit/core/PrivateFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

namespace tolvane::PrivateFiles {

bool makeFolder(const QString& folder, QString* error)
{
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    // Walks up until something exists, putting each missing level in front so that parents are
    // made before children: with only /a present, a target of /a/b/c gives /a/b, then /a/b/c.
    for (QString path = target; !QFileInfo::exists(path);) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path) break;
        path = parent;
    }
    for (const QString& path : missing) {
        // mkdir with the permissions given, so the folder is never wider.
        if (!QDir().mkdir(path, kFolderPermissions) && !QFileInfo(path).isDir()) {
            if (error) *error = QStringLiteral("could not create folder %1").arg(path);
            return false;
        }
    }
    if (!QFileInfo(target).isDir()) {
        if (error) *error = QStringLiteral("could not create folder %1").arg(target);
        return false;
    }
    QFile::setPermissions(target, kFolderPermissions);
    return true;
}

bool makeFile(const QString& file, QString* error)
{
    if (!makeFolder(QFileInfo(file).absolutePath(), error)) return false;
    if (!QFileInfo::exists(file)) {
        QFile created(file);
        // NewOnly fails if the file appeared after the check above; a file that exists by now is
        // accepted, and its permissions are handled below.
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFilePermissions) && !QFileInfo::exists(file)) {
            if (error) *error = QStringLiteral("could not create %1").arg(file);
            return false;
        }
    }
    if (QFile::permissions(file) != kFilePermissions && !QFile::setPermissions(file, kFilePermissions)) {
        if (error) *error = QStringLiteral("could not restrict %1").arg(file);
        return false;
    }
    return true;
}

} // namespace tolvane::PrivateFiles
