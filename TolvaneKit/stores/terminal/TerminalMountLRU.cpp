/*
 * Keeps a short list of keys ordered by last use; `touch` moves a key to the front and drops the
 * oldest beyond the capacity.
 */
#include "TolvaneKit/stores/terminal/TerminalMountLRU.h"

#include <algorithm>

namespace tolvane {

TerminalMountLRU::TerminalMountLRU(int capacity, QObject* parent) : QObject(parent), m_capacity(std::max(capacity, 1)) {}

TerminalMountLRU& TerminalMountLRU::shared()
{
    static TerminalMountLRU* instance = new TerminalMountLRU(2);
    return *instance;
}

void TerminalMountLRU::touch(const QString& key)
{
    if (!m_sessions.isEmpty() && m_sessions.first() == key) return;
    // With capacity 2, [A, B] touched with C gives [C, A].
    m_sessions.removeAll(key);
    m_sessions.prepend(key);
    while (m_sessions.size() > m_capacity) m_sessions.removeLast();
    Q_EMIT sessionsChanged();
}

void TerminalMountLRU::remove(const QString& key)
{
    m_sessions.removeAll(key);
    Q_EMIT sessionsChanged();
}

} // namespace tolvane
