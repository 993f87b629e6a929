// The network path of a trace: the kind picked from the path's interfaces in
// a fixed order, the flags as given, and the monitor following the newest
// path report.
#include "TolvaneKit/diagnostics/ConnectionNetworkMonitor.h"

#include "TolvaneKit/networking/transport/NetworkPathMonitor.h"

#include <gtest/gtest.h>

using namespace tolvane;
using Kind = NetworkInterfaceKind;
using Type = tolvane::ConnectionTraceContract::NetworkType;

// The order in which interfaces are listed must not matter: they arrive as a set, and Wi-Fi wins
// over cellular, which wins over wired. Loopback and other kinds never name a type, so a path
// holding just those reads as unknown.
TEST(ConnectionNetworkMonitorTest, TheKindIsTheFirstOfWifiCellularWired)
{
    struct Case {
        const char* what;
        QSet<Kind> interfaces;
        bool satisfied;
        Type type;
    };
    const QList<Case> cases{
        {"no interfaces", {}, true, Type::unknown},
        {"loopback only", {Kind::loopback}, true, Type::unknown},
        {"other kinds only", {Kind::other, Kind::loopback}, true, Type::unknown},
        {"wired", {Kind::wiredEthernet}, true, Type::wired},
        {"Wi-Fi and wired", {Kind::wiredEthernet, Kind::wifi}, true, Type::wifi},
        {"cellular and wired", {Kind::wiredEthernet, Kind::cellular}, true, Type::cellular},
        {"all three", {Kind::cellular, Kind::wiredEthernet, Kind::wifi}, true, Type::wifi},
        {"an unusable Wi-Fi path still reads Wi-Fi", {Kind::wifi}, false, Type::wifi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first braces are the path, usable or not plus its interfaces; the empty second ones
        // are flags left at false. The satisfied value has no effect on the kind, as the last row
        // shows.
        const ConnectionTrace::Network network = ConnectionNetworkMonitor::network({c.satisfied, c.interfaces}, {});
        EXPECT_EQ(network, (ConnectionTrace::Network{c.type, false, false}));
    }
}

// The two flags are set one at a time, so swapping them on the way into the trace would fail. The
// second case has no interfaces at all, and its flag still has to come through.
TEST(ConnectionNetworkMonitorTest, FlagsAreCopiedWhateverTheKind)
{
    const ConnectionTrace::Network hotspot = ConnectionNetworkMonitor::network({true, {Kind::wifi}}, {false, true});
    EXPECT_EQ(hotspot, (ConnectionTrace::Network{Type::wifi, false, true}));
    const ConnectionTrace::Network lowData = ConnectionNetworkMonitor::network({true, {}}, {true, false});
    EXPECT_EQ(lowData, (ConnectionTrace::Network{Type::unknown, true, false}));
}

// Before the first report the monitor answers "no interfaces"; a snapshot
// taken earlier keeps what it read.
TEST(ConnectionNetworkMonitorTest, SnapshotsFollowTheNewestReport)
{
    NetworkPathMonitor paths;
    bool metered = false;
    // The flags come from a callback, not from the path report, and are asked for again at each
    // snapshot. That is why changing the local variable after a report still shows up. It is
    // captured by reference and declared before the monitor, so it outlives it.
    const ConnectionNetworkMonitor monitor(&paths, [&metered] { return ConnectionNetworkMonitor::Flags{false, metered}; });
    const ConnectionTrace::Network before = monitor.snapshot();
    EXPECT_EQ(before, (ConnectionTrace::Network{Type::unknown, false, false}));
    paths.report({true, {Kind::cellular}});
    metered = true;
    EXPECT_EQ(monitor.snapshot(), (ConnectionTrace::Network{Type::cellular, false, true}));
    paths.report({true, {Kind::wiredEthernet}});
    metered = false;
    EXPECT_EQ(monitor.snapshot(), (ConnectionTrace::Network{Type::wired, false, false}));
    // A snapshot is a value: the two later reports leave the first one unchanged.
    EXPECT_EQ(before.type, Type::unknown);
}
