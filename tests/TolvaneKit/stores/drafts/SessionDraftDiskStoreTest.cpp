/*
 * Exercises the store that keeps one draft envelope per key in a folder, from file names and stale
 * copies to competing saves, unreadable files and folder syncs. saveInline has written the file
 * when it returns, while saveLater is visible to reads at once and reaches the disk on the writer
 * thread. Orders reserved per key decide which of two competing saves survives. Tests therefore
 * call flushWrites before they judge the file after queued work, and build a second store on the
 * folder when a read must come from disk.
 */
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/drafts/SessionDraftSavedRecord.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>
#include <cerrno>
#include <future>

#include <unistd.h>

using namespace tolvane;

namespace {

const QString kKey = QStringLiteral("server|codex|abc");

// A file that cannot be opened gives empty bytes, the same as an empty file, so tests that care
// about absence ask QFile::exists instead.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folder first, since a test may have removed it. A failed ASSERT leaves just
// this helper; the calling test carries on.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An envelope with text alone: no reconciled record, and no flag saying that the text overrides
// one.
SessionDraftDiskEnvelope env(const QString& text)
{
    return SessionDraftDiskEnvelope{text, std::nullopt, false};
}

QStringList recoveryCopies(const QString& folder)
{
    return QDir(folder).entryList({"*.recovery.*.json"}, QDir::Files);
}

// Googletest builds a new fixture object for each test, so each one gets its own temporary
// directory and no files are shared.
class DiskStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + "/SessionDrafts"; }
};

} // namespace

