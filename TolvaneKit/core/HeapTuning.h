#pragma once
// The allocator's thresholds for this process. A transcript recompute
// allocates and frees several hundred kilobytes of row copies per change;
// with glibc's dynamic defaults, whether that memory is handed back to the
// kernel after every recompute (and faulted in again, page by page, on the
// next) depends on which blocks the process happened to free earlier, so the
// same recompute costs several times more in a process with a longer history.
// Fixed thresholds keep the freed memory in the heap.
//
// The session lists are the other large blocks: 5,000 rows of 1.5-2 KB make
// lists of 7-10 MB. Below the mmap threshold they come from the heap and
// are reused; above it every such list is freshly mapped and each of its
// pages faulted in on first touch (an organise pass then costs many times
// its work). The threshold is therefore above the largest list the rail
// makes. The values were chosen from the whole benchmark set run side by side
// (bench/README.md, "Heap setting").

#include <cstddef>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tolvane::HeapTuning {

/// Blocks below this come from the heap.
inline constexpr std::size_t mmapThresholdBytes = 32u * 1024 * 1024;
/// Up to this much freed memory at the heap's top is kept.
inline constexpr std::size_t trimThresholdBytes = 32u * 1024 * 1024;

/// Sets both thresholds (which turns glibc's dynamic adjustment off). False
/// where the C library refused a value or has no such settings.
inline bool apply(std::size_t mmapThreshold, std::size_t trimThreshold)
{
#if defined(__GLIBC__)
    const bool mmapSet = mallopt(M_MMAP_THRESHOLD, int(mmapThreshold)) == 1;
    const bool trimSet = mallopt(M_TRIM_THRESHOLD, int(trimThreshold)) == 1;
    return mmapSet && trimSet;
#else
    (void)mmapThreshold;
    (void)trimThreshold;
    return false;
#endif
}

/// The process's settings, once. Idempotent; does nothing where the C
/// library has no such settings.
inline void keepFreedMemory()
{
    static std::once_flag once;
    std::call_once(once, [] { apply(mmapThresholdBytes, trimThresholdBytes); });
}

} // namespace tolvane::HeapTuning
