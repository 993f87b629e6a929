// The ask-card client against the stand-in server: the demo list, answers
// with their bodies and escaped paths, and every failure turned into its code
// and sentence (the server's envelope, a bare status, an HTML 500, "ok":
// false, an undecodable answer, no network, a cancelled load).
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/askcards/AskCardClient.h"
#include "homesim/demo/AskCardsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace tolvane {
namespace {

// Drives the ask-card client over HTTP and checks both ends: what reached the server, and what the
// caller got back or caught. SetUp() installs the demo routes, client() builds a new client for
// each call, and failure() turns an expected throw into a value that can be compared. What carries
// over between calls is the server's state, so a decline made early in the first test makes a
// later one fail. The second test puts scripted answers in front of the demo's and asks again for
// each.
class AskCardClientTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base has to run first, because server() is used right after it. The lambda hands
        // each handler back unchanged, so the demo routes run as they are.
        test::HomesimTest::SetUp();
        homesim::installAskCardsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    AskCardClient client() const
    {
        return AskCardClient::live(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false));
    }
    // Takes the task by value and moves it into runTask(). An exception of another type is not
    // caught here; it leaves the helper and fails the test under its own name.
    template <class T> AskCardError failure(QCoro::Task<T> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (const AskCardError& error) {
            return error;
        }
        // Reached when the task ended without throwing. FAIL() cannot be used here, because it
        // returns no value; ADD_FAILURE() records the failure and lets the function go on to its
        // return.
        ADD_FAILURE() << "no AskCardError";
        return AskCardError({}, {});
    }
};

TEST_F(AskCardClientTest, ListsTheDemoCardsAndAnswersThroughEscapedPaths)
{
    const QList<AskCard> cards = test::runTask(client().cards({"server", "gemini", "s-cert-renew"}));
    // Must stop the test on a mismatch, since first() on an empty list is undefined.
    ASSERT_EQ(cards.size(), 7);
    EXPECT_EQ(cards.first().cardId, "ask-ca");
    const auto listed = server().requestsTo("/api/home/ask-cards");
    ASSERT_EQ(listed.size(), 1);
    // The list request has neither body nor content type, unlike the POSTs further down.
    EXPECT_TRUE(listed.first().body.isEmpty());
    EXPECT_TRUE(listed.first().header("content-type").isEmpty());

    // A card id with "/" and a space is one escaped path segment.
    const std::optional<AskCard> picked = test::runTask(
        client().answer("ask/dns check 1", AskAnswers{{"action", AskAnswerValue::text("keep")}, {"go", AskAnswerValue::flag(true)}}));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->state, AskCardState::answered);
    // The lookup goes by the decoded path, where the id's own "/" looks like a separator. The raw
    // path below is what proves the escaping: "ask/dns check 1" has to travel as
    // ask%2Fdns%20check%201.
    const auto posts = server().requestsTo("/api/home/ask-cards/ask/dns check 1/answer");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_TRUE(posts.first().rawPathAndQuery.startsWith("/api/home/ask-cards/ask%2Fdns%20check%201/answer"))
        << posts.first().rawPathAndQuery.toStdString();
    EXPECT_EQ(posts.first().header("content-type"), "application/json");
    // A text answer becomes a JSON string and a flag a JSON boolean, not the string "true".
    EXPECT_EQ(posts.first().json().toObject().value("answers").toObject(),
              (QJsonObject{{"action", "keep"}, {"go", true}}));

    // The demo remembers this decline, and the last check of the test depends on it. The own
    // answer goes to another card, so the two do not disturb each other.
    test::runTask(client().decline("ask-ca"));
    test::runTask(client().answerOwn("ask-name", "in my words"));
    const auto declines = server().requestsTo("/api/home/ask-cards/ask-ca/decline");
    ASSERT_EQ(declines.size(), 1);
    // A decline has nothing to say but still sends an empty JSON object with its content type.
    EXPECT_EQ(declines.first().body, "{}");
    EXPECT_EQ(declines.first().header("content-type"), "application/json");
    // Own words use the same route as picked answers. Comparing the whole object shows that no
    // "answers" key goes along with "ownAnswer".
    EXPECT_EQ(server().requestsTo("/api/home/ask-cards/ask-name/answer").first().json().toObject(),
              (QJsonObject{{"ownAnswer", "in my words"}}));
    // The decline now refuses as "not_waiting" with the server's sentence.
    const AskCardError again = failure(client().decline("ask-ca"));
    EXPECT_EQ(again.code(), "not_waiting");
    EXPECT_EQ(again.message(), "This question is no longer waiting.");
}