TEST_F(DiskStore, FileNamesAreTheKeysDigest)
{
    SessionDraftDiskStore store(folder());
    const QString stem = SessionDraftDiskStore::fileStem(kKey);
    // A SHA-256 digest has 32 bytes, hence 64 hex digits. The name depends on the key alone, so
    // changing the digest would leave existing drafts unfound.
    EXPECT_EQ(stem.size(), 64);
    EXPECT_EQ(stem, stem.toLower());
    EXPECT_EQ(stem, SessionDraftDiskStore::fileStem(kKey));
    EXPECT_NE(stem, SessionDraftDiskStore::fileStem("server|claude|abc"));
    EXPECT_EQ(store.filePath(kKey), folder() + "/" + stem + ".json");
    // The well-known digest of "abc".
    EXPECT_EQ(SessionDraftDiskStore::fileStem("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A process killed inside a commit leaves "<stem>.json.XXXXXX" behind: the
// next store on the folder removes exactly those, before its first write.
TEST_F(DiskStore, StaleTemporariesOfKilledCommitsAreRemovedAtStart)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString stem = SessionDraftDiskStore::fileStem(kKey);
    const QString other = SessionDraftDiskStore::fileStem("server|claude|other");
    // Two leftovers of one key and one of another: the cleanup covers the whole folder, before any
    // key has been asked for.
    const QStringList stale{stem + ".json.a1B2c3", other + ".json.XyZ789", stem + ".json.qwerty"};
    const QStringList kept{
        stem + ".json",                                              // the draft itself
        other + ".recovery.6F9619FF-8B86-D011-B42D-00C04FC964FF.json", // a recovery copy
        stem + ".json.tmp1234",                                      // not six characters
        "notes.json.abcdef",                                         // not a draft's name
        stem.left(63) + ".json.abcdef",                              // not a whole digest
    };
    for (const QString& name : stale + kept) {
        QFile file(folder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        // The draft needs a real envelope because it is loaded further down; the other files are
        // judged by name, so their content does not matter.
        file.write(name == stem + ".json" ? env("before").encode() : QByteArray("partial"));
    }

    SessionDraftDiskStore store(folder());
    // Waits for the cleanup to be done before the folder is listed.
    store.flushWrites();
    QStringList left = QDir(folder()).entryList(QDir::Files);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);

    // The store still writes afterwards.
    EXPECT_EQ(store.load(kKey)->plainText, "before");
    store.saveInline(env("after"), kKey, false, std::nullopt, {});
    EXPECT_EQ(store.load(kKey)->plainText, "after");
}

TEST_F(DiskStore, InlineWriteIsOnDiskWithPrivateModesAndReadsBack)
{
    SessionDraftDiskStore store(folder());
    EXPECT_EQ(store.loadResult(kKey).kind, SessionDraftDiskLoadResult::Kind::missing);
    EXPECT_FALSE(store.hasRecord(kKey));
    store.saveInline(env("hello"), kKey, false, std::nullopt, {});
    // On disk when the call returns.
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(readAll(store.filePath(kKey))), env("hello"));
    // The mask keeps the owner, group and other bits and drops 0x0700, which Qt uses for the
    // current user and which would break the comparison. Equality then means mode 600 here and 700
    // for the folder.
    EXPECT_EQ(QFileInfo(store.filePath(kKey)).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFileInfo(folder()).permissions() & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A second store has nothing cached for the key, so its answer must come from the file.
    SessionDraftDiskStore fresh(folder());
    EXPECT_EQ(fresh.load(kKey), env("hello"));
    EXPECT_TRUE(fresh.hasRecord(kKey));
}

TEST_F(DiskStore, QueuedOlderSaveNeverTouchesTheFile)
{
    SessionDraftDiskStore store(folder());
    // Hold the writer thread so A and B are both queued before it runs.
    std::promise<void> release;
    // A shared_future can be copied along with the lambda, which a plain future does not allow.
    std::shared_future<void> released = release.get_future().share();
    store.enqueueOnWriteQueue([released] { released.wait(); });
    store.saveLater(env("A"), kKey, false, {});
    EXPECT_EQ(store.load(kKey), env("A")); // staged: reads see it before the disk does
    store.saveLater(env("B"), kKey, false, {});
    EXPECT_EQ(store.load(kKey), env("B"));
    release.set_value();
    store.flushWrites();
    // When A's turn comes, B has already overtaken it, so A is skipped and the file is written
    // once, with B.
    EXPECT_EQ(store.fileWriteCount(), 1u);
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(readAll(store.filePath(kKey))), env("B"));

    // Waiting for the queue from inside it returns at once.
    std::promise<bool> inside;
    // The job refers to locals of this test, which stay valid because the test waits for the
    // promise before it ends.
    store.enqueueOnWriteQueue([&] {
        store.flushWrites();
        inside.set_value(store.isOnWriteQueue());
    });
    EXPECT_TRUE(inside.get_future().get());
}

TEST_F(DiskStore, OvertakenOrdersAreDropped)
{
    SessionDraftDiskStore store(folder());
    // Takes A's place in the order before B gets one, so the write of A below arrives late with a
    // lower order.
    const quint64 a = store.reserveOrder(kKey);
    EXPECT_EQ(store.loadResult(kKey).kind, SessionDraftDiskLoadResult::Kind::missing); // reserving caches nothing
    // Staging makes B visible to reads without writing a file, which is why the file is still
    // absent at the end of this part.
    store.stageAndReserve(env("B"), kKey);
    EXPECT_EQ(store.load(kKey), env("B"));
    // A direct write with A's older order returns B and writes nothing.
    const SessionDraftWriteOutcome outcome = store.writeReserved(env("A"), kKey, a, false, std::nullopt, {});
    EXPECT_EQ(outcome.envelope, env("B"));
    EXPECT_FALSE(outcome.recoveredFromUnreadable);
    EXPECT_FALSE(QFile::exists(store.filePath(kKey)));

    // A synchronous save beats an older queued one.
    store.saveLater(env("queued"), kKey, false, {});
    store.saveInline(env("inline"), kKey, false, std::nullopt, {});
    store.flushWrites();
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(readAll(store.filePath(kKey))), env("inline"));
    EXPECT_EQ(store.load(kKey), env("inline"));
}

