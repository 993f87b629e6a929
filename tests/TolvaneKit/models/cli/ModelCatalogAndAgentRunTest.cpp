/*
 * Pins the decoding of the Junie model catalog and both directions of an agent run: the request
 * bytes sent and the result read back. Optional members are checked as absent, null and present,
 * because a caller has to tell a missing value from an empty one. Failures are compared by full
 * error text, with the path down to the list index or nested member. Request bodies are compared
 * as ordered bytes, since a sorted JSON object would hide a change in member order.
 */
#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/AgentRunRequest.h"
#include "TolvaneKit/models/cli/AgentRunResult.h"
#include "TolvaneKit/models/cli/JunieModelCatalog.h"

#include <QtCore/QSet>

using namespace tolvane;
using namespace tolvane::clitest;

TEST(JunieModelCatalog, DecodesAnswers)
{
    const JunieModelCatalog empty = decode<JunieModelCatalog>(R"({"ok":true,"models":[]})");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.models.isEmpty());
    // One check covers all four members, so a failure here does not tell which of them was set.
    EXPECT_FALSE(empty.title || empty.source || empty.refreshedAt || empty.stale);

    const JunieModelCatalog full = decode<JunieModelCatalog>(R"({"ok":true,"title":"Junie models","source":"cli",
        "refreshedAt":1700000000,"stale":false,
        "models":[{"id":"claude-sonnet","name":"Claude Sonnet"},{"id":"gpt-5","name":"GPT-5"}]})");
    EXPECT_EQ(full.title, opt("Junie models"));
    // The value is a floating-point number. This one is small enough for a double to hold exactly,
    // so plain equality is enough.
    EXPECT_EQ(full.refreshedAt, 1700000000.0);
    EXPECT_EQ(full.stale, false);
    EXPECT_EQ(full.models, (QList<JunieModelOption>{{"claude-sonnet", "Claude Sonnet"}, {"gpt-5", "GPT-5"}}));
    // An answer with ok false still decodes as long as models is there, and the fraction in
    // refreshedAt survives.
    EXPECT_EQ(decode<JunieModelCatalog>(R"({"ok":false,"refreshedAt":1.5,"models":[]})").refreshedAt, 1.5);
}

TEST(JunieModelCatalog, StrictFailures)
{
    struct Case {
        const char* json;
        const char* expected;
    };
    // The second option lacks its name, so the path reads models[1].name and the valid first
    // option does not save the answer.
    const Case cases[] = {
        {R"({"models":[]})", "ok: missing"},
        {R"({"ok":true})", "models: missing"},
        {R"({"ok":true,"models":[{"id":"a","name":"A"},{"id":"b"}]})", "models[1].name: missing"},
        {R"({"ok":true,"models":[{"id":1,"name":"A"}]})", "models[0].id: expected text, found a number"},
        {R"({"ok":true,"refreshedAt":"today","models":[]})", "refreshedAt: expected a number, found text"},
        {R"({"ok":"true","models":[]})", "ok: expected true or false, found text"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeErrorText<JunieModelCatalog>(c.json), c.expected) << c.json;
}

// The name counts as well as the id, so two options with the same id can both sit in a set. Three
// are inserted and two remain, because the second a equals the first; that only works while equal
// options also hash alike.
TEST(JunieModelCatalog, OptionsCompareAndHashByIdAndName)
{
    const JunieModelOption a{"m", "Model"};
    const JunieModelOption b{"m", "Other name"};
    EXPECT_NE(a, b);
    EXPECT_EQ((QSet<JunieModelOption>{a, b, a}).size(), 2);
    EXPECT_EQ(json::toBytes(a.toJson()), R"({"id":"m","name":"Model"})");
}

TEST(AgentRun, RequestBodiesMatchByteForByte)
{
    AgentRunRequest plain{"mac", "claude", "Summarise the repo", std::nullopt, std::nullopt};
    // The two unset members, cwd and timeoutMs, are left out and not written as null.
    EXPECT_EQ(plain.toJsonBytes(), R"({"machine":"mac","cli":"claude","prompt":"Summarise the repo"})");
    // QJsonObject sorts its keys, so toJson puts cli first while toJsonBytes keeps machine first.
    // Code that depends on the member order has to use toJsonBytes.
    EXPECT_EQ(plain.toJson().keys(), (QStringList{"cli", "machine", "prompt"}));

    // The quotes in the prompt must come out escaped, and the two optional members follow the
    // required three.
    AgentRunRequest full{"server", "codex", "Fix \"it\"", QString("/srv/app"), 120000};
    EXPECT_EQ(full.toJsonBytes(),
              R"({"machine":"server","cli":"codex","prompt":"Fix \"it\"","cwd":"/srv/app","timeoutMs":120000})");
}

TEST(AgentRun, DecodesResults)
{
    // Only ok is required, so a failed run without any error text is a valid result.
    const AgentRunResult failed = decode<AgentRunResult>(R"({"ok":false})");
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.machine || failed.text || failed.error || failed.usage || failed.elapsedMs);

    // An empty usage object is present with both counts absent, which is not the same as having no
    // usage.
    const AgentRunResult emptyUsage = decode<AgentRunResult>(R"({"ok":true,"usage":{}})");
    ASSERT_TRUE(emptyUsage.usage);
    EXPECT_FALSE(emptyUsage.usage->inputTokens || emptyUsage.usage->outputTokens);

    const AgentRunResult full = decode<AgentRunResult>(R"({"ok":true,"machine":"mac","text":"Done.","error":null,
        "usage":{"outputTokens":120,"inputTokens":4000},"elapsedMs":8123})");
    EXPECT_EQ(full.machine, opt("mac"));
    EXPECT_EQ(full.text, opt("Done."));
    // The JSON does hold an error member, but its null reads as absent.
    EXPECT_FALSE(full.error);
    EXPECT_EQ(full.usage->outputTokens, 120);
    EXPECT_EQ(full.usage->inputTokens, 4000);
    EXPECT_EQ(full.elapsedMs, 8123);

    struct Case {
        const char* json;
        const char* expected;
    };
    // Here 1.5 is refused because elapsedMs is a whole number, whereas refreshedAt in the catalog
    // takes a fraction. A fault inside usage is reported with the nested path.
    const Case cases[] = {
        {R"({})", "ok: missing"},
        {R"({"ok":true,"usage":"lots"})", "usage: expected an object, found text"},
        {R"({"ok":true,"usage":{"inputTokens":"5"}})", "usage.inputTokens: expected a whole number, found text"},
        {R"({"ok":true,"elapsedMs":1.5})", "elapsedMs: expected a whole number that fits 64 bits"},
        {R"({"ok":true,"text":["a"]})", "text: expected text, found a list"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeErrorText<AgentRunResult>(c.json), c.expected) << c.json;
}
