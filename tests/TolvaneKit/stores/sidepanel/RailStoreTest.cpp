// The side panel store on a manual clock against the stand-in server:
// polling every 20 s while open, the failure ladder (2 s, 5 s, then the
// text), a questions-only failure, a dropped overlapping refresh, the
// remembered tab, the counts, and the owner's edits.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/SidePanelDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Drives the side panel store through its requests to the demo server, with a manual clock for the
// poll and the retries. A refresh reads the summary first and the questions last, so the hit
// counts of those two routes tell whether one has begun and how far it got. Scripted answers
// replace single replies to produce failures, delays or newer data. Tasks start at the call, which
// lets the tests see a refresh in flight or an edit before its answer. The remembered tab lives in
// the preferences, outside any one store, so it is cleared around each test.
const QString kRail = QStringLiteral("/api/home/session-rail");
const QString kBackupID = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");

class RailStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
        homesim::installSidePanelDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        // The key outlasts a store, and a value left by an earlier run would change the tab that a
        // new store starts on.
        Preferences().remove(RailStore::lastTabStorageKey);
        clock.setNow(QDateTime::fromString(QStringLiteral("2026-12-17T09:00:00Z"), Qt::ISODate));
        // The crash context writes to a file in the temporary folder, so the breadcrumbs read back
        // are the ones from this test.
        breadcrumbs = std::make_shared<CrashLaunchContext>(CrashLaunchContext::settingsFile(dir.filePath("crash.ini")),
                                                           QString::fromLatin1(CrashLaunchContext::defaultKey));
        // Opens the launch marker that railBreadcrumbs reads; with no marker that helper returns
        // an empty list.
        breadcrumbs->begin(QStringLiteral("test"), QStringLiteral("linux"), QStringLiteral("desktop"), clock.now());
    }
    void TearDown() override
    {
        Preferences().remove(RailStore::lastTabStorageKey);
        HomesimTest::TearDown();
    }
    // The store works with plain pointers to the fixture's session and clock, so it must not
    // outlive the fixture. It also reads the remembered tab while it is built, so a test that
    // needs a certain tab sets the preference before calling this.
    std::unique_ptr<RailStore> makeStore()
    {
        RailClient client(APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false),
                          RailSessionRef{QStringLiteral("server"), QStringLiteral("claude"), kBackupID, std::nullopt},
                          session.get());
        RailStoreServices services;
        services.clock = &clock;
        services.breadcrumbs = breadcrumbs;
        return std::make_unique<RailStore>(client, services);
    }
    int summaryHits() { return server().hitCount(kRail + QStringLiteral("/summary")); }
    int questionHits() { return server().hitCount(QStringLiteral("/api/home/session-questions")); }
    QStringList railBreadcrumbs()
    {
        QStringList names;
        if (const auto marker = breadcrumbs->currentLaunchMarker())
            for (const QString& crumb : marker->breadcrumbs)
                if (crumb.startsWith(QLatin1String("rail:"))) names.append(crumb.mid(5));
        return names;
    }
    // An HTML page in place of JSON, so the error text can draw on nothing but the HTTP status.
    static SimResponse failing() { return SimResponse::html("<html>down</html>", 502); }

    ManualClock clock;
    QTemporaryDir dir;
    std::shared_ptr<CrashLaunchContext> breadcrumbs;
    std::unique_ptr<URLSession> session;
};

} // namespace

