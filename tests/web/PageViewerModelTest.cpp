// The page viewer model with real web pages (under Xvfb) against the
// stand-in server and its pages host: a direct open that commits fetches no
// ticket, a stalled one fetches one and then times out, a 401 fetches
// exactly one ticket and a second 401 asks to sign in again, outside links
// wait for the owner, and secret requests are answered once.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/pages/TolvanePagesHost.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneKit/web/pages/PageViewer.h"
#include "TolvaneKit/web/pages/PageViewerModel.h"
#include "TolvaneKit/web/pages/PageWebPage.h"
#include "TolvaneKit/web/pages/PagesDataStore.h"
#include "TolvaneKit/web/pages/PagesWarmup.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/PagesDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/diagnostics/NativeErrorEntry.h"

#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkCookie>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEngineProfile>

using namespace tolvane;

namespace {

// Drives PageViewerModel and its real web page against two local servers, the home server that
// issues tickets and a second one acting as the pages host. A typical test scripts answers, opens
// a model and checks its timing marks, error text and the number of ticket requests. A ticket
// leaves a cookie that later viewers reuse, so several tests first open and drop a ticketed
// viewer. Time-outs follow a ManualClock advanced by hand, while waitUntil and qWait let real time
// pass for the engine. The cookie store outlives a single test, so SetUp clears it.
const QString kModelPage = QString::fromLatin1(homesim::kDemoPageIds[0]);

// The environment holds raw pointers to the session, identity, clock and opener below. Models are
// locals of the test bodies, so they are destroyed before these members.
class PageViewerModelTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        pagesHost = std::make_unique<homesim::HomeServer>();
        homesim::installPagesHost(*pagesHost);
        ASSERT_TRUE(pagesHost->listen());
        // The address is known only after listen() has succeeded. Both sides have to learn it: the
        // demo, which plays the server, and TolvanePagesHost, which the app code asks.
        homesim::setPagesDemoOrigin(pagesHost->baseUrl());
        ASSERT_TRUE(TolvanePagesHost::setOrigin(pagesHost->baseUrl()));
        homesim::installPagesDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        // Nothing of an earlier test: its pages cookie (cookies do not
        // depend on the port) is gone, and the store said so.
        PagesWarmup::discard();
        test::runTask(PagesDataStore::clear());
        // Connected after the clear, so storedCookies starts empty and follows what this test adds
        // and removes. cookieScope is the connections' context: it is destroyed before
        // storedCookies, which cuts them, as the profile's store would otherwise go on calling
        // into a dead fixture.
        QWebEngineCookieStore* store = PagesDataStore::profile()->cookieStore();
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, &cookieScope,
                         [this](const QNetworkCookie& cookie) { storedCookies.insert(cookie.name()); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, &cookieScope,
                         [this](const QNetworkCookie& cookie) { storedCookies.remove(cookie.name()); });
        // Builds a new client for each call, with cookie authentication against this fixture's
        // home server.
        environment.client = [this]() -> std::optional<APIClient> {
            return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        };
        environment.session = &session;
        environment.identity = &identity;
        environment.clock = &clock;
        environment.opener = &opener;
    }
    void TearDown() override
    {
        // Both origins are process-wide and still name this test's server, which goes away with
        // the fixture.
        TolvanePagesHost::resetOrigin();
        homesim::setPagesDemoOrigin(QUrl(QStringLiteral("https://pages.tolvane.app")));
        HomesimTest::TearDown();
    }
    /// The pages host's next answers for the demo page.
    void scriptPage(const QStringList& answers)
    {
        // For two refusals the body carries "answers":["401","401"], to be used up in that order.
        // The ASSERT below leaves only this helper, not the test that called it.
        const QByteArray body = QJsonDocument(QJsonObject{{"pageId", kModelPage},
                                                          {"answers", QJsonArray::fromStringList(answers)}})
                                    .toJson(QJsonDocument::Compact);
        ASSERT_EQ(send("POST", "/api/homesim/pages/script", body, {{"Content-Type", "application/json"}}).status, 200);
    }
    // Counts requests for kModelPage's ticket since the fixture started, so a test that first
    // opens a ticketed viewer already stands at 1.
    int tickets() const { return m_tickets(); }
    // Starts the load and returns at once; the caller waits for the mark, error or hit count it
    // needs.
    std::unique_ptr<PageViewerModel> openModel()
    {
        auto model = std::make_unique<PageViewerModel>(kModelPage, environment.api(), &environment);
        model->loadIfNeeded();
        return model;
    }
    /// Whether the profile holds the pages host's cookie, as the store's
    /// signals tell (Qt 6.4's loadAllCookies lists nothing).
    bool pagesCookieInStore() const { return storedCookies.contains("tn_pages"); }
    // The commit mark alone is not enough, as the model must also have stopped loading.
    bool waitForCommit(PageViewerModel& model)
    {
        return test::waitUntil([&] { return model.timing().marks.contains("commit") && !model.loading(); }, std::chrono::seconds(30));
    }
    // Turns the asynchronous call into a blocking one by running events until the callback has
    // delivered the value. If none arrives within 10 seconds the result is an invalid QVariant,
    // which reads as an empty string.
    QVariant runScript(PageViewerModel& model, const QString& script)
    {
        QVariant out;
        bool done = false;
        model.page()->runJavaScript(script, [&](const QVariant& v) {
            out = v;
            done = true;
        });
        test::waitUntil([&] { return done; }, std::chrono::seconds(10));
        return out;
    }

    std::unique_ptr<homesim::HomeServer> pagesHost;
    ManualClock clock;
    URLSession session;
    PageMetadataCache cache;
    // Takes the address of cache, which is therefore declared first and destroyed later.
    PagesIdentity identity{nullptr, &cache};
    test::FakeURLOpener opener;
    PagesEnvironment environment;
    QSet<QByteArray> storedCookies;
    QObject cookieScope;
    std::function<int()> m_tickets = [this] { return server().hitCount("/api/home/pages/" + kModelPage + "/open"); };
};

} // namespace

