// The activity group chip (last 10 steps and "Show all N", the setting's
// default and the owner's own choice, only the trailing chip pulsing, steps
// drawn only where they show) and the working indicator (texts, elapsed
// time ticking on whole seconds, stale and hidden readings, typing pause).
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/chat/ChatActivityChipStates.h"
#include "TolvaneKit/views/chat/ChatActivityGroupChip.h"
#include "TolvaneKit/views/chat/ChatActivityIndicator.h"
#include "support/RunTask.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <memory>

using namespace tolvane;

namespace {

// Drives the activity chip and the working indicator as real widgets, on a clock that moves when a
// test moves it. chipStep and chipGroup make the events a chip is fed, and the chips of one test
// share one set of states, one clock and one animation gate, so a change made through the states
// shows in the chips that read them. Clicks are mouse events aimed at rectangles the chip itself
// reports, and the chip is resized around them because its height follows what is open. The
// indicator tests stamp readings from the clock, then advance it and read the labels.
SessionConversationEvent chipStep(const QString& id, const QString& content = QStringLiteral("bash: make test"))
{
    SessionConversationEvent e;
    e.eventID = id;
    e.type = QStringLiteral("tool.activity");
    e.source = QStringLiteral("native");
    e.content = content;
    e.at = QStringLiteral("2026-12-17T09:00:00Z");
    return e;
}

// Steps are numbered from 1 and receipts from 0 with an extra "r", so their ids never meet:
// chipGroup("g", 11, false, 1) holds g-1 to g-11 and the receipt g-r0.
ChatActivityGroup chipGroup(const QString& prefix, int steps, bool trailing, int receipts = 0)
{
    ChatActivityGroup group;
    for (int i = 1; i <= steps; ++i) group.events.append(chipStep(QStringLiteral("%1-%2").arg(prefix).arg(i)));
    for (int i = 0; i < receipts; ++i) {
        SessionConversationEvent r = chipStep(QStringLiteral("%1-r%2").arg(prefix).arg(i));
        r.type = QStringLiteral("input.receipt");
        // A receipt has no content of its own, so the text the chip shows for it, "Input
        // received", has to come from the chip.
        r.content.reset();
        group.receipts.append(r);
    }
    group.isTrailing = trailing;
    return group;
}

// Each object here is handed a plain pointer to the one before it: the preferences to the
// settings, the states to the preferences, the gate to the clock. The members are declared in that
// order so that they are destroyed in reverse, users first; keep the order when adding one.
class ActivityChip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with null states.
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
        preferences = std::make_unique<Preferences>(settings.get());
        states = std::make_unique<ChatActivityChipStates>(preferences.get());
    }
    std::unique_ptr<ChatActivityGroupChip> chip(const ChatActivityGroup& group, int width = 480)
    {
        // The chip borrows the states, clock and gate of the fixture, so it must be gone before
        // the fixture is; a local in the test body is.
        auto c = std::make_unique<ChatActivityGroupChip>(states.get(), &clock, &gate);
        c->setGroup(group);
        // No layout manages the chip, so its height has to be set by hand from the width before
        // its rectangles can be clicked.
        c->resize(width, c->heightForWidth(width));
        return c;
    }
    // Resizes before the click, since the states may have changed the chip's height since the last
    // one, and again after it, since the click may open or close something. An empty rectangle
    // fails the test and sends no click, but the assertion returns from this helper alone and the
    // test body goes on.
    void click(ChatActivityGroupChip& c, const QRect& r)
    {
        ASSERT_FALSE(r.isEmpty());
        c.resize(c.width(), c.heightForWidth(c.width()));
        QTest::mouseClick(&c, Qt::LeftButton, {}, r.center());
        c.resize(c.width(), c.heightForWidth(c.width()));
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<ChatActivityChipStates> states;
    ManualClock clock;
    // The gate takes the clock's address, so the clock must stay declared above it.
    WorkingAnimationGate gate{&clock};
};

