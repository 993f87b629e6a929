#pragma once
// The application's own temporary folders for attachment files: a folder
// "tolvane-<uid>" in the system temporary directory, and below it
// "PickedVideos", "CompressedVideos" and "tolvane-preview", each holding one
// folder per use named by a new UUID. Every folder is made 0700 and every
// file written 0600, so no other account reads what the server sent or what
// the owner picked.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane::AttachmentTempFolders {

inline constexpr const char* pickedVideos = "PickedVideos";
inline constexpr const char* compressedVideos = "CompressedVideos";
inline constexpr const char* preview = "tolvane-preview";

/// The application's temporary folder (made 0700 when missing).
QString appTemp();
/// `appTemp()` + "/" + `area` (made 0700 when missing), no trailing "/".
QString area(const char* area);
/// A new folder `area`/<UUID> made 0700; none when it cannot be made.
std::optional<QString> makeUseFolder(const char* area);
/// Writes `bytes` to `path` as a new file readable by the owner only
/// (through a temporary copy renamed into place); false on failure, with
/// nothing left behind.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
/// Removes the folder that holds `filePath` when it is a <UUID> folder
/// directly inside `area`; true when something was removed. Never touches
/// the area itself or anything outside it.
bool removeUseFolder(const char* area, const QString& filePath, QString* error = nullptr);

} // namespace tolvane::AttachmentTempFolders