TEST_F(PageViewerModelTest, ACookieFromOneTicketOpensTheNextViewerDirectly)
{
    // No cookie yet: the direct address answers 401 and exactly one ticket follows.
    auto first = openModel();
    // The ticket count rises as soon as the request reaches the server, before the ticketed page
    // has loaded, so the finish mark is awaited as well.
    ASSERT_TRUE(test::waitUntil([&] { return tickets() == 1 && !first->loading() && first->timing().marks.contains("finish"); },
                                std::chrono::seconds(30)));
    EXPECT_FALSE(first->error());
    EXPECT_EQ(first->timing().path, "ticket");
    EXPECT_EQ(tickets(), 1);

    // The ticket left a cookie: the next viewer commits without one.
    auto second = openModel();
    ASSERT_TRUE(waitForCommit(*second));
    // Still the one request of the first viewer; the second added none.
    EXPECT_EQ(tickets(), 1);
    EXPECT_EQ(second->timing().path, "direct");
    EXPECT_FALSE(second->error());
}

TEST_F(PageViewerModelTest, ASecond401AsksToSignInAgain)
{
    // The first 401 answers the direct address, the second the address opened with the ticket.
    // After that the model must give up instead of fetching another ticket.
    scriptPage({"401", "401"});
    auto model = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return model->error().has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(*model->error(), PageViewerModel::signInAgainText());
    EXPECT_EQ(tickets(), 1) << "one ticket for one 401";
}

