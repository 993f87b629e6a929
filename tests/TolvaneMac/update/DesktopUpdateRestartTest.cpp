/*
 * Drives the restart half of the update store: a verified update is handed to a helper process,
 * the app is asked to quit, and a watch on the manual clock takes the request back if it does not.
 * Files in the rig's folder steer the fake helper, holding it open or setting its exit status,
 * while recorded calls, stages and quit requests show what the store did. The tests start from a
 * store that has finished its check, except where they look at one with nothing prepared. The last
 * test follows the banner state through postponing, failing and restarting.
 */
#include "TolvaneMac/update/DesktopUpdateBanner.h"
#include "tests/TolvaneMac/update/DesktopUpdateRig.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

using namespace tolvane;

namespace {

class DesktopUpdateRestartTest : public test::DesktopUpdateRig {
protected:
    // Checks once and returns the fixture's store with a verified update, which leaves one
    // recorded helper call behind. The stages are cleared so that tests see only what the restart
    // reports. EXPECT is used because an ASSERT cannot return from a function that has a result.
    DesktopUpdateStore& ready()
    {
        DesktopUpdateStore& s = make();
        check();
        EXPECT_TRUE(s.updateReady()) << s.error().value_or("").toStdString();
        stages.clear();
        return s;
    }
    // Builds the line expected in the call record, with the arguments joined by "|". It
    // dereferences the ready artifact and release, so it may be called only while an update is
    // ready.
    QString applyCall(const DesktopUpdateStore& s) const
    {
        return QStringList({helper(), *s.readyArtifact(), *s.readyRelease()->sha256, "com.drovanix.tolvane.desktop",
                            DesktopReleaseSignature::expectedTeamId(), "4242"})
            .join('|');
    }
};

TEST_F(DesktopUpdateRestartTest, RestartRunsTheHelperWithTheExactArgumentsAndAsksToQuit)
{
    DesktopUpdateStore& s = ready();
    // While this file exists the fake helper does not finish, which keeps the store in its
    // restarting state long enough to inspect.
    write("apply-hold", "");
    s.later();
    test::runTask(s.restartNow());
    EXPECT_TRUE(s.restarting());
    EXPECT_TRUE(s.applying());
    // The postponement set two lines above is dropped, otherwise it could hide the banner if the
    // restart fails.
    EXPECT_EQ(s.laterUntil(), std::nullopt);
    EXPECT_EQ(s.bannerState(), DesktopUpdateBannerState::restarting());
    EXPECT_EQ(quits, 1);
    // The first call was the verification made by ready(); the second is the apply. The process
    // runs on its own, so its record is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return calls().size() == 2; }));
    EXPECT_EQ(calls().last(), applyCall(s));
    ASSERT_TRUE(test::waitUntil([&] { return stages.contains("restart_requested"); }));
    // A second restart while restarting changes nothing.
    test::runTask(s.restartNow());
    // Still one: a repeated press must not ask the app to quit twice.
    EXPECT_EQ(quits, 1);

    // The app did not close: after 15 s the watch gives up and stops the helper.
    clock.advance(DesktopUpdateStore::kRestartWatchMs);
    EXPECT_FALSE(s.restarting());
    EXPECT_FALSE(s.applying());
    EXPECT_EQ(s.error(), QString("Tolvane did not close, so the update was not installed. Close any open window or sheet, "
                                 "then tap Try again."));
    EXPECT_EQ(s.status(), "Desktop update needs attention.");
    EXPECT_TRUE(test::waitUntil([&] { return stages.contains("restart_did_not_quit"); }));
    // The stopped helper's end changes nothing the watch set.
    QFile::remove(path("apply-hold"));
    // Nothing is expected to happen, so there is no condition to wait for. The real pause gives a
    // late end of the helper time to overwrite the error if it could.
    QTest::qWait(300);
    EXPECT_EQ(s.error(), QString("Tolvane did not close, so the update was not installed. Close any open window or sheet, "
                                 "then tap Try again."));
    // The download survives the failure, so "Try again" can restart without another check.
    EXPECT_TRUE(s.updateReady());
    // A scheduled check leaves a failure beside a ready update alone.
    s.setAutomaticUpdates(true);
    // The count before and after proves that no check was started, even with automatic updates
    // switched on.
    const int checks = s.checkCount();
    test::runTask(s.checkAndApplyIfEnabled());
    EXPECT_EQ(s.checkCount(), checks);
    EXPECT_TRUE(s.error());
    s.setAutomaticUpdates(false);
}

TEST_F(DesktopUpdateRestartTest, TheHelpersEndWhileTheAppRuns)
{
    struct Case {
        const char* exit;
        std::optional<QString> error;
        std::optional<QString> stage;
    };
    const Case cases[] = {
        {"3", QString("Restart was cancelled or the update could not be applied. Your running app was left open; try Restart again."),
         QString("apply_failed")},
        {"0", std::nullopt, std::nullopt},
    };
    // Both rows share one store. The first leaves an error behind, so the second also shows that a
    // new restart clears it.
    DesktopUpdateStore& s = ready();
    for (const Case& c : cases) {
        stages.clear();
        write("apply-exit", c.exit);
        test::runTask(s.restartNow());
        ASSERT_TRUE(test::waitUntil([&] { return !s.restarting(); })) << c.exit;
        EXPECT_FALSE(s.applying());
        EXPECT_EQ(s.error(), c.error) << c.exit;
        EXPECT_TRUE(s.updateReady()) << "the update stays ready";
        // The stage may arrive after the state has changed, and for the row without one its
        // absence can only be judged after a pause.
        QTest::qWait(50);
        if (c.stage) {
            EXPECT_TRUE(stages.contains(*c.stage)) << c.exit;
        }
        EXPECT_FALSE(stages.contains("apply_failed") && !c.stage);
        // The watch, 15 s later, finds nothing to do.
        const auto before = s.error();
        // Moves past the deadline of a restart that has already ended. Neither the error nor the
        // stages may change, so the watch must not outlive its restart.
        clock.advance(DesktopUpdateStore::kRestartWatchMs);
        EXPECT_EQ(s.error(), before);
        EXPECT_FALSE(stages.contains("restart_did_not_quit"));
    }
}

TEST_F(DesktopUpdateRestartTest, TheHelperOutlivesTheStoreOfAQuittingApp)
{
    DesktopUpdateStore& s = ready();
    write("apply-hold", "");
    test::runTask(s.restartNow());
    // The helper must be running before the store goes, or the test would not show that it
    // survives.
    ASSERT_TRUE(test::waitUntil([&] { return calls().size() == 2; }));
    store.reset(); // the app quits
    QFile::remove(path("apply-hold"));
    // The hold file is removed only after the store is gone, so this file can appear only if the
    // helper was still alive to finish its work.
    EXPECT_TRUE(test::waitUntil([&] { return QFileInfo::exists(path("applied")); }, std::chrono::seconds(5)))
        << "the helper was stopped with the store";
}

TEST_F(DesktopUpdateRestartTest, AnArtifactChangedAfterItVerifiedNeverReachesTheHelper)
{
    DesktopUpdateStore& s = ready();
    // Adding bytes leaves the path as it was but changes the digest, so only a fresh look at the
    // content can notice it.
    QFile f(*s.readyArtifact());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("tampered");
    f.close();
    test::runTask(s.restartNow());
    EXPECT_EQ(s.error(), QString("The update is not ready to install. Tap Check for Updates, then Restart."));
    // The list is compared as a whole, so this also shows that no restart was requested.
    EXPECT_EQ(stages, QStringList{"restart_not_ready"});
    EXPECT_FALSE(s.updateReady());
    EXPECT_EQ(calls().size(), 1) << "only the verification ran";
    EXPECT_EQ(quits, 0);

    // Nothing prepared at all.
    DesktopUpdateStore& fresh = make();
    // Cleared because the comparison below is against the exact list, which would otherwise still
    // hold the entry from the first half.
    stages.clear();
    test::runTask(fresh.restartNow());
    EXPECT_EQ(fresh.error(), QString("The update is not ready to install. Tap Check for Updates, then Restart."));
    EXPECT_EQ(stages, QStringList{"restart_not_ready"});
}

TEST_F(DesktopUpdateRestartTest, BannerStatesFollowTheStore)
{
    using K = DesktopUpdateBannerState::Kind;
    DesktopUpdateStore& s = make();
    EXPECT_EQ(s.bannerState(), DesktopUpdateBannerState::hidden());
    check();
    ASSERT_TRUE(s.updateReady());
    struct Row {
        DesktopUpdateBannerState state;
        QString label;
        QString note;
    };
    // These states are plain values that need no store. The row with an empty message fixes the
    // fallback note, so a failure without a text still says something.
    const Row rows[] = {
        {DesktopUpdateBannerState::ready("1.5.0+313"), "Tolvane 1.5.0+313 is ready.", "Your sessions and background services keep running."},
        {DesktopUpdateBannerState::failed("Disk full."), "The Tolvane update did not finish.", "Disk full."},
        {DesktopUpdateBannerState::failed(""), "The Tolvane update did not finish.", "Something went wrong."},
        {DesktopUpdateBannerState::restarting(), "Restarting Tolvane…",
         "Tolvane closes and reopens by itself. Your sessions and background services keep running."},
        {DesktopUpdateBannerState::hidden(), "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.state.label(), r.label);
        EXPECT_EQ(r.state.note(), r.note);
    }
    EXPECT_EQ(s.bannerState(), DesktopUpdateBannerState::ready("1.5.0+313"));
    // The message is part of the comparison, so two failures with different texts count as
    // different states.
    EXPECT_NE(DesktopUpdateBannerState::failed("a"), DesktopUpdateBannerState::failed("b"));

    // "Later" twice: the second press counts from then, and only its expiry ticks.
    const QDateTime start = clock.now();
    s.later();
    EXPECT_EQ(s.bannerState().kind, K::hidden);
    clock.advance(3600'000);
    s.later();
    EXPECT_EQ(s.laterUntil(), start.addSecs(3600 + DesktopUpdateStore::kLaterSeconds));
    clock.advance(DesktopUpdateStore::kLaterSeconds * 1000 - 3600'000);
    EXPECT_EQ(s.bannerState().kind, K::hidden) << "6 h after the first press, 5 h after the second";
    EXPECT_EQ(s.laterTick(), 0);
    clock.advance(3600'000);
    EXPECT_EQ(s.bannerState().kind, K::ready);
    EXPECT_EQ(s.laterTick(), 1);

    // An error during a postponement shows nothing; restarting wins over both.
    write("apply-hold", "");
    s.later();
    test::runTask(s.restartNow());
    EXPECT_EQ(s.bannerState(), DesktopUpdateBannerState::restarting());
    clock.advance(DesktopUpdateStore::kRestartWatchMs);
    // The watch has given up and set an error. With the postponement already cleared by the
    // restart, that error shows until "Later" is pressed again.
    EXPECT_EQ(s.bannerState().kind, K::failed);
    s.later();
    EXPECT_EQ(s.bannerState().kind, K::hidden);
    QFile::remove(path("apply-hold"));
    // "Try again" with a ready update restarts at once.
    test::runTask(s.tryAgain());
    // The retry drops both the postponement and the old error before it restarts, so neither can
    // cover the restarting state.
    EXPECT_EQ(s.laterUntil(), std::nullopt);
    EXPECT_EQ(s.error(), std::nullopt);
    EXPECT_TRUE(s.restarting());
    // The hold file is gone, so the helper ends by itself and the restart is over before the
    // fixture is torn down.
    ASSERT_TRUE(test::waitUntil([&] { return !s.restarting(); }));
}

} // namespace
