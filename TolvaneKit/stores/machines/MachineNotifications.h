#pragma once
// The process-wide announcements about machines: a completed connection
// change (whose observers apply it to their registry store, and reload their
// session lists after a connect) and a saved change of the owner's machine
// names and icons (whose observers refresh their display-name store).
// Posted and received on the main thread.

#include "TolvaneKit/models/machines/MachineConnectionState.h"

#include <QtCore/QObject>

namespace tolvane {

class MachineNotifications : public QObject {
    Q_OBJECT
public:
    /// The one notifier of the process (made on first use, on the main thread).
    static MachineNotifications& shared();

    void postMachineConnectionChanged(const MachineConnectionState& state) { Q_EMIT machineConnectionChanged(state); }
    void postAccountMachineDisplayChanged() { Q_EMIT accountMachineDisplayChanged(); }

Q_SIGNALS:
    void machineConnectionChanged(const tolvane::MachineConnectionState& state);
    void accountMachineDisplayChanged();

private:
    using QObject::QObject;
};

} // namespace tolvane
