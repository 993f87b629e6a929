/*
 * Describes the current network for a connection trace by joining a path snapshot with a set of
 * flags. Both sources can be passed to the constructor, with the shared path monitor and
 * systemFlags as fallbacks. Nothing is cached here: each snapshot call asks both again.
 */
#include "TolvaneKit/diagnostics/ConnectionNetworkMonitor.h"

#include "TolvaneKit/networking/transport/NetworkPathMonitor.h"

#include <QtNetwork/QNetworkInformation>

namespace tolvane {

ConnectionNetworkMonitor::ConnectionNetworkMonitor(NetworkPathMonitor* paths, FlagSource flags)
    : m_paths(paths ? paths : &NetworkPathMonitor::shared())
    , m_flags(flags ? std::move(flags) : FlagSource(&ConnectionNetworkMonitor::systemFlags))
{
}

ConnectionTrace::Network ConnectionNetworkMonitor::snapshot() const
{
    return network(m_paths->currentSnapshot(), m_flags());
}

ConnectionTrace::Network ConnectionNetworkMonitor::network(const NetworkPathSnapshot& path, Flags flags)
{
    using Type = ConnectionTraceContract::NetworkType;
    ConnectionTrace::Network out;
    // The order decides when several interfaces are present: wifi together with wired Ethernet is
    // reported as wifi.
    if (path.interfaces.contains(NetworkInterfaceKind::wifi)) out.type = Type::wifi;
    else if (path.interfaces.contains(NetworkInterfaceKind::cellular)) out.type = Type::cellular;
    else if (path.interfaces.contains(NetworkInterfaceKind::wiredEthernet)) out.type = Type::wired;
    else out.type = Type::unknown;
    out.constrained = flags.constrained;
    out.expensive = flags.expensive;
    return out;
}

ConnectionNetworkMonitor::Flags ConnectionNetworkMonitor::systemFlags()
{
    // The instance exists only once the path monitor loaded a backend; it is
    // never loaded here (that would pick a backend on an arbitrary thread).
    const QNetworkInformation* info = QNetworkInformation::instance();
    // Without an instance the metered value is false, so an unknown state reads the same as an
    // unmetered one.
    return Flags{false, info != nullptr && info->isMetered()};
}

} // namespace tolvane
