// The chat dock's working pulse in the main window against homesim: while the
// demo agent works, the dock, its chip rows and every other pulse surface of
// the conversation show one colour at one moment, the colour holds while the
// owner types in the composer and comes back after, and it fades to clear
// when the work stops. Writes docs/screens/ask-cards-dock-pulse.png (the ask
// cards over a dock mid-cycle) when TOLVANE_SCREENS_DIR is set.
#include "TolvaneKit/components/WorkingFrameTicker.h"
#include "TolvaneKit/components/WorkingPulseSurface.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/animation/BackgroundPulseController.h"
#include "TolvaneKit/models/animation/WorkingSchedule.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/animation/WorkingPulseCoordinator.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/askcards/AskCardStack.h"
#include "TolvaneKit/views/chat/ChatDockPulseBackings.h"
#include "TolvaneKit/views/interaction/SessionInteractionView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <cmath>

namespace tolvane {
namespace {

// Builds the activity reply for the one session the test opens. The reading is stamped with the
// present and expires 3600 seconds later, far beyond the seconds by which the test moves its
// clock. A state other than "working" gets the label "Ready".
QJsonObject dockPulseActivity(const QString& state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QJsonObject{{"ok", true},
                       {"machine", "server"},
                       {"cli", "gemini"},
                       {"id", "s-cert-renew"},
                       {"activity", QJsonObject{{"state", state},
                                                {"label", state == "working" ? "Working" : "Ready"},
                                                {"phrase", "Renewing the certificates"},
                                                {"source", "demo"},
                                                {"observedAt", now.toString(Qt::ISODate)},
                                                {"expiresAt", now.addSecs(3600).toString(Qt::ISODate)}}}};
}

// Opens the main window on one demo conversation whose store runs on the fixture's clock, so the
// test decides when time passes.
class AskCardsDockPulse : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        Preferences().remove(MainWindowContent::railHiddenKey);
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        // Set before a chat is opened, because the conversation has to be built with this clock.
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // The window goes before the conversations it shows. The factory is emptied afterwards
        // because its services point at the fixture's clock.
        window.reset();
        Preferences().remove(MainWindowContent::railHiddenKey);
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }
    void scriptActivity(const QString& state)
    {
        server().script("GET", QStringLiteral("/api/home/chat/activity"), homesim::SimResponse::json(dockPulseActivity(state)), -1);
    }
    // Returns null when the window does not become active or the view is not found, so callers
    // must check. The view belongs to the window and goes away with it.
    MacSessionConversationView* openChat()
    {
        // The activity reading is stamped with real time, so the clock starts from the same
        // moment.
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Key presses and focus later in the test need an active window.
        if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
        const SessionAccessTarget target{MachineID("server"), CLIKind("gemini"), "s-cert-renew", "Renew the TLS certificates"};
        const SelectedTerminal tab = SelectedTerminal::conversation(target);
        window->content()->state().setSelected(tab);
        return window->content()->detail()->surface(tab)->findChild<MacSessionConversationView*>();
    }
    /// Every pulse surface of the conversation that is on screen.
    static QList<WorkingPulseSurface*> shownSurfaces(QWidget* view)
    {
        QList<WorkingPulseSurface*> shown;
        // isVisible() is false for a widget inside a hidden parent too, so surfaces on hidden
        // pages are left out.
        for (WorkingPulseSurface* s : view->findChildren<WorkingPulseSurface*>())
            if (s->isVisible()) shown.append(s);
        return shown;
    }
    /// Moves the clock on to `offset` seconds into the 9-second cycle.
    void advanceToCycleOffset(double offset)
    {
        // The clock moves forward only. For a target of 5.2, a clock at 3.1 in the cycle waits 2.1
        // s; one at 7.0 gives -1.8, and adding 9 makes it 7.2 s, into the next cycle.
        const double now = WorkingClock::referenceSeconds(clock.now());
        double wait = offset - WorkingLayers::wallOffset(now, 9);
        if (wait < 0) wait += 9;
        // Rounded up to whole milliseconds, so the clock does not stop short of the target.
        clock.advance(qint64(std::ceil(wait * 1000)));
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(AskCardsDockPulse, TheDockPulsesWithEverySurfaceHoldsWhileTheOwnerTypesAndFadesWhenWorkStops)
{
    scriptActivity(QStringLiteral("working"));
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    WorkingPulseCoordinator* pulse = view->pulse();
    ASSERT_TRUE(pulse);
    // Moves the clock half a second per check, so that work timed by it comes due while the wait
    // lets the replies arrive.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(500);
        return pulse->currentState().rawIsWorking;
    })) << "the demo agent's working reading reaches the conversation";
    WorkingPulseSurface* dock = view->dock()->pulseBackings()->dockSurface();
    // Sharing one coordinator is what lets the dock and its chips agree on a colour.
    EXPECT_EQ(dock->coordinator(), pulse);
    for (WorkingPulseSurface* chip : view->dock()->pulseBackings()->chipSurfaces()) EXPECT_EQ(chip->coordinator(), pulse);
    EXPECT_TRUE(pulse->currentState().animated());

    // Past the intro, mid-cycle (amber going to teal): every surface shows one colour.
    clock.advance(5000);
    advanceToCycleOffset(5.2);
    ASSERT_TRUE(dock->effectivePhase());
    // A copy, so that the surfaces are compared with one fixed value.
    const WorkingPulsePhase shown = *dock->effectivePhase();
    // A tint close to clear would make the comparison below say little.
    EXPECT_GT(shown.opacity, 0.05);
    const QList<WorkingPulseSurface*> surfaces = shownSurfaces(view);
    // Without this check the loop would pass with nothing on screen.
    ASSERT_FALSE(surfaces.isEmpty());
    for (WorkingPulseSurface* s : surfaces) {
        ASSERT_TRUE(s->effectivePhase()) << s->objectName().toStdString();
        EXPECT_EQ(*s->effectivePhase(), shown) << s->objectName().toStdString();
    }
    EXPECT_TRUE(dock->isTicking());
    EXPECT_TRUE(WorkingFrameTicker::of(&context->animationGate())->isRunning());

    // The interaction view can be missing, and the cards arrive later than the dock, hence the
    // null check and the wait.
    AskCardStack* stack = view->dock()->interactionView() ? view->dock()->interactionView()->askCards() : nullptr;
    ASSERT_TRUE(stack);
    ASSERT_TRUE(test::waitUntil([&] { return !stack->cardViews().isEmpty(); }));
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        // Paints at once, so the picture shows the phase of the current clock.
        view->repaint();
        EXPECT_TRUE(view->grab().save(screens + QStringLiteral("/ask-cards-dock-pulse.png")));
    }

    // The owner types: the colour holds, and no frame is taken for it.
    MacComposerCard* composer = view->composer();
    ASSERT_TRUE(composer);
    composer->textView()->setFocus();
    QTest::keyClicks(composer->textView(), "a");
    ASSERT_TRUE(context->animationGate().isTyping());
    ASSERT_TRUE(dock->effectivePhase());
    // Taken after the first key, as that is the moment from which the colour is held.
    const WorkingPulsePhase held = *dock->effectivePhase();
    for (int i = 0; i < 4; ++i) {
        // Four steps of 300 ms make 1.2 s, enough for a running pulse to move on, while the keys
        // stay closer together than the 0.4 s that ends typing.
        clock.advanceWallOnly(300);
        QTest::keyClicks(composer->textView(), "b");
        ASSERT_TRUE(dock->effectivePhase());
        EXPECT_EQ(*dock->effectivePhase(), held) << "the colour holds while the owner types";
    }
    EXPECT_FALSE(dock->isTicking());
    // Typing ends 0.4 s after the last key: the pulse moves again.
    clock.advance(450);
    // 450 ms is just past the 0.4 s limit.
    ASSERT_FALSE(context->animationGate().isTyping());
    EXPECT_TRUE(dock->isTicking());

    // The work stops: the tint fades to clear.
    server().clearScripts();
    // The working script was cleared first, so the next reading is the idle one.
    scriptActivity(QStringLiteral("idle"));
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(500);
        return !pulse->currentState().rawIsWorking;
    }));
    // The working state ends before the colour does; these 800 ms let the fade run out.
    clock.advance(800);
    // Clear means no phase at all, not a phase with zero opacity, so callers must check before
    // reading it.
    EXPECT_FALSE(dock->effectivePhase()) << "clear once the fade is over";
    EXPECT_FALSE(dock->isTicking());
}

} // namespace
} // namespace tolvane
