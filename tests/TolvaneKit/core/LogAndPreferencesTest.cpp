/*
 * Checks that failure lines reach the log captures with their prefix, and that preferences survive
 * a write, a sync and a fresh read with their keys and types intact. Two of the tests point the
 * user folder, which is shared by the whole process, at a temporary directory, so they must put
 * the earlier folder back before they end. File permissions and the moment of writing are judged
 * from the file on disk, not from what the object reports.
 */
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <sys/stat.h>

using namespace tolvane;

TEST(Log, FailureLinesCarryThePrefixAndAreCaptured)
{
    Log::Capture outer;
    {
        // Captures nest without stealing from each other: the line logged here lands in both, so
        // the outer one ends with two lines while the inner one holds just the first.
        Log::Capture inner;
        Log::failure("kill session failed: boom");
        EXPECT_EQ(inner.lines(), QStringList{"DROVANIX kill session failed: boom"});
    }
    Log::failure("second");
    EXPECT_EQ(outer.lines().size(), 2);
    EXPECT_TRUE(outer.contains("DROVANIX second"));
}

TEST(Preferences, KeepsDottedKeysAndTypes)
{
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/p.ini", QSettings::IniFormat);
    Preferences prefs(&settings);
    prefs.setValue("account.signedOut", true);
    prefs.setValue("server_base_url", "http://127.0.0.1:1");
    prefs.setValue("rail.pinned.manual", QStringList{"a", "b"});
    prefs.sync();
    QSettings reread(dir.path() + "/p.ini", QSettings::IniFormat);
    Preferences again(&reread);
    EXPECT_TRUE(again.boolean("account.signedOut", false));
    EXPECT_EQ(again.string("server_base_url"), QString("http://127.0.0.1:1"));
    EXPECT_EQ(again.stringList("rail.pinned.manual"), (QStringList{"a", "b"}));
    // A missing key reads as an empty result for a string, while the integer read gives back the
    // fallback passed to it.
    EXPECT_FALSE(again.string("absent"));
    EXPECT_EQ(again.integer("absent", 9), 9);
    // QSettings splits groups at a slash, so dotted keys must stay flat. A group here would mean
    // that a key such as "rail.pinned.manual" had been broken up.
    EXPECT_TRUE(reread.childGroups().isEmpty());
}

// The settings file holds the device id; QSettings wrote it 0644 in a 0755
// folder. The application's own settings are 0600 in a 0700 folder.
TEST(Preferences, TheSettingsFileIsPrivate)
{
    // The settings file sits one folder below the root, so the path is stripped twice:
    // root/organisation/file becomes root/organisation, then root.
    const QString previousRoot = QFileInfo(QFileInfo(QSettings().fileName()).absolutePath()).absolutePath();
    QTemporaryDir root;
    Preferences::setUserFolder(root.path() + "/config");
    QString file;
    {
        Preferences prefs;
        file = prefs.settings()->fileName();
        prefs.setValue("device.id", "d-1");
        prefs.sync();
    }
    // Restored ahead of the ASSERT lines, which return from the test on failure and would leave
    // later tests writing into a deleted directory.
    Preferences::setUserFolder(previousRoot);
    ASSERT_TRUE(file.startsWith(root.path())) << file.toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The owner's read and write bits are part of the mask, so the equality fails both when an
    // outsider has access and when the owner lacks it.
    EXPECT_EQ(QFileInfo(file).permissions() & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Climbs from the file's folder towards the temporary root and stops there, since the root's
    // own path does not begin with itself plus a slash.
    for (QString folder = QFileInfo(file).absolutePath(); folder.startsWith(root.path() + "/");
         folder = QFileInfo(folder).absolutePath())
        EXPECT_FALSE(QFileInfo(folder).permissions() & others) << folder.toStdString();
    QSettings reread(file, QSettings::NativeFormat);
    EXPECT_EQ(reread.value("device.id").toString(), "d-1");
}

namespace {

ino_t preferencesTestInode(const QString& file)
{
    struct stat st {};
    // Zero stands for a failed stat, which is why the caller first asserts that the starting inode
    // is not zero.
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// QSettings rewrites the whole file and flushes it to disk whenever a changed
// object syncs. The main thread's writes of one event-loop turn reach the disk
// once, at the end of the turn, and are seen at once by every reader in the
// process; a worker thread's write still lands when its object goes.
TEST(Preferences, TheWritesOfOneTurnReachTheDiskOnceAtItsEnd)
{
    const QString previousRoot = QFileInfo(QFileInfo(QSettings().fileName()).absolutePath()).absolutePath();
    QTemporaryDir root;
    Preferences::setUserFolder(root.path() + "/config");
    QString file;
    {
        Preferences first;
        file = first.settings()->fileName();
        first.setValue("start", 1);
        first.sync();
    }
    // A sync replaces the file by a newly written one, so a changed inode shows a rewrite and an
    // equal one shows that the disk was left alone.
    const ino_t before = preferencesTestInode(file);
    ASSERT_NE(before, 0u);
    for (int i = 0; i < 10; ++i) {
        Preferences prefs;
        prefs.setValue(QStringLiteral("turn.%1").arg(i), i);
    }
    EXPECT_EQ(preferencesTestInode(file), before) << "a write per object rewrote the file";
    // A fresh object already sees the last of the ten values, although the file has not been
    // touched yet.
    EXPECT_EQ(Preferences().integer("turn.9", -1), 9);

    QCoreApplication::processEvents();
    EXPECT_NE(preferencesTestInode(file), before);
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_TRUE(text.contains("turn.0=0")) << text.toStdString();
    EXPECT_TRUE(text.contains("turn.9=9")) << text.toStdString();
    raw.close();

    const ino_t afterTurn = preferencesTestInode(file);
    QThread* const worker = QThread::create([] {
        Preferences prefs;
        prefs.setValue("worker", 7);
    });
    worker->start();
    // Blocks the main thread without running its event loop, so a new inode afterwards can only
    // come from the worker's own write.
    worker->wait();
    delete worker;
    EXPECT_NE(preferencesTestInode(file), afterTurn) << "the worker's write waited for a turn it has no loop for";
    Preferences::setUserFolder(previousRoot);
}
