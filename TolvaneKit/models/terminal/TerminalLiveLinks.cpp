/*
 * Turns OSC 8 hyperlink commands into links on screen rows. A command closes the link in progress,
 * cutting the cells written since it opened into one piece per row, and may then open the next at
 * the cursor. Each piece keeps the text it covered, so `attach` can tell whether those cells still
 * show it before giving the link to a line. Rows are screen positions, so every scroll has to be
 * reported through `scrolledUp`.
 */
#include "TolvaneKit/models/terminal/TerminalLiveLinks.h"

#include <QtCore/QByteArray>

#include <algorithm>

namespace tolvane {

TerminalLiveLinks::TerminalLiveLinks(RowText rowText, VTermState* state)
    : m_rowText(std::move(rowText)),
      m_state(state)
{
}

void TerminalLiveLinks::add(int row, int start, int end, const QString& url, int rows, std::vector<int>& changedRows)
{
    if (row < 0 || row >= rows || start >= end) return;
    // Ranges are half-open: a new link at 8 to 12 removes an old one at 5 to 10 entirely, while
    // one at 10 to 12 leaves it.
    std::erase_if(m_links, [&](const LiveLink& link) { return link.row == row && link.start < end && start < link.end; });
    m_links.push_back(LiveLink{row, start, end, url, m_rowText(row, start, end)});
    constexpr std::size_t maximumLiveLinks = 1000;
    if (m_links.size() > maximumLiveLinks) m_links.erase(m_links.begin());
    changedRows.push_back(row);
}

void TerminalLiveLinks::close(int rows, int columns, std::vector<int>& changedRows)
{
    if (!m_open) return;
    const OpenLink link = *std::exchange(m_open, std::nullopt);
    VTermPos cursor;
    vterm_state_get_cursorpos(m_state, &cursor);
    if (cursor.row < link.row || (cursor.row == link.row && cursor.col <= link.column)) return;
    // Opened at row 3, column 70 of 80 with the cursor now at row 5, column 4, this gives 70 to
    // 80, 0 to 80 and 0 to 4.
    for (int row = link.row; row <= cursor.row; ++row)
        add(row, row == link.row ? link.column : 0, row == cursor.row ? cursor.col : columns, link.url, rows,
            changedRows);
}

bool TerminalLiveLinks::handleCommand(const char* command, std::size_t length, int rows, int columns,
                                      std::vector<int>& changedRows)
{
    const QByteArray text = QByteArray::fromRawData(command, static_cast<qsizetype>(length));
    if (text.startsWith("52;")) return true;
    if (!text.startsWith("8;")) return false;
    // OSC 8 opens (with an address) or closes (without) a hyperlink.
    const qsizetype paramsEnd = text.indexOf(';', 2);
    const QByteArray uri = paramsEnd < 0 ? QByteArray() : text.mid(paramsEnd + 1);
    // Closing comes before the address is checked, so a rejected address still ends the previous
    // link.
    close(rows, columns, changedRows);
    constexpr qsizetype maximumUrlBytes = 2048;
    if (uri.isEmpty() || uri.size() > maximumUrlBytes) return true;
    for (const char byte : uri)
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) return true;
    VTermPos cursor;
    vterm_state_get_cursorpos(m_state, &cursor);
    m_open = OpenLink{QString::fromUtf8(uri), cursor.row, cursor.col};
    return true;
}

void TerminalLiveLinks::attach(TerminalLine& line, int row, int cellsRow, int width)
{
    if (m_links.empty()) return;
    std::erase_if(m_links, [&](const LiveLink& link) {
        if (link.row != row) return false;
        // The width is tested first, so cells beyond it are never asked for.
        if (link.end > width || m_rowText(cellsRow, link.start, link.end) != link.text) return true;
        line.links.push_back(TerminalLink{static_cast<std::uint16_t>(link.start),
                                          static_cast<std::uint16_t>(link.end - link.start), link.url});
        return false;
    });
    // Links are stored in the order they were added, not by column.
    std::sort(line.links.begin(), line.links.end(),
              [](const TerminalLink& a, const TerminalLink& b) { return a.start < b.start; });
}

void TerminalLiveLinks::scrolledUp()
{
    std::erase_if(m_links, [](LiveLink& link) { return --link.row < 0; });
    // An open link whose first row has gone continues from the top left corner.
    if (m_open && --m_open->row < 0) {
        m_open->row = 0;
        m_open->column = 0;
    }
}

void TerminalLiveLinks::clear()
{
    m_links.clear();
    m_open.reset();
}

} // namespace tolvane