TEST_F(PageViewerModelTest, OutsideLinksWaitForTheOwnerAndScriptsCannotLeave)
{
    auto ticketed = openModel(); // leaves the cookie
    ASSERT_TRUE(test::waitUntil([&] { return ticketed->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    // Drops the first viewer, so that what follows concerns the second one alone; the cookie stays
    // in the shared profile.
    ticketed.reset();
    auto model = openModel();
    ASSERT_TRUE(waitForCommit(*model));
    // A script the app runs counts as the owner's gesture: an outside
    // address waits for the owner instead of loading.
    runScript(*model, "location.href = 'https://example.com/elsewhere'; 1");
    ASSERT_TRUE(test::waitUntil([&] { return model->pendingExternal().has_value(); }));
    EXPECT_EQ(model->pendingExternal()->host(), "example.com");
    EXPECT_TRUE(opener.opened.isEmpty()) << "nothing opens before the owner says so";
    // "tnPage" that is not an object changes nothing; a valid one sets the title.
    runScript(*model, "window.webkit.messageHandlers.tnPage.postMessage('submitted'); 1");
    // That nothing happens can only be shown by giving the message time to arrive.
    QTest::qWait(300);
    EXPECT_FALSE(model->submittedTo());
    runScript(*model, "window.webkit.messageHandlers.tnPage.postMessage({event: 'submitted', pageId: '" + kModelPage +
                          "', sessionTitle: '  Rewrite\\n the flow '}); 1");
    ASSERT_TRUE(test::waitUntil([&] { return model->submittedTo().has_value(); }));
    // Blanks at both ends are trimmed, while the line break inside the title is kept.
    EXPECT_EQ(*model->submittedTo(), "Rewrite\n the flow");
    // An iframe has no channel of its own.
    EXPECT_EQ(runScript(*model, "var f = document.createElement('iframe'); document.body.appendChild(f);"
                                "typeof f.contentWindow.webkit").toString(),
              "undefined");
}

TEST_F(PageViewerModelTest, SecretRequestsAreAnsweredOnceAndBadOnesNotAtAll)
{
    auto ticketed = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return ticketed->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    ticketed.reset();
    auto model = openModel();
    ASSERT_TRUE(waitForCommit(*model));
    // Reads back the answers the page has collected, as JSON text; the fallback gives "[]" while
    // there are none.
    const auto results = [&] { return runScript(*model, "JSON.stringify(window.__tnSecretResults || [])").toString(); };
    // Posts a request the way the page would. Only the id and the name vary, so a different
    // outcome comes from those or from the model's state.
    const auto request = [&](const QString& id, const QString& name) {
        runScript(*model, "window.webkit.messageHandlers.tnSecretRequest.postMessage({event: 'secretRequest', pageId: '" +
                              kModelPage + "', requestId: '" + id + "', name: '" + name + "', label: 'The key'}); 1");
    };
    request("short-id-15char", "KEY");
    QTest::qWait(300);
    EXPECT_EQ(results(), "[]") << "a 15-character id gets no answer";
    EXPECT_FALSE(model->secretEntry());

    const QString id = QStringLiteral("request-0000000001");
    request(id, "DEPLOY_KEY");
    ASSERT_TRUE(test::waitUntil([&] { return model->secretEntry().has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(model->secretEntry()->url.path(), "/vault-entry");
    // The entry for the first request is still open, so this one is answered at once with saved
    // false instead of replacing it.
    request(QStringLiteral("request-0000000002"), "OTHER");
    ASSERT_TRUE(test::waitUntil([&] { return results().contains("request-0000000002"); }));
    EXPECT_TRUE(results().contains("{\"saved\":false}")) << qPrintable(results());

    // The caller reports success here, but with a name of 161 characters. The model must still
    // answer the page, and answer that nothing was saved.
    model->completeSecretEntry(id, true, QString(161, QLatin1Char('n')));
    ASSERT_TRUE(test::waitUntil([&] { return results().contains(id); }));
    EXPECT_FALSE(model->secretEntry()) << "a 161-character name closes the entry";
    EXPECT_TRUE(results().contains("{\"requestId\":\"" + id + "\",\"result\":{\"saved\":false}}")) << qPrintable(results());

    const QString third = QStringLiteral("request-0000000003");
    request(third, "DEPLOY_KEY");
    ASSERT_TRUE(test::waitUntil([&] { return model->secretEntry().has_value(); }, std::chrono::seconds(10)));
    // The first call settles the request. The repeat and the later close refer to an id that is
    // already answered and must not reach the page again.
    model->completeSecretEntry(third, true, QStringLiteral("DEPLOY_KEY"));
    model->completeSecretEntry(third, true, QStringLiteral("DEPLOY_KEY"));
    model->completeSecretEntry(third, false, std::nullopt);
    QTest::qWait(300);
    // Counts how often the id occurs in the JSON text; an answer carries it once, so a second
    // answer would make it 2.
    EXPECT_EQ(results().count(third), 1) << "saved twice answers once, the close after it nothing";
    EXPECT_TRUE(results().contains("{\"saved\":true,\"name\":\"DEPLOY_KEY\"}")) << qPrintable(results());
}

TEST_F(PageViewerModelTest, AnIdentityChangeStopsTheOpenAndClearsTheCookie)
{
    auto ticketed = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return ticketed->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    ticketed.reset();
    // Checked first, because the later check that the cookie is gone would prove nothing if it had
    // never been stored.
    ASSERT_TRUE(test::waitUntil([&] { return pagesCookieInStore(); })) << "the ticket left the pages host's cookie";
    scriptPage({"stall"});
    auto model = openModel();
    // The first viewer made two of these requests, the refused direct one and the one with the
    // ticket; the third belongs to this model and is the one that stalls.
    ASSERT_TRUE(test::waitUntil([&] { return pagesHost->hitCount("/p/" + kModelPage + "/") == 3; })) << "the stalled answer";
    ASSERT_TRUE(model->loading());
    // Remembered before the clear starts, so that exactly one further confirmation can be checked
    // below.
    const int confirmed = PagesDataStore::confirmedClears();
    identity.changed();
    PagesDataStore::beginClear();
    // Read without waiting: the identity change has to stop the model before changed() returns.
    EXPECT_EQ(*model->error(), PageViewerModel::signInAgainText());
    EXPECT_FALSE(model->loading());
    // Well past the 6 seconds after which a stalled open fetches a ticket, so a timer left running
    // would show up as a second request.
    clock.advance(20'000);
    QTest::qWait(100);
    EXPECT_EQ(tickets(), 1) << "no watchdog ticket after the change";

    // The removal ends when the store has confirmed it, and the cookie is
    // gone: it no longer reaches the pages host (its direct address answers
    // 401 and a ticket follows).
    test::runTask(PagesDataStore::awaitPendingClear());
    EXPECT_EQ(PagesDataStore::confirmedClears(), confirmed + 1);
    EXPECT_FALSE(pagesCookieInStore());
    // (The other page: the engine holds the stalled address's cache entry
    // for a while. The cookie is the host's, for every page.)
    const QString other = QString::fromLatin1(homesim::kDemoPageIds[1]);
    PageViewerModel after(other, environment.api(), &environment);
    after.loadIfNeeded();
    ASSERT_TRUE(test::waitUntil([&] { return after.timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    // With a cookie still in place this page would have opened directly; the ticket path shows
    // that the pages host no longer received one.
    EXPECT_EQ(after.timing().path, "ticket");
    EXPECT_EQ(server().hitCount("/api/home/pages/" + other + "/open"), 1);
    EXPECT_FALSE(after.error());
}

TEST_F(PageViewerModelTest, AnIdentityChangeDuringTheTicketFetchLoadsNoTicket)
{
    // No cookie: the direct address answers 401 and the ticket fetch hangs.
    server().script("GET", "/api/home/pages/" + kModelPage + "/open", homesim::SimResponse::faulty(homesim::SimResponse::Fault::Stall));
    auto model = openModel();
    // The request has reached the server but has no answer, which puts the identity change in the
    // middle of the fetch.
    ASSERT_TRUE(test::waitUntil([&] { return tickets() == 1; }, std::chrono::seconds(30)));
    identity.changed();
    EXPECT_EQ(*model->error(), PageViewerModel::signInAgainText());
    EXPECT_FALSE(model->loading());
    QTest::qWait(300);
    // Neither a ticket in the address nor a finish mark may appear: the interrupted fetch must not
    // lead to a load.
    EXPECT_FALSE(model->page()->url().query().contains("ticket")) << qPrintable(model->page()->url().toString());
    EXPECT_FALSE(model->timing().marks.contains("finish"));
}

TEST_F(PageViewerModelTest, DataAddressesLoadOnlyInAFrame)
{
    auto ticketed = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return ticketed->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    ticketed.reset();
    auto model = openModel();
    ASSERT_TRUE(waitForCommit(*model));
    // Kept for comparison, since the attempt below to replace the page must leave this address
    // unchanged.
    const QUrl page = model->page()->url();
    // A frame may show a data address: its script runs and tells the page.
    runScript(*model, "window.addEventListener('message', function (e) { window.__frameSaid = e.data; });"
                      "var f = document.createElement('iframe');"
                      "f.src = 'data:text/html,<script>parent.postMessage(\\'from-frame\\', \\'*\\')</script>';"
                      "document.body.appendChild(f); 1");
    // The message comes from another frame at some later moment, so the page's variable is polled
    // until it is set.
    EXPECT_TRUE(test::waitUntil([&] { return runScript(*model, "window.__frameSaid || ''").toString() == "from-frame"; },
                                std::chrono::seconds(10)));
    // The page itself may not become one.
    runScript(*model, "location.href = 'data:text/html,<title>replaced</title>'; 1");
    QTest::qWait(500);
    EXPECT_EQ(model->page()->url(), page);
    // The blocked address would have set the title to "replaced", so the title shows that the
    // document itself is still the old one.
    EXPECT_EQ(runScript(*model, "document.title").toString(), "Release 2.4 plan");
    EXPECT_FALSE(model->pendingExternal());
}

TEST_F(PageViewerModelTest, VaultErrorReportsGoOutOncePerKindPerMinute)
{
    QTemporaryDir dir;
    QList<NativeErrorEntry> posted;
    // Records each entry in place of sending it. The outbox shares the manual clock, so the test
    // decides when a minute has passed.
    ErrorOutbox outbox(dir.path() + "/outbox", [&](NativeErrorEntry entry) -> QCoro::Task<void> {
        posted.append(entry);
        co_return;
    }, &clock);
    environment.errors = &outbox;
    PageViewerModel model(kModelPage, environment.api(), &environment);
    // Four reports at the same clock time leave two entries: the repeated kind is held back, and
    // entry_unknown is not reported.
    model.reportVaultEntryError("entry_ticket_failed");
    model.reportVaultEntryError("entry_ticket_failed");
    model.reportVaultEntryError("entry_save_failed");
    model.reportVaultEntryError("entry_unknown");
    ASSERT_TRUE(test::waitUntil([&] { return posted.size() >= 2; }));
    // Two entries are already there; the extra wait gives a wrong third one time to turn up before
    // the exact count.
    QTest::qWait(100);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[0].kind, "pages_vault_entry_error");
    EXPECT_EQ(posted[0].detail, "Pages vault entry error: entry_ticket_failed");
    EXPECT_EQ(posted[1].detail, "Pages vault entry error: entry_save_failed");
    // One millisecond short of a minute the repeat is still held back. The next step makes it
    // 60,000 and the same kind goes out again.
    clock.advance(59'999);
    model.reportVaultEntryError("entry_ticket_failed");
    QTest::qWait(100);
    EXPECT_EQ(posted.size(), 2);
    clock.advance(1);
    model.reportVaultEntryError("entry_ticket_failed");
    ASSERT_TRUE(test::waitUntil([&] { return posted.size() == 3; }));
    // The outbox is a local of this test while the environment belongs to the fixture, so the
    // pointer is taken back before the outbox is destroyed.
    environment.errors = nullptr;
}

TEST_F(PageViewerModelTest, AnIdentityChangeDuringTheVaultTicketAnswersNotSaved)
{
    auto ticketed = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return ticketed->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    ticketed.reset();
    auto model = openModel();
    ASSERT_TRUE(waitForCommit(*model));
    // Holds back the vault ticket, so the secret request is accepted but its entry cannot open
    // yet.
    server().script("POST", "/api/home/pages/vault-entry-ticket", homesim::SimResponse::faulty(homesim::SimResponse::Fault::Stall));
    const QString id = QStringLiteral("request-identity-01");
    runScript(*model, "window.webkit.messageHandlers.tnSecretRequest.postMessage({event: 'secretRequest', pageId: '" +
                          kModelPage + "', requestId: '" + id + "', name: 'KEY', label: 'The key'}); 1");
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/pages/vault-entry-ticket") == 1; }, std::chrono::seconds(10)));
    identity.changed();
    const auto results = [&] { return runScript(*model, "JSON.stringify(window.__tnSecretResults || [])").toString(); };
    // The page is still waiting for its answer, so the identity change has to produce one, with
    // saved false, instead of dropping the request.
    ASSERT_TRUE(test::waitUntil([&] { return results().contains(id); }));
    EXPECT_TRUE(results().contains("{\"requestId\":\"" + id + "\",\"result\":{\"saved\":false}}")) << qPrintable(results());
    EXPECT_FALSE(model->secretEntry());
}

// Last: its stalled answers keep the web engine's connections to the pages host busy.
TEST_F(PageViewerModelTest, AStalledPageGetsOneTicketThenTheTimeOutText)
{
    // One stall for the direct address and one for the address with the ticket, so neither attempt
    // can succeed.
    scriptPage({"stall", "stall"});
    auto model = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return model->loading(); }));
    // The limit for the direct attempt is tested from both sides: at 5,999 ms there is no ticket
    // request, at 6,000 ms there is exactly one.
    clock.advance(5999);
    QTest::qWait(50);
    EXPECT_EQ(tickets(), 0);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return tickets() == 1; }, std::chrono::seconds(10)));
    // The attempt with the ticket has a time limit of its own; once these 8 seconds have passed
    // the model stops with the time-out text and asks for no second ticket.
    clock.advance(8000);
    ASSERT_TRUE(test::waitUntil([&] { return model->error().has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(*model->error(), PageViewerModel::timedOutText());
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(tickets(), 1);
}
