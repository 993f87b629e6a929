// The process-wide settings: the heap thresholds are values the C library
// accepts and keep the rail's 5,000-row lists in the heap, and the process
// clock counts from the process's start.
#include "TolvaneKit/core/HeapTuning.h"
#include "TolvaneKit/core/IdleHeapTrim.h"
#include "TolvaneKit/core/ProcessClock.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>

#include <memory>
#include <vector>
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

namespace {

/// The process's resident anonymous memory, in kB (0 where unknown).
long processSettingsRssAnonKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

// What a long list's refresh leaves free inside the heap stays resident
// (a live block at the top keeps the heap from shrinking on its own); the
// idle trim hands it back from a pool thread, and does nothing when little
// lies free or neither the resident size nor the free bytes grew since its
// last trim.
TEST(IdleHeapTrim, HandsTheHeapsFreePagesBackAndSkipsASmallHeap)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocator stands in for the C library's heap, whose free bytes this trim reads.
    GTEST_SKIP() << "the sanitizer's allocator keeps no C library heap";
#elif defined(__GLIBC__) && defined(Q_OS_LINUX)
    HeapTuning::apply(HeapTuning::mmapThresholdBytes, HeapTuning::trimThresholdBytes);
    IdleHeapTrim trim;
    IdleHeapTrim::trimNow();
    if (IdleHeapTrim::freeBytes() >= IdleHeapTrim::minimumFreeBytes) {
        // Earlier tests of this process left a large heap free (free chunks stay free after
        // a trim): this trim's first look trims it, and the rest starts from a trimmed heap.
        EXPECT_TRUE(trim.trimIfWorthIt());
        QThreadPool::globalInstance()->waitForDone();
    }
    EXPECT_FALSE(trim.trimIfWorthIt()) << "nothing to trim yet, " << IdleHeapTrim::freeBytes() << " bytes free";

    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 48 * 1024; ++i) {
        blocks.emplace_back(new char[1024]);
        std::fill_n(blocks.back().get(), 1024, char(i));
    }
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        if (i % 16 != 0) blocks[i].reset();
    ASSERT_GE(IdleHeapTrim::freeBytes(), IdleHeapTrim::minimumFreeBytes);
    const long before = processSettingsRssAnonKb();

    EXPECT_TRUE(trim.trimIfWorthIt());
    EXPECT_FALSE(trim.trimIfWorthIt()) << "a second trim started while one runs";
    QThreadPool::globalInstance()->waitForDone();
    const long after = processSettingsRssAnonKb();
    EXPECT_LT(after, before - 20 * 1024) << before << " kB before, " << after << " kB after";
    EXPECT_FALSE(trim.trimIfWorthIt()) << "the same free chunks were trimmed again";

    // A refresh: the free chunks are taken and written again, then freed.
    std::vector<std::unique_ptr<char[]>> again;
    for (int i = 0; i < 40 * 1024; ++i) {
        again.emplace_back(new char[1024]);
        std::fill_n(again.back().get(), 1024, char(i));
    }
    again.clear();
    EXPECT_GE(processSettingsRssAnonKb(), after + 8 * 1024);
    EXPECT_TRUE(trim.trimIfWorthIt()) << "the refresh's pages stayed resident";
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_LT(processSettingsRssAnonKb(), after + 4 * 1024);

    // What was still in use at a trim and is freed afterwards is trimmed next
    // time, though nothing was faulted in again.
    std::vector<std::unique_ptr<char[]>> held;
    for (int i = 0; i < 24 * 1024; ++i) {
        held.emplace_back(new char[1024]);
        std::fill_n(held.back().get(), 1024, char(i));
    }
    IdleHeapTrim late;
    EXPECT_TRUE(late.trimIfWorthIt());
    QThreadPool::globalInstance()->waitForDone();
    const long beforeRelease = processSettingsRssAnonKb();
    for (std::size_t i = 0; i + 1 < held.size(); ++i)
        if (i % 16 != 0) held[i].reset();
    EXPECT_TRUE(late.trimIfWorthIt()) << "the blocks freed after the trim stayed resident";
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_LT(processSettingsRssAnonKb(), beforeRelease - 8 * 1024) << beforeRelease << " kB before the release";
#else
    GTEST_SKIP() << "the heap has no trim here";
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