// Eleven is the smallest count that goes past the limit of ten: g-1 is held back and g-2 to g-11
// show until "Show all 11" is clicked.
TEST_F(ActivityChip, ElevenStepsShowTheLastTenUntilShowAll)
{
    auto c = chip(chipGroup("g", 11, false, 1));
    EXPECT_EQ(c->objectName(), "chat-activity-group-chip");
    EXPECT_FALSE(c->isExpanded());
    EXPECT_TRUE(c->shownStepIDs().isEmpty());
    EXPECT_EQ(c->accessibleDescription(), "Collapsed");
    const int collapsed = c->heightForWidth(480);
    // The spy starts after the chip is set up, so the count of one below belongs to the header
    // click alone.
    QSignalSpy resized(c.get(), &ChatActivityGroupChip::resized);

    click(*c, c->headerRect());
    EXPECT_TRUE(c->isExpanded());
    EXPECT_EQ(resized.count(), 1);
    EXPECT_GT(c->heightForWidth(480), collapsed);
    const QStringList shown = c->shownStepIDs();
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown.first(), "g-2");
    EXPECT_EQ(shown.last(), "g-11");
    EXPECT_TRUE(c->showsShowAll());
    EXPECT_EQ(c->showAllTitle(), "Show all 11");
    EXPECT_EQ(c->receiptTexts(), QStringList{"Input received"});

    click(*c, c->showAllRect());
    EXPECT_EQ(c->shownStepIDs().size(), 11);
    EXPECT_EQ(c->shownStepIDs().first(), "g-1");
    EXPECT_FALSE(c->showsShowAll());
    EXPECT_TRUE(c->showAllRect().isEmpty());

    auto ten = chip(chipGroup("t", 10, false));
    // Opens the chip through the shared states, without a click; the chip reads its expansion from
    // there. Ten steps sit exactly at the limit, so nothing is held back and no "Show all" is
    // offered.
    states->setUserExpanded(ten->group()->id(), true);
    EXPECT_EQ(ten->shownStepIDs().size(), 10);
    EXPECT_FALSE(ten->showsShowAll());
}

TEST_F(ActivityChip, TheSettingStartsChipsExpandedAndATappedChipKeepsItsChoice)
{
    states->setShowToolSteps(true);
    EXPECT_TRUE(settings->value("chat.showToolSteps").toBool());
    auto tapped = chip(chipGroup("a", 3, false));
    auto untouched = chip(chipGroup("b", 3, false));
    EXPECT_TRUE(tapped->isExpanded());
    EXPECT_TRUE(untouched->isExpanded());
    click(*tapped, tapped->headerRect());
    EXPECT_FALSE(tapped->isExpanded());
    // Switching the setting off and on again is what tells the two chips apart: while it is off
    // both are closed, and once it is on just the untouched one follows it.
    states->setShowToolSteps(false);
    EXPECT_FALSE(untouched->isExpanded());
    states->setShowToolSteps(true);
    EXPECT_FALSE(tapped->isExpanded()); // its own choice holds
    EXPECT_TRUE(untouched->isExpanded());

    // A new set of states reads the stored setting.
    ChatActivityChipStates again(preferences.get());
    EXPECT_TRUE(again.showToolSteps());
}

// Whether the agent works is one flag in the shared states, and whether a group is trailing
// belongs to the group. A chip pulses when both hold, so the two chips here differ although they
// read the same states.
TEST_F(ActivityChip, OnlyTheTrailingChipPulsesWhileTheAgentWorks)
{
    auto earlier = chip(chipGroup("e", 4, false));
    auto trailing = chip(chipGroup("t", 4, true));
    EXPECT_FALSE(trailing->isPulsing());
    states->setWorking(true);
    EXPECT_TRUE(trailing->isLive());
    EXPECT_TRUE(trailing->isPulsing());
    EXPECT_TRUE(trailing->headerText().startsWith("Working")) << trailing->headerText().toStdString();
    EXPECT_EQ(trailing->accessibleName(), trailing->headerText());
    EXPECT_FALSE(earlier->isLive());
    EXPECT_FALSE(earlier->isPulsing());
    EXPECT_FALSE(earlier->headerText().startsWith("Working"));
    // A newer row after the group (not trailing any more) ends the pulse.
    trailing->setGroup(chipGroup("t", 4, false));
    EXPECT_FALSE(trailing->isPulsing());
    // The chip is reused with a fifth step added and is trailing again, with the working flag
    // still set, so the pulse comes back without a new call to setWorking.
    trailing->setGroup(chipGroup("t", 5, true));
    EXPECT_TRUE(trailing->isPulsing());
    states->setWorking(false);
    EXPECT_FALSE(trailing->isPulsing());
}

TEST_F(ActivityChip, AStepOpensInPlaceAndClosesWithItsChip)
{
    auto c = chip(chipGroup("s", 3, false));
    click(*c, c->headerRect());
    // The height of the open chip with its steps closed; the last check returns to this exact
    // number to show that no step stayed open.
    const int before = c->heightForWidth(480);
    click(*c, c->stepHeaderRect("s-2"));
    // The open step is stored under its group and its own id, and the group goes by the id of its
    // first step, s-1.
    EXPECT_TRUE(states->isStepOpen("s-1", "s-2"));
    EXPECT_GT(c->heightForWidth(480), before);
    // Collapsing the chip and opening it again shows its steps collapsed.
    click(*c, c->headerRect());
    click(*c, c->headerRect());
    EXPECT_FALSE(states->isStepOpen("s-1", "s-2"));
    EXPECT_EQ(c->heightForWidth(480), before);
}