TEST_F(DiskStore, ClearWinsOverOlderSavesAndLosesToNewerOnes)
{
    SessionDraftDiskStore store(folder());
    store.saveInline(env("before"), kKey, false, std::nullopt, {});
    // Reserved before the clear and used after it, so the clear is the newer action and the write
    // must be dropped.
    const quint64 older = store.reserveOrder(kKey);
    store.clear(kKey);
    // A cleared key reads as an empty envelope, not as missing, and still counts as having a
    // record once its file is gone.
    EXPECT_EQ(store.load(kKey), env(""));
    store.writeReserved(env("older"), kKey, older, false, std::nullopt, {});
    store.flushWrites();
    EXPECT_FALSE(QFile::exists(store.filePath(kKey)));
    EXPECT_EQ(store.load(kKey), env(""));
    EXPECT_TRUE(store.hasRecord(kKey));

    // A save made after the clear but before the deletion runs keeps its file.
    store.saveInline(env("before"), kKey, false, std::nullopt, {});
    store.clear(kKey);
    // Newer than the clear, so the queued deletion must leave this file alone whenever it runs.
    store.saveInline(env("after"), kKey, false, std::nullopt, {});
    store.flushWrites();
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(readAll(store.filePath(kKey))), env("after"));
}

TEST_F(DiskStore, UnreadableFileIsNeverOverwrittenUntilItCanBeMerged)
{
    SessionDraftDiskStore store(folder());
    const QString path = store.filePath(kKey);
    // The text is stored both in the record and as plain text, so the file is a complete draft
    // that a later merge can build on.
    SessionDraftSavedRecord record{"on disk", QUuid::createUuid(), {}, false};
    const QByteArray original = SessionDraftDiskEnvelope{"on disk", record.encode(), false}.encode();

    // A path that cannot be read as a file (a folder in its place), and, when
    // permissions apply to this user, a mode-000 file.
    struct Blocker {
        const char* name;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    QList<Blocker> blockers{{"folder in place",
                             [&] { QDir().mkpath(path + "/inner"); },
                             [&] {
                                 QDir(path).removeRecursively();
                                 writeRaw(path, original);
                             }}};
    // Root can read a file whatever its mode, so this case would not block anything there.
    if (::geteuid() != 0) {
        blockers.append({"mode 000",
                         [&] {
                             writeRaw(path, original);
                             QFile::setPermissions(path, {});
                         },
                         [&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }});
    }
    for (const Blocker& b : blockers) {
        SCOPED_TRACE(b.name);
        // Starts the pass with an empty folder and a store of its own, so neither files nor the
        // unreadable mark carry over from the previous blocker. The outer store just supplied the
        // path.
        QDir(folder()).removeRecursively();
        SessionDraftDiskStore s(folder());
        b.block();
        Log::Capture logs;
        const SessionDraftDiskLoadResult read = s.loadResult(kKey);
        EXPECT_EQ(read.kind, SessionDraftDiskLoadResult::Kind::unreadable);
        EXPECT_TRUE(s.isMarkedUnreadable(kKey));
        EXPECT_TRUE(logs.contains("DROVANIX session draft file unreadable for server|codex|abc"));

        // The inline save has a waiting caller and so throws. The queued save below has none, and
        // reports the refusal through its failure callback.
        EXPECT_THROW(s.saveInline(env("typed"), kKey, false, std::nullopt, {}), SessionDraftDiskError);
        QString failure;
        s.saveLater(env("typed"), kKey, false, {}, {}, [&](const QString& d) { failure = d; });
        EXPECT_EQ(s.loadResult(kKey).kind, SessionDraftDiskLoadResult::Kind::unreadable); // not cached
        s.flushWrites();
        // The callback may come after flushWrites has returned, so this wait keeps the event loop
        // running until it does.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !failure.isEmpty(); }, 5000));
        EXPECT_TRUE(logs.contains("DROVANIX session draft write refused while file remains unreadable"));
        // The size can be read without permission to open the file, so it is the check that also
        // works for mode 000 while the file is blocked.
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(QFileInfo(path).size(), original.size());
        }

        // Readable again: the next write merges and says so.
        b.unblock();
        if (QFileInfo(path).isFile() && ::geteuid() != 0) {
            EXPECT_EQ(readAll(path), original);
        }
        std::optional<SessionDraftWriteOutcome> recovered;
        // The mark from the failed read makes this save merge with the file: the text on disk
        // comes first, then a newline and the incoming text, giving "on disk\ntyped".
        s.saveLater(env("typed"), kKey, false, {}, [&](const SessionDraftWriteOutcome& o) { recovered = o; });
        s.flushWrites();
        EXPECT_TRUE(QTest::qWaitFor([&] { return recovered.has_value(); }, 5000));
        ASSERT_TRUE(recovered);
        EXPECT_TRUE(recovered->recoveredFromUnreadable);
        // The file decoded normally, so its content went into the merge and no copy had to be set
        // aside.
        EXPECT_FALSE(recovered->corruptRecoverySaved);
        EXPECT_EQ(recovered->envelope.plainText, "on disk\ntyped");
        EXPECT_FALSE(s.isMarkedUnreadable(kKey));
        EXPECT_EQ(SessionDraftDiskEnvelope::decode(readAll(path)).plainText, "on disk\ntyped");
    }
}

