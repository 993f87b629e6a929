#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"

#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tolvane;

namespace {

/// Holds the store's worker inside one job until `open`, so that writes can
/// be queued behind it and raced against synchronous ones.
class Gate {
public:
    explicit Gate(InstantLoadStore& store)
    {
        auto opened = m_open.get_future().share();
        store.performLater([opened] { opened.wait(); });
    }
    ~Gate() { open(); }
    void open()
    {
        if (!m_opened) m_open.set_value();
        m_opened = true;
    }

private:
    std::promise<void> m_open;
    bool m_opened = false;
};

class InstantLoadStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        folder = QDir(m_tmp.path()).filePath(QStringLiteral("Tolvane/InstantLoad"));
        store = InstantLoadStore::create(folder);
    }
    QString text(const QString& key) const
    {
        const auto bytes = store->data(key);
        return bytes ? QString::fromUtf8(*bytes) : QStringLiteral("<none>");
    }

    QTemporaryDir m_tmp;
    QString folder;
    std::shared_ptr<InstantLoadStore> store;
};

TEST_F(InstantLoadStoreTest, FilesAreNamedByTheKeysDigestWithPrivateModes)
{
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is created before the first write";
    store->save("hello", QStringLiteral("session-list.all"));
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash("session-list.all", QCryptographicHash::Sha256).toHex()) + ".json";
    EXPECT_EQ(InstantLoadStore::fileName(QStringLiteral("session-list.all")), expected);
    const QFileInfo file(QDir(folder).filePath(expected));
    ASSERT_TRUE(file.exists());
    const auto groupAndOther = QFileDevice::Permissions(0x0077);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    EXPECT_EQ(file.permissions() & groupAndOther, QFileDevice::Permissions());
    EXPECT_EQ(file.permissions() & owner, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFileInfo(folder).permissions() & groupAndOther, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(folder).permissions() & owner, owner);
    EXPECT_EQ(text(QStringLiteral("session-list.all")), "hello");
    EXPECT_EQ(store->writeGeneration(), 1) << "the first write of a fresh store has number 1";
}

TEST_F(InstantLoadStoreTest, LaterRequestsWinWhateverReachesTheDiskLast)
{
    // A then B, both deferred: B.
    store->saveLater("A", "k1");
    store->saveLater("B", "k1");
    store->flushWrites();
    EXPECT_EQ(text("k1"), "B");

    // saveLater A, then a synchronous encode of B before the worker ran A.
    {
        Gate gate(*store);
        store->saveLater("\"A\"", "k2");
        store->encode(QStringLiteral("B"), "k2");
        EXPECT_EQ(text("k2"), "\"B\"");
    }
    store->flushWrites();
    EXPECT_EQ(text("k2"), "\"B\"") << "the older deferred write is refused";

    // A job queued before a synchronous save loses, although it writes later.
    {
        Gate gate(*store);
        store->performLater([s = store.get()] { s->save("job", "k3"); });
        store->save("sync", "k3");
    }
    store->flushWrites();
    EXPECT_EQ(text("k3"), "sync");
}

TEST_F(InstantLoadStoreTest, WritesOfOneJobShareItsNumber)
{
    const qint64 before = store->writeGeneration();
    std::atomic<bool> sawQueue = false;
    store->performLater([s = store.get(), &sawQueue] {
        s->save("first", "k");
        s->save("second", "k");
        s->performLater([s] { s->save("nested", "other"); });
        sawQueue = s->isOnWriteQueue();
    });
    store->flushWrites();
    store->flushWrites(); // the nested job was queued behind the first flush
    EXPECT_TRUE(sawQueue);
    EXPECT_EQ(text("k"), "second");
    EXPECT_EQ(text("other"), "nested");
    EXPECT_EQ(store->writeGeneration(), before + 1) << "only the outer job took a number";
}

TEST_F(InstantLoadStoreTest, FlushInsideAJobReturnsAtOnce)
{
    std::atomic<bool> done = false;
    store->performLater([s = store.get(), &done] {
        s->flushWrites();
        s->remove("x"); // acts inline, no deadlock either
        s->clearAll();
        done = true;
    });
    store->flushWrites();
    EXPECT_TRUE(done);
    EXPECT_TRUE(store->isSuspended());
}

