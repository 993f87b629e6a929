#pragma once
// Hands the heap's free pages back to the kernel now and then. The heap
// keeps what is freed (HeapTuning) so that the next recompute of a long list
// reuses it; but with 5,000 sessions every refresh leaves some tens of
// megabytes free across the threads' heaps, kept for good. Ten seconds after the start and then every
// `intervalMs`, when at least `minimumFreeBytes` lie free, a pool thread
// trims them (the pages stay mapped and come back zeroed on the next touch).
// Free chunks stay counted as free after a trim (a refresh reuses and frees
// them again, faulting their pages back in), so a further trim waits until
// the process's anonymous resident size, or the heap's free bytes (what was
// still in use at the last trim and has been freed since), have grown by
// `minimumGrowthBytes` since the last trim ended.

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <atomic>
#include <cstddef>
#include <memory>

namespace tolvane {

class IdleHeapTrim : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 30'000;
    /// The first look comes sooner: what the start decoded, organised, read
    /// and wrote once is freed by then and need not wait a whole interval.
    static constexpr int firstCheckMs = 10'000;
    static constexpr std::size_t minimumFreeBytes = 8u * 1024 * 1024;
    static constexpr std::size_t minimumGrowthBytes = 4u * 1024 * 1024;

    explicit IdleHeapTrim(QObject* parent = nullptr);

    /// Bytes the allocator holds free in all its heaps (0 where unknown).
    static std::size_t freeBytes();
    /// Trims every heap now, on the calling thread; whether anything went back.
    static bool trimNow();
    /// The process's resident memory that no file backs (0 where unknown).
    static std::size_t anonymousResidentBytes();

    /// Trims on a pool thread when enough lies free; false when it did not
    /// start one (too little free, too little growth since the last trim, or
    /// a trim still running).
    bool trimIfWorthIt();

private:
    QTimer m_timer;
    // Shared with the pool task, which may outlive this object.
    struct Shared {
        std::atomic<bool> running{false};
        std::atomic<bool> trimmed{false};
        std::atomic<std::size_t> residentAfterTrim{0};
        std::atomic<std::size_t> freeAfterTrim{0};
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace tolvane
