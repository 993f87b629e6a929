/*
 * Answers lookups over one state of the machine list by combining `rows`, a hash that gives a
 * machine's data, with `order`, which gives the sequence. Searches for a first match walk `order`,
 * because a hash has no dependable order, and check that a row exists before reading it.
 * displayName and shortName need only `rows` and fall back to the raw key.
 */
#include "TolvaneKit/models/machines/MachineDirectory.h"

#include "TolvaneKit/platform/HostOS.h"

namespace tolvane {

std::optional<MachineRow> MachineDirectory::row(const MachineID& id) const
{
    const auto it = rows.constFind(id);
    if (it == rows.constEnd()) return std::nullopt;
    return *it;
}

std::optional<MachineID> MachineDirectory::firstID(MachineOS wanted) const
{
    for (const MachineID& id : order) {
        const auto it = rows.constFind(id);
        if (it != rows.constEnd() && it->os == wanted) return id;
    }
    return std::nullopt;
}

QList<MachineID> MachineDirectory::activeOrderedIDs() const
{
    QList<MachineID> out;
    out.reserve(order.size());
    for (const MachineID& id : order) {
        const auto it = rows.constFind(id);
        // An id without a row is kept, since nothing marks it as disconnected.
        if (it == rows.constEnd() || !it->isDisconnected()) out.append(id); // "server" is never disconnected
    }
    return out;
}

qsizetype MachineDirectory::rank(const MachineID& id) const
{
    const qsizetype index = order.indexOf(id);
    // With the largest value for an absent id, an ascending sort by rank puts unlisted machines
    // last.
    return index < 0 ? notRanked : index;
}

QHash<QString, QString> MachineDirectory::shortNames() const
{
    QHash<QString, QString> out;
    out.reserve(rows.size());
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) out.insert(it.key().rawValue, it->shortName);
    return out;
}

std::optional<MachineID> MachineDirectory::thisMachineID() const
{
    const MachineOS host = HostOS::current();
    for (const MachineID& id : order) {
        if (id.isServer()) continue;
        const auto it = rows.constFind(id);
        // This matches by OS, not by identity: if two listed machines run the host's OS, the
        // earlier one is taken.
        if (it != rows.constEnd() && it->os == host) return id;
    }
    return std::nullopt;
}

QString MachineDirectory::displayName(const MachineID& id) const
{
    const auto it = rows.constFind(id);
    return it == rows.constEnd() ? id.rawValue : it->name;
}

QString MachineDirectory::shortName(const MachineID& id) const
{
    const auto it = rows.constFind(id);
    return it == rows.constEnd() ? id.rawValue : it->shortName;
}

QString MachineDirectory::symbolName(const MachineID& id) const
{
    if (const auto it = rows.constFind(id); it != rows.constEnd()) return it->symbolName();
    return id.isServer() ? QStringLiteral("server.rack") : QStringLiteral("desktopcomputer");
}

QString MachineDirectory::nameOnThisMac(const MachineID& id) const
{
    // An empty optional equals no id, so without a match each machine keeps its own name.
    if (thisMachineID() == id) return QStringLiteral("This Mac");
    return displayName(id);
}

MachineOS MachineDirectory::os(const MachineID& id) const
{
    if (const auto it = rows.constFind(id); it != rows.constEnd() && it->os != MachineOS::unknown) return it->os;
    return id.isServer() ? MachineOS::linux : MachineOS::unknown;
}

} // namespace tolvane
