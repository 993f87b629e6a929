// The demo profile's start against the stand-in server: it signs in before
// the window is made, so the window opens on the rail without ever making
// the sign-in screen; a refused password opens the sign-in screen; a sign-in
// slower than the wait opens the sign-in screen too, and its late success
// then swaps it for the rail. The sign-in may begin before the window's
// wait (as the app begins it before making its context) and may even have
// ended by then. Work held for the first screen waits until the rail paints
// its first rows (or, with none to paint, until the watch gives up).
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/core/StartupWork.h"
#include "TolvaneMac/app/DemoProfile.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/signin/MacAccountSignedOutView.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>

#include <memory>

using namespace tolvane;

namespace {

constexpr qint64 kDemoStartWaitMs = 1500;
/// The first-screen watch's wait for rows once the window shows (real time).
constexpr int kFirstScreenCapMs = 400;

enum class SignInBegins {
    /// With the window's wait (one call).
    withTheWait,
    /// Earlier, while the rest of the process is made.
    beforeTheWait,
    /// Earlier, and it has ended before the wait starts.
    endedBeforeTheWait,
};

struct DemoStartCase {
    const char* name;
    const char* password;
    SignInBegins begins;
    /// The wait ends before the sign-in's answer can arrive.
    bool waitEndsFirst;
    bool opensSignedIn;
    int lateSignIns;
};

class DemoStartTest : public test::AppShellTest, public ::testing::WithParamInterface<DemoStartCase> {
protected:
    void SetUp() override
    {
        test::AppShellTest::SetUp();
        StartupWork::hold();
        // As a demo run starts after one that signed in: the flag left clear,
        // the cookie gone with the last run.
        Preferences().setValue(QString::fromLatin1(FleetAPI::signedOutKey), false);
    }
    void TearDown() override
    {
        StartupWork::release();
        test::AppShellTest::TearDown();
    }
    DemoProfile::Settings demo(const QString& password) const
    {
        DemoProfile::Settings settings;
        settings.server = baseUrl().toString();
        settings.user = QStringLiteral("owner");
        settings.password = password;
        return settings;
    }
};

TEST_P(DemoStartTest, MakesTheWindowOnceTheSignInOrTheWaitEnds)
{
    const DemoStartCase c = GetParam();
    makeContext();
    QObject owner;
    int readies = 0;
    int late = 0;
    std::unique_ptr<MainWindow> window;
    bool openedSignedIn = false;
    bool madeSignInScreen = false;
    bool flaggedSignedOut = false;
    // Held work, and what the first screen showed when the watch let it go.
    int heldRuns = 0;
    QObject heldContext;
    StartupWork::afterFirstScreen(&heldContext, [&] { ++heldRuns; });
    int firstScreens = 0;
    int rowsAtFirstScreen = -1;
    qint64 firstScreenAfterMs = -1;
    QElapsedTimer sinceShown;
    const auto ready = [&] {
        ++readies;
        flaggedSignedOut = Preferences().boolean(QString::fromLatin1(FleetAPI::signedOutKey), false);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        openedSignedIn = window->fleetSidebar() != nullptr;
        madeSignInScreen = window->findChild<MacAccountSignedOutView*>() != nullptr;
        window->show();
        sinceShown.start();
        window->whenFirstRowsShown(kFirstScreenCapMs, [&] {
            ++firstScreens;
            EXPECT_EQ(heldRuns, 0) << "held work waits for the first screen";
            firstScreenAfterMs = sinceShown.elapsed();
            FleetSidebarList* list = window->fleetSidebar() ? window->fleetSidebar()->list() : nullptr;
            rowsAtFirstScreen = list ? int(list->sessions().size()) : 0;
            StartupWork::release();
        });
    };
    const auto signedInLate = [&] {
        ++late;
        if (app) app->setStoredSignedOut(false);
    };
    const DemoProfile::Settings settings = demo(QString::fromLatin1(c.password));
    if (c.begins == SignInBegins::withTheWait) {
        DemoProfile::signInBeforeWindow(settings, &owner, clock, kDemoStartWaitMs, ready, signedInLate);
    } else {
        const std::shared_ptr<DemoProfile::SignInStart> started = DemoProfile::beginSignIn(settings, &owner);
        if (c.begins == SignInBegins::endedBeforeTheWait) {
            ASSERT_TRUE(test::waitUntil([&] { return started->ended(); }));
        }
        EXPECT_EQ(readies, 0) << "beginning the sign-in makes no window";
        DemoProfile::signInBeforeWindow(started, &owner, clock, kDemoStartWaitMs, ready, signedInLate);
    }
    if (c.begins == SignInBegins::endedBeforeTheWait) {
        EXPECT_EQ(readies, 1) << "a sign-in that has ended makes the window at once";
    } else {
        EXPECT_EQ(readies, 0) << "nothing is made before the sign-in or the wait ends";
    }
    if (c.waitEndsFirst) clock.advance(kDemoStartWaitMs);
    ASSERT_TRUE(test::waitUntil([&] { return readies > 0; }));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(openedSignedIn, c.opensSignedIn);
    EXPECT_EQ(madeSignInScreen, !c.opensSignedIn) << "the sign-in screen is made only when the window opens signed out";
    EXPECT_EQ(flaggedSignedOut, !c.opensSignedIn) << "a window made without the sign-in is flagged signed out first";
    // The late sign-in (or none) arrives; the window is made once.
    if (c.lateSignIns > 0) {
        ASSERT_TRUE(test::waitUntil([&] { return late == c.lateSignIns; }));
    }
    clock.advance(kDemoStartWaitMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(late, c.lateSignIns);
    const bool signedInNow = c.opensSignedIn || c.lateSignIns > 0;
    EXPECT_EQ(app->signedOut(), !signedInNow);
    // The first screen: the rail's first painted rows, or the watch's own
    // wait when the window opened without rows.
    ASSERT_TRUE(test::waitUntil([&] { return firstScreens > 0; }));
    EXPECT_EQ(heldRuns, 1) << "held work runs once the first screen is up";
    if (c.opensSignedIn) {
        EXPECT_GT(rowsAtFirstScreen, 0) << "the first screen is the one with rows";
    } else if (!signedInNow) {
        EXPECT_EQ(rowsAtFirstScreen, 0);
        EXPECT_GE(firstScreenAfterMs, kFirstScreenCapMs - 20) << "without rows the watch waits its whole time";
    }
    if (!signedInNow) {
        EXPECT_NE(window->findChild<MacAccountSignedOutView*>(), nullptr);
        return;
    }
    // Signed in, the rail fills with the demo fleet's sessions.
    ASSERT_TRUE(test::waitUntil([&] { return window->fleetSidebar() != nullptr; }));
    FleetSidebarList* list = window->fleetSidebar()->list();
    ASSERT_TRUE(test::waitUntil([&] { return !list->sessions().isEmpty(); }));
    window.reset();
    flushDeferredDeletes();
}

INSTANTIATE_TEST_SUITE_P(Starts, DemoStartTest,
                         ::testing::Values(DemoStartCase{"SignedIn", test::kShellDemoPassword, SignInBegins::withTheWait, false, true, 0},
                                           DemoStartCase{"RefusedPassword", "not-the-password", SignInBegins::withTheWait, false, false, 0},
                                           DemoStartCase{"SlowerThanTheWait", test::kShellDemoPassword, SignInBegins::withTheWait, true, false, 1},
                                           DemoStartCase{"SignedInBegunEarly", test::kShellDemoPassword, SignInBegins::beforeTheWait, false, true, 0},
                                           DemoStartCase{"SlowerThanTheWaitBegunEarly", test::kShellDemoPassword, SignInBegins::beforeTheWait, true, false, 1},
                                           DemoStartCase{"SignedInEndedBeforeTheWait", test::kShellDemoPassword, SignInBegins::endedBeforeTheWait, false, true, 0},
                                           DemoStartCase{"RefusedEndedBeforeTheWait", "not-the-password", SignInBegins::endedBeforeTheWait, false, false, 0}),
                         [](const ::testing::TestParamInfo<DemoStartCase>& info) { return std::string(info.param.name); });

} // namespace

// Work held for the first screen, on its own: it waits while the start holds
// it, runs in the order asked once the start lets go, skips work whose
// context is gone, and runs at once outside a held start.
namespace {

class StartupWorkTest : public ::testing::Test {
protected:
    // The state is the process's: no test leaves it held for the next.
    void TearDown() override { StartupWork::release(); }
};

} // namespace

TEST_F(StartupWorkTest, OutsideAHeldStartWorkRunsAtOnce)
{
    ASSERT_FALSE(StartupWork::held());
    QObject context;
    int ran = 0;
    StartupWork::afterFirstScreen(&context, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST_F(StartupWorkTest, HeldWorkWaitsAndRunsInOrderOnceReleased)
{
    QObject context;
    QStringList ran;
    StartupWork::hold();
    EXPECT_TRUE(StartupWork::held());
    StartupWork::afterFirstScreen(&context, [&] { ran << "network"; });
    StartupWork::afterFirstScreen(&context, [&] { ran << "second"; });
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs while the start holds it";
    StartupWork::release();
    EXPECT_FALSE(StartupWork::held());
    EXPECT_EQ(ran, (QStringList{"network", "second"}));
    // A second release runs nothing again; later work runs at once.
    StartupWork::release();
    StartupWork::afterFirstScreen(&context, [&] { ran << "later"; });
    EXPECT_EQ(ran, (QStringList{"network", "second", "later"}));
}

TEST_F(StartupWorkTest, WorkWhoseContextWentAwaySkipsAndWorkAskedWhileReleasingRuns)
{
    auto gone = std::make_unique<QObject>();
    QObject kept;
    QStringList ran;
    StartupWork::hold();
    StartupWork::afterFirstScreen(gone.get(), [&] { ran << "gone"; });
    StartupWork::afterFirstScreen(&kept, [&] {
        ran << "kept";
        // Asked for while the waiting work runs: the start no longer holds.
        StartupWork::afterFirstScreen(&kept, [&] { ran << "asked while releasing"; });
    });
    StartupWork::afterFirstScreen(&kept, [&] { ran << "after"; });
    gone.reset();
    StartupWork::release();
    EXPECT_EQ(ran, (QStringList{"kept", "asked while releasing", "after"}));
}

TEST_F(StartupWorkTest, WorkWithoutAContextOrAFunctionIsRefused)
{
    int ran = 0;
    StartupWork::afterFirstScreen(nullptr, [&] { ++ran; });
    QObject context;
    StartupWork::afterFirstScreen(&context, nullptr);
    StartupWork::hold();
    StartupWork::afterFirstScreen(nullptr, [&] { ++ran; });
    StartupWork::release();
    EXPECT_EQ(ran, 0);
}

// The main window in a held start: its launch work (here the interaction
// monitor `begin` installs first) waits for the first screen, which a
// signed-in window reaches once its rail paints the demo fleet's rows; a
// window gone before that never calls back.
namespace {

class HeldStartWindowTest : public test::AppShellTest {
protected:
    void TearDown() override
    {
        StartupWork::release();
        test::AppShellTest::TearDown();
    }
};

} // namespace

TEST_F(HeldStartWindowTest, LaunchWorkBeginsOnceTheRailHasPaintedRows)
{
    storeDemoSession(false);
    StartupWork::hold();
    makeApp();
    auto window = std::make_unique<MainWindow>(*app);
    int seen = 0;
    int monitorsAtFirstScreen = -1;
    qsizetype sessionRowsAtFirstScreen = -1;
    window->whenFirstRowsShown(10000, [&] {
        ++seen;
        monitorsAtFirstScreen = record->monitorInstalls;
        sessionRowsAtFirstScreen = window->fleetSidebar() ? window->fleetSidebar()->list()->sessions().size() : 0;
        StartupWork::release();
    });
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(record->monitorInstalls, 0) << "the launch work waits while the start holds it";
    ASSERT_TRUE(test::waitUntil([&] { return seen > 0; })) << "the rail's rows never painted";
    EXPECT_EQ(monitorsAtFirstScreen, 0);
    EXPECT_EQ(record->monitorInstalls, 1) << "the launch work begins once, when the first screen is up";
    EXPECT_GT(sessionRowsAtFirstScreen, 0) << "the first screen shows session rows, not only the rail's headers";
    window.reset();
    flushDeferredDeletes();
    EXPECT_EQ(seen, 1);
}

TEST_F(HeldStartWindowTest, AWindowGoneBeforeItsFirstScreenNeverCallsBack)
{
    makeApp();
    auto window = std::make_unique<MainWindow>(*app);
    int seen = 0;
    window->whenFirstRowsShown(30, [&] { ++seen; });
    window.reset();
    flushDeferredDeletes();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(seen, 0);
}
