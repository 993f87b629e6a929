/*
 * Exercises model search from text normalisation and scoring up to ordered results, then the
 * grouping of models into titled sections and the texts derived from a decoded OpenRouter model.
 * Lower scores rank first and an absent score drops an item, so the score tables explain the order
 * that the search tests expect. Small helpers build models, reduce sections to comparable pairs
 * and wrap plain strings as one-field items. The tests share no mutable state, so they can run in
 * any order.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/ModelGroupSections.h"
#include "TolvaneKit/models/ModelSearch.h"
#include "TolvaneKit/models/OpenRouterModel.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// An empty expected value means the item is dropped, which differs from 0, the best score. The
// query stays UTF-8 bytes here and is converted to a QString only when the case runs.
struct ScoreCase {
    const char* query;
    QStringList fields;
    std::optional<int> expected;
};

QStringList searchTitles(const QStringList& items, const QString& query)
{
    return ModelSearch::search(items, query, [](const QString& s) { return QStringList{s}; });
}

} // namespace

TEST(ModelSearch, NormalizeRemovesCaseSpacesAndSeparatorsButKeepsUnderscore)
{
    EXPECT_EQ(ModelSearch::normalize(QStringLiteral(" GPT-4o.mini/x:Y\tz\n")), QStringLiteral("gpt4ominixyz"));
    EXPECT_EQ(ModelSearch::normalize(QStringLiteral("snake_case")), QStringLiteral("snake_case"));
    // Letters with diacritics stay distinct from their plain letters.
    EXPECT_EQ(ModelSearch::normalize(QStringLiteral("Ébène")), QStringLiteral("ébène"));
}

TEST(ModelSearch, ScoresFollowTheGrades)
{
    // Whole-field matches score 0 (equal) or 100 (prefix). Otherwise tokens are graded 0 for a
    // whole word, 1 for the beginning of a word, 2 for text inside a field and 3 for a typo, and
    // the rows fit 200 + 100 * worst grade + sum of grades. "son" in "claude sonnet" has grade 1,
    // so 200 + 100 + 1 = 301. Queries that normalise to nothing, such as "-", score 0, and the
    // empty query does so even without fields.
    const QList<ScoreCase> cases = {
        {"gpt4o", {"GPT-4o"}, 0},                // whole query equals a normalised field
        {"gpt-4", {"GPT-4o"}, 100},              // whole query begins a field
        {"4o", {"gpt-4o"}, 200},                 // token is a whole word
        {"3.5", {"claude-3.5"}, 200},            // "3.5" normalises to the word "35"
        {"sonet", {"claude sonnet"}, 503},       // one edit from a word of 4+
        {"gtp", {"gpt"}, std::nullopt},          // typo tolerance needs 4+ characters
        {"son", {"claude sonnet"}, 301},         // begins a word
        {"son", {"sonnet"}, 100},                // begins the whole field
        {"nne", {"sonnet"}, 402},                // inside a field
        {"claude sonet", {"claude sonnet"}, 503}, // grades 0 and 3: 200 + 300 + 3
        {"claude xyz", {"claude sonnet"}, std::nullopt}, // one unmatched token drops the item
        {"claude nne", {"claude sonnet"}, 402},  // grades 0 and 2
        {"anything", {}, std::nullopt},          // no fields match only the empty query
        {"", {}, 0},
        {"  ", {"x"}, 0},
        {"-", {"x"}, 0},
        {"..", {"x"}, 0},
        {"sonnet", {"", "anthropic/claude-3.5-sonnet"}, 200},
        {"anthropicclaude35sonnet", {"anthropic/claude-3.5-sonnet"}, 0},
    };
    for (const ScoreCase& c : cases)
        EXPECT_EQ(ModelSearch::score(c.fields, QString::fromUtf8(c.query)), c.expected)
            << "query '" << c.query << "' fields " << c.fields.join(u'|').toStdString();
}

TEST(ModelSearch, TypoToleranceNeedsFourCharactersOnBothSides)
{
    // "abcx" is one edit from "abcd" (4 characters) but not from "abc" (3).
    EXPECT_EQ(ModelSearch::score({QStringLiteral("abcd")}, QStringLiteral("abcx")), 503);
    EXPECT_EQ(ModelSearch::score({QStringLiteral("abc")}, QStringLiteral("abcx")), std::nullopt);
}

TEST(ModelSearch, OneEdit)
{
    EXPECT_TRUE(ModelSearch::oneEdit(QStringLiteral("abcd"), QStringLiteral("abcde")));
    EXPECT_TRUE(ModelSearch::oneEdit(QStringLiteral("abcd"), QStringLiteral("abxd")));
    EXPECT_TRUE(ModelSearch::oneEdit(QStringLiteral("abcd"), QStringLiteral("abcd")));
    EXPECT_TRUE(ModelSearch::oneEdit(QStringLiteral("xabcd"), QStringLiteral("abcd")));
    // Equal strings pass above, so the rule is at most one edit: an insertion, a removal or a
    // replacement. Swapping neighbours ("cd" to "dc") costs two, so it is refused, as are a length
    // gap of two and two separate replacements.
    EXPECT_FALSE(ModelSearch::oneEdit(QStringLiteral("abcd"), QStringLiteral("abdc")));
    EXPECT_FALSE(ModelSearch::oneEdit(QStringLiteral("abcd"), QStringLiteral("ab")));
    EXPECT_FALSE(ModelSearch::oneEdit(QStringLiteral("abcd"), QStringLiteral("xbcy")));
}

TEST(ModelSearch, CharactersAreWholeAndCanonicallyEquivalent)
{
    const QString composed = QStringLiteral("caf\u00e9");      // é as one code point
    const QString decomposed = QStringLiteral("cafe\u0301");  // e + combining acute
    EXPECT_EQ(ModelSearch::score({composed}, decomposed), 0);
    EXPECT_EQ(ModelSearch::score({decomposed}, composed), 0);
    // A plain "e" is not the character "é", so "cafe" only begins nothing.
    EXPECT_EQ(ModelSearch::score({decomposed}, QStringLiteral("cafe")), 503);
    // One character with a combining mark counts once for the one-edit rule.
    EXPECT_TRUE(ModelSearch::oneEdit(QStringLiteral("q\u0307rst"), QStringLiteral("xrst")));
    // "q" is not contained in the character "q̇" (q with a dot above that has
    // no composed form).
    EXPECT_EQ(ModelSearch::score({QStringLiteral("aq\u0307b")}, QStringLiteral("q")), std::nullopt);
}

TEST(ModelSearch, SearchOrdersByScoreAndKeepsInputOrderForTies)
{
    const QStringList items = {QStringLiteral("gpt-4o-mini"), QStringLiteral("claude-sonnet"), QStringLiteral("gpt-4o"),
        QStringLiteral("o4 gpt")};
    // "gpt-4o" equals the query (0); "gpt-4o-mini" begins with it (100);
    // "o4 gpt" misses the token.
    EXPECT_EQ(searchTitles(items, QStringLiteral("gpt4o")), (QStringList{QStringLiteral("gpt-4o"), QStringLiteral("gpt-4o-mini")}));
    // Ties (both 301) keep input order.
    EXPECT_EQ(searchTitles({QStringLiteral("b sonnet"), QStringLiteral("a sonnet")}, QStringLiteral("son")),
        (QStringList{QStringLiteral("b sonnet"), QStringLiteral("a sonnet")}));
    EXPECT_EQ(searchTitles(items, QStringLiteral("  ")), items);
    EXPECT_EQ(searchTitles(items, QStringLiteral("-")), items);
    EXPECT_EQ(searchTitles({}, QStringLiteral("x")), QStringList());
}

TEST(ModelSearch, FieldsAreAskedOncePerItem)
{
    // The lambda counts through a reference, so three calls for three items show that the fields
    // are not built again while matching or sorting.
    int calls = 0;
    const QList<int> items = {1, 2, 3};
    const QList<int> found = ModelSearch::search(items, QStringLiteral("2"), [&](int i) {
        ++calls;
        return QStringList{QString::number(i)};
    });
    EXPECT_EQ(found, QList<int>{2});
    EXPECT_EQ(calls, 3);
}

TEST(ModelSearch, ContextSize)
{
    EXPECT_EQ(ModelSearch::context(std::nullopt), QString());
    EXPECT_EQ(ModelSearch::context(0), QString());
    EXPECT_EQ(ModelSearch::context(-5), QString());
    EXPECT_EQ(ModelSearch::context(999), QStringLiteral("999"));
    EXPECT_EQ(ModelSearch::context(1000), QStringLiteral("1K"));
    // Thousands round to the nearest, with halves going up: 1499 / 1000 = 1.499 gives 1K, and 1.5
    // gives 2K.
    EXPECT_EQ(ModelSearch::context(1499), QStringLiteral("1K"));
    EXPECT_EQ(ModelSearch::context(1500), QStringLiteral("2K"));
    EXPECT_EQ(ModelSearch::context(128000), QStringLiteral("128K"));
    // The unit is picked from the size before rounding, so 999500 stays in thousands and reads
    // 1000K; M starts at exactly 1000000.
    EXPECT_EQ(ModelSearch::context(999500), QStringLiteral("1000K"));
    EXPECT_EQ(ModelSearch::context(999999), QStringLiteral("1000K"));
    EXPECT_EQ(ModelSearch::context(1000000), QStringLiteral("1M"));
    // Millions keep at most two decimals and lose trailing zeros: 1.048576 becomes 1.05, while
    // 1.10 becomes 1.1 and 2.00 becomes 2.
    EXPECT_EQ(ModelSearch::context(1048576), QStringLiteral("1.05M"));
    EXPECT_EQ(ModelSearch::context(1250000), QStringLiteral("1.25M"));
    EXPECT_EQ(ModelSearch::context(1100000), QStringLiteral("1.1M"));
    EXPECT_EQ(ModelSearch::context(2000000), QStringLiteral("2M"));
    EXPECT_FALSE(ModelSearch::context(std::numeric_limits<qint64>::max()).isEmpty());
}

namespace {
OpenRouterModel model(const char* id, std::optional<QString> group)
{
    OpenRouterModel m;
    m.id = QString::fromUtf8(id);
    m.name = m.id;
    m.group = std::move(group);
    return m;
}

QList<QPair<QString, QStringList>> shape(const QList<ModelSection<OpenRouterModel>>& sections)
{
    QList<QPair<QString, QStringList>> out;
    for (const auto& s : sections) {
        QStringList ids;
        for (const auto& m : s.models) ids << m.id;
        out.append({s.title.value_or(QStringLiteral("<none>")), ids});
    }
    return out;
}
} // namespace

TEST(ModelGroupSections, GroupsByTitleAndLetsUngroupedJoinTheLastOpened)
{
    using Shape = QList<QPair<QString, QStringList>>;
    EXPECT_TRUE(ModelGroupSections::make({}).isEmpty());
    // With no group anywhere there is one section without a title, and a present but empty group
    // counts as none. The title "Other" appears further down, where an ungrouped model comes
    // before a named group.
    EXPECT_EQ(shape(ModelGroupSections::make({model("a", std::nullopt), model("b", QString())})),
        (Shape{{QStringLiteral("<none>"), {QStringLiteral("a"), QStringLiteral("b")}}}));
    // Model 2 joins A, the section opened last at that point. Model 4 returns to the existing A
    // without reopening it, so B remains the last opened and takes model 5.
    EXPECT_EQ(shape(ModelGroupSections::make({model("1", QStringLiteral("A")), model("2", std::nullopt),
                  model("3", QStringLiteral("B")), model("4", QStringLiteral("A")), model("5", QString())})),
        (Shape{{QStringLiteral("A"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}},
            {QStringLiteral("B"), {QStringLiteral("3"), QStringLiteral("5")}}}));
    EXPECT_EQ(shape(ModelGroupSections::make({model("1", std::nullopt), model("2", QStringLiteral("X"))})),
        (Shape{{QStringLiteral("Other"), {QStringLiteral("1")}}, {QStringLiteral("X"), {QStringLiteral("2")}}}));
}

TEST(OpenRouterModel, DecodesStrictlyAndDerivesItsTexts)
{
    const OpenRouterModel bare = json::decode<OpenRouterModel>(json::parse(R"({"id":"acme/model-x","name":"Acme:  Model X "})"), {});
    EXPECT_EQ(bare.display(), QStringLiteral("Model X"));
    EXPECT_EQ(bare.providerLabel(), QStringLiteral("Acme"));
    EXPECT_EQ(bare.priceLabel(), QString());
    EXPECT_TRUE(bare.capabilityLabels().isEmpty());
    // Search fields run id, name, provider, then aliases, with the name left untrimmed. A missing
    // provider still holds its place as an empty string, so the positions do not shift.
    EXPECT_EQ(bare.searchFields(), (QStringList{QStringLiteral("acme/model-x"), QStringLiteral("Acme:  Model X "), QString()}));

    // FAIL returns from the test when no exception comes. The path starts with the caller's
    // "models[2]", so the error names the list element as well as the key.
    try {
        json::decode<OpenRouterModel>(json::parse(R"({"id":"x","name":"y","pricing":{"prompt":0.1}})"), QStringLiteral("models[2]"));
        FAIL() << "a numeric price must fail";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), QStringLiteral("models[2].pricing.prompt"));
    }
    EXPECT_THROW(json::decode<OpenRouterModel>(json::parse(R"({"name":"y"})"), {}), JsonError);

    const OpenRouterModel rich = json::decode<OpenRouterModel>(json::parse(R"({
        "id":"o/m","name":"M","provider":"","aliases":["alias"],"context_length":128000,
        "pricing":{"prompt":"0.000003","completion":"0.000015"},
        "capabilities":{"tools":false},"supported_parameters":["tool_choice","reasoning"],
        "input_modalities":["text"],"architecture":{"input_modalities":["image"]},"group":null})"), {});
    EXPECT_EQ(rich.providerLabel(), QString());
    // Prices are dollars per token held as strings: 0.000003 * 1000000 = 3.00.
    EXPECT_EQ(rich.priceLabel(), QStringLiteral("$3.00 / $15.00 per M"));
    // A tools flag of false is overruled by "tool_choice" among the supported parameters. "vision"
    // is absent because the model's own input_modalities, which lists text only, is used ahead of
    // the list inside architecture; the vision model below has no list of its own, so there
    // architecture decides.
    EXPECT_EQ(rich.capabilityLabels(), (QStringList{QStringLiteral("tools"), QStringLiteral("reasoning"), QStringLiteral("ctx 128K")}));
    EXPECT_EQ(rich.searchFields(), (QStringList{QStringLiteral("o/m"), QStringLiteral("M"), QString(), QStringLiteral("alias")}));
    EXPECT_FALSE(rich.group.has_value());

    OpenRouterModel vision = bare;
    vision.architecture = OpenRouterModel::Architecture{QStringList{QStringLiteral("image")}};
    EXPECT_EQ(vision.capabilityLabels(), QStringList{QStringLiteral("vision")});
}

TEST(OpenRouterModel, PriceLabel)
{
    const auto price = [](std::optional<QString> in, std::optional<QString> out) {
        OpenRouterModel m;
        m.pricing = OpenRouterModel::Pricing{std::move(in), std::move(out)};
        return m.priceLabel();
    };
    EXPECT_EQ(price(QStringLiteral("0"), QStringLiteral("0")), QStringLiteral("free"));
    // "free" needs both prices present and zero; a single zero price is shown as an amount.
    EXPECT_EQ(price(QStringLiteral("0"), std::nullopt), QStringLiteral("in $0.00 /M"));
    EXPECT_EQ(price(QStringLiteral("0"), QStringLiteral("0.000002")), QStringLiteral("$0.00 / $2.00 per M"));
    EXPECT_EQ(price(QStringLiteral("-1"), QStringLiteral("0.000002")), QStringLiteral("varies"));
    // A price that is not a number is treated as missing, so only the output side is shown,
    // whereas the negative price above turns the whole label into "varies".
    EXPECT_EQ(price(QStringLiteral("abc"), QStringLiteral("0.000002")), QStringLiteral("out $2.00 /M"));
    EXPECT_EQ(price(std::nullopt, std::nullopt), QString());
}
