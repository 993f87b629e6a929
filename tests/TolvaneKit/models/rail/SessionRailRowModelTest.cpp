/*
 * Checks the values the session rail shows for a row, from status, marks and chips to widths, glow
 * timing, pulse opacity, spoken text and the list model's change reports. Small builders make the
 * inputs, and the glow and pulse checks pass the time in as a number, so nothing here has to wait.
 * The compact row test edits one row step by step and the list model test calls setRows
 * repeatedly, so in both a check depends on the statements before it and cannot be moved freely.
 * The last test follows an organizer record through rowFor to the drawn and spoken time.
 */
#include "TolvaneKit/models/animation/WorkingOpacityPulse.h"
#include "TolvaneKit/models/rail/CompactSessionRailRow.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/models/rail/SessionRailRowMetrics.h"
#include "TolvaneKit/models/rail/SessionRailRowModel.h"
#include "TolvaneKit/models/rail/SessionRowGlow.h"
#include "tests/TolvaneKit/models/organizer/OrganizerTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>

using namespace tolvane;
using State = SessionActivity::State;
using Tint = SessionActivity::Tint;
using Mark = SessionRailRowModel::DetailMark;
using Lead = SessionRailRowModel::LeadingMark;

namespace {

SessionActivity activity(State state, std::optional<qint64> helpers = std::nullopt)
{
    SessionActivity a;
    a.state = state;
    a.helperCount = helpers;
    return a;
}

// With enabled false and no state the record exists but carries no badge text, which is a
// different input from passing no record at all.
SessionResumeOnRestart resume(bool enabled, std::optional<ResumeOnRestartState> state = std::nullopt)
{
    SessionResumeOnRestart r;
    r.enabled = enabled;
    r.state = state;
    return r;
}

// Everything but the live flag and the activity is off or empty, so a difference between two
// results can come from the activity alone.
SessionRailRowModel live(std::optional<SessionActivity> a)
{
    return SessionRailRowModel(true, false, a, false, std::nullopt, std::nullopt, false, false, std::nullopt);
}

} // namespace

TEST(SessionRailRowModelTest, StatusTintAndPulsePerActivityState)
{
    struct Case {
        State state;
        Tint tint;
        bool pulses;
        bool calm;
        QString label;
    };
    const Case cases[] = {
        {State::working, Tint::blue, true, false, "Working"},
        {State::idle, Tint::yellow, false, false, "Idle"},
        {State::waiting, Tint::amber, false, false, "Needs you"},
        {State::waiting_on_helpers, Tint::blue, true, true, "Waiting on helpers (3)"},
        {State::locked, Tint::yellow, false, false, "Locked"},
        {State::disconnected, Tint::red, false, false, "Exited"},
        {State::failed, Tint::red, false, false, "Failed"},
        {State::unknown, Tint::green, false, false, QStringLiteral("Checking…")},
    };
    for (const Case& c : cases) {
        // Each state gets a helper count of 3, yet just the waiting_on_helpers label shows it, so
        // the table also proves that the other states ignore a count.
        const auto model = live(activity(c.state, 3));
        // A fatal check, because the next line dereferences the optional.
        ASSERT_TRUE(model.status);
        EXPECT_EQ(*model.status, (SessionRailRowModel::Status{c.label, c.tint, c.pulses, c.calm})) << c.label.toStdString();
        // The title follows the state and not the tint: failed is red like disconnected but keeps
        // a live title.
        EXPECT_EQ(model.titleIsLive, c.state != State::disconnected);
    }
    // A live row with no activity reads the same as one whose state is unknown, so callers need
    // not fill in a state first.
    const auto unknown = live(std::nullopt);
    EXPECT_EQ(*unknown.status, (SessionRailRowModel::Status{QStringLiteral("Checking…"), Tint::green, false, false}));
    EXPECT_TRUE(unknown.titleIsLive);

    // The activity passed here is a working one, so the empty status can come from nothing but the
    // first argument being false.
    const SessionRailRowModel saved(false, false, activity(State::working), false, std::nullopt, std::nullopt, false,
                                    false, std::nullopt);
    EXPECT_FALSE(saved.status) << "a row that is not live has no status whatever its activity";
    EXPECT_FALSE(saved.titleIsLive);
    EXPECT_FALSE(saved.machineIsLive());
}

