/*
 * One view of the network path, compared as a whole to tell a real change from a repeat.
 */
#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class NetworkInterfaceKind { wifi, cellular, wiredEthernet, loopback, other };

QString toString(NetworkInterfaceKind kind);
std::optional<NetworkInterfaceKind> networkInterfaceKindFromString(const QString& raw);

struct NetworkPathSnapshot {
    // True by default, so the path counts as usable until a source reports otherwise.
    bool isSatisfied = true;
    QSet<NetworkInterfaceKind> interfaces;
    friend bool operator==(const NetworkPathSnapshot&, const NetworkPathSnapshot&) = default;
};

} // namespace tolvane
