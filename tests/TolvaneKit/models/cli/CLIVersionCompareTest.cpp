/*
 * Checks the path from raw version output to the decision that an installed CLI is behind. Free
 * text is first cut down to a bare version, then parsed into three numbers and a list of
 * prerelease parts, and two such values are compared. Text that cannot be parsed yields no answer
 * instead of a guess. The last test covers the answer that supplies the latest versions, which is
 * lenient about absent fields but strict about wrong types.
 */
#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/CLILatestVersionsResponse.h"
#include "TolvaneKit/models/cli/CLIVersionCompare.h"

using namespace tolvane;
using namespace tolvane::clitest;
namespace V = tolvane::CLIVersionCompare;

TEST(CLIVersionCompare, Plain)
{
    struct Case {
        std::optional<QString> in;
        // Empty when nothing remains after trimming; callers never get an empty string in these
        // cases.
        std::optional<QString> out;
    };
    // A dotted number is preferred wherever it stands, so "build 12 version 3.4" gives 3.4 and
    // skips the lone 12. A fourth number, build metadata after a plus and a hyphen with nothing
    // behind it are dropped, while a prerelease suffix is kept. Without a dotted number the first
    // word is used, as in "vnext+meta", which gives "next".
    const Case cases[] = {
        {opt("  v1.2.3  \n"), opt("1.2.3")},
        {opt("tool-cli 0.46.0"), opt("0.46.0")},
        {opt("2.0.14 (stable)"), opt("2.0.14")},
        {opt("V2.1"), opt("2.1")},
        {opt("1.2.3-beta.1+build.5"), opt("1.2.3-beta.1")},
        {opt("1.2.3.4"), opt("1.2.3")},
        {opt("codex-cli v0.5.0-alpha-2 (research preview)"), opt("0.5.0-alpha-2")},
        {opt("build 12 version 3.4"), opt("3.4")},
        {opt("1.2-"), opt("1.2")},
        {opt("1.2.-rc"), opt("1.2")},
        {opt("latest"), opt("latest")},
        {opt("vnext+meta"), opt("next")},
        {opt("(beta) 7"), opt("beta)")},
        {opt("v"), std::nullopt},
        {opt(""), std::nullopt},
        {opt("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(V::plain(c.in), c.out) << c.in.value_or("<none>").toStdString();
}

TEST(CLIVersionCompare, Parse)
{
    using P = V::Parsed;
    struct Case {
        const char* in;
        std::optional<P> out;
    };
    // At least two numbers are needed, and a missing third counts as 0. Empty prerelease parts are
    // skipped, so "alpha..beta" gives two parts. The largest signed 64-bit value is accepted, and
    // one more makes the whole version unparsable rather than wrapping round.
    const Case cases[] = {
        {"1.2", P{1, 2, 0, {}}},
        {"1.2.3-rc.1", P{1, 2, 3, {"rc", "1"}}},
        {"1.2.3-", P{1, 2, 3, {}}},
        {"v10.20.30-alpha..beta", P{10, 20, 30, {"alpha", "beta"}}},
        {"claude 2.0.14 (Claude Code)", P{2, 0, 14, {}}},
        {"9223372036854775807.0", P{9223372036854775807LL, 0, 0, {}}},
        {"9223372036854775808.0", std::nullopt},
        {"1.99999999999999999999999", std::nullopt},
        {"1", std::nullopt},
        {"latest", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(V::parse(str(c.in)), c.out) << c.in;
    EXPECT_FALSE(V::parse(std::nullopt));

    // The lowest value is a case of its own: its magnitude, 9223372036854775808, does not fit in a
    // qint64, so it cannot be read as a positive number and then negated.
    EXPECT_EQ(V::parseInteger(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(V::parseInteger(u"+42"), 42);
    EXPECT_FALSE(V::parseInteger(u"-9223372036854775809"));
    EXPECT_FALSE(V::parseInteger(u"99999999999999999999"));
    EXPECT_FALSE(V::parseInteger(u"+"));
    EXPECT_FALSE(V::parseInteger(u""));
    EXPECT_FALSE(V::parseInteger(u"1a"));
    EXPECT_FALSE(V::parseInteger(u"\u0663")); // Arabic-Indic three is not an ASCII digit
}

TEST(CLIVersionCompare, CompareAndBehind)
{
    struct Case {
        std::optional<QString> a;
        std::optional<QString> b;
        std::optional<int> result;
    };
    // Numbers compare by value, so 1.10.0 is above 1.9.9 and beta.2 is below beta.11. A prerelease
    // ranks below its release, a shorter list of parts below a longer one that starts the same,
    // and a numeric part below a textual one. Text compares by character code, which puts "Beta"
    // before "alpha". The two 19-digit versions differ by one, a difference that conversion to
    // double would lose. Two equal but unparsable texts are not equal versions; they give no
    // result.
    const Case cases[] = {
        {opt("1.2.3"), opt("1.2.3"), 0},
        {opt("V1.2"), opt("1.2.0"), 0},
        {opt("1.10.0"), opt("1.9.9"), 1},
        {opt("1.2.3-rc.1"), opt("1.2.3"), -1},
        {opt("1.2.3"), opt("1.2.3-rc.1"), 1},
        {opt("1.2.3-alpha"), opt("1.2.3-alpha.1"), -1},
        {opt("1.2.3-alpha.1"), opt("1.2.3-alpha.beta"), -1},
        {opt("1.2.3-beta.2"), opt("1.2.3-beta.11"), -1},
        {opt("1.2.3-beta.11"), opt("1.2.3"), -1},
        {opt("1.2.3-Beta"), opt("1.2.3-alpha"), -1},
        {opt("1.2.3-rc.1+build.9"), opt("1.2.3-rc.1"), 0},
        {opt("v2.0.0 (stable)"), opt("2.0.0-rc.3"), 1},
        {opt("9223372036854775807.0.0"), opt("9223372036854775806.9.9"), 1},
        {opt("1.2.3-01"), opt("1.2.3-1"), -1}, // same value written differently: by text, consistently
        {opt("1.2.3-1"), opt("1.2.3-01"), 1},
        {std::nullopt, opt("1.0.0"), std::nullopt},
        {opt("1.0.0"), opt("latest"), std::nullopt},
        {opt("unknown"), opt("unknown"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V::compare(c.a, c.b), c.result)
            << c.a.value_or("<none>").toStdString() << " vs " << c.b.value_or("<none>").toStdString();

    // Behind means strictly lower. When either version is unknown the answer is false, so an
    // unreadable version does not look like an available update.
    EXPECT_TRUE(V::isBehind(opt("1.0.0"), opt("1.0.1")));
    EXPECT_TRUE(V::isBehind(opt("0.46.0-beta.2"), opt("v0.46.0")));
    EXPECT_FALSE(V::isBehind(opt("1.0.1"), opt("1.0.0")));
    EXPECT_FALSE(V::isBehind(opt("1.0.0"), opt("1.0.0")));
    EXPECT_FALSE(V::isBehind(std::nullopt, opt("1.0.0")));
    EXPECT_FALSE(V::isBehind(opt("garbage"), opt("1.0.0")));
}

TEST(CLILatestVersions, DecodesAnswers)
{
    // No field is required at the top level: an empty object decodes, and a null map reads as an
    // empty one.
    const CLILatestVersionsResponse empty = decode<CLILatestVersionsResponse>("{}");
    EXPECT_FALSE(empty.ok);
    EXPECT_TRUE(empty.clis.isEmpty());
    EXPECT_TRUE(decode<CLILatestVersionsResponse>(R"({"clis":null})").clis.isEmpty());

    const CLILatestVersionsResponse r = decode<CLILatestVersionsResponse>(R"({"ok":true,"clis":{
        "claude":{"status":"ok","latest":"v2.0.14"},
        "codex":{"status":"error","error":"registry timed out"},
        "kimi":{},
        "qwen":{"status":"ok","latest":""}}})");
    EXPECT_EQ(r.ok, true);
    EXPECT_EQ(r.clis.value("claude"), (CLILatestEntry{"ok", opt("v2.0.14"), std::nullopt}));
    EXPECT_EQ(r.clis.value("codex").error, opt("registry timed out"));
    // An entry with no fields equals a default one, whose status is "unknown" and not empty.
    EXPECT_EQ(r.clis.value("kimi"), CLILatestEntry{});
    EXPECT_EQ(r.clis.value("kimi").status, "unknown");
    // The text is handed back as received, with its leading "v"; nothing is normalized at this
    // step. An empty version counts as none even when the status is "ok", as qwen shows.
    EXPECT_EQ(r.clis.value("claude").usableLatest(), opt("v2.0.14"));
    EXPECT_FALSE(r.clis.value("codex").usableLatest());
    EXPECT_FALSE(r.clis.value("qwen").usableLatest());

    struct Case {
        const char* json;
        const char* expected;
    };
    // One bad entry fails the whole answer even if the others are fine, and the path names its
    // key, as in "clis.codex.status". A null map was accepted above, but a list in its place is an
    // error.
    const Case cases[] = {
        {R"({"clis":{"claude":{"status":"ok"},"codex":{"status":5}}})", "clis.codex.status: expected text, found a number"},
        {R"({"clis":{"codex":{"latest":1.2}}})", "clis.codex.latest: expected text, found a number"},
        {R"({"clis":{"codex":"1.2.3"}})", "clis.codex: expected an object, found text"},
        {R"({"clis":[]})", "clis: expected an object, found a list"},
        {R"({"ok":"yes"})", "ok: expected true or false, found text"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeErrorText<CLILatestVersionsResponse>(c.json), c.expected) << c.json;
}