TEST(SessionRailRowModelTest, MarksTheirPlacesAndOrder)
{
    // The second argument decides where the pin goes. With false it lands in leadingMarks, with
    // true in titleMarks, and the other list has to stay empty or the pin would be drawn twice.
    const auto pinned = SessionRailRowModel(false, false, std::nullopt, true, std::nullopt, std::nullopt, false, false, {});
    EXPECT_EQ(pinned.leadingMarks, QList<Lead>{Lead::pin});
    EXPECT_TRUE(pinned.titleMarks.isEmpty());

    // The resume mark moves to the title along with the pin and has to leave detailMarks. List
    // equality also compares order, so the pin must come first.
    const auto onLine1 = SessionRailRowModel(false, true, std::nullopt, true, resume(true), std::nullopt, false, false, {});
    EXPECT_EQ(onLine1.titleMarks, (QList<Lead>{Lead::pin, Lead::resumeOnRestart}));
    EXPECT_TRUE(onLine1.leadingMarks.isEmpty());
    EXPECT_FALSE(onLine1.detailMarks.contains(Mark::resumeOnRestart));

    const auto noBadge = SessionRailRowModel(false, false, std::nullopt, false, resume(false), std::nullopt, false, false, {});
    EXPECT_TRUE(noBadge.detailMarks.isEmpty()) << "a record without badge text adds no mark";

    // With the second argument false the resume mark belongs to the detail marks. All four marks
    // are switched on at once because that is what fixes their relative order.
    const auto everything = SessionRailRowModel(true, false, std::nullopt, false, resume(true),
                                                ContinuitySessionState::make(ContinuitySessionState::Kind::updatePending),
                                                true, true, {});
    EXPECT_EQ(everything.detailMarks, (QList<Mark>{Mark::resumeOnRestart, Mark::updatePending, Mark::handoff, Mark::attached}));
}

TEST(SessionRailRowModelTest, TypeChipHidesMainInAnyCase)
{
    // Varies the last constructor argument alone and hands back the optional badge.
    const auto chip = [](std::optional<QString> text) {
        return SessionRailRowModel(false, false, std::nullopt, false, std::nullopt, std::nullopt, false, false, text).typeBadge;
    };
    EXPECT_EQ(chip(QStringLiteral("Worker")), QStringLiteral("Worker"));
    // EXPECT_FALSE on the optional asks whether a badge exists, not whether its text is empty. A
    // present but empty string would therefore fail here.
    EXPECT_FALSE(chip(QStringLiteral("MAIN")));
    EXPECT_FALSE(chip(QStringLiteral("Main")));
    EXPECT_FALSE(chip(QStringLiteral("")));
    EXPECT_FALSE(chip(std::nullopt));
}

TEST(SessionRailRowModelTest, ContinuityRulesAndFeedback)
{
    using K = ContinuitySessionState::Kind;
    // The optional second argument of make is a state text. Without it a pending update shows the
    // chip and the restart action, and no separate line.
    const auto noQueue = ContinuitySessionState::make(K::updatePending);
    EXPECT_TRUE(SessionRailRowModel::showsUpdateChip(noQueue));
    EXPECT_FALSE(SessionRailRowModel::showsContinuityLine(noQueue));
    EXPECT_TRUE(SessionRailRowModel::showsRestartNow(noQueue));

    // The text "kept" turns all three answers round: the line replaces the chip and the action
    // goes away.
    const auto kept = ContinuitySessionState::make(K::updatePending, QStringLiteral("kept"));
    EXPECT_FALSE(SessionRailRowModel::showsUpdateChip(kept));
    EXPECT_TRUE(SessionRailRowModel::showsContinuityLine(kept));
    EXPECT_FALSE(SessionRailRowModel::showsRestartNow(kept));

    const auto restarting = ContinuitySessionState::make(K::updatePending, QStringLiteral("restarting"));
    EXPECT_TRUE(SessionRailRowModel::showsUpdateChip(restarting));
    EXPECT_FALSE(SessionRailRowModel::showsRestartNow(restarting)) << "a restarting row offers no action";

    // The same "waiting" text gives both answers, so the chip hangs on the third argument and not
    // on the text alone.
    EXPECT_TRUE(SessionRailRowModel::showsRestartQueuedChip(ContinuitySessionState::make(K::updatePending, QStringLiteral("waiting"), true)));
    EXPECT_FALSE(SessionRailRowModel::showsRestartQueuedChip(ContinuitySessionState::make(K::updatePending, QStringLiteral("waiting"), false)));
    EXPECT_TRUE(SessionRailRowModel::showsContinuityLine(ContinuitySessionState::make(K::restored)));
    EXPECT_FALSE(SessionRailRowModel::showsContinuityLine(ContinuitySessionState::make(K::other)));
    EXPECT_FALSE(SessionRailRowModel::showsUpdateChip(std::nullopt));

    // A second argument of true hides the "Restarting…" text but leaves "Queued" alone, so the
    // flag does not silence feedback in general. Empty text gives no line even when the flag is
    // false.
    EXPECT_FALSE(SessionRailRowModel::feedbackLine(QStringLiteral("Restarting…"), true));
    EXPECT_EQ(SessionRailRowModel::feedbackLine(QStringLiteral("Restarting…"), false), QStringLiteral("Restarting…"));
    EXPECT_FALSE(SessionRailRowModel::feedbackLine(QStringLiteral(""), false));
    EXPECT_EQ(SessionRailRowModel::feedbackLine(QStringLiteral("Queued"), true), QStringLiteral("Queued"));
    // The second flag wins: a row that would pulse stays still when it is true.
    EXPECT_TRUE(SessionRailRowModel::animatesPulse(true, false));
    EXPECT_FALSE(SessionRailRowModel::animatesPulse(true, true));
}

