/*
 * Checks how APIError turns HTTP statuses, response bodies and caught exceptions into an error
 * kind, a text for the user and a retry decision. Raw bytes enter through fromResponse, decoded
 * text through fromStatus and other exceptions through from; results are compared with values
 * built by plain factories such as httpStatus and transport. The tests share no state, so their
 * order does not matter.
 */
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLError.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(APIError, UserTextsOfEveryCase)
{
    struct Case {
        APIError error;
        QString text;
    };
    // The 401, 302 and 403 rows keep the signed-out text whatever the body says, while a message
    // in a 500 or 413 body replaces the general text. Messages are trimmed. An empty "error"
    // string ends the lookup, so "message" is ignored, but a number or null there falls through to
    // "message".
    const QList<Case> cases{
        {APIError::badURL("/x y"), "Bad URL: /x y"},
        {APIError::httpStatus(401, R"({"error":"token revoked"})"), "Signed out by the server (HTTP 401). Sign out to sign in again."},
        {APIError::httpStatus(302, ""), "Signed out by the server (HTTP 302). Sign out to sign in again."},
        {APIError::httpStatus(403, R"({"message":"nope"})"), "Signed out by the server (HTTP 403). Sign out to sign in again."},
        {APIError::httpStatus(500, R"({"error":{"message":"  disk full \n"}})"), "disk full"},
        {APIError::httpStatus(500, R"({"error":"","message":"ignored"})"), "Server error (HTTP 500)."},
        {APIError::httpStatus(500, R"({"error":7,"message":"from message"})"), "from message"},
        {APIError::httpStatus(500, R"({"error":null,"message":" m "})"), "m"},
        {APIError::httpStatus(409, R"(["a"])"), "Server error (HTTP 409)."},
        {APIError::httpStatus(413, ""), "This file is too big. The limit is 25 MB."},
        {APIError::httpStatus(413, R"({"error":"Upload refused."})"), "Upload refused."},
        {APIError::httpStatus(404, "not json"), "Server error (HTTP 404)."},
        {APIError::decoding("/api/home/health", "keyNotFound ok"), "Unexpected response shape from /api/home/health."},
        {APIError::transport("offline"), "Network error: offline"},
        {APIError::notAuthenticated(), "Your session has expired. Sign out to sign in again."},
        {APIError::serverRestarting(), "Tolvane is not answering. Your last view is kept."},
        {APIError::cancelled(), "Cancelled."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.text);
        EXPECT_STREQ(c.error.what(), c.text.toUtf8().constData());
    }
}

TEST(APIError, RestartRuleTellsAnHTMLPageOrBareGatewayFromAnHTTPFailure)
{
    // A 503 without a readable JSON message counts as a restart; with one, as below, it stays an
    // HTTP failure that shows the message.
    EXPECT_EQ(APIError::fromStatus(503, ""), APIError::serverRestarting());
    EXPECT_EQ(APIError::fromStatus(503, "").errorDescription(), "Tolvane is not answering. Your last view is kept.");
    const APIError withMessage = APIError::fromStatus(503, R"({"message":"maintenance until 5"})");
    EXPECT_EQ(withMessage, APIError::httpStatus(503, R"({"message":"maintenance until 5"})"));
    EXPECT_EQ(withMessage.errorDescription(), "maintenance until 5");
    EXPECT_EQ(APIError::fromStatus(502, R"({"error":"bad upstream"})").kind(), APIError::Case::httpStatus);
    // Plain text is no JSON message, so a 504 carrying it still counts as a restart.
    EXPECT_EQ(APIError::fromStatus(504, "gateway timeout").kind(), APIError::Case::serverRestarting);
    // An HTML page means a restart even under status 200 or 404, and the tag may be upper case or
    // follow other markup.
    EXPECT_EQ(APIError::fromStatus(200, "<!DOCTYPE html><p>restarting"), APIError::serverRestarting());
    EXPECT_EQ(APIError::fromStatus(404, "<p>x</p><HTML lang=en>"), APIError::serverRestarting());
    EXPECT_EQ(APIError::fromStatus(400, "<meta charset=utf-8>"), APIError::serverRestarting());
    // The tag name must end where the word ends.
    EXPECT_EQ(APIError::fromStatus(404, "<htmlx>"), APIError::httpStatus(404, "<htmlx>"));
    EXPECT_EQ(APIError::fromStatus(500, "<headline>"), APIError::httpStatus(500, "<headline>"));
}

