/*
 * Checks the words shown for an error inbox and the decoding of the records behind them. The
 * wording functions take the current time as an argument, so a fixed moment and times counted back
 * from it give exact texts. Decoding is lenient member by member: a value of the wrong type falls
 * back to its default, while a missing group id or a wrong outer shape throws JsonError.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/errorinbox/ErrorInboxRecords.h"
#include "TolvaneKit/models/errorinbox/ErrorInboxWords.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

using namespace tolvane;
namespace W = ErrorInboxWords;

namespace {

const QDateTime kInboxNow = QDateTime(QDate(2026, 12, 19), QTime(12, 0, 0), Qt::UTC);

// Gives UTC text with milliseconds. A negative argument gives a time after kInboxNow.
QString inboxBefore(qint64 seconds)
{
    return kInboxNow.addSecs(-seconds).toString(Qt::ISODateWithMs);
}

TEST(ErrorInboxWords, AgoRoundsMinutesHoursAndDays)
{
    // The unit is chosen first and the number rounded afterwards, halves up. 1439 minutes is still
    // under a day, so it is counted in hours and reads "24 h ago"; 2160 minutes is 1.5 days and
    // reads "2 d ago".
    const std::pair<qint64, const char*> cases[] = {
        {0, "just now"},        {29, "just now"},      {30, "1 min ago"},     {59 * 60, "59 min ago"},
        {60 * 60, "1 h ago"},   {89 * 60, "1 h ago"},  {90 * 60, "2 h ago"},  {1439 * 60, "24 h ago"},
        {1440 * 60, "1 d ago"}, {2160 * 60, "2 d ago"}, {2159 * 60, "1 d ago"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(W::ago(inboxBefore(seconds), kInboxNow), QString::fromUtf8(text)) << seconds;
    EXPECT_EQ(W::ago(QStringLiteral("2026-12-19T11:00:00Z"), kInboxNow), "1 h ago") << "no fraction";
    // 13:00 at +02:00 is 11:00 UTC, one hour before the fixed moment.
    EXPECT_EQ(W::ago(QStringLiteral("2026-12-19T13:00:00+02:00"), kInboxNow), "1 h ago") << "an offset";
    // No text comes back for a missing time, one 60 seconds ahead, a word, a space in place of the
    // "T", or a time without a zone. The caller can then leave the part out.
    for (const std::optional<QString>& none :
         {std::optional<QString>(), std::optional<QString>(inboxBefore(-60)), std::optional<QString>("yesterday"),
          std::optional<QString>("2026-12-19 11:00:00Z"), std::optional<QString>("2026-12-19T11:00:00")})
        EXPECT_EQ(W::ago(none, kInboxNow), QString()) << none.value_or("(none)").toStdString();
}

TEST(ErrorInboxWords, FixedTextsHeaderPairsAndMeta)
{
    EXPECT_EQ(W::back(), QString::fromUtf8("\u2039 All apps"));
    EXPECT_EQ(W::noApps(), "No errors reported yet.");
    EXPECT_EQ(W::noGroups("web"), "No errors for web.");
    // Only the first two counts reach the header; 7 and 1 must not show up.
    EXPECT_EQ(W::header("web", ErrorInboxCounts{2, 5, 7, 1}), QString::fromUtf8("web \u2014 2 new, 5 open"));
    // Given with macos first, but written in key order, so the text does not depend on the order
    // of input.
    EXPECT_EQ(W::pairs({{"macos", 3}, {"ios", 1}}), QString::fromUtf8("ios \u00d71, macos \u00d73"));
    EXPECT_EQ(W::pairs({}), QString());

    ErrorInboxGroup g;
    g.groupId = "g";
    g.kind = "crash";
    g.count = 4;
    g.lastSeen = inboxBefore(180);
    g.platforms = {{"mac", 4}};
    EXPECT_EQ(W::meta(g, kInboxNow), QString::fromUtf8("crash \u00b7 \u00d74 \u00b7 last 3 min ago \u00b7 mac \u00d74"));
    // A missing last time drops its whole part and the separator with it. An empty kind does not:
    // its place stays, so the line begins with a space and a dot.
    g.lastSeen.reset();
    g.versions = {{"1.2", 1}};
    g.kind.clear();
    EXPECT_EQ(W::meta(g, kInboxNow), QString::fromUtf8(" \u00b7 \u00d74 \u00b7 mac \u00d74 \u00b7 1.2 \u00d71"));
}

TEST(ErrorInboxRecords, DecodeTolerantlyMemberByMember)
{
    // A text and a null both count as 0, as does the fourth counter, which is absent. Only a value
    // that is no object at all throws.
    const ErrorInboxCounts counts = ErrorInboxCounts::fromJson(QJsonObject{{"new", 3}, {"open", "x"}, {"muted", QJsonValue::Null}});
    EXPECT_EQ(counts, (ErrorInboxCounts{3, 0, 0, 0}));
    EXPECT_THROW(ErrorInboxCounts::fromJson(QJsonValue(3)), JsonError);

    const ErrorInboxGroup bare = ErrorInboxGroup::fromJson(QJsonObject{{"groupId", "g1"}});
    ErrorInboxGroup expected;
    expected.groupId = "g1";
    EXPECT_EQ(bare, expected);
    EXPECT_EQ(bare.status, "new");

    // Wrong types spoil only their own member: the count becomes 0, the versions empty and the
    // sample unset, while the platforms and the reopened flag beside them are still read.
    const ErrorInboxGroup wrong = ErrorInboxGroup::fromJson(QJsonObject{{"groupId", "g2"},
                                                                      {"title", 5},
                                                                      {"status", "snoozed"},
                                                                      {"count", "many"},
                                                                      {"platforms", QJsonObject{{"mac", 2}}},
                                                                      {"versions", "1.0"},
                                                                      {"reopened", true},
                                                                      {"sample", "text"}});
    EXPECT_EQ(wrong.title, QString());
    EXPECT_EQ(wrong.status, "snoozed") << "an unknown status passes through";
    EXPECT_EQ(wrong.count, 0);
    EXPECT_EQ(wrong.platforms, (QMap<QString, qint64>{{"mac", 2}}));
    EXPECT_TRUE(wrong.versions.isEmpty());
    EXPECT_EQ(wrong.reopened, true);
    EXPECT_EQ(wrong.sample, std::nullopt);

    // The one group has a title but no id, and the whole answer is refused instead of that group
    // being skipped.
    EXPECT_THROW(ErrorInboxGroups::fromJson(QJsonObject{{"counts", QJsonObject{}}, {"groups", QJsonArray{QJsonObject{{"title", "t"}}}}}),
                 JsonError);
    const ErrorInboxGroups nullApp =
        ErrorInboxGroups::fromJson(QJsonObject{{"app", QJsonValue::Null}, {"counts", QJsonObject{}}, {"groups", QJsonArray{}}});
    EXPECT_EQ(nullApp.app, std::nullopt);
}

TEST(ErrorInboxRecords, SampleTextJoinsMessageAndStack)
{
    // The line break belongs between two non-empty parts only, so an empty stack adds no trailing
    // newline and a missing message no leading one.
    const std::tuple<std::optional<QString>, std::optional<QString>, const char*> cases[] = {
        {QString("boom"), QString("at x"), "boom\nat x"},
        {QString("boom"), QString(""), "boom"},
        {std::nullopt, QString("at x"), "at x"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& [message, stack, text] : cases) {
        ErrorInboxSample s;
        s.message = message;
        s.stack = stack;
        EXPECT_EQ(s.text(), QString::fromUtf8(text));
    }
}

} // namespace
