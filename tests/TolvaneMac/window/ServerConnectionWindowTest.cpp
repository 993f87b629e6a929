// The main window while the home server is down and when it comes back: the
// rail says the home server is offline from the first load that cannot reach
// it, keeps the sessions it showed, tries again every few seconds and clears
// the line with the first load that succeeds; the load notice's own wording
// follows the rail's rules for a restarting server.
#include "TolvaneKit/components/ProgressNotice.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/connection/ServerConnectionLine.h"
#include "TolvaneMac/connection/ServerConnectionWatch.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/RailLoadGate.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>

namespace tolvane {
namespace {

class ServerConnectionWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
    }
    void TearDown() override
    {
        window.reset();
        AppShellTest::TearDown();
    }
    FleetSidebar* open()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        return window->fleetSidebar();
    }
    /// Lets the rail's reload loop run `seconds` further, one reload at a time.
    void advance(FleetSidebar* sidebar, int seconds)
    {
        for (int done = 0; done < seconds; done += 5) {
            clock.advance(5000);
            test::waitUntil([&] { return !sidebar->store().searchLoading(); });
        }
    }
    static QString shownFailure(FleetSidebar* sidebar)
    {
        const auto* failed = std::get_if<ProgressNotice::Failed>(&sidebar->loadNotice()->currentDisplay());
        return failed && sidebar->loadNotice()->isVisible() ? failed->message : QString();
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(ServerConnectionWindow, TheRailSaysTheServerIsOfflineAndRecoversWhenItReturns)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->store().searchRows().isEmpty() && !sidebar->store().searchLoading(); }));
    const qsizetype shownRows = sidebar->store().searchRows().size();
    auto* line = window->findChild<ServerConnectionLine*>("rail-server-offline");
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isVisible());

    // Down for 20 s, across one of the rail's 30-second reloads.
    const quint16 port = server().port();
    clock.advance(15'000);
    server().close();
    advance(sidebar, 20);
    ASSERT_TRUE(line->isVisible()) << "nothing shown 20 s into the outage";
    EXPECT_EQ(line->label()->text(), QStringLiteral("Home server is offline"));
    EXPECT_EQ(line->accessibleName(), QStringLiteral("Home server is offline"));
    EXPECT_EQ(sidebar->store().searchRows().size(), shownRows) << "the rows stay while the server is away";
    // The load notice holds a restarting server's failure back for its first minute.
    EXPECT_TRUE(shownFailure(sidebar).isEmpty()) << shownFailure(sidebar).toStdString();
    const qsizetype before = server().requestsTo(QStringLiteral("/api/home/session-search")).size();

    // Back: a retry within seconds, not at the next 30-second reload, clears the line.
    ASSERT_TRUE(server().listen(QHostAddress::LocalHost, port));
    advance(sidebar, int(ServerConnectionWatch::retryMs / 1000));
    ASSERT_TRUE(test::waitUntil([&] { return !line->isVisible(); }));
    EXPECT_GT(server().requestsTo(QStringLiteral("/api/home/session-search")).size(), before);
    EXPECT_FALSE(sidebar->searchGate().notice());
    EXPECT_EQ(sidebar->store().searchRows().size(), shownRows);

    // Down past the minute: the load notice words it too, and Retry on the line loads at once.
    server().close();
    advance(sidebar, 100);
    ASSERT_TRUE(line->isVisible());
    EXPECT_FALSE(shownFailure(sidebar).isEmpty());
    ASSERT_TRUE(server().listen(QHostAddress::LocalHost, port));
    line->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !line->isVisible() && shownFailure(sidebar).isEmpty(); }))
        << line->isVisible() << " " << shownFailure(sidebar).toStdString() << " loading " << sidebar->store().searchLoading();
}

} // namespace
} // namespace tolvane
