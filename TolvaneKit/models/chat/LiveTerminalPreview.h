#pragma once
// The texts of the live terminal strip under a transcript: the status line,
// the screen preview (the last 12 lines of the screen, empty lines kept) and
// the note under it, which says the preview is a clipped screen and not the
// conversation's history. Pure.

#include <QtCore/QString>

#include <optional>

namespace tolvane::LiveTerminalPreview {

inline constexpr int shownLines = 12;

/// The last `count` lines of `text` split at every line feed, joined again.
QString lastLines(const QString& text, int count = shownLines);
/// The note under the preview for the live output's `truncated`.
QString note(std::optional<bool> truncated);
/// The phrase, or "Working…".
QString statusLine(const std::optional<QString>& phrase);
/// "Show terminal" / "Hide terminal".
QString toggleTitle(bool expanded);

inline const QString repeatText = QStringLiteral("The terminal shows the reply above.");

} // namespace tolvane::LiveTerminalPreview
