#include "TolvaneKit/core/IdleHeapTrim.h"

#include <QtCore/QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tolvane {

IdleHeapTrim::IdleHeapTrim(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    // Nothing here needs the timer to be punctual.
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { trimIfWorthIt(); });
    m_timer.start();
}

std::size_t IdleHeapTrim::freeBytes()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return info.fordblks;
#else
    return 0;
#endif
}

bool IdleHeapTrim::trimNow()
{
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

bool IdleHeapTrim::trimIfWorthIt()
{
    const std::size_t free = freeBytes();
    if (free < minimumFreeBytes) return false;
    if (m_freeAtLastTrim) {
        const std::size_t change = free > *m_freeAtLastTrim ? free - *m_freeAtLastTrim : *m_freeAtLastTrim - free;
        if (change < minimumChangeBytes) return false;
    }
    bool expected = false;
    if (!m_running->compare_exchange_strong(expected, true)) return false;
    m_freeAtLastTrim = free;
    QThreadPool::globalInstance()->start([running = m_running] {
        trimNow();
        running->store(false);
    });
    return true;
}

} // namespace tolvane
