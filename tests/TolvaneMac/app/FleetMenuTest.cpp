// The Fleet menu and the update items of the first menu, the fleet flags'
// change-only writes, and the settings prefetch on the manual clock.
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MacSettingsStatusPrefetch.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

TEST(FleetOps, EqualWritesSignalNothing)
{
    FleetOps ops;
    QSignalSpy changed(&ops, &FleetOps::changed);
    ops.setShowAssign(true);
    ops.setShowAssign(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<FleetOps::Flag>(), FleetOps::Flag::assign);
    ops.setShowUpdate(false);
    EXPECT_EQ(changed.count(), 1);
    ops.setShowAssign(false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(ops.showAssign() || ops.showUpdate() || ops.showSupervisor() || ops.showNewSession() || ops.showMachineDisplay());
}

class FleetMenuTest : public test::AppShellTest {};

TEST_F(FleetMenuTest, FleetItemsSetTheirFlagsInOrder)
{
    MainWindow window(makeApp());
    QList<QMenu*> menus;
    for (QAction* action : window.menuBar()->actions()) menus.append(action->menu());
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[1]->title(), "Fleet");
    EXPECT_EQ(menus[2]->title(), "View"); // the sidebar toggle
    QStringList titles;
    for (QAction* action : menus[1]->actions()) {
        EXPECT_FALSE(action->isSeparator());
        EXPECT_TRUE(action->shortcut().isEmpty());
        titles.append(action->text().replace("&&", "&"));
        // What the menu shows: no letter is taken for a mnemonic.
        EXPECT_EQ(action->iconText(), titles.last());
    }
    EXPECT_EQ(titles, (QStringList{"New session…", "Machine icons & names…", "Update CLIs…", "Assign a task…", "Fleet Supervisor…"}));
    QSignalSpy changed(&app->ops(), &FleetOps::changed);
    const FleetOps::Flag flags[] = {FleetOps::Flag::newSession, FleetOps::Flag::machineDisplay, FleetOps::Flag::update,
                                    FleetOps::Flag::assign, FleetOps::Flag::supervisor};
    for (int i = 0; i < 5; ++i) {
        menus[1]->actions()[i]->trigger();
        EXPECT_TRUE(app->ops().flag(flags[i])) << titles[i].toStdString();
        menus[1]->actions()[i]->trigger(); // already set: nothing more
    }
    EXPECT_EQ(changed.count(), 5);
    // The first menu holds About and the update items, and no settings item.
    QStringList first;
    for (QAction* action : menus[0]->actions())
        if (action->isVisible()) first.append(action->text().replace("&&", "&"));
    EXPECT_EQ(first, (QStringList{"About Tolvane Desktop", "Settings…", "Check for Updates…"}));
    // The settings window's supervisor button asks for the supervisor too.
    app->ops().setShowSupervisor(false);
    window.openSettings();
    ASSERT_TRUE(test::openSettingsTab(window.settingsWindow(), "workspace", "fleet-supervisor"));
    window.settingsWindow()->findChild<QPushButton*>("settings-fleet-supervisor")->click();
    EXPECT_TRUE(app->ops().showSupervisor());
}

TEST_F(FleetMenuTest, UpdateItemsFollowTheUpdateStore)
{
    if (!context) makeContext();
    TolvaneMacApp::Options options = recordingOptions();
    auto fails = std::make_shared<bool>(false);
    ManualClock* c = &clock;
    options.updateServices.clock = c;
    options.updateServices.audit = [](QString) -> QCoro::Task<void> { co_return; };
    options.updateServices.fetchRelease = [c, fails]() -> QCoro::Task<DesktopRelease> {
        co_await c->sleepFor(1000, CancellationToken::none());
        if (*fails) throw std::runtime_error("offline");
        DesktopRelease none;
        none.ok = true;
        none.platform = QStringLiteral("mac");
        co_return none;
    };
    app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
    MainWindow window(*app);
    QAction* check = window.checkForUpdatesAction();
    EXPECT_FALSE(window.restartAction()->isVisible());
    check->trigger();
    EXPECT_TRUE(app->desktopUpdate().checking());
    EXPECT_EQ(check->text(), "Checking for Updates…");
    EXPECT_FALSE(check->isEnabled());
    check->trigger(); // disabled: no second check
    clock.advance(1000);
    EXPECT_FALSE(app->desktopUpdate().checking());
    EXPECT_EQ(check->text(), "Check for Updates…");
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(app->desktopUpdate().checkCount(), 1);
    // No release is offered: the restart item stays away.
    EXPECT_FALSE(window.restartAction()->isVisible());
    EXPECT_EQ(app->desktopUpdate().checkResult(), QString("Tolvane Desktop is up to date."));
    // A failed check shows no restart either and leaves the check item usable.
    *fails = true;
    check->trigger();
    clock.advance(1000);
    EXPECT_FALSE(window.restartAction()->isVisible());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(app->desktopUpdate().error(), QString("Could not check for a desktop update — offline"));
}

TEST(MacSettingsStatusPrefetch, WaitsForTheRegistryInOneSecondStepsAndStopsOnSignOut)
{
    ManualClock clock;
    int starts = 0, stops = 0;
    QStringList adopted;
    bool loaded = false;
    MacSettingsStatusPrefetch::Prefetch prefetch{[&](APIClient) { ++starts; }, [&] { ++stops; },
                                                 [&](QString account) { adopted.append(account); }};
    MacSettingsStatusPrefetch modifier(clock, prefetch, [&] { return loaded; }, [] { return APIClient(QUrl("http://127.0.0.1:9"), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); });
    modifier.setSignedOut(false);
    EXPECT_EQ(starts, 0);
    clock.advance(3000);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(clock.pendingSleepers(), 1);
    // Signing out ends the wait without a start.
    modifier.setSignedOut(true);
    EXPECT_EQ(stops, 1);
    clock.advance(5000);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    // Signed in with the registry loaded: a start at once, no sleep.
    loaded = true;
    modifier.setSignedOut(false);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    // A loaded registry later: the next one-second test starts it.
    modifier.setSignedOut(true);
    loaded = false;
    modifier.setSignedOut(false);
    loaded = true;
    clock.advance(999);
    EXPECT_EQ(starts, 1);
    clock.advance(1);
    EXPECT_EQ(starts, 2);
    // Accounts: each new one is adopted; none leaves the binding.
    modifier.setAccount(std::nullopt);
    modifier.setAccount(QString("a"));
    modifier.setAccount(QString("a"));
    modifier.setAccount(std::nullopt);
    modifier.setAccount(QString("b"));
    EXPECT_EQ(adopted, (QStringList{"a", "b"}));
}

} // namespace