TEST(APIError, OnlyTheFirst500BytesOfARawBodyAreKept)
{
    // The 500 spaces fill the kept part, so the tag starts just past the cut and the 400 stays an
    // ordinary failure.
    QByteArray late(500, ' ');
    late += "<html><body>restarting</body></html>";
    EXPECT_EQ(APIError::fromResponse(400, late).kind(), APIError::Case::httpStatus);
    // 493 spaces and the 6 bytes of the tag make 499, so the whole tag is still seen.
    QByteArray early(499 - 6, ' ');
    early += "<html>";
    EXPECT_EQ(APIError::fromResponse(400, early).kind(), APIError::Case::serverRestarting);

    EXPECT_EQ(APIError::errorBodyText("plain"), "plain");
    // A cut inside a multi-byte character leaves no valid text: empty.
    QByteArray cut(499, 'a');
    // The character takes two bytes, 501 in all; the cut at 500 keeps half of it.
    cut += "\xC3\xA9";
    EXPECT_EQ(APIError::errorBodyText(cut), QString());
    // Here the cut falls between characters: 499 letters plus "b" remain, and the two-byte
    // character is dropped whole.
    EXPECT_EQ(APIError::errorBodyText(QByteArray(499, 'a') + "b\xC3\xA9").size(), 500);
    EXPECT_EQ(APIError::errorBodyText("\xFF\xFE bad"), QString());
}

TEST(APIError, RetryableCases)
{
    for (int status : {408, 429, 502, 503, 504}) EXPECT_TRUE(APIError::httpStatus(status, "").isRetryable()) << status;
    for (int status : {400, 401, 404, 409, 413, 500}) EXPECT_FALSE(APIError::httpStatus(status, "").isRetryable()) << status;
    EXPECT_TRUE(APIError::transport("x").isRetryable());
    EXPECT_TRUE(APIError::serverRestarting().isRetryable());
    EXPECT_FALSE(APIError::cancelled().isRetryable());
    EXPECT_FALSE(APIError::notAuthenticated().isRetryable());
    EXPECT_FALSE(APIError::badURL("/").isRetryable());
    EXPECT_FALSE(APIError::decoding("/", "").isRetryable());
}

TEST(APIError, FromMapsAnyError)
{
    // The parameter is taken by value as auto because make_exception_ptr stores the static type; a
    // base-class parameter would slice the error.
    const auto map = [](auto error) { return APIError::from(std::make_exception_ptr(error)); };
    EXPECT_EQ(map(APIError::decoding("/api/x", "bad")), APIError::decoding("/api/x", "bad"));
    EXPECT_EQ(map(CancelledError()), APIError::cancelled());
    EXPECT_EQ(map(URLError(URLError::cancelled, "cancelled")), APIError::cancelled());
    // The "x" must disappear: these three codes get a fixed sentence instead of the error's own
    // text.
    EXPECT_EQ(map(URLError(URLError::timedOut, "x")), APIError::transport("The request timed out."));
    EXPECT_EQ(map(URLError(URLError::cannotConnectToHost, "x")), APIError::transport("Could not connect to the server."));
    EXPECT_EQ(map(URLError(URLError::networkConnectionLost, "x")), APIError::transport("The network connection was lost."));
    // Any other code passes the platform's own description through.
    EXPECT_EQ(map(URLError(URLError::notConnectedToInternet, "The Internet connection appears to be offline.")),
              APIError::transport("The Internet connection appears to be offline."));
    EXPECT_EQ(map(JsonError("a.b", "expected text")), APIError::transport("a.b: expected text"));
    EXPECT_EQ(map(std::runtime_error("boom")), APIError::transport("boom"));
    // An int carries no description, so just the kind is checked.
    EXPECT_EQ(APIError::from(std::make_exception_ptr(42)).kind(), APIError::Case::transport);
}
