/*
 * Holds the cells of a primary and an alternate screen and changes them as libvterm reports
 * glyphs, erasures, scrolls and pen changes. A cell stores one code point; further ones sit in the
 * row's marks list, and the cell's marks bit says that an entry exists, so the two must change
 * together. Edits flag the rows they touch as dirty, and read() turns a row into a compact line.
 * Lines leave the primary screen through pushRow when it scrolls or shrinks, and come back through
 * popLine when it grows.
 */
#include "TolvaneKit/models/terminal/TerminalGrid.h"

#include "TolvaneKit/models/terminal/TerminalCompactLine.h"
#include "TolvaneKit/models/terminal/TerminalVTermCells.h"

#include <algorithm>
#include <cstring>

namespace tolvane {

namespace {

// Colours are stored as the raw bytes of a VTermColor, which works only while it fills exactly 32
// bits.
static_assert(sizeof(VTermColor) == sizeof(std::uint32_t));
static_assert(sizeof(TerminalGridCell) == 16);

std::uint32_t packGridColor(const VTermColor& color)
{
    // Keeps the bytes, the kind of colour included, so unpacking gives back the same value and two
    // packed colours can be compared as integers.
    std::uint32_t packed = 0;
    std::memcpy(&packed, &color, sizeof packed);
    return packed;
}

VTermColor unpackGridColor(std::uint32_t packed)
{
    VTermColor color;
    std::memcpy(&color, &packed, sizeof color);
    return color;
}

/// A grid row as `TerminalCompactLine::fill` reads it.
struct GridRowCells {
    const TerminalGridRow& row;
    // The reversal of the whole screen, which is not written into the cells but combined with each
    // cell's own bit in look().
    bool reverse;

