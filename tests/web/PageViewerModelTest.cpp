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

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEngineProfile>

using namespace tolvane;

namespace {

const QString kModelPage = QString::fromLatin1(homesim::kDemoPageIds[0]);

class PageViewerModelTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        pagesHost = std::make_unique<homesim::HomeServer>();
        homesim::installPagesHost(*pagesHost);
        ASSERT_TRUE(pagesHost->listen());
        homesim::setPagesDemoOrigin(pagesHost->baseUrl());
        ASSERT_TRUE(TolvanePagesHost::setOrigin(pagesHost->baseUrl()));
        homesim::installPagesDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        PagesDataStore::profile()->cookieStore()->deleteAllCookies();
        PagesWarmup::discard();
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
        TolvanePagesHost::resetOrigin();
        homesim::setPagesDemoOrigin(QUrl(QStringLiteral("https://pages.tolvane.app")));
        HomesimTest::TearDown();
    }
    /// The pages host's next answers for the demo page.
    void scriptPage(const QStringList& answers)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"pageId", kModelPage},
                                                          {"answers", QJsonArray::fromStringList(answers)}})
                                    .toJson(QJsonDocument::Compact);
        ASSERT_EQ(send("POST", "/api/homesim/pages/script", body, {{"Content-Type", "application/json"}}).status, 200);
    }
    int tickets() const { return m_tickets(); }
    std::unique_ptr<PageViewerModel> openModel()
    {
        auto model = std::make_unique<PageViewerModel>(kModelPage, environment.api(), &environment);
        model->loadIfNeeded();
        return model;
    }
    bool waitForCommit(PageViewerModel& model)
    {
        return test::waitUntil([&] { return model.timing().marks.contains("commit") && !model.loading(); }, std::chrono::seconds(30));
    }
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
    PagesIdentity identity{nullptr, &cache};
    test::FakeURLOpener opener;
    PagesEnvironment environment;
    std::function<int()> m_tickets = [this] { return server().hitCount("/api/home/pages/" + kModelPage + "/open"); };
};

} // namespace

TEST_F(PageViewerModelTest, ACookieFromOneTicketOpensTheNextViewerDirectly)
{
    // No cookie yet: the direct address answers 401 and exactly one ticket follows.
    auto first = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return tickets() == 1 && !first->loading() && first->timing().marks.contains("finish"); },
                                std::chrono::seconds(30)));
    EXPECT_FALSE(first->error());
    EXPECT_EQ(first->timing().path, "ticket");
    EXPECT_EQ(tickets(), 1);

    // The ticket left a cookie: the next viewer commits without one.
    auto second = openModel();
    ASSERT_TRUE(waitForCommit(*second));
    EXPECT_EQ(tickets(), 1);
    EXPECT_EQ(second->timing().path, "direct");
    EXPECT_FALSE(second->error());
}

TEST_F(PageViewerModelTest, ASecond401AsksToSignInAgain)
{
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
    QTest::qWait(300);
    EXPECT_FALSE(model->submittedTo());
    runScript(*model, "window.webkit.messageHandlers.tnPage.postMessage({event: 'submitted', pageId: '" + kModelPage +
                          "', sessionTitle: '  Rewrite\\n the flow '}); 1");
    ASSERT_TRUE(test::waitUntil([&] { return model->submittedTo().has_value(); }));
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
    const auto results = [&] { return runScript(*model, "JSON.stringify(window.__tnSecretResults || [])").toString(); };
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
    request(QStringLiteral("request-0000000002"), "OTHER");
    ASSERT_TRUE(test::waitUntil([&] { return results().contains("request-0000000002"); }));
    EXPECT_TRUE(results().contains("{\"saved\":false}")) << qPrintable(results());

    model->completeSecretEntry(id, true, QString(161, QLatin1Char('n')));
    ASSERT_TRUE(test::waitUntil([&] { return results().contains(id); }));
    EXPECT_FALSE(model->secretEntry()) << "a 161-character name closes the entry";
    EXPECT_TRUE(results().contains("{\"requestId\":\"" + id + "\",\"result\":{\"saved\":false}}")) << qPrintable(results());

    const QString third = QStringLiteral("request-0000000003");
    request(third, "DEPLOY_KEY");
    ASSERT_TRUE(test::waitUntil([&] { return model->secretEntry().has_value(); }, std::chrono::seconds(10)));
    model->completeSecretEntry(third, true, QStringLiteral("DEPLOY_KEY"));
    model->completeSecretEntry(third, true, QStringLiteral("DEPLOY_KEY"));
    model->completeSecretEntry(third, false, std::nullopt);
    QTest::qWait(300);
    EXPECT_EQ(results().count(third), 1) << "saved twice answers once, the close after it nothing";
    EXPECT_TRUE(results().contains("{\"saved\":true,\"name\":\"DEPLOY_KEY\"}")) << qPrintable(results());
}

TEST_F(PageViewerModelTest, AnIdentityChangeStopsTheOpenAndClearsTheCookie)
{
    auto ticketed = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return ticketed->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    ticketed.reset();
    scriptPage({"stall"});
    auto model = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return model->loading(); }));
    identity.changed();
    PagesDataStore::clear();
    EXPECT_EQ(*model->error(), PageViewerModel::signInAgainText());
    EXPECT_FALSE(model->loading());
    clock.advance(20'000);
    QTest::qWait(100);
    EXPECT_EQ(tickets(), 1) << "no watchdog ticket after the change";
}

// Last: its stalled answers keep the web engine's connections to the pages host busy.
TEST_F(PageViewerModelTest, AStalledPageGetsOneTicketThenTheTimeOutText)
{
    scriptPage({"stall", "stall"});
    auto model = openModel();
    ASSERT_TRUE(test::waitUntil([&] { return model->loading(); }));
    clock.advance(5999);
    QTest::qWait(50);
    EXPECT_EQ(tickets(), 0);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return tickets() == 1; }, std::chrono::seconds(10)));
    clock.advance(8000);
    ASSERT_TRUE(test::waitUntil([&] { return model->error().has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(*model->error(), PageViewerModel::timedOutText());
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(tickets(), 1);
}