TEST(SessionRailRowModelTest, SelectionIdentity)
{
    // A missing machine is written as "server", so a row without one still gets a complete
    // three-part identity.
    EXPECT_EQ(SessionRailSelection::identity(std::nullopt, "claude", "a"), "server|claude|a");
    EXPECT_EQ(SessionRailSelection::identity(QStringLiteral("m"), "codex", "b"), "m|codex|b");
    // Two empty identities are equal but do not count as open. Plain string equality would mark a
    // row without an identity as selected when nothing is.
    EXPECT_FALSE(SessionRailSelection::isOpen(QString(), QString()));
    EXPECT_TRUE(SessionRailSelection::isOpen("m|c|i", "m|c|i"));
    EXPECT_FALSE(SessionRailSelection::isOpen("m|c|i", "m|c|j"));
    // The key is spelled out because a selection stored under one name is not found under another.
    EXPECT_STREQ(SessionRailSelection::storageKey, "rail.openSessionIdentity");
}

TEST(SessionRailRowMetricsTest, NarrowRuleAndSizes)
{
    namespace M = SessionRailRowMetrics;
    // The limit itself is wide: 380 is not narrow while 379.5 is, so fractional widths must not be
    // rounded before the comparison.
    EXPECT_FALSE(M::isNarrow(380));
    EXPECT_TRUE(M::isNarrow(379.5));
    // The width goes in steps. From 1280 it is 400, from 1024 to 1279 it is 360, and at 1023 the
    // result is the 340 passed as second argument.
    EXPECT_EQ(M::railWidth(1280, 340), 400);
    EXPECT_EQ(M::railWidth(1279, 340), 360);
    EXPECT_EQ(M::railWidth(1024, 340), 360);
    EXPECT_EQ(M::railWidth(1023, 340), 340);
    // A width that is not known yet gets the wide title size.
    EXPECT_EQ(M::phoneTitleSize(std::nullopt), 17);
    EXPECT_EQ(M::phoneTitleSize(379), 16);
    EXPECT_EQ(M::phoneTitleSize(380), 17);
    // The inset has to stay the sum of logo and spacing, or text below the title would no longer
    // line up with it. Narrow gives 44 with a 36 logo, which leaves 8 for the spacing.
    for (bool narrow : {true, false}) EXPECT_EQ(M::textInset(narrow), M::logoSize(narrow) + M::logoSpacing(narrow));
    EXPECT_EQ(M::textInset(true), 44);
    EXPECT_EQ(M::textInset(false), 52);
    EXPECT_EQ(M::menuWidth(true), 32);
    EXPECT_EQ(M::logoSize(true), 36);

    struct Case {
        std::optional<bool> fixed;
        std::optional<double> rail;
        double row;
        bool narrow;
    };
    // The cases fix an order of precedence: a fixed choice beats the rail width, and the rail
    // width beats the row's own. A rail of 380 keeps a 200 wide row from being narrow. With
    // neither given, the row width decides, where 348 is wide and 347 narrow, and the unmeasured
    // value counts as wide.
    const Case cases[] = {
        {std::nullopt, 380, 200, false},   {std::nullopt, 379.5, 500, true},
        {std::nullopt, std::nullopt, 348, false}, {std::nullopt, std::nullopt, 347, true},
        {std::nullopt, std::nullopt, M::unmeasuredRowWidth, false}, {std::nullopt, 500, 300, false},
        {true, 500, 500, true},            {false, 300, 300, false},
    };
    for (const Case& c : cases) EXPECT_EQ(M::rowIsNarrow(c.fixed, c.rail, c.row), c.narrow) << c.row;
}

