/*
 * Maps the OS values to their raw texts and back, and resolves the looser texts of a machine row,
 * where aliases count and a failure is unknown rather than no value.
 */
#include "TolvaneKit/models/machines/MachineOS.h"

namespace tolvane {

QString toString(MachineOS os)
{
    switch (os) {
    case MachineOS::linux: return QStringLiteral("linux");
    case MachineOS::macos: return QStringLiteral("macos");
    case MachineOS::windows: return QStringLiteral("windows");
    case MachineOS::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

std::optional<MachineOS> machineOSFromString(const QString& text)
{
    // Comparing with toString keeps both directions in step, but a new OS must be added to this
    // list too.
    for (MachineOS os : {MachineOS::linux, MachineOS::macos, MachineOS::windows, MachineOS::unknown})
        if (text == toString(os)) return os;
    return std::nullopt;
}

MachineOS resolveMachineOS(const std::optional<QString>& os, const std::optional<QString>& kind)
{
    // An `os` of "freebsd" with a `kind` of "mac" gives unknown; no `os` with a `kind` of "Mac"
    // gives macos.
    const QString text = (os ? *os : kind ? *kind : QString()).toLower();
    if (text == QLatin1String("linux")) return MachineOS::linux;
    if (text == QLatin1String("macos") || text == QLatin1String("mac") || text == QLatin1String("darwin"))
        return MachineOS::macos;
    if (text == QLatin1String("windows") || text == QLatin1String("win")) return MachineOS::windows;
    return MachineOS::unknown;
}

} // namespace tolvane
