// The organizer's demo data: the fixture sessions and organisation entries
// join into about forty rail rows on the four demo machines, and the
// generated fleet is the same for the same seed.
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/models/organizer/SessionTags.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "homesim/DemoFleet.h"
#include "homesim/demo/OrganizerDemo.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>

namespace tolvane::test {
namespace {

using homesim::DemoFleet;

// Decodes the demo fixtures with the models and joins them with SessionOrganizer, so an edit to
// one fixture that no longer fits the others fails here. The joined rows are counted by kind, and
// their ids are gathered to check that pins and tags point at listed rows. The generator is
// checked for repeatable output and for parents that come before their children. The last case
// starts the simulator as a separate process to see how it treats a bad argument.
TEST(OrganizerDemoFixtures, JoinIntoAboutFortyRowsOnTheFourMachines)
{
    const auto search = FleetSessionSearchResponse::fromJson(DemoFleet::fixture(QStringLiteral("session-search")), {});
    const auto organization =
        SessionOrganizationResponse::fromJson(DemoFleet::fixture(QStringLiteral("organizer/session-organization")), {});
    const auto tags = SessionTagIndex::fromJson(DemoFleet::fixture(QStringLiteral("organizer/session-tags")), {});
    // Stops the test here because entries is dereferenced below and may be unset.
    ASSERT_TRUE(organization.entries);
    EXPECT_TRUE(tags.ok);

    const auto rows = SessionOrganizer::organize(search.sessions, *organization.entries);
    // A range, so that a session or two can be added to the fixtures without touching the test;
    // the counts that must not drift are compared exactly below.
    EXPECT_GE(rows.size(), 38);
    EXPECT_LE(rows.size(), 45);
    QSet<QString> machines;
    int rebuilt = 0;
    int workers = 0;
    int automation = 0;
    int archived = 0;
    QSet<QString> keys;
    for (const auto& row : rows) {
        machines.insert(row.session.machine.rawValue);
        rebuilt += row.inCatalog ? 0 : 1;
        workers += row.session.type == SessionType::worker ? 1 : 0;
        automation += row.session.type == SessionType::automation ? 1 : 0;
        archived += row.isArchived() ? 1 : 0;
        // Row ids have to be unique, since pins and tags refer to a row by this key alone.
        EXPECT_FALSE(keys.contains(row.id())) << row.id().toStdString();
        keys.insert(row.id());
    }
    EXPECT_EQ(machines, (QSet<QString>{"server", "workstation", "studio-mac", "build-box"}));
    // Three rows have inCatalog false, so exactly that many must be outside the session catalog.
    EXPECT_EQ(rebuilt, 3);
    EXPECT_GE(workers, 8);
    EXPECT_GE(automation, 2);
    EXPECT_EQ(archived, 4);
    EXPECT_EQ(organization.pinnedOrder().size(), 4);
    // Every pinned and tagged session is one the rail lists.
    for (const QString& key : organization.pinnedOrder()) EXPECT_TRUE(keys.contains(key)) << key.toStdString();
    for (const auto& entry : tags.tags) EXPECT_TRUE(keys.contains(entry.rowKey())) << entry.rowKey().toStdString();
}

TEST(OrganizerDemoFixtures, GeneratedSessionsAreSeededAndWellFormed)
{
    const QJsonArray a = homesim::generatedDemoSessions(60, 7);
    EXPECT_EQ(a, homesim::generatedDemoSessions(60, 7));
    // A different seed must change the result; otherwise a generator that ignored its seed would
    // pass the line above.
    EXPECT_NE(a, homesim::generatedDemoSessions(60, 8));
    ASSERT_EQ(a.size(), 60);
    QSet<QString> mains;
    for (const QJsonValue& value : a) {
        const FleetSearchSession row = FleetSearchSession::fromJson(value, {});
        // Main sessions are collected in list order, before the parent check. A child is accepted
        // only if its parent has already appeared, so a parent placed later in the array fails.
        if (row.type == SessionType::main) mains.insert(row.id());
        if (row.parent) {
            EXPECT_TRUE(mains.contains(row.parent->sessionKey())) << row.id().toStdString();
        }
    }
    // At least half of the 60 sessions must be mains, each with its own id, since the set drops
    // duplicates.
    EXPECT_GE(mains.size(), 30);
    // A count of zero gives an empty array, not an error.
    EXPECT_TRUE(homesim::generatedDemoSessions(0, 7).isEmpty());
}

TEST(OrganizerDemoFixtures, ExecutableRefusesABadSessionCount)
{
#ifdef TOLVANE_HOMESIM_EXECUTABLE
    // One count is a number but negative, the other is not a number at all.
    for (const QString& count : {QStringLiteral("-1"), QStringLiteral("many")}) {
        SCOPED_TRACE(count.toStdString());
        QProcess process;
        // Port 0 lets the system choose a free port, so the session count is the only bad
        // argument.
        process.start(QStringLiteral(TOLVANE_HOMESIM_EXECUTABLE),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sessions"), count});
        // False if the process could not be started or is still running after 20 seconds, as it
        // would be if it took the count and began to serve. The exit code means nothing until the
        // process has ended.
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains("not a session count"));
    }
#else
    GTEST_SKIP() << "the executable's path is not known to this build";
#endif
}

} // namespace
} // namespace tolvane::test
