/*
 * Holds the latest path snapshot and passes changes on to observers. Both sources, the system
 * backend and the interface poll, build a fresh snapshot and hand it to report, which compares,
 * stores and notifies. The snapshot, the observer table and the "has reported" flag share one
 * lock, and observers are called after it is released.
 */
#include "TolvaneKit/networking/transport/NetworkPathMonitor.h"

#include "TolvaneKit/core/StartupWork.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkInformation>
#include <QtNetwork/QNetworkInterface>

namespace tolvane {

QString toString(NetworkInterfaceKind kind)
{
    switch (kind) {
    case NetworkInterfaceKind::wifi: return QStringLiteral("wifi");
    case NetworkInterfaceKind::cellular: return QStringLiteral("cellular");
    case NetworkInterfaceKind::wiredEthernet: return QStringLiteral("wiredEthernet");
    case NetworkInterfaceKind::loopback: return QStringLiteral("loopback");
    case NetworkInterfaceKind::other: return QStringLiteral("other");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// Inverse of toString by trying each kind, so the names live in one place. The match is exact:
// "WiFi" gives nothing. A new kind must be added to this list too.
std::optional<NetworkInterfaceKind> networkInterfaceKindFromString(const QString& raw)
{
    for (auto kind : {NetworkInterfaceKind::wifi, NetworkInterfaceKind::cellular, NetworkInterfaceKind::wiredEthernet,
                      NetworkInterfaceKind::loopback, NetworkInterfaceKind::other})
        if (toString(kind) == raw) return kind;
    return std::nullopt;
}

NetworkPathMonitor::NetworkPathMonitor(QObject* parent)
    : QObject(parent)
{
}

NetworkPathMonitor& NetworkPathMonitor::shared()
{
    static NetworkPathMonitor* monitor = [] {
        // The application object becomes the parent and deletes the monitor, so the first call
        // belongs after its creation and no use may follow its destruction.
        auto* m = new NetworkPathMonitor(QCoreApplication::instance());
        // Loading the system's network backend (its plugin, GLib's I/O
        // libraries, a bus connection) takes milliseconds the first screen
        // does not need: until it reports, the path counts as usable.
        StartupWork::afterFirstScreen(m, [m] { m->startSystemWatch(); });
        return m;
    }();
    return *monitor;
}

bool NetworkPathMonitor::isSatisfied() const
{
    std::lock_guard lock(m_lock);
    return m_snapshot.isSatisfied;
}

NetworkPathSnapshot NetworkPathMonitor::currentSnapshot() const
{
    std::lock_guard lock(m_lock);
    return m_snapshot;
}

QUuid NetworkPathMonitor::observeChanges(Observer observer)
{
    const QUuid id = QUuid::createUuid();
    std::optional<NetworkPathSnapshot> current;
    {
        std::lock_guard lock(m_lock);
        m_observers.insert(id, observer);
        // Before the first report the snapshot is just the default, so a new observer is not
        // called with it and waits for a real one.
        if (m_hasReceivedUpdate) current = m_snapshot;
    }
    if (current && observer) observer(*current);
    return id;
}

// A report that has already copied the observers may still call this one after the removal.
void NetworkPathMonitor::removeObserver(const QUuid& id)
{
    std::lock_guard lock(m_lock);
    m_observers.remove(id);
}

void NetworkPathMonitor::report(const NetworkPathSnapshot& snapshot)
{
    QList<Observer> toCall;
    {
        std::lock_guard lock(m_lock);
        // The first report counts as a change even when it equals the default: "usable, no
        // interfaces" is then news, because nobody has been told yet.
        const bool changed = !m_hasReceivedUpdate || !(m_snapshot == snapshot);
        m_snapshot = snapshot;
        m_hasReceivedUpdate = true;
        if (changed) toCall = m_observers.values();
    }
    // Called without the lock, so an observer may ask for the snapshot or remove itself without a
    // deadlock.
    for (const Observer& observer : toCall)
        if (observer) observer(snapshot);
}

void NetworkPathMonitor::startSystemWatch()
{
    if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
        QNetworkInformation* info = QNetworkInformation::instance();
        auto publish = [this, info] {
            NetworkPathSnapshot s;
            // Only a definite Disconnected makes the path unusable; Unknown and the local levels
            // count as usable.
            s.isSatisfied = info->reachability() != QNetworkInformation::Reachability::Disconnected;
            // The backend names a single medium, so this set has at most one kind, while the poll
            // can collect several.
            switch (info->transportMedium()) {
            case QNetworkInformation::TransportMedium::Ethernet: s.interfaces.insert(NetworkInterfaceKind::wiredEthernet); break;
            case QNetworkInformation::TransportMedium::WiFi: s.interfaces.insert(NetworkInterfaceKind::wifi); break;
            case QNetworkInformation::TransportMedium::Cellular: s.interfaces.insert(NetworkInterfaceKind::cellular); break;
            case QNetworkInformation::TransportMedium::Bluetooth: s.interfaces.insert(NetworkInterfaceKind::other); break;
            case QNetworkInformation::TransportMedium::Unknown: break;
            }
            report(s);
        };
        // One change of network may fire both signals; report drops the second snapshot if it is
        // equal.
        connect(info, &QNetworkInformation::reachabilityChanged, this, publish);
        connect(info, &QNetworkInformation::transportMediumChanged, this, publish);
        // The signals tell only of later changes, so the present state is published once by hand.
        publish();
        return;
    }
    // No backend: read the interfaces now and every few seconds.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(5000);
    connect(m_pollTimer, &QTimer::timeout, this, &NetworkPathMonitor::pollInterfaces);
    m_pollTimer->start();
    // The timer first fires after 5 seconds; this call gives the first report at once.
    pollInterfaces();
}

void NetworkPathMonitor::pollInterfaces()
{
    NetworkPathSnapshot s;
    // The default is true, so without this line a machine with no running interface would count as
    // usable.
    s.isSatisfied = false;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)) continue;
        switch (iface.type()) {
        case QNetworkInterface::Loopback: s.interfaces.insert(NetworkInterfaceKind::loopback); break;
        case QNetworkInterface::Ethernet: s.interfaces.insert(NetworkInterfaceKind::wiredEthernet); break;
        case QNetworkInterface::Wifi: s.interfaces.insert(NetworkInterfaceKind::wifi); break;
        default: s.interfaces.insert(NetworkInterfaceKind::other); break;
        }
        // The home server may be on this machine: loopback alone still counts.
        s.isSatisfied = true;
    }
    // Sent on every round; equal rounds stop in report and do not reach the observers.
    report(s);
}

} // namespace tolvane
