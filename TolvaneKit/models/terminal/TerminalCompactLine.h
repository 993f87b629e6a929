#pragma once
// One row of cells into a compact `TerminalLine`, whatever holds the cells:
// libvterm's screen cells (`TerminalVTermCells`) or the terminal's own grid
// (`TerminalGrid`). `Cells` gives, for a column:
//   char32_t first(int column)           the first code point (0: empty)
//   bool several(int column)             whether more code points follow it
//   std::u32string points(int column)    all its code points
//   bool sameLook(int a, int b)          the two cells' attributes are equal byte for byte
//   TerminalRun look(int column)         its colours and style (start, length unset)

#include "TolvaneKit/models/terminal/TerminalFrame.h"

#include <string>
#include <vector>

namespace tolvane::TerminalCompactLine {

inline bool isPlain(const TerminalRun& run)
{
    return run.style == 0 && run.foreground.kind == TerminalColor::Kind::defaultColor &&
           run.background.kind == TerminalColor::Kind::defaultColor;
}

inline bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

inline bool isSkinTone(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

/// Whether a cell's code points continue the cluster before it: the cluster
/// ends in a zero-width joiner, the two are one flag's regional indicators,
/// or the cell is a skin tone for the emoji before it.
inline bool joinsCluster(const std::u32string& cluster, const std::u32string& next)
{
    if (cluster.empty() || next.empty()) return false;
    if (cluster.back() == 0x200D) return true;
    if (cluster.size() == 1 && isRegionalIndicator(cluster.front()) && isRegionalIndicator(next.front())) return true;
    return isSkinTone(next.front()) && cluster.front() >= 0x2600;
}

/// Storage kept when a line is filled again: what it holds must not be far
/// more than the new content needs, or a scrollback of short lines would
/// keep the room of the longest it ever held.
template<typename Container, typename Iterator>
void assignKeepingRoom(Container& container, Iterator first, Iterator last)
{
    const std::size_t needed = static_cast<std::size_t>(last - first);
    if (container.capacity() > 2 * needed + 16) {
        Container fresh(first, last);
        container.swap(fresh);
    } else {
        container.assign(first, last);
    }
}

/// Fills `line` from `columns` cells: the first code points up to the last
/// cell that shows, attribute runs over what is not plain default text, and
/// clusters where cells hold several code points or join the one before.
template<typename Cells>
void fill(TerminalLine& line, const Cells& cells, int columns)
{
    line.clusters.clear();
    line.links.clear();
    line.width = static_cast<std::uint16_t>(columns);
    // One pass over the cells gathers the runs and the first code points; a
    // line is read for every row that scrolls into the scrollback, so this
    // allocates only the line's own storage, each at its final size.
    thread_local std::vector<TerminalRun> runs;
    thread_local std::u32string firsts;
    runs.clear();
    firsts.resize(static_cast<std::size_t>(columns));
    char32_t* first = firsts.data();
    int used = 0;
    TerminalRun current;
    bool open = false;
    auto closeRun = [&](int end) {
        if (open && !isPlain(current)) {
            current.length = static_cast<std::uint16_t>(end - current.start);
            runs.push_back(current);
        }
        open = false;
    };
    // Whether blanks with the current attributes still show (a background,
    // or reversed).
    bool blanksShow = false;
    // Whether any cell holds several code points or one that may join the
    // cell before it: only then are clusters looked for.
    bool mayCluster = false;
    for (int column = 0; column < columns; ++column) {
        const char32_t character = cells.first(column);
        first[column] = character;
        if (character >= 0x200D)
            mayCluster = mayCluster || character == 0x200D || isRegionalIndicator(character) || isSkinTone(character);
        if (character != 0) mayCluster = mayCluster || cells.several(column);
        // Neighbours mostly share their attributes: the same bytes need no
        // conversion (differing bytes may still mean the same attributes).
        if (!(open && cells.sameLook(column, column - 1))) {
            const TerminalRun style = cells.look(column);
            blanksShow =
                style.background.kind != TerminalColor::Kind::defaultColor || (style.style & TerminalStyle::reverse);
            if (!open || style.foreground != current.foreground || style.background != current.background ||
                style.style != current.style) {
                closeRun(column);
                current = style;
                current.start = static_cast<std::uint16_t>(column);
                open = true;
            }
        }
        if ((character != 0 && character != U' ') || blanksShow) used = column + 1;
    }
    closeRun(columns);
    // Runs past the kept cells only colour blanks with default backgrounds.
    while (!runs.empty() && runs.back().start >= used) runs.pop_back();
    if (!runs.empty() && runs.back().start + runs.back().length > used)
        runs.back().length = static_cast<std::uint16_t>(used - runs.back().start);
    assignKeepingRoom(line.runs, runs.begin(), runs.end());
    assignKeepingRoom(line.cells, first, first + used);
    if (!mayCluster) return; // the common case: one code point per cell, none joining another
    char32_t* out = line.cells.data();
    // The cell whose cluster later cells may join, and all its code points
    // (while the cluster is one code point, only `headChar` holds it).
    int head = -1;
    char32_t headChar = 0;
    bool headSingle = true;
    std::u32string headPoints;
    const auto setMarks = [&line](int column, std::u32string marks) {
        if (line.clusters.empty() || line.clusters.back().column != column)
            line.clusters.push_back(TerminalCluster{static_cast<std::uint16_t>(column), {}});
        line.clusters.back().marks = std::move(marks);
    };
    for (int column = 0; column < used; ++column) {
        const char32_t character = cells.first(column);
        if (character == TerminalLine::wideContinuation) {
            out[column] = character;
            continue;
        }
        if (character == 0) {
            out[column] = 0;
            head = -1;
            continue;
        }
        const bool several = cells.several(column);
        const bool mayJoin = head >= 0 && ((headSingle ? headChar : headPoints.back()) == 0x200D ||
                                           isRegionalIndicator(character) || isSkinTone(character));
        if (!several && !mayJoin) {
            // One code point that joins nothing.
            out[column] = character;
            head = column;
            headChar = character;
            headSingle = true;
            continue;
        }
        if (head >= 0 && headSingle) {
            headPoints.assign(1, headChar);
            headSingle = false;
        }
        std::u32string points = cells.points(column);
        if (mayJoin && joinsCluster(headPoints, points)) {
            headPoints += points;
            out[column] = TerminalLine::wideContinuation;
            setMarks(head, headPoints.substr(1));
            continue;
        }
        out[column] = character;
        head = column;
        headSingle = false;
        headPoints = std::move(points);
        if (headPoints.size() > 1) setMarks(head, headPoints.substr(1));
    }
}

} // namespace tolvane::TerminalCompactLine
