// The Settings window's frame rules: the opening frame 24 points inside the
// screen, the minimum size within 320...900 by 320...700, and the fit of a
// saved frame (only a dimension beyond the screen shrinks, at its origin).
#include "TolvaneKit/models/settings/SettingsWindowFrameHelper.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(SettingsWindowFrameHelper, FrameAndMinimumForTheWorkedScreens)
{
    struct Case {
        QRect visible;
        QRect frame;
        QSize minimum;
    };
    const QList<Case> cases{
        {QRect(0, 25, 1440, 875), QRect(24, 49, 1392, 827), QSize(900, 700)},
        {QRect(0, 0, 800, 600), QRect(24, 24, 752, 552), QSize(752, 552)},
        {QRect(0, 0, 3840, 2160), QRect(24, 24, 3792, 2112), QSize(900, 700)},
        {QRect(100, 50, 300, 300), QRect(124, 74, 252, 252), QSize(320, 320)},
        {QRect(0, 0, 40, 30), QRect(20, 15, 0, 0), QSize(320, 320)},
        {QRect(0, 0, 948, 748), QRect(24, 24, 900, 700), QSize(900, 700)},
        {QRect(-1440, -10, 1440, 900), QRect(-1416, 14, 1392, 852), QSize(900, 700)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsWindowFrameHelper::clampedFrame(c.visible), c.frame);
        EXPECT_EQ(SettingsWindowFrameHelper::minSize(c.visible), c.minimum);
    }
    EXPECT_EQ(SettingsWindowFrameHelper::minSize(std::nullopt), QSize(480, 400));
}

TEST(SettingsWindowFrameHelper, SavedFrameShrinksOnlyBeyondTheScreen)
{
    const QRect laptop(0, 25, 1440, 875);
    EXPECT_EQ(SettingsWindowFrameHelper::fittedSavedFrame(QRect(10, 30, 1600, 1000), laptop), QRect(10, 30, 1392, 827));
    EXPECT_EQ(SettingsWindowFrameHelper::fittedSavedFrame(QRect(10, 30, 1000, 800), laptop), QRect(10, 30, 1000, 800));
    EXPECT_EQ(SettingsWindowFrameHelper::fittedSavedFrame(QRect(0, 0, 700, 650), QRect(0, 0, 800, 600)), QRect(0, 0, 700, 552));
    EXPECT_TRUE(SettingsWindowFrameHelper::offEveryScreen(QRect(5000, 5000, 600, 400), {laptop}));
    EXPECT_FALSE(SettingsWindowFrameHelper::offEveryScreen(QRect(1400, 800, 600, 400), {laptop}));
}