TEST(SessionRowGlowTest, PhasesOfOneCycleAndReEntry)
{
    using Phase = SessionRowGlowPhases::Phase;
    SessionRowGlowPhases glows;
    const qint64 t0 = 10'000;
    // The first argument holds the recent keys and the second the keys that have a row, which is
    // why "b" is known here but stays off.
    glows.setRecent({"a"}, {"a", "b"}, t0);
    EXPECT_EQ(glows.phase("a", t0), Phase::held);
    EXPECT_EQ(glows.opacity("a", t0), 1.0);
    EXPECT_EQ(glows.phase("b", t0), Phase::off) << "a row not in the set never glows";
    // One cycle holds for 600 ms, fades until 2000 ms and is then off. Each limit belongs to the
    // later phase, so 599 is still held and 600 already fades.
    EXPECT_EQ(glows.phase("a", t0 + 599), Phase::held);
    EXPECT_EQ(glows.phase("a", t0 + 600), Phase::fading);
    // 1300 is the middle of the fade from 600 to 2000. Checking just that the value lies between 0
    // and 1 leaves the fade's curve open.
    const double mid = glows.opacity("a", t0 + 1300);
    EXPECT_GT(mid, 0.0);
    EXPECT_LT(mid, 1.0);
    EXPECT_EQ(glows.phase("a", t0 + 2000), Phase::off);
    EXPECT_FALSE(glows.isAnimating(t0 + 2000));

    // Still in the set: no second glow while it stays; leaving and entering again glows.
    glows.setRecent({"a"}, {"a"}, t0 + 2500);
    EXPECT_EQ(glows.phase("a", t0 + 2500), Phase::off);
    // The empty set is what lets "a" glow again. Without this call the next one would look like
    // the call at 2500, where the key had stayed in the set.
    glows.setRecent({}, {"a"}, t0 + 2600);
    glows.setRecent({"a"}, {"a"}, t0 + 2700);
    EXPECT_EQ(glows.phase("a", t0 + 2700), Phase::held);

    // Re-entry 0.3 s into a cycle ends on the older cycle's schedule.
    SessionRowGlowPhases again;
    // The second cycle starts at 300 and by itself would hold until 900 and end at 2300. The first
    // cycle's steps at 600 and 2000 still apply, so they set what is seen.
    again.setRecent({"k"}, {"k"}, 0);
    again.setRecent({}, {"k"}, 100);
    again.setRecent({"k"}, {"k"}, 300);
    EXPECT_EQ(again.phase("k", 300), Phase::held);
    EXPECT_EQ(again.phase("k", 600), Phase::fading) << "the older cycle fades at 0.6 s";
    EXPECT_EQ(again.phase("k", 1999), Phase::fading);
    EXPECT_EQ(again.phase("k", 2000), Phase::off) << "and ends at 2.0 s";
    EXPECT_EQ(again.phase("k", 2300), Phase::off) << "the newer cycle's last step changes nothing";

    // A row that appears while its key is in the set glows from its first appearance.
    SessionRowGlowPhases appear;
    // The key is recent but has no row, so there is nothing to glow. The later call to appeared
    // starts the cycle without a new setRecent.
    appear.setRecent({"x"}, {}, 0);
    EXPECT_EQ(appear.phase("x", 0), Phase::off);
    appear.appeared({"x"}, 50);
    EXPECT_EQ(appear.phase("x", 50), Phase::held);
}

