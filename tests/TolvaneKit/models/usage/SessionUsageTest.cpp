// Usage figures: the answer's check against the asked session, the compact
// token counts, the dollar text, the summary line and the breakdown.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/usage/SessionUsage.h"
#include "TolvaneKit/networking/APIError.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvane;

namespace {

// What was asked for. validated() compares the machine, the cli and the id of an answer with
// these, and the match is case-sensitive for the cli.
const SessionConversationTarget kTarget{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-1")};

// Decodes without validating. A malformed body throws JsonError from here, while a well-formed but
// wrong answer fails later, in validated().
SessionUsageResponse answer(const char* text)
{
    return SessionUsageResponse::fromJson(json::parse(QByteArray(text)), QString());
}

// Builds the figures directly, so the text tests don't depend on decoding. Fields not passed keep
// the defaults of the type.
SessionUsage figures(qint64 total, std::optional<double> cost = std::nullopt, QString source = "unknown",
                     QString cli = "claude")
{
    SessionUsage u;
    u.totalTokens = total;
    u.costUsd = cost;
    u.costSource = std::move(source);
    u.cli = std::move(cli);
    return u;
}

TEST(SessionUsage, FormatTokensAtItsThresholds)
{
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{0, "0"},           {-5, "-5"},           {999, "999"},          {1'000, "1K"},
                 {1'234, "1.2K"},    {9'999, "10K"},       {10'000, "10K"},       {10'499, "10K"},
                 {10'500, "11K"},    {999'500, "1000K"},   {999'999, "1000K"},    {1'000'000, "1M"},
                 {2'345'678, "2.3M"}, {9'960'000, "10M"},  {9'999'999, "10M"},    {10'000'000, "10M"},
                 {999'999'999, "1000M"}, {1'000'000'000, "1B"}, {2'500'000'000, "2.5B"},
                 {9'960'000'000, "10B"}, {25'000'000'000, "25B"},
                 {std::numeric_limits<qint64>::max(), "9223372037B"}};
    for (const auto& c : cases) EXPECT_EQ(SessionUsage::formatTokens(c.n), QString::fromLatin1(c.text)) << c.n;
}

// Amounts under 10 get two decimals, larger ones are whole dollars with thousands separators. The
// choice is made on the unrounded value: 9.996 is under 10 and reads "$10.00", while 10.0 reads
// "$10". Halves go up, as 1234.5 gives "$1,235". An estimated cost gets a leading tilde.
TEST(SessionUsage, FormattedCostTable)
{
    const struct {
        std::optional<double> cost;
        const char* source;
        // Empty means there is no cost text at all, as for a missing or infinite cost. A cost of
        // zero is still a cost and reads "$0.00".
        std::optional<QString> text;
    } cases[] = {
        {0.0, "unknown", QString("$0.00")},       {0.42, "reported", QString("$0.42")},
        {9.996, "unknown", QString("$10.00")},    {9.999, "unknown", QString("$10.00")},
        {10.0, "unknown", QString("$10")},        {10.4, "unknown", QString("$10")},
        {10.5, "unknown", QString("$11")},        {999.5, "unknown", QString("$1,000")},
        {1234.5, "unknown", QString("$1,235")},   {1234567.0, "unknown", QString("$1,234,567")},
        {-3.5, "unknown", QString("$-3.50")},     {0.42, "estimated", QString("~$0.42")},
        {0.0, "estimated", QString("~$0.00")},    {std::nullopt, "estimated", std::nullopt},
        // Far outside any whole-number range: written from the double, never cast.
        {1e300, "unknown", QString("$") + QLocale(QLocale::English, QLocale::UnitedStates).toString(1e300, 'f', 0)},
        {std::numeric_limits<double>::infinity(), "unknown", std::nullopt},
    };
    for (const auto& c : cases) {
        SessionUsage u = figures(10, c.cost, c.source);
        // The -1.0 merely marks a missing cost in the failure message.
        EXPECT_EQ(u.formattedCost(), c.text) << (c.cost ? *c.cost : -1.0);
    }
}

TEST(SessionUsage, SummaryJoinsTokensCostAndContext)
{
    SessionUsage example = figures(1'234'567, 12.5, "estimated", "codex");
    example.contextUsed = 64'000;
    example.contextWindow = 200'000;
    // 1,234,567 tokens shorten to 1.2M, 12.5 dollars round up to 13, and 64,000 of 200,000 is 32
    // percent. The words "API value" appear because the cost is an estimate for codex.
    EXPECT_EQ(example.summary(), QString::fromUtf8("1.2M tokens \u00B7 ~$13 API value \u00B7 32% of 200K"));

    EXPECT_EQ(figures(5).summary(), "5 tokens");
    SessionUsage zeroWindow = figures(5);
    zeroWindow.contextUsed = 10;
    // A window of zero would mean dividing by zero, so the context part is left out and the tokens
    // stand alone.
    zeroWindow.contextWindow = 0;
    EXPECT_EQ(zeroWindow.summary(), "5 tokens");
    SessionUsage over = figures(5);
    over.contextUsed = 300;
    over.contextWindow = 200;
    // The share is not capped: 300 of 200 reads 150 percent.
    EXPECT_EQ(over.summary(), QString::fromUtf8("5 tokens \u00B7 150% of 200"));
    // A percentage beyond any whole number is still written, from the double.
    SessionUsage huge = figures(5);
    huge.contextUsed = std::numeric_limits<qint64>::max();
    huge.contextWindow = 1;
    EXPECT_TRUE(huge.summary().endsWith(QStringLiteral("% of 1")));
    // A minus sign would show that the percentage had overflowed a whole number on its way to
    // text.
    EXPECT_FALSE(huge.summary().contains(QLatin1Char('-')));

    // An estimate for another cli keeps the tilde but loses the "API value" wording, and its
    // breakdown ends with a different note.
    SessionUsage gemini = figures(5, 0.5, "estimated", "gemini");
    EXPECT_EQ(gemini.summary(), QString::fromUtf8("5 tokens \u00B7 ~$0.50"));
    EXPECT_TRUE(gemini.breakdown().endsWith("Cost is an estimate from catalog pricing."));
}

TEST(SessionUsage, BreakdownLines)
{
    SessionUsage u = figures(100, 1.0, "estimated", "claude");
    u.inputTokens = 1'234;
    u.outputTokens = 56;
    u.cacheReadTokens = 2'000'000;
    u.cacheWriteTokens = 0;
    // A present but empty model still gets its line, "Model: ". Only after the reset below does
    // the line go away.
    u.model = QString();
    EXPECT_EQ(u.breakdown(), "Input: 1.2K  Output: 56\nCache read: 2M  Cache write: 0\nModel: \n"
                             "What this would cost at API prices. Your subscription covers it.");
    u.model.reset();
    // The closing note belongs to estimates, so a reported cost drops it, and no newline is left
    // at the end.
    u.costSource = "reported";
    EXPECT_EQ(u.breakdown(), "Input: 1.2K  Output: 56\nCache read: 2M  Cache write: 0");
    // The cli name is matched with case, so "Claude" does not count as claude.
    EXPECT_FALSE(figures(1, 1.0, "estimated", "Claude").isApiValueEstimate());
}

// An answer can end in three ways: usage, no usage, or an error. A total of zero, a missing total
// or supported set to false means there is nothing to show and is no error, even when a total of 9
// comes along with it. A refusal or an answer for another session throws.
TEST(SessionUsage, ValidationTable)
{
    const struct {
        const char* name;
        const char* body;
        bool fails;
        const char* detail;
        bool hasUsage;
    } cases[] = {
        {"zero total", R"({"ok":true,"machine":"server","cli":"claude","id":"s-1","totalTokens":0})", false, "", false},
        {"unsupported", R"({"ok":true,"machine":"server","cli":"claude","id":"s-1","supported":false,"totalTokens":9})",
         false, "", false},
        {"no total", R"({"ok":true,"machine":"server","cli":"claude","id":"s-1"})", false, "", false},
        {"only a total", R"({"ok":true,"machine":"server","cli":"claude","id":"s-1","totalTokens":5})", false, "", true},
        {"refused", R"({"ok":false,"machine":"server","cli":"claude","id":"s-1","error":"reader busy"})", true,
         "reader busy", false},
        {"other id", R"({"ok":true,"machine":"server","cli":"claude","id":"s-2","totalTokens":5})", true,
         "Usage response identity mismatch", false},
        {"other machine", R"({"ok":true,"machine":"studio","cli":"claude","id":"s-1","totalTokens":5})", true,
         "Usage response identity mismatch", false},
        {"other cli", R"({"ok":true,"machine":"server","cli":"Claude","id":"s-1","totalTokens":5})", true,
         "Usage response identity mismatch", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionUsageResponse r = answer(c.body);
        if (c.fails) {
            try {
                (void)r.validated(kTarget);
                // Reached when validated() returns instead of throwing. It records the failure and
                // lets the remaining cases run.
                ADD_FAILURE() << "accepted";
            } catch (const APIError& e) {
                // A refusal and a mismatch share the same kind and description, so the detail is
                // what tells them apart: the server's own text or the fixed mismatch text.
                EXPECT_EQ(e.kind(), APIError::Case::decoding);
                EXPECT_EQ(e.detail(), QString::fromLatin1(c.detail));
                EXPECT_EQ(e.errorDescription(), "Unexpected response shape from session usage.");
            }
            continue;
        }
        const auto usage = r.validated(kTarget);
        EXPECT_EQ(usage.has_value(), c.hasUsage);
    }
    // A bare total is enough for usage. Missing counts read as zero, a missing cost stays absent,
    // and its source falls back to "unknown".
    const auto only = answer(R"({"ok":true,"machine":"server","cli":"claude","id":"s-1","totalTokens":5})").validated(kTarget);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->inputTokens, 0);
    EXPECT_EQ(only->cacheWriteTokens, 0);
    EXPECT_FALSE(only->costUsd);
    EXPECT_EQ(only->costSource, "unknown");
    EXPECT_EQ(only->cli, "claude");
}

// These fail while decoding, before there is an answer to validate, so the error is JsonError and
// not APIError.
TEST(SessionUsage, WronglyShapedAnswersFailToDecode)
{
    // ok and machine are required. A total may be missing, but if sent it must be a whole number
    // within range, so text, 1e300 and 1.5 are refused rather than cut to fit.
    const char* bad[] = {R"({"machine":"server","cli":"claude","id":"s-1"})",
                         R"({"ok":true,"cli":"claude","id":"s-1"})",
                         R"({"ok":true,"machine":"server","cli":"claude","id":"s-1","totalTokens":"5"})",
                         R"({"ok":true,"machine":"server","cli":"claude","id":"s-1","totalTokens":1e300})",
                         R"({"ok":true,"machine":"server","cli":"claude","id":"s-1","totalTokens":1.5})",
                         R"([])"};
    for (const char* body : bad) EXPECT_THROW(answer(body), JsonError) << body;
    // Null counts as absent for an optional member, and an unknown key is ignored.
    EXPECT_NO_THROW(answer(R"({"ok":true,"machine":"server","cli":"claude","id":"s-1","costUsd":null,"extra":1})"));
}

} // namespace
