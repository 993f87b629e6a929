#include "TolvaneKit/models/terminal/TerminalScreen.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tolvane {

namespace {

int clampSize(int value)
{
    return std::clamp(value, TerminalScreen::minimumSize, TerminalScreen::maximumSize);
}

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

/// One line in compact form from `columns` cells.
std::shared_ptr<TerminalLine> compactLine(const VTermScreenCell* cells, int columns)
{
    auto line = std::make_shared<TerminalLine>();
    line->width = static_cast<std::uint16_t>(columns);
    int used = 0;
    TerminalRun current;
    bool open = false;
    auto closeRun = [&](int end) {
        if (open && !isPlain(current)) {
            current.length = static_cast<std::uint16_t>(end - current.start);
            line->runs.push_back(current);
        }
        open = false;
    };
    for (int column = 0; column < columns; ++column) {
        const VTermScreenCell& cell = cells[column];
        TerminalRun style;
        style.foreground = toColor(cell.fg, true);
        style.background = toColor(cell.bg, false);
        style.style = toStyle(cell.attrs);
        const char32_t character = cell.chars[0];
        if ((character != 0 && character != U' ') || style.background.kind != TerminalColor::Kind::defaultColor ||
            (style.style & TerminalStyle::reverse))
            used = column + 1;
        if (!open || style.foreground != current.foreground || style.background != current.background ||
            style.style != current.style) {
            closeRun(column);
            current = style;
            current.start = static_cast<std::uint16_t>(column);
            open = true;
        }
    }
    closeRun(columns);
    line->cells.reserve(static_cast<std::size_t>(used));
    // The cell whose cluster later cells may join, and all its code points.
    int head = -1;
    std::u32string headPoints;
    const auto setMarks = [&line](int column, std::u32string marks) {
        if (line->clusters.empty() || line->clusters.back().column != column)
            line->clusters.push_back(TerminalCluster{static_cast<std::uint16_t>(column), {}});
        line->clusters.back().marks = std::move(marks);
    };
    for (int column = 0; column < used; ++column) {
        const VTermScreenCell& cell = cells[column];
        const char32_t character = cell.chars[0];
        if (character == TerminalLine::wideContinuation) {
            line->cells.push_back(character);
            continue;
        }
        if (character == 0) {
            line->cells.push_back(0);
            head = -1;
            continue;
        }
        const bool several = cell.chars[1] != 0;
        const bool mayJoin = head >= 0 && (headPoints.back() == 0x200D || isRegionalIndicator(character) ||
                                           isSkinTone(character));
        if (!several && !mayJoin) {
            // The common case: one code point that joins nothing.
            line->cells.push_back(character);
            head = column;
            headPoints.assign(1, character);
            continue;
        }
        std::u32string points = cellCodePoints(cell);
        if (mayJoin && joinsCluster(headPoints, points)) {
            headPoints += points;
            line->cells.push_back(TerminalLine::wideContinuation);
            setMarks(head, headPoints.substr(1));
            continue;
        }
        line->cells.push_back(character);
        head = column;
        headPoints = std::move(points);
        if (headPoints.size() > 1) setMarks(head, headPoints.substr(1));
    }
    // Runs past the kept cells only colour blanks with default backgrounds.
    while (!line->runs.empty() && line->runs.back().start >= used) line->runs.pop_back();
    if (!line->runs.empty() && line->runs.back().start + line->runs.back().length > used)
        line->runs.back().length = static_cast<std::uint16_t>(used - line->runs.back().start);
    line->runs.shrink_to_fit();
    return line;
}

} // namespace

QString TerminalLine::text() const
{
    return text(0, static_cast<int>(cells.size()));
}

QString TerminalLine::text(int from, int to) const
{
    QString out;
    const int end = std::min(to, static_cast<int>(cells.size()));
    for (int column = std::max(from, 0); column < end; ++column) {
        const char32_t character = cells[static_cast<std::size_t>(column)];
        if (character == wideContinuation) continue;
        if (character == 0) {
            out.append(QLatin1Char(' '));
        } else if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
            out.append(QChar(0xFFFD));
        } else {
            const char32_t one[1] = {character};
            out.append(QString::fromUcs4(one, 1));
        }
        if (!clusters.empty())
            if (const std::u32string* marks = marksAt(column))
                for (const char32_t mark : *marks)
                    if (mark <= 0x10FFFF && (mark < 0xD800 || mark > 0xDFFF)) {
                        const char32_t one[1] = {mark};
                        out.append(QString::fromUcs4(one, 1));
                    }
    }
    return out;
}

