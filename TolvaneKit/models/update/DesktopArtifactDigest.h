#pragma once
// The SHA-256 of a downloaded artifact, read from disk in 1 MiB pieces (the
// artifact is never held in memory). Pure and thread-safe: the update store
// runs it on a worker thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane::DesktopArtifactDigest {

/// Lower-case hex of the file's SHA-256; none when it cannot be read.
std::optional<QString> sha256OfFile(const QString& path);
/// Lower-case hex of the SHA-256 of bytes in memory (one call).
QString sha256OfBytes(const QByteArray& bytes);
/// Whether the file's digest equals `expected` (hex, any case).
bool matches(const QString& path, const QString& expected);

} // namespace tolvane::DesktopArtifactDigest
