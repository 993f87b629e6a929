#pragma once
// The terminal's screen grid, written by libvterm's state layer: the primary
// and the alternate screen as rows of compact cells (the first code point and
// the pen it was written with; further code points of a cell beside the row),
// each row with the line last read from it while it has not changed since.
// Scrolling moves rows rather than cells, so a row that scrolls off the top of
// the primary screen is handed over as it stands (`pushRow`) and the rows
// below keep the lines already read from them. It behaves as libvterm 0.1.4's
// own screen layer does for every cell a view draws: erasing with the current
// pen, wide characters marking their right half, selective erase sparing
// protected cells, and a resize that keeps the cursor's row on screen and
// takes lines back from the scrollback when the screen grows taller.
// Not thread-safe: it belongs to the `TerminalScreen` that feeds it.

#include "TolvaneKit/models/terminal/TerminalFrame.h"

#include <vterm.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tolvane {

namespace TerminalGridAttr {
inline constexpr std::uint32_t bold = 1 << 0;
inline constexpr std::uint32_t italic = 1 << 1;
inline constexpr std::uint32_t blink = 1 << 2;
inline constexpr std::uint32_t reverse = 1 << 3;
inline constexpr std::uint32_t strike = 1 << 4;
inline constexpr std::uint32_t protectedCell = 1 << 5; ///< spared by a selective erase
inline constexpr int underlineShift = 6;               ///< two bits: libvterm's underline kind
inline constexpr int fontShift = 8;                    ///< four bits: the alternative font, 0 to 9
inline constexpr std::uint32_t underlineMask = 3 << underlineShift;
inline constexpr std::uint32_t fontMask = 15 << fontShift;
inline constexpr std::uint32_t marks = 1 << 15; ///< the cell holds more code points (in its row's `marks`)
} // namespace TerminalGridAttr

/// Sixteen bytes, aligned, so that rows are filled and copied a word at a time.
struct TerminalGridCell {
    char32_t character = 0;     ///< 0: empty; `TerminalLine::wideContinuation`: right half of a wide character
    std::uint32_t foreground = 0; ///< the four bytes of the `VTermColor` the state gave
    std::uint32_t background = 0;
    std::uint32_t attrs = 0;    ///< `TerminalGridAttr` bits
};

/// The code points of a cell after its first, up to five (0 ends them early).
struct TerminalGridMarks {
    std::uint16_t column = 0;
    std::array<char32_t, VTERM_MAX_CHARS_PER_CELL - 1> points{};
};

struct TerminalGridRow {
    std::vector<TerminalGridCell> cells;
    std::vector<TerminalGridMarks> marks; ///< only for cells with the `marks` bit
    /// The line last read from this row; stands for the row while `dirty` is false.
    TerminalLinePtr line;
    bool dirty = true;
};

class TerminalGrid {
public:
    TerminalGrid(int rows, int columns);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    bool alternate() const { return m_active == 1; }
    /// DECSCNM: every cell drawn reversed.
    bool reversed() const { return m_reverse; }

    /// A row of the screen shown now (0 is the top).
    TerminalGridRow& row(int index) { return m_buffers[m_active][static_cast<std::size_t>(index)]; }
    const TerminalGridRow& row(int index) const { return m_buffers[m_active][static_cast<std::size_t>(index)]; }

    /// Called with a row of the primary screen just before it scrolls off the
    /// top; the row is then emptied and reused below.
    std::function<void(int row)> pushRow;
    /// Called when a resize makes the primary screen taller: fills the line
    /// for the new top row from the scrollback, false when it has none.
    std::function<bool(std::vector<VTermScreenCell>& cells)> popLine;

    // libvterm's state layer, one call each.
    bool putGlyph(const VTermGlyphInfo& info, VTermPos pos);
    void erase(VTermRect rect, bool selective);
    void scrollRect(VTermRect rect, int downward, int rightward);
    void setPenAttr(VTermAttr attr, const VTermValue& value);
    void setAlternate(bool on);
    void setReversed(bool on);
    void setLineInfo(int row, const VTermLineInfo& newInfo, const VTermLineInfo& oldInfo);
    /// The state layer's resize: `cursor` is where the cursor was, `delta`
    /// what the rows moved by (the cursor follows it).
    void resize(int rows, int columns, VTermPos cursor, VTermPos& delta);

    /// A row in compact form into `line` (its links are left to the caller).
    void read(int row, TerminalLine& line) const;
    /// The text of cells [start, end) of a row: first code points only,
    /// empty cells as spaces, right halves of wide characters left out.
    QString text(int row, int start, int end) const;
    /// Every row of both screens to be read again.
    void markAllDirty();

private:
    void moveRect(VTermRect dest, VTermRect src);
    void copyCells(TerminalGridRow& to, int toColumn, const TerminalGridRow& from, int fromColumn, int count);
    TerminalGridCell blank() const { return m_blank; }

    int m_rows;
    int m_columns;
    std::array<std::vector<TerminalGridRow>, 2> m_buffers;
    std::size_t m_active = 0;
    bool m_reverse = false;
    TerminalGridCell m_pen;   ///< the current pen
    TerminalGridCell m_blank; ///< an empty cell written with the pen (no protection, no marks)
};

} // namespace tolvane
