/*
 * Turns captured exceptions from the network, API and JSON layers into a yes or no on whether the
 * request timed out, and into one sentence for the user. Timeouts name the waiting time, unusable
 * or oversized answers get their own wording, and the other errors put their own text after
 * "Couldn't reach". The errors travel as std::exception_ptr, which lets one function accept
 * unrelated exception types.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/RequestProgress.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLError.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(RequestProgressFailure, TimeOutsAndOtherFailures)
{
    const auto urlTimeout = std::make_exception_ptr(URLError(URLError::timedOut, "timed out"));
    // An APIError timeout is recognised by its whole text, so the extra word in otherTransport is
    // enough to make it an ordinary transport failure.
    const auto apiTimeout = std::make_exception_ptr(APIError::transport("The request timed out."));
    const auto otherTransport = std::make_exception_ptr(APIError::transport("The request timed out. Again"));
    const auto status = std::make_exception_ptr(APIError::httpStatus(500, R"({"error":"disk full"})"));
    const auto urlOther = std::make_exception_ptr(URLError(URLError::cannotFindHost, "A server with the specified hostname could not be found."));

    EXPECT_TRUE(RequestProgress::isTimeout(urlTimeout));
    EXPECT_TRUE(RequestProgress::isTimeout(apiTimeout));
    EXPECT_FALSE(RequestProgress::isTimeout(otherTransport));
    EXPECT_FALSE(RequestProgress::isTimeout(status));
    EXPECT_FALSE(RequestProgress::isTimeout(urlOther));
    EXPECT_FALSE(RequestProgress::isTimeout(std::make_exception_ptr(std::runtime_error("x"))));

    EXPECT_EQ(RequestProgress::failureMessageFor("Mac mini", urlTimeout, 30), "Mac mini didn't answer in 30 s.");
    EXPECT_EQ(RequestProgress::failureMessageFor("Home", apiTimeout, 14.5), "Home didn't answer in 15 s.");
    // For an HTTP error the "error" text inside the JSON body is shown, not the status code or the
    // raw body.
    EXPECT_EQ(RequestProgress::failureMessageFor("Home", status, 15), "Couldn't reach Home: disk full");
    EXPECT_EQ(RequestProgress::failureMessageFor("Pi", urlOther, 15),
              "Couldn't reach Pi: A server with the specified hostname could not be found.");
    EXPECT_EQ(RequestProgress::failureMessageFor("Pi", otherTransport, 15),
              "Couldn't reach Pi: Network error: The request timed out. Again");
}

// An answer that came but cannot be used is not a failure to reach the server.
TEST(RequestProgressFailure, AnswersThatCameButCannotBeUsedSaySo)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString text;
    };
    // The server did answer in these rows, except in the last, which is the contrast. Parser
    // detail such as "rows: not an array" stays out of the text, and both sources of an oversized
    // answer give the same sentence.
    const Case cases[] = {
        {"wrong shape", std::make_exception_ptr(APIError::decoding("/api/home/session-search", "rows: not an array")),
         "Home server answered something unexpected."},
        {"malformed JSON", std::make_exception_ptr(JsonError("", "unexpected end of input")),
         "Home server answered something unexpected."},
        {"too large, from the transport", std::make_exception_ptr(URLError(URLError::dataLengthExceedsMaximum, "x")),
         "The answer from Home server was too large."},
        {"too large, from the client", std::make_exception_ptr(APIError::tooLarge()),
         "The answer from Home server was too large."},
        {"unreachable", std::make_exception_ptr(URLError(URLError::cannotConnectToHost, "Could not connect to the server.")),
         "Couldn't reach Home server: Could not connect to the server."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RequestProgress::isTimeout(c.error));
        EXPECT_EQ(RequestProgress::failureMessageFor("Home server", c.error, 60), c.text);
    }
    // The conversion to APIError is given no server name, so its text says "the home server" where
    // failureMessageFor puts the name it receives.
    EXPECT_EQ(APIError::from(URLError(URLError::dataLengthExceedsMaximum, "x")).errorDescription(),
              "The answer from the home server was too large.");
}
