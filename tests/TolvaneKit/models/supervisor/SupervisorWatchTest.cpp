// Watch records: strict reading of the watches answer, pause, time texts and
// staleness at its boundary.
#include "TolvaneKit/models/supervisor/SupervisorWatch.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The smallest watch the reader accepts: the tests derive broken ones from it by removing or
// adding one key. It has no "error", so that key may be absent.
QJsonObject watchJson()
{
    return QJsonDocument::fromJson(R"({"session":{"machine":"server","cli":"codex","id":"w1"},"title":"T","enabled":true,"tail":""})").object();
}

TEST(SupervisorWatchTest, AnswersAreStrictAboutEveryWatch)
{
    QJsonObject answer{{"ok", true}, {"intervalSeconds", 30}, {"watches", QJsonArray{watchJson()}}};
    EXPECT_EQ(SupervisorWatchesResponse::fromJson(answer).watches.size(), 1);
    // One key at a time goes missing from the second watch while the first stays whole, so a
    // single bad entry must fail the whole answer instead of being skipped.
    for (const char* key : {"session", "title", "enabled", "tail"}) {
        SCOPED_TRACE(key);
        QJsonObject bad = watchJson();
        bad.remove(key);
        QJsonObject broken = answer;
        broken.insert("watches", QJsonArray{watchJson(), bad});
        EXPECT_THROW(SupervisorWatchesResponse::fromJson(broken), JsonError);
    }
    for (const char* key : {"ok", "watches", "intervalSeconds"}) {
        SCOPED_TRACE(key);
        QJsonObject broken = answer;
        broken.remove(key);
        EXPECT_THROW(SupervisorWatchesResponse::fromJson(broken), JsonError);
    }
    QJsonObject w = watchJson();
    // An error may be left out, but when present a number is refused rather than read as no error.
    w.insert("error", 3);
    EXPECT_THROW(SupervisorWatch::fromJson(w), JsonError);
}

TEST(SupervisorWatchTest, PausedDatesAndStalenessAtTheBoundary)
{
    SupervisorWatch w = SupervisorWatch::fromJson(watchJson());
    EXPECT_FALSE(w.isPaused());
    // A pause text that is present but empty still means not paused, the same as no text at all.
    w.pausedAt = QString();
    EXPECT_FALSE(w.isPaused());
    w.pausedAt = "2025-03-01T10:00:00Z";
    EXPECT_TRUE(w.isPaused());

    const auto at = SupervisorWatch::date(QStringLiteral("2025-03-01T10:15:30.250Z"));
    ASSERT_TRUE(at);
    // Both texts fall in the same second, so the .250 fraction must be accepted and must not shift
    // it.
    EXPECT_EQ(at->toSecsSinceEpoch(), SupervisorWatch::date(QStringLiteral("2025-03-01T10:15:30Z"))->toSecsSinceEpoch());
    for (const char* bad : {"2025-03-01", "soon", ""}) EXPECT_FALSE(SupervisorWatch::date(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(SupervisorWatch::date(std::nullopt));

    struct Case {
        bool enabled;
        std::optional<QString> checked;
        qint64 interval;
        qint64 laterMs;
        bool stale;
    };
    const QString checked = "2025-03-01T10:15:30.250Z";
    // The limit is three intervals but at least 90 seconds, and only a time past it is stale: 10 s
    // gives 90,000 ms, 45 s gives 135,000 ms, and one more millisecond flips the result. An
    // enabled watch with a missing or unreadable check is stale at once; a disabled one is not.
    // The largest interval must not overflow into stale.
    const QList<Case> cases{
        {true, checked, 10, 90'000, false},   {true, checked, 10, 90'001, true},   {true, checked, 10, 95'000, true},
        {true, checked, 30, 90'000, false},   {true, checked, 45, 135'000, false}, {true, checked, 45, 135'001, true},
        {true, std::nullopt, 10, 0, true},    {true, QStringLiteral("garbage"), 10, 0, true},
        {false, std::nullopt, 10, 0, false},  {false, checked, 10, 10'000'000, false},
        {true, checked, std::numeric_limits<qint64>::max(), 10'000'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.checked.value_or("-").toStdString() << " " << c.interval << " +" << c.laterMs);
        SupervisorWatch watch = w;
        // The copy still carries the pause set on w above; clearing it leaves the enabled flag and
        // the check time to decide.
        watch.pausedAt.reset();
        watch.enabled = c.enabled;
        watch.checkedAt = c.checked;
        EXPECT_EQ(watch.isStale(at->addMSecs(c.laterMs), c.interval), c.stale);
    }
}

TEST(SupervisorWatchTest, ChangeBodies)
{
    const SupervisorSession s{MachineID("server"), CLIKind("codex"), "w1"};
    EXPECT_EQ(SupervisorWatchRequest({s, false}).toJsonBytes(), R"({"session":{"machine":"server","cli":"codex","id":"w1"},"enabled":false})");
    EXPECT_EQ(SupervisorWatchRemoveRequest{s}.toJsonBytes(), R"({"session":{"machine":"server","cli":"codex","id":"w1"},"remove":true})");
}

} // namespace