TEST_F(InstantLoadStoreTest, ClearAllRefusesEveryWriteUntilResumed)
{
    store->save("x", "a");
    store->saveLater("y", "b");
    store->flushWrites();
    ASSERT_TRUE(store->hasValue("a"));
    {
        Gate gate(*store);
        store->saveLater("pending", "c"); // numbered before the clear, refused when it runs
        store->clearAll();
        store->save("sync", "d");
    }
    store->flushWrites();
    EXPECT_FALSE(QFileInfo::exists(folder));
    for (const char* key : {"a", "b", "c", "d"}) EXPECT_FALSE(store->hasValue(key)) << key;
    store->saveLater("later", "e");
    store->flushWrites();
    EXPECT_FALSE(store->hasValue("e"));

    store->resume();
    store->save("back", "a");
    EXPECT_EQ(text("a"), "back");
}

TEST_F(InstantLoadStoreTest, ClearAllForgetsNumbers)
{
    // A job numbered before a newer save of its key would lose; after a clear
    // and a resume its number is admitted again (the clear's own folder
    // removal runs after it, so the job looks at its write at once).
    std::promise<void> open;
    auto opened = open.get_future().share();
    QString seen;
    store->performLater([opened, s = store.get(), &seen] {
        opened.wait();
        s->save("old job", "k");
        const auto bytes = s->data("k");
        seen = bytes ? QString::fromUtf8(*bytes) : QStringLiteral("<none>");
    });
    store->save("newer", "k");
    store->clearAll();
    store->resume();
    open.set_value();
    store->flushWrites();
    EXPECT_EQ(seen, "old job");
    EXPECT_FALSE(store->hasValue("k")) << "then the queued clear removed the folder";
}

TEST_F(InstantLoadStoreTest, AdoptTheSameAccountKeepsEverything)
{
    store->save("acct-1", "account");
    store->save("copy", "conversation.index");
    store->adopt("acct-1");
    EXPECT_FALSE(store->isSuspended());
    store->flushWrites();
    EXPECT_EQ(text("conversation.index"), "copy");
    EXPECT_EQ(text("account"), "acct-1");

    // Suspended (as after a sign-out whose folder removal has not run yet):
    // the same account resumes without removing anything.
    {
        Gate gate(*store);
        store->clearAll();
        EXPECT_TRUE(store->isSuspended());
        store->adopt("acct-1");
        EXPECT_FALSE(store->isSuspended());
    }
    store->flushWrites();
    EXPECT_FALSE(store->isSuspended());
}

TEST_F(InstantLoadStoreTest, AdoptAnotherAccountWipesThenWritesTheMarker)
{
    store->save("acct-1", "account");
    store->save("old copy", "session-list.all");
    {
        Gate gate(*store);
        store->saveLater("pending", "queued-before");
        store->adopt("acct-2");
        EXPECT_TRUE(store->isSuspended());
        store->save("refused", "sync-between");
        store->saveLater("admitted", "queued-after");
    }
    store->flushWrites();
    EXPECT_FALSE(store->isSuspended());
    EXPECT_EQ(text("account"), "acct-2");
    EXPECT_FALSE(store->hasValue("session-list.all"));
    EXPECT_FALSE(store->hasValue("queued-before"));
    EXPECT_FALSE(store->hasValue("sync-between"));
    EXPECT_EQ(text("queued-after"), "admitted");
}

TEST_F(InstantLoadStoreTest, AdoptWithoutAReadableMarkerWritesIt)
{
    store->save("copy", "session-list.all");
    store->adopt("acct-1");
    store->flushWrites();
    EXPECT_EQ(text("account"), "acct-1");
    EXPECT_EQ(text("session-list.all"), "copy");

    // A marker that is not UTF-8 counts as missing: nothing is removed.
    store->save(QByteArray("\xff\xfe", 2), "account");
    store->clearAll();
    store->flushWrites();
    store->resume();
    store->save(QByteArray("\xff\xfe", 2), "account");
    store->save("copy", "session-list.all");
    store->adopt("acct-2");
    EXPECT_FALSE(store->isSuspended());
    store->flushWrites();
    EXPECT_EQ(text("account"), "acct-2");
    EXPECT_EQ(text("session-list.all"), "copy");
}

