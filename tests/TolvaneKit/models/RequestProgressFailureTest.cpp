#include "TolvaneKit/models/RequestProgress.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLError.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(RequestProgressFailure, TimeOutsAndOtherFailures)
{
    const auto urlTimeout = std::make_exception_ptr(URLError(URLError::timedOut, "timed out"));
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
    EXPECT_EQ(RequestProgress::failureMessageFor("Home", status, 15), "Couldn't reach Home: disk full");
    EXPECT_EQ(RequestProgress::failureMessageFor("Pi", urlOther, 15),
              "Couldn't reach Pi: A server with the specified hostname could not be found.");
    EXPECT_EQ(RequestProgress::failureMessageFor("Pi", otherTransport, 15),
              "Couldn't reach Pi: Network error: The request timed out. Again");
}
