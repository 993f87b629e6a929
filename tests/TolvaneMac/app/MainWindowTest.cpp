#include "TolvaneMac/app/MainWindow.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>

using namespace tolvane;

TEST(MainWindow, OpensWithTitleSizeAndEmptyDetail)
{
    MainWindow window;
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tolvane Desktop · ")));
    EXPECT_EQ(window.size(), QSize(1150, 760));
    auto* empty = window.findChild<QLabel*>("no-session-selected");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No session selected");
}
