// The launch task on the manual clock: the tmux poll every 5 s, one update
// check at once and one per 21,600 s, nothing of the server's while a fixture
// flag says so, and everything stopped and emptied on sign-out.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneMac/app/AppIconCacheRefresh.h"
#include "TolvaneMac/app/LaunchTask.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

// The release fetch and the audit finish without waiting on the clock, and the release they report
// is ok but offers nothing. The tests can therefore count checks without an update ever being
// found.
DesktopUpdateStore::Services launchRigUpdateServices(ManualClock& clock)
{
    // This function runs inside the initialiser of LaunchRig::update, so the preference is on
    // before the update store is constructed. ~LaunchRig switches it off again.
    Preferences().setValue(QString::fromLatin1(DesktopUpdateStore::automaticKey), true);
    DesktopUpdateStore::Services services;
    services.clock = &clock;
    services.resultFile = QString();
    services.audit = [](QString) -> QCoro::Task<void> { co_return; };
    services.fetchRelease = []() -> QCoro::Task<DesktopRelease> {
        DesktopRelease none;
        none.ok = true;
        none.platform = QStringLiteral("mac");
        co_return none;
    };
    return services;
}

// Puts a LaunchTask, a tmux store and an update store on one manual clock and counts what the task
// sets off through its hooks. A test calls run(), advances the clock, calls settle() so that
// queued work gets done, and then reads the counters. To sign out or in, it changes signedIn and
// calls run() again.
struct LaunchRig {
    explicit LaunchRig(QStringList arguments = {})
    {
        store = std::make_unique<TmuxStore>(&clock, [this]() -> QCoro::Task<TmuxListResult> {
            ++listings;
            co_return TmuxListResult{true, {LocalSession{"claude-a1", "claude", "a1", {}, false, std::nullopt}}, std::nullopt};
        });
        TmuxStore::Strategies strategies;
        // The store's own strategy says signed in even when the rig's signedIn is false. In the
        // sign-out test the news therefore reaches the store through LaunchTask and not through
        // this callback.
        strategies.signedIn = [] { return true; };
        strategies.listenerLive = []() -> QCoro::Task<TmuxStore::LiveResult> {
            co_return TmuxStore::LiveResult{std::nullopt, QStringLiteral("no listener here")};
        };
        strategies.tailscale = []() -> QCoro::Task<TailscaleStatus> { co_return TailscaleStatus{}; };
        store->setStrategies(strategies);
        store->setOpenCodeLister([]() -> QCoro::Task<QList<OpenCodeSession>> {
            OpenCodeSession session;
            session.id = "oc1";
            session.title = "OpenCode chat";
            co_return QList<OpenCodeSession>{session};
        });
        LaunchTask::Hooks hooks;
        hooks.startReporter = [this](LaunchTask::ClientFactory) { ++reporterStarts; };
        hooks.refreshIconCache = [this] { ++iconRefreshes; };
        hooks.startNotifier = [this](LaunchTask::ClientFactory) { ++notifierStarts; };
        hooks.stopNotifier = [this] { ++notifierStops; };
        hooks.resolveServerAfterReadiness = [this]() -> QCoro::Task<void> {
            ++resolves;
            co_return;
        };
        hooks.refreshCatalogue = [this]() -> QCoro::Task<void> {
            ++catalogueRefreshes;
            co_return;
        };
        // The sign-in callback reads the rig's flag at the moment it is called, so a test can
        // change signedIn after the task is built. The hooks capture the rig itself, which is why
        // the rig must stay where it was constructed.
        task = std::make_unique<LaunchTask>(*store, update, clock, [] { return APIClient(QUrl("http://127.0.0.1:9"), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); },
                                            [this] { return signedIn; }, std::move(arguments), hooks);
    }
    ~LaunchRig() { Preferences().setValue(QString::fromLatin1(DesktopUpdateStore::automaticKey), false); }
    /// Lets the listings that were started finish.
    void settle() { QCoreApplication::processEvents(); }

    // Declared first because members are initialised in order and update takes this clock's
    // address. Destruction runs the other way, so the clock outlives the task and both stores.
    ManualClock clock;
    // Scheduled checks on (the suite turns them off), against a server that
    // publishes nothing.
    DesktopUpdateStore update{launchRigUpdateServices(clock)};
    // Must stay above task: the task is built on *store and has to be destroyed before it.
    std::unique_ptr<TmuxStore> store;
    std::unique_ptr<LaunchTask> task;
    bool signedIn = true;
    int listings = 0;
    int reporterStarts = 0, iconRefreshes = 0, notifierStarts = 0, notifierStops = 0, resolves = 0, catalogueRefreshes = 0;
};

