// Row titles, reply quotes and the render cache.
#include "EventBuilder.h"

#include "TolvaneKit/models/chat/BoundedCache.h"
#include "TolvaneKit/models/chat/ChatRenderCache.h"
#include "TolvaneKit/models/chat/ChatReplyQuote.h"
#include "TolvaneKit/models/chat/ChatRowLabel.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <atomic>
#include <ctime>
#include <thread>

using namespace tolvane;

// Checks the labels on chat rows, the quote placed ahead of a reply, and the caches for rendered
// content. Most checks call static functions and compare the returned text. Two things keep state
// between calls: wallClock remembers a zone offset, and ChatRenderCache is shared by the whole
// process, so tests clear it around their use. BoundedCache is tested on its own instances for
// eviction order, limits and use from several threads.
TEST(RowLabel, Titles)
{
    // An empty catalogue forces names to be derived from the id by capitalising each word, also
    // after a hyphen. An empty model counts as none, so no separator is left dangling.
    const HarnessCatalog none;
    EXPECT_EQ(ChatRowLabel::title("mycli", QString("gpt-5"), none), "Mycli · gpt-5");
    EXPECT_EQ(ChatRowLabel::title("mycli", QString(""), none), "Mycli");
    EXPECT_EQ(ChatRowLabel::title("tolvane", std::nullopt, none), "Tolvane CLI");
    EXPECT_EQ(ChatRowLabel::title("my-cli tool", std::nullopt, none), "My-Cli Tool");
    // Only the generic "Assistant" is replaced by the CLI's name; a specific title such as
    // "Session status" passes through.
    EXPECT_EQ(ChatRowLabel::assistantTitle("Assistant", "codex", std::nullopt, none), "Codex");
    EXPECT_EQ(ChatRowLabel::assistantTitle("Session status", "codex", std::nullopt, none), "Session status");

    // With the catalogue the row names are the profiles' labels.
    const HarnessCatalog& bundled = HarnessCatalogStore::bundled();
    EXPECT_EQ(ChatRowLabel::title("claude", QString("opus"), bundled), "Claude Code · opus");
    EXPECT_EQ(ChatRowLabel::assistantTitle("Assistant", "dsh", std::nullopt, bundled), "DeepSeek Harness");
    EXPECT_EQ(ChatRowLabel::cliName("not-in-catalogue", bundled), "Not-In-Catalogue");

    // A name of spaces counts as no name and leaves "You". A real name is trimmed, and it replaces
    // only "You", not another title.
    AccountProfile blank{"acct", "   ", {}, {}, {}, {}, 1};
    AccountProfile named{"acct", "  Vesk ", {}, {}, {}, {}, 1};
    EXPECT_EQ(ChatRowLabel::userTitle("You", blank), "You");
    EXPECT_EQ(ChatRowLabel::userTitle("You", named), "Vesk");
    EXPECT_EQ(ChatRowLabel::userTitle("You", std::nullopt), "You");
    EXPECT_EQ(ChatRowLabel::userTitle("Someone", named), "Someone");

    EXPECT_FALSE(ChatRowLabel::shortModel(std::nullopt));
    EXPECT_FALSE(ChatRowLabel::shortModel(QString("")));
    // The last non-empty part between slashes is used, so the trailing slash does no harm. "///"
    // has no such part and comes back unchanged.
    EXPECT_EQ(ChatRowLabel::shortModel(QString("openai/gpt-5/")), QString("gpt-5"));
    EXPECT_EQ(ChatRowLabel::shortModel(QString("///")), QString("///"));
    EXPECT_EQ(ChatRowLabel::formatDate(QDateTime(QDate(2025, 1, 5), QTime(12, 0), Qt::LocalTime), QLocale(QLocale::English, QLocale::UnitedStates)),
              "01/05/25");
}

