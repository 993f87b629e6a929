#pragma once
// The temporary copy of an attachment that a preview needs as a file: one
// UUID folder per copy inside "tolvane-preview" of the application's
// temporary folder, the file named by `SessionAttachmentExport::fileName`.
// `remove` deletes only such a UUID folder.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionAttachmentPreviewTempFile {

/// The preview folder ("tolvane-preview" in the application's temporary folder).
QString root();
/// Writes a private copy of `bytes`; its path, or none (with `error` set).
std::optional<QString> write(const QByteArray& bytes, const QString& name, const QString& mime,
                             QString* error = nullptr);
/// Removes the UUID folder holding `filePath` when it lies directly in the
/// preview folder; anything else is left alone. A failed removal is logged.
void remove(const QString& filePath);

} // namespace tolvane::SessionAttachmentPreviewTempFile
