// The demo profile's start against the stand-in server: it signs in before
// the window is made, so the window opens on the rail without ever making
// the sign-in screen; a refused password opens the sign-in screen; a sign-in
// slower than the wait opens the sign-in screen too, and its late success
// then swaps it for the rail.
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneMac/app/DemoProfile.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/signin/MacAccountSignedOutView.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

constexpr qint64 kDemoStartWaitMs = 1500;

struct DemoStartCase {
    const char* name;
    const char* password;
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
        // As a demo run starts after one that signed in: the flag left clear,
        // the cookie gone with the last run.
        Preferences().setValue(QString::fromLatin1(FleetAPI::signedOutKey), false);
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
    DemoProfile::signInBeforeWindow(
        demo(QString::fromLatin1(c.password)), &owner, clock, kDemoStartWaitMs,
        [&] {
            ++readies;
            flaggedSignedOut = Preferences().boolean(QString::fromLatin1(FleetAPI::signedOutKey), false);
            makeApp();
            window = std::make_unique<MainWindow>(*app);
            openedSignedIn = window->fleetSidebar() != nullptr;
            madeSignInScreen = window->findChild<MacAccountSignedOutView*>() != nullptr;
            window->show();
        },
        [&] {
            ++late;
            if (app) app->setStoredSignedOut(false);
        });
    EXPECT_EQ(readies, 0) << "nothing is made before the sign-in or the wait ends";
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
                         ::testing::Values(DemoStartCase{"SignedIn", test::kShellDemoPassword, false, true, 0},
                                           DemoStartCase{"RefusedPassword", "not-the-password", false, false, 0},
                                           DemoStartCase{"SlowerThanTheWait", test::kShellDemoPassword, true, false, 1}),
                         [](const ::testing::TestParamInfo<DemoStartCase>& info) { return std::string(info.param.name); });

} // namespace
