#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/CLISignInInput.h"
#include "TolvaneKit/models/cli/CLISignInStartBody.h"
#include "TolvaneKit/models/cli/CLISignInSubmitBody.h"
#include "TolvaneKit/models/cli/CLISignInTargetBody.h"

using namespace tolvane;
using namespace tolvane::clitest;

namespace {

const CLISignInTarget kMacClaude{"mac", "claude"};

QByteArray submitBytes(CLISignInStatus::Kind kind, const QString& value)
{
    const std::optional<CLISignInSubmitBody> body = CLISignInSubmitBody::make(kMacClaude, kind, value);
    return body ? body->toJsonBytes() : QByteArray("<no body>");
}

} // namespace

TEST(CLISignInRequests, StartAndTargetBodiesMatchByteForByte)
{
    EXPECT_EQ(CLISignInStartBody::make(kMacClaude, std::nullopt, false).toJsonBytes(),
              R"({"machine":"mac","cli":"claude"})");
    EXPECT_EQ(CLISignInStartBody::make(kMacClaude, QString("anthropic"), true).toJsonBytes(),
              R"({"machine":"mac","cli":"claude","provider":"anthropic","longLived":true})");
    EXPECT_EQ(CLISignInStartBody::make(kMacClaude, QString("bedrock"), false).toJsonBytes(),
              R"({"machine":"mac","cli":"claude","provider":"bedrock"})");
    EXPECT_EQ(CLISignInStartBody::make(kMacClaude, std::nullopt, true).toJsonBytes(),
              R"({"machine":"mac","cli":"claude","longLived":true})");
    EXPECT_EQ(CLISignInTargetBody::make({"server", "gemini"}).toJsonBytes(), R"({"machine":"server","cli":"gemini"})");
    EXPECT_EQ(CLISignInTargetBody::make({"server", "gemini"}).toJson(),
              (QJsonObject{{"machine", "server"}, {"cli", "gemini"}}));
}

TEST(CLISignInRequests, SubmitBodiesCarryTheCleanedValueInTheKindsField)
{
    using K = CLISignInStatus::Kind;
    EXPECT_EQ(submitBytes(K::linkCode, "   AB12\n"), R"({"machine":"mac","cli":"claude","code":"AB12"})");
    EXPECT_EQ(submitBytes(K::linkCode, str("AB12–CD34")), R"({"machine":"mac","cli":"claude","code":"AB12-CD34"})");
    EXPECT_EQ(submitBytes(K::linkCode, "ABCD EFGH"), R"({"machine":"mac","cli":"claude","code":"ABCDEFGH"})");
    EXPECT_EQ(submitBytes(K::pasteFinalURL, str("https://cb.example/done?state=“abc”&x=‘y’")),
              R"({"machine":"mac","cli":"claude","finalUrl":"https://cb.example/done?state=\"abc\"&x='y'"})");
    EXPECT_EQ(submitBytes(K::apiKey, " sk-ant—123 \t"), R"({"machine":"mac","cli":"claude","apiKey":"sk-ant-123"})");

    for (K kind : {K::deviceCode, K::linkWait, K::none})
        EXPECT_EQ(submitBytes(kind, "ABC"), "<no body>") << toString(kind).toStdString();
    EXPECT_FALSE(CLISignInSubmitBody::make(kMacClaude, std::nullopt, "ABC"));
    for (K kind : {K::linkCode, K::pasteFinalURL, K::apiKey}) {
        EXPECT_EQ(submitBytes(kind, " \n\t\r\n "), "<no body>");
        EXPECT_EQ(submitBytes(kind, ""), "<no body>");
        EXPECT_EQ(submitBytes(kind, str("\u00A0\u2028\u3000")), "<no body>");
    }
    const CLISignInSubmitBody body = *CLISignInSubmitBody::make(kMacClaude, K::apiKey, "k");
    EXPECT_EQ(body.toJson().keys(), (QStringList{"apiKey", "cli", "machine"}));
}

TEST(CLISignInInput, CleanTable)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"AB12-CD34", "AB12-CD34"},
        {"AB12\u2010CD34", "AB12-CD34"},
        {"AB12\u2011CD34", "AB12-CD34"},
        {"AB12\u2012CD34", "AB12-CD34"},
        {"AB12\u2013CD34", "AB12-CD34"},
        {"AB12\u2014CD34", "AB12-CD34"},
        {"AB12\u2212CD34", "AB12-CD34"},
        {"AB12\u2015CD34", "AB12\u2015CD34"}, // horizontal bar is not in the set
        {"  AB 12\tCD\n34\r\n", "AB12CD34"},
        {"A\u00A0B\u2003C\u2028D\u2029E\u3000F\xc2\x85G\x0bH\x0cI", "ABCDEFGHI"},
        {"A\u200BB", "A\u200BB"}, // zero-width space is not white space
        {"\u2018x\u2019 \u201Cy\u201D", "'x'\"y\""},
        {"cafe\u0301", "cafe\u0301"},
        {"a \u0301b", "ab"},                   // a combining mark on a blank goes with it
        {"a\u2013\u0301b", "a\u2013\u0301b"},  // a dash with a mark is another character
        {"\U0001F511key", "\U0001F511key"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CLISignInInput::clean(str(c.in)), str(c.out)) << c.in;
}
