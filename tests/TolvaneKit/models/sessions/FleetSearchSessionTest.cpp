/*
 * Exercises one search row through its whole life: decoding from JSON, the values derived from it,
 * its conversion to other session types and its encoding back. Most tests start from a shared
 * well-formed object, change a key or two, and decode it through row(), so each difference in the
 * result comes from that change. Activity time is worked out from the last-use and creation texts
 * and kept with the row, so it has to follow when last use is assigned. The final tests cover
 * relative times, one of them switching the time zone of the whole process and restoring it.
 */
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTimeZone>

#include <ctime>
#include <QtCore/QSet>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// The second argument only names the decoding place; a decoding error is not caught here and ends
// the calling test.
FleetSearchSession row(const QJsonObject& o)
{
    return FleetSearchSession::fromJson(o, QStringLiteral("row"));
}

} // namespace

TEST(FleetSearchSession, RequiredFieldsFailTheRowOthersDegrade)
{
    struct Case {
        const char* name;
        QJsonObject json;
        const char* error; // nullptr: decodes
    };
    // The table separates absent, null and wrongly typed values. "machine" must be present but may
    // hold any of them, giving the empty machine, while a null "title" is an error. A bar is
    // refused in machine and CLI because the row id joins them with bars; the session id comes
    // last, so a bar in it leaves the first two parts readable.
    const Case cases[] = {
        {"well formed", rowJson(), nullptr},
        {"no id", without(rowJson(), "id"), "id: missing"},
        {"no machine", without(rowJson(), "machine"), "machine: missing"},
        {"machine null gives the empty machine", with(rowJson(), "machine", QJsonValue::Null), nullptr},
        {"machine number gives the empty machine", with(rowJson(), "machine", 7), nullptr},
        {"cli must be text", with(rowJson(), "cli", 3), "cli: expected text, found a number"},
        {"live must be a bool", with(rowJson(), "live", "yes"), "live: expected true or false, found text"},
        {"no cwd", without(rowJson(), "cwd"), "cwd: missing"},
        {"title null", with(rowJson(), "title", QJsonValue::Null), "title: is null"},
        {"machine with a bar is refused", with(rowJson(), "machine", "a|b"),
         "machine: a machine or CLI key must not contain \"|\""},
        {"cli with a bar is refused", with(rowJson(), "cli", "claude|x"),
         "cli: a machine or CLI key must not contain \"|\""},
        {"session id with a bar is kept", with(rowJson(), "id", "a|b"), nullptr},
        {"malformed annotations degrade",
         with(with(with(with(rowJson(), "workers", "three"), "parent", "p"), "type", "main"), "restart", 5), nullptr},
        {"timestamps of any type degrade",
         with(with(with(rowJson(), "created", true), "modified", QJsonArray{}), "lastUsedAt", QJsonObject{}), nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> error = decodeError<FleetSearchSession>(c.json);
        // The placeholder makes a row that decoded against expectation show up as a readable
        // mismatch with the expected error.
        if (c.error) EXPECT_EQ(error.value_or("<decoded>"), QString::fromUtf8(c.error)) << c.name;
        else EXPECT_FALSE(error) << c.name << ": " << error.value_or("").toStdString();
    }

    const FleetSearchSession nullMachine = row(with(rowJson(), "machine", QJsonValue::Null));
    EXPECT_EQ(nullMachine.machine, MachineID());
    // An empty machine keeps its place in the id, so the leading bar remains and the parts do not
    // shift.
    EXPECT_EQ(nullMachine.id(), "|claude|s1");

    // Four annotations of the wrong shape at once: texts where objects are expected, a number, and
    // "main", which gives no session type. Each is left unset and the title is still read.
    const FleetSearchSession degraded =
        row(with(with(with(with(rowJson(), "workers", "three"), "parent", "p"), "type", "main"), "restart", 5));
    EXPECT_FALSE(degraded.workers);
    EXPECT_FALSE(degraded.parent);
    EXPECT_FALSE(degraded.type);
    EXPECT_FALSE(degraded.restart);
    EXPECT_EQ(degraded.title, "Fix the build");
}

TEST(FleetSearchSession, TagsReadNamesFromTextsAndObjects)
{
    struct Case {
        const char* name;
        QJsonValue tags;
        std::optional<QStringList> expected;
    };
    // In the mixed list only "a", the object named "b" and "c" give names; the number, the object
    // without a name and the one with a numeric name are skipped. A value that is not a list gives
    // no tags at all, which differs from a list with nothing usable in it.
    const Case cases[] = {
        {"mixed list", json::parse(R"(["a",{"name":"b"},3,{"label":"x"},{"name":4},"c"])"), QStringList{"a", "b", "c"}},
        {"a single text is no list", QJsonValue("a"), std::nullopt},
        {"null", QJsonValue::Null, std::nullopt},
        {"absent", QJsonValue::Undefined, std::nullopt},
        {"empty list", QJsonArray{}, QStringList{}},
        {"only unusable elements", json::parse("[1,true,null]"), QStringList{}},
    };
    for (const Case& c : cases) {
        QJsonObject o = rowJson();
        // An undefined value stands for an absent key, so the row is left without "tags".
        if (!c.tags.isUndefined()) o.insert("tags", c.tags);
        EXPECT_EQ(row(o).tags, c.expected) << c.name;
    }
}

TEST(FleetSearchSession, TimestampsKeepTheTextsSentAndDeriveActivitySeconds)
{
    struct Case {
        const char* name;
        QJsonValue created;
        QJsonValue lastUsedAt;
        std::optional<QString> createdText;
        std::optional<QString> lastUsedText;
        // Seconds since the epoch, taken from last use if it can be read and from created
        // otherwise. The size of a number decides its unit: 1765000000000 is read as milliseconds
        // and gives 1765000000, while the stored text keeps the number as sent.
        std::optional<double> seconds;
    };
    // Numbers become texts with a decimal part, so 1234 is kept as "1234.0". An unreadable text
    // such as "soon" is still stored, though it gives no time, whereas true is not stored at all.
    const Case cases[] = {
        {"number becomes text with .0", 1234, QJsonValue::Undefined, "1234.0", std::nullopt, 1234.0},
        {"fraction kept", 1700000000.5, QJsonValue::Undefined, "1700000000.5", std::nullopt, 1700000000.5},
        {"milliseconds number", 1765000000000.0, QJsonValue::Undefined, "1765000000000.0", std::nullopt, 1765000000.0},
        {"last use wins", "2025-01-01T00:00:00Z", "2025-01-02T00:00:00Z", "2025-01-01T00:00:00Z",
         "2025-01-02T00:00:00Z", 1735776000.0},
        {"unreadable last use falls back to created", "2025-01-01T00:00:00Z", "soon", "2025-01-01T00:00:00Z", "soon",
         1735689600.0},
        {"last use of true is none", 10, true, "10.0", std::nullopt, 10.0},
        {"nothing usable", "yesterday", QJsonValue::Undefined, "yesterday", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        QJsonObject o = rowJson();
        if (!c.created.isUndefined()) o.insert("created", c.created);
        if (!c.lastUsedAt.isUndefined()) o.insert("lastUsedAt", c.lastUsedAt);
        const FleetSearchSession r = row(o);
        EXPECT_EQ(r.created(), c.createdText) << c.name;
        EXPECT_EQ(r.lastUsedAt(), c.lastUsedText) << c.name;
        EXPECT_EQ(r.cachedActivitySeconds(), c.seconds) << c.name;
    }

    // "modified" plays no part in the activity time.
    const FleetSearchSession onlyModified = row(with(rowJson(), "modified", "2025-01-01T00:00:00Z"));
    EXPECT_FALSE(onlyModified.cachedActivitySeconds());
    // Minus infinity sorts a row without activity below any row with a real time, with no special
    // case in the comparison.
    EXPECT_EQ(onlyModified.activityTimestamp(), -std::numeric_limits<double>::infinity());
    // The date form has no infinity, so the first day of year 1 stands for "no activity";
    // relativeTime() turns it into an empty text.
    EXPECT_EQ(onlyModified.activityDate(), QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(onlyModified.relativeTime(QDateTime::currentDateTimeUtc()), QString());
}

TEST(FleetSearchSession, AssigningLastUseRecomputesTheActivityTime)
{
    FleetSearchSession r = row(with(rowJson(), "created", "2025-01-01T00:00:00Z"));
    // Epoch seconds given as text are understood too. 1735776000 is one day, 86400 seconds, after
    // the creation time.
    r.setLastUsedAt(QStringLiteral("1735776000"));
    EXPECT_EQ(r.cachedActivitySeconds(), 1735776000.0);
    r.setLastUsedAt(QStringLiteral("not a time"));
    // An unreadable last use falls back to the creation time and does not leave the earlier
    // assigned time in place; clearing the value does the same.
    EXPECT_EQ(r.cachedActivitySeconds(), 1735689600.0);
    r.setLastUsedAt(std::nullopt);
    EXPECT_EQ(r.cachedActivitySeconds(), 1735689600.0);
}

TEST(FleetSearchSession, LiveRowsWithoutActivityGetTheUnknownActivity)
{
    const FleetSearchSession liveNoActivity = row(with(rowJson(), "live", true));
    // The assertion stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(liveNoActivity.activity);
    EXPECT_EQ(*liveNoActivity.activity, SessionActivity::unknownActivity());
    EXPECT_EQ(liveNoActivity.liveActivity(), SessionActivity::unknownActivity());

    EXPECT_FALSE(row(rowJson()).activity);

    const FleetSearchSession liveBadActivity = row(with(with(rowJson(), "live", true), "activity", 4));
    // A malformed activity on a live row ends up the same as a missing one.
    EXPECT_EQ(liveBadActivity.activity, SessionActivity::unknownActivity());

    const FleetSearchSession savedWithActivity =
        row(with(rowJson(), "activity", object(R"({"state":"idle","phrase":"done"})")));
    ASSERT_TRUE(savedWithActivity.activity);
    EXPECT_EQ(savedWithActivity.activity->state, SessionActivity::State::idle);
    // A saved row keeps the activity it was sent, but liveActivity() hides it because the row is
    // not live.
    EXPECT_FALSE(savedWithActivity.liveActivity());
}

TEST(FleetSearchSession, DisplayTitle)
{
    struct Case {
        const char* cli;
        const char* id;
        const char* title;
        const char* expected;
    };
    // A title counts as missing when it is empty, equals the session id exactly, or is a complete
    // UUID in either case. "ABC" against the id "abc" is therefore a real title, as are the UUID
    // one digit short and the three blanks. The name in the fallback comes from the CLI key: only
    // "cli" is changed here, yet "codex" gives "Codex", and an unknown "open code" gets capitals.
    const Case cases[] = {
        {"claude", "s1", "Fix the build", "Fix the build"},
        {"claude", "s1", "", "Untitled Claude Code session"},
        {"claude", "abc", "abc", "Untitled Claude Code session"},
        {"claude", "abc", "ABC", "ABC"},
        {"codex", "s1", "123e4567-e89b-12d3-a456-426614174000", "Untitled Codex session"},
        {"codex", "s1", "123E4567-E89B-12D3-A456-426614174000", "Untitled Codex session"},
        {"codex", "s1", "123e4567-e89b-12d3-a456-42661417400", "123e4567-e89b-12d3-a456-42661417400"},
        {"claude", "s1", "   ", "   "},
        {"tolvane", "s1", "", "Untitled Tolvane CLI session"},
        {"open code", "s1", "", "Untitled Open Code session"},
    };
    for (const Case& c : cases) {
        QJsonObject o = with(with(with(rowJson(), "cli", c.cli), "id", c.id), "title", c.title);
        EXPECT_EQ(row(o).displayTitle(), QString::fromUtf8(c.expected)) << c.title;
    }
    // The UUID rule belongs to the row: the merged session shows the UUID.
    const FleetSearchSession uuidTitled = row(with(rowJson(), "title", "123e4567-e89b-12d3-a456-426614174000"));
    EXPECT_EQ(uuidTitled.mergedSession().displayTitle(), "123e4567-e89b-12d3-a456-426614174000");
    // An access target from an untitled row carries the display title.
    EXPECT_EQ(SessionAccessTarget::fromRow(row(with(rowJson(), "title", ""))).title, "Untitled Claude Code session");
}

TEST(FleetSearchSession, EndedTurnsALiveRowIntoASavedOne)
{
    QJsonObject o = rowJson();
    // The three flags are set to true so that their reset in ended() can be seen.
    o.insert("live", true);
    o.insert("local", true);
    o.insert("attached", true);
    o.insert("tags", QJsonArray{"x"});
    o.insert("created", "2025-01-01T00:00:00Z");
    o.insert("activity", object(R"({"state":"working"})"));
    o.insert("type", "Worker");
    const FleetSearchSession live = row(o);
    // ended() returns a new row and leaves the original as it was, which lets the checks below
    // compare the two.
    const FleetSearchSession ended = live.ended();
    EXPECT_FALSE(ended.live);
    EXPECT_FALSE(ended.local);
    EXPECT_FALSE(ended.attached);
    EXPECT_FALSE(ended.activity);
    EXPECT_EQ(ended.resumable, live.resumable);
    EXPECT_EQ(ended.tags, live.tags);
    EXPECT_EQ(ended.created(), live.created());
    // The activity time must survive, or a row would jump to another place in a list sorted by
    // time as soon as its session ended.
    EXPECT_EQ(ended.cachedActivitySeconds(), live.cachedActivitySeconds());
    EXPECT_EQ(ended.type, SessionType::worker);
    EXPECT_EQ(ended.id(), live.id());
}

TEST(FleetSearchSession, MergedSessionConversion)
{
    // The fraction is there to show that the merged session holds whole seconds and cuts off the
    // rest: 1700000000.9 becomes 1700000000, not 1700000001.
    const FleetSearchSession liveClaude = row(with(with(rowJson(), "live", true), "created", "1700000000.9"));
    const MergedSession m = liveClaude.mergedSession();
    // The name is built from CLI key and session id. It is set for this live Claude row, but not
    // for a live "opencode" row or for a saved one.
    EXPECT_EQ(m.tmuxName, "claude-s1");
    EXPECT_EQ(m.machine, MachineID("studio"));
    EXPECT_EQ(m.created, 1700000000);
    EXPECT_EQ(m.title, "Fix the build");
    EXPECT_EQ(m.id(), liveClaude.id());

    EXPECT_FALSE(row(with(with(rowJson(), "live", true), "cli", "opencode")).mergedSession().tmuxName);
    EXPECT_FALSE(row(rowJson()).mergedSession().tmuxName);
    // A row on the server has no machine in the merged session, whereas "studio" is carried over.
    EXPECT_FALSE(row(with(rowJson(), "machine", "server")).mergedSession().machine);
    // No usable created or modified: the distant past in whole seconds.
    EXPECT_EQ(row(rowJson()).mergedSession().created, -62135596800);
    // Created is read before modified; lastUsedAt plays no part.
    const FleetSearchSession modifiedOnly =
        row(with(with(rowJson(), "modified", "1700000100"), "lastUsedAt", "1700000200"));
    // The result is the modified time and not the later lastUsedAt, unlike the activity time,
    // which uses lastUsedAt and ignores modified.
    EXPECT_EQ(modifiedOnly.mergedSession().created, 1700000100);
    // A huge epoch number neither fails nor aborts.
    EXPECT_EQ(row(with(rowJson(), "created", 1e300)).mergedSession().created, -62135596800);
}

TEST(FleetSearchSession, EncodedRowsDecodeToEqualRows)
{
    QJsonObject o = rowJson();
    o.insert("tags", json::parse(R"(["a",{"name":"b"}])"));
    // A number on purpose of the round trip: it is stored as text, so it is encoded as
    // "1700000000.0" and decodes to that same text again.
    o.insert("created", 1700000000);
    o.insert("modified", "2025-01-01 10:00:00");
    o.insert("lastUsedAt", "2025-01-02T00:00:00.250Z");
    o.insert("type", "Automation");
    o.insert("parent", object(R"({"cli":"codex","id":"p1"})"));
    o.insert("workers", object(R"({"total":3,"working":2,"finished":1})"));
    o.insert("resumeOnRestart", object(R"({"enabled":true,"state":"Paused","attemptsThisBoot":2})"));
    o.insert("handoff", object(R"({"from":{"cli":"codex","id":"h0","title":"Earlier"},"to":[]})"));
    o.insert("activity", object(R"({"state":"waiting_on_helpers","helperCount":2})"));
    o.insert("restart", object(R"({"state":"failed","since":"2025-01-01T00:00:00Z"})"));
    o.insert("rudez", object(R"({"id":"r1","model":"m"})"));
    const FleetSearchSession original = row(o);

    const QJsonObject encoded = original.toJson();
    // Tags are written as plain names, so the object form {"name":"b"} does not come back, but the
    // decoded lists are equal.
    EXPECT_EQ(encoded.value("tags"), QJsonValue(QJsonArray{"a", "b"}));
    EXPECT_EQ(encoded.value("created"), QJsonValue("1700000000.0"));
    // The activity time is derived from the timestamps, so it is left out and worked out anew on
    // decoding.
    EXPECT_FALSE(encoded.contains("cachedActivitySeconds"));
    EXPECT_TRUE(encoded.value("live").isBool());
    // The count arrives under "working" and is written under "live"; the equality check below
    // shows that decoding accepts that name as well.
    EXPECT_EQ(encoded.value("workers").toObject().value("live"), QJsonValue(2));
    const FleetSearchSession decoded = row(encoded);
    EXPECT_EQ(decoded, original);
    // Equal rows must have equal hashes, or a QSet or QHash could hold the same row twice.
    EXPECT_EQ(qHash(decoded), qHash(original));

    // The one exception: a live row without activity comes back with `unknown`.
    FleetSearchSession live = row(with(rowJson(), "live", true));
    // Decoding gives each live row an activity, so this state can only be made by clearing the
    // member afterwards.
    live.activity.reset();
    EXPECT_EQ(row(live.toJson()).activity, SessionActivity::unknownActivity());

    // Absent optionals are left out, never written as null.
    const QJsonObject bare = row(rowJson()).toJson();
    // The count would rise if an unset optional were written as null.
    EXPECT_EQ(bare.keys().size(), 11);
}

// The rare annotations are shared by a row's copies: a change to one copy's
// annotation, or dropping it, leaves the other copy's as it was.
TEST(FleetSearchSession, CopiesKeepTheirOwnAnnotationsWhenOneChanges)
{
    QJsonObject o = rowJson();
    o.insert("handoff", object(R"({"from":{"cli":"codex","id":"h0","title":"Earlier"},"to":[]})"));
    o.insert("rudez", object(R"({"id":"r1","model":"m"})"));
    const FleetSearchSession original = row(o);
    FleetSearchSession copy = original;
    ASSERT_TRUE(copy.handoff && copy.handoff->from);
    // mutate() gives this copy an annotation of its own before the change, so the title held by
    // the original is not touched.
    copy.handoff.mutate().from->title = QStringLiteral("Renamed");
    // Assigning no value drops only this copy's hold on the shared annotation.
    copy.rudez = std::nullopt;
    EXPECT_EQ(original.handoff->from->title, "Earlier");
    ASSERT_TRUE(original.rudez);
    EXPECT_EQ(original.rudez->id, "r1");
    EXPECT_EQ(copy.handoff->from->title, "Renamed");
    EXPECT_FALSE(copy.rudez);
    EXPECT_NE(copy, original);
    EXPECT_EQ(row(copy.toJson()), copy) << "the changed copy encodes what it holds";
    // Reading an annotation that was never set yields the fallback passed in.
    EXPECT_EQ(original.resumeOnRestart.value_or(SessionResumeOnRestart{}), SessionResumeOnRestart{});
}

TEST(FleetSearchSession, IdentityKeyAndEquality)
{
    const FleetSearchSession a = row(rowJson());
    const FleetSearchSession b = row(with(rowJson(), "title", "Another title"));
    EXPECT_EQ(a.id(), "studio|claude|s1");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    // The server's row has its machine in the key like any other, so the same session id on two
    // machines gives two keys.
    const QSet<QString> keys{a.id(), row(with(rowJson(), "machine", "server")).id()};
    EXPECT_TRUE(keys.contains("server|claude|s1"));

    // Fields not named here keep their defaults. The row built this way must equal the decoded
    // one, so those defaults have to match what decoding gives for the fixture.
    FleetSearchSession built({.machine = MachineID("studio"), .machineName = "Studio", .cli = CLIKind::claude(),
                              .cliName = "Claude",
                              .sessionID = "s1", .title = "Fix the build", .resumable = true,
                              .cwd = "/home/owner/projects/tolvane"});
    EXPECT_EQ(built, a);
}

TEST(FleetSearchSession, RelativeTimeCountsMonthsInTheLocalZone)
{
    // 28 Feb 23:30 UTC to 31 Mar 21:00 UTC: a month in UTC, but in Berlin
    // 1 Mar 00:30 to 31 Mar 23:00 (summer time between), four weeks. Each
    // change of TZ is followed at once, as a zone change of the computer is.
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"))) GTEST_SKIP() << "no zone database";
    const QByteArray oldTZ = qgetenv("TZ");
    // qgetenv() returns an empty value both for an unset and for an empty variable, so the flag is
    // needed to restore the right one.
    const bool hadTZ = qEnvironmentVariableIsSet("TZ");
    const QDateTime date(QDate(2025, 2, 28), QTime(23, 30), QTimeZone::utc());
    const QDateTime reference(QDate(2025, 3, 31), QTime(21, 0), QTimeZone::utc());
    struct Case {
        const char* zone;
        const char* expected;
    };
    // UTC comes back after Berlin to show that no zone is remembered from an earlier call. In
    // Berlin the span is short of a full month, and its 30 days hold four whole weeks.
    for (const Case& c : {Case{":UTC", "1 mo."}, Case{":Europe/Berlin", "4 wk."}, Case{":UTC", "1 mo."}}) {
        qputenv("TZ", c.zone);
        // Makes the C library read TZ again; changing the variable alone need not have an effect
        // at once.
        tzset();
        EXPECT_EQ(FleetSearchSession::relativeTime(date, reference), QString::fromUtf8(c.expected)) << c.zone;
    }
    // TZ belongs to the whole process, so tests that run later would otherwise see the last zone.
    // A failed EXPECT above does not return, so this is reached in that case too.
    if (hadTZ) qputenv("TZ", oldTZ);
    else qunsetenv("TZ");
    tzset();
}

TEST(FleetSearchSession, RelativeTimeDropsTheTrailingAgo)
{
    const QDateTime now(QDate(2025, 6, 15), QTime(12, 0), QTimeZone::utc());
    struct Case {
        // Counted backwards from now, so the negative entry lies in the future and gives "in 3
        // min.".
        qint64 secondsBefore;
        const char* expected;
    };
    // Amounts are cut to whole units, not rounded: 90 minutes give 1 hr. and 10 days give 1 wk.
    // The largest unit that fits is used, so 26 hours become 1 day.
    const Case cases[] = {
        {30, "30 sec."},         {5 * 60, "5 min."},         {90 * 60, "1 hr."},        {26 * 3600, "1 day"},
        {3 * 86400, "3 days"},   {10 * 86400, "1 wk."},      {45 * 86400, "1 mo."},     {400 * 86400, "1 yr."},
        {-3 * 60, "in 3 min."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FleetSearchSession::relativeTime(now.addSecs(-c.secondsBefore), now), QString::fromUtf8(c.expected))
            << c.secondsBefore;
    // The date that stands for "no activity" gives no text, where a plain calculation would show
    // some two thousand years.
    EXPECT_EQ(FleetSearchSession::relativeTime(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()), now),
              QString());
}
