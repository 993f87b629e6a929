/*
 * Pins down the rules that order, filter, group and validate helper model rows, the texts shown
 * for hidden models and failed calls, and the decoding of the answer the rows come from. The tests
 * are independent and touch neither network nor files: they build rows or JSON in memory, call
 * static functions of HelperModelRules, and compare plain values. Rows are told apart by id alone,
 * since the row builder gives them all one CLI, and ordering tests reduce a result to its ids so a
 * wrong order shows directly in the failure message.
 */
#include "TolvaneKit/models/helpermodels/HelperModelRules.h"
#include "TolvaneKit/models/helpermodels/HelperModelsResponse.h"
#include "TolvaneKit/networking/APIError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The key doubles as id and label, and the CLI is fixed, so two rows built with the same key count
// as the same model. The defaults give an enabled flash row, which leaves each test to spell out
// only the field it is about.
HelperModelRow rulesRow(const QString& key, std::optional<qint64> rank, qint64 priority, const QString& tier = QStringLiteral("flash"),
                        bool enabled = true)
{
    HelperModelRow row;
    row.cli = QStringLiteral("c");
    row.id = key;
    row.label = key;
    row.tier = tier;
    row.rank = rank;
    row.priority = priority;
    row.enabled = enabled;
    return row;
}

QStringList rulesIDs(const QList<HelperModelRow>& rows)
{
    QStringList out;
    for (const HelperModelRow& r : rows) out << r.id;
    return out;
}

// The error rules take a std::exception_ptr, so the APIError is wrapped directly and no test needs
// a throw and catch of its own.
std::exception_ptr rulesHTTP(int status, const QString& body)
{
    return std::make_exception_ptr(APIError::httpStatus(status, body));
}

} // namespace

TEST(HelperModelRules, HelperOrderPutsRankedRowsFirstThenPriorityAndKeepsTies)
{
    struct Case {
        const char* what;
        QList<HelperModelRow> rows;
        QStringList expected;
    };
    // A rank beats any priority: rank 3 with priority 100 still comes before an unranked row with
    // priority -5. Within equal ranks, or among unranked rows, the smaller priority wins, so 2
    // precedes 9 and -1 precedes 0. The tie case needs a stable sort, because x and y agree on
    // both values and may only keep the order they arrived in.
    const QList<Case> cases{
        {"unranked after ranked even with a smaller priority", {rulesRow("u", {}, -5), rulesRow("r", 3, 100)}, {"r", "u"}},
        {"equal ranks by priority", {rulesRow("a", 1, 9), rulesRow("b", 1, 2)}, {"b", "a"}},
        {"negative priority first", {rulesRow("z", {}, 0), rulesRow("n", {}, -1)}, {"n", "z"}},
        {"ties keep answer order", {rulesRow("x", 2, 1), rulesRow("y", 2, 1), rulesRow("p", {}, 4), rulesRow("q", {}, 4)},
         {"x", "y", "p", "q"}},
        {"tier takes no part", {rulesRow("s", {}, 1, "strong"), rulesRow("f", {}, 2)}, {"s", "f"}},
    };
    for (const Case& c : cases) EXPECT_EQ(rulesIDs(HelperModelRules::sortedAllRows(c.rows)), c.expected) << c.what;
    // The tier is compared exactly, so "Flash" and " flash" are dropped along with "strong". The
    // strong row has rank 1 and would lead the list if the filter let it through.
    EXPECT_EQ(rulesIDs(HelperModelRules::sortedFlashRows({rulesRow("cap", {}, 0, "Flash"), rulesRow("sp", {}, 1, " flash"),
                                                         rulesRow("ok", {}, 2), rulesRow("st", 1, 0, "strong")})),
              QStringList{"ok"});
}

