/*
 * Exercises the path of a native error report from enqueue, through a file in a pending folder, to
 * an asynchronous post. Flush reads the files in name order, asks the throttle for a slot and
 * removes a file once its post succeeds; a throttled or failed report stays on disk for a later
 * flush. The fixture supplies the folder, a manual clock that these tests leave still, and a post
 * callback that records entries or throws on a chosen call. Smaller tests pin the build string,
 * the error kinds and the throttle's slots.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/diagnostics/NativeErrorKind.h"
#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

class OutboxTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ManualClock clock;
    QList<NativeErrorEntry> posted;
    QStringList notes;
    int failOnCall = -1; // 1-based post call that throws
    int calls = 0;

    // Each call builds a fresh throttle over the same folder and clock, so calling it twice in one
    // test acts like a restart: queued files survive, used slots do not.
    NativeErrorOutbox makeOutbox()
    {
        auto post = [this](NativeErrorEntry entry) -> QCoro::Task<void> {
            ++calls;
            // The throw happens inside the coroutine, so it reaches flush through the awaited task
            // and not at the call itself.
            if (calls == failOnCall) throw std::runtime_error("The network connection was lost.");
            posted.append(entry);
            co_return;
        };
        return NativeErrorOutbox(dir.path() + "/crash-pending", std::make_shared<NativeErrorThrottle>(60.0, 10), post,
                                 [this](const QString& n) { notes.append(n); }, &clock);
    }

    // Lists whatever lies in the folder, not just reports, so stray files count in the sizes
    // checked below. The name order matches the order in which flush takes them.
    QStringList files() const { return QDir(dir.path() + "/crash-pending").entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST(AppLogBuild, IsMacVersionPlusBuildWithQuestionMarksForGaps)
{
    EXPECT_EQ(AppLogBuild::fromInfo({{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "57"}}), "mac-1.4+57");
    EXPECT_EQ(AppLogBuild::fromInfo({{"CFBundleShortVersionString", "1.4"}}), "mac-1.4+?");
    // A number is not accepted as a version string, so 14 reads as a gap, just like the absent
    // build.
    EXPECT_EQ(AppLogBuild::fromInfo({{"CFBundleShortVersionString", 14}}), "mac-?+?");
}

TEST(NativeErrorKind, ErrorWordsAndReportedForm)
{
    for (const char* kind : {"cpu_exception", "hang_error", "draft_error", "CRASH", "promise_rejection", "failed"})
        EXPECT_TRUE(NativeErrorKind::isError(kind)) << kind;
    for (const char* kind : {"unclean_exit", "hang", "replaced_by_update", "exit_while_inactive"})
        EXPECT_FALSE(NativeErrorKind::isError(kind)) << kind;
    // "hang" by itself is not an error word, so it is renamed on reporting. The match is exact:
    // "Hang" passes through unchanged.
    EXPECT_EQ(NativeErrorKind::reported("hang"), "hang_error");
    EXPECT_EQ(NativeErrorKind::reported("Hang"), "Hang");
}

TEST(NativeErrorThrottle, SlotsAndWindow)
{
    NativeErrorThrottle throttle(60.0, 10);
    EXPECT_TRUE(throttle.allow("crash", "boom\nstack 1", 0));
    // The window is 60.0 seconds and the times here are milliseconds, so 59'999 is still inside it
    // and 60'000 opens a new one.
    EXPECT_FALSE(throttle.allow("crash", "boom\nstack 2", 59'999)); // same first line, same window
    EXPECT_TRUE(throttle.allow("crash", "boom\nstack 2", 60'000));
    // Forgetting with just "boom" frees the slot taken by "boom\nstack 2", since both share a
    // first line. Without it, the call 1 ms later would be refused.
    throttle.forget("crash", "boom");
    EXPECT_TRUE(throttle.allow("crash", "boom", 60'001));
    // The slot is the kind, a bar and the first line cut to 200 characters, so 250 x's keep 200
    // and "more" plays no part.
    EXPECT_EQ(NativeErrorThrottle::slot("k", QString(250, 'x') + "\nmore"), "k|" + QString(200, 'x'));
    EXPECT_EQ(NativeErrorThrottle::slot("k", "\nrest"), "k|");
    // "unclean_exit" is not an error kind, so neither the window nor the limit of 10 holds back
    // 100 equal calls at the same moment.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(throttle.allow("unclean_exit", "same", 61'000));
}

TEST_F(OutboxTest, EnqueueKeysKindsAndDetailLimit)
{
    auto outbox = makeOutbox();
    EXPECT_TRUE(outbox.enqueue("hang", "mac-1+2", "first", QString("diag-1")));
    // The same key names the same file, so the second enqueue succeeds without adding one. The
    // post check below shows that the first detail is the one kept.
    EXPECT_TRUE(outbox.enqueue("hang", "mac-1+2", "second", QString("diag-1")));
    ASSERT_EQ(files().size(), 1);
    EXPECT_EQ(files()[0], NativeErrorOutbox::stableFileSuffix("diag-1") + ".json");
    // 64 characters of suffix plus 5 for ".json" make 69.
    EXPECT_EQ(files()[0].size(), 69);
    // Without a key, equal reports get files of their own: one keyed file plus these two makes 3.
    EXPECT_TRUE(outbox.enqueue("error", "b", "same"));
    EXPECT_TRUE(outbox.enqueue("error", "b", "same"));
    EXPECT_EQ(files().size(), 3);
    EXPECT_TRUE(outbox.enqueue("error", "b", QString(25'000, 'd'), QString("long")));
    test::runTask(outbox.flush());
    ASSERT_EQ(posted.size(), 3); // the two "error"/"same" share a slot: one waits
    // The stored kind "hang" goes out as "hang_error".
    EXPECT_EQ(posted.count(NativeErrorEntry{"hang_error", "mac-1+2", "first"}), 1);
    const auto longOne = std::find_if(posted.begin(), posted.end(), [](const auto& e) { return e.detail.size() > 100; });
    ASSERT_NE(longOne, posted.end());
    // 25'000 characters are cut to the limit of 20'000.
    EXPECT_EQ(longOne->detail.size(), 20'000);
}

// Reports carry error details: the queue folder and every folder made above it
// are owner-only, and so is each report.
TEST_F(OutboxTest, TheQueueIsPrivateDownFromTheFirstFolderItMakes)
{
    const QString data = dir.path() + "/data";
    const QString queue = data + "/crash-pending";
    NativeErrorOutbox outbox(queue, std::make_shared<NativeErrorThrottle>(60.0, 10),
                             [](NativeErrorEntry) -> QCoro::Task<void> { co_return; }, [](const QString&) {}, &clock);
    ASSERT_TRUE(outbox.enqueue("crash", "b", "detail"));
    // Qt reports the owner's rights and the current user's rights as separate flags. The test's
    // user owns these folders, so both sets appear, with nothing for group or others.
    const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFileInfo(data).permissions(), folder);
    EXPECT_EQ(QFileInfo(queue).permissions(), folder);
    const QFileInfoList reports = QDir(queue).entryInfoList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                 QFileDevice::WriteUser);
}

TEST_F(OutboxTest, ElevenCrashesInOneMinuteSendTenAndKeepTheEleventhOnDisk)
{
    {
        auto outbox = makeOutbox();
        // The details differ, so each crash has its own slot and only the limit of 10 per window
        // can stop the eleventh.
        for (int i = 0; i < 11; ++i) ASSERT_TRUE(outbox.enqueue("crash", "b", QStringLiteral("crash %1").arg(i)));
        test::runTask(outbox.flush());
        EXPECT_EQ(posted.size(), 10);
        EXPECT_EQ(files().size(), 1);
        EXPECT_EQ(notes, QStringList{"error report throttled and kept for retry: crash"});
    }
    // After a restart (new outbox and throttle over the same folder) it is sent.
    auto restarted = makeOutbox();
    test::runTask(restarted.flush());
    EXPECT_EQ(posted.size(), 11);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(OutboxTest, FlushTakesTwentyInNameOrderAndLeavesOtherFilesAlone)
{
    auto outbox = makeOutbox();
    // This kind is not throttled, so the limit of 20 files per flush is the only thing that bounds
    // the count.
    for (int i = 0; i < 25; ++i) outbox.enqueue("unclean_exit", "b", QStringLiteral("exit %1").arg(i), QStringLiteral("k%1").arg(i));
    QFile other(dir.path() + "/crash-pending/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep");
    other.close();
    // The leading "0000" is meant to sort ahead of the keyed reports, so the unreadable file falls
    // within the first flush.
    QFile bad(dir.path() + "/crash-pending/0000-bad.json");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{not json");
    bad.close();
    const QStringList before = files();
    test::runTask(outbox.flush());
    EXPECT_EQ(posted.size(), 19); // the bad file took one of the 20 turns
    EXPECT_FALSE(QFile::exists(dir.path() + "/crash-pending/0000-bad.json"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/crash-pending/notes.txt"));
    // 25 reports less the 19 posted leaves 6, and notes.txt makes 7. The next flush posts those 6,
    // for 25 in total.
    EXPECT_EQ(files().size(), 7); // 6 reports + notes.txt
    test::runTask(outbox.flush());
    EXPECT_EQ(posted.size(), 25);
}

TEST_F(OutboxTest, AFailedPostKeepsTheRestAndFreesItsSlot)
{
    auto outbox = makeOutbox();
    for (int i = 0; i < 5; ++i) outbox.enqueue("crash", "b", QStringLiteral("c%1").arg(i), QStringLiteral("k%1").arg(i));
    // The third post throws after two succeed. Flush stops there, leaving the failed report and
    // the two not yet tried, with a single note.
    failOnCall = 3;
    test::runTask(outbox.flush());
    EXPECT_EQ(posted.size(), 2);
    EXPECT_EQ(files().size(), 3);
    EXPECT_EQ(notes, QStringList{"error report not sent, kept for the next try: The network connection was lost."});
    // The clock has not moved, so the failed report can go out now only because its slot was given
    // back. The two posted files are gone and are not sent twice.
    test::runTask(outbox.flush());
    EXPECT_EQ(posted.size(), 5);
}

TEST_F(OutboxTest, ASecondFlushWhileOneAwaitsItsPostDoesNothing)
{
    Waker release;
    int postCalls = 0;
    NativeErrorOutbox outbox(dir.path() + "/crash-pending", std::make_shared<NativeErrorThrottle>(60.0, 10),
                             [&](NativeErrorEntry) -> QCoro::Task<void> {
                                 ++postCalls;
                                 co_await release.wait();
                             },
                             [](const QString&) {}, &clock);
    outbox.enqueue("crash", "b", "one");
    // The flush runs at once up to the wait inside the post, so postCalls is already 1 before
    // anything drives the task.
    auto first = outbox.flush();
    EXPECT_EQ(postCalls, 1);
    test::runTask(outbox.flush());
    EXPECT_EQ(postCalls, 1);
    // No event loop runs before the next check, so waking must carry the first flush through to
    // removing its file.
    release.wake();
    EXPECT_EQ(files().size(), 0);
}
