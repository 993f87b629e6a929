#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/telemetry/TerminalEchoProbe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tolvane;

namespace {

class InteractionLocationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock clock;
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("device"), &clock};

    QList<InteractionEvent> echoes() const
    {
        QList<InteractionEvent> out;
        for (const auto& e : recorder.recent())
            if (e.kind == InteractionKind::termEcho) out << e;
        return out;
    }
};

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
    EXPECT_TRUE(recorder.ownsLocation("terminal", QString(45, QLatin1Char('m')), "claude", longID));
    EXPECT_FALSE(recorder.ownsLocation("chat", QString(45, QLatin1Char('m')), "claude", longID));
    EXPECT_FALSE(recorder.ownsLocation("terminal", "m", "claude", longID));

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
    clock.advance(TerminalEchoProbe::timeoutMs);
    QCoreApplication::processEvents();
    ASSERT_EQ(echoes().size(), 3);
    EXPECT_EQ(echoes()[2].outcome, InteractionOutcome::noStateChange);
    EXPECT_EQ(echoes()[2].detail.value().value("state"), InteractionDetailValue("no_output"));
    probe.receivedOutput(); // late output records nothing more
    EXPECT_EQ(echoes().size(), 3);

    probe.sentEnter();
    probe.cancel();
    clock.advance(TerminalEchoProbe::timeoutMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(echoes().size(), 3);
    EXPECT_EQ(probe.pendingCount(), 0);
}

} // namespace
