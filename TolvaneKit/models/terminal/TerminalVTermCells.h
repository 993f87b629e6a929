#pragma once
// Between libvterm's screen cells and the compact `TerminalLine`: a row of
// cells read into a line (runs, clusters of joined code points, trailing
// blanks left out), a line written back into cells when libvterm takes it
// from the scrollback, and the text of a span of cells.

#include "TolvaneKit/models/terminal/TerminalFrame.h"

#include <vterm.h>

#include <memory>

namespace tolvane::TerminalVTermCells {

/// A libvterm colour as a line keeps it: the default (when flagged so for
/// this side), indexed, or RGB.
TerminalColor color(const VTermColor& color, bool foreground);

/// One line in compact form from `columns` cells.
std::shared_ptr<TerminalLine> compactLine(const VTermScreenCell* cells, int columns);
/// The same into an existing line, whose storage is used again where it is
/// not much larger than the new line needs (its clusters and links go).
void compactLineInto(TerminalLine& line, const VTermScreenCell* cells, int columns);

/// Fills `columns` cells from a line; colours a line leaves at their default
/// take the given defaults.
void fillCells(const TerminalLine& line, VTermScreenCell* cells, int columns, const VTermColor& defaultForeground,
               const VTermColor& defaultBackground);

/// The text of cells [start, end): first code points only, empty cells as spaces.
QString text(const VTermScreenCell* cells, int start, int end);

} // namespace tolvane::TerminalVTermCells
