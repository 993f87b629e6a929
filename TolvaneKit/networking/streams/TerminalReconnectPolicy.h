#pragma once
// When the terminal client tries again after a failed socket: 1.8 s times the
// attempt, at most 10 s; a good handshake starts the count again.

#include <QtCore/QtGlobal>

#include <algorithm>

namespace tolvane {

class TerminalReconnectPolicy {
public:
    static constexpr qint64 stepMs = 1800;
    static constexpr qint64 capMs = 10'000;

    /// Attempts since the last good handshake.
    int attempt() const { return m_attempt; }
    /// Counts one more attempt and gives its delay.
    qint64 nextDelayMs()
    {
        ++m_attempt;
        return std::min<qint64>(stepMs * m_attempt, capMs);
    }
    void reset() { m_attempt = 0; }

private:
    int m_attempt = 0;
};

} // namespace tolvane
