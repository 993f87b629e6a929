/*
 * Pins down how model catalogues, switch jobs, favourites, effort options and the OpenRouter list
 * are decoded, and which bytes the requests send. The records differ in strictness: a catalogue is
 * refused as a whole for one bad model, while a switch job drops a malformed field and goes on.
 * The small helpers parse a literal and hand it to the record's fromJson, so a test can state
 * either the decoded values or the expected JsonError. Later tests cover values derived from
 * decoded records, such as the selected effort, ordered effort levels and price labels.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessionmodels/OpenRouterCatalog.h"
#include "TolvaneKit/models/sessionmodels/SessionEffort.h"
#include "TolvaneKit/models/sessionmodels/SessionModelAnswers.h"
#include "TolvaneKit/models/sessionmodels/SessionModelCatalog.h"
#include "TolvaneKit/models/sessionmodels/SessionModelRequests.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tolvane;

namespace {

SessionModelCatalog catalogOf(const char* text)
{
    return SessionModelCatalog::fromJson(json::parse(QByteArray(text)), QString());
}

SessionModelApplyResponse jobOf(const char* text)
{
    return SessionModelApplyResponse::fromJson(json::parse(QByteArray(text)), QString());
}

// Only JsonError counts as a refusal; another exception type would escape and fail the test.
bool catalogFails(const char* text)
{
    try {
        catalogOf(text);
    } catch (const JsonError&) {
        return true;
    }
    return false;
}

} // namespace

TEST(SessionModelRecords, EmptyCatalogTakesEveryDefault)
{
    const SessionModelCatalog c = catalogOf("{}");
    // An absent "ok" means true for a catalogue, but false for a switch job, as tested further
    // down.
    EXPECT_TRUE(c.ok);
    EXPECT_FALSE(c.current);
    EXPECT_FALSE(c.switchable);
    EXPECT_EQ(c.mode, SessionModelMode::none);
    EXPECT_EQ(c.effortMode, SessionEffortMode::none);
    EXPECT_TRUE(c.groups.isEmpty() && c.favorites.isEmpty() && c.recent.isEmpty() && c.effortOptions.isEmpty());
    // The optionals are tested together through their bool conversion, so a single one holding a
    // value is enough to fail the line.
    EXPECT_FALSE(c.switchJob || c.effortReason || c.reason || c.effort || c.effortDefault);
    EXPECT_TRUE(c.allModels().isEmpty());
    EXPECT_FALSE(c.selectedEffort());
}

// Every mode name, an unknown name (none) and a value that is not text (fails).
TEST(SessionModelRecords, ModesDecodeStrictly)
{
    const struct {
        const char* text;
        // No value means that the whole catalogue must fail to decode, in contrast to
        // SessionModelMode::none, which is a successful result.
        std::optional<SessionModelMode> mode;
    } cases[] = {
        {R"({"mode":"direct"})", SessionModelMode::direct}, {R"({"mode":"picker"})", SessionModelMode::picker},
        {R"({"mode":"rebind"})", SessionModelMode::rebind}, {R"({"mode":"none"})", SessionModelMode::none},
        {R"({"mode":"Direct"})", SessionModelMode::none},   {R"({"mode":"warp"})", SessionModelMode::none},
        {R"({"mode":3})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.mode) {
            EXPECT_TRUE(catalogFails(c.text));
            // Without this the row would go on to catalogOf(), whose exception would end the test
            // before the remaining rows ran.
            continue;
        }
        EXPECT_EQ(catalogOf(c.text).mode, *c.mode);
    }
    const struct {
        const char* text;
        SessionEffortMode mode;
    } efforts[] = {{R"({"effortMode":"command"})", SessionEffortMode::command},
                   {R"({"effortMode":"thread"})", SessionEffortMode::thread},
                   {R"({"effortMode":"rebind"})", SessionEffortMode::rebind},
                   {R"({"effortMode":"direct"})", SessionEffortMode::none}};
    for (const auto& e : efforts) EXPECT_EQ(catalogOf(e.text).effortMode, e.mode) << e.text;
    EXPECT_TRUE(catalogFails(R"({"effortMode":true})"));
    // The job's mode is lenient: a number is no mode, an unknown name is none.
    EXPECT_EQ(jobOf(R"({"mode":"warp"})").mode, SessionModelMode::none);
    // A wrong type leaves the job's mode unset, so callers can tell it from an unknown name, which
    // sets it to none.
    EXPECT_FALSE(jobOf(R"({"mode":2})").mode);
}

// One bad group, option or current model fails the whole answer; the lenient
// "switch" and "effortReason" never do.
TEST(SessionModelRecords, CatalogFailsAsAWholeOrKeepsTheLenientFieldsOut)
{
    // Each text has one fault. In the third, model "a" is complete and only "b" lacks its label,
    // yet the good model is not kept.
    const char* failing[] = {
        R"({"current":{"id":"a"}})",
        R"({"groups":[{"provider":"p","label":"P"}]})",
        R"({"groups":[{"provider":"p","label":"P","models":[{"id":"a","label":"A"},{"id":"b"}]}]})",
        R"({"groups":[{"provider":"p","label":"P","models":[{"id":"a","label":"A","tier":3}]}]})",
        R"({"favorites":[1]})",
        R"({"effort":true})",
        R"({"ok":"yes"})",
        R"({"switchable":"yes"})",
    };
    for (const char* text : failing) EXPECT_TRUE(catalogFails(text)) << text;

    // Two malformed lenient fields sit beside good ones, showing that the damage stays within the
    // field: "switchable" and "recent" are still read.
    const SessionModelCatalog lenient =
        catalogOf(R"({"switchable":true,"switch":"busy","effortReason":4,"recent":["a"]})");
    EXPECT_TRUE(lenient.switchable);
    EXPECT_FALSE(lenient.switchJob);
    EXPECT_FALSE(lenient.effortReason);
    EXPECT_EQ(lenient.recent, QStringList{"a"});
    // A wrongly typed "ok" makes the nested job undecodable. The catalogue absorbs that error and
    // only leaves switchJob unset, though the same job decoded by itself throws.
    EXPECT_FALSE(catalogOf(R"({"switch":{"ok":"yes"}})").switchJob);
    EXPECT_EQ(catalogOf(R"({"switch":{"ok":true,"state":"queued","model":"m"}})").switchJob->model, "m");
}

TEST(SessionModelRecords, AllModelsKeepsDuplicatesAndSelectedEffortFallsBack)
{
    const SessionModelCatalog c = catalogOf(R"({"groups":[
        {"provider":"A","label":"A","models":[{"id":"a","label":"a"},{"id":"b","label":"b"}]},
        {"provider":"B","label":"B","models":[{"id":"b","label":"b2"},{"id":"c","label":"c","subscription":true}]}],
        "effort":"high","effortDefault":"medium"})");
    QStringList ids;
    for (const SessionModelOption& o : c.allModels()) ids.append(o.id);
    // The groups are joined in order without removing repeats, so "b" comes once from each
    // provider.
    EXPECT_EQ(ids, (QStringList{"a", "b", "b", "c"}));
    EXPECT_EQ(c.selectedEffort(), "high");
    // The session's own effort wins over the default; the default is used only when "effort" is
    // absent, and with neither there is no selection.
    EXPECT_EQ(catalogOf(R"({"effortDefault":"medium"})").selectedEffort(), "medium");
    EXPECT_EQ(c.groups.at(1).models.at(1).subscription, true);
    // The list has three entries even for an option without a tier; the missing text becomes an
    // empty entry.
    EXPECT_EQ(c.groups.at(0).models.at(0).searchFields(), (QStringList{"a", "a", ""}));
}

// A job fails only on a wrongly typed "ok"; every other field degrades.
TEST(SessionModelRecords, JobAnswersAreLenientButOk)
{
    const SessionModelApplyResponse empty = jobOf("{}");
    EXPECT_FALSE(empty.ok);
    EXPECT_FALSE(empty.state || empty.mode);
    EXPECT_FALSE(empty.isSettled());
    // The number in "state" and the "current" model without a label are each dropped, while
    // "previous", which has both id and label, survives next to them.
    const SessionModelApplyResponse typed =
        jobOf(R"({"ok":true,"state":5,"model":"m","current":{"id":"x"},"previous":{"id":"p","label":"P"},"effort":"high"})");
    EXPECT_TRUE(typed.ok);
    EXPECT_FALSE(typed.state);
    EXPECT_FALSE(typed.current);
    EXPECT_EQ(typed.previous, (SessionModelRef{"p", "P"}));
    EXPECT_EQ(typed.effortLevel, "high");
    // The member effortLevel is filled from the key "effort"; a key spelled like the member is
    // ignored.
    EXPECT_FALSE(jobOf(R"({"effortLevel":"high"})").effortLevel);
    EXPECT_THROW(jobOf(R"({"ok":"true"})"), JsonError);
    // Only the exact lower-case "confirmed" and "failed" end a job. Other states, including
    // unknown ones and different capitals, leave it unsettled, so a poller would go on waiting.
    const struct {
        const char* state;
        bool settled;
    } states[] = {{"confirmed", true}, {"failed", true}, {"Confirmed", false}, {"FAILED", false},
                  {"queued", false},   {"switching", false}, {"choose", false}, {"none", false}};
    for (const auto& s : states) {
        SessionModelApplyResponse job;
        job.state = QString::fromLatin1(s.state);
        EXPECT_EQ(job.isSettled(), s.settled) << s.state;
    }
}

TEST(SessionModelRecords, RequestsWriteOnlyTheirKeysInOrder)
{
    // Model and effort are independent optionals, and an unset one leaves out its key. Comparing
    // bytes also fixes the key order.
    EXPECT_EQ(SessionModelApplyRequest({"mac", "claude", "s1", QString("m"), std::nullopt}).toJsonBytes(),
              R"({"machine":"mac","cli":"claude","id":"s1","model":"m"})");
    EXPECT_EQ(SessionModelApplyRequest({"mac", "claude", "s1", std::nullopt, QString("high")}).toJsonBytes(),
              R"({"machine":"mac","cli":"claude","id":"s1","effort":"high"})");
    // A false "favorite" is written out, because it is the instruction to remove the mark and not
    // a missing value.
    EXPECT_EQ(SessionModelFavoriteRequest({"codex", "gpt-5", false}).toJsonBytes(),
              R"({"cli":"codex","model":"gpt-5","favorite":false})");
}

TEST(SessionModelRecords, FavoriteAndEffortAnswers)
{
    const auto favorite = [](const char* text) {
        return SessionModelFavoriteResponse::fromJson(json::parse(QByteArray(text)), QString());
    };
    // "ok" is required in this answer, unlike in the catalogue and the effort options, where its
    // absence means true.
    EXPECT_THROW(favorite(R"({"favorites":[]})"), JsonError);
    EXPECT_THROW(favorite(R"({"ok":true,"favorites":"a"})"), JsonError);
    // A missing list and an empty list stay distinct: the first says nothing about the favourites,
    // the second says there are none.
    EXPECT_FALSE(favorite(R"({"ok":true})").favorites);
    EXPECT_EQ(favorite(R"({"ok":true,"favorites":[]})").favorites, QStringList());
    const SessionEffortOptionsResponse effort = SessionEffortOptionsResponse::fromJson(json::parse("{}"), QString());
    EXPECT_TRUE(effort.ok);
    EXPECT_TRUE(effort.effortOptions.isEmpty());
    EXPECT_FALSE(effort.effortDefault);
    EXPECT_THROW(SessionEffortOptionsResponse::fromJson(json::parse(R"({"effortOptions":"high"})"), QString()), JsonError);
}

TEST(SessionModelRecords, EffortLevelsAndLabels)
{
    // Each word gets a capital first letter and small letters after it, so "MEDIUM" becomes
    // "Medium" and "very high" becomes "Very High". Unknown levels are labelled the same way, and
    // an empty level gives an empty label.
    const struct {
        const char* level;
        const char* label;
    } labels[] = {{"off", "Off"},   {"low", "Low"},     {"medium", "Medium"},       {"high", "High"},
                  {"max", "Max"},   {"xhigh", "Xhigh"}, {"very high", "Very High"}, {"MEDIUM", "Medium"},
                  {"", ""}};
    for (const auto& l : labels) EXPECT_EQ(SessionEffort::label(QString::fromUtf8(l.level)), l.label) << l.level;
    EXPECT_EQ(SessionEffort::levels(), (QStringList{"off", "low", "medium", "high", "max"}));
    // The result follows the order of levels() and not that of the input. "xhigh" is not a known
    // level and the second "low" is a repeat, so four entries shrink to low and high.
    EXPECT_EQ(SessionEffort::offered({"high", "low", "xhigh", "low"}), (QStringList{"low", "high"}));
    // Matching is by exact case here, although label() accepts any case.
    EXPECT_TRUE(SessionEffort::offered({"HIGH", "turbo"}).isEmpty());
}

TEST(OpenRouterCatalogRecord, DecodesDefaultsAndFailsOnOneBadModel)
{
    const auto catalog = [](const char* text) { return OpenRouterCatalog::fromJson(json::parse(QByteArray(text)), QString()); };
    const OpenRouterCatalog empty = catalog("{}");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.pinned.isEmpty() && empty.models.isEmpty());
    EXPECT_FALSE(empty.defaultModel);
    // An explicit null counts as absent and takes the default of true; only a real false turns it
    // off.
    EXPECT_TRUE(catalog(R"({"ok":null})").ok);
    EXPECT_FALSE(catalog(R"({"ok":false})").ok);
    // Prices must be texts. The numeric price of "b" refuses the list, including the valid "a"
    // before it.
    EXPECT_THROW(catalog(R"({"models":[{"id":"a","name":"A"},{"id":"b","name":"B","pricing":{"prompt":0.1}}]})"), JsonError);
    EXPECT_THROW(catalog(R"({"models":[{"id":"a"}]})"), JsonError);
    const OpenRouterCatalog one = catalog(R"({"models":[{"id":"a","name":"A"}],"defaultModel":"a","pinned":["a"]})");
    EXPECT_EQ(one.models.size(), 1);
    EXPECT_EQ(one.defaultModel, "a");
    EXPECT_TRUE(one.models.first().priceLabel().isEmpty());
    EXPECT_TRUE(one.models.first().capabilityLabels().isEmpty());
}

// The price and capability texts a hosted row shows.
TEST(OpenRouterCatalogRecord, PriceAndCapabilityTexts)
{
    const auto model = [](const char* text) { return OpenRouterModel::fromJson(json::parse(QByteArray(text)), QString()); };
    // Prices are given per token as text and shown per million: 0.000003 times 1,000,000 is $3.00.
    // Two zeros read "free", but a lone zero is shown as a price because the other side is
    // unknown. A negative price makes the label "varies", and unreadable text counts as missing,
    // leaving only the "out" part.
    const struct {
        const char* json;
        const char* price;
        // Labels have a fixed order, so "reasoning","tools" comes out as tools, reasoning. A false
        // "tools" flag does not cancel a supported "tool_choice", top-level modalities take
        // precedence over those under "architecture", and a context length of 0 gives no label
        // while 200000 gives "ctx 200K".
        QStringList capabilities;
    } cases[] = {
        {R"({"id":"a","name":"A","pricing":{"prompt":"0","completion":"0"}})", "free", {}},
        {R"({"id":"a","name":"A","pricing":{"prompt":"0"}})", "in $0.00 /M", {}},
        {R"({"id":"a","name":"A","pricing":{"prompt":"0","completion":"0.000002"}})", "$0.00 / $2.00 per M", {}},
        {R"({"id":"a","name":"A","pricing":{"prompt":"0.000003","completion":"0.000015"}})", "$3.00 / $15.00 per M", {}},
        {R"({"id":"a","name":"A","pricing":{"prompt":"-1","completion":"0.000002"}})", "varies", {}},
        {R"({"id":"a","name":"A","pricing":{"prompt":"abc","completion":"0.000002"}})", "out $2.00 /M", {}},
        {R"({"id":"a","name":"A","capabilities":{"tools":false},"supported_parameters":["tool_choice"]})", "", {"tools"}},
        {R"({"id":"a","name":"A","input_modalities":["text"],"architecture":{"input_modalities":["image"]}})", "", {}},
        {R"({"id":"a","name":"A","architecture":{"input_modalities":["image"]},"context_length":200000})", "",
         {"vision", "ctx 200K"}},
        {R"({"id":"a","name":"A","supported_parameters":["reasoning","tools"],"context_length":0})", "",
         {"tools", "reasoning"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const OpenRouterModel m = model(c.json);
        EXPECT_EQ(m.priceLabel(), QString::fromUtf8(c.price));
        EXPECT_EQ(m.capabilityLabels(), c.capabilities);
    }
}
