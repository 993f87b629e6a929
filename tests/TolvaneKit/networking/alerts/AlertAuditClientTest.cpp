// The alert audit client against the stand-in server: the exact paths and
// query (escaped cursor, verdict only when given), the bodies (recheck {},
// feedback with a trimmed note left out when empty), the refusals with and
// without the server's text, a wrongly shaped answer and an HTML 500.
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/alerts/AlertAuditClient.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {
namespace {

const QString kAuditRoute = QStringLiteral("/api/home/notify/audit");

class AlertAuditClientTest : public test::HomesimTest {
public:
    AlertAuditClient client() { return AlertAuditClient(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false)); }
    void answer(const QByteArray& method, const QString& route, const QByteArray& body)
    {
        // The body is captured by value because the handler runs later, when the request arrives
        // and the caller's argument may be gone.
        server().route(method, route, [body](const homesim::SimRequest&) { return homesim::SimResponse::json(json::parse(body)); });
    }
    /// The failure text of a call: "" on success; "api:" before an APIError's.
    template <class T> QString failureOf(QCoro::Task<T> task)
    {
        // The two error types are kept apart on purpose: a refusal by the server gives its bare
        // sentence, while a transport or decoding error gets the prefix. Any other exception
        // passes through and fails the test.
        try {
            test::runTask(std::move(task));
            return QString();
        } catch (const NotificationSettingsError& e) {
            return e.message();
        } catch (const APIError& e) {
            return QStringLiteral("api:") + e.errorDescription();
        }
    }
};

TEST_F(AlertAuditClientTest, TheListAsksForExactlyItsParameters)
{
    answer("GET", kAuditRoute, R"({"ok":true,"items":[{"id":"a"}],"nextCursor":"o/50"})");
    const AlertAuditPage first = test::runTask(client().list(50, std::nullopt, std::nullopt));
    EXPECT_EQ(first.items.size(), 1);
    // The cursor holds characters with a meaning of their own in a query. Sent raw, the plus could
    // be read as a space, so "a/b+c=d" has to go out as a%2Fb%2Bc%3Dd.
    test::runTask(client().list(50, QStringLiteral("a/b+c=d"), AlertVerdict::wrong));
    const QList<homesim::SimRequest> sent = server().requestsTo(kAuditRoute);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].rawPathAndQuery, "/api/home/notify/audit?limit=50");
    EXPECT_EQ(sent[1].rawPathAndQuery, "/api/home/notify/audit?limit=50&cursor=a%2Fb%2Bc%3Dd&verdict=wrong");
}

TEST_F(AlertAuditClientTest, ItemRoutesKeepTheIdOneSegmentAndSendTheirBodies)
{
    const QString id = QStringLiteral("a b/c");
    // Routes and recorded requests are looked up by the decoded path, so the slash of the id
    // appears plainly here. Only rawPathAndQuery shows that it was sent as %2F.
    const QString path = kAuditRoute + QStringLiteral("/a b/c");
    answer("GET", path, R"({"ok":true,"item":{"id":"a b/c","title":"T"}})");
    answer("POST", path + "/recheck", R"({"ok":true})");
    answer("POST", path + "/feedback", R"({"ok":true})");
    EXPECT_EQ(test::runTask(client().item(id)).title, "T");
    test::runTask(client().recheck(id));
    // Trimming leaves nothing of this note, so the key is left out of the body, just as when no
    // note is given.
    test::runTask(client().feedback(id, AlertVerdict::vague, QStringLiteral(" \n\t ")));
    test::runTask(client().feedback(id, AlertVerdict::wrong, QStringLiteral("  ok \n")));
    test::runTask(client().feedback(id, AlertVerdict::correct, std::nullopt));
    EXPECT_EQ(server().requestsTo(path).first().rawPathAndQuery, "/api/home/notify/audit/a%20b%2Fc");
    EXPECT_EQ(server().requestsTo(path + "/recheck").first().body, "{}");
    const QList<homesim::SimRequest> answers = server().requestsTo(path + "/feedback");
    // Stops the test here if the count is off, because the indexing below would go past the end of
    // the list.
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0].body, R"({"verdict":"vague"})");
    EXPECT_EQ(answers[1].body, R"({"verdict":"wrong","note":"ok"})");
    EXPECT_EQ(answers[2].body, R"({"verdict":"correct"})");
}

TEST_F(AlertAuditClientTest, RefusalsCarryTheServerTextOrTheCallsOwnSentence)
{
    const QString path = kAuditRoute + QStringLiteral("/x");
    answer("GET", kAuditRoute, R"({"ok":false})");
    // This one says "ok": true but has no item, which is reported like a refusal and not as a
    // decoding error.
    answer("GET", path, R"({"ok":true})");
    answer("POST", path + "/recheck", R"({"ok":false})");
    answer("POST", path + "/feedback", R"({"ok":false})");
    EXPECT_EQ(failureOf(client().list(50, std::nullopt, std::nullopt)), "The alert list could not load.");
    EXPECT_EQ(failureOf(client().item("x")), "That alert could not load.");
    EXPECT_EQ(failureOf(client().recheck("x")), "Could not start the check.");
    EXPECT_EQ(failureOf(client().feedback("x", AlertVerdict::wrong, std::nullopt)), "Your answer could not be saved.");

    // Routing the same method and path again replaces the answer given above.
    answer("GET", kAuditRoute, R"({"ok":false,"error":"The checker is off."})");
    answer("POST", path + "/recheck", R"({"ok":false,"error":"Daily limit reached."})");
    EXPECT_EQ(failureOf(client().list(50, std::nullopt, std::nullopt)), "The checker is off.");
    EXPECT_EQ(failureOf(client().recheck("x")), "Daily limit reached.");
    // An empty list is a success and must not bring up the sentence for a list that could not
    // load.
    answer("GET", kAuditRoute, R"({"ok":true,"items":[]})");
    EXPECT_TRUE(test::runTask(client().list(50, std::nullopt, std::nullopt)).items.isEmpty());
}

TEST_F(AlertAuditClientTest, WrongShapesAndServerErrorsAreTheClientsOwnErrors)
{
    const QString path = kAuditRoute + QStringLiteral("/x");
    // Here "ok" itself is missing. That is a wrong shape and gives a decoding error, while "ok":
    // false is a refusal with a sentence.
    answer("GET", path, R"({"item":{"id":"x"}})");
    answer("POST", path + "/feedback", R"({"ok":"yes"})");
    answer("GET", kAuditRoute, R"(["not a page"])");
    EXPECT_TRUE(failureOf(client().item("x")).startsWith("api:"));
    EXPECT_TRUE(failureOf(client().feedback("x", AlertVerdict::wrong, std::nullopt)).startsWith("api:"));
    EXPECT_TRUE(failureOf(client().list(50, std::nullopt, std::nullopt)).startsWith("api:"));
    // Routed directly because answer() can only send JSON.
    server().route("POST", path + "/recheck", [](const homesim::SimRequest&) {
        return homesim::SimResponse::html("<html><body>Internal Server Error</body></html>", 500);
    });
    EXPECT_TRUE(failureOf(client().recheck("x")).startsWith("api:")) << "not the fallback sentence";
}

} // namespace
} // namespace tolvane
