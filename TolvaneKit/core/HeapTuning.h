#pragma once
// The allocator's thresholds for this process. A transcript recompute
// allocates and frees several hundred kilobytes of row copies per change;
// with glibc's dynamic defaults, whether that memory is handed back to the
// kernel after every recompute (and faulted in again, page by page, on the
// next) depends on which blocks the process happened to free earlier, so the
// same recompute costs several times more in a process with a longer history.
// Fixed thresholds keep the freed memory in the heap.

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tolvane::HeapTuning {

/// Blocks below 4 MB come from the heap, and up to 32 MB freed at its top are
/// kept. Idempotent; does nothing where the C library has no such settings.
inline void keepFreedMemory()
{
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Setting either value turns glibc's dynamic adjustment off; both lie
        // within the range that adjustment moves them in.
        mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
    });
}

} // namespace tolvane::HeapTuning
