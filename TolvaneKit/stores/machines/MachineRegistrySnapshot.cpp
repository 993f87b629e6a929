#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include "TolvaneKit/platform/HostOS.h"

#include <mutex>

namespace tolvane::MachineRegistrySnapshot {

namespace {

std::shared_ptr<const State> initialState()
{
    auto state = std::make_shared<State>();
    const MachineRow server = builtinServerRow();
    state->rows.insert(server.id, server);
    state->order.append(server.id);
    state->published.append(server);
    return state;
}

struct Storage {
    std::mutex lock;
    std::shared_ptr<const State> state = initialState(); // guarded by lock
};

Storage& storage()
{
    static Storage instance;
    return instance;
}

} // namespace

std::optional<MachineRow> State::row(const MachineID& id) const
{
    const auto it = rows.constFind(id);
    if (it == rows.constEnd()) return std::nullopt;
    return *it;
}

std::optional<MachineID> State::firstID(MachineOS wanted) const
{
    for (const MachineID& id : order) {
        const auto it = rows.constFind(id);
        if (it != rows.constEnd() && it->os == wanted) return id;
    }
    return std::nullopt;
}

QList<MachineID> State::activeOrderedIDs() const
{
    QList<MachineID> out;
    out.reserve(order.size());
    for (const MachineID& id : order) {
        const auto it = rows.constFind(id);
        if (it == rows.constEnd() || !it->isDisconnected()) out.append(id); // "server" is never disconnected
    }
    return out;
}

qsizetype State::rank(const MachineID& id) const
{
    const qsizetype index = order.indexOf(id);
    return index < 0 ? notRanked : index;
}

QHash<QString, QString> State::shortNames() const
{
    QHash<QString, QString> out;
    out.reserve(rows.size());
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) out.insert(it.key().rawValue, it->shortName);
    return out;
}

std::optional<MachineID> State::thisMachineID() const
{
    const MachineOS host = HostOS::current();
    for (const MachineID& id : order) {
        if (id.isServer()) continue;
        const auto it = rows.constFind(id);
        if (it != rows.constEnd() && it->os == host) return id;
    }
    return std::nullopt;
}

MachineRow builtinServerRow()
{
    return MachineRow(MachineID::server(), QStringLiteral("Server"), std::nullopt, MachineOS::linux,
                      QStringLiteral("server"), 0, true, true);
}

void publish(const QList<MachineRow>& rows, bool fromServer)
{
    // Built outside the lock; the lock only guards the swap.
    auto next = std::make_shared<State>();
    next->published = rows;
    next->rows.reserve(rows.size());
    for (const MachineRow& row : rows) {
        if (!next->rows.contains(row.id)) next->rows.insert(row.id, row);
        if (row.isReady()) next->order.append(row.id);
    }
    Storage& s = storage();
    std::shared_ptr<const State> previous;
    {
        const std::lock_guard guard(s.lock);
        next->fetched = fromServer || s.state->fetched;
        previous = std::exchange(s.state, std::move(next));
    }
    // `previous` is released here, outside the lock.
}

std::shared_ptr<const State> current()
{
    Storage& s = storage();
    const std::lock_guard guard(s.lock);
    return s.state;
}

std::optional<MachineRow> row(const MachineID& id)
{
    return current()->row(id);
}

MachineOS os(const QString& machine)
{
    const MachineID id(machine);
    if (const auto found = row(id); found && found->os != MachineOS::unknown) return found->os;
    return id.isServer() ? MachineOS::linux : MachineOS::unknown;
}

bool isDisconnected(const MachineID& id)
{
    if (id.isServer()) return false;
    const auto found = row(id);
    return found && found->disconnected;
}

std::optional<MachineID> firstID(MachineOS os)
{
    return current()->firstID(os);
}

QList<MachineID> orderedIDs()
{
    return current()->order;
}

QList<MachineID> activeOrderedIDs()
{
    return current()->activeOrderedIDs();
}

QList<MachineRow> allRows()
{
    return current()->published;
}

qsizetype rank(const MachineID& id)
{
    return current()->rank(id);
}

QHash<QString, QString> shortNames()
{
    return current()->shortNames();
}

bool loaded()
{
    return current()->fetched;
}

std::optional<MachineID> thisMachineID()
{
    return current()->thisMachineID();
}

} // namespace tolvane::MachineRegistrySnapshot