// The answer is true only for an enabled row with no other enabled flash row beside it. With a
// enabled and b disabled, a is the last one; adding an enabled flash row c makes the answer false.
TEST(HelperModelRules, LastEnabledLooksOnlyAtEnabledFlashRowsOfOtherKeys)
{
    const HelperModelRow on = rulesRow("a", {}, 0);
    const HelperModelRow off = rulesRow("b", {}, 0, "flash", false);
    EXPECT_FALSE(HelperModelRules::isLastEnabled(off, {off})) << "a disabled row, even with nothing else on";
    EXPECT_TRUE(HelperModelRules::isLastEnabled(on, {on, off}));
    EXPECT_TRUE(HelperModelRules::isLastEnabled(on, {on, on})) << "a second entry of the same key does not count";
    EXPECT_TRUE(HelperModelRules::isLastEnabled(on, {on, rulesRow("s", {}, 0, "strong")})) << "other tiers never count";
    EXPECT_FALSE(HelperModelRules::isLastEnabled(on, {on, rulesRow("c", {}, 0)}));
}

TEST(HelperModelRules, HiddenLinesNameTheReasonExactly)
{
    // Reason codes match exactly and case counts. An unknown, empty or absent reason ends in the
    // same general sentence, so a new code from the server still gives a readable line.
    const QList<std::pair<std::optional<QString>, QString>> cases{
        {QStringLiteral("provider_missing"), "M is hidden: set up its provider in OpenCode."},
        {QStringLiteral("cli_missing"), "M is hidden: its CLI is not installed."},
        {QStringLiteral("CLI_MISSING"), "M is hidden: it is not available."},
        {QStringLiteral(""), "M is hidden: it is not available."},
        {std::nullopt, "M is hidden: it is not available."},
    };
    for (const auto& [reason, line] : cases) EXPECT_EQ((HelperUnavailableRow{"c", "m", "M", reason}.line()), line);
    // An unavailable entry becomes a disabled custom flash row whose key joins CLI and id with a
    // colon. Its rank stays absent rather than zero, because any rank would lift it above the
    // unranked rows when sorted.
    const HelperModelRow row = HelperUnavailableRow{"c", "m", "M", {}}.asRow();
    EXPECT_EQ(row.rowKey(), "c:m");
    EXPECT_EQ(row.tier, "flash");
    EXPECT_FALSE(row.enabled);
    EXPECT_EQ(row.custom, true);
    EXPECT_FALSE(row.rank);
}

TEST(HelperModelRules, FilterKeepsMatchingCLIsWithTheirMatchingModelsInInputOrder)
{
    const QList<HelperAddChoice> choices{
        {"claude", "Claude Code", {{"claude-haiku", "Claude Haiku", {}}, {"sonnet", "Sonnet", {}}}},
        {"codex", "OpenAI Codex", {{"gpt-5-mini", "GPT-5 mini", {}}, {"gpt-5-nano", "GPT-5 nano", {}}}},
        {"empty", "Nothing here", {}},
    };
    EXPECT_EQ(HelperModelRules::filterAddChoices(choices, " \n "), choices) << "blank keeps everything, empty CLIs too";
    // Only one model contains "nano", so codex stays with that single model, while a CLI where
    // neither its own fields nor a model match disappears.
    const QList<HelperAddChoice> nano = HelperModelRules::filterAddChoices(choices, "nano");
    ASSERT_EQ(nano.size(), 1);
    EXPECT_EQ(nano[0].cli, "codex");
    ASSERT_EQ(nano[0].models.size(), 1);
    EXPECT_EQ(nano[0].models[0].id, "gpt-5-nano");
    // Matching ignores case: "openai" is found in the label "OpenAI Codex" and in no model, yet
    // both models stay.
    const QList<HelperAddChoice> byCLI = HelperModelRules::filterAddChoices(choices, "openai");
    ASSERT_EQ(byCLI.size(), 1);
    EXPECT_EQ(byCLI[0].models.size(), 2) << "the CLI's own fields make every model match";
    // A CLI that matches by its own label stays even though it has no models to offer.
    const QList<HelperAddChoice> emptyCLI = HelperModelRules::filterAddChoices(choices, "nothing");
    ASSERT_EQ(emptyCLI.size(), 1);
    EXPECT_TRUE(emptyCLI[0].models.isEmpty());
    EXPECT_TRUE(HelperModelRules::filterAddChoices(choices, "zzzz").isEmpty());
}

