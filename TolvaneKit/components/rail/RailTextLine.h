#pragma once
// One line of plain text drawn in a rectangle exactly as
// `QPainter::drawText(rect, flags, text)` draws it (the same layout, the same
// place, the same clip), with the shaped line kept per font, text and device
// resolution. Rail rows draw the same recurring texts (times, names,
// separators, status words) on every row and every frame, and shaping a text
// is most of its paint. Lines whose flags or text the kept form does not
// cover (several lines, tabs, mnemonics, wrapping) go to `drawText` itself.
// Kept lines belong to the calling thread.

#include <QtCore/QRectF>
#include <QtCore/QString>

class QPainter;

namespace tolvane::RailTextLine {

/// Draws `text` in `rect` with the painter's font and pen.
void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);
/// Whether `draw` keeps the shaped line for these flags and text (otherwise
/// it calls `QPainter::drawText`).
bool keeps(int flags, const QString& text);
/// Shaped lines held by this thread now.
qsizetype keptCount();
/// The most lines held; past it they are let go and shaped again.
constexpr qsizetype keptLimit = 2048;

} // namespace tolvane::RailTextLine
