// The pages client against the stand-in server: what each call sends, which
// answers succeed, every failed answer's text, and the checks on the ticket
// and vault-entry addresses.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/pages/PagesAPI.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/PagesDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/TaskFailure.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// The first id of the demo's pages. The list test also relies on this page coming first in the
// answer.
const QString kPlanPage = QString::fromLatin1(homesim::kDemoPageIds[0]);

// Keeps two origins in step: the one the client accepts page links from and the one the demo
// server issues them for. Both are set through static or free functions and outlive a single test,
// so they are put back before and after each one.
class PagesAPITest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the demo is installed on its server further down.
        HomesimTest::SetUp();
        TolvanePagesHost::resetOrigin();
        homesim::setPagesDemoOrigin(QUrl(QStringLiteral("https://pages.tolvane.app")));
        session = std::make_unique<URLSession>();
        // The demo lets a caller wrap its handlers; this wrapper returns each handler unchanged.
        homesim::installPagesDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    void TearDown() override
    {
        // The loopback test changes both origins. Without this reset its port would carry over
        // into whatever runs next in the same process.
        TolvanePagesHost::resetOrigin();
        homesim::setPagesDemoOrigin(QUrl(QStringLiteral("https://pages.tolvane.app")));
        HomesimTest::TearDown();
    }

    // The session is lent as a raw pointer to both the client and the pages API, and the fixture
    // keeps ownership. Call this only after `SetUp` has created the session.
    PagesAPI api() const { return PagesAPI(APIClient(baseUrl(), auth, session.get(), nullptr, false), session.get()); }
    // Puts a chosen answer in front of the demo's own handler for that method and path.
    void scriptAnswer(const QByteArray& method, const QString& path, const SimResponse& answer)
    {
        server().script(method, path, answer);
    }
    // For calls that are expected to fail with a PagesAPIError; gives the text of that error.
    QString pagesMessage(QCoro::Task<QList<TolvanePage>> task)
    {
        return test::failureOf<PagesAPIError>(std::move(task)).message();
    }

    std::shared_ptr<test::CookieAuth> auth = std::make_shared<test::CookieAuth>();
    std::unique_ptr<URLSession> session;
};

} // namespace

TEST_F(PagesAPITest, ListsReadsAndDeletesPages)
{
    const QList<TolvanePage> pages = test::runTask(api().list());
    // An ASSERT, because the lines below call `first()`, which needs a list that is not empty.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.first().pageId, kPlanPage);
    EXPECT_EQ(pages.first().url, "https://pages.tolvane.app/p/" + kPlanPage + "/");
    ASSERT_TRUE(pages.first().sessionRef);
    const homesim::SimRequest listed = server().requestsTo("/api/home/pages").last();
    EXPECT_EQ(listed.method, "GET");
    EXPECT_EQ(listed.header("cookie"), "cli_session=c00kie");

    const TolvanePage page = test::runTask(api().page(kPlanPage));
    // The single-page route and the list must describe a page in the same way, field for field.
    EXPECT_EQ(page, pages.first());

    const URLRequest request = test::runTask(api().deleteRequest(kPlanPage));
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.header("Origin"), QStringLiteral("http://127.0.0.1:%1").arg(server().port()).toUtf8());
    EXPECT_EQ(request.timeoutMs, 60'000);
    test::runTask(api().deletePage(kPlanPage));
    // Two pages less the deleted one leaves one, which shows that the delete took effect on the
    // server.
    EXPECT_EQ(test::runTask(api().list()).size(), 1);

    // Ids outside the unreserved characters are escaped in the path.
    const URLRequest odd = test::runTask(api().deleteRequest(QStringLiteral("a/b c?")));
    // The id "a/b c?" must stay one path segment: "/" becomes %2F, the space %20 and "?" %3F.
    // Unescaped, the slash would add a segment and the question mark would start a query. The path
    // is read fully encoded because a decoded one would hide the difference.
    EXPECT_EQ(odd.url.path(QUrl::FullyEncoded), "/api/home/pages/a%2Fb%20c%3F");
}