TEST_F(InstantLoadStoreTest, ACorruptCopyIsLoggedAndDropped)
{
    store->save("{not json", "conversation.index");
    store->save("[\"a\", 2]", "wrong-shape");
    Log::Capture log;
    EXPECT_EQ(store->decode<QStringList>("conversation.index"), std::nullopt);
    EXPECT_EQ(store->decode<QStringList>("wrong-shape"), std::nullopt);
    EXPECT_EQ(store->decode<QStringList>("missing"), std::nullopt);
    store->flushWrites();
    EXPECT_FALSE(store->hasValue("conversation.index"));
    EXPECT_FALSE(store->hasValue("wrong-shape"));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    for (const QString& line : lines) EXPECT_TRUE(line.startsWith("DROVANIX instant load copy unreadable, dropped: "));
}

// The clean-up of an unreadable copy removes that copy only: a save that lands
// between the failed read and the queued removal (now, on the worker, or from
// another thread) is kept, whichever way it was written.
TEST_F(InstantLoadStoreTest, DroppingAnUnreadableCopyNeverRemovesALaterSave)
{
    const struct {
        const char* name;
        std::function<void(InstantLoadStore&)> saveLater;
    } cases[] = {
        {"saved now", [](InstantLoadStore& s) { s.encode(QStringList{"later"}, "conversation.index"); }},
        {"saved from another thread",
         [](InstantLoadStore& s) {
             std::thread([&s] { s.save(R"(["later"])", "conversation.index"); }).join();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->save("{not json", "conversation.index");
        {
            Gate gate(*store); // the removal queues behind it
            Log::Capture log;
            EXPECT_EQ(store->decode<QStringList>("conversation.index"), std::nullopt);
            c.saveLater(*store);
            gate.open();
            store->flushWrites();
        }
        EXPECT_EQ(store->decode<QStringList>("conversation.index"), QStringList{"later"});
    }
    // Raced many times: a reader on the main thread and saves on the worker.
    for (int round = 0; round < 200; ++round) {
        store->save("{not json", "race");
        store->saveLater(QByteArray(R"(["r)") + QByteArray::number(round) + "\"]", "race");
        Log::Capture log;
        (void)store->decode<QStringList>("race");
        store->flushWrites();
        ASSERT_EQ(store->decode<QStringList>("race"), QStringList{QStringLiteral("r%1").arg(round)}) << round;
    }
    // The unreadable copy itself is still removed.
    store->save("{not json", "conversation.index");
    Log::Capture log;
    EXPECT_EQ(store->decode<QStringList>("conversation.index"), std::nullopt);
    store->flushWrites();
    EXPECT_FALSE(store->hasValue("conversation.index"));
}

TEST_F(InstantLoadStoreTest, DecodeAsyncWorksOffTheMainThreadAndResumesOnIt)
{
    store->encode(QStringList{"a", "b"}, "list");
    QThread* resumedOn = nullptr;
    auto read = [](std::shared_ptr<InstantLoadStore> s, QThread** where) -> QCoro::Task<std::optional<QStringList>> {
        auto value = co_await s->decodeAsync<QStringList>(QStringLiteral("list"));
        *where = QThread::currentThread();
        co_return value;
    };
    const auto value = test::runTask(read(store, &resumedOn));
    EXPECT_EQ(value, (QStringList{"a", "b"}));
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
}

TEST_F(InstantLoadStoreTest, WithoutAFolderNothingIsKept)
{
    const auto none = InstantLoadStore::create(QString());
    EXPECT_FALSE(none->keepsCopies());
    none->save("x", "k");
    none->saveLater("y", "k");
    none->flushWrites();
    EXPECT_FALSE(none->hasValue("k"));
    EXPECT_EQ(none->data("k"), std::nullopt);
    const auto fallback = InstantLoadStore::defaultDirectory();
    if (fallback) {
        EXPECT_TRUE(fallback->endsWith("/InstantLoad"));
        EXPECT_FALSE(fallback->startsWith(QDir::tempPath() + "/Tolvane"));
    }
}

TEST_F(InstantLoadStoreTest, JobsOfAStoreThatIsGoneDoNothing)
{
    std::promise<void> open;
    auto opened = open.get_future().share();
    std::weak_ptr<InstantLoadStore> weak = store;
    store->performLater([opened] { opened.wait(); });
    store->saveLater("late", "k");
    // The worker holds the store while a job runs: drop the test's owner
    // first, then let the waiting job end, so the worker lets go of the last
    // owner before it reaches the queued save, which then finds no store.
    std::thread dropper([s = std::move(store), &open]() mutable {
        s.reset();
        open.set_value();
    });
    dropper.join();
    EXPECT_TRUE(test::waitUntil([&] { return weak.expired(); }));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