    const TerminalGridCell& at(int column) const { return row.cells[static_cast<std::size_t>(column)]; }
    const TerminalGridMarks* marksOf(int column) const
    {
        // A plain scan, because entries are appended in the order they are written and not sorted
        // by column.
        for (const TerminalGridMarks& marks : row.marks)
            if (marks.column == column) return &marks;
        return nullptr;
    }
    char32_t first(int column) const { return at(column).character; }
    // Reads the bit instead of searching the list, as this is asked for nearly every cell that
    // holds something.
    bool several(int column) const { return (at(column).attrs & TerminalGridAttr::marks) != 0; }
    std::u32string points(int column) const
    {
        std::u32string out(1, at(column).character);
        if (const TerminalGridMarks* marks = several(column) ? marksOf(column) : nullptr)
            for (const char32_t point : marks->points) {
                if (point == 0) break;
                out.push_back(point);
            }
        return out;
    }
    bool sameLook(int a, int b) const
    {
        const TerminalGridCell& x = at(a);
        const TerminalGridCell& y = at(b);
        // The marks bit tells about content, not looks. Font and protection bits do stay in the
        // comparison, so two cells may differ here and still convert to equal runs, which fill()
        // then merges.
        constexpr std::uint32_t look = ~TerminalGridAttr::marks;
        return (x.attrs & look) == (y.attrs & look) && x.foreground == y.foreground && x.background == y.background;
    }
    TerminalRun look(int column) const
    {
        const TerminalGridCell& cell = at(column);
        TerminalRun style;
        style.foreground = TerminalVTermCells::color(unpackGridColor(cell.foreground), true);
        style.background = TerminalVTermCells::color(unpackGridColor(cell.background), false);
        // Exclusive or: a reversed cell on a reversed screen shows as normal, and a normal cell
        // there shows reversed.
        const bool reversed = ((cell.attrs & TerminalGridAttr::reverse) != 0) != reverse;
        style.style = static_cast<std::uint16_t>(((cell.attrs & TerminalGridAttr::bold) ? TerminalStyle::bold : 0) |
                                                 ((cell.attrs & TerminalGridAttr::italic) ? TerminalStyle::italic : 0) |
                                                 ((cell.attrs & TerminalGridAttr::underlineMask) ? TerminalStyle::underline : 0) |
                                                 (reversed ? TerminalStyle::reverse : 0) |
                                                 ((cell.attrs & TerminalGridAttr::strike) ? TerminalStyle::strike : 0) |
                                                 ((cell.attrs & TerminalGridAttr::blink) ? TerminalStyle::blink : 0));
        return style;
    }
};

/// Forgets the further code points of columns [from, to) of a row.
void dropMarks(TerminalGridRow& row, int from, int to)
{
    if (row.marks.empty()) return;
    // Entry and bit go together. The bit is cleared by indexing the row's cells, so an entry's
    // column must lie inside the row.
    std::erase_if(row.marks, [&](const TerminalGridMarks& marks) {
        if (marks.column < from || marks.column >= to) return false;
        row.cells[marks.column].attrs &= ~TerminalGridAttr::marks;
        return true;
    });
}

void setGridBit(std::uint32_t& attrs, std::uint32_t bit, bool on)
{
    attrs = on ? attrs | bit : attrs & ~bit;
}

} // namespace

TerminalGrid::TerminalGrid(int rows, int columns) : m_rows(rows), m_columns(columns)
{
    // Both screens start as libvterm's do, written with the pen before the
    // first reset (all zero); the reset then erases the primary screen.
    for (std::vector<TerminalGridRow>& buffer : m_buffers) {
        buffer.resize(static_cast<std::size_t>(rows));
        for (TerminalGridRow& row : buffer) row.cells.assign(static_cast<std::size_t>(columns), m_pen);
    }
}

bool TerminalGrid::putGlyph(const VTermGlyphInfo& info, VTermPos pos)
{
    if (pos.row < 0 || pos.row >= m_rows || pos.col < 0 || pos.col >= m_columns) return false;
    TerminalGridRow& target = row(pos.row);
    TerminalGridCell& cell = target.cells[static_cast<std::size_t>(pos.col)];
    // A wide glyph covers several columns, so the marks of all of them go. This precedes the copy
    // of the old cell below, which would otherwise carry a marks bit without an entry.
    if (!target.marks.empty()) dropMarks(target, pos.col, std::min(pos.col + std::max(info.width, 1), m_columns));
    // The cell is put together in registers and stored once.
    TerminalGridCell written = info.chars[0] == 0 ? cell : m_blank;
    // An empty glyph keeps the cell's colours and attributes and only takes its character away; a
    // real one starts from the blank made of the current pen.
    written.character = info.chars[0];
    // For "e" with U+0301 the cell keeps "e" and points[0] becomes U+0301.
    if (info.chars[0] != 0 && info.chars[1] != 0) {
        TerminalGridMarks marks;
        marks.column = static_cast<std::uint16_t>(pos.col);
        for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && info.chars[i] != 0; ++i)
            marks.points[static_cast<std::size_t>(i - 1)] = info.chars[i];
        target.marks.push_back(marks);
        written.attrs |= TerminalGridAttr::marks;
    }
    setGridBit(written.attrs, TerminalGridAttr::protectedCell, info.protected_cell != 0);
    cell = written;
    // The columns under the rest of a wide glyph are marked as continuations, up to the right edge
    // at most.
    for (int column = pos.col + 1; column < pos.col + info.width && column < m_columns; ++column)
        target.cells[static_cast<std::size_t>(column)].character = TerminalLine::wideContinuation;
    target.dirty = true;
    return true;
}

void TerminalGrid::erase(VTermRect rect, bool selective)
{
    // Taken once, since the blank depends on the pen and not on the row.
    const TerminalGridCell empty = blank();
    const int fromColumn = std::max(rect.start_col, 0);
    const int toColumn = std::min(rect.end_col, m_columns);
    if (fromColumn >= toColumn) return;
    for (int index = std::max(rect.start_row, 0); index < std::min(rect.end_row, m_rows); ++index) {
        TerminalGridRow& target = row(index);
        target.dirty = true;
        TerminalGridCell* cells = target.cells.data();
        if (!selective) {
            // Filling alone would overwrite the marks bits but leave their entries in the list.
            dropMarks(target, fromColumn, toColumn);
            std::fill(cells + fromColumn, cells + toColumn, empty);
            continue;
        }
        for (int column = fromColumn; column < toColumn; ++column) {
            // A selective erase leaves protected cells as they are, so it has to go cell by cell.
            if (cells[column].attrs & TerminalGridAttr::protectedCell) continue;
            if (cells[column].attrs & TerminalGridAttr::marks) dropMarks(target, column, column + 1);
            cells[column] = empty;
        }
    }
}

