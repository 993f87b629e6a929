#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/CLICommandsResponse.h"

using namespace tolvane;
using namespace tolvane::clitest;

namespace {

CLICommand cmd(const char* name, std::optional<QString> source)
{
    return CLICommand{name, std::nullopt, std::move(source), false};
}

} // namespace

TEST(CLICommands, DecodesAnswers)
{
    const CLICommandsResponse bare = decode<CLICommandsResponse>(R"({"commands":[]})");
    EXPECT_EQ(bare, CLICommandsResponse{});
    EXPECT_FALSE(bare.isCurated());

    const CLICommandsResponse full = decode<CLICommandsResponse>(R"({
        "ok":true,"count":3,"cli":"claude","machine":"mac","origin":"static","stale":false,"refreshing":true,
        "scannedAt":"2025-01-02T03:04:05Z","borrowedFrom":"server","reason":"no scanner yet",
        "lastShortScan":{"at":"2025-01-01T00:00:00Z","count":2},
        "commands":[
          {"name":"/compact","description":"Compact the context","source":"skill","interactive":true},
          {"name":"/review","interactive":"yes"},
          {"name":"/model","interactive":null}]})");
    EXPECT_EQ(full.ok, true);
    EXPECT_EQ(full.count, 3);
    EXPECT_EQ(full.machine, opt("mac"));
    EXPECT_EQ(full.borrowedFrom, opt("server"));
    EXPECT_EQ(full.lastShortScan, (CLICommandsResponse::ShortScan{opt("2025-01-01T00:00:00Z"), 2}));
    EXPECT_TRUE(full.isCurated());
    ASSERT_EQ(full.commands.size(), 3);
    EXPECT_EQ(full.commands[0], (CLICommand{"/compact", opt("Compact the context"), opt("skill"), true}));
    EXPECT_FALSE(full.commands[1].interactive);
    EXPECT_FALSE(full.commands[2].interactive);
    EXPECT_EQ(full.commands[1].id(), "/review");

    EXPECT_FALSE(decode<CLICommandsResponse>(R"({"origin":"Static","commands":[]})").isCurated());
    EXPECT_EQ(CLICommandsResponse::fromJson(full.toJson()), full);
}

TEST(CLICommands, StrictFailures)
{
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({})", "commands: missing"},
        {R"({"commands":null})", "commands: is null"},
        {R"({"commands":[{"name":"/a"},{"description":"x"}]})", "commands[1].name: missing"},
        {R"({"count":"3","commands":[]})", "count: expected a whole number, found text"},
        {R"({"stale":"no","commands":[]})", "stale: expected true or false, found text"},
        {R"({"lastShortScan":{"count":"x"},"commands":[]})", "lastShortScan.count: expected a whole number, found text"},
        {R"({"lastShortScan":[],"commands":[]})", "lastShortScan: expected an object, found a list"},
        {R"({"commands":[{"name":"/a","source":7}]})", "commands[0].source: expected text, found a number"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeErrorText<CLICommandsResponse>(c.json), c.expected) << c.json;
}

TEST(CLICommands, OwnershipAndBadgeFollowTheExactSource)
{
    struct Case {
        std::optional<QString> source;
        CLICommand::Ownership ownership;
        std::optional<QString> badge;
    };
    using O = CLICommand::Ownership;
    const Case cases[] = {
        {std::nullopt, O::cli, std::nullopt},  {opt("user"), O::user, opt("yours")},
        {opt("project"), O::project, opt("project")}, {opt("skill"), O::skill, opt("skill")},
        {opt("static"), O::curated, std::nullopt}, {opt("curated"), O::cli, std::nullopt},
        {opt("User"), O::cli, std::nullopt},   {opt(""), O::cli, std::nullopt},
    };
    for (const Case& c : cases) {
        const CLICommand command = cmd("/x", c.source);
        EXPECT_EQ(command.ownership(), c.ownership) << c.source.value_or("<none>").toStdString();
        EXPECT_EQ(command.badge(), c.badge) << c.source.value_or("<none>").toStdString();
    }
    EXPECT_EQ(toString(O::curated), "curated");
}

TEST(CLICommands, UniqueByNameKeepsFirstPositionAndPrefersRecognisedSources)
{
    const QList<CLICommand> a = CLICommand::uniqueByName(
        {cmd("/review", std::nullopt), cmd("/help", opt("weird")), cmd("/review", opt("project")),
         cmd("/review", opt("user")), cmd("/help", opt("static")), cmd("/help", opt("skill"))});
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0], cmd("/review", opt("project")));
    EXPECT_EQ(a[1], cmd("/help", opt("static")));

    const QList<CLICommand> b = CLICommand::uniqueByName({cmd("/review", opt("user")), cmd("/review", std::nullopt)});
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0].source, opt("user"));

    // A cli-owned command is not replaced by another cli-owned one.
    const QList<CLICommand> c =
        CLICommand::uniqueByName({cmd("/x", std::nullopt), cmd("/y", std::nullopt), cmd("/x", opt("curated"))});
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].source, std::nullopt);
    EXPECT_EQ(c[1].name, "/y");

    const QList<CLICommand> skills =
        CLICommand::skills({cmd("/a", opt("skill")), cmd("/b", opt("Skill")), cmd("/c", std::nullopt), cmd("/d", opt("skill"))});
    ASSERT_EQ(skills.size(), 2);
    EXPECT_EQ(skills[0].name, "/a");
    EXPECT_EQ(skills[1].name, "/d");
}
