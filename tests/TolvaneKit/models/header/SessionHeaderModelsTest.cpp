// The header's pure parts: the title info's texts (status table, header line
// on an injected day and zone, short ids), the caret pose, the working hue,
// the information card's texts, the rail toggle's label and the actions
// request as it travels on the notification hub.
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/models/animation/TerminalCaretPose.h"
#include "TolvaneKit/models/animation/WorkingHue.h"
#include "TolvaneKit/models/header/SessionActionsRequest.h"
#include "TolvaneKit/models/header/SessionInformationCardText.h"
#include "TolvaneKit/models/header/SessionRailToggle.h"
#include "TolvaneKit/models/header/SessionTitleInfo.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include <cmath>

using namespace tolvane;

namespace {

// Arguments left out stay nullopt, so a row can tell "no phrase" from a blank one and "no count"
// from zero.
SessionActivity activity(SessionActivity::State state, std::optional<QString> phrase = std::nullopt,
                         std::optional<qint64> helpers = std::nullopt)
{
    SessionActivity a;
    a.state = state;
    a.phrase = std::move(phrase);
    a.helperCount = helpers;
    return a;
}

// Liveness is decided before anything else: a session that is not live reads "Not running" even
// when its activity is a failure with a phrase.
TEST(SessionTitleInfo, StatusLineTable)
{
    using S = SessionActivity::State;
    struct Case {
        bool live;
        std::optional<SessionActivity> activity;
        QString expected;
    };
    // A phrase is trimmed before use, and one that is only whitespace counts as none, so the
    // state's own default text returns. A phrase that merely repeats the state word, ignoring
    // case, is dropped: "WORKING" gives "Working", not the word twice. Waiting on helpers ignores
    // its phrase and shows the count instead.
    const QList<Case> cases{
        {false, activity(S::failed, QStringLiteral("boom")), QStringLiteral("Not running")},
        {false, std::nullopt, QStringLiteral("Not running")},
        {true, std::nullopt, QStringLiteral("Live")},
        {true, activity(S::waiting), QStringLiteral("Live \u00B7 waiting for you")},
        {true, activity(S::waiting, QStringLiteral(" \n\t ")), QStringLiteral("Live \u00B7 waiting for you")},
        {true, activity(S::waiting, QStringLiteral("  Approve the plan?\n")),
         QStringLiteral("Live \u00B7 Approve the plan?")},
        {true, activity(S::unknown), QStringLiteral("Live")},
        {true, activity(S::failed, QStringLiteral("exit 2")), QStringLiteral("Failed \u00B7 exit 2")},
        {true, activity(S::working, QStringLiteral("Reading files")), QStringLiteral("Working \u00B7 Reading files")},
        {true, activity(S::working, QStringLiteral("WORKING")), QStringLiteral("Working")},
        {true, activity(S::idle), QStringLiteral("Idle")},
        {true, activity(S::idle, QStringLiteral("\n \n")), QStringLiteral("Idle")},
        {true, activity(S::locked), QStringLiteral("Locked")},
        {true, activity(S::disconnected), QStringLiteral("Exited")},
        {true, activity(S::waiting_on_helpers, QStringLiteral("anything"), 3),
         QStringLiteral("Waiting on helpers (3)")},
    };
    for (const Case& c : cases) {
        SessionTitleInfo info;
        info.live = c.live;
        info.activity = c.activity;
        EXPECT_EQ(info.statusLine(), c.expected) << c.expected.toStdString();
    }
    // The whole phrase, never shortened.
    SessionTitleInfo longPhrase;
    // The live flag is left at its default, which must count as live, or the line would be "Not
    // running". The prefix has 10 characters, so the expected length is 310.
    longPhrase.activity = activity(S::working, QString(300, QLatin1Char('x')));
    EXPECT_EQ(longPhrase.statusLine().size(), QStringLiteral("Working \u00B7 ").size() + 300);
}

TEST(SessionTitleInfo, HeaderLineOnAnInjectedDayAndZone)
{
    // Without time zone data the later expectations would mean nothing, so an invalid zone ends
    // the test here.
    const QTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(zone.isValid());
    // A fixed locale keeps the date text independent of the machine's own settings.
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // 2026-12-17 15:30 in Berlin.
    const QDateTime now(QDate(2026, 12, 17), QTime(15, 30), zone);
    SessionTitleInfo info;
    // A missing type reads as a main session, and a missing start time leaves out the "started"
    // part altogether.
    EXPECT_EQ(info.headerLine(now, zone, locale), QStringLiteral("Main session"));
    info.type = SessionType::main;
    EXPECT_EQ(info.headerLine(now, zone, locale), QStringLiteral("Main session"));
    info.type = SessionType::worker;
    EXPECT_EQ(info.headerLine(now, zone, locale), QStringLiteral("Worker session"));
    // The type stays automation from here on, so the remaining checks differ only in start time,
    // clock and zone.
    info.type = SessionType::automation;

    // Earlier today: the time alone, in the zone's clock (stored as UTC).
    info.started = QDateTime(QDate(2026, 12, 17), QTime(8, 5), zone).toUTC();
    // Berlin is one hour ahead of UTC in December, so the stored value is 07:05 and must be shown
    // as 8:05. The expected time comes from the same locale call, so the exact spacing of a short
    // time is not pinned down here.
    const QString today = info.headerLine(now, zone, locale);
    EXPECT_EQ(today, QStringLiteral("Automation session \u00B7 started ") +
                         locale.toString(QTime(8, 5), QLocale::ShortFormat));
    // The same clock time yesterday: date and time.
    info.started = QDateTime(QDate(2026, 12, 16), QTime(15, 30), zone).toUTC();
    // The start lies exactly 24 hours before now, on another calendar day, so the date is added.
    // Only the beginning and the end of the line are compared.
    const QString yesterday = info.headerLine(now, zone, locale);
    EXPECT_TRUE(yesterday.startsWith(QStringLiteral("Automation session \u00B7 started Dec 16, 2026 ")))
        << yesterday.toStdString();
    EXPECT_TRUE(yesterday.endsWith(locale.toString(QTime(15, 30), QLocale::ShortFormat)));
    // Just after midnight UTC is still "yesterday" in a zone behind UTC.
    const QTimeZone newYork("America/New_York");
    // 01:00 UTC on the 17th is 20:00 on the 16th in New York, five hours behind. Comparing the
    // days in UTC would take this for today and drop the date.
    info.started = QDateTime(QDate(2026, 12, 17), QTime(1, 0), QTimeZone::utc());
    const QDateTime nowNY(QDate(2026, 12, 17), QTime(9, 0), newYork);
    EXPECT_TRUE(info.headerLine(nowNY, newYork, locale).contains(QStringLiteral("Dec 16, 2026")));
}

TEST(SessionTitleInfo, ShortIDCountsUserPerceivedCharacters)
{
    struct Case {
        QString id;
        QString expected;
    };
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // one character, four code units
    // Up to ten characters are shown whole; from eleven on, the first eight and an ellipsis
    // remain. Ten flags are 40 code units, so a count in code units would cut them, and its first
    // eight units would hold just two flags.
    const QList<Case> cases{
        {QString(), QString()},
        {QStringLiteral("0123456789"), QStringLiteral("0123456789")},
        {QStringLiteral("0123456789a"), QStringLiteral("01234567\u2026")},
        {QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"), QStringLiteral("5f0c6a1e\u2026")},
        // Ten flags are ten characters: whole.
        {flag.repeated(10), flag.repeated(10)},
        {flag.repeated(11), flag.repeated(8) + QStringLiteral("\u2026")},
    };
    for (const Case& c : cases) {
        SessionTitleInfo info;
        info.sessionID = c.id;
        EXPECT_EQ(info.shortID(), c.expected);
    }
}

TEST(TerminalCaretPose, PosesAcrossOneCycle)
{
    // The second value is the expected sine of the phase over a 1.2 second cycle; lift, slide and
    // tilt are that value times 1.5, 1.5 and 7.
    struct Case {
        double phase;
        double s;
    };
    // The phases are the quarter points of the cycle: 0.3 is a quarter, where the sine is 1, and
    // 0.9 is three quarters, where it is -1. A tolerance is needed because the sine of a rounded
    // half or full turn is not exactly zero.
    for (const Case& c : QList<Case>{{0, 0}, {0.3, 1}, {0.6, 0}, {0.9, -1}, {1.2, 0}}) {
        const TerminalCaretPose pose(c.phase, false);
        EXPECT_NEAR(pose.lift, 1.5 * c.s, 1e-9) << c.phase;
        EXPECT_NEAR(pose.slide, 1.5 * c.s, 1e-9) << c.phase;
        EXPECT_NEAR(pose.tilt, 7 * c.s, 1e-9) << c.phase;
    }
    // Reduce Motion holds it at rest whatever the phase.
    EXPECT_EQ(TerminalCaretPose(0.3, true), TerminalCaretPose());
    // The wall-clock pose is in step for every caret: 300 ms into a cycle.
    const TerminalCaretPose fromWall = TerminalCaretPose::atWallMs(1200 * 1000 + 300, false);
    // 1,200,300 ms is a thousand whole cycles of 1200 ms plus 300 ms, so the phase is 0.3 and the
    // tilt is at its peak.
    EXPECT_NEAR(fromWall.tilt, 7, 1e-9);
    // -900 ms lies exactly one cycle before 300 ms, so times before the epoch give the same pose.
    EXPECT_NEAR(TerminalCaretPose::atWallMs(-900, false).tilt, 7, 1e-9);
}

// The cycle lasts nine seconds in four equal parts of 2.25 seconds. It holds stop 2 through the
// first part, then reaches stop 0 at 4.5 and stop 1 at 6.75, and is back at stop 2 when it wraps.
TEST(WorkingHue, CycleKeyTimesStopsAndSteady)
{
    for (bool dark : {false, true}) {
        const auto s = WorkingHue::stops(dark);
        const auto at = [dark](double t) { return WorkingHue::components(t, dark); };
        // Colours are compared channel by channel with a small tolerance, since blending between
        // stops can leave rounding errors.
        const auto near = [](WorkingHue::RGB a, WorkingHue::RGB b) {
            return std::abs(a.red - b.red) < 1e-9 && std::abs(a.green - b.green) < 1e-9 &&
                   std::abs(a.blue - b.blue) < 1e-9;
        };
        EXPECT_TRUE(near(at(0), s[2]));
        EXPECT_TRUE(near(at(1.0), s[2]));
        // Equal values at 0, 1.0 and 2.25 show that the first quarter is a hold and not a blend.
        EXPECT_TRUE(near(at(2.25), s[2]));
        EXPECT_TRUE(near(at(4.5), s[0]));
        EXPECT_TRUE(near(at(6.75), s[1]));
        // Times wrap in both directions: 12.0 is 3.0 plus one cycle, and -1.5 is 7.5 minus one
        // cycle.
        EXPECT_TRUE(near(at(3.0), at(12.0)));
        EXPECT_TRUE(near(at(-1.5), at(7.5)));
        EXPECT_TRUE(near(WorkingHue::steady(dark), s[1]));
    }
    // The steady colours are compared exactly, without the tolerance used above, so the channels
    // must be these byte values divided by 255.
    EXPECT_EQ(WorkingHue::steady(false), (WorkingHue::RGB{11 / 255.0, 124 / 255.0, 147 / 255.0}));
    EXPECT_EQ(WorkingHue::steady(true), (WorkingHue::RGB{34 / 255.0, 195 / 255.0, 230 / 255.0}));
    // The reference date is 2001-01-01 UTC.
    EXPECT_EQ(WorkingHue::componentsAtWallMs(WorkingHue::referenceDateEpochSeconds * 1000 + 4500, false),
              WorkingHue::stops(false)[0]);
}

// The four parts add up to the default total: 1000 + 200 + 30 + 4 = 1234. Used and window are
// optional so that a missing figure differs from zero, and no cost is set.
SessionUsage usage(std::optional<qint64> used, std::optional<qint64> window, qint64 total = 1234)
{
    SessionUsage u;
    u.totalTokens = total;
    u.inputTokens = 1000;
    u.outputTokens = 200;
    u.cacheReadTokens = 30;
    u.cacheWriteTokens = 4;
    u.contextUsed = used;
    u.contextWindow = window;
    u.cli = QStringLiteral("claude");
    return u;
}

TEST(SessionInformationCardText, ContextGaugeAndTokens)
{
    using namespace SessionInformationCardText;
    // Use beyond the window is capped: 150000 of 100000 would be 1.5, but both the ratio and the
    // text stop at full.
    EXPECT_EQ(contextValue(usage(150000, 100000)), QStringLiteral("100% of 100K"));
    EXPECT_EQ(*contextRatio(usage(150000, 100000)), 1.0);
    // Zero used is a real reading and shows 0%; it does not fall back to the token total.
    EXPECT_EQ(contextValue(usage(0, 200000)), QStringLiteral("0% of 200K"));
    EXPECT_EQ(*contextRatio(usage(0, 200000)), 0.0);
    // 125 of 1000 is 12.5 percent and rounds up to 13, while 12.4 percent rounds down to 12.
    EXPECT_EQ(contextValue(usage(125, 1000)), QStringLiteral("13% of 1K"));
    EXPECT_EQ(contextValue(usage(124, 1000)), QStringLiteral("12% of 1K"));
    EXPECT_EQ(percent(0.125), 13);
    EXPECT_EQ(percent(0.124), 12);
    EXPECT_EQ(percent(0.005), 1); // halves away from zero
    // Without both a used figure and a window above zero there is no percentage, so the value
    // falls back to the total: 1234 becomes "1.2K tokens".
    EXPECT_EQ(contextValue(usage(500, 0)), QStringLiteral("1.2K tokens"));
    EXPECT_EQ(contextValue(usage(500, std::nullopt)), QStringLiteral("1.2K tokens"));
    EXPECT_EQ(contextValue(usage(std::nullopt, 1000)), QStringLiteral("1.2K tokens"));
    // A zero window gives no ratio at all, so callers must check the optional before they draw a
    // gauge.
    EXPECT_FALSE(contextRatio(usage(500, 0)));
    // Cache is one figure, the sum of read and write: 30 + 4 = 34. A round thousand drops its
    // decimal, so 1000 is "1K".
    EXPECT_EQ(tokenLine(usage(1, 2)), QStringLiteral("1.2K tokens \u00B7 in 1K \u00B7 out 200 \u00B7 cache 34"));
}

TEST(SessionInformationCardText, CostLabelAndValue)
{
    using namespace SessionInformationCardText;
    SessionUsage u = usage(1, 2);
    // No cost gives an empty optional, not a zero amount.
    EXPECT_FALSE(costValue(u));
    // 12.5 sits on the half, so the whole-dollar text "$13" also shows that it rounds up; rounding
    // to even would give 12.
    u.costUsd = 12.5;
    u.costSource = QStringLiteral("estimated");
    for (const QString& cli : {QStringLiteral("claude"), QStringLiteral("codex")}) {
        u.cli = cli;
        EXPECT_EQ(costLabel(u), QStringLiteral("API value"));
        EXPECT_EQ(*costValue(u), QStringLiteral("\u2248 $13"));
    }
    // The source is still estimated here, so the estimate alone does not earn the "API value"
    // label; the cli has to be one of the two above as well.
    u.cli = QStringLiteral("gemini");
    EXPECT_EQ(costLabel(u), QStringLiteral("Cost"));
    u.cli = QStringLiteral("claude");
    // A reported cost brings back the plain label even for such a cli, and the amount loses its
    // approximation sign.
    u.costSource = QStringLiteral("reported");
    EXPECT_EQ(costLabel(u), QStringLiteral("Cost"));
    EXPECT_EQ(*costValue(u), QStringLiteral("$13"));
}

TEST(SessionInformationCardText, ModelRow)
{
    using namespace SessionInformationCardText;
    using P = SessionModelRowState::Phase;
    EXPECT_EQ(modelInfoLabel(std::nullopt), QStringLiteral("Model unknown"));
    EXPECT_TRUE(showsModelRow(std::nullopt));
    // One state is carried through all phases, so the error message stays set after the failed
    // phase. The loading and loaded labels must therefore go by the phase and ignore the leftover
    // text.
    SessionModelRowState s;
    s.phase = P::failed;
    s.errorMessage = QStringLiteral("offline");
    EXPECT_EQ(modelInfoLabel(s), QStringLiteral("Could not load: offline"));
    s.phase = P::loading;
    EXPECT_EQ(modelInfoLabel(s), QStringLiteral("Loading\u2026"));
    s.phase = P::loaded;
    EXPECT_EQ(modelInfoLabel(s), QStringLiteral("Model unknown"));
    s.currentLabel = QStringLiteral("Sonnet 4");
    EXPECT_EQ(modelInfoLabel(s), QStringLiteral("Sonnet 4"));
    // A loaded catalog alone keeps the row visible; it goes away once the model is also
    // switchable.
    s.catalogLoaded = true;
    EXPECT_TRUE(showsModelRow(s));
    s.switchable = true;
    EXPECT_FALSE(showsModelRow(s));
}

TEST(SessionRailToggle, LabelFollowsDrawerThenShowing)
{
    // The third value decides first: when it is true the label is "Sessions" whatever the second
    // says. Only when it is false does the second choose between "Hide sessions" for true and
    // "Show sessions" for false.
    EXPECT_EQ((SessionRailToggle{{}, false, true}).label(), QStringLiteral("Sessions"));
    EXPECT_EQ((SessionRailToggle{{}, true, true}).label(), QStringLiteral("Sessions"));
    EXPECT_EQ((SessionRailToggle{{}, false, false}).label(), QStringLiteral("Show sessions"));
    EXPECT_EQ((SessionRailToggle{{}, true, false}).label(), QStringLiteral("Hide sessions"));
    EXPECT_EQ(SessionRailToggle{}.systemImage(), QStringLiteral("sidebar.left"));
}

TEST(SessionActionsRequest, TravelsOnTheHubWithItsBox)
{
    NotificationHub hub;
    QObject context;
    QList<SessionActionsRequest> received;
    int other = 0;
    // Reading yields nothing when the object is not an access target; such posts are counted in
    // other so that a refused one can be told from one never delivered.
    hub.observe(SessionActionsRequest::notificationName(), &context,
                [&](const QVariant& object, const QVariantMap& info) {
                    if (auto r = SessionActionsRequest::read(object, info)) received.append(*r);
                    else ++other;
                });
    // Observers of the object alone keep working.
    int plain = 0;
    // This observer takes the object alone and is registered under the same name, so one post must
    // reach both callback forms.
    hub.observe(SessionActionsRequest::notificationName(), &context, [&](const QVariant&) { ++plain; });

    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"), QStringLiteral("s-1"),
                                     QStringLiteral("Fix the build")};
    QList<QString> ran;
    SessionHeaderMenuContext menu;
    menu.canStop = true;
    // The box is shared so that it can outlive this function's handle on it. Its second argument
    // is empty, which is what showHelperTraffic returns on the other side.
    auto box = std::make_shared<SessionHeaderMenuBox>(menu, std::nullopt,
                                                      [&](const SessionActionID& id) { ran.append(id.debugName()); });
    // The weak pointer watches the box's lifetime without prolonging it; a second shared pointer
    // here would spoil the expiry check below.
    std::weak_ptr<SessionHeaderMenuBox> weak = box;
    // The box is moved in, so the local pointer is empty afterwards. The counts are checked right
    // after the post with no event loop running, so delivery has to be synchronous.
    SessionActionsRequest::post(hub, target, std::move(box));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(received[0].target, target);
    ASSERT_TRUE(received[0].box);
    EXPECT_TRUE(received[0].box->context().canStop);
    EXPECT_FALSE(received[0].box->showHelperTraffic());
    // Running an action on the received box calls the poster's lambda, which records the name in
    // ran.
    received[0].box->run(SessionActionID::Case::stopTurn);
    EXPECT_EQ(ran, QList<QString>{QStringLiteral("stopTurn")});
    // The poster keeps no reference: the listener's copy is the last one.
    received.clear();
    // Clearing the list released the listener's copy. Expiry then proves that neither the hub nor
    // an observer still owns the box.
    EXPECT_TRUE(weak.expired());

    // A missing or foreign "headerMenu" entry still hands over the target.
    hub.post(SessionActionsRequest::notificationName(), QVariant::fromValue(target),
             {{QStringLiteral("headerMenu"), QStringLiteral("not a box")}});
    hub.post(SessionActionsRequest::notificationName(), QVariant::fromValue(target));
    // The list was emptied above, so these two are the post with a foreign entry and the post with
    // no entry. The size is asserted first because both are indexed next.
    ASSERT_EQ(received.size(), 2);
    EXPECT_FALSE(received[0].box);
    EXPECT_FALSE(received[1].box);
    // An object that is not an access target changes nothing.
    hub.post(SessionActionsRequest::notificationName(), QStringLiteral("server|claude|s-1"));
    // A string object is refused even though it spells out a target, so the list stays at two. The
    // count of one also shows that every earlier post was read successfully.
    EXPECT_EQ(received.size(), 2);
    EXPECT_EQ(other, 1);
}

} // namespace
