/*
 * Pins the JSON form of the CLI settings: what an answer decodes to, the error text for a bad one,
 * and the exact bytes of the request bodies. Answers go through decode, or through decodeErrorText
 * when they should fail, so a rejection is checked by its path and wording and not just by the
 * fact that it failed. Bodies are compared as ordered bytes, so a reordered member fails a test
 * just as a wrong value does. Defaults, clamping and model id checks are tried both on the value
 * types and on the bodies that carry them. The tests share no state and can run in any order.
 */
#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/CliSettingsBody.h"
#include "TolvaneKit/models/cli/CliSettingsResponse.h"
#include "TolvaneKit/models/cli/DozozazivizBody.h"
#include "TolvaneKit/models/cli/InvalidModelIDError.h"

using namespace tolvane;
using namespace tolvane::clitest;

namespace {

// Builds maps from brace lists of pairs. QMap sorts by key, so the order of the pairs has no
// effect, and a repeated key would keep its last value.
QMap<QString, QString> map(std::initializer_list<std::pair<QString, QString>> entries)
{
    QMap<QString, QString> m;
    for (const auto& [k, v] : entries) m.insert(k, v);
    return m;
}

} // namespace

TEST(CliSettingsResponse, DecodesAnswers)
{
    // Comparing with a value built from ok alone shows that the other members, left out of the
    // JSON, stay at their defaults.
    const CliSettingsResponse bare = decode<CliSettingsResponse>(R"({"ok":true,"settings":{}})");
    EXPECT_EQ(bare, (CliSettingsResponse{true}));

    const CliSettingsResponse full = decode<CliSettingsResponse>(R"({"ok":true,"user":"owner",
        "settings":{"claude":"--verbose","codex":""},
        "importPreexisting":true,"reconnectOnRestart":false,"reopenWindowDays":30,
        "cliAutoUpdate":{"enabled":true,"hour":6},
        "resumeArgs":{"claude":"--continue"},
        "dozozaziviz":{"enabled":true,"intervalMin":45,"model":"deepseek/deepseek-v4.1-flash-1017","modelEffort":"high","provider":"nanogpt"},
        "models":{"claude":"opus","codex":"gpt-5"}})");
    EXPECT_EQ(full.user, opt("owner"));
    // An empty argument text is kept as an entry, so codex maps to "" instead of dropping out of
    // the map.
    EXPECT_EQ(full.settings, map({{"claude", "--verbose"}, {"codex", ""}}));
    EXPECT_EQ(full.importPreexisting, true);
    EXPECT_EQ(full.reconnectOnRestart, false);
    EXPECT_EQ(full.reopenWindowDays, ReopenWindow::days30);
    EXPECT_EQ(full.cliAutoUpdate, (CliAutoUpdate{true, 6}));
    EXPECT_EQ(full.resumeArgs, map({{"claude", "--continue"}}));
    // Stops the test when the member is absent, because the next lines dereference it.
    ASSERT_TRUE(full.dozozaziviz);
    EXPECT_EQ(full.dozozaziviz->intervalMin, 45);
    EXPECT_EQ(full.dozozaziviz->effort(), DozozazivizSettings::Effort::high);
    EXPECT_EQ(full.models, map({{"claude", "opus"}, {"codex", "gpt-5"}}));

    // The reopen window never fails a present value; null leaves it absent.
    EXPECT_EQ(decode<CliSettingsResponse>(R"({"ok":true,"settings":{},"reopenWindowDays":true})").reopenWindowDays,
              ReopenWindow::days7);
    // A value of the wrong type, like true above, falls back to days7, while the text "none"
    // selects off. So off is a present choice and differs from the absent value that null gives.
    EXPECT_EQ(decode<CliSettingsResponse>(R"({"ok":true,"settings":{},"reopenWindowDays":"none"})").reopenWindowDays,
              ReopenWindow::off);
    EXPECT_FALSE(decode<CliSettingsResponse>(R"({"ok":true,"settings":{},"reopenWindowDays":null})").reopenWindowDays);

    // The expected text is the whole error: the dotted path to the failing member, a colon, then
    // the reason.
    struct Case {
        const char* json;
        const char* expected;
    };
    // Required settings gives one reason when missing and another when null. Values are not
    // converted: 1 does not pass for true, nor "4" for 4. An hour of 4.5 is a number but not a
    // whole one, so it gets its own reason. Inside the models map a null entry is refused,
    // although reopenWindowDays itself may be null.
    const Case cases[] = {
        {R"({"ok":true})", "settings: missing"},
        {R"({"ok":true,"settings":null})", "settings: is null"},
        {R"({"settings":{}})", "ok: missing"},
        {R"({"ok":true,"settings":{"claude":5}})", "settings.claude: expected text, found a number"},
        {R"({"ok":true,"settings":[]})", "settings: expected an object, found a list"},
        {R"({"ok":true,"settings":{},"cliAutoUpdate":{"hour":"4"}})", "cliAutoUpdate.hour: expected a whole number, found text"},
        {R"({"ok":true,"settings":{},"cliAutoUpdate":{"enabled":"yes"}})", "cliAutoUpdate.enabled: expected true or false, found text"},
        {R"({"ok":true,"settings":{},"cliAutoUpdate":{"hour":4.5}})", "cliAutoUpdate.hour: expected a whole number that fits 64 bits"},
        {R"({"ok":true,"settings":{},"models":{"claude":null}})", "models.claude: expected text, found null"},
        {R"({"ok":true,"settings":{},"dozozaziviz":{"intervalMin":"30"}})", "dozozaziviz.intervalMin: expected a whole number, found text"},
        {R"({"ok":true,"settings":{},"importPreexisting":1})", "importPreexisting: expected true or false, found a number"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeErrorText<CliSettingsResponse>(c.json), c.expected) << c.json;
}