void TerminalGrid::scrollRect(VTermRect rect, int downward, int rightward)
{
    // libvterm splits the scroll into a move and an erasure of the area left free. The callbacks
    // are plain C functions without captures, so the grid travels as the user pointer.
    vterm_scroll_rect(
        rect, downward, rightward,
        [](VTermRect dest, VTermRect src, void* user) -> int {
            static_cast<TerminalGrid*>(user)->moveRect(dest, src);
            return 1;
        },
        [](VTermRect area, int selective, void* user) -> int {
            static_cast<TerminalGrid*>(user)->erase(area, selective != 0);
            return 1;
        },
        this);
}

void TerminalGrid::copyCells(TerminalGridRow& to, int toColumn, const TerminalGridRow& from, int fromColumn, int count)
{
    // Gathered before the target's list is changed: in a sideways scroll both rows are the same
    // one. When columns from 5 on move to 3, an entry at 6 lands at 6 - 5 + 3 = 4.
    std::vector<TerminalGridMarks> carried;
    for (const TerminalGridMarks& marks : from.marks)
        if (marks.column >= fromColumn && marks.column < fromColumn + count) {
            carried.push_back(marks);
            carried.back().column = static_cast<std::uint16_t>(marks.column - fromColumn + toColumn);
        }
    // Source and target may overlap within one row, which memmove allows. The marks bits travel
    // with the cells.
    std::memmove(to.cells.data() + toColumn, from.cells.data() + fromColumn,
                 static_cast<std::size_t>(count) * sizeof(TerminalGridCell));
    // Entries of the cells just overwritten go before the carried ones are added, or a column
    // could end up with two.
    std::erase_if(to.marks, [&](const TerminalGridMarks& marks) {
        return marks.column >= toColumn && marks.column < toColumn + count;
    });
    to.marks.insert(to.marks.end(), carried.begin(), carried.end());
    to.dirty = true;
}

void TerminalGrid::moveRect(VTermRect dest, VTermRect src)
{
    // Lines that scroll off the top of the primary screen (or of a scroll
    // region that starts there) go to the scrollback first.
    if (pushRow && m_active == 0 && dest.start_row == 0 && dest.start_col == 0 && dest.end_col == m_columns)
        for (int index = 0; index < src.start_row; ++index) pushRow(index);
    std::vector<TerminalGridRow>& rows = m_buffers[m_active];
    // Positive when the content moves up: the source then starts below the target.
    const int downward = src.start_row - dest.start_row;
    const bool wholeRows = dest.start_col == 0 && dest.end_col == m_columns && src.start_col == 0 &&
                           src.end_col == m_columns;
    if (wholeRows && downward != 0) {
        // The rows themselves move, with the lines read from them; the rows
        // rotated round to the other end are erased next.
        const auto at = [&rows](int index) { return rows.begin() + index; };
        // With the target at rows 0 to 3 and the source at 1 to 4, row 0 goes round to row 4 and
        // the others move up by one. The dirty flags travel with the rows, so a clean row stays
        // clean.
        if (downward > 0)
            std::rotate(at(dest.start_row), at(src.start_row), at(src.end_row));
        else
            std::rotate(at(src.start_row), at(src.end_row), at(dest.end_row));
        return;
    }
    const int count = src.end_col - src.start_col;
    if (downward < 0) {
        // Content moves down, so the rows are copied from the bottom up; from the top down, a
        // source row would be overwritten before it was read.
        for (int index = dest.end_row - 1; index >= dest.start_row; --index)
            copyCells(rows[static_cast<std::size_t>(index)], dest.start_col,
                      rows[static_cast<std::size_t>(index + downward)], src.start_col, count);
    } else {
        for (int index = dest.start_row; index < dest.end_row; ++index)
            copyCells(rows[static_cast<std::size_t>(index)], dest.start_col,
                      rows[static_cast<std::size_t>(index + downward)], src.start_col, count);
    }
}

