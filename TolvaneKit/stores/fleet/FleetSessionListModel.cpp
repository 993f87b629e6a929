/*
 * Presents a copy of the store's combined session list to Qt views. Views read only that copy, so
 * they stay consistent until reload, run on the store's change signal, swaps in a new one. Without
 * a store the model stays empty.
 */
#include "TolvaneKit/stores/fleet/FleetSessionListModel.h"

#include "TolvaneKit/stores/fleet/FleetStore.h"

namespace tolvane {

FleetSessionListModel::FleetSessionListModel(FleetStore* store, QObject* parent)
    : QAbstractListModel(parent), m_store(store)
{
    if (!store) return;
    m_rows = store->allSessions();
    connect(store, &FleetStore::sessionsChanged, this, &FleetSessionListModel::reload);
}

int FleetSessionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FleetSessionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const MergedSession& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.displayTitle();
    case SessionIDRole: return row.sessionID;
    case MachineRole: return row.location().rawValue;
    case CLIRole: return row.cli.rawValue;
    case CreatedRole: return row.created;
    case AttachedRole: return row.attached;
    default: return {};
    }
}

QHash<int, QByteArray> FleetSessionListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SessionIDRole, "sessionID");
    names.insert(MachineRole, "machine");
    names.insert(CLIRole, "cli");
    names.insert(CreatedRole, "created");
    names.insert(AttachedRole, "attached");
    return names;
}

// An equal list signals nothing, and a different length resets the model. With equal length at
// least one row differs here, so both scans stop at a real difference: A B C D against A X Y D
// gives first 1 and last 2.
void FleetSessionListModel::reload()
{
    if (!m_store) return;
    QList<MergedSession> next = m_store->allSessions();
    if (next == m_rows) return;
    if (next.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        return;
    }
    // Same length: only the changed range is reported.
    qsizetype first = 0;
    while (first < next.size() && next.at(first) == m_rows.at(first)) ++first;
    qsizetype last = next.size() - 1;
    while (last > first && next.at(last) == m_rows.at(last)) --last;
    // Replaced before the signal, because views call data() in response and must find the new
    // rows.
    m_rows = std::move(next);
    Q_EMIT dataChanged(index(int(first)), index(int(last)));
}

} // namespace tolvane
