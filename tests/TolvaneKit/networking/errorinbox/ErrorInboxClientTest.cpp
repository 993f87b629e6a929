#include "TolvaneKit/models/errorinbox/ErrorInboxRecords.h"
#include "TolvaneKit/networking/errorinbox/ErrorInboxClient.h"
#include "homesim/HomeServer.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

class ErrorInboxClientTest : public test::HomesimTest {
protected:
    ErrorInboxClient client()
    {
        return ErrorInboxClient(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false));
    }
    // Routes one answer, asks for the summary and returns the failure's message. Success gives a
    // marker text instead of an empty string, because an empty message is itself an expected
    // result in the table. Any other exception type passes through and fails the test.
    QString summaryFailure(int status, const QByteArray& body)
    {
        // The handler stays registered after this method returns, so it holds copies of the status
        // and body.
        server().route("GET", "/api/home/errors/summary", [status, body](const homesim::SimRequest&) {
            return homesim::SimResponse::text(body, status, "application/json");
        });
        ErrorInboxClient c = client();
        try {
            (void)test::runTask(c.summary(CancellationToken::none()));
        } catch (const ErrorInboxError& e) {
            return e.message();
        }
        return QStringLiteral("(no failure)");
    }
};

QByteArray inboxBytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

TEST_F(ErrorInboxClientTest, ReadsAnAnswerOnlyWhenItSaysOk)
{
    const QJsonArray apps{QJsonObject{{"app", "web"}, {"counts", QJsonObject{{"new", 2}, {"open", 5}}}}};
    // The text is longer than the limit, so the table can show that 300 characters come back as
    // the first 240.
    const QString longText(300, QLatin1Char('e'));
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString failure;
    };
    // "ok" has to be true and the status good before the records are read: a full list on 503 is
    // still unreadable. A false "ok" lets the server's text through on either status, even when
    // that text is empty, but a text that is not a string is replaced by the fixed one. Once an
    // answer on 200 says ok, missing or malformed apps give the other text, "Unexpected answer
    // from Tolvane."
    const Case cases[] = {
        {"no ok member", 200, inboxBytes({{"apps", apps}}), "The error list could not be read."},
        {"ok false with text", 500, inboxBytes({{"ok", false}, {"error", "Inbox offline."}}), "Inbox offline."},
        {"ok false on 200", 200, inboxBytes({{"ok", false}, {"error", "Nope."}}), "Nope."},
        {"ok true on 503", 503, inboxBytes({{"ok", true}, {"apps", apps}}), "The error list could not be read."},
        {"text cut at 240", 500, inboxBytes({{"ok", false}, {"error", longText}}), longText.left(240)},
        {"empty text", 500, inboxBytes({{"ok", false}, {"error", ""}}), ""},
        {"error of the wrong type", 500, inboxBytes({{"ok", false}, {"error", 5}}), "The error list could not be read."},
        {"not json", 200, "<html>", "The error list could not be read."},
        {"a list", 200, "[]", "The error list could not be read."},
        {"ok but no apps", 200, inboxBytes({{"ok", true}}), "Unexpected answer from Tolvane."},
        {"ok but a bad app", 200, inboxBytes({{"ok", true}, {"apps", QJsonArray{QJsonObject{{"app", 3}}}}}),
         "Unexpected answer from Tolvane."},
    };
    for (const Case& c : cases) EXPECT_EQ(summaryFailure(c.status, c.body), c.failure) << c.name;

    server().routeJson("GET", "/api/home/errors/summary", QJsonObject{{"ok", true}, {"apps", apps}});
    ErrorInboxClient c = client();
    const ErrorInboxSummary summary = test::runTask(c.summary(CancellationToken::none()));
    ASSERT_EQ(summary.apps.size(), 1);
    EXPECT_EQ(summary.apps[0].app, "web");
    // Only "new" and "open" were sent, as 2 and 5; the counts left out read as 0.
    EXPECT_EQ(summary.apps[0].counts, (ErrorInboxCounts{2, 5, 0, 0}));
    // An empty list is a valid answer, unlike the missing "apps" in the table above.
    server().routeJson("GET", "/api/home/errors/summary", QJsonObject{{"ok", true}, {"apps", QJsonArray{}}});
    EXPECT_TRUE(test::runTask(c.summary(CancellationToken::none())).apps.isEmpty());
}

TEST_F(ErrorInboxClientTest, GroupsAskForEveryStatusWithTheNameEscaped)
{
    server().routeJson("GET", "/api/home/errors/groups",
                       QJsonObject{{"ok", true},
                                   {"counts", QJsonObject{{"new", 1}}},
                                   {"groups", QJsonArray{QJsonObject{{"groupId", "g1"}, {"sample", "bad"}}}}});
    ErrorInboxClient c = client();
    const ErrorInboxGroups groups = test::runTask(c.groups(QStringLiteral("my app&co"), CancellationToken::none()));
    ASSERT_EQ(groups.groups.size(), 1);
    // The sample was sent as the plain string "bad". It reads as absent and does not cost the
    // group its place in the list.
    EXPECT_EQ(groups.groups[0].sample, std::nullopt);
    const auto requests = server().requests();
    // Stops the test here if nothing was recorded, since last() must not be called on an empty
    // list.
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().rawPathAndQuery, "/api/home/errors/groups?app=my%20app&co&status=new,open,muted,resolved");
    EXPECT_EQ(ErrorInboxClient::groupsQuery(QStringLiteral("a+b=c\u00e9")), "app=a+b=c%C3%A9&status=new,open,muted,resolved");

    // The id is required: one group without it fails the whole answer, and is not skipped.
    server().routeJson("GET", "/api/home/errors/groups",
                       QJsonObject{{"ok", true}, {"counts", QJsonObject{}}, {"groups", QJsonArray{QJsonObject{{"title", "x"}}}}});
    try {
        (void)test::runTask(c.groups(QStringLiteral("web"), CancellationToken::none()));
        ADD_FAILURE() << "a group without groupId must fail the answer";
    } catch (const ErrorInboxError& e) {
        EXPECT_EQ(e.message(), "Unexpected answer from Tolvane.");
    }
}

TEST_F(ErrorInboxClientTest, NoAnswerReadsAsUnreadable)
{
    // Nothing is expected to listen on port 1 of the local machine, so the connection itself fails
    // and there is no status or body to read.
    ErrorInboxClient c(APIClient(QUrl("http://127.0.0.1:1"), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false));
    try {
        (void)test::runTask(c.summary(CancellationToken::none()));
        ADD_FAILURE() << "no server must fail";
    } catch (const ErrorInboxError& e) {
        EXPECT_EQ(e.message(), "The error list could not be read.");
    }
}

} // namespace
