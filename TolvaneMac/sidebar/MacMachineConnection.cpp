/*
 * Maps a machine's status text and disconnected flag to a dot, and the dot to a colour; the
 * overloads taking a machine id look the flag up first.
 */
#include "TolvaneMac/sidebar/MacMachineConnection.h"

#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

namespace tolvane::MacMachineConnection {

Dot dot(const QString& status, bool disconnected)
{
    if (disconnected) return Dot::gray;
    if (status.isEmpty()) return Dot::gray;
    // The match is exact: "went offline" gives red, "Offline" gives green.
    if (status.contains(QLatin1String("offline"), Qt::CaseSensitive)) return Dot::red;
    return Dot::green;
}

Dot dot(const QString& status, const MachineID& machine)
{
    return dot(status, MachineRegistrySnapshot::isDisconnected(machine));
}

QColor color(Dot dot)
{
    switch (dot) {
    case Dot::gray: return QColor(0x8E, 0x8E, 0x93);
    case Dot::red: return QColor(0xFF, 0x3B, 0x30);
    case Dot::green: return QColor(0x34, 0xC7, 0x59);
    }
    // Reached only by a value outside the enumerators, which is painted gray.
    return QColor(0x8E, 0x8E, 0x93);
}

QColor dotColor(const QString& status, const MachineID& machine)
{
    return color(dot(status, machine));
}

} // namespace tolvane::MacMachineConnection
