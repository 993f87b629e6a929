/*
 * Holds a selection as an anchor and a head, in line numbers and columns, where the end cell is
 * exclusive and either may come first. A press sets both through softStart without selecting, and
 * extend then moves the head and activates the selection; word, line and full selections set both
 * at once. Reading goes through start and end, which put the two in order.
 */
#include "TolvaneKit/models/terminal/TerminalSelection.h"

#include <algorithm>

namespace tolvane {

namespace {

// Path and address punctuation counts as part of a word, so a whole path is picked at once. Every
// character from 0x80 up counts too.
bool isWordCharacter(char32_t c)
{
    if (c == 0 || c == U' ' || c == U'\t') return false;
    if (c < 0x80) {
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) return true;
        static const std::u32string extra = U"-_./~:@%+=?&#$";
        return extra.find(c) != std::u32string::npos;
    }
    return true;
}

} // namespace

void TerminalSelection::softStart(TerminalCell cell)
{
    m_active = false;
    m_anchor = cell;
    m_head = cell;
}

void TerminalSelection::extend(TerminalCell cell)
{
    // The cell under the pointer is included: past the anchor the end moves
    // one column on; before it the anchor's own cell stays selected.
    if (cell >= m_anchor) {
        // With the anchor at column 10 and the pointer at 12 the head becomes 13, covering 10 to
        // 12.
        m_head = TerminalCell{cell.line, cell.column + 1};
    } else {
        m_head = cell;
    }
    m_active = true;
}

void TerminalSelection::selectLine(qint64 number, int columns)
{
    m_anchor = TerminalCell{number, 0};
    m_head = TerminalCell{number, std::max(columns, 1)};
    m_active = true;
}

void TerminalSelection::selectWord(TerminalCell cell, const TerminalLinePtr& line, int columns)
{
    // Blank cells and columns beyond the stored cells read as spaces, so a short line behaves as
    // if padded to full width.
    const auto at = [&](int column) -> char32_t {
        if (!line || column < 0 || column >= static_cast<int>(line->cells.size())) return U' ';
        const char32_t c = line->cells[static_cast<std::size_t>(column)];
        return c == 0 ? U' ' : c;
    };
    const int width = std::max(columns, 1);
    int column = std::clamp(cell.column, 0, width - 1);
    // The right half of a wide character holds only a marker; stepping left lands on the character
    // itself.
    if (at(column) == TerminalLine::wideContinuation && column > 0) --column;
    const bool word = isWordCharacter(at(column));
    // Grows over the same kind as the clicked cell: in "ls foo.txt", column 5 selects columns 3 up
    // to 10, while a click on a gap selects the gap. Continuation cells join either kind, so wide
    // characters are not split.
    const auto same = [&](int c) {
        const char32_t ch = at(c);
        if (ch == TerminalLine::wideContinuation) return true;
        return word ? isWordCharacter(ch) : !isWordCharacter(ch);
    };
    int from = column;
    while (from > 0 && same(from - 1)) --from;
    int to = column + 1;
    while (to < width && same(to)) ++to;
    m_anchor = TerminalCell{cell.line, from};
    m_head = TerminalCell{cell.line, to};
    m_active = true;
}

void TerminalSelection::selectAll(qint64 first, qint64 last, int columns)
{
    m_anchor = TerminalCell{first, 0};
    // A last line before the first is raised to it, which leaves one line selected.
    m_head = TerminalCell{std::max(first, last), std::max(columns, 1)};
    m_active = true;
}

void TerminalSelection::clear()
{
    m_active = false;
    m_anchor = {};
    m_head = {};
}

TerminalCell TerminalSelection::start() const
{
    return std::min(m_anchor, m_head);
}

TerminalCell TerminalSelection::end() const
{
    return std::max(m_anchor, m_head);
}

bool TerminalSelection::contains(qint64 line, int column) const
{
    if (!m_active) return false;
    const TerminalCell cell{line, column};
    return cell >= start() && cell < end();
}

// Only the first and last lines are cut by columns; those between are taken whole. No newline
// follows the last line.
QString TerminalSelection::text(const LineReader& read) const
{
    if (isEmpty()) return {};
    const TerminalCell from = start();
    const TerminalCell to = end();
    QString out;
    for (qint64 number = from.line; number <= to.line; ++number) {
        if (number > from.line) out.append(QLatin1Char('\n'));
        const TerminalLinePtr line = read(number);
        // A line the reader no longer has contributes nothing, yet its newline is already in
        // place, so the line count still matches the selection.
        if (!line) continue;
        const int first = number == from.line ? from.column : 0;
        const int last = number == to.line ? to.column : static_cast<int>(line->cells.size());
        out.append(line->text(first, last));
    }
    return out;
}

} // namespace tolvane
