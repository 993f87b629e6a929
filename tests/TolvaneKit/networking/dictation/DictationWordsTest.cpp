/*
 * Checks how dictation words travel from the server into the per-account cache. The API tests
 * route one answer at a time and look at whether a bad one surfaces as a words error or as a
 * client error. The cache tests then run one cache through saving, adopting accounts and
 * refreshing, where each step builds on the stored state left by the one before. The last test
 * destroys the cache while a refresh is suspended and checks that the task still finishes without
 * touching it.
 */
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/dictation/DictationWordsAPI.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include "TolvaneKit/core/Waker.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

class DictationWordsTest : public test::HomesimTest {
protected:
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Runs one load and folds the outcome into a string whose prefix tells which error type
    // arrived: "words: " for DictationWordsError and "client: " for everything else. A load that
    // succeeds gives an empty string, which matches none of the expected prefixes.
    QString loadError()
    {
        try {
            test::runTask(DictationWordsAPI(client()).load());
        } catch (const DictationWordsError& e) {
            return QStringLiteral("words: ") + e.message();
        } catch (...) {
            return QStringLiteral("client: ") + APIError::from(std::current_exception()).errorDescription();
        }
        return {};
    }
};

} // namespace

TEST_F(DictationWordsTest, AnswersGoodAndWrong)
{
    const QString path = DictationWordsAPI::path;
    server().routeJson("GET", path,
                       QJsonObject{{"ok", true}, {"words", QJsonArray{QJsonObject{{"heard", "jason"}, {"write", "JSON"}}}}});
    const QList<DictationWord> words = test::runTask(DictationWordsAPI(client()).load());
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words.first().write, "JSON");
    // The id is the heard form, not the written one.
    EXPECT_EQ(words.first().id(), "jason");

    struct Case {
        QJsonObject answer;
        QString expected;
    };
    // An answer that says ok but has no words counts as a words error with the fixed text, as does
    // a refusal without text. A missing "ok", or a word without "write", fails in decoding and
    // comes out as the client's error, where only the prefix is compared.
    const QList<Case> cases = {
        {QJsonObject{{"ok", true}}, "words: Dictation words could not load."},
        {QJsonObject{{"ok", false}, {"error", "not allowed"}}, "words: not allowed"},
        {QJsonObject{{"ok", false}}, "words: Dictation words could not load."},
        {QJsonObject{{"words", QJsonArray()}}, "client: "},
        {QJsonObject{{"ok", true}, {"words", QJsonArray{QJsonObject{{"heard", "x"}}}}}, "client: "},
    };
    for (const Case& c : cases) {
        server().routeJson("GET", path, c.answer);
        EXPECT_TRUE(loadError().startsWith(c.expected)) << loadError().toStdString();
    }
    // The answer is empty on purpose: save returns the list the server sent back, not the one it
    // was given, while the recorded request still holds the one word.
    server().routeJson("PUT", path, QJsonObject{{"ok", true}, {"words", QJsonArray()}});
    EXPECT_TRUE(test::runTask(DictationWordsAPI(client()).save({DictationWord{"a", "b"}})).isEmpty());
    EXPECT_EQ(server().requestsTo(path).last().json().toObject().value("words").toArray().size(), 1);
}