void TerminalGrid::setPenAttr(VTermAttr attr, const VTermValue& value)
{
    std::uint32_t& attrs = m_pen.attrs;
    switch (attr) {
    case VTERM_ATTR_BOLD: setGridBit(attrs, TerminalGridAttr::bold, value.boolean != 0); break;
    case VTERM_ATTR_ITALIC: setGridBit(attrs, TerminalGridAttr::italic, value.boolean != 0); break;
    case VTERM_ATTR_BLINK: setGridBit(attrs, TerminalGridAttr::blink, value.boolean != 0); break;
    case VTERM_ATTR_REVERSE: setGridBit(attrs, TerminalGridAttr::reverse, value.boolean != 0); break;
    case VTERM_ATTR_STRIKE: setGridBit(attrs, TerminalGridAttr::strike, value.boolean != 0); break;
    case VTERM_ATTR_UNDERLINE:
        // Underline and font are small numbers inside the attribute word: the old field is
        // cleared, and the new value is masked to fit before it is shifted in.
        attrs = (attrs & ~TerminalGridAttr::underlineMask) |
                (static_cast<std::uint32_t>(value.number & 3) << TerminalGridAttr::underlineShift);
        break;
    case VTERM_ATTR_FONT:
        attrs = (attrs & ~TerminalGridAttr::fontMask) |
                (static_cast<std::uint32_t>(value.number & 15) << TerminalGridAttr::fontShift);
        break;
    case VTERM_ATTR_FOREGROUND: m_pen.foreground = packGridColor(value.color); break;
    case VTERM_ATTR_BACKGROUND: m_pen.background = packGridColor(value.color); break;
    default: break;
    }
    // The blank follows every pen change: the pen's colours and attributes with no character.
    // Protection is left out because putGlyph() sets it per glyph, and marks because a blank has
    // none.
    m_blank = m_pen;
    m_blank.character = 0;
    m_blank.attrs &= ~(TerminalGridAttr::protectedCell | TerminalGridAttr::marks);
}

void TerminalGrid::setAlternate(bool on)
{
    // The hidden screen keeps its cells; only the one now shown has to be read again.
    m_active = on ? 1u : 0u;
    for (TerminalGridRow& shown : m_buffers[m_active]) shown.dirty = true;
}

void TerminalGrid::setReversed(bool on)
{
    // No cell changes, but look() now gives each one the opposite reversal, so lines read earlier
    // no longer fit on either screen.
    m_reverse = on;
    markAllDirty();
}

void TerminalGrid::setLineInfo(int index, const VTermLineInfo& newInfo, const VTermLineInfo& oldInfo)
{
    if (index < 0 || index >= m_rows) return;
    if (newInfo.doublewidth == oldInfo.doublewidth && newInfo.doubleheight == oldInfo.doubleheight) return;
    row(index).dirty = true;
    // A double-width line shows only its left half: the rest is cleared.
    if (newInfo.doublewidth) erase(VTermRect{index, index + 1, m_columns / 2, m_columns}, false);
}

