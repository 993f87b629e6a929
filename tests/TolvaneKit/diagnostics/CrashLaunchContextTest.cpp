// Launch markers across simulated launches: each "launch" is a new context on
// the same settings file, as a new process would be.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

// Plays out a series of app launches against one settings file and checks what CrashLaunchContext
// remembers between them. begin stores a marker for the running launch and returns the one a
// previous launch left behind, which is also filed as pending and in the history; record adds
// breadcrumbs, and clear removes the marker so that the next launch finds nothing. A context
// destroyed without clear therefore stands for a killed process. The order of begin, record and
// clear is what most of the cases vary.
const QString kKey = QStringLiteral("tolvane.crash.launch-marker");

// Times are offsets in seconds from one fixed instant in UTC, so results do not depend on the
// clock or time zone of the machine.
QDateTime launchAt(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds, Qt::UTC);
}

class CrashLaunchContextTest : public ::testing::Test {
protected:
    // Each call builds a new context over the same file, so nothing but the stored values passes
    // from one launch to the next.
    std::unique_ptr<CrashLaunchContext> launch()
    {
        return std::make_unique<CrashLaunchContext>(storage(), kKey);
    }
    // Wraps the file's write function with a counter, so a test can tell that a call wrote nothing
    // at all. The lambda holds its own copies of the counter pointer and of the original function,
    // and stays valid after this method returns.
    CrashLaunchContext::Storage storage()
    {
        CrashLaunchContext::Storage s = CrashLaunchContext::settingsFile(m_dir.filePath("settings.ini"));
        auto writes = m_writes;
        auto write = s.write;
        s.write = [writes, write](const QString& key, const QByteArray& bytes) {
            ++*writes;
            write(key, bytes);
        };
        return s;
    }
    // Reads through a separate storage object, so the check sees what reached the file and not
    // what a context holds in memory.
    QByteArray stored(const QString& key)
    {
        return CrashLaunchContext::settingsFile(m_dir.filePath("settings.ini")).read(key);
    }

    QTemporaryDir m_dir;
    // Shared by all storages of one test, so the count runs on across its simulated launches.
    std::shared_ptr<int> m_writes = std::make_shared<int>(0);
};

} // namespace

TEST_F(CrashLaunchContextTest, FirstLaunchFilesNothingAndWritesOnlyTheMarker)
{
    auto c = launch();
    EXPECT_FALSE(c->begin("mac-1+1", "os", "mac", launchAt(0)));
    EXPECT_TRUE(c->pendingUncleanMarkers().isEmpty());
    EXPECT_FALSE(stored(kKey).isEmpty());
    EXPECT_TRUE(stored(kKey + ".crash-history").isEmpty());
    EXPECT_TRUE(stored(kKey + ".pending-unclean").isEmpty());
}

TEST_F(CrashLaunchContextTest, AMarkerLeftBehindIsFiledOnceAndClearedOnesAreNot)
{
    {
        auto c = launch();
        c->begin("mac-1+1", "os", "mac", launchAt(0));
        c->record("screen", "home", launchAt(1));
        c->record("scene", "background", launchAt(2));
    } // killed: the marker stays
    auto second = launch();
    const std::optional<CrashLaunchMarker> previous = second->begin("mac-1+1", "os", "mac", launchAt(10));
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->breadcrumbs, (QStringList{"screen:home", "scene:background"}));
    EXPECT_EQ(previous->exitDisposition(), CrashLaunchExitDisposition::uncleanExit);
    EXPECT_FALSE(previous->nextLaunchBuild);
    // The key is built from the start time in Unix milliseconds, here "unclean-1800000000000", so
    // the same marker gives the same key each time it is reported.
    EXPECT_EQ(previous->idempotencyKey(), QStringLiteral("unclean-%1").arg(launchAt(0).toMSecsSinceEpoch()));
    ASSERT_EQ(second->pendingUncleanMarkers().size(), 1);
    // Two separate steps: the first takes the reported marker off the pending list, the second
    // removes this launch's own marker. Without the second, the third launch would find a marker
    // and file it.
    second->completeUncleanReport(*previous);
    second->clear(true);

    auto third = launch();
    EXPECT_FALSE(third->begin("mac-1+1", "os", "mac", launchAt(20)));
    EXPECT_TRUE(third->pendingUncleanMarkers().isEmpty());
    // Completing a report empties the pending list only; the history still holds the first launch.
    EXPECT_EQ(third->history().size(), 1);
}