TEST_F(DictationWordsTest, CacheAdoptsClearsAndRefreshes)
{
    // Declaration order matters: each object is given a pointer to the one before it, so they must
    // be destroyed in reverse, with the directory going last.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("p.ini"), QSettings::IniFormat);
    Preferences prefs(&settings);
    DictationWordsCache cache(&prefs);
    cache.save({DictationWord{"jason", "JSON"}}); // before any account: the unnamed list
    // The account name is trimmed before use, so "  owner  " becomes "owner".
    cache.adopt(QStringLiteral("  owner  "));
    EXPECT_EQ(cache.activeAccount(), "owner");
    EXPECT_EQ(cache.words().size(), 1) << "the unnamed list moves to the first account";
    // The unnamed list is moved, not copied. If the key stayed, the next account adopted could
    // inherit the same words.
    EXPECT_FALSE(settings.contains("tolvane.dictationWords.words._default"));
    cache.adopt(QStringLiteral("other"));
    EXPECT_TRUE(cache.words().isEmpty());
    EXPECT_FALSE(cache.hasSavedWords());

    // A failed refresh with nothing cached shows its text and reports once.
    server().routeJson("GET", DictationWordsAPI::path, QJsonObject{{"ok", false}, {"error", "server busy"}});
    QStringList lines;
    // The coroutine reads its captured pointer from this closure, so the closure is a named local
    // that outlives each refresh using it.
    DictationWordsCache::Fetch fetch = [this]() -> QCoro::Task<QList<DictationWord>> {
        QList<DictationWord> words = co_await DictationWordsAPI(client()).load();
        co_return words;
    };
    DictationWordsCache::RefreshResult r =
        test::runTask(cache.refresh(fetch, [&](const QString& line) { lines.append(line); }, nullptr));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.visibleError, "server busy");
    EXPECT_EQ(lines, QStringList{"dictation words refresh failed: server busy"});

    server().routeJson("GET", DictationWordsAPI::path,
                       QJsonObject{{"ok", true}, {"words", QJsonArray{QJsonObject{{"heard", "cube"}, {"write", "kube"}}}}});
    r = test::runTask(cache.refresh(client(), nullptr));
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(cache.words().size(), 1);

    // Cached words hide a later failure's text.
    server().routeJson("GET", DictationWordsAPI::path, QJsonObject{{"ok", false}});
    // An empty report function is accepted even when the fetch fails. The result still carries the
    // one cached word.
    r = test::runTask(cache.refresh(fetch, {}, nullptr));
    EXPECT_FALSE(r.visibleError);
    EXPECT_EQ(r.words.size(), 1);

    // A second cache on the same preferences finds the account and its words, so both were stored
    // and not just held in memory.
    DictationWordsCache again(&prefs);
    EXPECT_EQ(again.activeAccount(), "other");
    EXPECT_EQ(again.words().size(), 1);
    again.clear();
    EXPECT_FALSE(again.activeAccount());
    EXPECT_FALSE(settings.contains("tolvane.dictationWords.lastAccount"));
}

TEST(DictationWordsCacheLifetime, ACacheGoneBeforeItsFetchEndsIsNotTouched)
{
    // The fetch is held on a waker so the cache can go away while it runs.
    for (const bool fetchFails : {false, true}) {
        SCOPED_TRACE(fetchFails ? "failing fetch" : "good fetch");
        auto cache = std::make_unique<DictationWordsCache>();
        Waker release;
        DictationWordsCache::Fetch fetch = [&release, fetchFails]() -> QCoro::Task<QList<DictationWord>> {
            co_await release.wait();
            if (fetchFails) throw std::runtime_error("server busy");
            co_return QList<DictationWord>{DictationWord{"jason", "JSON"}};
        };
        int reports = 0;
        std::optional<DictationWordsCache::RefreshResult> result;
        // Named, so the closure the coroutine reads lives as long as the task.
        const auto refreshing = [&cache, &fetch, &reports, &result]() -> QCoro::Task<void> {
            DictationWordsCache* c = cache.get();
            result = co_await c->refresh(fetch, [&reports](const QString&) { ++reports; }, nullptr);
        };
        // QCoro tasks start at once, so this call runs until the fetch waits on the waker. The raw
        // cache pointer has been used by then, and the cache can be destroyed on the next line.
        auto task = refreshing();
        cache.reset();
        // Waking resumes the whole chain within this call. No event loop runs afterwards, so the
        // result must be there already.
        release.wake();
        ASSERT_TRUE(result.has_value());
        // The fetch's own outcome still comes through: one word when it succeeds, none when it
        // fails. The failure text and the report, which a living cache with nothing stored would
        // give, are both dropped.
        EXPECT_EQ(result->succeeded, !fetchFails);
        EXPECT_EQ(result->words.size(), fetchFails ? 0 : 1);
        EXPECT_FALSE(result->visibleError);
        EXPECT_EQ(reports, 0);
    }
}