void TerminalGrid::resize(int rows, int columns, VTermPos cursor, VTermPos& delta)
{
    const bool onAlternate = m_active == 1;
    if (!onAlternate && rows < m_rows) {
        // Fewer rows: rows from the bottom up to the cursor's row or the
        // last that holds anything scroll off the top into the scrollback.
        int last = m_rows - 1;
        // Going from 24 rows to 20 with the cursor on row 22 and row 23 empty, the search stops at
        // 22. Three rows scroll off, and the cursor ends on row 19, the new last one.
        for (; last >= rows; --last) {
            const std::vector<TerminalGridCell>& cells = row(last).cells;
            // Only a cell without a character counts as empty; a written space keeps its row.
            const bool empty = std::all_of(cells.begin(), cells.end(), [](const TerminalGridCell& c) { return c.character == 0; });
            if (!empty || cursor.row == last) break;
        }
        const int firstBlank = last + 1;
        if (firstBlank > rows) {
            // Runs before the size changes, because the move and the erasure work with the old
            // rows and columns. The rows pushed out at the top reach pushRow through moveRect().
            scrollRect(VTermRect{0, m_rows, 0, m_columns}, firstBlank - rows, 0);
            delta.row -= firstBlank - rows;
        }
    }
    // New cells are written with the current pen, as libvterm's are.
    const TerminalGridCell fill = blank();
    for (std::vector<TerminalGridRow>& buffer : m_buffers) {
        buffer.resize(static_cast<std::size_t>(rows));
        for (TerminalGridRow& resized : buffer) {
            // A row without cells was just added by the resize above and gets them all; the others
            // keep what fits in the new width.
            if (resized.cells.empty()) {
                resized.cells.assign(static_cast<std::size_t>(columns), fill);
            } else {
                resized.cells.resize(static_cast<std::size_t>(columns), fill);
                // The cells of these entries are already cut off, so dropMarks(), which would
                // index them, cannot be used here.
                std::erase_if(resized.marks, [columns](const TerminalGridMarks& marks) { return marks.column >= columns; });
            }
            // A line read earlier has the old width.
            resized.line.reset();
            resized.dirty = true;
        }
    }
    const int oldRows = m_rows;
    // Set before any line is brought back, since the scrolls below must cover the new size.
    m_rows = rows;
    m_columns = columns;
    if (onAlternate || rows <= oldRows || !popLine) return;
    // More rows: lines come back from the scrollback at the top.
    std::vector<VTermScreenCell> cells(static_cast<std::size_t>(columns));
    for (int added = rows - oldRows; added > 0; --added) {
        // With four rows added and two lines to be had, two come back at the top and two blank
        // rows stay at the bottom.
        if (!popLine(cells)) break;
        // Moves everything down one row and leaves row 0 blank for the returned line.
        scrollRect(VTermRect{0, m_rows, 0, m_columns}, -1, 0);
        TerminalGridRow& top = row(0);
        for (int column = 0; column < m_columns;) {
            const VTermScreenCell& from = cells[static_cast<std::size_t>(column)];
            TerminalGridCell& to = top.cells[static_cast<std::size_t>(column)];
            to.character = from.chars[0];
            to.foreground = packGridColor(from.fg);
            to.background = packGridColor(from.bg);
            // Of the blank's attributes only protection stays; the rest comes from the returned
            // line.
            std::uint32_t attrs = to.attrs & TerminalGridAttr::protectedCell;
            setGridBit(attrs, TerminalGridAttr::bold, from.attrs.bold);
            setGridBit(attrs, TerminalGridAttr::italic, from.attrs.italic);
            setGridBit(attrs, TerminalGridAttr::blink, from.attrs.blink);
            // Undoes in advance what look() adds: on a reversed screen a cell that came back
            // reversed is stored as normal, and look() makes it reversed again.
            setGridBit(attrs, TerminalGridAttr::reverse, (from.attrs.reverse != 0) != m_reverse);
            setGridBit(attrs, TerminalGridAttr::strike, from.attrs.strike);
            attrs |= (static_cast<std::uint32_t>(from.attrs.underline) << TerminalGridAttr::underlineShift) |
                     (static_cast<std::uint32_t>(from.attrs.font) << TerminalGridAttr::fontShift);
            to.attrs = attrs;
            if (from.chars[0] != 0 && from.chars[1] != 0) {
                TerminalGridMarks marks;
                marks.column = static_cast<std::uint16_t>(column);
                for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && from.chars[i] != 0; ++i)
                    marks.points[static_cast<std::size_t>(i - 1)] = from.chars[i];
                top.marks.push_back(marks);
                to.attrs |= TerminalGridAttr::marks;
            }
            if (from.width == 2 && column + 1 < m_columns)
                top.cells[static_cast<std::size_t>(column) + 1].character = TerminalLine::wideContinuation;
            // Steps over the second half of a wide character; the minimum of one keeps the loop
            // moving when a cell reports width 0.
            column += std::max<int>(from.width, 1);
        }
        // Each line put in at the top pushes the cursor's text down by one, and the caller's delta
        // reports it.
        delta.row++;
    }
}

void TerminalGrid::read(int index, TerminalLine& line) const
{
    TerminalCompactLine::fill(line, GridRowCells{row(index), m_reverse}, m_columns);
}

QString TerminalGrid::text(int index, int start, int end) const
{
    QString out;
    if (index < 0 || index >= m_rows) return out;
    const std::vector<TerminalGridCell>& cells = row(index).cells;
    // Both ends are clamped, so a range outside the row gives no text. Empty cells become spaces,
    // and the covered half of a wide character adds nothing.
    for (int column = std::max(start, 0); column < std::min(end, m_columns); ++column) {
        const char32_t character = cells[static_cast<std::size_t>(column)].character;
        if (character == TerminalLine::wideContinuation) continue;
        const char32_t one[1] = {character == 0 ? U' ' : character};
        out.append(QString::fromUcs4(one, 1));
    }
    return out;
}

void TerminalGrid::markAllDirty()
{
    // Covers the hidden screen too, because both share the one reversal.
    for (std::vector<TerminalGridRow>& buffer : m_buffers)
        for (TerminalGridRow& each : buffer) each.dirty = true;
}

} // namespace tolvane
