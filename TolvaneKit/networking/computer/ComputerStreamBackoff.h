#pragma once
// How long the Computer screen stream waits before it opens again after a
// failure: 1 s, then twice the last wait, at most 8 s. A shown image and an
// explicit retry start again at 1 s.

#include <QtCore/QtGlobal>

#include <algorithm>

namespace tolvane {

class ComputerStreamBackoff {
public:
    static constexpr qint64 firstMs = 1000;
    static constexpr qint64 capMs = 8000;

    /// The wait before the next opening, without counting it.
    qint64 currentMs() const { return m_nextMs; }
    /// The wait for this failure; the next one waits twice as long (at most 8 s).
    qint64 take()
    {
        const qint64 wait = m_nextMs;
        m_nextMs = std::min(wait * 2, capMs);
        return wait;
    }
    void reset() { m_nextMs = firstMs; }

private:
    qint64 m_nextMs = firstMs;
};

} // namespace tolvane
