// The on-disk record of unfinished hand-offs: one private file per server,
// read afresh for every operation, never repaired when damaged.
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffOperationStore.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

// Both ids are lower-case UUIDs with letters in them, so upper-casing one gives a different string
// of the same value.
const QString kID1 = QStringLiteral("0f8b6a52-3c1d-4e2f-9a7b-1c2d3e4f5a6b");
const QString kID2 = QStringLiteral("8a7b6c5d-4e3f-4a1b-9c8d-7e6f5a4b3c2d");

// Each test gets its own temporary folder and builds store objects on demand, so state passes
// between those objects only through the file on disk.
class SessionHandoffOperationStoreTest : public ::testing::Test {
protected:
    // Two levels below the temporary folder. Neither exists at the start, so a first save has to
    // create both.
    QString folder() const { return dir.path() + QStringLiteral("/Tolvane/HandoffOperations"); }
    SessionHandoffOperationStore store(const char* url = "https://home.example.org") const
    {
        return SessionHandoffOperationStore(QUrl(QString::fromLatin1(url)), folder());
    }
    // A missing or unreadable file gives empty bytes. That cannot pass for an expected value,
    // since neither "{}" nor a damaged sample is empty.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Parent folders are made first because opening a file does not create them. WriteOnly
    // truncates, so a later call replaces the earlier bytes. A failed ASSERT leaves only this
    // helper, not the test that called it.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(SessionHandoffOperationStoreTest, FileIsNamedBySha256OfTheServersIdentity)
{
    const SessionHandoffOperationStore s = store();
    const QByteArray digest = QCryptographicHash::hash("https://home.example.org", QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(s.file(), folder() + "/" + QString::fromLatin1(digest) + ".json");
    // SHA-256 yields 32 bytes, which is 64 hex digits; ".json" adds 5, so the name has 69
    // characters.
    EXPECT_EQ(QFileInfo(s.file()).fileName().size(), 64 + 5);
    EXPECT_NE(store("https://other.example.org").file(), s.file());
}

TEST_F(SessionHandoffOperationStoreTest, FirstSaveCreatesAPrivateFolderAndFile)
{
    const SessionHandoffOperationStore s = store();
    EXPECT_EQ(s.operation("server|claude|s1"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(folder())) << "reading creates nothing";

    // The key names claude and the target is codex, so mixing the two up would fail the JSON
    // comparison below.
    s.save(SessionHandoffOperation{kID1, CLIKind("codex")}, "server|claude|s1");
    // The folder and the one it made above it ("Tolvane") are owner-only.
    for (const QString& made : {folder(), QFileInfo(folder()).absolutePath()})
        EXPECT_EQ(QFileInfo(made).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                              QFileDevice::WriteUser | QFileDevice::ExeUser)
            << made.toStdString();
    // The mask keeps the read, write and execute bits of owner, user, group and other. Qt reports
    // the current user's rights beside the owner's, so mode 0600 reads as 0x6600, and a single
    // group or other bit breaks the equality.
    EXPECT_EQ(QFileInfo(s.file()).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(s.operation("server|claude|s1"), (SessionHandoffOperation{kID1, CLIKind("codex")}));
    EXPECT_EQ(QJsonDocument::fromJson(read(s.file())).object(),
              (QJsonObject{{"server|claude|s1", QJsonObject{{"requestID", kID1}, {"target", "codex"}}}}));
}

TEST_F(SessionHandoffOperationStoreTest, SavingOneKeyKeepsTheOthersAndRemovingTheLastLeavesAnEmptyObject)
{
    const SessionHandoffOperationStore s = store();
    s.save(SessionHandoffOperation{kID1, CLIKind("codex")}, "a|claude|1");
    // A second store object on the same file sees the change.
    store().save(SessionHandoffOperation{kID2.toUpper(), CLIKind("gemini")}, "a|claude|2");
    // This object was built before the other one saved, so both keys are found only if reads go
    // back to the file and the second save merged its key.
    EXPECT_EQ(s.operation("a|claude|1")->requestID, kID1);
    EXPECT_EQ(s.operation("a|claude|2")->requestID, kID2.toUpper()) << "kept as written";
    // Saving nullopt removes the key. After the second removal the file remains and holds exactly
    // the two bytes {}.
    s.save(std::nullopt, "a|claude|1");
    s.save(std::nullopt, "a|claude|2");
    EXPECT_EQ(read(s.file()), "{}");
    EXPECT_EQ(store("https://other.example.org").operation("a|claude|1"), std::nullopt);
}

TEST_F(SessionHandoffOperationStoreTest, ADamagedFileFailsEveryOperationAndStaysAsItIs)
{
    const SessionHandoffOperationStore s = store();
    // The first two samples parse as JSON but hold an entry with a bad or absent requestID, the
    // third has the wrong top-level type, and the fourth is cut short.
    const QByteArray damaged[] = {
        R"({"a|claude|1": {"requestID": "not-a-uuid", "target": "codex"}})",
        R"({"a|claude|1": {"target": "codex"}})",
        R"([1, 2])",
        R"({"a|claude|1": )",
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        write(s.file(), bytes);
        EXPECT_THROW(s.operation("a|claude|1"), SessionHandoffStoreError);
        // The new entry is valid and has another key, yet the save must throw: writing it would
        // replace the damaged bytes that the next check expects unchanged.
        EXPECT_THROW(s.save(SessionHandoffOperation{kID1, CLIKind("codex")}, "b|claude|2"), SessionHandoffStoreError);
        EXPECT_EQ(read(s.file()), bytes);
    }
}

TEST_F(SessionHandoffOperationStoreTest, AFileUnderAnOlderSpellingOfTheDefaultOriginIsUsed)
{
    const QUrl server = EndpointContract::newAppOrigin();
    const QStringList identities = EndpointContract::handoffStorageIdentities(server);
    // Stops the test before at(3) below could index past the end.
    ASSERT_GE(identities.size(), 4);
    const SessionHandoffOperationStore fresh(server, folder());
    EXPECT_EQ(QFileInfo(fresh.file()).fileName(),
              SessionHandoffOperationStore::fileName(EndpointContract::handoffStorageIdentity(server)));

    const QString older = folder() + "/" + SessionHandoffOperationStore::fileName(identities.at(3));
    // The pieces join into one entry with kID1 as its requestID. The file is in place before the
    // next store is built, whereas the store above found an empty location and took the current
    // identity's name.
    write(older, QByteArray(R"({"a|claude|1": {"requestID": ")") + kID1.toUtf8() + R"(", "target": "codex"}})");
    const SessionHandoffOperationStore found(server, folder());
    EXPECT_EQ(found.file(), older);
    EXPECT_EQ(found.operation("a|claude|1")->requestID, kID1);
}

} // namespace
