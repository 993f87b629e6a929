#pragma once
// Disconnects a machine from the fleet (the home server stops checking it and
// hides its sessions; nothing on the computer is deleted) behind the typed
// two-step confirmation, or connects a disconnected one at one press. One
// request per change, POST "/api/home/machines/<key>/connection"
// {"connected"}; an accepted change closes the confirmation, then awaits
// `onChanged` (the page reloads its machines) before the control is usable
// again. A failure is shown, logged and reported ("machine_connection_error"
// through the error outbox) and leaves everything as it was.

#include "TolvaneKit/views/machines/MachineConfirmControl.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class MachineDisconnectControl : public MachineConfirmControl {
    Q_OBJECT
public:
    using Changed = std::function<QCoro::Task<void>()>;

    MachineDisconnectControl(MachineControlContext context, QString machine, QString name, bool initiallyDisconnected,
                             Changed onChanged, QWidget* parent = nullptr);

    bool disconnected() const { return m_disconnected; }
    /// Sends the change (the "Connect" and the confirming button).
    void changeConnection(bool connected);

    static QString explanation()
    {
        return QStringLiteral("Tolvane stops checking this computer and hides its sessions. Nothing on the computer "
                              "is deleted. Connect brings it back.");
    }
    static QString rejectedMessage() { return QStringLiteral("The connection could not be updated."); }

protected:
    void confirmed() override { changeConnection(false); }
    bool armed() const override { return !m_disconnected; }

private:
    void renderConnect();

    Changed m_onChanged;
    bool m_disconnected;
    class QPushButton* m_connect;
};

} // namespace tolvane
