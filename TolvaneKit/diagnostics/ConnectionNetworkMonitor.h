#pragma once
// The network path every connection trace records when it begins: the kind
// of path (Wi-Fi, cellular, wired, none of these) and whether it is
// constrained or expensive. It reads the application's path monitor, which
// follows the system; it notifies nobody and keeps no history. The
// application context holds the one instance.
//
// The kind is the first that applies, tested in this order: the path uses a
// Wi-Fi interface, a cellular one, a wired Ethernet one; otherwise (loopback
// only, other kinds, no report yet) "unknown". The path's usability is not
// consulted. Safe to call from any thread.

#include "TolvaneKit/diagnostics/ConnectionTrace.h"
#include "TolvaneKit/networking/transport/NetworkPathSnapshot.h"

#include <functional>

namespace tolvane {

class NetworkPathMonitor;

class ConnectionNetworkMonitor {
public:
    /// The constrained (low-data) and expensive (metered) flags of the path.
    struct Flags {
        bool constrained = false;
        bool expensive = false;
    };
    using FlagSource = std::function<Flags()>;

    /// Reads `paths` (the process's monitor when null); `flags` gives the two
    /// flags (default: the system's metered flag, never constrained).
    explicit ConnectionNetworkMonitor(NetworkPathMonitor* paths = nullptr, FlagSource flags = {});

    /// The current path as a trace's network value. Never blocks, never fails.
    ConnectionTrace::Network snapshot() const;

    /// The mapping alone: the kind from the path's interfaces, the flags as given.
    static ConnectionTrace::Network network(const NetworkPathSnapshot& path, Flags flags);
    /// The system's flags: metered as reported by QNetworkInformation (false
    /// without a backend); Linux has no low-data mode, so never constrained.
    static Flags systemFlags();

private:
    NetworkPathMonitor* m_paths;
    FlagSource m_flags;
};

} // namespace tolvane