TEST_F(CrashLaunchContextTest, DispositionTable)
{
    struct Case {
        const char* name;
        QString build;
        QString nextBuild;
        QStringList events; // "category:name"
        CrashLaunchExitDisposition expected;
    };
    // A changed build counts as an update only if the old build is known, so the empty one falls
    // through to the scene events. Being inactive counts only while it lasts and without a memory
    // warning: a later "active" or "memory:warning" turns the result back into an unclean exit,
    // and "background" is not the same as inactive.
    const Case cases[] = {
        {"other build", "mac-1+1", "mac-2+2", {}, CrashLaunchExitDisposition::replacedByUpdate},
        {"same build", "mac-1+1", "mac-1+1", {}, CrashLaunchExitDisposition::uncleanExit},
        {"empty build", "", "mac-2+2", {"scene:inactive"}, CrashLaunchExitDisposition::exitWhileInactive},
        {"inactive then active", "mac-1+1", "mac-1+1", {"scene:inactive", "scene:active"}, CrashLaunchExitDisposition::uncleanExit},
        {"inactive with memory warning", "mac-1+1", "mac-1+1", {"scene:inactive", "memory:warning"},
         CrashLaunchExitDisposition::uncleanExit},
        {"background only", "mac-1+1", "mac-1+1", {"scene:background"}, CrashLaunchExitDisposition::uncleanExit},
    };
    for (const Case& k : cases) {
        // A new directory per case keeps the marker and the history of one case out of the next.
        QTemporaryDir dir;
        const auto s = CrashLaunchContext::settingsFile(dir.filePath("s.ini"));
        {
            CrashLaunchContext c(s, kKey);
            c.begin(k.build, "os", "mac", launchAt(0));
            // Splits "scene:inactive" at the first colon into the category "scene" and the name
            // "inactive".
            for (const QString& e : k.events) c.record(e.section(':', 0, 0), e.section(':', 1), launchAt(1));
        }
        CrashLaunchContext next(s, kKey);
        const auto previous = next.begin(k.nextBuild, "os", "mac", launchAt(5));
        ASSERT_TRUE(previous) << k.name;
        EXPECT_EQ(previous->exitDisposition(), k.expected) << k.name;
        EXPECT_EQ(next.pendingUncleanMarkers().first(), *previous) << k.name;
        EXPECT_EQ(next.history().first().marker, *previous) << k.name;
    }
}

TEST_F(CrashLaunchContextTest, BreadcrumbsAreFilteredCappedAndWriteOnlyOnChange)
{
    auto c = launch();
    c->begin("b", "os", "mac", launchAt(0));
    // begin has already written the marker, so the count is taken after it and the rejected
    // breadcrumbs are measured alone.
    const int before = *m_writes;
    c->record("route", "home", launchAt(1));   // not a route name
    c->record("unknown", "home", launchAt(1)); // not a category
    EXPECT_EQ(*m_writes, before);
    // Even steps add "closed" and odd ones "opened". The 21st breadcrumb pushes out the one from
    // step 0, so the list then starts with the "opened" of step 1.
    for (int i = 0; i < 21; ++i) c->record("session", i % 2 ? "opened" : "closed", launchAt(i));
    EXPECT_EQ(c->currentLaunchMarker()->breadcrumbs.size(), 20);
    EXPECT_EQ(c->currentLaunchMarker()->breadcrumbs.first(), "session:opened"); // the first "closed" fell out
    c->clear(true);
    EXPECT_TRUE(stored(kKey).isEmpty());
    const int afterClear = *m_writes;
    c->record("screen", "home", launchAt(30)); // after clear: nothing
    EXPECT_EQ(*m_writes, afterClear);
    EXPECT_FALSE(c->currentLaunchMarker());
}

