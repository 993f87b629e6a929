/*
 * Feeds application state changes to the refresher, with a hand-moved clock and a fake source. A
 * change to active asks the source, passing the clock's time; the source decides whether to
 * refresh, and the refreshed signal follows when one has run. The steps share one refresher and
 * source, so their order matters and the counts add up.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/machines/FleetForegroundRefresh.h"

#include "support/FakeFleetSessionSource.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

using namespace tolvane;

TEST(FleetForegroundRefresh, RefreshesOnReturnsToActiveAsTheSourceAllows)
{
    ManualClock clock;
    test::FakeFleetSessionSource source;
    FleetForegroundRefresh refresh(&source, &clock);
    QSignalSpy refreshed(&refresh, &FleetForegroundRefresh::refreshed);
    EXPECT_TRUE(source.foregroundCalls.isEmpty()) << "nothing when first made";

    refresh.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(source.foregroundCalls.isEmpty()) << "leaving does nothing";
    refresh.applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(test::waitUntil([&] { return refreshed.count() == 1; })) << "no refresh yet: one runs";
    EXPECT_EQ(source.refreshes, 1);
    EXPECT_EQ(source.foregroundCalls.last(), clock.now());

    clock.advance(5000);
    refresh.applicationStateChanged(Qt::ApplicationInactive);
    refresh.applicationStateChanged(Qt::ApplicationActive);
    // Waits for the source to be asked, so that the missing refresh is its decision and not a call
    // still under way.
    ASSERT_TRUE(test::waitUntil([&] { return source.foregroundCalls.size() == 2; }));
    EXPECT_EQ(source.refreshes, 1) << "5 s after a refresh: none";
    EXPECT_EQ(refreshed.count(), 1);

    source.foregroundRequested = true;
    refresh.applicationStateChanged(Qt::ApplicationHidden);
    refresh.applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(test::waitUntil([&] { return refreshed.count() == 2; })) << "a pending foreground request forces one";

    clock.advance(10'000);
    source.refreshingForever = true;
    refresh.applicationStateChanged(Qt::ApplicationInactive);
    refresh.applicationStateChanged(Qt::ApplicationActive);
    // The fourth call overall: the first return, the one after 5 s, the forced one and this.
    ASSERT_TRUE(test::waitUntil([&] { return source.foregroundCalls.size() == 4; }));
    EXPECT_TRUE(source.pendingSilent) << "while one runs, a silent one is only marked";
    EXPECT_EQ(refreshed.count(), 2);

    refresh.applicationStateChanged(Qt::ApplicationActive);
    // Gives a wrongly queued call the chance to run before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(source.foregroundCalls.size(), 4) << "active to active is no change";
}
