#pragma once
// The lines that scrolled off the top of a terminal: a ring of at most
// `capacity` compact lines. The parser thread pushes and pops; views read
// from any thread. Guarded by its own lock.

#include "TolvaneKit/models/terminal/TerminalFrame.h"

#include <QtCore/QtGlobal>

#include <mutex>
#include <vector>

namespace tolvane {

class TerminalScrollback {
public:
    static constexpr int defaultCapacity = 10000;

    explicit TerminalScrollback(int capacity = defaultCapacity);

    int capacity() const { return m_capacity; }
    int size() const;
    /// Line `index`, 0 being the oldest kept; null when out of range.
    TerminalLinePtr line(int index) const;
    /// Lines [from, from + count) clamped to what is kept, oldest first.
    std::vector<TerminalLinePtr> lines(int from, int count) const;

    /// Lines are also numbered for good: the first line ever pushed is 0, and
    /// the numbers of kept lines run from `endIndex() - size()` to
    /// `endIndex() - 1` (a pop gives its number back).
    qint64 endIndex() const;
    /// The kept line with this number; null when it was dropped or not pushed.
    TerminalLinePtr lineAt(qint64 number) const;

    /// Appends the newest line, dropping the oldest when full; returns the
    /// line dropped (null when none was).
    TerminalLinePtr push(TerminalLinePtr line);
    /// Removes and returns the newest line; null when empty.
    TerminalLinePtr pop();
    void clear();
    /// Bytes held by the kept lines (an estimate for memory checks).
    std::size_t memoryBytes() const;

private:
    const int m_capacity;
    mutable std::mutex m_mutex;
    std::vector<TerminalLinePtr> m_ring;
    int m_head = 0; ///< index of the oldest line in `m_ring`
    int m_count = 0;
    qint64 m_end = 0;
};

} // namespace tolvane
