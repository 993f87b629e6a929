#pragma once
// Permissions of what the application writes: folders it creates are 0700
// (owner only), files 0600. Folders that already existed above the target are
// left as they are.

#include <QtCore/QFileDevice>
#include <QtCore/QString>

namespace tolvane::PrivateFiles {

constexpr QFileDevice::Permissions kFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

/// Creates `folder` and every missing folder above it, each made 0700 as it is
/// created (never readable by others, not even for a moment), then makes
/// `folder` itself 0700. False with `error` set when a folder cannot be made.
bool makeFolder(const QString& folder, QString* error = nullptr);

/// Makes `folder` (and missing folders above it) as `makeFolder` does, and
/// `file` 0600, creating it empty when it does not exist yet, so that a writer
/// that keeps the existing permissions (QSaveFile, QSettings) never widens
/// them. False when either step fails.
bool makeFile(const QString& file, QString* error = nullptr);

} // namespace tolvane::PrivateFiles
