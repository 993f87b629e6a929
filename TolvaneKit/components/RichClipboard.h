#pragma once
// Puts text on the system clipboard: plain text alone, or Markdown as plain
// text together with its HTML rendering (so an editor that takes formatting
// pastes it, and a plain editor pastes the Markdown source). Each call replaces
// everything the clipboard held.

#include <QtCore/QString>

namespace tolvane::RichClipboard {

/// The clipboard holds exactly `text` as plain text.
void copy(const QString& text);
/// The clipboard holds exactly two flavours, in this order: `markdown` as plain
/// text, then `html` as HTML.
void copy(const QString& markdown, const QString& html);

} // namespace tolvane::RichClipboard
