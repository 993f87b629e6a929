/*
 * Turns the reach of each machine into lines for those that are offline or slow, with the moment
 * the trouble began, counted back from a given time. The tests pass the time and the disconnected
 * keys in, so the results do not depend on the real clock. A line's isOffline() then decides
 * whether an outage has lasted long enough to count.
 */
#include "TolvaneKit/models/machines/MachineReachLine.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

/// The raw keys of the published rows the owner disconnected.
QSet<QString> disconnectedKeys()
{
    QSet<QString> keys;
    for (const MachineRow& row : MachineRegistrySnapshot::allRows())
        if (row.disconnected) keys.insert(row.id.rawValue);
    return keys;
}


// Without an elapsed time the trouble is taken to begin now.
FleetMachineReach reach(const char* state, std::optional<double> elapsedMs = std::nullopt)
{
    FleetMachineReach r;
    r.state = QString::fromLatin1(state);
    r.elapsedMs = elapsedMs;
    return r;
}

const QDateTime kNow = QDateTime::fromString("2024-06-01T12:00:00Z", Qt::ISODate);

} // namespace

TEST(MachineReachLine, OfflineAndSlowMachinesGiveOneLineEachInKeyOrder)
{
    MachineRow off(MachineID("gone"), QStringLiteral("Gone"), std::nullopt, MachineOS::linux, QString(), 0, false,
                   false);
    off.disconnected = true;
    MachineRow server = MachineRegistrySnapshot::builtinServerRow();
    server.disconnected = true; // never consulted for the server
    MachineRegistrySnapshot::publish({server, off}, false);

    // Three of the seven entries give no line: "ok" is no trouble, "Offline" does not match
    // because case counts, and "gone" was disconnected by its owner. The elapsed time is
    // subtracted from now: 90000 ms gives 90 seconds ago, 1500.4 is cut to 1500 ms, and the
    // negative -3 counts as zero.
    const QMap<QString, FleetMachineReach> map{
        {"b", reach("offline")}, {"a", reach("offline", 90000)}, {"c", reach("slow", 1500.4)},
        {"d", reach("ok", 5)},   {"e", reach("Offline")},        {"gone", reach("offline")},
        {"server", reach("offline", -3)}};
    const QList<MachineReachLine> lines = MachineReachLine::lines(map, kNow, disconnectedKeys());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], (MachineReachLine{"a", false, kNow.addSecs(-90)}));
    EXPECT_EQ(lines[1], (MachineReachLine{"b", false, kNow}));
    EXPECT_EQ(lines[2], (MachineReachLine{"c", true, kNow.addMSecs(-1500)}));
    EXPECT_EQ(lines[3], (MachineReachLine{"server", false, kNow}));

    // No reach data at all gives no lines.
    EXPECT_TRUE(MachineReachLine::lines(std::nullopt, kNow, disconnectedKeys()).isEmpty());
}

TEST(MachineReachLine, CountsAsOfflineOnlyAfterMoreThanAMinute)
{
    // Taking the first line needs a state that yields one, so use "offline" or "slow" here.
    const auto line = [](const char* state, double elapsed) {
        return MachineReachLine::lines(QMap<QString, FleetMachineReach>{{"k", reach(state, elapsed)}}, kNow, {}).first();
    };
    EXPECT_TRUE(line("offline", 90000).isOffline(kNow));
    // Exactly 60000 ms is not yet offline; one millisecond more is. A slow machine does not become
    // offline, even after 15 minutes.
    EXPECT_FALSE(line("offline", 60000).isOffline(kNow));
    EXPECT_TRUE(line("offline", 60001).isOffline(kNow));
    EXPECT_FALSE(line("slow", 900000).isOffline(kNow));
    // An absurd elapsed time from the server still gives a usable line.
    EXPECT_TRUE(line("offline", 1e300).isOffline(kNow));
}
