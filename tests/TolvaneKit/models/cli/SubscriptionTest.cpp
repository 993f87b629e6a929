/*
 * Checks the records behind signing in to a provider: the status list, the start of a login, its
 * later state and the error shown to the user. Status and login start are strict, so a missing or
 * mistyped required member rejects the answer. The login state is lenient about unknown text,
 * which it reads as the error state. The verification link is kept as text at decode time and
 * judged only when it is asked for, so a record can be valid without having a usable link.
 */
#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/SubscriptionLoginStart.h"
#include "TolvaneKit/models/cli/SubscriptionLoginState.h"
#include "TolvaneKit/models/cli/SubscriptionStatus.h"
#include "TolvaneKit/models/cli/SubscriptionsError.h"

#include <QtCore/QSet>

using namespace tolvane;
using namespace tolvane::clitest;

TEST(Subscriptions, StatusIsStrict)
{
    const SubscriptionStatus s = decode<SubscriptionStatus>(
        R"({"machine":"mac","providers":[{"id":"chatgpt","label":"ChatGPT","signedIn":true},{"id":"x","label":"X","signedIn":false}]})");
    EXPECT_EQ(s, (SubscriptionStatus{"mac", {{"chatgpt", "ChatGPT", true}, {"x", "X", false}}}));

    struct Case {
        const char* json;
        const char* expected;
    };
    // There is no default for signedIn: leaving it out fails the answer, so an incomplete entry
    // cannot pass for a signed-out one.
    const Case cases[] = {
        {R"({"machine":"mac","providers":[{"id":"chatgpt","label":"ChatGPT"}]})", "providers[0].signedIn: missing"},
        {R"({"machine":"mac","providers":[{"id":"a","label":"A","signedIn":"yes"}]})",
         "providers[0].signedIn: expected true or false, found text"},
        {R"({"providers":[]})", "machine: missing"},
        {R"({"machine":"mac"})", "providers: missing"},
        {R"({"machine":"mac","providers":{}})", "providers: expected a list, found an object"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeErrorText<SubscriptionStatus>(c.json), c.expected) << c.json;

    // The two differ only in signedIn, which is part of equality. A provider whose sign-in changes
    // is therefore a different value, and a set keeps both.
    const SubscriptionProvider a{"chatgpt", "ChatGPT", true};
    const SubscriptionProvider b{"chatgpt", "ChatGPT", false};
    EXPECT_NE(a, b);
    EXPECT_EQ((QSet<SubscriptionProvider>{a, b, a}).size(), 2);
    EXPECT_EQ(json::toBytes(a.toJson()), R"({"id":"chatgpt","label":"ChatGPT","signedIn":true})");
    // Uses the entry with signedIn false, so the round trip shows that a false is written and read
    // back, not dropped.
    EXPECT_EQ(SubscriptionProvider::fromJson(b.toJson(), {}), b);
}

TEST(Subscriptions, LoginStartAndVerificationLink)
{
    const SubscriptionLoginStart start = decode<SubscriptionLoginStart>(
        R"({"loginId":"L1","userCode":"WXYZ-1234","verificationUri":"https://auth.example/device"})");
    EXPECT_EQ(start.loginId, "L1");
    EXPECT_FALSE(start.expiresAt);
    // Guards the dereference on the next line.
    ASSERT_TRUE(start.verificationURL());
    EXPECT_EQ(start.verificationURL()->host(), "auth.example");
    // The link "u" gives no error, because decoding does not judge it. The expiry is kept as the
    // text that came in, with no conversion to a date.
    EXPECT_EQ(decode<SubscriptionLoginStart>(
                  R"({"loginId":"L","userCode":"C","verificationUri":"u","expiresAt":"2025-01-01T00:00:00Z"})")
                  .expiresAt,
              opt("2025-01-01T00:00:00Z"));
    EXPECT_EQ(decodeErrorText<SubscriptionLoginStart>(R"({"loginId":"L","userCode":"C","verificationUri":"u","expiresAt":5})"),
              "expiresAt: expected text, found a number");
    EXPECT_EQ(decodeErrorText<SubscriptionLoginStart>(R"({"loginId":"L","verificationUri":"u"})"), "userCode: missing");

    // The scheme has to be https in lower case: HTTPS gives no link, although URL syntax treats
    // the two alike. Text without a scheme gives none either. The slashes are not required, as
    // https:auth.example shows.
    const std::pair<const char*, bool> links[] = {
        {"https://auth.example", true}, {"https://auth.example/device?x=1", true},
        {"http://auth.example/device", false}, {"auth.example/device", false}, {"ftp://auth.example", false},
        {"HTTPS://auth.example", false}, {"https:auth.example", true},
    };
    for (const auto& [uri, present] : links) {
        SubscriptionLoginStart s{"L", "C", uri, std::nullopt};
        EXPECT_EQ(s.verificationURL().has_value(), present) << uri;
    }
}

TEST(Subscriptions, LoginStates)
{
    using S = SubscriptionLoginState::State;
    struct Case {
        const char* json;
        S state;
        std::optional<QString> message;
    };
    // A missing, null or unknown state becomes error, and a message that came with it is kept. The
    // match is case-sensitive, so "Signed_in" is error while "signed_in" is signedIn. Only a state
    // that is not text, like the 3 below, fails the decode.
    const Case cases[] = {
        {R"({"state":"waiting"})", S::waiting, std::nullopt},
        {R"({"state":"signed_in"})", S::signedIn, std::nullopt},
        {R"({"state":"expired","message":null})", S::expired, std::nullopt},
        {R"({"state":"error","message":"Denied"})", S::error, opt("Denied")},
        {R"({"message":"Lost"})", S::error, opt("Lost")},
        {R"({"state":null})", S::error, std::nullopt},
        {R"({"state":"done"})", S::error, std::nullopt},
        {R"({"state":"Signed_in"})", S::error, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode<SubscriptionLoginState>(c.json), (SubscriptionLoginState{c.state, c.message})) << c.json;
    EXPECT_EQ(decodeErrorText<SubscriptionLoginState>(R"({"state":3})"), "state: expected text, found a number");
    EXPECT_EQ(decodeErrorText<SubscriptionLoginState>(R"({"state":"waiting","message":5})"),
              "message: expected text, found a number");
    // The states are listed by hand, so one added to the enum is not covered until it is added
    // here.
    for (S s : {S::waiting, S::signedIn, S::expired, S::error}) EXPECT_EQ(subscriptionLoginStateFromString(toString(s)), s);
}

TEST(Subscriptions, ErrorShowsItsMessage)
{
    const SubscriptionsError e("login_expired", "The code expired. Start again.");
    EXPECT_EQ(e.errorDescription(), "The code expired. Start again.");
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(e.what(), "The code expired. Start again.");
    EXPECT_EQ(e, SubscriptionsError("login_expired", "The code expired. Start again."));
    // The code takes part in equality, so the same message under another code is a different
    // error.
    EXPECT_FALSE(e == SubscriptionsError("other", "The code expired. Start again."));
    // Catching the base type shows that generic handlers can catch this error and read the same
    // text. The catch is by reference, as a copy would be cut down to the base class and lose the
    // message.
    try {
        throw e;
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), e.what());
    }
}