TEST_F(AskCardClientTest, FailuresBecomeCodesAndSentences)
{
    struct Case {
        homesim::SimResponse answer;
        const char* code;
        QString message;
    };
    // Longer than the 240 characters a message may keep, so the 422 case shows the cut: 300 go in,
    // 240 come out.
    const QString longText(300, QLatin1Char('e'));
    // The status is judged before the body is read: HTML with 500 gives "http_500", the same kind
    // of page with 200 gives "bad_answer". "ok": false fails even under 200, hence "http_200". The
    // server's "error" text replaces the general sentence when there is one. A success without
    // "cards", or with a card that has just its id, cannot be decoded.
    const Case cases[] = {
        {homesim::SimResponse::empty(409), "http_409", "The request failed (HTTP 409)."},
        {homesim::SimResponse::html("<html>Internal Server Error</html>", 500), "http_500", "The request failed (HTTP 500)."},
        {homesim::SimResponse::json(QJsonObject{{"ok", false}}), "http_200", "The request failed (HTTP 200)."},
        {homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Nope."}}), "http_200", "Nope."},
        {homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", longText}}, 422), "http_422", longText.left(240)},
        {homesim::SimResponse::json(QJsonObject{{"ok", true}}), "bad_answer", "Unexpected answer from Tolvane."},
        {homesim::SimResponse::json(QJsonObject{{"cards", QJsonArray{QJsonObject{{"cardId", "x"}}}}}), "bad_answer",
         "Unexpected answer from Tolvane."},
        {homesim::SimResponse::html("<html>sign in</html>"), "bad_answer", "Unexpected answer from Tolvane."},
    };
    for (const Case& c : cases) {
        // Scripted anew in each round, so the one list request that follows gets this case's
        // answer and not the demo's.
        server().script("GET", "/api/home/ask-cards", c.answer);
        const AskCardError error = failure(client().cards({"server", "gemini", "s-cert-renew"}));
        EXPECT_EQ(error.code(), c.code) << c.message.toStdString();
        EXPECT_EQ(error.message(), c.message);
    }
    // A list with "ok" of the wrong type has no envelope and reads; a stray "code" under ok is ignored.
    server().script("GET", "/api/home/ask-cards",
                    homesim::SimResponse::json(QJsonObject{{"ok", "false"}, {"code", "x"}, {"cards", QJsonArray{}}}));
    EXPECT_TRUE(test::runTask(client().cards({"server", "gemini", "s-cert-renew"})).isEmpty());
    // A decline answered {} succeeds without a card.
    server().script("POST", "/api/home/ask-cards/ask-otp/decline", homesim::SimResponse::json(QJsonObject{}));
    // Unlike the list, where a missing "cards" is an error, a missing card is allowed here and
    // gives an empty optional.
    EXPECT_FALSE(test::runTask(client().decline("ask-otp")));

    // No server: "network"; a cancelled load: cancelled.
    const AskCardClient offline = AskCardClient::live(
        APIClient(QUrl("http://127.0.0.1:1"), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false));
    // The connection fails before there is any HTTP status, so the code cannot be of the "http_"
    // form.
    const AskCardError network = failure(offline.cards({"server", "gemini", "s-cert-renew"}));
    EXPECT_EQ(network.code(), "network");
    EXPECT_EQ(network.message(), "The question did not reach Tolvane.");
    CancellationToken cancelled;
    // Cancelling before the call makes the outcome independent of timing. It is expected as an
    // APIError, so the check does not go through failure().
    cancelled.cancel();
    EXPECT_THROW(test::runTask(client().cards({"server", "gemini", "s-cert-renew"}, cancelled)), APIError);
}

} // namespace
} // namespace tolvane