// One run() starts every hook once, lists once and checks for updates once, all before the clock
// has moved. Advancing 4999 ms and then 1 ms pins the poll to exactly 5000 ms.
TEST(LaunchTask, PollsEveryFiveSecondsAndChecksForUpdatesAtOnceThenEverySixHours)
{
    LaunchRig rig;
    rig.task->run();
    rig.settle();
    EXPECT_EQ(rig.reporterStarts, 1);
    EXPECT_EQ(rig.iconRefreshes, 1);
    EXPECT_EQ(rig.notifierStarts, 1);
    EXPECT_EQ(rig.resolves, 1);
    EXPECT_EQ(rig.catalogueRefreshes, 1);
    EXPECT_TRUE(rig.task->inUpdateLoop());
    EXPECT_EQ(rig.update.checkCount(), 1);
    EXPECT_EQ(rig.listings, 1);
    ASSERT_EQ(rig.store->sessions().size(), 1);
    EXPECT_EQ(rig.store->openCodeSessions().size(), 1);

    rig.clock.advance(4999);
    rig.settle();
    EXPECT_EQ(rig.listings, 1);
    rig.clock.advance(1);
    rig.settle();
    EXPECT_EQ(rig.listings, 2);
    rig.clock.advance(5000);
    rig.settle();
    EXPECT_EQ(rig.listings, 3);

    // Six hours later, one more check (and the poll went on meanwhile).
    for (int minute = 0; minute < 360; ++minute) {
        // Advances 360 steps of 60,000 ms, which make 21,600,000 ms or six hours, with events
        // processed after each minute. With the 10 s already passed the clock ends at 21,610,000
        // ms, past the second check but far from a third.
        rig.clock.advance(60'000);
        rig.settle();
    }
    EXPECT_EQ(rig.update.checkCount(), 2);
    // At one listing per 5 s, 360 minutes give 12 × 360 = 4320 on top of the first 3. The lower
    // bound of 4000 leaves some slack but still fails if the poll stops part of the way.
    EXPECT_GT(rig.listings, 4000);
}

// A machine that slept through the interval checks within a minute of waking:
// the wait counts wall time.
TEST(LaunchTask, UpdateWaitCountsTimeTheMachineSlept)
{
    LaunchRig rig;
    rig.task->run();
    rig.settle();
    EXPECT_EQ(rig.update.checkCount(), 1);
    // Only the wall time jumps by the full interval; the ordinary advance that follows is a single
    // wait step. That step wakes the loop, which must compare wall times to find the interval
    // over. One long sleep for the whole interval would still be pending here, and the count would
    // stay at 1.
    rig.clock.advanceWallOnly(LaunchTask::updateIntervalMs);
    rig.clock.advance(LaunchTask::updateWaitStepMs);
    rig.settle();
    EXPECT_EQ(rig.update.checkCount(), 2);
}

// Signing out takes effect through a second run() with signedIn false. That run must stop the poll
// timer, clear both session lists, stop the notifier and leave the update loop.
TEST(LaunchTask, SignOutStopsThePollEmptiesTheListsAndEndsTheLoop)
{
    LaunchRig rig;
    rig.task->run();
    rig.settle();
    ASSERT_TRUE(rig.store->hasTimer());
    rig.signedIn = false;
    rig.task->run();
    rig.settle();
    EXPECT_FALSE(rig.store->hasTimer());
    EXPECT_TRUE(rig.store->sessions().isEmpty());
    EXPECT_TRUE(rig.store->openCodeSessions().isEmpty());
    EXPECT_EQ(rig.notifierStops, 1);
    EXPECT_EQ(rig.reporterStarts, 2); // the reporter is told at every run
    EXPECT_FALSE(rig.task->inUpdateLoop());
    // Taken after the sign-out run, so any later listing shows up as a difference. The ten minutes
    // that follow would hold 120 polls if the timer were still going.
    const int listings = rig.listings;
    for (int step = 0; step < 10; ++step) rig.clock.advance(60'000);
    rig.settle();
    EXPECT_EQ(rig.listings, listings);
    EXPECT_EQ(rig.update.checkCount(), 1);
    // No wait of the poll or of the update loop may be left on the clock.
    EXPECT_EQ(rig.clock.pendingSleepers(), 0);

    // Signing in again starts a new loop that checks at once.
    rig.signedIn = true;
    rig.task->run();
    rig.settle();
    // Only ten minutes have passed since the first check, so this one comes from the new loop's
    // immediate check and not from the six-hour interval.
    EXPECT_EQ(rig.update.checkCount(), 2);
    EXPECT_TRUE(rig.store->hasTimer());
}

TEST(LaunchTask, FixtureFlagsPollButSkipTheServersWork)
{
    for (const char* flag : {"--session-header-fixture", "--settings-v2-fixture", "--profile-snapshot-fixture",
                             "--hosted-provider-fixture"}) {
        // A new rig for each flag starts its counters at zero and turns the automatic checks on
        // again, which the previous rig's destructor switched off. Two rigs alive together would
        // share that one preference.
        LaunchRig rig({QString::fromLatin1(flag)});
        rig.task->run();
        rig.settle();
        rig.clock.advance(5000);
        rig.settle();
        // One listing comes from run() and one from the 5000 ms advance, so the flag leaves the
        // local poll alone. The notifier starts as well; only the resolve, the catalogue refresh
        // and the update check are skipped.
        EXPECT_EQ(rig.listings, 2) << flag;
        EXPECT_EQ(rig.notifierStarts, 1) << flag;
        EXPECT_EQ(rig.resolves, 0) << flag;
        EXPECT_EQ(rig.catalogueRefreshes, 0) << flag;
        EXPECT_EQ(rig.update.checkCount(), 0) << flag;
    }
    // "--pages-fixture" skips nothing here.
    LaunchRig pages({"--pages-fixture"});
    pages.task->run();
    pages.settle();
    EXPECT_EQ(pages.catalogueRefreshes, 1);
    EXPECT_EQ(pages.update.checkCount(), 1);
}

TEST(TolvaneMacApp, FixtureArgumentsDecideTheDeviceCopyAndTheProfileRoot)
{
    // The two expected answers are independent: "--my-own-fixture" leaves the device copy unset
    // but is no profile fixture. For the first answer the position of the text matters: "-fixture"
    // counts at the end of an argument and "--redesign" at its start, so "--a-fixture-b" and
    // "x--redesign" both give false.
    struct Case {
        QStringList arguments;
        bool unset;
        bool profileFixture;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"--session-header-fixture"}, true, true},
        {{"--my-own-fixture"}, true, false},
        {{"--redesign"}, true, false},
        {{"--redesign-rail"}, true, false},
        {{"--fixture-run"}, false, false},
        {{"--a-fixture-b"}, false, false},
        {{"--pages-fixture"}, true, true},
        {{"x--redesign"}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TolvaneMacApp::leavesDeviceCopyUnset(c.arguments), c.unset) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(TolvaneMacApp::hasProfileFixture(c.arguments), c.profileFixture) << c.arguments.join(' ').toStdString();
    }
}

