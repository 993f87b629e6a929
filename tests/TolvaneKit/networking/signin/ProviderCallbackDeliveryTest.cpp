// The callback delivery's body and answers, and the sign-in prompt rules.
#include "TolvaneKit/models/signin/ProviderSignInPrompt.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/signin/ProviderCallbackDelivery.h"
#include "homesim/demo/AttachPartsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Checks that a sign-in callback address reaches the server as one JSON POST and that the answer
// is decoded strictly, then how conversation events become sign-in prompts. The fixture tests run
// each delivery coroutine to its end against the simulated server, where a route or demo handler
// installed beforehand decides the answer. The prompt tests call static functions and need no
// server.
const SessionConversationTarget kTarget{"workstation", "claude", "s-1"};
const QString kAddress = "http://localhost:54545/callback?code=secret-code";

class ProviderCallbackDeliveryTest : public test::HomesimTest {
protected:
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
};

TEST_F(ProviderCallbackDeliveryTest, PostsTheFourMembersAndReadsTheReceipt)
{
    // Bytes are compared, so member order counts: a QJsonObject would sort its keys and put
    // callbackUrl first. The address can be pasted in as it is because it has no character that
    // JSON must escape.
    EXPECT_EQ(ProviderCallbackDelivery::body(kTarget, kAddress),
              QByteArray("{\"machine\":\"workstation\",\"cli\":\"claude\",\"id\":\"s-1\",\"callbackUrl\":\"") +
                  kAddress.toUtf8() + "\"}");
    const auto state = homesim::installAttachPartsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    const SessionCallbackReceipt receipt = test::runTask(ProviderCallbackDelivery::deliver(client(), kTarget, kAddress));
    EXPECT_TRUE(receipt.ok);
    EXPECT_EQ(receipt.message, "Delivered to the waiting CLI.");
    ASSERT_EQ(state->callbacks().size(), 1);
    EXPECT_EQ(state->callbacks().first().value("callbackUrl"), kAddress);
    const auto post = server().requestsTo("/api/home/auth/callback").first();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
}

TEST_F(ProviderCallbackDeliveryTest, AnswersGoodAndWrong)
{
    const QString path = "/api/home/auth/callback";
    // A refusal with ok false is still a valid receipt, so it is returned with its message and
    // nothing is thrown.
    server().routeJson("POST", path, QJsonObject{{"ok", false}, {"message", "no CLI waits"}});
    EXPECT_EQ(test::runTask(ProviderCallbackDelivery::deliver(client(), kTarget, kAddress)),
              (SessionCallbackReceipt{false, QString("no CLI waits")}));
    server().routeJson("POST", path, QJsonObject{{"ok", true}, {"message", QJsonValue()}});
    EXPECT_EQ(test::runTask(ProviderCallbackDelivery::deliver(client(), kTarget, kAddress)), (SessionCallbackReceipt{true, std::nullopt}));
    // ok is missing, then a string, then the answer is no object at all; none may pass as a
    // receipt with a default ok.
    for (const QJsonValue& bad : {QJsonValue(QJsonObject{{"message", "hi"}}), QJsonValue(QJsonObject{{"ok", "yes"}}), QJsonValue(7)}) {
        server().routeJson("POST", path, bad);
        try {
            test::runTask(ProviderCallbackDelivery::deliver(client(), kTarget, kAddress));
            ADD_FAILURE() << "decoded a wrongly shaped answer";
        } catch (const APIError& e) {
            EXPECT_EQ(e.kind(), APIError::Case::decoding);
            // The answers above do not hold the code, so it could only come from the address that
            // was sent.
            EXPECT_FALSE(e.errorDescription().contains("secret-code"));
        }
    }
    // The body resembles the refusal above, but the 400 status turns it into a thrown APIError.
    server().routeJson("POST", path, QJsonObject{{"ok", false}, {"error", "bad"}}, 400);
    EXPECT_THROW(test::runTask(ProviderCallbackDelivery::deliver(client(), kTarget, kAddress)), APIError);
}

TEST(ProviderSignInPrompt, AcceptsOnlyPlainHttpsSignInLinks)
{
    struct Case {
        const char* link;
        bool accepted;
    };
    // Each refused https link breaks one rule: user info, an explicit port, a fragment or an empty
    // host.
    for (const Case& c : {Case{"https://claude.ai/oauth/authorize?client_id=a&state=b", true},
                          Case{"http://claude.ai/oauth/authorize", false}, Case{"https://user:pw@claude.ai/oauth", false},
                          Case{"https://claude.ai:8443/oauth", false}, Case{"https://claude.ai/oauth#frag", false},
                          Case{"javascript:alert(1)", false}, Case{"file:///etc/passwd", false}, Case{"https:///nohost", false}})
        EXPECT_EQ(ProviderSignInPrompt::acceptSignInLink(c.link).has_value(), c.accepted) << c.link;
}

TEST(ProviderSignInPrompt, ReadsSignInAndCallbackEvents)
{
    SessionConversationEvent e;
    e.eventID = "e1";
    e.type = "auth.approval";
    e.code = ProviderSignInPrompt::signInCode;
    // The full stop ends the sentence, not the link, so "x=1." must come out as "x=1".
    e.content = "Signed out. Open https://claude.ai/oauth/authorize?x=1. Then come back.";
    EXPECT_EQ(ProviderSignInPrompt::of(e),
              (ProviderSignInPrompt{ProviderSignInPrompt::Kind::signInLink, "https://claude.ai/oauth/authorize?x=1"}));
    e.content = "Signed out. Open http://claude.ai/oauth/authorize?x=1";
    EXPECT_FALSE(ProviderSignInPrompt::of(e)); // not https: no actions
    e.code = ProviderSignInPrompt::callbackCode;
    // Plain http passes here although it was refused as a sign-in link: the event's code selects
    // which rule applies.
    e.content = "http://localhost:5454/cb?code=1";
    EXPECT_EQ(ProviderSignInPrompt::of(e), (ProviderSignInPrompt{ProviderSignInPrompt::Kind::callbackAddress, "http://localhost:5454/cb?code=1"}));
    e.content = "Paste the code shown in your browser into the terminal.";
    EXPECT_EQ(ProviderSignInPrompt::of(e)->kind, ProviderSignInPrompt::Kind::callbackInstruction);
    e.content = "  ";
    EXPECT_FALSE(ProviderSignInPrompt::of(e));
    // The content would pass as a sign-in link, but an unrelated code gives no prompt.
    e.code = "turn_failed";
    e.content = "https://claude.ai/oauth";
    EXPECT_FALSE(ProviderSignInPrompt::of(e));
}

TEST(ProviderSignInPrompt, NamesTheCliForTheOpenButton)
{
    EXPECT_EQ(ProviderSignInPrompt::cliDisplayName("claude", QString("Claude Code")), "Claude Code");
    EXPECT_EQ(ProviderSignInPrompt::cliDisplayName("tolvane", std::nullopt), "Tolvane CLI");
    // Only the space starts a new word: "my cli" gets two capitals, while "open-CODE" below counts
    // as one word and is lowered after its first letter.
    EXPECT_EQ(ProviderSignInPrompt::cliDisplayName("my cli", std::nullopt), "My Cli");
    EXPECT_EQ(ProviderSignInPrompt::cliDisplayName("claude", std::nullopt), "Claude");
    EXPECT_EQ(ProviderSignInPrompt::cliDisplayName("open-CODE", std::nullopt), "Open-code");
}

} // namespace