const std::u32string* TerminalLine::marksAt(int column) const
{
    const auto found = std::lower_bound(clusters.begin(), clusters.end(), column,
                                        [](const TerminalCluster& cluster, int c) { return cluster.column < c; });
    return found != clusters.end() && found->column == column ? &found->marks : nullptr;
}

QString TerminalLine::linkAt(int column) const
{
    for (const TerminalLink& link : links)
        if (column >= link.start && column < link.start + link.length) return link.url;
    return {};
}

TerminalRun TerminalLine::styleAt(int column) const
{
    for (const TerminalRun& run : runs) {
        if (column < run.start) break;
        if (column < run.start + run.length) return run;
    }
    TerminalRun plain;
    plain.start = static_cast<std::uint16_t>(std::max(column, 0));
    plain.length = 1;
    return plain;
}

std::size_t TerminalLine::memoryBytes() const
{
    std::size_t bytes = sizeof(TerminalLine) + cells.capacity() * sizeof(char32_t) + runs.capacity() * sizeof(TerminalRun) +
                        clusters.capacity() * sizeof(TerminalCluster) + links.capacity() * sizeof(TerminalLink);
    for (const TerminalCluster& cluster : clusters) bytes += cluster.marks.capacity() * sizeof(char32_t);
    for (const TerminalLink& link : links) bytes += std::size_t(link.url.capacity()) * sizeof(QChar);
    return bytes;
}

struct TerminalScreen::Private {
    TerminalScreen* owner = nullptr;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* state = nullptr;
    int rows = 0;
    int columns = 0;
    std::vector<TerminalLinePtr> lines;
    std::vector<char> dirty;
    bool anyChange = true;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
    bool alternate = false;
    TerminalMouseMode mouse = TerminalMouseMode::none;
    QString title;
    std::uint64_t bells = 0;
    std::uint64_t sequence = 0;
    QByteArray output;
    std::vector<VTermScreenCell> rowCells;
    std::string filtered;
    // Control-sequence guard state, kept across chunks.
    enum class Guard { text, escape, csi, osc, oscEscape, oscDrop, oscDropEscape } guard = Guard::text;
    int digits = 0;
    /// An operating-system command read so far: it reaches libvterm whole,
    /// in one write, however the program's output was cut into chunks.
    std::string oscPending;
    /// Whether the command's ESC already went to libvterm with an earlier chunk.
    bool oscEscapeSent = false;

    /// Hyperlinks at live screen positions: recorded when the program closes
    /// one, moved up with lines that scroll into the scrollback, and put on a
    /// line when it is read, provided its cells still hold the link's text.
    struct LiveLink {
        int row = 0;
        int start = 0;
        int end = 0;
        QString url;
        QString text;
    };
    struct OpenLink {
        QString url;
        int row = 0;
        int column = 0;
    };
    std::vector<LiveLink> liveLinks;
    std::optional<OpenLink> openLink;

    static const VTermScreenCallbacks callbacks;
    static const VTermParserCallbacks fallbacks;

    static QString cellsText(const VTermScreenCell* cells, int start, int end)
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

    QString liveText(int row, int start, int end)
    {
        std::vector<VTermScreenCell> cells(static_cast<std::size_t>(std::max(end, 0)));
        for (int column = start; column < end; ++column)
            vterm_screen_get_cell(screen, VTermPos{row, column}, &cells[static_cast<std::size_t>(column)]);
        return cellsText(cells.data(), start, end);
    }