TEST_F(CrashLaunchContextTest, SecondBeginRearmsOnlyAfterClear)
{
    auto c = launch();
    c->begin("b", "os", "mac", launchAt(0));
    c->record("screen", "home", launchAt(1));
    // A second begin while a launch is running reports nothing and keeps the first start time.
    // Only after clear does begin start a new marker, with no breadcrumbs.
    EXPECT_FALSE(c->begin("b", "os", "mac", launchAt(2)));
    EXPECT_EQ(c->currentLaunchMarker()->startedAt, launchAt(0));
    c->clear(false);
    EXPECT_FALSE(c->begin("b", "os", "mac", launchAt(3)));
    EXPECT_EQ(c->currentLaunchMarker()->startedAt, launchAt(3));
    EXPECT_TRUE(c->currentLaunchMarker()->breadcrumbs.isEmpty());
    // Neither the repeated begin nor the cleared marker was filed as an unclean exit.
    EXPECT_TRUE(c->pendingUncleanMarkers().isEmpty());
}

TEST_F(CrashLaunchContextTest, PendingAndHistoryKeepTheNewestTenAndDoNotDuplicate)
{
    // No launch clears its marker, so each begin files the launch before it. The twelve start at
    // 0, 10, up to 110, and the one at 200 files the last of them. Of the twelve filed, those at 0
    // and 10 fall out, which leaves 20 to 110, oldest first.
    for (int i = 0; i < 12; ++i) {
        auto c = launch();
        c->begin("b", "os", "mac", launchAt(i * 10));
    }
    auto c = launch();
    c->begin("b", "os", "mac", launchAt(200));
    const QList<CrashLaunchMarker> pending = c->pendingUncleanMarkers();
    ASSERT_EQ(pending.size(), 10);
    EXPECT_EQ(pending.first().startedAt, launchAt(20));
    EXPECT_EQ(pending.last().startedAt, launchAt(110));
    EXPECT_EQ(c->history().size(), 10);
}

TEST_F(CrashLaunchContextTest, MatchingIntervalNeedsExactlyOneOverlap)
{
    // A filed launch covers the time from its own start up to the begin that found its marker, so
    // the second launch closes the first interval and the third closes the second.
    for (int i = 0; i < 2; ++i) {
        auto c = launch();
        c->begin("b", "os", "mac", launchAt(i * 100));
    }
    auto c = launch();
    c->begin("b", "os", "mac", launchAt(200));
    // Intervals: [0, 100) and [100, 200).
    EXPECT_EQ(c->matchingPreviousInterval(launchAt(50), launchAt(60))->marker.startedAt, launchAt(0));
    // A query of no length still matches when its instant lies inside an interval, as 150 does in
    // [100, 200).
    EXPECT_EQ(c->matchingPreviousInterval(launchAt(150), launchAt(150))->marker.startedAt, launchAt(100));
    // Two candidates give no answer at all, rather than the first or the longer overlap.
    EXPECT_FALSE(c->matchingPreviousInterval(launchAt(50), launchAt(150)));   // both overlap
    EXPECT_FALSE(c->matchingPreviousInterval(launchAt(200), launchAt(250)));  // starts at recoveredAt
    EXPECT_EQ(c->matchingPreviousInterval(launchAt(-10), launchAt(0))->marker.startedAt, launchAt(0)); // ends at the start
}

TEST_F(CrashLaunchContextTest, UnreadableValuesCountAsAbsent)
{
    auto s = storage();
    // The first value is not JSON. The second parses, but its start time is text that cannot be
    // read as a time. Both must act as if nothing were stored, so that damaged settings do not
    // stop a launch.
    s.write(kKey, "{not json");
    s.write(kKey + ".pending-unclean", "[{\"startedAt\":\"x\"}]");
    auto c = launch();
    EXPECT_FALSE(c->begin("b", "os", "mac", launchAt(0)));
    EXPECT_TRUE(c->pendingUncleanMarkers().isEmpty());
}

