/*
 * Exercises three independent helpers: a registry of cancel callbacks, a collector that turns
 * seconds into whole milliseconds, and a monitor that tells observers about changes of the network
 * path. Everything runs synchronously, so counters and lists can be checked right after each call.
 */
#include "TolvaneKit/networking/transport/BackgroundStreamRegistry.h"
#include "TolvaneKit/networking/transport/NetworkPathMonitor.h"
#include "TolvaneKit/networking/transport/RequestMetricsCollector.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(BackgroundStreamRegistry, CancelsEachRegisteredStreamOnce)
{
    BackgroundStreamRegistry registry;
    registry.cancelAll();
    int a = 0, b = 0;
    const QUuid ida = registry.registerStream([&] { ++a; });
    const QUuid idb = registry.registerStream([&] { ++b; });
    registry.unregisterStream(idb);
    // A cancel that unregisters itself does not deadlock.
    registry.registerStream([&] { registry.unregisterStream(ida); });
    registry.cancelAll();
    // The first pass emptied the registry, so this one calls nothing and the counter stays at 1.
    registry.cancelAll();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(registry.count(), 0);
}

TEST(RequestMetricsCollector, RoundsHalvesAwayFromZeroAndIgnoresNegatives)
{
    RequestMetricsCollector c;
    EXPECT_FALSE(c.networkMilliseconds());
    // 0.0125 s is 12.5 ms, a half that rounds up to 13.
    c.didFinishCollecting(0.0125);
    EXPECT_EQ(c.networkMilliseconds(), 13);
    // Zero is a real measurement and differs from having no value.
    c.didFinishCollecting(0);
    EXPECT_EQ(c.networkMilliseconds(), 0);
    // A negative duration also discards the earlier result instead of leaving the old 0 in place.
    c.didFinishCollecting(-1);
    EXPECT_FALSE(c.networkMilliseconds());
    RequestMetricsCollector other;
    EXPECT_FALSE(other.networkMilliseconds());
}

TEST(NetworkPathMonitor, ReportsOnlyRealChanges)
{
    NetworkPathMonitor monitor;
    // Before any report the path counts as satisfied, so nothing is held back while its state is
    // unknown.
    EXPECT_TRUE(monitor.isSatisfied());
    QList<NetworkPathSnapshot> early, late;
    const QUuid id = monitor.observeChanges([&](const NetworkPathSnapshot& s) { early.append(s); });
    EXPECT_TRUE(early.isEmpty());
    const NetworkPathSnapshot initial{true, {}};
    monitor.report(initial); // the first report always reaches observers
    monitor.report(initial);
    const NetworkPathSnapshot wifi{true, {NetworkInterfaceKind::wifi, NetworkInterfaceKind::other}};
    monitor.report(wifi);
    monitor.report(wifi);
    EXPECT_EQ(early, (QList<NetworkPathSnapshot>{initial, wifi}));
    // An observer that joins after a report gets the latest snapshot at once, but not the earlier
    // ones.
    monitor.observeChanges([&](const NetworkPathSnapshot& s) { late.append(s); });
    EXPECT_EQ(late, QList<NetworkPathSnapshot>{wifi});
    monitor.removeObserver(id);
    // An id that was never registered is ignored.
    monitor.removeObserver(QUuid::createUuid());
    monitor.report(NetworkPathSnapshot{false, {}});
    EXPECT_EQ(early.size(), 2);
    // The lost path reaches only the remaining observer: late grows to two while early stays at
    // two.
    EXPECT_EQ(late.size(), 2);
    EXPECT_FALSE(monitor.isSatisfied());
    EXPECT_EQ(networkInterfaceKindFromString("wiredEthernet"), NetworkInterfaceKind::wiredEthernet);
    // An unrecognised spelling gives no value instead of falling back to a default kind.
    EXPECT_FALSE(networkInterfaceKindFromString("Wifi"));
}