// Decoding, make and encoding each bring the hour into 0 to 23, and hourLabel does the same for
// the number it is given. Plain assignment does not, so code that reads hour directly may see a
// value outside the range.
TEST(CliAutoUpdate, DefaultsClampingAndLabels)
{
    struct Case {
        const char* json;
        CliAutoUpdate expected;
    };
    // Missing and null members both give the defaults, disabled at hour 4. The row with the
    // largest signed 64-bit number shows that clamping works on the full value: cut down to 32
    // bits first, it would become -1 and clamp to 0 instead of 23.
    const Case cases[] = {
        {R"({})", {false, 4}},         {R"({"hour":30})", {false, 23}},        {R"({"hour":-2})", {false, 0}},
        {R"({"enabled":true})", {true, 4}}, {R"({"enabled":null,"hour":null})", {false, 4}},
        {R"({"hour":9223372036854775807})", {false, 23}}, {R"({"enabled":true,"hour":17})", {true, 17}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode<CliAutoUpdate>(c.json), c.expected) << c.json;

    EXPECT_EQ(CliAutoUpdate::make(true, 99), (CliAutoUpdate{true, 23}));
    EXPECT_EQ(CliAutoUpdate::make(true, -99), (CliAutoUpdate{true, 0}));
    EXPECT_EQ(CliAutoUpdate::defaultValue(), (CliAutoUpdate{false, 4}));
    // Starts from the defaults, which is why the bytes below say enabled is false although only
    // the hour was set.
    CliAutoUpdate assigned;
    assigned.hour = 30; // plain assignment keeps the value...
    EXPECT_EQ(assigned.hour, 30);
    EXPECT_EQ(assigned.toWriter().toOrderedBytes(), R"({"enabled":false,"hour":23})"); // ...encoding clamps it

    // Labels use a 12-hour clock: 0 reads as 12 AM, 12 as 12 PM, and 13 as 1 PM. Hours out of
    // range are clamped before they are formatted, so 24 gives the label of 23 and not that of the
    // next midnight, and -5 gives the label of 0.
    const std::pair<qint64, const char*> labels[] = {
        {0, "12:00 AM"}, {4, "4:00 AM"}, {11, "11:00 AM"}, {12, "12:00 PM"}, {13, "1:00 PM"},
        {23, "11:00 PM"}, {-5, "12:00 AM"}, {24, "11:00 PM"}, {1000, "11:00 PM"},
    };
    for (const auto& [hour, label] : labels) EXPECT_EQ(CliAutoUpdate::hourLabel(hour), label) << hour;
    EXPECT_EQ(CliAutoUpdate::title(), "Update all CLIs automatically every day");
    EXPECT_EQ(CliAutoUpdate::help(), "Runs the fleet update at the hour you choose, Eastern time, then restarts idle "
                                     "sessions on the new version. A session busy with a task is restarted when its turn ends.");
}

TEST(CliSettingsBody, BodiesMatchByteForByte)
{
    CliSettingsBody twoArgs;
    // The pairs are given with codex first, but QMap iterates in key order, so claude is written
    // first.
    twoArgs.args = map({{"codex", "--full-auto"}, {"claude", "--verbose"}});
    EXPECT_EQ(twoArgs.toJsonBytes(), R"({"claude":"--verbose","codex":"--full-auto"})");

    CliSettingsBody onlyAutoUpdate;
    onlyAutoUpdate.cliAutoUpdate = CliAutoUpdate::make(true, 4);
    EXPECT_EQ(onlyAutoUpdate.toJsonBytes(), R"({"cliAutoUpdate":{"enabled":true,"hour":4}})");

    CliSettingsBody full;
    full.args = map({{"claude", "--model opus"}});
    full.importPreexisting = true;
    full.reconnectOnRestart = false;
    full.reopenWindowDays = ReopenWindow::off;
    // Built directly and not through make, so the 26 reaches the body as it is; the bytes below
    // must still show 23.
    full.cliAutoUpdate = CliAutoUpdate{true, 26};
    full.models = map({{"claude", "claude-opus-4"}, {"codex", "openai/gpt-5:high"}});
    full.resumeArgs = map({{"claude", ""}});
    // Args come first, then the fixed members in an order that is not alphabetical:
    // reopenWindowDays stands before cliAutoUpdate. The off window is written as "none", and the
    // empty resume argument is kept as an empty text.
    EXPECT_EQ(full.toJsonBytes(),
              R"({"claude":"--model opus","importPreexisting":true,"reconnectOnRestart":false,"reopenWindowDays":"none",)"
              R"("cliAutoUpdate":{"enabled":true,"hour":23},"models":{"claude":"claude-opus-4","codex":"openai/gpt-5:high"},)"
              R"("resumeArgs":{"claude":""}})");

    // The two day counts are written as numbers, while all, like off above, is written as text.
    for (const auto& [window, bytes] : std::initializer_list<std::pair<ReopenWindow, const char*>>{
             {ReopenWindow::days7, R"({"reopenWindowDays":7})"},
             {ReopenWindow::days30, R"({"reopenWindowDays":30})"},
             {ReopenWindow::all, R"({"reopenWindowDays":"all"})"}}) {
        CliSettingsBody b;
        b.reopenWindowDays = window;
        EXPECT_EQ(b.toJsonBytes(), bytes);
    }
    // Unset members are left out, not written as null, so a body with nothing set is an empty
    // object.
    EXPECT_EQ(CliSettingsBody{}.toJsonBytes(), "{}");
}

// Args are written at the top level beside the fixed members, so an entry keyed models would give
// the object two members of that name. Such entries are dropped without an error: of the three
// args only claude remains. The cliAutoUpdate entry goes too, although this body sets no
// cliAutoUpdate, so a name is reserved whether or not its member is in use.
TEST(CliSettingsBody, ArgsUnderAFixedMemberNameAreLeftOut)
{
    CliSettingsBody body;
    body.args = map({{"models", "--x"}, {"claude", "--y"}, {"cliAutoUpdate", "--z"}});
    body.models = map({{"claude", "opus"}});
    EXPECT_EQ(body.toJsonBytes(), R"({"claude":"--y","models":{"claude":"opus"}})");
}

TEST(CliSettingsBody, ModelIdsAreValidatedBeforeAnyBodyIsWritten)
{
    // One letter plus 63 more makes 64 characters, which still passes; the row after it adds one
    // more and fails.
    const QString id64 = "a" + QString(63, QLatin1Char('b'));
    // The empty id is valid. A dash or dot is refused as the first character but accepted later
    // on, as in gpt-5 and v1.2. The row ending in a line break matters because in many regular
    // expression dialects $ also matches just before a final newline, which would let that id
    // through.
    const std::pair<QString, bool> ids[] = {
        {"", true},
        {id64, true},
        {id64 + "c", false},
        {"-model", false},
        {".model", false},
        {"gpt 5", false},
        {"openai/gpt-5:high", true},
        {"0model_v1.2", true},
        {"model\n", false},
        {str("modèle"), false},
        {"a/b\\c", false},
    };
    for (const auto& [id, valid] : ids) EXPECT_EQ(CliSettingsBody::isValidModelID(id), valid) << id.toStdString();

    CliSettingsBody body;
    body.args = map({{"claude", "--y"}});
    // The first entry is valid, so the error has to name the second one, codex, and carry its id.
    body.models = map({{"claude", "opus"}, {"codex", "bad id"}});
    try {
        body.toJsonBytes();
        // Reached only when nothing was thrown; without this line the test would pass in that
        // case.
        ADD_FAILURE() << "no error";
    } catch (const InvalidModelIDError& e) {
        EXPECT_EQ(e.cli(), opt("codex"));
        EXPECT_EQ(e.modelID(), "bad id");
        EXPECT_EQ(e.errorDescription(), str("The model id “bad id” for codex is not valid."));
    }
    EXPECT_THROW(body.toJson(), InvalidModelIDError);

    // The single model in these settings falls under the same rule. The check accepts the throw
    // from either call, make or toJsonBytes.
    DozozazivizSettings settings;
    settings.model = "-bad";
    EXPECT_THROW(DozozazivizBody::make(settings).toJsonBytes(), InvalidModelIDError);
}

TEST(Dozozaziviz, SettingsBodyAndEffort)
{
    DozozazivizSettings onlyEnabled;
    onlyEnabled.enabled = true;
    EXPECT_EQ(onlyEnabled.toWriter().toOrderedBytes(), R"({"enabled":true})");
    EXPECT_EQ(DozozazivizBody::make(onlyEnabled).toJsonBytes(), R"({"dozozaziviz":{"enabled":true}})");

    // Built from the type's own defaults, so the bytes below pin those too: a change to the
    // default interval of 30 or to the default model fails here.
    const DozozazivizSettings full{true, DozozazivizSettings::defaultIntervalMin, DozozazivizSettings::defaultModel(),
                                   toString(DozozazivizSettings::defaultEffort), DozozazivizSettings::defaultProvider()};
    EXPECT_EQ(DozozazivizBody::make(full).toJsonBytes(),
              R"({"dozozaziviz":{"enabled":true,"intervalMin":30,"model":"deepseek/deepseek-v4.1-flash-1017",)"
              R"("modelEffort":"high","provider":"nanogpt"}})");
    EXPECT_EQ(DozozazivizSettings::fromJson(full.toJson()), full);
    // With nothing set, the outer member is still written and holds an empty object.
    EXPECT_EQ(DozozazivizBody::make(DozozazivizSettings{}).toJsonBytes(), R"({"dozozaziviz":{}})");

    using E = DozozazivizSettings::Effort;
    // The match is exact, so "High" is no effort. Unknown text still decodes and only effort()
    // comes back empty, which means a new value in an answer does not make the whole decode fail.
    const std::pair<const char*, std::optional<E>> efforts[] = {
        {R"({"modelEffort":"high"})", E::high}, {R"({"modelEffort":"High"})", std::nullopt},
        {R"({"modelEffort":"off"})", E::off},   {R"({"modelEffort":"max"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& [json, effort] : efforts) EXPECT_EQ(decode<DozozazivizSettings>(json).effort(), effort) << json;
    QStringList labels;
    // Joining raw text and label into one list pins the order of the efforts along with both
    // spellings.
    for (E e : allDozozazivizEfforts()) labels << toString(e) + "=" + label(e);
    EXPECT_EQ(labels, (QStringList{"off=Off", "low=Low", "medium=Medium", "high=High"}));
    EXPECT_EQ(DozozazivizSettings::intervalRangeMin, 15);
    EXPECT_EQ(DozozazivizSettings::intervalRangeMax, 240);
    EXPECT_EQ(DozozazivizSettings::providers(),
              (QList<QPair<QString, QString>>{{"nanogpt", "NanoGPT (default)"}, {"openrouter", "OpenRouter"}}));
}
