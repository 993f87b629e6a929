// The rail store's saved list read ahead, while the window is still being
// made: the paint installs what was read then, prepared on the worker thread
// that decoded it, and reads nothing again.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "tests/TolvaneMac/sessionactions/RailActionTestRows.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>

#include <atomic>

using namespace tolvane;

namespace {

// Saves a forty-row session list to a temporary folder and checks how a new rail store paints it.
// The fixture writes the copy before each test, and every store it makes shares the same
// InstantLoadStore, so the store finds that copy. A test may start the read ahead and then delete
// the copy, which shows whether the later paint used the rows already in memory or went back to
// disk.
class FleetSidebarSavedListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        clock.setNow(QDateTime::fromSecsSinceEpoch(1797000000, QTimeZone::utc()));
        instantLoad = InstantLoadStore::create(folder.path());
        // The ids run from s-0 to s-39, and the flag is true for every fifth row: 0, 5, 10 and so
        // on, eight rows in all.
        for (int i = 0; i < 40; ++i)
            saved.append(test::railSession(QStringLiteral("workstation"), QStringLiteral("claude"),
                                           QStringLiteral("s-%1").arg(i), i % 5 == 0, QStringLiteral("Saved %1").arg(i)));
        SessionListCache::save(SessionListSnapshot(clock.now(), saved, {}, QStringLiteral("\"saved\"")),
                               FleetSidebarStore::snapshotScope, *instantLoad);
    }

    std::unique_ptr<FleetSidebarStore> makeStore()
    {
        FleetSidebarStore::Parts parts;
        // No request is made: only the saved copy is read.
        parts.makeClient = [] { return APIClient(QUrl(QStringLiteral("http://127.0.0.1:9")), std::make_shared<FixtureAuth>(), nullptr, nullptr, false); };
        parts.clock = &clock;
        parts.instantLoad = instantLoad;
        return std::make_unique<FleetSidebarStore>(std::move(parts));
    }

    // Joins id and title, so a comparison catches wrong order and wrong titles as well as missing
    // rows.
    static QStringList ids(const QList<FleetSearchSession>& rows)
    {
        QStringList out;
        for (const FleetSearchSession& row : rows) out << row.id() + QLatin1Char(' ') + row.title;
        return out;
    }

    void removeCopy()
    {
        instantLoad->remove(SessionListCache::key(FleetSidebarStore::snapshotScope));
        // Waits for the removal to be carried out, so that a later read cannot still find the
        // copy.
        instantLoad->flushWrites();
    }

    // Declared first and therefore destroyed last, after the members that use the folder.
    QTemporaryDir folder;
    ManualClock clock;
    std::shared_ptr<InstantLoadStore> instantLoad;
    QList<FleetSearchSession> saved;
};

} // namespace

TEST_F(FleetSidebarSavedListTest, ThePaintInstallsWhatWasReadAheadPreparedOnItsWorker)
{
    auto store = makeStore();
    // Both values are written from the worker thread and read here, so they must be atomic.
    std::atomic<int> prepared{0};
    std::atomic<bool> onMainThread{false};
    QThread* const mainThread = QThread::currentThread();
    // The outer function returns the one that does the preparing, and that inner one receives the
    // decoded copy. Both capture locals by reference, so these must outlive the read.
    store->setSavedListPreparation([&] {
        return [&](const SessionListSnapshot& copy) {
            if (QThread::currentThread() == mainThread) onMainThread = true;
            prepared += int(copy.sessions.size());
        };
    });
    store->readSavedListAhead();
    store->readSavedListAhead(); // one read at a time
    ASSERT_TRUE(test::waitUntil([&] { return prepared.load() == int(saved.size()); }));
    // Gone from disk since: the paint installs what was read ahead.
    removeCopy();
    QSignalSpy painted(store.get(), &FleetSidebarStore::savedListPainted);
    test::runTask(store->paintSavedList());
    ASSERT_EQ(painted.count(), 1);
    EXPECT_EQ(ids(store->searchRows()), ids(saved));
    EXPECT_EQ(store->listETag(), QStringLiteral("\"saved\""));
    // A second preparation during the paint, or a second read ahead, would have raised the count
    // from 40 to 80.
    EXPECT_EQ(prepared.load(), int(saved.size())) << "prepared once, by the read ahead";
    EXPECT_FALSE(onMainThread.load()) << "prepared on the worker that decoded the copy";
}

TEST_F(FleetSidebarSavedListTest, WithoutAReadAheadThePaintReadsAndAMissingCopyPaintsNothing)
{
    auto store = makeStore();
    QSignalSpy painted(store.get(), &FleetSidebarStore::savedListPainted);
    test::runTask(store->paintSavedList());
    ASSERT_EQ(painted.count(), 1);
    EXPECT_EQ(ids(store->searchRows()), ids(saved));

    removeCopy();
    auto fresh = makeStore();
    // The read ahead finds no copy here. The paint must then end quietly, with no signal and no
    // rows.
    fresh->readSavedListAhead();
    QSignalSpy freshPainted(fresh.get(), &FleetSidebarStore::savedListPainted);
    test::runTask(fresh->paintSavedList());
    EXPECT_EQ(freshPainted.count(), 0);
    EXPECT_TRUE(fresh->searchRows().isEmpty());
}