TEST(WorkingOpacityPulseTest, CalmPulseFollowsTheWallClock)
{
    using namespace WorkingOpacityPulse;
    EXPECT_DOUBLE_EQ(opacity(calmLowOpacity, calmDurationMs, 0), 1.0);
    // One duration leads from full opacity down to the low value, and a second one leads back, so
    // a full period is twice the duration.
    EXPECT_NEAR(opacity(calmLowOpacity, calmDurationMs, calmDurationMs), 0.35, 1e-9);
    EXPECT_NEAR(opacity(calmLowOpacity, calmDurationMs, 2 * calmDurationMs), 1.0, 1e-9);
    // With a duration of 2800 the period is 5600. The times 1000 and 4600 each lie 1800 from the
    // turning point at 2800, so they mirror each other.
    EXPECT_DOUBLE_EQ(opacity(0.35, 2800, 1000), opacity(0.35, 2800, 1000 + 5600)) << "every pulse is in step";
    EXPECT_DOUBLE_EQ(opacity(0.35, 2800, 1000), opacity(0.35, 2800, 4600)) << "auto-reversing";
}

TEST(CompactSessionRailRowTest, DerivedTextsAndLines)
{
    CompactSessionRailRow row;
    row.title = QStringLiteral("Fix <b>bold</b>");
    row.detail = QStringLiteral("Codex");
    // A label of spaces alone has to read as no label, or it would leave an empty piece in the
    // row.
    row.modelLabel = QStringLiteral("   ");
    row.relativeTime = QString();
    EXPECT_EQ(row.shownRelativeTime(QDateTime::currentDateTimeUtc()), QStringLiteral("—"));
    EXPECT_FALSE(row.trimmedModelLabel());
    // The spoken text is plain, so the tags stay as typed, and the missing time is left out
    // instead of being read as a dash.
    EXPECT_EQ(row.spokenLabel(), QStringLiteral("Fix <b>bold</b>, Codex, Not live"));
    // The qt tags make Qt treat the tool tip as rich text. The title must be escaped inside them,
    // or its own tags would be rendered instead of shown.
    EXPECT_EQ(SessionRailListModel::escapedToolTip(row), QStringLiteral("<qt>Fix &lt;b&gt;bold&lt;/b&gt;</qt>"));
    EXPECT_EQ(row.machineIconIdentifier(), "server");
    // An empty icon counts as none, so the machine identity is used next. With neither one set,
    // the check above got "server".
    row.machineIcon = QStringLiteral("");
    row.machineIdentity = QStringLiteral("studio");
    EXPECT_EQ(row.machineIconIdentifier(), "studio");

    row.relativeTimeDate = QDateTime(QDate(2025, 3, 2), QTime(8, 0), QTimeZone::utc());
    // Just inequality is checked, five against six minutes after the date, so the wording of the
    // time stays free.
    EXPECT_NE(row.shownRelativeTime(QDateTime(QDate(2025, 3, 2), QTime(8, 5), QTimeZone::utc())),
              row.shownRelativeTime(QDateTime(QDate(2025, 3, 2), QTime(8, 6), QTimeZone::utc())))
        << "a dated time is worked out against the time given";

    // Restart lines.
    row.restartStatus = SessionRestartStatus{QStringLiteral("restarting"), QStringLiteral("t"), std::nullopt};
    // A "restarting" status dims the row and shows the indicator without a message, while
    // "still_starting" gives neither dimming nor message.
    EXPECT_EQ(row.opacity(), 0.55);
    EXPECT_TRUE(row.showsRestartingIndicator());
    EXPECT_FALSE(row.restartStateMessage());
    row.restartStatus->state = QStringLiteral("still_starting");
    EXPECT_EQ(row.opacity(), 1.0);
    EXPECT_FALSE(row.restartStateMessage());
    // The status is cleared first so that restartInFlight is tested by itself. It dims the row in
    // the same way but does bring a message.
    row.restartStatus.reset();
    row.restartInFlight = true;
    EXPECT_EQ(row.opacity(), 0.55);
    EXPECT_EQ(row.restartStateMessage(), QStringLiteral("Restarting…"));
    row.restartInFlight = false;
    row.restartStatus = SessionRestartStatus{QStringLiteral("failed"), QStringLiteral("t"), QStringLiteral("no answer")};
    EXPECT_TRUE(row.restartStateMessage());
    EXPECT_FALSE(row.showsResumeButton()) << "no callback, no button";
    row.canResumeRestart = true;
    EXPECT_TRUE(row.showsResumeButton());
    // canResumeRestart is still true from above, so the changed state is what removes the button.
    row.restartStatus->state = QStringLiteral("restarting");
    EXPECT_FALSE(row.showsResumeButton()) << "only a failed status offers Resume it";

    // Handoff.
    row.handoff = SessionHandoffAnnotation{};
    // An annotation that is present but empty must count as none, in the parts as well as in the
    // marks.
    EXPECT_FALSE(row.handoffParts()) << "no from and no to is no handoff";
    EXPECT_FALSE(row.model().detailMarks.contains(Mark::handoff));
    SessionHandoffRowRef from;
    from.cli = QStringLiteral("tolvane");
    from.id = QStringLiteral("x");
    from.title = QStringLiteral("Earlier");
    from.machine = QStringLiteral("nowhere");
    row.handoff->from = from;
    // The cli id is turned into its display name, while the machine appears under the name it was
    // given.
    EXPECT_EQ(row.handoffHelp(), QStringLiteral("continued from Earlier (Tolvane CLI · nowhere)"));
    EXPECT_TRUE(row.model().detailMarks.contains(Mark::handoff));
}

