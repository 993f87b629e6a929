// The catalogue's cache file: an accepted refresh writes it, the next store
// starts from it, and a file that does not decode (truncated, a newer schema,
// no profiles) falls back to the built-in copy without failing.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

// Starts from the built-in catalogue, so the result is complete and differs only in the two fields
// replaced here. Tests can then tell by the revision whether a catalogue came from the file.
QByteArray catalogueCacheBytes(const QString& revision, int schema = 1)
{
    QJsonObject o = HarnessCatalogStore::bundled().toJson();
    o.insert(QStringLiteral("revision"), revision);
    o.insert(QStringLiteral("schemaVersion"), schema);
    return json::toBytes(o);
}

// Opening for writing empties the file first, so each call replaces what the last one left. The
// data is flushed when f goes out of scope, before the caller opens a store on it. The folder must
// already exist.
void catalogueCacheWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(HarnessCatalogCache, ARefreshWritesTheFileTheNextStoreStartsFrom)
{
    QTemporaryDir dir;
    // The "caches" folder is not there in a fresh temporary directory, so the refresh has to
    // create it before it can write.
    const QString path = dir.filePath(QStringLiteral("caches/tolvane-harness-catalog.json"));
    HarnessCatalogStore first{std::optional<QString>(path)};
    EXPECT_EQ(first.catalog(), HarnessCatalogStore::bundled()) << "no file yet: the built-in copy";
    const QByteArray answer = catalogueCacheBytes(QStringLiteral("server-7"));
    QString askedWith;
    // The lambda is a coroutine that reads its captures while it runs. The closure lives until the
    // end of this statement, so the task has to finish within it.
    test::runTask(first.refresh([answer, &askedWith](QString tag) -> QCoro::Task<HarnessCatalogStore::FetchAnswer> {
        askedWith = tag;
        co_return HarnessCatalogStore::FetchAnswer{200, answer};
    }));
    // With no file to start from, the request carries the tag of the built-in revision.
    EXPECT_EQ(askedWith, HarnessCatalogStore::entityTag(HarnessCatalogStore::bundled().revision));
    EXPECT_EQ(first.catalog().revision, "server-7");
    ASSERT_TRUE(QFile::exists(path));
    // Only the group and other read bits are looked at, and both must be off: the file is not
    // readable by other users.
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    HarnessCatalogStore second{std::optional<QString>(path)};
    EXPECT_EQ(second.catalog().revision, "server-7");
    // A 304 and a refused answer leave the file alone.
    test::runTask(second.refresh([](QString) -> QCoro::Task<HarnessCatalogStore::FetchAnswer> { co_return HarnessCatalogStore::FetchAnswer{304, {}}; }));
    EXPECT_THROW(second.accept(catalogueCacheBytes(QStringLiteral("server-8"), 2)), HarnessCatalogError);
    // A third store reads the file afresh, so "server-7" here shows that the refused "server-8"
    // never reached the disk.
    EXPECT_EQ(HarnessCatalogStore(std::optional<QString>(path)).catalog().revision, "server-7");
}

TEST(HarnessCatalogCache, AFileThatDoesNotDecodeFallsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tolvane-harness-catalog.json"));
    const QByteArray whole = catalogueCacheBytes(QStringLiteral("server-7"));
    // Everything but the profile list stays as in a readable file, so the empty list alone has to
    // cause the fallback.
    QJsonObject empty = json::parse(whole).toObject();
    empty.insert(QStringLiteral("harnesses"), QJsonArray());
    const QList<QPair<const char*, QByteArray>> cases{{"truncated", whole.left(whole.size() / 2)},
                                                      {"schema 2", catalogueCacheBytes(QStringLiteral("server-7"), 2)},
                                                      {"no profiles", json::toBytes(empty)},
                                                      {"not JSON", "\x00\x01garbage"}};
    for (const auto& [what, bytes] : cases) {
        catalogueCacheWrite(path, bytes);
        // The file is read when a store is constructed, so each case needs a new one. The whole
        // catalogue is compared, which would also show a partly applied file.
        EXPECT_EQ(HarnessCatalogStore(std::optional<QString>(path)).catalog(), HarnessCatalogStore::bundled()) << what;
    }
    // The revision "old" can only come from the file. With the cases above, schemas 0 and 1 are
    // read and 2 is refused.
    catalogueCacheWrite(path, catalogueCacheBytes(QStringLiteral("old"), 0));
    EXPECT_EQ(HarnessCatalogStore(std::optional<QString>(path)).catalog().revision, "old") << "schema 0 is read as it is";
}
