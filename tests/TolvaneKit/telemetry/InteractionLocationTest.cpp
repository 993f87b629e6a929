/*
 * Checks how the recorder keeps track of where the user is, and how the echo probe turns Enter
 * presses in a terminal into timed events. Calls that set the screen, session, sheets, composer or
 * focus change the recorder's state signature, and the tests read it back together with the screen
 * underneath. Pushing a screen returns a value that the caller hands back when popping it. The
 * probe and the recorder share one manual clock, so durations and timeouts follow from explicit
 * advances.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/telemetry/TerminalEchoProbe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tolvane;

namespace {

// The members build on one another from top to bottom: the settings need the directory, the
// preferences the settings, and the recorder both the preferences and the clock. Keep this order.
class InteractionLocationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock clock;
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("device"), &clock};

    // Keeps the order of recent(), oldest first, so echoes()[2] is the third echo recorded. Each
    // call builds a new list, so it reflects events added since the last call.
    QList<InteractionEvent> echoes() const
    {
        QList<InteractionEvent> out;
        for (const auto& e : recorder.recent())
            if (e.kind == InteractionKind::termEcho) out << e;
        return out;
    }
};

// While "settings" is showing, the stream's screen changes just the one underneath. Over
// "sessions" it replaces the visible screen, cut from 70 characters to 60.
TEST_F(InteractionLocationTest, BackgroundStreamScreenStaysUnderSettings)
{
    recorder.setScreen(QStringLiteral("settings"));
    recorder.setBackgroundStreamScreen(QStringLiteral("chat"));
    EXPECT_EQ(recorder.signature().screen, "settings");
    EXPECT_EQ(recorder.underlyingScreen(), "chat");

    recorder.setScreen(QStringLiteral("sessions"));
    recorder.setBackgroundStreamScreen(QString(70, QLatin1Char('c')));
    EXPECT_EQ(recorder.signature().screen, QString(60, QLatin1Char('c')));
}

TEST_F(InteractionLocationTest, OwnsLocationComparesTheCutSessionAndExactScreen)
{
    EXPECT_FALSE(recorder.ownsLocation("other", "m", "c", "i")); // no session
    const QString longID(90, QLatin1Char('i'));
    recorder.setScreen(QStringLiteral("terminal"));
    recorder.setActiveSession(QString(50, QLatin1Char('m')), QStringLiteral("claude"), longID);
    EXPECT_EQ(recorder.signature().activeSession, longID.left(80));
    // A machine name set with 50 letters matches one of 45, because both are cut to the same
    // length before they are compared. The lone "m" below is shorter than the cut and does not
    // match.
    EXPECT_TRUE(recorder.ownsLocation("terminal", QString(45, QLatin1Char('m')), "claude", longID));
    EXPECT_FALSE(recorder.ownsLocation("chat", QString(45, QLatin1Char('m')), "claude", longID));
    EXPECT_FALSE(recorder.ownsLocation("terminal", "m", "claude", longID));

    // Dirties three fields so that the reset can be seen: composer length and terminal socket go
    // back to their defaults, while the two open requests stay counted.
    recorder.updateSignature([](StateSignature& s) {
        s.composerLength = 4;
        s.terminalSocketOpen = true;
        s.requestsInFlight = 2;
    });
    recorder.resetLocation(QStringLiteral("settings"));
    EXPECT_EQ(recorder.signature().screen, "settings");
    EXPECT_EQ(recorder.underlyingScreen(), "other");
    EXPECT_FALSE(recorder.activeSession());
    EXPECT_FALSE(recorder.signature().activeSession);
    EXPECT_EQ(recorder.signature().composerLength, 0);
    EXPECT_FALSE(recorder.signature().terminalSocketOpen);
    EXPECT_EQ(recorder.signature().requestsInFlight, 2);
}

TEST_F(InteractionLocationTest, EchoProbeTimesEveryEnterUntilOutputOrTimeout)
{
    TerminalEchoProbe probe(&recorder, &clock);
    probe.receivedOutput(); // nothing pending: nothing recorded
    // Enter at 0 ms and at 50 ms, output at 120 ms: one output answers both presses, with
    // durations of 120 and 70. They are sorted before the comparison, so the order of the two
    // events does not matter.
    probe.sentEnter();
    clock.advance(50);
    probe.sentEnter();
    clock.advance(70);
    probe.receivedOutput();
    ASSERT_EQ(echoes().size(), 2);
    QList<qint64> durations;
    for (const auto& e : echoes()) {
        EXPECT_EQ(e.outcome, InteractionOutcome::responded);
        EXPECT_EQ(e.detail.value().value("state"), InteractionDetailValue("output"));
        durations << e.detail.value().value("durationMs").toJson().toInteger();
    }
    std::sort(durations.begin(), durations.end());
    EXPECT_EQ(durations, (QList<qint64>{70, 120}));

    probe.sentEnter();
    // Moving the clock only makes the timeout due; the event loop has to run before its event is
    // recorded.
    clock.advance(TerminalEchoProbe::timeoutMs);
    QCoreApplication::processEvents();
    ASSERT_EQ(echoes().size(), 3);
    EXPECT_EQ(echoes()[2].outcome, InteractionOutcome::noStateChange);
    EXPECT_EQ(echoes()[2].detail.value().value("state"), InteractionDetailValue("no_output"));
    probe.receivedOutput(); // late output records nothing more
    EXPECT_EQ(echoes().size(), 3);

    probe.sentEnter();
    // Cancelling forgets the press without recording anything, so passing the timeout afterwards
    // adds no fourth echo.
    probe.cancel();
    clock.advance(TerminalEchoProbe::timeoutMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(echoes().size(), 3);
    EXPECT_EQ(probe.pendingCount(), 0);
}

} // namespace

namespace {

TEST_F(InteractionLocationTest, SettingsPushedOverAScreenGivesItBackWhenPopped)
{
    // `before` prepares a recorder and `pushed` is then put on top. `expectedReturn` is what a
    // caller would later give to popScreen.
    struct Step {
        const char* name;
        std::function<void(InteractionRecorder&)> before;
        QString pushed;
        QString expectedReturn;
        QString expectedUnder;
    };
    // Pushing "settings" over itself returns "chat", the screen below it; returning "settings"
    // would leave the caller on that screen after the pop.
    const QList<Step> steps{
        {"over chat", [](InteractionRecorder& r) { r.setScreen("chat"); }, "settings", "chat", "chat"},
        {"over a terminal, without the settings rule", [](InteractionRecorder& r) { r.setScreen("terminal"); }, "chat", "terminal",
         "terminal"},
        {"settings again", [](InteractionRecorder& r) { r.setScreen("chat"); r.pushScreen("settings"); }, "settings", "chat", "chat"},
        {"the same screen, a session active",
         [](InteractionRecorder& r) {
             r.setActiveSession("m", "claude", "s1");
             r.setScreen("chat");
         },
         "chat", "chat", "chat"},
    };
    for (const Step& step : steps) {
        // A new recorder for each step, so no screen or session carries over from the step before.
        InteractionRecorder r(&prefs, std::nullopt, QStringLiteral("device"), &clock);
        step.before(r);
        EXPECT_EQ(r.pushScreen(step.pushed), step.expectedReturn) << step.name;
        EXPECT_EQ(r.signature().screen, step.pushed) << step.name;
        EXPECT_EQ(r.underlyingScreen(), step.expectedUnder) << step.name;
    }

    // The same screen pushed with no session: "other".
    InteractionRecorder plain(&prefs, std::nullopt, QStringLiteral("device"), &clock);
    plain.setScreen("chat");
    EXPECT_EQ(plain.pushScreen("chat"), "other");

    // Popping restores, unless another screen took over meanwhile.
    recorder.setScreen("chat");
    const QString back = recorder.pushScreen("settings");
    recorder.popScreen("settings", back);
    EXPECT_EQ(recorder.signature().screen, "chat");
    const QString again = recorder.pushScreen("settings");
    recorder.setScreen("terminal");
    recorder.popScreen("settings", again);
    EXPECT_EQ(recorder.signature().screen, "terminal");
    // Restoring "settings" itself falls back to the screen underneath.
    recorder.pushScreen("settings");
    recorder.popScreen("settings", "settings");
    EXPECT_EQ(recorder.signature().screen, "terminal");
}

// The outcome compares the present signature with an earlier one. After the changes it is
// responded; once all three are set back it is noStateChange, although the state was touched in
// between.
TEST_F(InteractionLocationTest, SheetsComposerAndFocusChangeTheSignature)
{
    const StateSignature start = recorder.signature();
    // Each sheet name is cut to 60 characters on its own; order and duplicates are kept.
    recorder.setPresentedSheets({"sheet", QString(70, 's'), "sheet"});
    EXPECT_EQ(recorder.signature().presentedSheets, (QStringList{"sheet", QString(60, 's'), "sheet"}));
    recorder.setComposerLength(-5);
    EXPECT_EQ(recorder.signature().composerLength, 0);
    recorder.setComposerLength(12);
    EXPECT_EQ(recorder.signature().composerLength, 12);
    recorder.setFirstResponder(true);
    EXPECT_TRUE(recorder.signature().firstResponder);
    EXPECT_EQ(recorder.signature().outcome(start), InteractionOutcome::responded);
    recorder.setPresentedSheets({});
    recorder.setComposerLength(0);
    recorder.setFirstResponder(false);
    EXPECT_EQ(recorder.signature().outcome(start), InteractionOutcome::noStateChange);
}

} // namespace