    void addLiveLink(int row, int start, int end, const QString& url)
    {
        if (row < 0 || row >= rows || start >= end) return;
        std::erase_if(liveLinks, [&](const LiveLink& link) { return link.row == row && link.start < end && start < link.end; });
        liveLinks.push_back(LiveLink{row, start, end, url, liveText(row, start, end)});
        constexpr std::size_t maximumLiveLinks = 1000;
        if (liveLinks.size() > maximumLiveLinks) liveLinks.erase(liveLinks.begin());
        markDirty(row, row + 1);
    }

    /// The open link covers the cells from where it opened to the cursor.
    void closeLink()
    {
        if (!openLink) return;
        const OpenLink link = *std::exchange(openLink, std::nullopt);
        VTermPos cursor;
        vterm_state_get_cursorpos(state, &cursor);
        if (cursor.row < link.row || (cursor.row == link.row && cursor.col <= link.column)) return;
        for (int row = link.row; row <= cursor.row; ++row)
            addLiveLink(row, row == link.row ? link.column : 0, row == cursor.row ? cursor.col : columns, link.url);
    }

    /// OSC 8 opens (with an address) or closes (without) a hyperlink; OSC 52,
    /// the program's clipboard, is ignored both ways: nothing is written and a
    /// read gets no answer.
    int handleOsc(const char* command, std::size_t length)
    {
        const QByteArray text = QByteArray::fromRawData(command, static_cast<qsizetype>(length));
        if (text.startsWith("52;")) return 1;
        if (!text.startsWith("8;")) return 0;
        const qsizetype paramsEnd = text.indexOf(';', 2);
        const QByteArray uri = paramsEnd < 0 ? QByteArray() : text.mid(paramsEnd + 1);
        closeLink();
        constexpr qsizetype maximumUrlBytes = 2048;
        if (uri.isEmpty() || uri.size() > maximumUrlBytes) return 1;
        for (const char byte : uri)
            if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) return 1;
        VTermPos cursor;
        vterm_state_get_cursorpos(state, &cursor);
        openLink = OpenLink{QString::fromUtf8(uri), cursor.row, cursor.col};
        return 1;
    }

    /// Puts the links recorded for a live row on its line read from `cells`;
    /// links whose cells were written over are forgotten.
    void attachLinks(TerminalLine& line, int row, const VTermScreenCell* cells, int width)
    {
        if (liveLinks.empty()) return;
        std::erase_if(liveLinks, [&](const LiveLink& link) {
            if (link.row != row) return false;
            if (link.end > width || cellsText(cells, link.start, link.end) != link.text) return true;
            line.links.push_back(TerminalLink{static_cast<std::uint16_t>(link.start),
                                              static_cast<std::uint16_t>(link.end - link.start), link.url});
            return false;
        });
        std::sort(line.links.begin(), line.links.end(),
                  [](const TerminalLink& a, const TerminalLink& b) { return a.start < b.start; });
    }

    /// The top live row went into the scrollback: every row moved up one.
    void linksScrolledUp()
    {
        std::erase_if(liveLinks, [](LiveLink& link) { return --link.row < 0; });
        if (openLink && --openLink->row < 0) {
            openLink->row = 0;
            openLink->column = 0;
        }
    }

    void markDirty(int from, int to)
    {
        from = std::max(from, 0);
        to = std::min(to, rows);
        for (int row = from; row < to; ++row) dirty[static_cast<std::size_t>(row)] = 1;
        if (from < to) anyChange = true;
    }

    void drainOutput()
    {
        char buffer[4096];
        for (;;) {
            const std::size_t n = vterm_output_read(vt, buffer, sizeof buffer);
            if (n == 0) break;
            output.append(buffer, static_cast<qsizetype>(n));
        }
    }

    /// Cuts decimal parameters of CSI sequences to `maximumParameterDigits`,
    /// and holds an operating-system command back until it is complete (one
    /// longer than `maximumOscBytes` or with a control character is dropped).
    const char* guardInput(const char* data, std::size_t size, std::size_t& outSize)
    {
        filtered.clear();
        filtered.reserve(size + oscPending.size());
        std::size_t i = 0;
        while (i < size) {
            if (guard == Guard::text) {
                // Plain text up to the next ESC goes out as it is.
                const void* found = std::memchr(data + i, 0x1B, size - i);
                const std::size_t next = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
                filtered.append(data + i, next - i);
                i = next;
                if (i == size) break;
            }
            guardByte(static_cast<unsigned char>(data[i++]));
        }
        outSize = filtered.size();
        return filtered.data();
    }

    static constexpr std::size_t maximumOscBytes = 8192;

    void finishOsc(const char* terminator)
    {
        filtered += oscPending;
        filtered += terminator;
        oscPending.clear();
        guard = Guard::text;
    }

    void guardByte(unsigned char byte)
    {
        switch (guard) {
        case Guard::text:
            if (byte == 0x1B) guard = Guard::escape;
            break;
        case Guard::escape:
            if (byte == '[') {
                guard = Guard::csi;
                digits = 0;
            } else if (byte == ']') {
                // The ESC went out with this chunk, or with an earlier one.
                oscEscapeSent = filtered.empty() || filtered.back() != '\x1b';
                if (!oscEscapeSent) filtered.pop_back();
                oscPending.assign(oscEscapeSent ? "]" : "\x1b]");
                guard = Guard::osc;
                return;
            } else if (byte != 0x1B) {
                guard = Guard::text;
            }
            break;
        case Guard::csi:
            if (byte >= '0' && byte <= '9') {
                if (++digits > maximumParameterDigits) return;
            } else if (byte == ';' || byte == ':') {
                digits = 0;
            } else if (byte == 0x1B) {
                guard = Guard::escape;
            } else if (byte >= 0x40 && byte <= 0x7E) {
                guard = Guard::text;
            } else if (byte == 0x18 || byte == 0x1A) {
                guard = Guard::text; // CAN and SUB cancel the sequence
            }
            break;
        case Guard::osc:
            if (byte == 0x07) {
                finishOsc("\x07");
            } else if (byte == 0x1B) {
                guard = Guard::oscEscape;
            } else if (byte == 0x18 || byte == 0x1A) {
                finishOsc(""); // cancelled: libvterm drops it
                break;
            } else if (oscPending.size() >= maximumOscBytes || byte < 0x20 || byte == 0x7F) {
                // Too long, or a control character inside (which libvterm would
                // run and cut out of the command): the whole command is dropped.
                oscPending.clear();
                guard = Guard::oscDrop;
            } else {
                oscPending.push_back(static_cast<char>(byte));
            }
            return;
        case Guard::oscEscape:
            if (byte == '\\') {
                finishOsc("\x1b\\");
                return;
            }
            // Another sequence starts: libvterm ends the command there.
            finishOsc("");
            guard = Guard::escape;
            filtered.push_back('\x1b');
            guardByte(byte);
            return;
        case Guard::oscDrop:
        case Guard::oscDropEscape: {
            const bool ends = byte == 0x07 || byte == 0x18 || byte == 0x1A || (guard == Guard::oscDropEscape && byte == '\\');
            guard = byte == 0x1B ? Guard::oscDropEscape : Guard::oscDrop;
            if (!ends) return;
            // An ESC that went out earlier is closed by an empty command.
            if (oscEscapeSent) filtered += "]\x07";
            guard = Guard::text;
            return;
        }
        }
        filtered.push_back(static_cast<char>(byte));
    }

    void resizeCache(int newRows, int newColumns)
    {
        rows = newRows;
        columns = newColumns;
        lines.assign(static_cast<std::size_t>(rows), nullptr);
        dirty.assign(static_cast<std::size_t>(rows), 1);
        rowCells.resize(static_cast<std::size_t>(columns));
        anyChange = true;
    }

    TerminalLinePtr readRow(int row)
    {
        for (int column = 0; column < columns; ++column)
            vterm_screen_get_cell(screen, VTermPos{row, column}, &rowCells[static_cast<std::size_t>(column)]);
        std::shared_ptr<TerminalLine> line = compactLine(rowCells.data(), columns);
        attachLinks(*line, row, rowCells.data(), columns);
        return line;
    }
};

