#pragma once
// Shortening a file name for a chip or a preview: cut in the middle with an
// ellipsis so the start and the extension stay readable. Lengths count
// user-perceived characters (an emoji or a letter with its accents is one).
// Pure.

#include <QtCore/QString>

namespace tolvane::SessionAttachmentDisplayName {

inline constexpr int compactLimit = 22;
inline constexpr int fullLimit = 36;

/// `name` unchanged when `limit` is 4 or less or the name has at most
/// `limit` characters. Otherwise exactly `limit` characters: the start, "…",
/// and a tail that keeps "." plus the extension (when it is shorter than 13
/// characters) and at least a third of the limit, at most `limit` - 2
/// ("quarterly-report-final-version.pdf" at 22 → "quarterly-repo…ion.pdf").
QString middleTruncated(const QString& name, int limit);

} // namespace tolvane::SessionAttachmentDisplayName