TEST_F(DiskStore, EmptyObjectLoadsAsDataAndIsCopiedAsideOnAMergingWrite)
{
    SessionDraftDiskStore store(folder());
    writeRaw(store.filePath(kKey), "{}");
    const SessionDraftDiskLoadResult read = store.loadResult(kKey);
    ASSERT_EQ(read.kind, SessionDraftDiskLoadResult::Kind::loaded);
    // The file's own bytes turn up as the reconciled data with empty text; reading alone sets no
    // copy aside.
    EXPECT_EQ(read.envelope, (SessionDraftDiskEnvelope{"", QByteArray("{}"), false}));
    EXPECT_TRUE(recoveryCopies(folder()).isEmpty());

    // Passing true asks for a merge although the key is not marked unreadable. "{}" yields no
    // draft to merge, so its bytes go to a recovery copy and the incoming envelope is written as
    // it stands.
    const SessionDraftWriteOutcome outcome = store.saveInline(env("new"), kKey, true, std::nullopt, {});
    EXPECT_TRUE(outcome.recoveredFromUnreadable);
    EXPECT_TRUE(outcome.corruptRecoverySaved);
    EXPECT_EQ(outcome.envelope, env("new"));
    const QStringList copies = recoveryCopies(folder());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().startsWith(SessionDraftDiskStore::fileStem(kKey) + ".recovery."));
    // The name splits at the dots into digest, "recovery", UUID and "json", so the UUID is part 2
    // counting from 0.
    const QString uuid = copies.first().section('.', 2, 2);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_FALSE(QUuid::fromString(uuid).isNull());
    EXPECT_EQ(readAll(folder() + "/" + copies.first()), "{}");
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(readAll(store.filePath(kKey))), env("new"));
}

TEST_F(DiskStore, MissingFileDuringAMergeWritesTheIncomingEnvelope)
{
    SessionDraftDiskStore store(folder());
    QDir().mkpath(store.filePath(kKey));
    EXPECT_EQ(store.loadResult(kKey).kind, SessionDraftDiskLoadResult::Kind::unreadable);
    // The key stays marked from the read above, but the file is now gone. The save finds nothing
    // to merge, writes the envelope as given and lifts the mark.
    QDir(store.filePath(kKey)).removeRecursively();
    const SessionDraftWriteOutcome outcome = store.saveInline(env("x"), kKey, false, std::nullopt, {});
    EXPECT_FALSE(outcome.recoveredFromUnreadable);
    EXPECT_FALSE(store.isMarkedUnreadable(kKey));
    EXPECT_EQ(store.load(kKey), env("x"));

    // A path under a regular file (ENOTDIR) is missing, not unreadable.
    SessionDraftDiskStore nested(store.filePath(kKey) + "/sub");
    EXPECT_EQ(nested.loadResult(kKey).kind, SessionDraftDiskLoadResult::Kind::missing);
}

