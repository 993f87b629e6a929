/*
 * Stores lines in a ring that grows by appending up to its capacity and afterwards overwrites the
 * oldest slot. Positions count from m_head, while m_end numbers lines across drops, so a reader
 * can find the same line again after others were pushed. Each access takes the mutex, and readers
 * get shared pointers that outlive a later drop.
 */
#include "TolvaneKit/models/terminal/TerminalScrollback.h"

#include <algorithm>
#include <utility>

namespace tolvane {

TerminalScrollback::TerminalScrollback(int capacity) : m_capacity(std::max(capacity, 1)) {}

int TerminalScrollback::size() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

TerminalLinePtr TerminalScrollback::line(int index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= m_count) return nullptr;
    return m_ring[(m_head + index) % m_ring.size()];
}

std::vector<TerminalLinePtr> TerminalScrollback::lines(int from, int count) const
{
    std::lock_guard lock(m_mutex);
    std::vector<TerminalLinePtr> out;
    const int begin = std::max(from, 0);
    const int end = std::min(from + std::max(count, 0), m_count);
    for (int i = begin; i < end; ++i) out.push_back(m_ring[(m_head + i) % m_ring.size()]);
    return out;
}

qint64 TerminalScrollback::endIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_end;
}

TerminalLinePtr TerminalScrollback::lineAt(qint64 number) const
{
    std::lock_guard lock(m_mutex);
    // The oldest kept line has number m_end - m_count: with an end of 120 and 100 lines, number 25
    // is index 5.
    const qint64 index = number - (m_end - m_count);
    if (index < 0 || index >= m_count) return nullptr;
    return m_ring[(m_head + static_cast<int>(index)) % m_ring.size()];
}

TerminalLinePtr TerminalScrollback::push(TerminalLinePtr line)
{
    std::lock_guard lock(m_mutex);
    ++m_end;
    const int size = static_cast<int>(m_ring.size());
    // Slots emptied by pop are refilled before the ring grows or drops anything.
    if (m_count < size) {
        m_ring[(m_head + m_count) % size] = std::move(line);
        ++m_count;
    } else if (size < m_capacity) {
        // Still growing (the oldest line is at 0 until the ring is full).
        m_ring.push_back(std::move(line));
        ++m_count;
    } else {
        // Full: with capacity 3 holding a, b, c, pushing d puts it in a's slot, moves the head to
        // b and returns a, which is then released outside the lock.
        TerminalLinePtr dropped = std::exchange(m_ring[m_head], std::move(line));
        m_head = (m_head + 1) % size;
        return dropped;
    }
    return nullptr;
}

TerminalLinePtr TerminalScrollback::pop()
{
    std::lock_guard lock(m_mutex);
    if (m_count == 0) return nullptr;
    const int size = static_cast<int>(m_ring.size());
    const int index = (m_head + m_count - 1) % size;
    TerminalLinePtr line = std::move(m_ring[index]);
    m_ring[index].reset();
    --m_count;
    --m_end;
    return line;
}

void TerminalScrollback::clear()
{
    std::lock_guard lock(m_mutex);
    m_ring.clear();
    m_head = 0;
    // m_end is left alone, so numbers of cleared lines are not given out again.
    m_count = 0;
}

std::size_t TerminalScrollback::memoryBytes() const
{
    std::lock_guard lock(m_mutex);
    std::size_t bytes = m_ring.capacity() * sizeof(TerminalLinePtr);
    // Kept lines are dereferenced unchecked, so push must not be given null.
    for (int i = 0; i < m_count; ++i) bytes += m_ring[(m_head + i) % m_ring.size()]->memoryBytes();
    return bytes;
}

} // namespace tolvane
