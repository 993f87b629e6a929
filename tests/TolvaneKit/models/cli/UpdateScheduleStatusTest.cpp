// The daily update schedule's records and lines: strict decoding, Eastern
// time on both sides of the March and November clock changes, the last-run
// line's raw fallback, no next-run line for an unreadable instant, and the
// failed count.
#include "TolvaneKit/models/cli/UpdateScheduleRunNowResponse.h"
#include "TolvaneKit/models/cli/UpdateScheduleStatus.h"

#include "TolvaneKit/core/Json.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Parses and decodes in one step and catches nothing, so a JsonError reaches the EXPECT_THROW
// checks below.
UpdateScheduleStatus scheduleOf(const char* json)
{
    return UpdateScheduleStatus::fromJson(json::parse(QByteArray(json)), QString());
}

} // namespace

TEST(UpdateScheduleStatus, DecodesStrictlyWithNullAsAbsent)
{
    // The member extra is not part of the record and is ignored, so an answer may gain members
    // without breaking the decode.
    const UpdateScheduleStatus bare = scheduleOf(R"({"enabled":true,"hour":4,"extra":1})");
    EXPECT_FALSE(bare.lastRun);
    EXPECT_FALSE(bare.nextRunAt);
    EXPECT_EQ(bare.lastRunLine(), "Never run yet");
    EXPECT_EQ(bare.nextRunLine(), std::nullopt);
    EXPECT_FALSE(scheduleOf(R"({"enabled":true,"hour":4,"nextRunAt":null,"lastRun":null})").lastRun);
    // A lastRun that is present is decoded strictly: a run without its summary or its outcome
    // fails the whole record. Its time is not parsed at this point, as the accepted run below with
    // "x" for at shows.
    for (const char* bad : {R"({"enabled":true})", R"({"enabled":null,"hour":4})", R"({"enabled":true,"hour":"4"})",
                            R"({"enabled":true,"hour":4,"lastRun":{"at":"x","outcome":"ok"}})",
                            R"({"enabled":true,"hour":4,"lastRun":{"at":"x","summary":"s"}})"})
        EXPECT_THROW(scheduleOf(bad), JsonError) << bad;
    EXPECT_FALSE(scheduleOf(R"({"enabled":true,"hour":4,"lastRun":{"at":"x","outcome":"ok","summary":"s"}})").lastRun->operationId);

    // An answer may leave out reused, but not ok.
    EXPECT_FALSE(UpdateScheduleRunNowResponse::fromJson(json::parse(R"({"ok":true})"), {}).reused);
    EXPECT_THROW(UpdateScheduleRunNowResponse::fromJson(json::parse(R"({"reused":true})"), {}), JsonError);
}

TEST(UpdateScheduleStatus, TimesReadInEasternTimeAcrossClockChanges)
{
    struct Case {
        const char* instant;
        const char* eastern;
    };
    // Eastern time is five hours behind UTC in winter and four in summer. On March 8, 06:30Z is
    // 1:30 AM, and an hour later it is 3:30 AM, because the hour from 2:00 is skipped. On November
    // 1, 05:30Z and 06:30Z both print 1:30 AM, so the text alone cannot tell them apart. In the
    // last row 12:00 at +02:00 is 10:00Z, which gives 5:00 AM.
    const QList<Case> cases{
        {"2026-01-05T20:04:00.123Z", "Jan 5, 2026, 3:04 PM"},
        {"2026-01-05T20:04:00Z", "Jan 5, 2026, 3:04 PM"},
        {"2026-03-08T06:30:00Z", "Mar 8, 2026, 1:30 AM"}, // before spring forward (EST)
        {"2026-03-08T07:30:00Z", "Mar 8, 2026, 3:30 AM"}, // after it (EDT)
        {"2026-11-01T05:30:00Z", "Nov 1, 2026, 1:30 AM"}, // first 1:30 (EDT)
        {"2026-11-01T06:30:00Z", "Nov 1, 2026, 1:30 AM"}, // second 1:30 (EST)
        {"2026-11-01T12:00:00+02:00", "Nov 1, 2026, 5:00 AM"},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> at = UpdateScheduleStatus::readTimestamp(QString::fromLatin1(c.instant));
        ASSERT_TRUE(at) << c.instant;
        const QString text = UpdateScheduleStatus::eastern(*at);
        EXPECT_EQ(text, QString::fromUtf8(c.eastern)) << c.instant;
        // Some locale data puts a narrow no-break space (U+202F) or a no-break space (U+00A0)
        // before AM or PM. It looks like a plain space but breaks comparisons, so neither may
        // appear.
        EXPECT_FALSE(text.contains(QChar(0x202F)) || text.contains(QChar(0x00A0)));
    }
    // The T between date and time is required, and so is a Z or an offset: a time without a zone
    // is refused, not taken as local time.
    for (const char* unreadable : {"yesterday", "2026-01-05 20:04:00Z", "2026-01-05T20:04:00", ""})
        EXPECT_FALSE(UpdateScheduleStatus::readTimestamp(QString::fromLatin1(unreadable))) << unreadable;
}

TEST(UpdateScheduleStatus, LinesFollowTheirRules)
{
    const UpdateScheduleStatus on = scheduleOf(
        R"({"enabled":true,"hour":4,"nextRunAt":"2026-03-09T08:00:00Z","lastRun":{"at":"2026-03-08T07:30:00Z","operationId":"op","outcome":"complete_with_errors","summary":"3 updated, 2 failed"}})");
    EXPECT_EQ(on.lastRunLine(), "Last run: Mar 8, 2026, 3:30 AM — 3 updated, 2 failed");
    EXPECT_EQ(on.nextRunLine(), "Next run: Mar 9, 2026, 4:00 AM");
    UpdateScheduleStatus off = on;
    // The instant is still set on this copy, so the missing line comes from enabled alone.
    off.enabled = false;
    EXPECT_EQ(off.nextRunLine(), std::nullopt);
    UpdateScheduleStatus unreadable = on;
    unreadable.nextRunAt = "soon";
    EXPECT_EQ(unreadable.nextRunLine(), std::nullopt) << "no raw fallback for the next run";
    // The last-run line shows the raw text when the time cannot be read, where the next-run line
    // disappears. An empty summary leaves the dash and the space after it in place.
    unreadable.lastRun->at = "yesterday";
    unreadable.lastRun->summary = "";
    EXPECT_EQ(unreadable.lastRunLine(), "Last run: yesterday — ");
}

TEST(UpdateScheduleStatus, FailedCountTakesTheFirstWholePart)
{
    struct Case {
        const char* summary;
        qint64 count;
    };
    // Parts are separated by a comma and a space, and a part counts only if all of it is a number,
    // a space and a lower-case "failed". So "3 updated,2 failed" is one part and gives 0. The
    // first match wins: 1 and 4 failed give 1, not 5. A number too large for 64 bits gives 0 too,
    // so 0 can mean either no failures or no readable count.
    const QList<Case> cases{{"3 updated, 2 failed", 2}, {"2 failed, 1 skipped", 2}, {"2 failed", 2},           {"0 failed", 0},
                            {"2 failed to start", 0},   {"x2 failed", 0},          {"2 Failed", 0},            {"3 updated,2 failed", 0},
                            {"1 failed, 4 failed", 1},  {"99999999999999999999 failed", 0}, {"", 0}};
    for (const Case& c : cases) {
        UpdateScheduleStatus::LastRun run;
        run.summary = QString::fromUtf8(c.summary);
        EXPECT_EQ(run.failedCount(), c.count) << c.summary;
    }
}