TEST(SessionRailListModelTest, ChangedKeysAndRowSignals)
{
    SessionRailListModel model;
    CompactSessionRailRow a;
    a.title = QStringLiteral("A");
    CompactSessionRailRow b;
    b.title = QStringLiteral("B");
    EXPECT_TRUE(model.setRows({{"a", "claude", a}, {"b", "codex", b}}).isEmpty()) << "the first fill glows nothing";
    // The spies are attached after the first fill, so its signals are not part of the counts
    // below.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    b.isLive = true;
    // The keys and their order are the same as before, so the model reports one changed row and
    // keeps its indexes valid instead of resetting.
    EXPECT_EQ(model.setRows({{"a", "claude", a}, {"b", "codex", b}}), QSet<QString>{"b"});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(reset.size(), 0);
    CompactSessionRailRow c;
    // "b" goes, "c" arrives and "a" moves down, which takes a reset. The result names just "c":
    // neither the removed key nor the moved, unchanged row is reported.
    EXPECT_EQ(model.setRows({{"c", "gemini", c}, {"a", "claude", a}}), QSet<QString>{"c"});
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.index(0).data(SessionRailListModel::KeyRole).toString(), "c");
    const QStringList parts = model.index(1).data(SessionRailListModel::PartsRole).toStringList();
    EXPECT_TRUE(parts.contains("rail-session-title"));
    EXPECT_TRUE(parts.contains("rail-status-dot-saved"));
    // contains on a string list compares whole entries, so "rail-status-dot-saved" does not count
    // as "rail-status-dot".
    EXPECT_FALSE(parts.contains("rail-status-dot"));
}

namespace {

TEST(CompactSessionRailRowTest, AMadeRowSpeaksAndShowsItsTimeAsOfNow)
{
    struct Case {
        const char* name;
        std::optional<qint64> usedSecondsAgo;
        QString shown;
    };
    // The extra 60 and 600 seconds keep the ages clear of a unit's edge: 7260 seconds are two
    // hours and one minute, so the little time the test itself takes cannot change the text.
    const QList<Case> cases{
        {"used two hours ago", 2 * 3600 + 60, QStringLiteral("2 hr.")},
        {"used three days ago", 3 * 86400 + 600, QStringLiteral("3 days")},
        {"no activity date", std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::optional<QString> used =
            c.usedSecondsAgo ? std::optional<QString>(now.addSecs(-*c.usedSecondsAgo).toString(Qt::ISODate)) : std::nullopt;
        const CompactSessionRailRow row = SessionRailListModel::rowFor(
            test::organizer::organized(test::organizer::row(QStringLiteral("studio"), QStringLiteral("codex"),
                                                            QStringLiteral("s1"), used, QStringLiteral("Ship it"))),
            std::nullopt, std::nullopt, std::nullopt, nullptr);
        // The drawn and the spoken time both follow the clock, not the moment the row was made.
        EXPECT_EQ(row.shownRelativeTime(now), c.shown.isEmpty() ? QStringLiteral("—") : c.shown);
        // Without a date the search is for "hr." and has to fail. Searching for the empty expected
        // text would succeed in any label, since every string contains the empty one.
        EXPECT_EQ(row.spokenLabel().contains(c.shown.isEmpty() ? QStringLiteral("hr.") : c.shown), !c.shown.isEmpty())
            << row.spokenLabel().toStdString();
        EXPECT_TRUE(row.spokenLabel().startsWith(QStringLiteral("Ship it, ")));
    }
}

} // namespace
