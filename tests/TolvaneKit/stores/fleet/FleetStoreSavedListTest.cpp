// The fleet store's saved list ("session-list.all"): painted before any
// request, its tag sent with the search, a broken copy painting nothing and
// rewritten by the next pass, saves spaced 30 s unless the tag changed, and
// the 2 s mark on changed rows.
#include "tests/TolvaneKit/stores/fleet/FleetStoreFixture.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

// Gives a test its own saved-list device in a fresh directory. A list has to be saved before
// makeSavingStore(), because the store reads it while it is being made; onDisk() then shows what a
// pass left behind.
class FleetStoreSavedListTest : public test::FleetStoreFixture {
protected:
    void SetUp() override
    {
        FleetStoreFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        device = InstantLoadStore::create(dir.path());
    }
    void makeSavingStore()
    {
        FleetStore::Parts p = parts();
        p.instantLoad = device;
        makeStore(std::move(p));
    }
    static FleetSearchSession savedRow(const QString& id)
    {
        return FleetSearchSession::fromJson(row(id), {});
    }
    static SessionOrganizationEntry savedEntry(const QString& id, bool pinned)
    {
        return SessionOrganizationEntry::fromJson(
            QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", id}, {"kind", "agent"}, {"pinned", pinned}}, {});
    }
    std::optional<SessionListSnapshot> onDisk()
    {
        // Pending writes are flushed first; otherwise the load could miss the save a pass has just
        // asked for.
        device->flushWrites();
        return SessionListCache::load("all", *device);
    }

    QTemporaryDir dir;
    std::shared_ptr<InstantLoadStore> device;
};

TEST_F(FleetStoreSavedListTest, WithoutASavedListStoreNothingIsPaintedOrSaved)
{
    // A readable list with a tag waits on the device, so the checks below fail if a store made
    // without that device finds it some other way.
    SessionListCache::save(SessionListSnapshot(clock.now(), {savedRow("x")}, {}, QString("\"t\"")), "all", *device);
    Log::Capture log;
    makeStore();
    EXPECT_TRUE(store->searchSessions().isEmpty());
    EXPECT_FALSE(store->savedListPaintedAt());
    EXPECT_FALSE(log.contains("instant load: "));
    pass();
    EXPECT_FALSE(store->listSavedAt()) << "no list is handed to a writer";
    EXPECT_FALSE(server().requestsTo(searchPath).first().hasHeader("if-none-match"));
}

TEST_F(FleetStoreSavedListTest, TheSavedListIsPaintedAtOnceAndItsTagAsked)
{
    // Two entries of one session: the later one wins.
    SessionListCache::save(SessionListSnapshot(clock.now().addSecs(-60), {savedRow("x"), savedRow("y")},
                                               {savedEntry("x", false), savedEntry("x", true)}, QString("\"t1\"")),
                           "all", *device);
    Log::Capture log;
    // A 304 carries no rows, so the two rows counted after the pass can have come from the saved
    // list alone.
    server().script("GET", searchPath, homesim::SimResponse::empty(304));
    makeSavingStore();
    ASSERT_EQ(store->searchSessions().size(), 2);
    // The paint time is the clock's present time, not the snapshot's own stamp of 60 s earlier.
    EXPECT_EQ(store->savedListPaintedAt(), clock.now());
    EXPECT_TRUE(log.contains("DROVANIX instant load: 2 saved rows installed 0 ms after the store was made")) << log.lines().join("\n").toStdString();
    // Both entries have the key workstation|claude|x, so they collapse into one. Had the unpinned
    // first entry won, the pinned order would be empty.
    ASSERT_EQ(store->organizationEntries().size(), 1);
    EXPECT_TRUE(store->organizationEntries().first().pinned.value_or(false));
    EXPECT_EQ(store->pinnedSessionOrder(), (QStringList{"workstation|claude|x"}));
    EXPECT_EQ(store->listETag(), QString("\"t1\""));
    EXPECT_EQ(server().hitCount(searchPath), 0) << "painted before any request";

    pass();
    EXPECT_EQ(server().requestsTo(searchPath).first().header("if-none-match"), "\"t1\"");
    EXPECT_EQ(store->searchSessions().size(), 2) << "304 keeps the painted rows";
}

TEST_F(FleetStoreSavedListTest, ATruncatedSavedListPaintsNothingAndIsRewrittenByTheNextPass)
{
    SessionListCache::save(SessionListSnapshot(clock.now(), {savedRow("x")}, {}, std::nullopt), "all", *device);
    const QString path = device->path(SessionListCache::key("all"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // Half a file still exists and opens, so the store meets damaged content, not a missing list.
    ASSERT_TRUE(file.resize(whole.size() / 2));
    file.close();

    makeSavingStore();
    EXPECT_TRUE(store->searchSessions().isEmpty());
    EXPECT_FALSE(store->savedListPaintedAt());
    // Neither the id nor the tag occurs in the saved copy, so finding both on disk proves that the
    // pass wrote them.
    answerSearch(QJsonArray{row("fresh")}, "\"n1\"");
    pass();
    const std::optional<SessionListSnapshot> saved = onDisk();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->sessions.size(), 1);
    EXPECT_EQ(saved->sessions.first().sessionID, "fresh");
    EXPECT_EQ(saved->etag, QString("\"n1\""));
}

TEST_F(FleetStoreSavedListTest, SavesAreThirtySecondsApartUnlessTheTagChanged)
{
    makeSavingStore();
    answerSearch(QJsonArray{row("a")}, "\"e1\"");
    pass();
    const QDateTime first = clock.now();
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(store->listSavedAt(), first);

    // advanceMs counts from the previous step. The tag change saves at 10 s and restarts the wait:
    // 29,900 ms later is too early, and 100 ms more makes exactly 30,000, which saves.
    struct Step {
        const char* name;
        qint64 advanceMs;
        QByteArray etag;
        bool writes;
    };
    const QList<Step> steps{
        {"10 s later, same tag", 10'000, "\"e1\"", false},
        {"same moment, new tag", 0, "\"e2\"", true},
        {"29.9 s after that save", 29'900, "\"e2\"", false},
        {"30.0 s after it", 100, "\"e2\"", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Read before the clock moves: in the two steps without a write, a stray save would carry
        // the new time and differ from it.
        const std::optional<QDateTime> before = store->listSavedAt();
        advance(step.advanceMs);
        answerSearch(QJsonArray{row("a")}, step.etag);
        pass();
        EXPECT_EQ(store->listSavedAt(), step.writes ? std::optional<QDateTime>(clock.now()) : before);
        const std::optional<SessionListSnapshot> saved = onDisk();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->etag, QString::fromLatin1(step.etag));
    }

    // An empty list is never written over the saved one.
    advance(60'000);
    // 60 s have gone by and the tag is new, so either reason would allow a save; the empty answer
    // alone holds it back.
    answerSearch(QJsonArray{}, "\"e3\"");
    pass();
    EXPECT_EQ(onDisk()->sessions.size(), 1);
}

TEST_F(FleetStoreSavedListTest, ChangedRowsAreMarkedForTwoSecondsEach)
{
    makeStore();
    pass();
    EXPECT_TRUE(store->recentlyChangedRows().isEmpty()) << "a first load marks nothing";

    answerSearch(QJsonArray{row("a"), row("b")});
    pass();
    EXPECT_EQ(store->recentlyChangedRows(), (QSet<QString>{"workstation|claude|b"}));
    // The mark on b is due to end at 2 s. At 1 s the set becomes {c}, due at 3 s, so the end of
    // b's wait finds another set and leaves it; 999 ms later c is still marked, and 1 ms after
    // that it is gone.
    advance(1'000);
    answerSearch(QJsonArray{row("a"), row("b"), row("c")});
    pass();
    EXPECT_EQ(store->recentlyChangedRows(), (QSet<QString>{"workstation|claude|c"}));
    advance(1'000);
    EXPECT_EQ(store->recentlyChangedRows(), (QSet<QString>{"workstation|claude|c"})) << "the earlier wait leaves a newer set";
    advance(999);
    EXPECT_FALSE(store->recentlyChangedRows().isEmpty());
    advance(1);
    EXPECT_TRUE(store->recentlyChangedRows().isEmpty());

    // The same set marked again: the first wait clears it at its own 2 s.
    answerSearch(QJsonArray{row("a"), row("b"), row("c", "Renamed")});
    pass();
    advance(1'000);
    answerSearch(QJsonArray{row("a"), row("b"), row("c", "Renamed again")});
    pass();
    EXPECT_EQ(store->recentlyChangedRows(), (QSet<QString>{"workstation|claude|c"}));
    // The second mark is 1 s old here, but its set equals the first one, so the first wait takes
    // it for its own and clears it.
    advance(1'000);
    EXPECT_TRUE(store->recentlyChangedRows().isEmpty());
}

} // namespace
