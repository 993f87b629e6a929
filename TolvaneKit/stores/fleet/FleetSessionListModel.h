#pragma once
// A list model over the fleet store's combined session list, newest first,
// for list views of kit clients. It re-reads the list when the store says
// the sessions changed and reports the smallest changed row range: rows
// that stayed the same at both ends are left alone.

#include "TolvaneKit/models/sessions/MergedSession.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>

namespace tolvane {

class FleetStore;

class FleetSessionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SessionIDRole = Qt::UserRole + 1, MachineRole, CLIRole, CreatedRole, AttachedRole };

    explicit FleetSessionListModel(FleetStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MergedSession>& rows() const { return m_rows; }

private:
    void reload();

    QPointer<FleetStore> m_store;
    QList<MergedSession> m_rows;
};

} // namespace tolvane
