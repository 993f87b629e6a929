// The process-wide settings: the heap thresholds are values the C library
// accepts and keep the rail's 5,000-row lists in the heap, and the process
// clock counts from the process's start.
#include "TolvaneKit/core/HeapTuning.h"
#include "TolvaneKit/core/ProcessClock.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

using namespace tolvane;

TEST(HeapTuning, TheChosenThresholdsAreAcceptedAndKeepLongListsInTheHeap)
{
    // The 5,000-row lists (7-10 MB) come from the heap.
    EXPECT_GE(HeapTuning::mmapThresholdBytes, std::size_t(10) << 20);
    EXPECT_GE(HeapTuning::trimThresholdBytes, HeapTuning::mmapThresholdBytes);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocator stands in for the C library's and takes no thresholds.
    GTEST_SKIP() << "the sanitizer's allocator ignores mallopt";
#elif defined(__GLIBC__)
    EXPECT_TRUE(HeapTuning::apply(HeapTuning::mmapThresholdBytes, HeapTuning::trimThresholdBytes));
#else
    EXPECT_FALSE(HeapTuning::apply(HeapTuning::mmapThresholdBytes, HeapTuning::trimThresholdBytes));
#endif
}

TEST(ProcessClock, CountsFromTheProcessStart)
{
#if defined(Q_OS_LINUX)
    const std::optional<double> first = ProcessClock::msSinceProcessStart();
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(*first, 0.0);
    EXPECT_LT(*first, 24.0 * 3600 * 1000) << "a test process is not a day old";
    QElapsedTimer waited;
    waited.start();
    QThread::msleep(50);
    const std::optional<double> second = ProcessClock::msSinceProcessStart();
    ASSERT_TRUE(second.has_value());
    // The process table counts in clock ticks (10 ms here and usually elsewhere).
    EXPECT_NEAR(*second - *first, double(waited.elapsed()), 25.0);
#else
    EXPECT_FALSE(ProcessClock::msSinceProcessStart().has_value());
#endif
}
