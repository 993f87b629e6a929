#include "TolvaneKit/core/AtomicFileWriter.h"
#include "TolvaneKit/core/FileNames.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(AtomicFileWriter, WritesWithPrivatePermissions)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Tolvane/SessionDrafts/" + FileNames::jsonFileName("mac|claude|s1");
    AtomicFileWriter writer;
    EXPECT_TRUE(writer.write(path, "{\"a\":1}").result().ok());
    EXPECT_EQ(readAll(path), "{\"a\":1}");
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto folder = QFileInfo(QFileInfo(path).absolutePath()).permissions();
    EXPECT_FALSE(folder & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
}

TEST(AtomicFileWriter, AnOlderWriteNeverReplacesANewerOne)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/f.json";
    AtomicFileWriter writer;
    const quint64 older = writer.nextOrder(path);
    const quint64 newer = writer.nextOrder(path);
    EXPECT_EQ(writer.write(path, "new", newer).result().outcome, WriteOutcome::Written);
    EXPECT_EQ(writer.write(path, "old", older).result().outcome, WriteOutcome::SkippedAsStale);
    EXPECT_EQ(readAll(path), "new");
    // Many queued writes land in submission order.
    for (int i = 0; i < 50; ++i) writer.write(path, QByteArray::number(i));
    writer.flush();
    EXPECT_EQ(readAll(path), "49");
}

TEST(AtomicFileWriter, WaitingOnTheLatestWriteStillLeavesItLast)
{
    // Waiting on a queued write may run it on the waiting thread while the
    // worker is still busy with an earlier one; the earlier one must not land
    // after it.
    QTemporaryDir dir;
    const QString path = dir.path() + "/f.json";
    AtomicFileWriter writer;
    const QByteArray padding(64 * 1024, 'x');
    for (int round = 0; round < 150; ++round) {
        for (int i = 0; i < 3; ++i) writer.write(path, QByteArray::number(round * 10 + i) + padding);
        const QByteArray last = QByteArray::number(round * 10 + 3) + padding;
        writer.write(path, last).waitForFinished();
        ASSERT_EQ(readAll(path).left(8), last.left(8)) << "round " << round << ", right after the wait";
        writer.flush();
        ASSERT_EQ(readAll(path).left(8), last.left(8)) << "round " << round << ", after the queue drained";
    }
}

TEST(AtomicFileWriter, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString blocker = dir.path() + "/file";
    ASSERT_TRUE(AtomicFileWriter::writeNow(blocker, "x").ok());
    // A folder cannot be made under a plain file.
    const WriteResult r = AtomicFileWriter::writeNow(blocker + "/sub/f.json", "y");
    EXPECT_EQ(r.outcome, WriteOutcome::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readAll(blocker), "x");
}

TEST(FileNames, AreTheHexDigestOfTheKey)
{
    EXPECT_EQ(FileNames::jsonFileName(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855.json");
    EXPECT_EQ(FileNames::jsonFileName("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.json");
}

// Only the file's own folder used to be made 0700: the folders created above it
// kept the umask's 0755. Every folder the writer creates is 0700; folders that
// already existed keep their permissions.
TEST(AtomicFileWriter, EveryFolderItCreatesIsPrivate)
{
    QTemporaryDir dir;
    const QFileDevice::Permissions before = QFileInfo(dir.path()).permissions();
    const QString top = dir.path() + "/Tolvane";
    const QString path = top + "/Conversations/mac/claude/s1.json";
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.write(path, "{}").result().ok());
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& folder : {top, top + "/Conversations", top + "/Conversations/mac", top + "/Conversations/mac/claude"}) {
        const QFileDevice::Permissions p = QFileInfo(folder).permissions();
        EXPECT_EQ(p & owner, owner) << folder.toStdString();
        EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteOther | QFileDevice::ExeOther))
            << folder.toStdString() << " is 0" << std::oct << int(p & 0777);
    }
    EXPECT_EQ(QFileInfo(dir.path()).permissions(), before); // an existing folder is left alone
}
