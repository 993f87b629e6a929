/*
 * Converts rows of libvterm screen cells to `TerminalLine` and back. Reading goes through
 * `VTermCellRow`, an adapter through which `TerminalCompactLine::fill` asks about one column at a
 * time; writing rebuilds each cell from the line's code points, marks and style. Both directions
 * share one convention for colours: a default colour is kept as "default" in the line and becomes
 * a concrete colour only when cells are filled again.
 */
#include "TolvaneKit/models/terminal/TerminalVTermCells.h"

#include "TolvaneKit/models/terminal/TerminalCompactLine.h"

#include <algorithm>
#include <cstring>

namespace tolvane::TerminalVTermCells {

namespace vtermcells {

// The default flags are tested first because a flagged colour still carries an indexed or RGB
// value, which would otherwise be fixed into the line.
TerminalColor toColor(const VTermColor& color, bool foreground)
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return {};
    if (VTERM_COLOR_IS_INDEXED(&color)) return TerminalColor::indexed(color.indexed.idx);
    // Packed as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456. `fillCells` unpacks
    // with the same shifts, so the two must change together.
    return TerminalColor::rgb((std::uint32_t(color.rgb.red) << 16) | (std::uint32_t(color.rgb.green) << 8) |
                              color.rgb.blue);
}

// Underline is a small number in libvterm, not a flag, so single, double and curly underlines all
// become the one underline bit, and `fillCells` writes them back as single.
std::uint16_t toStyle(const VTermScreenCellAttrs& attrs)
{
    std::uint16_t style = 0;
    if (attrs.bold) style |= TerminalStyle::bold;
    if (attrs.italic) style |= TerminalStyle::italic;
    if (attrs.underline) style |= TerminalStyle::underline;
    if (attrs.reverse) style |= TerminalStyle::reverse;
    if (attrs.strike) style |= TerminalStyle::strike;
    if (attrs.blink) style |= TerminalStyle::blink;
    return style;
}

/// Whether two cells have the same attributes and colours byte for byte.
bool sameLook(const VTermScreenCell& a, const VTermScreenCell& b)
{
    // Stricter than the converted style: cells that differ only in something `toStyle` drops, such
    // as the font, count as different. Equal bytes do guarantee an equal look.
    return std::memcmp(&a.attrs, &b.attrs, sizeof a.attrs) == 0 && std::memcmp(&a.fg, &b.fg, sizeof a.fg) == 0 &&
           std::memcmp(&a.bg, &b.bg, sizeof a.bg) == 0;
}

/// libvterm's screen cells as `TerminalCompactLine::fill` reads them.
struct VTermCellRow {
    // Borrowed, not owned: the cell array must outlive the row.
    const VTermScreenCell* cells;
    char32_t first(int column) const { return cells[column].chars[0]; }
    bool several(int column) const { return cells[column].chars[1] != 0; }
    std::u32string points(int column) const
    {
        std::u32string out;
        const VTermScreenCell& cell = cells[column];
        // A full cell has no terminating zero, so the array bound has to end the loop as well.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) out.push_back(cell.chars[i]);
        return out;
    }
    bool sameLook(int a, int b) const { return vtermcells::sameLook(cells[a], cells[b]); }
    TerminalRun look(int column) const
    {
        const VTermScreenCell& cell = cells[column];
        TerminalRun style;
        style.foreground = toColor(cell.fg, true);
        style.background = toColor(cell.bg, false);
        style.style = toStyle(cell.attrs);
        return style;
    }
};

} // namespace vtermcells

using vtermcells::VTermCellRow;

TerminalColor color(const VTermColor& color, bool foreground)
{
    return vtermcells::toColor(color, foreground);
}

std::shared_ptr<TerminalLine> compactLine(const VTermScreenCell* cells, int columns)
{
    auto line = std::make_shared<TerminalLine>();
    compactLineInto(*line, cells, columns);
    return line;
}

void compactLineInto(TerminalLine& line, const VTermScreenCell* cells, int columns)
{
    TerminalCompactLine::fill(line, VTermCellRow{cells}, columns);
}

void fillCells(const TerminalLine& line, VTermScreenCell* cells, int columns, const VTermColor& defaultForeground,
               const VTermColor& defaultBackground)
{
    auto toVTerm = [](const TerminalColor& color, const VTermColor& fallback) {
        // Starting from the fallback covers the default kind: neither branch runs and the given
        // default goes out unchanged.
        VTermColor out = fallback;
        if (color.kind == TerminalColor::Kind::indexed)
            vterm_color_indexed(&out, static_cast<uint8_t>(color.value));
        else if (color.kind == TerminalColor::Kind::rgb)
            vterm_color_rgb(&out, static_cast<uint8_t>(color.value >> 16), static_cast<uint8_t>(color.value >> 8),
                            static_cast<uint8_t>(color.value));
        return out;
    };
    for (int column = 0; column < columns; ++column) {
        VTermScreenCell& cell = cells[column];
        // Clearing first leaves the attributes not set below at zero, and the unused character
        // slots too, which is what ends the cell's list of code points.
        std::memset(&cell, 0, sizeof cell);
        const std::size_t index = static_cast<std::size_t>(column);
        // The line may be shorter than the row because trailing blanks are not stored; the columns
        // past its end become empty cells.
        cell.chars[0] = index < line.cells.size() ? line.cells[index] : 0;
        // Marks go in from slot 1, behind the base code point, and those that no longer fit in the
        // cell are dropped.
        if (const std::u32string* marks = line.marksAt(column))
            for (std::size_t i = 0; i < marks->size() && i + 1 < VTERM_MAX_CHARS_PER_CELL; ++i)
                cell.chars[i + 1] = (*marks)[i];
        cell.width = 1;
        // Width is not stored in the line but read from the next column: a character in column 4
        // is two wide when column 5 holds the continuation marker.
        if (index + 1 < line.cells.size() && line.cells[index + 1] == TerminalLine::wideContinuation)
            cell.width = 2;
        const TerminalRun run = line.styleAt(column);
        cell.attrs.bold = (run.style & TerminalStyle::bold) ? 1 : 0;
        cell.attrs.italic = (run.style & TerminalStyle::italic) ? 1 : 0;
        cell.attrs.underline = (run.style & TerminalStyle::underline) ? 1 : 0;
        cell.attrs.reverse = (run.style & TerminalStyle::reverse) ? 1 : 0;
        cell.attrs.strike = (run.style & TerminalStyle::strike) ? 1 : 0;
        cell.attrs.blink = (run.style & TerminalStyle::blink) ? 1 : 0;
        cell.fg = toVTerm(run.foreground, defaultForeground);
        cell.bg = toVTerm(run.background, defaultBackground);
    }
}

QString text(const VTermScreenCell* cells, int start, int end)
{
    QString out;
    for (int column = start; column < end; ++column) {
        const char32_t character = cells[column].chars[0];
        // The second half of a wide character adds nothing, so the text can have fewer characters
        // than the span has columns: a wide character, its continuation, an empty cell and "x"
        // give the character, a space and "x".
        if (character == TerminalLine::wideContinuation) continue;
        // Converted from UCS-4 because a code point above U+FFFF needs two QChars.
        const char32_t one[1] = {character == 0 ? U' ' : character};
        out.append(QString::fromUcs4(one, 1));
    }
    return out;
}

} // namespace tolvane::TerminalVTermCells