const VTermScreenCallbacks TerminalScreen::Private::callbacks = {
    // damage
    [](VTermRect rect, void* user) -> int {
        static_cast<Private*>(user)->markDirty(rect.start_row, rect.end_row);
        return 1;
    },
    // moverect: whole-width moves keep the lines already read, moved along.
    [](VTermRect dest, VTermRect src, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        if (dest.start_col != 0 || dest.end_col != p->columns || src.start_col != 0 || src.end_col != p->columns)
            return 0;
        const int count = std::min(dest.end_row - dest.start_row, src.end_row - src.start_row);
        if (count <= 0 || dest.start_row < 0 || src.start_row < 0 || dest.start_row + count > p->rows ||
            src.start_row + count > p->rows)
            return 0;
        std::vector<TerminalLinePtr> moved(p->lines.begin() + src.start_row, p->lines.begin() + src.start_row + count);
        std::vector<char> movedDirty(p->dirty.begin() + src.start_row, p->dirty.begin() + src.start_row + count);
        for (int i = 0; i < count; ++i) {
            p->lines[static_cast<std::size_t>(dest.start_row + i)] = std::move(moved[static_cast<std::size_t>(i)]);
            // A moved line that was never read must still be read.
            if (!p->lines[static_cast<std::size_t>(dest.start_row + i)]) movedDirty[static_cast<std::size_t>(i)] = 1;
            p->dirty[static_cast<std::size_t>(dest.start_row + i)] = movedDirty[static_cast<std::size_t>(i)];
        }
        p->anyChange = true;
        return 1;
    },
    // movecursor
    [](VTermPos pos, VTermPos, int visible, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        p->cursorRow = pos.row;
        p->cursorColumn = pos.col;
        p->cursorVisible = visible != 0;
        p->anyChange = true;
        return 1;
    },
    // settermprop
    [](VTermProp prop, VTermValue* value, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        switch (prop) {
        case VTERM_PROP_ALTSCREEN:
            p->alternate = value->boolean != 0;
            break;
        case VTERM_PROP_MOUSE:
            p->mouse = static_cast<TerminalMouseMode>(std::clamp(value->number, 0, 3));
            break;
        case VTERM_PROP_TITLE:
            p->title = value->string ? QString::fromUtf8(value->string).left(1024) : QString();
            break;
        case VTERM_PROP_CURSORVISIBLE:
            p->cursorVisible = value->boolean != 0;
            break;
        default:
            return 0;
        }
        p->anyChange = true;
        return 1;
    },
    // bell
    [](void* user) -> int {
        auto* p = static_cast<Private*>(user);
        ++p->bells;
        p->anyChange = true;
        return 1;
    },
    // resize
    [](int rows, int columns, void* user) -> int {
        static_cast<Private*>(user)->resizeCache(rows, columns);
        return 1;
    },
    // sb_pushline
    [](int columns, const VTermScreenCell* cells, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        std::shared_ptr<TerminalLine> line = compactLine(cells, columns);
        p->attachLinks(*line, 0, cells, columns);
        p->linksScrolledUp();
        p->owner->m_scrollback->push(std::move(line));
        return 1;
    },
    // sb_popline
    [](int columns, VTermScreenCell* cells, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        const TerminalLinePtr line = p->owner->m_scrollback->pop();
        if (!line) return 0;
        VTermColor defaultForeground;
        VTermColor defaultBackground;
        vterm_state_get_default_colors(p->state, &defaultForeground, &defaultBackground);
        defaultForeground.type = static_cast<uint8_t>(defaultForeground.type | VTERM_COLOR_DEFAULT_FG);
        defaultBackground.type = static_cast<uint8_t>(defaultBackground.type | VTERM_COLOR_DEFAULT_BG);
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
            cell.chars[0] = index < line->cells.size() ? line->cells[index] : 0;
            if (const std::u32string* marks = line->marksAt(column))
                for (std::size_t i = 0; i < marks->size() && i + 1 < VTERM_MAX_CHARS_PER_CELL; ++i)
                    cell.chars[i + 1] = (*marks)[i];
            cell.width = 1;
            if (index + 1 < line->cells.size() && line->cells[index + 1] == TerminalLine::wideContinuation)
                cell.width = 2;
            const TerminalRun run = line->styleAt(column);
            cell.attrs.bold = (run.style & TerminalStyle::bold) ? 1 : 0;
            cell.attrs.italic = (run.style & TerminalStyle::italic) ? 1 : 0;
            cell.attrs.underline = (run.style & TerminalStyle::underline) ? 1 : 0;
            cell.attrs.reverse = (run.style & TerminalStyle::reverse) ? 1 : 0;
            cell.attrs.strike = (run.style & TerminalStyle::strike) ? 1 : 0;
            cell.attrs.blink = (run.style & TerminalStyle::blink) ? 1 : 0;
            cell.fg = toVTerm(run.foreground, defaultForeground);
            cell.bg = toVTerm(run.background, defaultBackground);
        }
        return 1;
    },
};

