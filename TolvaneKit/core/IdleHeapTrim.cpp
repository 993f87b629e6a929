/*
 * Timers on the object's thread run a check that compares free and resident bytes with the marks
 * of the last trim, and hand the trim itself to the global thread pool. The pool task writes new
 * marks into the shared block, whose running flag admits one task at a time. Without glibc 2.33 or
 * later the free count is 0, so no check starts a trim.
 */
#include "TolvaneKit/core/IdleHeapTrim.h"

#include <QtCore/QFile>
#include <QtCore/QThreadPool>

#include <unistd.h>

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
    QTimer::singleShot(firstCheckMs, Qt::VeryCoarseTimer, this, [this] { trimIfWorthIt(); });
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

std::size_t IdleHeapTrim::anonymousResidentBytes()
{
    // statm: size resident shared ... in pages; resident less shared is what
    // no file backs.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 3) return 0;
    const qulonglong resident = fields[1].toULongLong();
    const qulonglong shared = fields[2].toULongLong();
    const long page = ::sysconf(_SC_PAGESIZE);
    // The first test keeps the unsigned subtraction below from wrapping to a huge size.
    if (resident < shared || page <= 0) return 0;
    return std::size_t(resident - shared) * std::size_t(page);
}

bool IdleHeapTrim::trimIfWorthIt()
{
    const std::size_t free = freeBytes();
    if (free < minimumFreeBytes) return false;
    // After a trim that left 40 MiB free and 200 MiB resident, the next needs 44 MiB free or 204
    // MiB resident; an unknown resident size (0) counts as grown.
    if (m_shared->trimmed.load()) {
        const std::size_t resident = anonymousResidentBytes();
        const bool residentGrew = resident == 0 || resident >= m_shared->residentAfterTrim.load() + minimumGrowthBytes;
        const bool freeGrew = free >= m_shared->freeAfterTrim.load() + minimumGrowthBytes;
        if (!residentGrew && !freeGrew) return false;
    }
    bool expected = false;
    if (!m_shared->running.compare_exchange_strong(expected, true)) return false;
    QThreadPool::globalInstance()->start([shared = m_shared] {
        trimNow();
        // Both marks are stored before `trimmed`, so a check that sees it set finds them filled;
        // `running` is cleared last so no second task overlaps these stores.
        shared->residentAfterTrim.store(anonymousResidentBytes());
        shared->freeAfterTrim.store(freeBytes());
        shared->trimmed.store(true);
        shared->running.store(false);
    });
    return true;
}

} // namespace tolvane
