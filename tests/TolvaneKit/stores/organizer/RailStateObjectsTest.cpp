// The jump-back tracker and the rail's observed sort settings.
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/organizer/RailFleetDisclosure.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneKit/stores/organizer/SessionJumpBackTracker.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// The chip needs two things at once: an open session, passed as the argument, and a row that is
// out of view.
TEST(SessionJumpBackTracker, EveryWriteSignalsAndSelectionShowsTheRow)
{
    SessionJumpBackTracker tracker;
    QSignalSpy spy(&tracker, &SessionJumpBackTracker::openRowVisibleChanged);
    EXPECT_TRUE(tracker.isOpenRowVisible());
    EXPECT_FALSE(tracker.showsChip(true));

    tracker.setOpenRowVisible(false); // the open row scrolled away
    EXPECT_TRUE(tracker.showsChip(true));
    EXPECT_FALSE(tracker.showsChip(false)); // nothing open: no chip
    tracker.setOpenRowVisible(false);       // same value still signals
    EXPECT_EQ(spy.count(), 2);

    // The return value says whether this is a newly selected session. If so, the row counts as
    // visible again, which is the third signal.
    EXPECT_TRUE(tracker.selectedSessionChanged(QStringLiteral("server|claude|a")));
    EXPECT_TRUE(tracker.isOpenRowVisible()); // at once, before any scroll
    EXPECT_EQ(spy.count(), 3);
    tracker.setOpenRowVisible(false);
    EXPECT_FALSE(tracker.selectedSessionChanged(QStringLiteral("server|claude|a"))); // same session
    // Clearing the selection is not a new session: it returns false and leaves the row hidden, as
    // the next check shows.
    EXPECT_FALSE(tracker.selectedSessionChanged(std::nullopt));
    EXPECT_FALSE(tracker.isOpenRowVisible());
    EXPECT_TRUE(tracker.selectedSessionChanged(QStringLiteral("server|claude|b")));
    EXPECT_TRUE(tracker.isOpenRowVisible());
}

TEST(RailSortSettings, MigratesStoresSignalsAndPostsFilterChanged)
{
    // Declared before the settings, so the settings object is destroyed, and its file written,
    // before the directory is removed.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
    Preferences prefs(&settings);
    prefs.setValue("mac.rail.pinned.sort.v2", "machine");
    prefs.setValue("rail.pinned.manual", true);
    NotificationHub hub;
    QObject context;
    QStringList posted;
    hub.observe(RailFleetDisclosure::collapseNotificationName(), &context,
                [&](const QVariant& object) { posted.append(object.toString()); });

    // The constructor does the migration: the mode is taken from the old key, and that key is then
    // gone from the preferences.
    RailSortSettings sort(&prefs, &hub);
    EXPECT_EQ(sort.sortMode(), RailSortMode::machine);
    EXPECT_TRUE(sort.pinnedManual());
    EXPECT_FALSE(prefs.contains("mac.rail.pinned.sort.v2"));

    // The spies start after construction, so the counts below cover the calls made here and not
    // the migration.
    QSignalSpy modes(&sort, &RailSortSettings::sortModeChanged);
    QSignalSpy manual(&sort, &RailSortSettings::pinnedManualChanged);
    sort.chooseSortMode(RailSortMode::name);
    sort.chooseSortMode(RailSortMode::name); // same mode: stored, no change signal, still posts
    EXPECT_EQ(modes.count(), 1);
    // One post for each choice, also for the repeated one, while the change signal came once.
    EXPECT_EQ(posted, (QStringList{"filterChanged", "filterChanged"}));
    EXPECT_EQ(prefs.string("rail.sort"), "name");

    sort.setPinnedManual(false);
    sort.setPinnedManual(false);
    EXPECT_EQ(manual.count(), 1);
    // Read from the preferences and not from the object, which proves that the value was stored.
    EXPECT_FALSE(RailSortModes::readPinnedManual(prefs));

    // A second object over the same settings (the list beside the menu) sees the stored choice.
    RailSortSettings list(&prefs, nullptr);
    EXPECT_EQ(list.sortMode(), RailSortMode::name);
    // A write straight to the preferences is picked up on reload. The stored word "recent" is read
    // as the date mode.
    prefs.setValue("rail.sort", "recent");
    QSignalSpy listModes(&list, &RailSortSettings::sortModeChanged);
    list.reload();
    EXPECT_EQ(list.sortMode(), RailSortMode::date);
    EXPECT_EQ(listModes.count(), 1);
}

} // namespace