TEST_F(DiskStore, PlainTextSaveKeepsTheRecordAndFlushFromTheQueueReturns)
{
    SessionDraftDiskStore store(folder());
    SessionDraftSavedRecord record{"r", QUuid::createUuid(), {}, false};
    store.saveInline(SessionDraftDiskEnvelope{"r", record.encode(), false}, kKey, false, std::nullopt, {});
    // Replaces the text but keeps the record already stored. The override flag then tells a reader
    // that the text is newer than that record.
    store.savePlainText("plain", kKey);
    EXPECT_EQ(store.plainText(kKey), "plain");
    store.saveRecovery("bytes", kKey, {});
    store.flushWrites();
    const SessionDraftDiskEnvelope onDisk = SessionDraftDiskEnvelope::decode(readAll(store.filePath(kKey)));
    EXPECT_TRUE(onDisk.plainTextOverridesReconciled);
    EXPECT_EQ(onDisk.reconciledData, record.encode());
    EXPECT_EQ(onDisk.plainText, "plain");
}

TEST_F(DiskStore, InlineWritesReturnBeforeTheFolderSyncWhichCoalescesAndReportsItsFailure)
{
    SessionDraftDiskStore store(folder());
    // Hold the first folder sync until released.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    // Atomic because the folder sync calls the hook on another thread than the one running this
    // test; the same holds for failWith.
    std::atomic<int> calls{0};
    std::atomic<int> failWith{0};
    store.setFolderSyncHookForTesting([&, released] {
        // Just the first sync signals and blocks; later ones pass straight through. The returned
        // number acts as an errno, with 0 for success.
        if (calls.fetch_add(1) == 0) {
            entered.set_value();
            released.wait();
        }
        return failWith.load();
    });
    EXPECT_TRUE(store.folderSynced().isFinished()) << "nothing written yet";

    store.saveInline(env("one"), kKey, false, std::nullopt, {});
    // The first sync must have begun before more is written, because a sync already under way
    // cannot vouch for later writes.
    entered.get_future().wait();
    // The file is in place although its folder sync has not run.
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(readAll(store.filePath(kKey))), env("one"));
    QFuture<QString> first = store.folderSynced();
    store.saveInline(env("two"), kKey, false, std::nullopt, {});
    store.saveInline(env("three"), "other|key|x", false, std::nullopt, {});
    QFuture<QString> later = store.folderSynced();
    // Gives a future that wrongly finishes early some time to do so.
    QTest::qWait(50);
    EXPECT_FALSE(first.isFinished());
    EXPECT_FALSE(later.isFinished());
    // The hook has been entered once, but the count rises when a sync completes.
    EXPECT_EQ(store.folderSyncCount(), 0u);

    release.set_value();
    first.waitForFinished();
    later.waitForFinished();
    EXPECT_EQ(first.result(), QString());
    EXPECT_EQ(later.result(), QString());
    store.flushWrites();
    // The second and third writes waited for one sync that started after them.
    EXPECT_EQ(store.folderSyncCount(), 2u);
    EXPECT_EQ(calls.load(), 2);
    EXPECT_TRUE(store.folderSynced().isFinished());

    // Writes of the writer thread sync the folder there.
    store.saveLater(env("queued"), kKey, false, {});
    store.flushWrites();
    // The count is unchanged because a sync made on the writer thread is not included in it.
    EXPECT_EQ(store.folderSyncCount(), 2u);
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(readAll(store.filePath(kKey))), env("queued"));

    // A failed folder sync is the answer of whoever waits for it.
    failWith = EIO;
    Log::Capture logs;
    store.saveInline(env("four"), kKey, false, std::nullopt, {});
    QFuture<QString> failed = store.folderSynced();
    failed.waitForFinished();
    // The future carries the error text; an empty string stands for success.
    EXPECT_FALSE(failed.result().isEmpty());
    EXPECT_TRUE(logs.contains("session draft folder sync failed: "));
    // Changed after the failed sync has finished; any earlier, that sync could have read 0 and
    // succeeded.
    failWith = 0;
    store.saveInline(env("five"), kKey, false, std::nullopt, {});
    QFuture<QString> again = store.folderSynced();
    again.waitForFinished();
    EXPECT_EQ(again.result(), QString()) << "the next write's sync is judged on its own";
}