const VTermParserCallbacks TerminalScreen::Private::fallbacks = {
    nullptr, // text
    nullptr, // control
    nullptr, // escape
    nullptr, // csi
    // osc
    [](const char* command, std::size_t length, void* user) -> int {
        return static_cast<Private*>(user)->handleOsc(command, length);
    },
    nullptr, // dcs
    nullptr, // resize
};

TerminalScreen::TerminalScreen(int rows, int columns, std::shared_ptr<TerminalScrollback> scrollback)
    : d(std::make_unique<Private>()),
      m_scrollback(scrollback ? std::move(scrollback) : std::make_shared<TerminalScrollback>())
{
    d->owner = this;
    rows = clampSize(rows);
    columns = clampSize(columns);
    d->vt = vterm_new(rows, columns);
    vterm_set_utf8(d->vt, 1);
    d->state = vterm_obtain_state(d->vt);
    d->screen = vterm_obtain_screen(d->vt);
    d->resizeCache(rows, columns);
    vterm_screen_set_callbacks(d->screen, &Private::callbacks, d.get());
    vterm_screen_set_unrecognised_fallbacks(d->screen, &Private::fallbacks, d.get());
    vterm_screen_set_damage_merge(d->screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(d->screen, 1);
    vterm_screen_reset(d->screen, 1);
}

TerminalScreen::~TerminalScreen()
{
    vterm_free(d->vt);
}

void TerminalScreen::feed(const char* data, std::size_t size)
{
    if (size == 0) return;
    std::size_t guardedSize = 0;
    const char* guarded = d->guardInput(data, size, guardedSize);
    vterm_input_write(d->vt, guarded, guardedSize);
    d->drainOutput();
}

void TerminalScreen::resize(int rows, int columns)
{
    rows = clampSize(rows);
    columns = clampSize(columns);
    if (rows == d->rows && columns == d->columns) return;
    vterm_set_size(d->vt, rows, columns);
    d->liveLinks.clear(); // lines reflow: their places are not known
    d->openLink.reset();
    vterm_screen_flush_damage(d->screen);
    if (d->rows != rows || d->columns != columns) d->resizeCache(rows, columns);
    d->markDirty(0, d->rows);
}

void TerminalScreen::reset()
{
    m_scrollback->clear();
    vterm_screen_reset(d->screen, 1);
    d->title.clear();
    d->guard = Private::Guard::text;
    d->oscPending.clear();
    d->liveLinks.clear();
    d->openLink.reset();
    d->markDirty(0, d->rows);
    d->drainOutput();
}

void TerminalScreen::typeCharacter(char32_t character, int modifiers)
{
    vterm_keyboard_unichar(d->vt, character, static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

void TerminalScreen::typeKey(TerminalKey key, int modifiers, int functionNumber)
{
    VTermKey vkey = VTERM_KEY_NONE;
    switch (key) {
    case TerminalKey::enter: vkey = VTERM_KEY_ENTER; break;
    case TerminalKey::tab: vkey = VTERM_KEY_TAB; break;
    case TerminalKey::backspace: vkey = VTERM_KEY_BACKSPACE; break;
    case TerminalKey::escape: vkey = VTERM_KEY_ESCAPE; break;
    case TerminalKey::up: vkey = VTERM_KEY_UP; break;
    case TerminalKey::down: vkey = VTERM_KEY_DOWN; break;
    case TerminalKey::left: vkey = VTERM_KEY_LEFT; break;
    case TerminalKey::right: vkey = VTERM_KEY_RIGHT; break;
    case TerminalKey::insert: vkey = VTERM_KEY_INS; break;
    case TerminalKey::deleteKey: vkey = VTERM_KEY_DEL; break;
    case TerminalKey::home: vkey = VTERM_KEY_HOME; break;
    case TerminalKey::end: vkey = VTERM_KEY_END; break;
    case TerminalKey::pageUp: vkey = VTERM_KEY_PAGEUP; break;
    case TerminalKey::pageDown: vkey = VTERM_KEY_PAGEDOWN; break;
    case TerminalKey::function:
        if (functionNumber < 1 || functionNumber > 12) return;
        vkey = static_cast<VTermKey>(VTERM_KEY_FUNCTION(functionNumber));
        break;
    }
    vterm_keyboard_key(d->vt, vkey, static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

void TerminalScreen::paste(const QString& text)
{
    vterm_keyboard_start_paste(d->vt);
    for (const char32_t character : text.toUcs4()) {
        if (character == U'\n') {
            vterm_keyboard_key(d->vt, VTERM_KEY_ENTER, VTERM_MOD_NONE);
        } else {
            vterm_keyboard_unichar(d->vt, character, VTERM_MOD_NONE);
        }
    }
    vterm_keyboard_end_paste(d->vt);
    d->drainOutput();
}

void TerminalScreen::mouseButton(int row, int column, int button, bool pressed, int modifiers)
{
    if (d->mouse == TerminalMouseMode::none) return;
    vterm_mouse_move(d->vt, std::clamp(row, 0, d->rows - 1), std::clamp(column, 0, d->columns - 1),
                     static_cast<VTermModifier>(modifiers));
    vterm_mouse_button(d->vt, button, pressed, static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

void TerminalScreen::mouseMove(int row, int column, int modifiers)
{
    if (d->mouse == TerminalMouseMode::none) return;
    vterm_mouse_move(d->vt, std::clamp(row, 0, d->rows - 1), std::clamp(column, 0, d->columns - 1),
                     static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

QByteArray TerminalScreen::takeOutput()
{
    return std::exchange(d->output, QByteArray());
}

TerminalFramePtr TerminalScreen::takeFrame()
{
    vterm_screen_flush_damage(d->screen);
    if (!d->anyChange && m_lastFrame) return nullptr;
    auto frame = std::make_shared<TerminalFrame>();
    frame->rows = d->rows;
    frame->columns = d->columns;
    for (int row = 0; row < d->rows; ++row) {
        const std::size_t index = static_cast<std::size_t>(row);
        if (d->dirty[index] || !d->lines[index]) {
            d->lines[index] = d->readRow(row);
            d->dirty[index] = 0;
            frame->dirtyRows.push_back(row);
        } else if (m_lastFrame && (m_lastFrame->rows != d->rows ||
                                   m_lastFrame->lines[index] != d->lines[index])) {
            frame->dirtyRows.push_back(row); // moved by a scroll
        }
    }
    frame->lines = d->lines;
    frame->cursorRow = std::clamp(d->cursorRow, 0, d->rows - 1);
    frame->cursorColumn = std::clamp(d->cursorColumn, 0, d->columns - 1);
    frame->cursorVisible = d->cursorVisible;
    frame->alternateScreen = d->alternate;
    frame->mouseMode = d->mouse;
    frame->title = d->title;
    frame->sequence = ++d->sequence;
    frame->bells = d->bells;
    frame->scrollbackLines = m_scrollback->size();
    frame->scrollbackEnd = m_scrollback->endIndex();
    d->anyChange = false;
    m_lastFrame = frame;
    return m_lastFrame;
}

int TerminalScreen::rows() const { return d->rows; }
int TerminalScreen::columns() const { return d->columns; }
bool TerminalScreen::alternateScreen() const { return d->alternate; }
TerminalMouseMode TerminalScreen::mouseMode() const { return d->mouse; }
QString TerminalScreen::title() const { return d->title; }
std::uint64_t TerminalScreen::bells() const { return d->bells; }

} // namespace tolvane