TEST_F(RailStoreTest, OpenPollsEvery20SecondsAndClosingStops)
{
    auto store = makeStore();
    EXPECT_EQ(store->count(RailTab::todo), 0);
    store->setOpen(true, QStringLiteral("pill"));
    // Waiting for both conditions lets the last request finish; the poll's next turn is then
    // measured from a quiet store.
    ASSERT_TRUE(test::waitUntil([&] { return store->loaded() && !store->isRefreshing(); }));
    EXPECT_EQ(summaryHits(), 1);
    EXPECT_EQ(questionHits(), 1) << "seven requests, the questions last";
    EXPECT_EQ(store->snapshot().todos.size(), 7);
    EXPECT_TRUE(store->failed().isEmpty());
    EXPECT_FALSE(store->error());

    clock.advance(19'999);
    // Gives a poll that fired too early the chance to send its request before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(summaryHits(), 1);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return questionHits() == 2 && !store->isRefreshing(); }));
    EXPECT_EQ(summaryHits(), 2);
    EXPECT_EQ(store->publishCount(), 1) << "an unchanged poll publishes nothing";

    // Opening a panel that is already open leaves no second breadcrumb, which is why "show_pill"
    // stands once in the list below.
    store->setOpen(true, QStringLiteral("pill"));
    store->setOpen(false, QStringLiteral("scrim"));
    EXPECT_FALSE(store->isPolling());
    // Three poll periods pass with the panel closed and must add no request.
    clock.advance(60'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(summaryHits(), 2);
    // An empty source gives the bare name "show", without an underscore.
    store->setOpen(true, QString());
    EXPECT_EQ(railBreadcrumbs(), (QStringList{"show_pill", "hide_scrim", "show"}));
}

TEST_F(RailStoreTest, FailuresRetryAfterTwoThenFiveSecondsThenShowTheText)
{
    auto store = makeStore();
    // The -1 keeps the failure in place for each later summary until clearScripts, so all three
    // tries of the ladder meet it.
    server().script("GET", kRail + QStringLiteral("/summary"), failing(), -1);
    Log::Capture log;
    test::runTask(store->refresh());
    // After the first failure the store says that it is updating and holds back the error text;
    // the text appears with the third failure in a row.
    EXPECT_EQ(store->consecutiveFailures(), 1);
    EXPECT_TRUE(store->updating());
    EXPECT_FALSE(store->error());
    EXPECT_TRUE(store->failed().isEmpty()) << "a failed summary marks no tab";
    // Loaded becomes true even though the first refresh failed, so it means that a try has ended
    // and not that there is data.
    EXPECT_TRUE(store->loaded());
    EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX rail refresh failed: Counts: The rail request failed (HTTP 502).")));

    // Stops 1 ms before the first retry is due. The same pattern follows for the second, whose 5 s
    // count from the failure before it.
    clock.advance(1'999);
    QCoreApplication::processEvents();
    EXPECT_EQ(summaryHits(), 1);
    clock.advance(1);
    // The retry must be over, not just sent, before the clock moves again, because the next pause
    // starts when it fails.
    ASSERT_TRUE(test::waitUntil([&] { return store->consecutiveFailures() == 2 && !store->isRefreshing(); }));
    clock.advance(4'999);
    QCoreApplication::processEvents();
    EXPECT_EQ(summaryHits(), 2);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return store->consecutiveFailures() == 3 && !store->isRefreshing(); }));
    EXPECT_EQ(store->error(), RailStore::unreachableText);
    EXPECT_FALSE(store->updating());
    // The ladder ends here: nothing more is scheduled, and the next try in this test is the one
    // asked for by hand.
    EXPECT_FALSE(store->hasPendingRetry());

    server().clearScripts();
    test::runTask(store->retry());
    EXPECT_EQ(store->consecutiveFailures(), 0);
    EXPECT_FALSE(store->error());
    EXPECT_FALSE(store->updating());
}

TEST_F(RailStoreTest, AQuestionsOnlyFailureKeepsTheOldQuestions)
{
    auto store = makeStore();
    test::runTask(store->refresh());
    ASSERT_EQ(store->snapshot().questions.size(), 2);
    // Fails one questions request while the other lists load normally, so the mark falls on that
    // one tab and the two old questions stay.
    server().script("GET", QStringLiteral("/api/home/session-questions"), SimResponse::html("<html>x</html>", 500));
    test::runTask(store->refresh());
    EXPECT_EQ(store->snapshot().questions.size(), 2);
    EXPECT_EQ(store->failed(), (QSet<RailTab>{RailTab::questions}));
    EXPECT_EQ(store->questionError(), QStringLiteral("Questions: The questions request failed (HTTP 500)."));
    EXPECT_TRUE(store->updating());
    EXPECT_TRUE(store->hasPendingRetry());
    // A tab whose load failed must not claim to be empty, since the store cannot know that.
    EXPECT_FALSE(store->showsEmpty(RailTab::questions));
    EXPECT_TRUE(store->showsEmpty(RailTab::pages));
    store->setOpen(true, QStringLiteral("pill"));
    store->setOpen(false, QStringLiteral("close"));
    EXPECT_FALSE(store->hasPendingRetry()) << "closing cancels the pending retry";
}

TEST_F(RailStoreTest, AnOverlappingRefreshIsDropped)
{
    auto store = makeStore();
    // The delay keeps the first refresh at its summary request while the second one is tried.
    server().script("GET", kRail + QStringLiteral("/summary"),
                    SimResponse::json(QJsonObject{{QStringLiteral("todosOpen"), 1}}).withDelay(300));
    QCoro::Task<void> first = store->refresh();
    EXPECT_TRUE(store->isRefreshing());
    ASSERT_TRUE(test::waitUntil([&] { return summaryHits() == 1; }));
    test::runTask(store->refresh());
    EXPECT_EQ(summaryHits(), 1);
    // The questions come last in a refresh, so zero here shows that the first one is still under
    // way and the second sent nothing.
    EXPECT_EQ(questionHits(), 0);
    test::runTask(std::move(first));
    // Still one request after the first refresh has ended: the second was dropped and not put off
    // until later.
    EXPECT_EQ(summaryHits(), 1);
    EXPECT_FALSE(store->isRefreshing());
}

TEST_F(RailStoreTest, TheRememberedTabAndItsOlderNames)
{
    // Older names are mapped to a current tab and written back under its name: "files" becomes
    // "session" and also asks for the files section. Names match exactly, so "question" and
    // "Session" are unknown; they show pages, and the stored text is left as it was.
    const struct {
        const char* stored;
        RailTab tab;
        const char* storedAfter;
        std::optional<RailSessionSection> request;
    } cases[] = {
        {"pages", RailTab::pages, "pages", std::nullopt},
        {"tests", RailTab::todo, "todo", std::nullopt},
        {"test", RailTab::todo, "todo", std::nullopt},
        {"questions", RailTab::questions, "questions", std::nullopt},
        {"files", RailTab::session, "session", RailSessionSection::files},
        {"ai", RailTab::session, "session", RailSessionSection::aiTasks},
        {"helpers", RailTab::session, "session", RailSessionSection::helpers},
        {"question", RailTab::pages, "question", std::nullopt},
        {"Session", RailTab::pages, "Session", std::nullopt},
    };
    for (const auto& c : cases) {
        Preferences().setValue(RailStore::lastTabStorageKey, QString::fromLatin1(c.stored));
        auto store = makeStore();
        EXPECT_EQ(store->tab(), c.tab) << c.stored;
        EXPECT_EQ(Preferences().string(RailStore::lastTabStorageKey), QString::fromLatin1(c.storedAfter)) << c.stored;
        // Compares the section alone, because the request also carries an id that differs each
        // time.
        EXPECT_EQ(store->sessionSectionRequest() ? std::optional(store->sessionSectionRequest()->section) : std::nullopt, c.request)
            << c.stored;
    }
    auto store = makeStore();
    store->openTab(QStringLiteral("question"));
    EXPECT_EQ(store->tab(), RailTab::pages);
    store->openSessionSection(RailSessionSection::files);
    // Asking for the same section twice gives a new id, so the second request can be told from the
    // first although the section is equal.
    const QUuid first = store->sessionSectionRequest()->id;
    store->openSessionSection(RailSessionSection::files);
    EXPECT_NE(store->sessionSectionRequest()->id, first);
}

TEST_F(RailStoreTest, CountsComeFromTheSummaryThenFromTheLists)
{
    // The summary holds a single field and the others count as zero, so the badge equals the pages
    // waiting. Large numbers such as 12345 come through uncapped.
    for (const qint64 waiting : {0, 1, 99, 100, 12345}) {
        server().script("GET", kRail + QStringLiteral("/summary"),
                        SimResponse::json(QJsonObject{{QStringLiteral("pagesWaiting"), waiting}}));
        auto store = makeStore();
        test::runTask(store->refreshBadge());
        EXPECT_EQ(store->count(RailTab::pages), waiting);
        EXPECT_EQ(store->badge(), waiting);
    }
    server().script("GET", kRail + QStringLiteral("/summary"),
                    SimResponse::json(QJsonObject{{QStringLiteral("todosOpen"), 5}, {QStringLiteral("testsOpen"), 2},
                                                  {QStringLiteral("questionsWaiting"), 4}}));
    auto store = makeStore();
    test::runTask(store->refreshBadge());
    EXPECT_EQ(store->count(RailTab::todo), 7);
    EXPECT_EQ(store->count(RailTab::questions), 4);
    EXPECT_EQ(store->count(RailTab::session), 0);
    // The full refresh brings the lists, and from then on the counts are worked out from their
    // entries and no longer from the scripted 5, 2 and 4.
    test::runTask(store->refresh());
    // The demo: td-1 for vesk and td-2 unaddressed need the owner; ts-1 is unanswered.
    EXPECT_EQ(store->count(RailTab::todo), 3);
    EXPECT_EQ(store->count(RailTab::pages), 1);
    EXPECT_EQ(store->count(RailTab::questions), 0) << "both demo questions are answered";
    EXPECT_EQ(store->badge(), 4);
}

TEST_F(RailStoreTest, EditsChangeAtOnceAndAFailureIsPutBack)
{
    auto store = makeStore();
    test::runTask(store->refresh());
    // Taken after the refresh, which uses this path too, so that any further hit would come from
    // the blank add.
    const int posts = server().hitCount(kRail + QStringLiteral("/todos"));
    EXPECT_FALSE(test::runTask(store->add(QStringLiteral("  \n "))));
    EXPECT_EQ(server().hitCount(kRail + QStringLiteral("/todos")), posts) << "a blank add sends nothing";
    EXPECT_TRUE(test::runTask(store->add(QStringLiteral("  Order the disk \n"))));
    QString sent;
    // The path also receives GETs, so the loop picks out POSTs and keeps the text of the last one.
    for (const homesim::SimRequest& r : server().requestsTo(kRail + QStringLiteral("/todos")))
        if (r.method == "POST") sent = r.json().toObject().value("text").toString();
    EXPECT_EQ(sent, "Order the disk");
    EXPECT_EQ(store->snapshot().todos.first().text, "Order the disk");

    // A failed answer comes back as it was, with the failure's text.
    const RailTest open = store->snapshot().tests.first();
    ASSERT_FALSE(open.isAnswered());
    server().script("POST", kRail + QStringLiteral("/tests/") + open.id,
                    SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Locked.")}}, 409));
    // With the reload failing, the old entry can return in one way: the store puts back what it
    // had kept.
    server().script("GET", kRail + QStringLiteral("/tests"), failing(), 1); // the refresh after it cannot reload the tests
    QCoro::Task<void> marking = store->mark(open, QStringLiteral("ok"), std::nullopt);
    EXPECT_EQ(store->snapshot().tests.first().result, std::optional<QString>("ok")) << "changed before the answer";
    test::runTask(std::move(marking));
    EXPECT_EQ(store->snapshot().tests.first(), open);
    EXPECT_EQ(store->error(), QStringLiteral("Locked."));

    // A refresh that replaced the entry meanwhile wins over the put-back.
    const RailTodo todo = store->snapshot().todos.first();
    // The delay leaves the edit unanswered long enough for a whole refresh to run in between.
    server().script("PATCH", kRail + QStringLiteral("/todos/") + todo.id,
                    SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}}, 500).withDelay(400));
    // The same id and text in another state, so the refresh replaces the very entry that is being
    // edited.
    QJsonObject working{{QStringLiteral("id"), todo.id}, {QStringLiteral("text"), todo.text},
                        {QStringLiteral("state"), QStringLiteral("working")}, {QStringLiteral("for"), QStringLiteral("vesk")}};
    // The two answers are used in order. The first gives the refresh below its newer entry; the
    // second fails the reload after the failed edit, so the final state cannot come from fetching
    // the list again.
    server().script("GET", kRail + QStringLiteral("/todos"),
                    SimResponse::json(QJsonObject{{QStringLiteral("todos"), QJsonArray{working}}}), 1);
    server().script("GET", kRail + QStringLiteral("/todos"), failing(), 1);
    QCoro::Task<void> ticking = store->setState(todo, RailTodoState::done);
    EXPECT_EQ(store->snapshot().todos.first().state, RailTodoState::done);
    // The edit sets the time of completion itself, before the server has answered.
    EXPECT_TRUE(store->snapshot().todos.first().doneAt);
    test::runTask(store->refresh());
    EXPECT_EQ(store->snapshot().todos.first().state, RailTodoState::working) << "the server's newer data";
    test::runTask(std::move(ticking));
    EXPECT_EQ(store->snapshot().todos.first().state, RailTodoState::working) << "not put back over the refresh";
    // This reply carries no error text, unlike the "Locked." one, so the message is built from the
    // HTTP status.
    EXPECT_EQ(store->error(), QStringLiteral("The rail request failed (HTTP 500)."));
}