TEST(HelperModelRules, GroupsNeedTwoNamesAndJoinTrimmedNames)
{
    using M = HelperAddChoice::Model;
    // Reduces the groups to their names in order; nullopt is the group without a name.
    const auto groups = [](const QList<M>& models) {
        QList<std::optional<QString>> names;
        for (const auto& g : HelperModelRules::groupedModels(models)) names << g.group;
        return names;
    };
    // One shared name is not worth a heading, so both models land in a single unnamed group. The
    // next check does the same for no names at all, where a blank name counts as absent.
    EXPECT_EQ(groups({M{"a", "A", "X"}, M{"b", "B", "X"}}), (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_EQ(groups({M{"a", "A", {}}, M{"b", "B", " "}}), (QList<std::optional<QString>>{std::nullopt}));
    // Groups appear in the order their name is first met: A, then the unnamed model, then B. The
    // last model's " A " is trimmed and joins the first group instead of opening a fourth.
    EXPECT_EQ(groups({M{"a", "A", "A"}, M{"b", "B", {}}, M{"c", "C", "B"}, M{"d", "D", " A "}}),
              (QList<std::optional<QString>>{QStringLiteral("A"), std::nullopt, QStringLiteral("B")}));
    const auto split = HelperModelRules::groupedModels({M{"a", "A", "A"}, M{"b", "B", {}}, M{"c", "C", "B"}, M{"d", "D", " A "}});
    EXPECT_EQ(split[0].models.size(), 2) << "\" A \" joins \"A\"";
    // No models still give one group with an empty list, so element 0 can be read.
    const auto none = HelperModelRules::groupedModels({});
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none[0].models.isEmpty());
}

TEST(HelperModelRules, IDsAndLabelsFollowTheSheetRules)
{
    const QString allowed = QStringLiteral("aZ09._:/@-~[]");
    EXPECT_TRUE(HelperModelRules::isValidModelID(allowed));
    // Each mark is tried alone after a letter, so a failure names the mark that was refused.
    for (const QChar mark : QStringLiteral("._:/@-~[]")) EXPECT_TRUE(HelperModelRules::isValidModelID(QStringLiteral("m") + mark)) << QString(mark).toStdString();
    // The length limit is inclusive: 120 characters pass and 121 do not.
    EXPECT_TRUE(HelperModelRules::isValidModelID(QString(120, QLatin1Char('a'))));
    EXPECT_FALSE(HelperModelRules::isValidModelID(QString(121, QLatin1Char('a'))));
    // Non-ASCII letters are refused, and a leading space is refused rather than trimmed. Trimming
    // is the work of chosenID.
    for (const char* bad : {"", "a b", "a+b", "mod\xc3\xa9l", " a"})
        EXPECT_FALSE(HelperModelRules::isValidModelID(QString::fromUtf8(bad))) << bad;
    // Typed text wins once something is left after trimming; otherwise the picked id is used. With
    // both blank the result is empty, which isValidModelID refuses.
    EXPECT_EQ(HelperModelRules::chosenID("  typed  ", "picked"), "typed");
    EXPECT_EQ(HelperModelRules::chosenID("   ", ""), "");
    EXPECT_EQ(HelperModelRules::chosenID("", "picked"), "picked");
    EXPECT_EQ(HelperModelRules::label("   "), std::nullopt);
    EXPECT_EQ(HelperModelRules::label(QString(80, QLatin1Char('n'))), QString(60, QLatin1Char('n')));
    // Three emoji joined by two zero-width joiners take 8 UTF-16 units. A cut at 60 units would
    // end in the middle of the eighth family, so the limit of 60 has to count whole visible
    // characters.
    const QString family = QString::fromUtf8("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7");
    EXPECT_EQ(HelperModelRules::label(family.repeated(61)), family.repeated(60)) << "a combined emoji counts once";
}

TEST(HelperModelRules, FailureTextsReadOnlyTheTopLevelErrorText)
{
    EXPECT_EQ(HelperModelRules::serverMessage(R"({"error":"nope"})"), "nope");
    EXPECT_EQ(HelperModelRules::serverMessage(R"({"error":""})"), std::nullopt);
    EXPECT_EQ(HelperModelRules::serverMessage(R"({"message":"x"})"), std::nullopt);
    EXPECT_EQ(HelperModelRules::serverMessage(R"(["error"])"), std::nullopt);
    EXPECT_EQ(HelperModelRules::serverMessage("not json"), std::nullopt);
    // A 409 on adding has a fixed sentence and ignores the server's "dup". Other statuses show the
    // server's text, and an empty or missing text falls back to the error's own description.
    EXPECT_EQ(HelperModelRules::addError(rulesHTTP(409, R"({"error":"dup"})")), "That model is already in the list.");
    EXPECT_EQ(HelperModelRules::addError(rulesHTTP(400, R"({"error":"Unknown model"})")), "Could not add: Unknown model");
    EXPECT_EQ(HelperModelRules::addError(rulesHTTP(500, R"({"error":""})")),
              "Could not add: " + APIError::httpStatus(500, R"({"error":""})").errorDescription());
    EXPECT_EQ(HelperModelRules::addError(std::make_exception_ptr(APIError::transport("offline"))),
              "Could not add: " + APIError::transport("offline").errorDescription());
    // Reordering has no special sentence for 409, so here the server's text is shown.
    EXPECT_EQ(HelperModelRules::reorderError(rulesHTTP(409, R"({"error":"stale order"})")), "Could not save order: stale order");
    EXPECT_EQ(HelperModelRules::reorderError(std::make_exception_ptr(APIError::transport("offline"))),
              "Could not save order: " + APIError::transport("offline").errorDescription());
}

TEST(HelperModelRules, TheAnswerDecodesStrictlyAndKeepsAbsentAddChoicesAbsent)
{
    const QJsonObject row{{"cli", "c"}, {"cliLabel", "C"}, {"id", "m"}, {"label", "M"}, {"tier", "flash"}, {"priority", 1}, {"enabled", true},
                          {"lastLimit", QJsonObject{{"at", "09:12"}}}};
    const HelperModelsResponse plain = HelperModelsResponse::fromJson(QJsonObject{{"models", QJsonArray{row}}, {"lookupChoices", QJsonArray{}}});
    // An absent addChoices stays absent and differs from the empty list checked below, whereas an
    // absent unavailable simply becomes an empty list.
    EXPECT_FALSE(plain.addChoices.has_value());
    EXPECT_TRUE(plain.unavailable.isEmpty());
    ASSERT_TRUE(plain.models[0].lastLimit);
    EXPECT_EQ(plain.models[0].lastLimit->at, "09:12");
    const HelperModelsResponse empty =
        HelperModelsResponse::fromJson(QJsonObject{{"models", QJsonArray{}}, {"lookupChoices", QJsonArray{}}, {"addChoices", QJsonArray{}}});
    ASSERT_TRUE(empty.addChoices.has_value());
    EXPECT_TRUE(empty.addChoices->isEmpty());
    EXPECT_ANY_THROW(HelperModelsResponse::fromJson(QJsonObject{{"models", QJsonArray{}}})) << "lookupChoices is required";
    QJsonObject badRow = row;
    // A number sent as a string is not converted, and one bad row fails the whole answer even
    // though the row before it is good.
    badRow.insert("priority", "1");
    EXPECT_ANY_THROW(HelperModelsResponse::fromJson(QJsonObject{{"models", QJsonArray{row, badRow}}, {"lookupChoices", QJsonArray{}}}));
    // The unavailable list may be left out, but an entry that is present must be complete; one
    // with only cli and id fails the answer.
    EXPECT_ANY_THROW(HelperModelsResponse::fromJson(QJsonObject{
        {"models", QJsonArray{}}, {"lookupChoices", QJsonArray{}}, {"unavailable", QJsonArray{QJsonObject{{"cli", "c"}, {"id", "m"}}}}}));
}