TEST(AppIconCacheRefresh, RunsOnlyForTheInstalledBuildOncePerProcessAndBuild)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
    Preferences defaults(&settings);
    QStringList ran;
    QStringList reports;
    AppIconCacheRefresh::Inputs inputs;
    inputs.bundlePath = "/opt/tolvane/bin";
    inputs.bundleIdentifier = "com.drovanix.tolvane";
    inputs.bundleVersion = "42";
    // An empty optional means that the program succeeded, and a text is the reason it failed. Here
    // lsregister fails and anything else succeeds.
    inputs.runner = [&](const QString& program, const QStringList&) -> std::optional<QString> {
        ran.append(program);
        if (program == "lsregister") return QString("exit_status=1");
        return std::nullopt;
    };
    inputs.report = [&](const QString& detail) { reports.append(detail); };
    // Passed to each call as the once-per-process mark. The two refused calls, for a wrong path
    // and for an empty version, must not use it up, since the third call with the same variable
    // has to run.
    bool started = false;
    EXPECT_FALSE(AppIconCacheRefresh::refreshIfNeeded(inputs, defaults, started));
    inputs.bundlePath = AppIconCacheRefresh::installedPath;
    inputs.bundleVersion.clear();
    EXPECT_FALSE(AppIconCacheRefresh::refreshIfNeeded(inputs, defaults, started));
    EXPECT_TRUE(ran.isEmpty());

    inputs.bundleVersion = "42";
    EXPECT_TRUE(AppIconCacheRefresh::refreshIfNeeded(inputs, defaults, started));
    // The failure of lsregister does not undo the run: both programs were started, the call
    // returned true and build 42 is stored. The failure appears only in the single report.
    EXPECT_EQ(ran.size(), 2);
    EXPECT_EQ(defaults.string(AppIconCacheRefresh::lastBuildKey).value_or(""), "42");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().endsWith("lsregister failed: exit_status=1"));
    EXPECT_TRUE(reports.first().startsWith("app_icon_cache_refresh build=42 bundle=com.drovanix.tolvane "));
    // Once per process, and once per build.
    EXPECT_FALSE(AppIconCacheRefresh::refreshIfNeeded(inputs, defaults, started));
    // The repeat above could be refused by either guard. A fresh mark takes the process guard
    // away, so this refusal has to come from the stored build number.
    bool newProcess = false;
    EXPECT_FALSE(AppIconCacheRefresh::refreshIfNeeded(inputs, defaults, newProcess));
    EXPECT_EQ(ran.size(), 2);
    // The Linux runner starts nothing.
    EXPECT_EQ(AppIconCacheRefresh::noRunner("killall", {"Dock"}), std::nullopt);
}

} // namespace
