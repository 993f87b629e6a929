#pragma once
// Text lengths as the owner sees them: a "character" is one grapheme cluster
// (an emoji with modifiers or a letter with combining marks counts once), so a
// cut never splits a character or a surrogate pair.

#include <QtCore/QString>

namespace tolvane::TelemetryText {

/// Number of characters (grapheme clusters) in `text`.
qsizetype characterCount(const QString& text);

/// The first `limit` characters of `text` (all of it when it is shorter).
QString prefix(const QString& text, qsizetype limit);

} // namespace tolvane::TelemetryText
