#include "TolvaneKit/models/terminal/TerminalVTermCells.h"

#include <algorithm>
#include <cstring>

namespace tolvane::TerminalVTermCells {

namespace {

TerminalColor toColor(const VTermColor& color, bool foreground)
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return {};
    if (VTERM_COLOR_IS_INDEXED(&color)) return TerminalColor::indexed(color.indexed.idx);
    return TerminalColor::rgb((std::uint32_t(color.rgb.red) << 16) | (std::uint32_t(color.rgb.green) << 8) |
                              color.rgb.blue);
}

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

bool isPlain(const TerminalRun& run)
{
    return run.style == 0 && run.foreground.kind == TerminalColor::Kind::defaultColor &&
           run.background.kind == TerminalColor::Kind::defaultColor;
}

/// Whether two cells have the same attributes and colours byte for byte.
bool sameLook(const VTermScreenCell& a, const VTermScreenCell& b)
{
    return std::memcmp(&a.attrs, &b.attrs, sizeof a.attrs) == 0 && std::memcmp(&a.fg, &b.fg, sizeof a.fg) == 0 &&
           std::memcmp(&a.bg, &b.bg, sizeof a.bg) == 0;
}

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool isSkinTone(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

/// The code points of a cell, up to the first 0.
std::u32string cellCodePoints(const VTermScreenCell& cell)
{
    std::u32string out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) out.push_back(cell.chars[i]);
    return out;
}

/// Whether a cell's code points continue the cluster before it: the cluster
/// ends in a zero-width joiner, the two are one flag's regional indicators,
/// or the cell is a skin tone for the emoji before it.
bool joinsCluster(const std::u32string& cluster, const std::u32string& next)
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

} // namespace

std::shared_ptr<TerminalLine> compactLine(const VTermScreenCell* cells, int columns)
{
    auto line = std::make_shared<TerminalLine>();
    compactLineInto(*line, cells, columns);
    return line;
}

void compactLineInto(TerminalLine& line, const VTermScreenCell* cells, int columns)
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
        const VTermScreenCell& cell = cells[column];
        const char32_t character = cell.chars[0];
        first[column] = character;
        if (character >= 0x200D)
            mayCluster = mayCluster || character == 0x200D || isRegionalIndicator(character) || isSkinTone(character);
        if (character != 0) mayCluster = mayCluster || cell.chars[1] != 0;
        // Neighbours mostly share their attributes: the same bytes need no
        // conversion (differing bytes may still mean the same attributes).
        if (!(open && sameLook(cell, cells[column - 1]))) {
            TerminalRun style;
            style.foreground = toColor(cell.fg, true);
            style.background = toColor(cell.bg, false);
            style.style = toStyle(cell.attrs);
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
        const VTermScreenCell& cell = cells[column];
        const char32_t character = cell.chars[0];
        if (character == TerminalLine::wideContinuation) {
            out[column] = character;
            continue;
        }
        if (character == 0) {
            out[column] = 0;
            head = -1;
            continue;
        }
        const bool several = cell.chars[1] != 0;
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
        std::u32string points = cellCodePoints(cell);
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

void fillCells(const TerminalLine& line, VTermScreenCell* cells, int columns, const VTermColor& defaultForeground,
               const VTermColor& defaultBackground)
{
    auto toVTerm = [](const TerminalColor& color, const VTermColor& fallback) {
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
        std::memset(&cell, 0, sizeof cell);
        const std::size_t index = static_cast<std::size_t>(column);
        cell.chars[0] = index < line.cells.size() ? line.cells[index] : 0;
        if (const std::u32string* marks = line.marksAt(column))
            for (std::size_t i = 0; i < marks->size() && i + 1 < VTERM_MAX_CHARS_PER_CELL; ++i)
                cell.chars[i + 1] = (*marks)[i];
        cell.width = 1;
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
        if (character == TerminalLine::wideContinuation) continue;
        const char32_t one[1] = {character == 0 ? U' ' : character};
        out.append(QString::fromUcs4(one, 1));
    }
    return out;
}

} // namespace tolvane::TerminalVTermCells
