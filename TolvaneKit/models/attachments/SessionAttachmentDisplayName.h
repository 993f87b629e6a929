#pragma once
// Shortening a file name for a chip or a preview: cut in the middle with an
// ellipsis so the start and the extension stay readable. Pure.

#include <QtCore/QString>

namespace tolvane::SessionAttachmentDisplayName {

inline constexpr int compactLimit = 22;
inline constexpr int fullLimit = 36;

/// `name` when it has at most `limit` characters; otherwise its first
/// characters, "…" and its last third (a 34-character "….png" keeps 14 + 7
/// at limit 22).
QString middleTruncated(const QString& name, int limit);

} // namespace tolvane::SessionAttachmentDisplayName
