#pragma once
// Immutable pictures of a terminal screen. The parser thread publishes one
// `TerminalFrame` per chunk of output; views only ever read them. Lines are
// shared between consecutive frames when they did not change, so a view can
// tell a changed row by comparing line pointers.

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

/// A colour as the terminal gave it: the default, one of the 256 indexed
/// colours, or a direct RGB value.
struct TerminalColor {
    enum class Kind : std::uint8_t { defaultColor, indexed, rgb };
    Kind kind = Kind::defaultColor;
    std::uint32_t value = 0; ///< the index, or 0xRRGGBB

    static TerminalColor indexed(std::uint8_t index) { return {Kind::indexed, index}; }
    static TerminalColor rgb(std::uint32_t rgb) { return {Kind::rgb, rgb & 0xFFFFFFu}; }
    bool operator==(const TerminalColor&) const = default;
};

namespace TerminalStyle {
inline constexpr std::uint16_t bold = 1 << 0;
inline constexpr std::uint16_t italic = 1 << 1;
inline constexpr std::uint16_t underline = 1 << 2;
inline constexpr std::uint16_t reverse = 1 << 3;
inline constexpr std::uint16_t strike = 1 << 4;
inline constexpr std::uint16_t blink = 1 << 5;
} // namespace TerminalStyle

/// Columns [start, start + length) drawn with one set of attributes.
struct TerminalRun {
    std::uint16_t start = 0;
    std::uint16_t length = 0;
    TerminalColor foreground;
    TerminalColor background;
    std::uint16_t style = 0;
    bool operator==(const TerminalRun&) const = default;
};

/// The code points drawn in one cell after its first: combining marks
/// ("e" + U+0301), and the rest of an emoji sequence joined into the cell
/// (after a zero-width joiner, a flag's second regional indicator, a skin tone).
struct TerminalCluster {
    std::uint16_t column = 0;
    std::u32string marks;
    bool operator==(const TerminalCluster&) const = default;
};

/// Columns [start, start + length) that the program marked as a hyperlink.
struct TerminalLink {
    std::uint16_t start = 0;
    std::uint16_t length = 0;
    QString url;
    bool operator==(const TerminalLink&) const = default;
};

/// One line of cells in compact form: one code point per column (trailing
/// blank cells with default attributes are left out), and attribute runs over
/// the columns that are not plain default text.
struct TerminalLine {
    /// Marks the right half of a double-width character, and the cells whose
    /// content joined the cluster before them.
    static constexpr char32_t wideContinuation = 0xFFFFFFFFu;

    std::u32string cells;            ///< 0 is an empty cell
    std::vector<TerminalRun> runs;   ///< sorted, non-overlapping; columns outside use defaults
    std::vector<TerminalCluster> clusters; ///< sorted by column; only cells with more than one code point
    std::vector<TerminalLink> links; ///< sorted, non-overlapping
    std::uint16_t width = 0;         ///< the terminal's columns when the line was taken

    /// The line's text, empty cells as spaces, trailing blanks kept only up to
    /// `cells.size()`.
    QString text() const;
    /// The text of columns [from, to) (clamped).
    QString text(int from, int to) const;
    /// The attributes at a column (defaults when no run covers it).
    TerminalRun styleAt(int column) const;
    /// The code points after the first in a column's cell (null when none).
    const std::u32string* marksAt(int column) const;
    /// The address of the link over a column (empty when none).
    QString linkAt(int column) const;
    std::size_t memoryBytes() const;
};

using TerminalLinePtr = std::shared_ptr<const TerminalLine>;

/// The program's mouse mode (none, clicks, clicks and drags, all motion).
enum class TerminalMouseMode : std::uint8_t { none, click, drag, move };

struct TerminalFrame {
    int rows = 0;
    int columns = 0;
    std::vector<TerminalLinePtr> lines;   ///< exactly `rows` lines, top first
    std::vector<int> dirtyRows;           ///< rows that changed since the previous frame
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
    bool alternateScreen = false;
    TerminalMouseMode mouseMode = TerminalMouseMode::none;
    QString title;
    std::uint64_t sequence = 0;           ///< rises by one per published frame
    std::uint64_t bells = 0;              ///< bells rung so far
    int scrollbackLines = 0;              ///< lines held in the scrollback when taken
    qint64 scrollbackEnd = 0;             ///< `TerminalScrollback::endIndex()` when taken: row r is line scrollbackEnd + r
};

using TerminalFramePtr = std::shared_ptr<const TerminalFrame>;

} // namespace tolvane
