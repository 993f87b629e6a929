#pragma once
// Hyperlinks a program marks (OSC 8) at live screen positions: recorded when
// the program closes one, moved up with lines that scroll into the
// scrollback, and put on a line when it is read, provided its cells still
// hold the link's text. OSC 52, the program's clipboard, is ignored both
// ways: nothing is written and a read gets no answer.

#include "TolvaneKit/models/terminal/TerminalFrame.h"

#include <vterm.h>

#include <functional>
#include <optional>
#include <vector>

namespace tolvane {

class TerminalLiveLinks {
public:
    /// The text of cells [start, end) of a live row, as `TerminalGrid::text` gives it.
    using RowText = std::function<QString(int row, int start, int end)>;

    TerminalLiveLinks(RowText rowText, VTermState* state);

    /// An operating-system command libvterm did not handle; true when it was
    /// taken here. The rows whose links changed are added to `changedRows`.
    bool handleCommand(const char* command, std::size_t length, int rows, int columns, std::vector<int>& changedRows);
    /// Puts the links recorded for live row `row` on its line, whose cells
    /// are those of screen row `cellsRow` (the row itself, or one about to
    /// scroll up to it); links whose cells were written over are forgotten.
    void attach(TerminalLine& line, int row, int cellsRow, int width);
    /// Whether any link is recorded.
    bool any() const { return !m_links.empty(); }
    /// The top live row went into the scrollback: every row moved up one.
    void scrolledUp();
    /// Forgets every link (the screen was reset, or lines reflowed).
    void clear();

private:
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

    void add(int row, int start, int end, const QString& url, int rows, std::vector<int>& changedRows);
    /// The open link covers the cells from where it opened to the cursor.
    void close(int rows, int columns, std::vector<int>& changedRows);

    RowText m_rowText;
    VTermState* m_state;
    std::vector<LiveLink> m_links;
    std::optional<OpenLink> m_open;
};

} // namespace tolvane
