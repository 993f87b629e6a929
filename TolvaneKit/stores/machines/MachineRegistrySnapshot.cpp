/*
 * Keeps the machine list as a shared pointer to an immutable state behind one mutex. publish()
 * builds a new state and swaps the pointer. Readers go through current(), which copies the pointer
 * under the lock, and then work on that state unlocked. The later half defines members and helpers
 * declared by the models, each of which passes the current state, or something read from it, on to
 * code that knows nothing of the storage.
 */
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/models/organizer/RailSortMode.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"

#include <mutex>

namespace tolvane::MachineRegistrySnapshot {

namespace {

// Fills the collections by hand because it runs while the static in storage() is being
// constructed; calling publish() here would enter that initialisation again.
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

// A function-local static is initialised once even when several threads arrive together, so the
// first reader on any thread finds the built-in server row.
Storage& storage()
{
    static Storage instance;
    return instance;
}

} // namespace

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
        // The first row of an id wins the lookup. `order` takes the id of every ready row without
        // such a check, so an id listed twice as ready stands there twice.
        if (!next->rows.contains(row.id)) next->rows.insert(row.id, row);
        if (row.isReady()) next->order.append(row.id);
    }
    Storage& s = storage();
    std::shared_ptr<const State> previous;
    {
        const std::lock_guard guard(s.lock);
        // Read under the lock because it depends on the state being replaced. Once true it stays
        // true: publish(rows, true) followed by publish(rows, false) still leaves loaded() true.
        next->fetched = fromServer || s.state->fetched;
        previous = std::exchange(s.state, std::move(next));
    }
    // `previous` is released here, outside the lock.
}

// The copied pointer keeps its state alive, so a caller may go on reading it after later publishes
// have replaced it.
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
    return current()->os(MachineID(machine));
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

namespace tolvane {

// MachineID's reads of the current machine list live here, with the list, so
// the model itself depends on no store (models pass a MachineDirectory).
QString MachineID::displayName() const
{
    return MachineRegistrySnapshot::current()->displayName(*this);
}

QString MachineID::shortName() const
{
    return MachineRegistrySnapshot::current()->shortName(*this);
}

QString MachineID::symbolName() const
{
    return MachineRegistrySnapshot::current()->symbolName(*this);
}

QString MachineID::nameOnThisMac() const
{
    return MachineRegistrySnapshot::current()->nameOnThisMac(*this);
}

namespace SessionRowCapabilities {

std::optional<QString> deleteReason(const MergedSession& row)
{
    // The temporary pointer lives until the end of the full expression, so the state passed by
    // reference outlasts the call even if a publish happens meanwhile.
    return deleteReason(row, *MachineRegistrySnapshot::current());
}

std::optional<QString> renameReason(const MergedSession& row)
{
    return renameReason(row, *MachineRegistrySnapshot::current());
}

} // namespace SessionRowCapabilities

namespace ChatBubbleStyle {

QString registryMachineOS(const QString& machine)
{
    return toString(MachineRegistrySnapshot::os(machine));
}

} // namespace ChatBubbleStyle

// The rail's reads of the current machine list (its order and, for archived
// rows, its names).
RailSortContext RailSortContext::current()
{
    return RailSortContext(RailSortModes::machineOrder());
}

namespace RailSortModes {

QList<MachineID> machineOrder()
{
    return MachineRegistrySnapshot::orderedIDs();
}

QList<MachineID> machineOrder(const QList<MachineID>& including)
{
    // The inner call is the overload without arguments, which reads the snapshot; the outer one is
    // the overload taking two lists.
    return machineOrder(machineOrder(), including);
}

} // namespace RailSortModes

namespace SessionOrganizer {

QList<OrganizedSession> organize(const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries)
{
    return organize(rows, entries, *MachineRegistrySnapshot::current());
}

} // namespace SessionOrganizer
} // namespace tolvane