TEST_F(PagesAPITest, AnswersOnlyWithAnOkEnvelope)
{
    const QString path = QStringLiteral("/api/home/pages");
    // The `logged` column follows a pattern: a bad status or an envelope without a true `ok` is
    // logged, while a well-enveloped answer of the wrong shape and a cut connection are not. `ok`
    // must be the boolean true; the text "true" is refused even with status 200.
    const struct {
        const char* name;
        SimResponse answer;
        QString message; // empty: success
        bool logged;     // the failed-request line is written
    } cases[] = {
        {"only ok", SimResponse::json(QJsonObject{{"ok", true}}), {}, false},
        {"null pages", SimResponse::json(QJsonObject{{"ok", true}, {"pages", QJsonValue::Null}}), {}, false},
        {"200 without ok", SimResponse::json(QJsonObject{{"pages", QJsonArray()}}), "The pages request failed (200).", true},
        {"ok false with a text", SimResponse::json(QJsonObject{{"ok", false}, {"error", "Pages are off."}}),
         "Pages are off.", true},
        {"ok as text", SimResponse::json(QJsonObject{{"ok", "true"}}), "The pages request failed (200).", true},
        {"404 HTML page", SimResponse::html("<html><body>nope</body></html>", 404), "The pages request failed (404).", true},
        {"401 with a text", SimResponse::json(QJsonObject{{"error", "Sign in first."}}, 401), "Sign in first.", true},
        {"502 empty", SimResponse::empty(502), "The pages request failed (502).", true},
        {"bad record", SimResponse::json(QJsonObject{{"ok", true}, {"pages", QJsonArray{QJsonObject{{"pageId", "x"}}}}}),
         "Unexpected answer from the pages service.", false},
        {"pages not a list", SimResponse::json(QJsonObject{{"ok", true}, {"pages", "many"}}),
         "Unexpected answer from the pages service.", false},
        {"cut connection", SimResponse::faulty(SimResponse::Fault::CloseConnection), "Network error: ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three times: the transport may send a GET again on a cut connection.
        server().clearScripts();
        server().script("GET", path, c.answer, 3);
        // Created anew for each row, so that a line logged by an earlier row cannot satisfy the
        // check below.
        Log::Capture log;
        if (c.message.isEmpty()) {
            // A missing `pages` and a null one both read as an empty list, not as an error.
            EXPECT_TRUE(test::runTask(api().list()).isEmpty()) << c.name;
        } else {
            const QString message = pagesMessage(api().list());
            // An expected text ending in ": " is only a prefix, because the transport's own
            // wording follows it and is not fixed here.
            if (c.message.endsWith(QLatin1String(": "))) EXPECT_TRUE(message.startsWith(c.message)) << c.name;
            else EXPECT_EQ(message, c.message) << c.name;
        }
        EXPECT_EQ(log.contains(QStringLiteral("DROVANIX pages request failed: ")), c.logged) << c.name;
    }
    // Drops answers that the last row did not use up, so that the 404 below is the one served.
    server().clearScripts();
    server().script("GET", path, SimResponse::json(QJsonObject{{"ok", false}}, 404));
    Log::Capture log;
    // The message is not needed here; the call is made for the log line, which must carry both the
    // status and the path.
    pagesMessage(api().list());
    EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX pages request failed: 404 /api/home/pages")));
    EXPECT_EQ(auth->signOuts, 0) << "a refused pages answer signs nobody out";
}

TEST_F(PagesAPITest, OpenAcceptsOnlyATicketForThisPageOnThePagesOrigin)
{
    const QUrl ticket = test::runTask(api().openURL(kPlanPage));
    EXPECT_EQ(ticket.host(), "pages.tolvane.app");
    EXPECT_EQ(ticket.path(), "/p/" + kPlanPage + "/");
    EXPECT_TRUE(QUrlQuery(ticket).hasQueryItem("ticket"));
    EXPECT_EQ(server().requestsTo("/api/home/pages/" + kPlanPage + "/open").last().queryValue("format"), "json");

    const QString open = "/api/home/pages/" + kPlanPage + "/open";
    // Each URL but the last departs from a good link in one respect: host, port, trailing slash,
    // fragment in place of query, page id or user info. Comparing the host alone would let five of
    // these through.
    const struct {
        const char* name;
        QString url;
        QString loggedHost;
    } refused[] = {
        {"foreign host", "https://evil.example/p/" + kPlanPage + "/?ticket=1", "evil.example"},
        {"another port", "https://pages.tolvane.app:8443/p/" + kPlanPage + "/?ticket=1", "pages.tolvane.app"},
        {"missing slash", "https://pages.tolvane.app/p/" + kPlanPage + "?ticket=1", "pages.tolvane.app"},
        {"fragment", "https://pages.tolvane.app/p/" + kPlanPage + "/#ticket=1", "pages.tolvane.app"},
        {"another page", "https://pages.tolvane.app/p/ChecklistDemoPage00002/?ticket=1", "pages.tolvane.app"},
        {"user info", "https://me@pages.tolvane.app/p/" + kPlanPage + "/?ticket=1", "pages.tolvane.app"},
        {"not a URL", "::not a url", "none"},
    };
    for (const auto& c : refused) {
        scriptAnswer("GET", open, SimResponse::json(QJsonObject{{"ok", true}, {"url", c.url}}));
        Log::Capture log;
        EXPECT_EQ(test::failureOf<PagesAPIError>(api().openURL(kPlanPage)).message(), "The page link was not valid.") << c.name;
        // Only the host is expected in the log, never checked as a whole URL. Text that does not
        // parse to a host is logged as "none".
        EXPECT_TRUE(log.contains("DROVANIX pages open refused an unexpected ticket URL host: " + c.loggedHost)) << c.name;
    }
    // An answer with no `url` at all is a shape error with its own text, distinct from a link that
    // was read and then refused.
    scriptAnswer("GET", open, SimResponse::json(QJsonObject{{"ok", true}}));
    EXPECT_EQ(test::failureOf<PagesAPIError>(api().openURL(kPlanPage)).message(),
              "Unexpected answer from the pages service.");

    // The stand-in's own foreign ticket, asked for through its script route.
    send("POST", "/api/homesim/pages/script", R"({"ticketHost":"evil.example"})");
    EXPECT_EQ(test::failureOf<PagesAPIError>(api().openURL(kPlanPage)).message(), "The page link was not valid.");
}

TEST_F(PagesAPITest, ALoopbackPagesOriginComparesItsPort)
{
    // An ASSERT, because if the origin were not accepted, the rest would be testing the built-in
    // one.
    ASSERT_TRUE(TolvanePagesHost::setOrigin(QUrl(QStringLiteral("http://127.0.0.1:18655"))));
    homesim::setPagesDemoOrigin(QUrl(QStringLiteral("http://127.0.0.1:18655")));
    EXPECT_EQ(test::runTask(api().openURL(kPlanPage)).port(), 18655);
    EXPECT_EQ(api().directURL(QStringLiteral("abc")), QUrl(QStringLiteral("http://127.0.0.1:18655/p/abc/?tnd=1")));
    homesim::setPagesDemoOrigin(QUrl(QStringLiteral("http://127.0.0.1:18656")));
    EXPECT_EQ(test::failureOf<PagesAPIError>(api().openURL(kPlanPage)).message(), "The page link was not valid.");
}

TEST_F(PagesAPITest, VaultEntryAddressCarriesTheTicketOnlyInItsFragment)
{
    const QUrl address =
        test::runTask(api().vaultEntryURL(kPlanPage, QStringLiteral("OPENAI_KEY"), QStringLiteral("OpenAI key"), QStringLiteral("r-1")));
    const homesim::SimRequest post = server().requestsTo("/api/home/pages/vault-entry-ticket").last();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("content-type"), "application/json");
    // Unlike the delete request above, this post carries no Origin header.
    EXPECT_FALSE(post.headers.contains("origin"));
    // The label is missing from the post: the server gets the page, name and request id, and the
    // label goes only into the address that is opened.
    EXPECT_EQ(post.json().toObject(), (QJsonObject{{"pageId", kPlanPage}, {"name", "OPENAI_KEY"}, {"requestId", "r-1"}}));

    EXPECT_EQ(address.scheme(), "http"); // the loopback stand-in server
    EXPECT_EQ(address.host(), "127.0.0.1");
    EXPECT_EQ(address.port(), server().port());
    EXPECT_EQ(address.path(), "/vault-entry");
    // Read fully decoded, so the space in "OpenAI key" appears as itself and not as %20.
    EXPECT_EQ(address.query(QUrl::FullyDecoded),
              "name=OPENAI_KEY&label=OpenAI key&page=" + kPlanPage + "&requestId=r-1&host=native");
    // Browsers do not send a URL's fragment to the server, so a ticket placed there stays out of
    // the request line; the next check makes sure the query does not hold it as well.
    EXPECT_TRUE(address.fragment().startsWith("ticket=vt-"));
    EXPECT_FALSE(address.query().contains("ticket"));

    // An `ok` answer without a ticket must fail instead of yielding an address that has none.
    server().script("POST", "/api/home/pages/vault-entry-ticket", SimResponse::json(QJsonObject{{"ok", true}}));
    EXPECT_EQ(test::failureOf<PagesAPIError>(api().vaultEntryURL(kPlanPage, "n", "l", "r")).message(),
              "Unexpected answer from the pages service.");
}

TEST_F(PagesAPITest, DirectURLOfTheBuiltInOrigin)
{
    EXPECT_EQ(api().directURL(QStringLiteral("abc")), QUrl(QStringLiteral("https://pages.tolvane.app/p/abc/?tnd=1")));
    // An id with a space and a newline must not turn the result into a `file:` URL.
    EXPECT_FALSE(api().directURL(QStringLiteral("a b\n")).isLocalFile());
}