// A click turns the chip's chevron, and a step's, over 0.15 s with an
// ease-in-out on the clock: half-way at 75 ms, barely moved at 15 ms, done at
// 150 ms; closing turns back the same way from where it stands.
TEST_F(ActivityChip, OpeningAndClosingTurnTheChevronsOver150MillisecondsEased)
{
    auto c = chip(chipGroup("e", 3, false));
    EXPECT_DOUBLE_EQ(c->chevronAngle(), 0);
    EXPECT_FALSE(c->isEasing());
    click(*c, c->headerRect());
    ASSERT_TRUE(c->isExpanded());
    const struct {
        qint64 at;
        double low, high;
    } opening[] = {{0, 0, 0}, {15, 0.1, 2}, {75, 44.9, 45.1}, {135, 88, 89.9}, {150, 90, 90}};
    qint64 now = 0;
    for (const auto& step : opening) {
        // The table holds times since the click while the clock takes differences, so the advances
        // are 0, 15, 60, 60 and 15 ms.
        clock.advance(step.at - now);
        now = step.at;
        EXPECT_GE(c->chevronAngle(), step.low) << step.at;
        EXPECT_LE(c->chevronAngle(), step.high) << step.at;
    }
    clock.advance(20);
    EXPECT_FALSE(c->isEasing()) << "the ease stops once every chevron is done";

    // A step eases on its own; closing the chip half-way turns back from 45.
    click(*c, c->stepHeaderRect("e-2"));
    EXPECT_DOUBLE_EQ(c->stepChevronAngle("e-2"), 0);
    clock.advance(75);
    EXPECT_NEAR(c->stepChevronAngle("e-2"), 45, 0.1);
    EXPECT_DOUBLE_EQ(c->stepChevronAngle("e-1"), 0) << "only the clicked step turns";
    clock.advance(75);
    EXPECT_DOUBLE_EQ(c->stepChevronAngle("e-2"), 90);

    // Closing from 90 for 75 ms reaches 45; the next click must start from there and not jump to 0
    // or 90.
    click(*c, c->headerRect());
    clock.advance(75);
    click(*c, c->headerRect());
    EXPECT_NEAR(c->chevronAngle(), 45, 0.1) << "a second click starts where the first stands";
    clock.advance(150);
    EXPECT_DOUBLE_EQ(c->chevronAngle(), 90);
}

TEST_F(ActivityChip, AThousandStepChipDrawsOnlyTheStepsInView)
{
    auto c = chip(chipGroup("k", 1000, false));
    // Both calls are needed: expanding alone would show the last ten steps, too few to tell
    // whether drawing is limited to the view.
    states->setUserExpanded(c->group()->id(), true);
    states->setShowAll(c->group()->id());
    c->resize(480, c->heightForWidth(480));
    EXPECT_GT(c->height(), 1000 * 36);
    QScrollArea area;
    area.resize(500, 400);
    // The scroll area takes ownership here, hence the release. It leaves the widget's size alone
    // by default, so the chip had to be given its full height first.
    area.setWidget(c.release());
    area.show();
    auto* shown = static_cast<ChatActivityGroupChip*>(area.widget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Clears what the first showing counted, so the numbers below come from this one repaint.
    shown->resetBuiltRows();
    shown->repaint();
    EXPECT_GT(shown->builtRows(), 0);
    // At 36 pixels a step, a view 400 high holds about 11 of them; 14 leaves room for rows cut at
    // the edges and stays far below 1000.
    EXPECT_LE(shown->builtRows(), 14);
}

TEST(ActivitySymbols, EverySymbolTheChipsIndicatorAndAttachmentChipsDrawExists)
{
    // A missing symbol draws the fallback mark instead of the one meant.
    for (const char* name : {"gearshape", "chevron.right", "wrench.and.screwdriver", "brain", "pause.circle",
                             "arrow.up.left.and.arrow.down.right", "photo", "doc", "xmark.circle.fill"})
        EXPECT_TRUE(SymbolIcon::hasSymbol(QString::fromLatin1(name))) << name;
}

class WorkingIndicatorView : public ::testing::Test {
protected:
    void SetUp() override { clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 0, 0), Qt::UTC)); }
    // Builds a reading that is observed now and expires 30 seconds later. The clock starts on a
    // whole second, so the ISO text, which carries no milliseconds, loses nothing.
    SessionChatActivity reading(SessionChatActivity::State state, const QString& label = QStringLiteral("Working"))
    {
        SessionChatActivity a;
        a.state = state;
        a.label = label;
        a.phrase = QStringLiteral("Tagging the release");
        a.source = QStringLiteral("demo");
        a.observedAt = clock.now().toString(Qt::ISODate);
        a.expiresAt = clock.now().addSecs(30).toString(Qt::ISODate);
        return a;
    }

    ManualClock clock;
    WorkingAnimationGate gate{&clock};
};