TEST_F(CrashLaunchContextTest, RecordBeforeBeginAmendsTheLeftOverMarkerAndClearBeforeBeginForgetsIt)
{
    {
        auto c = launch();
        c->begin("b", "os", "mac", launchAt(0));
    }
    {
        auto c = launch();
        // Until begin runs, the context still works on the marker left in the file. The warning is
        // therefore added to the previous launch, and begin returns that marker with it included.
        c->record("memory", "warning", launchAt(5));
        const auto previous = c->begin("b", "os", "mac", launchAt(6));
        ASSERT_TRUE(previous);
        EXPECT_TRUE(previous->receivedMemoryWarning);
        EXPECT_EQ(previous->breadcrumbs, QStringList{"memory:warning"});
    }
    auto c = launch();
    // The launch above began at 6 and left its marker. Clearing first drops it, so begin has
    // nothing to report.
    c->clear(true);
    EXPECT_FALSE(c->begin("b", "os", "mac", launchAt(10)));
}

TEST_F(CrashLaunchContextTest, MarkerJsonUsesReferenceDateSecondsAndKeepsTwentyCrumbs)
{
    // The reference date, 2001-01-01 UTC, lies 978,307,200 seconds after the Unix epoch, so this
    // start time is stored as 1.5.
    CrashLaunchMarker m{QDateTime::fromMSecsSinceEpoch(978'307'201'500, Qt::UTC), "b", "os", "mac", {}, std::nullopt, false,
                        std::nullopt};
    EXPECT_DOUBLE_EQ(m.toJson().value("startedAt").toDouble(), 1.5);
    // Unset optional values are left out of the object, not written as null.
    EXPECT_FALSE(m.toJson().contains("inactiveSince"));
    EXPECT_FALSE(m.toJson().contains("nextLaunchBuild"));
    QJsonObject o = m.toJson();
    QJsonArray crumbs;
    // Puts 25 breadcrumbs straight into the JSON, past the limit record applies, so reading has to
    // apply the limit of 20 by itself.
    for (int i = 0; i < 25; ++i) crumbs.append(QStringLiteral("screen:home"));
    o.insert("breadcrumbs", crumbs);
    // A marker without this key must still load, with the flag read as false.
    o.remove("receivedMemoryWarning");
    const CrashLaunchMarker back = CrashLaunchMarker::fromJson(o, {});
    EXPECT_EQ(back.breadcrumbs.size(), 20);
    EXPECT_EQ(back.startedAt, m.startedAt);
    EXPECT_FALSE(back.receivedMemoryWarning);
    // The key counts from the Unix epoch even though the JSON counts from 2001, so a start 1.5
    // seconds after the epoch gives 1500.
    const CrashLaunchMarker early{QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC), "", "", "", {}, {}, false, {}};
    EXPECT_EQ(early.idempotencyKey(), "unclean-1500");
}

TEST_F(CrashLaunchContextTest, SelectionBreadcrumbs)
{
    auto c = launch();
    c->begin("b", "os", "mac", launchAt(0));
    c->recordMacSelection(SelectedTabKind::remote, launchAt(1));
    c->recordMacSelection(SelectedTabKind::none, launchAt(2));
    c->recordMacSelection(SelectedTabKind::viewOnly, launchAt(3));
    // Opening a tab adds three breadcrumbs, screen, route and session, in that order; selecting
    // none adds only the home screen. Three selections make 3 + 1 + 3 = 7.
    EXPECT_EQ(c->currentLaunchMarker()->breadcrumbs,
              (QStringList{"screen:remote_session", "route:remote_session", "session:opened", "screen:home",
                           "screen:view_only", "route:view_only", "session:opened"}));
}
