/*
 * Checks how saved copies of conversations are keyed, cut to size, stored, indexed and read back.
 * The key and cut tests work on made-up values alone; the others go through a real
 * InstantLoadStore in a temporary folder. There a save puts a snapshot under the session's key and
 * moves that key to the front of one shared index, whose last place decides which copy is deleted
 * next. Deferred writes and removals run on the store's worker, so flushWrites comes before a look
 * at what they left behind.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/instantload/ConversationCache.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"

#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The number is padded to four digits, so event 1 is ev-0001 and ids up to 9999 encode to the same
// length. Equal arguments give equal events, which lets a test rebuild the list it expects.
SessionConversationEvent event(int n, qsizetype contentSize = 8)
{
    SessionConversationEvent e;
    e.eventID = QStringLiteral("ev-%1").arg(n, 4, 10, QLatin1Char('0'));
    e.type = QStringLiteral("user.message");
    e.source = QStringLiteral("user");
    e.content = QString(contentSize, QLatin1Char('x'));
    return e;
}

/// An event whose compact JSON is exactly `bytes` long.
SessionConversationEvent eventOfSize(int n, qsizetype bytes)
{
    SessionConversationEvent e = event(n, 0);
    // Measures the encoding with empty content and fills the rest with x, which takes one byte and
    // needs no escape. `bytes` must not be smaller than this base.
    const qsizetype base = json::toBytes(e.toJson()).size();
    e.content = QString(bytes - base, QLatin1Char('x'));
    return e;
}

QList<SessionConversationEvent> events(int count, int from = 0)
{
    QList<SessionConversationEvent> out;
    for (int i = 0; i < count; ++i) out.append(event(from + i));
    return out;
}

// With the default id, two targets can differ in the machine alone, so a key that left the machine
// out would make them collide.
SessionConversationTarget target(const QString& machine, const QString& id = QStringLiteral("s1"))
{
    return {machine, QStringLiteral("claude"), id};
}

class ConversationCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        store = InstantLoadStore::create(QDir(tmp.path()).filePath("InstantLoad"));
    }
    QStringList index() { return store->decode<QStringList>(ConversationCache::indexKey).value_or(QStringList{"<none>"}); }

    QTemporaryDir tmp;
    std::shared_ptr<InstantLoadStore> store;
};

TEST(ConversationCacheKey, PartsAreEscapedSoNoTwoSessionsShareAKey)
{
    EXPECT_EQ(ConversationCache::key({"mac", "claude", "s1"}), QStringLiteral("conversation.[\"mac\",\"claude\",\"s1\"]"));
    // Unescaped, both of these would read conversation.["a","b","c","d"].
    const SessionConversationTarget a{"a\",\"b", "c", "d"};
    const SessionConversationTarget b{"a", "b\",\"c", "d"};
    EXPECT_NE(ConversationCache::key(a), ConversationCache::key(b));
    EXPECT_EQ(ConversationCache::key({"m", "c", "say \"hi\""}), QStringLiteral("conversation.[\"m\",\"c\",\"say \\\"hi\\\"\"]"));
    EXPECT_NE(ConversationCache::key(target("m1")), ConversationCache::key(target("m2")));
}

TEST(ConversationCacheBuild, CutsToTheNewest300AndToTheByteLimit)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 301 events: the newest 300; the cut overrides what was given.
    auto s = ConversationCache::build(events(301), "cur", "given", false, now);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->events.size(), 300);
    EXPECT_EQ(s->events.first().eventID, "ev-0001");
    EXPECT_TRUE(s->serverOlder);
    EXPECT_EQ(s->olderBefore, "ev-0001");
    EXPECT_EQ(s->cursor, "cur");

    // 300 events encoding to 3,000,001 bytes: 300 x 1,500,000 / size x 0.95 = 142.
    QList<SessionConversationEvent> big;
    // 300 x 9,999 bytes make 2,999,700; 299 commas and two brackets bring the array to 3,000,001.
    // The size is asserted first because the expected cut depends on it.
    for (int i = 0; i < 300; ++i) big.append(eventOfSize(i, 9'999));
    QJsonArray list;
    for (const auto& e : big) list.append(e.toJson());
    ASSERT_EQ(json::toBytes(list).size(), 3'000'001);
    s = ConversationCache::build(big, std::nullopt, std::nullopt, false, now);
    ASSERT_TRUE(s);
    // The share comes to just under 142.5 and becomes 142. The oldest 300 - 142 = 158 events go,
    // so index 158 is the first one kept and also the point from which paging goes on.
    EXPECT_EQ(s->events.size(), 142);
    EXPECT_EQ(s->events.first().eventID, big.at(158).eventID);
    EXPECT_EQ(s->olderBefore, big.at(158).eventID);
    EXPECT_TRUE(s->serverOlder);

    // One event over the limit is kept as it is; two are cut to one.
    s = ConversationCache::build({eventOfSize(1, 2'000'000)}, std::nullopt, std::nullopt, false, now);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->events.size(), 1);
    // Nothing was dropped, so the paging state stays as given even though the copy is over the
    // limit.
    EXPECT_FALSE(s->serverOlder);
    EXPECT_EQ(s->olderBefore, std::nullopt);
    // With a comma and two brackets the pair encodes to 2,000,003 bytes: 2 x 1,500,000 / 2,000,003
    // x 0.95 is about 1.42, so one event stays.
    s = ConversationCache::build({eventOfSize(1, 1'000'000), eventOfSize(2, 1'000'000)}, std::nullopt, std::nullopt,
                                 false, now);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->events.size(), 1);
    EXPECT_EQ(s->olderBefore, s->events.first().eventID);
    EXPECT_TRUE(s->serverOlder);

    // Nothing cut: the given paging state stays; no events, no snapshot.
    s = ConversationCache::build(events(3), std::nullopt, "older", true, now);
    EXPECT_EQ(s->olderBefore, "older");
    EXPECT_TRUE(s->serverOlder);
    EXPECT_EQ(ConversationCache::build({}, std::nullopt, std::nullopt, false, now), std::nullopt);
}

TEST_F(ConversationCacheTest, SavesLoadAndOmitAbsentValues)
{
    const auto t = target("mac");
    EXPECT_FALSE(ConversationCache::hasSavedCopy(t, *store));
    ConversationCache::save(t, events(3), std::nullopt, std::nullopt, false, store);
    store->flushWrites();
    ASSERT_TRUE(ConversationCache::hasSavedCopy(t, *store));
    const auto raw = json::parseObject(*store->data(ConversationCache::key(t)));
    // QJsonObject lists its keys sorted, so this says nothing about their order in the file. The
    // absent cursor and olderBefore are left out altogether, not written as null.
    EXPECT_EQ(raw.keys(), (QStringList{"events", "savedAt", "serverOlder", "v"}));
    EXPECT_EQ(raw.value("v").toInt(), 1);
    // Seconds since 2001-01-01: a date in 2026 is about 7.9e8.
    EXPECT_GT(raw.value("savedAt").toDouble(), 7.5e8);
    // The two bounds reach from October 2024 to September 2032; a count from 1970 or one in
    // milliseconds would fall outside.
    EXPECT_LT(raw.value("savedAt").toDouble(), 1.0e9);
    const auto loaded = ConversationCache::load(t, *store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->events, events(3));
    EXPECT_EQ(loaded->cursor, std::nullopt);
    EXPECT_EQ(index(), QStringList{ConversationCache::key(t)});

    // saveAsync returns after the job, index included.
    const auto other = target("pi");
    test::runTask(ConversationCache::saveAsync(other, events(2, 10), "c9", "o9", true, store));
    // No flushWrites here: once the awaited save has returned, the index must already have the new
    // key in front.
    EXPECT_EQ(index(), (QStringList{ConversationCache::key(other), ConversationCache::key(t)}));
    const auto second = ConversationCache::load(other, *store);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->cursor, "c9");
    EXPECT_EQ(second->olderBefore, "o9");
    EXPECT_TRUE(second->serverOlder);
    EXPECT_EQ(second->savedAt.toSecsSinceEpoch() / 10, QDateTime::currentSecsSinceEpoch() / 10);

    // No events: nothing written, index unchanged.
    ConversationCache::saveLater(target("empty"), {}, std::nullopt, std::nullopt, false, store);
    ConversationCache::save(target("empty"), {}, std::nullopt, std::nullopt, false, store);
    store->flushWrites();
    EXPECT_FALSE(ConversationCache::hasSavedCopy(target("empty"), *store));
    EXPECT_EQ(index().size(), 2);
}

TEST_F(ConversationCacheTest, TheIndexKeeps30AndMovesResavesToTheFront)
{
    // m0 to m30 are 31 keys for an index of 30, so m0, saved longest ago, falls off the end and
    // its copy goes with it.
    for (int i = 0; i < 31; ++i)
        ConversationCache::saveLater(target(QStringLiteral("m%1").arg(i)), events(1, i), std::nullopt, std::nullopt,
                                     false, store);
    store->flushWrites();
    QStringList keys = index();
    ASSERT_EQ(keys.size(), 30);
    EXPECT_EQ(keys.first(), ConversationCache::key(target("m30")));
    EXPECT_FALSE(ConversationCache::hasSavedCopy(target("m0"), *store)) << "the 31st save deletes the oldest copy";
    EXPECT_TRUE(ConversationCache::hasSavedCopy(target("m1"), *store));

    // m5 is already listed, so this save moves its key instead of adding a 31st. Nothing is pushed
    // out, and m1, now the last in the index, keeps its copy.
    ConversationCache::saveLater(target("m5"), events(1), std::nullopt, std::nullopt, false, store);
    store->flushWrites();
    keys = index();
    EXPECT_EQ(keys.size(), 30);
    EXPECT_EQ(keys.first(), ConversationCache::key(target("m5")));
    EXPECT_EQ(keys.count(ConversationCache::key(target("m5"))), 1);
    EXPECT_TRUE(ConversationCache::hasSavedCopy(target("m1"), *store));
}

TEST_F(ConversationCacheTest, OtherVersionsAndEmptyCopiesAreIgnoredAndKept)
{
    const auto t = target("mac");
    const QString key = ConversationCache::key(t);
    store->save(R"({"v":2,"savedAt":1,"events":[{"eventId":"e1","type":"user.message","source":"user"}],"serverOlder":false})",
                key);
    EXPECT_EQ(ConversationCache::load(t, *store), std::nullopt);
    // A removal would be queued on the worker, so hasValue proves nothing until the queue has run.
    store->flushWrites();
    EXPECT_TRUE(store->hasValue(key));
    store->save(R"({"v":1,"savedAt":1,"events":[],"serverOlder":false})", key);
    EXPECT_EQ(ConversationCache::load(t, *store), std::nullopt);
    store->flushWrites();
    EXPECT_TRUE(store->hasValue(key));

    // Wrongly shaped: dropped. A broken index is rebuilt from the next save.
    store->save(R"({"v":1,"savedAt":"yesterday","events":[],"serverOlder":false})", key);
    EXPECT_EQ(ConversationCache::load(t, *store), std::nullopt);
    // An index that is not a list counts as empty, so the next save writes one that holds its own
    // key alone.
    store->save(R"({"not":"a list"})", ConversationCache::indexKey);
    ConversationCache::saveLater(t, events(1), std::nullopt, std::nullopt, false, store);
    store->flushWrites();
    EXPECT_EQ(index(), QStringList{key});
}

TEST_F(ConversationCacheTest, ASuspendedStoreWritesNothing)
{
    // clearAll suspends the store until it is resumed. The flush further down lets the deferred
    // save reach its turn, so the test sees it refused and not merely delayed.
    store->clearAll();
    ConversationCache::save(target("mac"), events(2), std::nullopt, std::nullopt, false, store);
    ConversationCache::saveLater(target("pi"), events(2), std::nullopt, std::nullopt, false, store);
    store->flushWrites();
    EXPECT_FALSE(ConversationCache::hasSavedCopy(target("mac"), *store));
    EXPECT_FALSE(ConversationCache::hasSavedCopy(target("pi"), *store));
    EXPECT_FALSE(store->hasValue(ConversationCache::indexKey));
}

} // namespace