TEST_F(WorkingIndicatorView, WorkingTextAndElapsedTimeTickOnWholeSeconds)
{
    ChatActivityIndicator indicator(&clock, &gate);
    indicator.show();
    // The work began 125 seconds ago, which is 2 * 60 + 5 and reads "2m 05s".
    indicator.setReading(reading(SessionChatActivity::State::working), clock.now(), "Codex", clock.now().addSecs(-125));
    ASSERT_TRUE(indicator.line());
    EXPECT_EQ(indicator.textLabel()->text(), "Codex is working\u2026");
    EXPECT_EQ(indicator.phraseLabel()->text(), "Tagging the release");
    EXPECT_EQ(indicator.elapsedLabel()->text(), "2m 05s");
    EXPECT_EQ(indicator.accessibleName(), "Codex is working\u2026. Tagging the release");
    EXPECT_TRUE(indicator.isTicking());
    EXPECT_EQ(indicator.tickMs(), 1000);
    clock.advance(999); // not yet a whole second
    EXPECT_EQ(indicator.elapsedLabel()->text(), "2m 05s");
    clock.advance(1);
    EXPECT_TRUE(test::waitUntil([&] { return indicator.elapsedLabel()->text() == "2m 06s"; }))
        << indicator.elapsedLabel()->text().toStdString();
    // While the owner types the time stands still, then catches up.
    gate.noteKeystroke();
    EXPECT_FALSE(indicator.isTicking());
    clock.advance(300);
    gate.endTyping();
    EXPECT_TRUE(indicator.isTicking());
    // Ten seconds after the reading it is stale: the indicator empties.
    clock.advance(10'000);
    // By now 999 + 1 + 300 + 10'000 ms have passed since the reading, 11.3 seconds in all. That is
    // past the ten-second limit and well before the reading's own expiry at 30, so staleness is
    // what empties the line.
    EXPECT_TRUE(test::waitUntil([&] { return !indicator.line(); }));
    EXPECT_TRUE(indicator.isHidden());
    EXPECT_FALSE(indicator.isTicking());
    // With no line to draw, the tick interval drops back from one second to ten.
    EXPECT_EQ(indicator.tickMs(), 10'000);
}

TEST_F(WorkingIndicatorView, ReadingsAndSurfaceFlags)
{
    ChatActivityIndicator indicator(&clock, &gate);
    indicator.show();
    // Without an agent name the text has no subject, and under a minute the elapsed time leaves
    // out the minutes.
    indicator.setReading(reading(SessionChatActivity::State::working), clock.now(), QString(), clock.now().addSecs(-45));
    EXPECT_EQ(indicator.textLabel()->text(), "Working\u2026");
    EXPECT_EQ(indicator.elapsedLabel()->text(), "45s");
    // The waiting state has its own wording and does not show the label it was given, while the
    // helpers state below shows its label as it stands. With no start time the elapsed label is
    // hidden.
    indicator.setReading(reading(SessionChatActivity::State::waiting, "Waiting for input"), clock.now(), "Codex", std::nullopt);
    EXPECT_EQ(indicator.textLabel()->text(), "Waiting for you");
    EXPECT_TRUE(indicator.elapsedLabel()->isHidden());
    indicator.setReading(reading(SessionChatActivity::State::waiting_on_helpers, "Waiting on 2 helpers"), clock.now(),
                         "Codex", std::nullopt);
    EXPECT_EQ(indicator.textLabel()->text(), "Waiting on 2 helpers");
    QSignalSpy helpers(&indicator, &ChatActivityIndicator::helpersRequested);
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, indicator.rect().center());
    EXPECT_EQ(helpers.count(), 1);
    indicator.setReading(reading(SessionChatActivity::State::idle, "Ready"), clock.now(), "Codex", std::nullopt);
    EXPECT_FALSE(indicator.line());
    // The idle reading removed the line, so a working one has to bring it back before the surface
    // flags can be seen to hide it.
    indicator.setReading(reading(SessionChatActivity::State::working), clock.now(), "Codex", std::nullopt);
    ASSERT_TRUE(indicator.line());
    // A hidden tab, transcript or surface removes the line; showing them brings it back.
    indicator.setSurfaceFlags(false, true, true);
    EXPECT_FALSE(indicator.line());
    EXPECT_FALSE(indicator.isTicking());
    indicator.setSurfaceFlags(true, true, true);
    EXPECT_TRUE(indicator.line());
    EXPECT_TRUE(indicator.isTicking());
}

} // namespace
