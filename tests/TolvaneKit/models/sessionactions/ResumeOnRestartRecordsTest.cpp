// Resume-on-restart records: derived texts, the menu choice and the route bodies.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessionactions/ResumeOnRestartMenuChoice.h"
#include "TolvaneKit/models/sessionactions/ResumeOnRestartRoutes.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

using namespace tolvane;

namespace {

// A JsonError raised while parsing or reading passes straight through this helper, which the
// EXPECT_THROW checks below rely on.
SessionResumeOnRestart record(const char* text)
{
    return SessionResumeOnRestart::fromJson(json::parse(text), QString());
}

// Formats the expected clock text with the time zone and locale of the machine running the test,
// so no expectation has to spell out a form such as 04:12 that would fail elsewhere.
QString localShortTime(const QDateTime& utc)
{
    return QLocale().toString(utc.toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace

TEST(ResumeOnRestartRecords, BadgeAndStateTexts)
{
    // The same instant as lastResumedAt in the rows below. The row with .250 seconds expects the
    // same text, so the fraction must not show.
    const QString resumedAt = localShortTime(QDateTime(QDate(2025, 3, 2), QTime(4, 12, 9), QTimeZone::utc()));
    struct Row {
        const char* json;
        // Empty unless the record says enabled true, so a missing or false flag gives no badge at
        // all rather than an empty string.
        std::optional<QString> badge;
        // Does not depend on enabled: the third row is switched off and still reads "Resuming…".
        QString state;
        // True just for the resume_failed and paused rows.
        bool canResumeNow;
    };
    // Unreadable details fall back instead of failing: the time "yesterday" is dropped, and the
    // states "Paused" with a capital and 17 read like ok. An empty lastError loses its colon, and
    // a paused record without a reason counts as closed by the user.
    const Row rows[] = {
        {R"({})", std::nullopt, "Resumes automatically after a restart", false},
        {R"({"state":"ok"})", std::nullopt, "Resumes automatically after a restart", false},
        {R"({"enabled":false,"state":"resuming"})", std::nullopt, QString::fromUtf8("Resuming…"), false},
        {R"({"enabled":true,"state":"ok"})", QString("Resumes automatically after a restart"),
         "Resumes automatically after a restart", false},
        {R"({"enabled":true,"state":"ok","lastResumedAt":"2025-03-02T04:12:09Z"})",
         QString::fromUtf8("Resumes automatically after a restart · Resumed after restart · ") + resumedAt,
         QString::fromUtf8("Resumed after restart · ") + resumedAt, false},
        {R"({"enabled":true,"state":"ok","lastResumedAt":"2025-03-02T04:12:09.250Z"})",
         QString::fromUtf8("Resumes automatically after a restart · Resumed after restart · ") + resumedAt,
         QString::fromUtf8("Resumed after restart · ") + resumedAt, false},
        {R"({"enabled":true,"state":"ok","lastResumedAt":"yesterday"})", QString("Resumes automatically after a restart"),
         "Resumes automatically after a restart", false},
        {R"({"enabled":true,"state":"resuming"})", QString::fromUtf8("Resuming after a restart…"),
         QString::fromUtf8("Resuming…"), false},
        {R"({"enabled":true,"state":"resume_failed","lastError":""})", QString("Could not resume after a restart."),
         "Could not resume", true},
        {R"({"enabled":true,"state":"resume_failed","lastError":"locked"})",
         QString("Could not resume after a restart: locked"), "Could not resume: locked", true},
        {R"({"enabled":true,"state":"paused"})", QString("Resume on restart is paused: closed by you."),
         "Paused, closed by you", true},
        {R"({"enabled":true,"state":"paused","pausedReason":"exited"})",
         QString("Resume on restart is paused: the session exited."), "Paused, the session exited", true},
        {R"({"enabled":true,"state":"Paused"})", QString("Resumes automatically after a restart"),
         "Resumes automatically after a restart", false},
        {R"({"enabled":true,"state":17})", QString("Resumes automatically after a restart"),
         "Resumes automatically after a restart", false},
    };
    for (const Row& r : rows) {
        // The expectations below don't stop the loop, so the trace names the row that a failure
        // belongs to.
        SCOPED_TRACE(r.json);
        const SessionResumeOnRestart s = record(r.json);
        EXPECT_EQ(s.badgeText(), r.badge);
        EXPECT_EQ(s.stateText(), r.state);
        EXPECT_EQ(s.canResumeNow(), r.canResumeNow);
    }
    EXPECT_FALSE(record(R"({})").isEnabled());
    EXPECT_TRUE(record(R"({"enabled":true})").isEnabled());
    EXPECT_EQ(record(R"({"state":null})").state, std::nullopt) << "null leaves the state empty, not unknown";
    // A wrong type for enabled is an error, unlike the numeric state above, which is tolerated.
    EXPECT_THROW(record(R"({"enabled":"yes"})"), JsonError);
    // A fractional count throws; it is not cut down to 1.
    EXPECT_THROW(record(R"({"attemptsThisBoot":1.5})"), JsonError);
}

TEST(ResumeOnRestartRecords, ClockReadsInternetDateTimesOnly)
{
    const QDateTime instant(QDate(2025, 3, 2), QTime(4, 12, 9), QTimeZone::utc());
    EXPECT_EQ(SessionResumeOnRestart::clock(QString("2025-03-02T04:12:09Z")), localShortTime(instant));
    // 05:12:09.5 at one hour ahead of UTC is 04:12:09.5 UTC, and the half second does not show.
    EXPECT_EQ(SessionResumeOnRestart::clock(QString("2025-03-02T05:12:09.5+01:00")), localShortTime(instant));
    // 23:12:09 on 1 March plus five hours is 04:12:09 on 2 March, so the offset must also carry
    // over midnight.
    EXPECT_EQ(SessionResumeOnRestart::clock(QString("2025-03-01T23:12:09-05:00")), localShortTime(instant));
    // Near misses: a space instead of T, no zone, a day February lacks, hour 24, a point without
    // digits after it, and a bare run of digits. Each must give an empty optional rather than a
    // guessed time.
    for (const char* bad : {"", "2025-03-02 04:12:09", "2025-03-02T04:12:09", "2025-02-30T04:12:09Z",
                            "2025-03-02T24:12:09Z", "2025-03-02T04:12:09.Z", "1740888729", "not a date"})
        EXPECT_EQ(SessionResumeOnRestart::clock(QString(bad)), std::nullopt) << bad;
    EXPECT_EQ(SessionResumeOnRestart::clock(std::nullopt), std::nullopt);
}

TEST(ResumeOnRestartRecords, MenuChoice)
{
    using C = ResumeOnRestartMenuChoice;
    namespace M = ResumeOnRestartMenuChoices;
    // The state is spliced into the JSON without escaping, so pass plain words only.
    const auto enabled = [](const char* state) {
        const QByteArray text = QByteArray(R"({"enabled":true,"state":")") + state + "\"}";
        return SessionResumeOnRestart::fromJson(json::parse(text), QString());
    };
    EXPECT_EQ(M::make(std::nullopt, std::nullopt), C::turnOn);
    EXPECT_EQ(M::make(SessionType::main, std::nullopt), C::turnOn);
    // The session type is decisive: a worker gets no row even though its record is enabled and ok.
    EXPECT_EQ(M::make(SessionType::worker, enabled("ok")), std::nullopt);
    EXPECT_EQ(M::make(SessionType::automation, std::nullopt), std::nullopt);
    // An explicit supported false wins over enabled true.
    EXPECT_EQ(M::make(std::nullopt, record(R"({"supported":false,"enabled":true,"state":"ok"})")), std::nullopt);
    EXPECT_EQ(M::make(std::nullopt, record(R"({"enabled":true,"state":"ok"})")), C::turnOff) << "empty supported allows";
    // The enabled flag is weighed before the state, so a paused record that is switched off offers
    // turnOn, not resumeNow.
    EXPECT_EQ(M::make(std::nullopt, record(R"({"enabled":false,"state":"paused"})")), C::turnOn);
    EXPECT_EQ(M::make(std::nullopt, record(R"({"state":"ok"})")), C::turnOn);
    EXPECT_EQ(M::make(SessionType::main, enabled("paused")), C::resumeNow);
    // Differs from canResumeNow, which is true for an enabled resume_failed record. In the menu
    // only paused leads to resumeNow.
    EXPECT_EQ(M::make(SessionType::main, enabled("resume_failed")), C::turnOff);
    EXPECT_EQ(M::make(SessionType::main, enabled("resuming")), C::turnOff);
    // The label is the same for each choice, so the check mark is what tells them apart.
    for (C c : {C::turnOn, C::turnOff, C::resumeNow}) EXPECT_EQ(M::label(c), "Resume on restart");
    EXPECT_FALSE(M::isChecked(C::turnOn));
    EXPECT_TRUE(M::isChecked(C::turnOff));
    // Paused still counts as switched on, hence the check.
    EXPECT_TRUE(M::isChecked(C::resumeNow));
}

TEST(ResumeOnRestartRecords, RouteBodiesAndAnswers)
{
    // Bytes are compared exactly, so key order and the absence of spaces are part of the
    // expectation. The extra parentheses keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ((SetResumeOnRestartRequest{"server", "codex", "a1", false}).toJsonBytes(),
              QByteArray(R"({"machine":"server","cli":"codex","id":"a1","enabled":false})"));
    EXPECT_EQ((ResumeNowRequest{"server", "codex", "a1"}).toJsonBytes(),
              QByteArray(R"({"machine":"server","cli":"codex","id":"a1"})"));

    const auto list = [](const char* text) { return ResumeOnRestartListResponse::fromJson(json::parse(text), QString()); };
    // A missing sessions key reads as an empty list, not as an error.
    EXPECT_TRUE(list(R"({"ok":true})").sessionsOrEmpty().isEmpty());
    EXPECT_EQ(list(R"({"ok":true})").failure(), std::nullopt);
    // The fixed sentence stands in only when the answer brings no error text of its own.
    EXPECT_EQ(list(R"({"ok":false})").failure(), QString("Resume on restart could not be loaded."));
    EXPECT_EQ(list(R"({"ok":false,"error":"nope"})").failure(), QString("nope"));
    // An unfamiliar state doesn't cost the record its place: both entries are kept.
    EXPECT_EQ(list(R"({"ok":true,"sessions":[{"id":"a","state":"Weird"},{"id":"b"}]})").sessionsOrEmpty().size(), 2);
    EXPECT_THROW(list(R"({"sessions":[]})"), JsonError) << "ok is required";
    EXPECT_THROW(list(R"({"ok":true,"sessions":[{"id":"a"},{"id":7}]})"), JsonError) << "one bad record fails the list";
    EXPECT_THROW(list(R"({"ok":true,"sessions":{"id":"a"}})"), JsonError);

    const auto answer = [](const char* text) { return ResumeOnRestartResponse::fromJson(json::parse(text), QString()); };
    // An explicit null for code is accepted like a missing one.
    const ResumeOnRestartResponse ok = answer(R"({"ok":true,"code":null,"resumeOnRestart":{"id":"a","enabled":true}})");
    EXPECT_EQ(ok.failure(ResumeOnRestartResponse::saveFailureText()), std::nullopt);
    EXPECT_EQ(ok.resumeOnRestart->id, QString("a"));
    // The caller passes the fallback sentence, because saving and resuming share this response
    // type but need different wording.
    EXPECT_EQ(answer(R"({"ok":false})").failure(ResumeOnRestartResponse::saveFailureText()),
              QString("Resume on restart could not be saved."));
    // A code without an error text is not shown to the user; the fallback is used.
    EXPECT_EQ(answer(R"({"ok":false,"code":"x"})").failure(ResumeOnRestartResponse::resumeFailureText()),
              QString("The session could not be resumed."));
    EXPECT_EQ(answer(R"({"ok":false,"error":"busy"})").failure(ResumeOnRestartResponse::resumeFailureText()),
              QString("busy"));
    EXPECT_THROW(answer(R"({"error":"x"})"), JsonError);
}
