#pragma once
// The terminal's own text selection, across the scrollback and the screen.
// Positions use line numbers that do not move when lines scroll off
// (`TerminalScrollback::endIndex()` numbering; screen row r is line
// `frame.scrollbackEnd + r`).

#include "TolvaneKit/models/terminal/TerminalFrame.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <compare>
#include <functional>

namespace tolvane {

struct TerminalCell {
    qint64 line = 0;
    int column = 0;
    auto operator<=>(const TerminalCell&) const = default;
};

class TerminalSelection {
public:
    /// Reads line `number`; null when it is no longer kept.
    using LineReader = std::function<TerminalLinePtr(qint64 number)>;

    bool isActive() const { return m_active; }
    /// Remembers where a drag starts without selecting anything yet.
    void softStart(TerminalCell cell);
    /// Makes the soft-started selection active (empty until extended).
    void activate() { m_active = true; }
    /// Moves the moving end of the selection to `cell` (inclusive).
    void extend(TerminalCell cell);
    /// Selects line `number` whole.
    void selectLine(qint64 number, int columns);
    /// Selects the word or expression under `cell`: a run of letters, digits
    /// and the characters of paths and addresses; a blank selects the run of
    /// blanks.
    void selectWord(TerminalCell cell, const TerminalLinePtr& line, int columns);
    /// Selects lines [first, last] whole.
    void selectAll(qint64 first, qint64 last, int columns);
    void clear();

    /// Inclusive start and exclusive end, ordered.
    TerminalCell start() const;
    TerminalCell end() const;
    bool isEmpty() const { return !m_active || start() == end(); }
    bool contains(qint64 line, int column) const;

    /// The selected text, lines joined by "\n"; lines that are no longer kept
    /// give empty text.
    QString text(const LineReader& read) const;

private:
    bool m_active = false;
    TerminalCell m_anchor;
    TerminalCell m_head; // exclusive end when after the anchor
};

} // namespace tolvane