TEST(RowLabel, WallClockMatchesLocalTimeAcrossZoneChanges)
{
    // The row time keeps the zone's offset for a quarter hour: around every
    // change of offset it must still read what local time reads, minute by
    // minute, in zones with whole-hour, half-hour and quarter-hour offsets.
    const QByteArray oldTZ = qgetenv("TZ");
    // Kept apart from the value so that a TZ that was not set is removed again at the end, not
    // left as an empty string.
    const bool hadTZ = qEnvironmentVariableIsSet("TZ");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 minute = 60'000;
    constexpr qint64 hour = 60 * minute;
    int transitions = 0;
    for (const char* zone : {"Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe", "Asia/Kathmandu"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", QByteArray(":") + zone);
        tzset();
        (void)ChatRowLabel::wallClock(0); // forget the last zone's offset
        // A failed ASSERT leaves only this lambda, so the loops carry on with the next time; the
        // printed milliseconds tell which one failed.
        auto expectLocal = [&](qint64 at) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(at).toLocalTime();
            const QDateTime wall = ChatRowLabel::wallClock(at);
            ASSERT_EQ(wall.date(), local.date()) << at;
            ASSERT_EQ(wall.time(), local.time()) << at;
        };
        int previous = QDateTime::fromMSecsSinceEpoch(start).offsetFromUtc();
        // Hourly steps over 366 days find each change at the first step after it, at most an hour
        // late.
        for (qint64 at = start; at < start + 366 * 24 * hour; at += hour) {
            const int offset = QDateTime::fromMSecsSinceEpoch(at).offsetFromUtc();
            if (offset != previous) {
                ++transitions;
                // The change lies in the hour before this step, so starting three hours back
                // covers at least two hours of the old offset.
                for (qint64 t = at - 3 * hour; t < at + 2 * hour; t += minute) expectLocal(t);
                // Walking backwards asks for times earlier than the one the kept offset was taken
                // at.
                for (qint64 t = at + 2 * hour; t > at - 3 * hour; t -= 7 * minute) expectLocal(t);
            }
            previous = offset;
        }
        // This also covers a zone whose offset does not change, which never enters the branch
        // above. Steps of 13 minutes fall at shifting points within the quarter hours.
        for (qint64 t = start; t < start + 2 * hour; t += 13 * minute) expectLocal(t);
        expectLocal(start - 1);
        const qint64 noon = QDateTime(QDate(2026, 7, 4), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
        // The expected time comes from the locale itself, so the check does not depend on how its
        // data spells noon.
        EXPECT_EQ(ChatRowLabel::timeCaption(noon, us),
                  QStringLiteral("07/04/26 ") + us.toString(QTime(12, 0), QLocale::ShortFormat));
    }
    // The variable belongs to the whole process, so later tests would otherwise run in the last
    // zone.
    if (hadTZ) qputenv("TZ", oldTZ);
    else qunsetenv("TZ");
    tzset();
    // Berlin, St. John's and Lord Howe change twice a year where the zone
    // database is installed; without it every zone reads as UTC.
    if (QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"))) {
        // Three zones with two changes each make six; Asia/Kathmandu adds none.
        EXPECT_GE(transitions, 6);
    }
}

TEST(ReplyQuote, SnippetsLabelsAndCompose)
{
    // Image markup and attachment markers are removed first, which here leaves nothing to quote.
    EXPECT_EQ(ChatReplyQuote::snippet("![img](a.png) [attachment: x.pdf]", 300), "");
    // The ellipsis comes on top of the limit: 301 characters become 300 plus the mark, while
    // exactly 300 stay whole.
    EXPECT_EQ(ChatReplyQuote::snippet(QString(301, QLatin1Char('a')), 300), QString(300, QLatin1Char('a')) + "…");
    EXPECT_EQ(ChatReplyQuote::snippet(QString(300, QLatin1Char('a')), 300), QString(300, QLatin1Char('a')));
    EXPECT_EQ(ChatReplyQuote::snippet("line one\nline  two", 300), "line one line two");
    // For the assistant and user roles the trimmed name is the label, with a fallback when it is
    // blank. Another role, such as "image", is its own label.
    EXPECT_EQ(ChatReplyQuote::label("assistant", "  "), "the assistant");
    EXPECT_EQ(ChatReplyQuote::label("User", " Codex "), "Codex");
    EXPECT_EQ(ChatReplyQuote::label("image", "Codex"), "image");
    EXPECT_EQ(ChatReplyQuote::compose("ok", ReplyTarget::withText("user", "Codex", "hi")),
              "> **Reply to my earlier message:** hi\n\nok");
    EXPECT_EQ(ChatReplyQuote::compose("ok", std::nullopt), "ok");
    EXPECT_EQ(ReplyTarget::withText("assistant", "Codex", "x\n y").label(), "Codex");
    EXPECT_EQ(ReplyTarget::withText("assistant", "Codex", "x\n y").snippet, "x y");
}

TEST(RenderCache, KeysAndLookups)
{
    ChatRenderCache::clear();
    const QList<SessionMarkdownBlock> blocks{SessionMarkdownBlock{SessionMarkdownBlock::Kind::paragraph, "hi", 0, {}}};
    ChatRenderCache::storeBlocks(blocks, "hi", true);
    ASSERT_TRUE(ChatRenderCache::cachedBlocks("hi", true));
    EXPECT_TRUE(sameBlocks(*ChatRenderCache::cachedBlocks("hi", true), blocks));
    // The flag is part of the key, so blocks stored under true are not found under false.
    EXPECT_FALSE(ChatRenderCache::cachedBlocks("hi", false));
    EXPECT_EQ(ChatRenderCache::blocksKey("x", false), "0|x");
    EXPECT_EQ(ChatRenderCache::bubbleKey("t", true, true, QString("linux")), "1|1|linux|t");
    // With both flags off the machine is left out of the key, so one entry can serve several
    // machines.
    EXPECT_EQ(ChatRenderCache::bubbleKey("t", false, false, QString("linux")), "0|0||t");
    EXPECT_EQ(ChatRenderCache::codeKey("t", true, std::nullopt), "code|1||t");
    ChatRenderCache::storeRichText(ReadableText("styled"), "k");
    EXPECT_EQ(ChatRenderCache::cachedRichText("k")->text(), "styled");
    ChatRenderCache::clear();
    EXPECT_FALSE(ChatRenderCache::cachedRichText("k"));
}

TEST(RenderCache, BoundedByCountAndBytes)
{
    BoundedCache<QString> cache(3, 1000);
    cache.store("a", "1", 100);
    cache.store("b", "2", 100);
    cache.store("c", "3", 100);
    ASSERT_TRUE(cache.find("a")); // a is now the most recently used
    // A fourth entry exceeds the count of three. The lookup lifted a above b, so b is the one to
    // go.
    cache.store("d", "4", 100);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_FALSE(cache.find("b"));
    EXPECT_TRUE(cache.find("a"));
    // The byte budget evicts the least recently used entries too.
    cache.store("big", "5", 700);
    EXPECT_LE(cache.bytes(), 1000);
    EXPECT_TRUE(cache.find("big"));
    EXPECT_FALSE(cache.find("c"));
    // A value larger than the whole budget is not kept, and a held value survives eviction.
    const auto held = cache.find("big");
    cache.store("huge", "6", 5000);
    EXPECT_FALSE(cache.find("huge"));
    cache.clear();
    // The result of find keeps its value alive on its own and can be read after the cache is
    // cleared.
    EXPECT_EQ(*held, "5");
    EXPECT_EQ(cache.bytes(), 0);

    // The process-wide caches keep to their budgets under many large entries.
    ChatRenderCache::clear();
    const QString big(200000, QLatin1Char('x'));
    for (int i = 0; i < 400; ++i) ChatRenderCache::storeRichText(ReadableText(big), QString::number(i));
    EXPECT_LE(ChatRenderCache::richBytes(), ChatRenderCache::richByteBudget);
    EXPECT_LE(ChatRenderCache::richCount(), ChatRenderCache::richCountLimit);
    // Without this lower bound, a cache that stored nothing would pass both limits.
    EXPECT_GT(ChatRenderCache::richCount(), 0);
    ChatRenderCache::clear();
}

TEST(RenderCache, ConcurrentUse)
{
    // Fifty entries of 16 bytes come to 800, far below the byte budget, so the count limit does
    // the evicting here.
    BoundedCache<int> cache(50, 1 << 20);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                // Keys run from 0 to 199, four times what fits, so entries are evicted constantly.
                // All threads use the same keys and collide on them.
                const int k = (i * 13 + t) % 200;
                cache.store(QString::number(k), k, 16);
                // A miss is fine, since another thread may evict the key between the two calls.
                // Value and key are the same number, so a mix-up shows whoever stored it.
                if (auto v = cache.find(QString::number(k)); v && *v != k) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(cache.count(), 50);
}
