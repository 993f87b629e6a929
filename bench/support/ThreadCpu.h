#pragma once
// Processor time of the calling thread: a long wall-clock gap with little of
// it means the machine ran other work, not that the thread was busy.

#include <QtCore/QtGlobal>

#include <ctime>

namespace tolvane::bench {

inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace tolvane::bench
