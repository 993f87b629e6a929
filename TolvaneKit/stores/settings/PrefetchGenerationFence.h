#pragma once
// The generation of the settings status copies as the write worker sees it.
// The main thread advances it when it forgets the copies; each queued write
// reads it when its turn comes and is dropped when it no longer matches the
// generation it was recorded for. Both operations run under the fence's lock.

#include <mutex>

namespace tolvane {

class PrefetchGenerationFence {
public:
    int current() const
    {
        std::lock_guard lock(m_lock);
        return m_currentValue;
    }
    /// Adds one and returns the new value.
    int advance()
    {
        std::lock_guard lock(m_lock);
        return ++m_currentValue;
    }

private:
    mutable std::mutex m_lock;
    int m_currentValue = 0;
};

} // namespace tolvane
