/*
 * Checks the records behind the verify screens: settings, spend, full suite reports and the model
 * catalogue, along with the texts, meter values and request paths built for them. JSON literals
 * are parsed and handed to a record's fromJson(), and the result is compared with values, labels
 * or exact bytes. Bad input goes through a helper that turns the thrown JsonError into its key
 * path, so the tests prove where decoding failed and not just that it did. The cases share no
 * state and may run in any order.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/verify/VerifyRecords.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace tolvane;

namespace {

// Text that doesn't parse, or whose top level is no object, comes back as an empty object without
// an error. A literal must therefore be a valid JSON object, or the test would be decoding {}
// instead.
QJsonValue parsed(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

/// The key path of the decoding failure, or "ok".
QString failurePath(const std::function<void()>& decode)
{
    // Only JsonError is turned into text. Another exception passes through and fails the calling
    // test.
    try {
        decode();
    } catch (const JsonError& e) {
        return e.path();
    }
    return QStringLiteral("ok");
}

// Settings are lenient about what is missing and exact about what is written. The bytes pin the
// key order, which is not alphabetical, and write a budget of 5.0 as plain 5.
TEST(VerifyRecords, SettingsDefaultsAndExactBytes)
{
    const VerifySettings defaults = VerifySettingsEnvelope::fromJson(parsed(R"({"settings":{}})")).settings;
    EXPECT_EQ(defaults, VerifySettings());
    EXPECT_EQ(defaults.toJsonBytes(),
              "{\"enabled\":true,\"enforcement\":\"block\",\"judgeModel\":\"\",\"reviewerModel\":\"\",\"tuningModel\":\"\","
              "\"nightlyBudgetUsd\":5,\"monthlyJudgeBudgetUsd\":20,\"bestOfN\":{\"mode\":\"ui-cross-platform\",\"n\":2}}");
    // Defaults fill in member by member, inside nested objects too: bestOfN sends only n, so n
    // becomes 4 and the mode keeps its default. Null counts as missing.
    const VerifySettings odd = VerifySettings::fromJson(parsed(
        R"({"enforcement":"audit","nightlyBudgetUsd":7,"bestOfN":{"n":4},"judgeModel":null,"extra":1})"));
    EXPECT_EQ(odd.enforcement, "audit") << "an unknown mode is kept";
    EXPECT_EQ(odd.nightlyBudgetUsd, 7.0);
    EXPECT_EQ(odd.bestOfN.mode, "ui-cross-platform");
    EXPECT_EQ(odd.bestOfN.n, 4);
    EXPECT_EQ(odd.judgeModel, "");
    // The unknown mode is also written back, so loading and saving settings does not replace a
    // value this client doesn't know.
    EXPECT_TRUE(odd.toJsonBytes().contains("\"enforcement\":\"audit\""));
}

// The path starts at the object handed to fromJson(), so the same member has a longer path when
// decoded through its envelope. List entries add a zero-based index, as in models[1].name for the
// second model.
TEST(VerifyRecords, WronglyShapedAnswersFailWithTheirKeyPath)
{
    struct Case {
        const char* name;
        std::function<void()> decode;
        const char* path;
    };
    // Unlike settings, the spend, report and class counts have no defaults here: a missing key is
    // an error that names that key. Passing a wrong type fails even where the member may be left
    // out.
    const Case cases[] = {
        {"settings missing", [] { VerifySettingsEnvelope::fromJson(parsed(R"({})")); }, "settings"},
        {"settings not an object", [] { VerifySettingsEnvelope::fromJson(parsed(R"({"settings":[]})")); }, "settings"},
        {"budget as a string", [] { VerifySettingsEnvelope::fromJson(parsed(R"({"settings":{"nightlyBudgetUsd":"5"}})")); },
         "settings.nightlyBudgetUsd"},
        {"enabled as a number", [] { VerifySettings::fromJson(parsed(R"({"enabled":1})")); }, "enabled"},
        {"n as a fraction", [] { VerifySettings::fromJson(parsed(R"({"bestOfN":{"n":2.5}})")); }, "bestOfN.n"},
        {"spend key missing",
         [] { VerifySpend::fromJson(parsed(R"({"monthToDateJudgeUsd":1,"monthlyJudgeBudgetUsd":2,"tonightTuningUsd":3})")); },
         "nightlyBudgetUsd"},
        {"report without total",
         [] { VerifyFullSuiteEnvelope::fromJson(parsed(R"({"report":{"status":"ok","passed":1,"failed":0}})")); },
         "report.total"},
        {"class letter missing",
         [] { VerifyFullSuiteEnvelope::fromJson(parsed(R"({"triage":{"classes":{"A":1,"B":0,"C":0}}})")); },
         "triage.classes.D"},
        {"backlog class of the wrong type",
         [] { VerifyFullSuiteEnvelope::fromJson(parsed(R"({"triage":{"backlog":[{"file":"a","class":3}]}})")); },
         "triage.backlog[0].class"},
        {"catalogue without models", [] { VerifyModelCatalog::fromJson(parsed(R"({"pinned":[]})")); }, "models"},
        {"model without name", [] { VerifyModelCatalog::fromJson(parsed(R"({"models":[{"id":"a","name":"A"},{"id":"b"}]})")); },
         "models[1].name"},
    };
    for (const Case& c : cases) EXPECT_EQ(failurePath(c.decode), QString::fromLatin1(c.path)) << c.name;
}

TEST(VerifyRecords, FullSuiteAndBacklogKeepWhatCame)
{
    const auto envelope = VerifyFullSuiteEnvelope::fromJson(parsed(
        R"({"report":{"status":"failed","passed":120,"failed":3,"total":123,"completedAt":"last night"},)"
        R"("triage":{"classes":{"A":1,"B":0,"C":2,"D":0},"backlog":[{"file":"t.py","class":"A","tests":["x","y","z"]},{"file":"u.py"}]}})"));
    // The optionals are dereferenced below, so the test must stop here if one is absent.
    ASSERT_TRUE(envelope.report && envelope.triage && envelope.triage->classes && envelope.triage->backlog);
    EXPECT_EQ(VerifyReportText::summary(*envelope.report), "Failed \u00b7 120 passed \u00b7 3 failed out of 123");
    EXPECT_EQ(VerifyReportText::classes(*envelope.triage->classes), "A 1 \u00b7 B 0 \u00b7 C 2 \u00b7 D 0");
    EXPECT_EQ(envelope.report->completedAt, "last night");
    const auto& backlog = *envelope.triage->backlog;
    // The JSON key is "class", a reserved word in C++, hence the different member name.
    EXPECT_EQ(backlog[0].classification, "A");
    EXPECT_EQ(VerifyReportText::backlogLabel(backlog[0]), "t.py \u00b7 3 failures");
    EXPECT_EQ(VerifyReportText::backlogLabel(backlog[1]), "u.py \u00b7 0 failures");
    // The count of 1 wins over the two listed tests. Without a count the label uses the length of
    // the list, so three names gave 3 above, and with neither it says 0. The word stays plural
    // even for one.
    VerifyFailureBacklog counted{"v.py", std::nullopt, 1, std::nullopt, QStringList{"a", "b"}};
    EXPECT_EQ(VerifyReportText::backlogLabel(counted), "v.py \u00b7 1 failures");
    // The status is capitalised word by word, not just at its start.
    VerifyFullSuite twoWords{"partly passed", 1, 1, 2, std::nullopt};
    EXPECT_EQ(VerifyReportText::summary(twoWords), "Partly Passed \u00b7 1 passed \u00b7 1 failed out of 2");
    // Report and triage are both optional, so an empty answer decodes to an envelope with neither.
    const auto empty = VerifyFullSuiteEnvelope::fromJson(parsed("{}"));
    EXPECT_FALSE(empty.report);
    EXPECT_FALSE(empty.triage);
}

TEST(VerifyRecords, MergedModelsPutPinnedFirstOnceEach)
{
    // Pinned ids come first in their given order, and repeats are dropped. The second b is
    // skipped, x isn't in the list of models and so uses its id as its name, and a keeps "Alpha"
    // from its first entry, not "Second".
    const auto catalog = VerifyModelCatalog::fromJson(parsed(
        R"({"pinned":["b","x","b"],"models":[{"id":"a","name":"Alpha"},{"id":"b","name":"Beta"},{"id":"a","name":"Second"}]})"));
    const QList<VerifyModel> merged = VerifyCatalogs::mergedModels(catalog);
    const QList<VerifyModel> expected{{"b", "Beta", true}, {"x", "x", true}, {"a", "Alpha", false}};
    EXPECT_EQ(merged, expected);
    // The pinned list itself may be missing, which leaves the models in their own order.
    const auto unpinned = VerifyModelCatalog::fromJson(parsed(R"({"models":[{"id":"m","name":"M"}]})"));
    EXPECT_EQ(VerifyCatalogs::mergedModels(unpinned), (QList<VerifyModel>{{"m", "M", false}}));
}

TEST(VerifyRecords, MeterFractionsAndRoutes)
{
    struct Case {
        double value, limit, fraction;
    };
    // The fraction stays between 0 and 1: 24 of 20 would be 1.2 and is capped at 1. A limit of
    // zero or less gives 0, which also avoids dividing by zero.
    for (const Case c : {Case{0, 20, 0}, Case{10, 20, 0.5}, Case{24, 20, 1}, Case{3.5, 20, 0.175}, Case{5, 0, 0}, Case{5, -1, 0}})
        EXPECT_DOUBLE_EQ(VerifyReportText::meterFraction(c.value, c.limit), c.fraction) << c.value << " of " << c.limit;

    EXPECT_EQ(Endpoint::verifyModels("judge", false).path(), "/api/verify/models?role=judge&refresh=0");
    EXPECT_EQ(Endpoint::verifyModels("tuning", true).path(), "/api/verify/models?role=tuning&refresh=1");
    // The ampersand must be encoded, or it would end the role and start another query parameter.
    EXPECT_EQ(Endpoint::verifyModels("a&b", true).path(), "/api/verify/models?role=a%26b&refresh=1");
    EXPECT_EQ(Endpoint::verifySettings().path(), "/api/verify/settings");
    EXPECT_EQ(Endpoint::verifySettings().requestTimeoutInterval(), 30);
}

} // namespace
