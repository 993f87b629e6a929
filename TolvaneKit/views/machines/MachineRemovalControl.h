#pragma once
// Removes a machine from the fleet behind the typed two-step confirmation:
// the setup client archives the machine's sessions one by one and then
// deletes the machine. A removal that succeeds awaits `onChanged` with the
// result sentence (the machine's name + " was removed from Tolvane.", plus
// what the owner still has to do) before the confirmation closes; one that
// fails is shown, logged and reported ("machine_removal_error" through the
// error outbox) and leaves the confirmation open for another try.

#include "TolvaneKit/networking/machines/ComputerSetupClient.h"
#include "TolvaneKit/views/machines/MachineConfirmControl.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class MachineRemovalControl : public MachineConfirmControl {
    Q_OBJECT
public:
    using Changed = std::function<QCoro::Task<void>(QString sentence)>;

    MachineRemovalControl(MachineControlContext context, QString machine, QString name, Changed onChanged,
                          QWidget* parent = nullptr);

    /// The sentence of a finished removal.
    static QString resultSentence(const QString& name, const ComputerSetupClient::Removed& removed);
    static QString explanation()
    {
        return QStringLiteral("Tolvane archives this computer's sessions, removes it from your list, revokes its "
                              "access, and tries to uninstall the Tolvane helper from it; your files stay, and you "
                              "can add a computer to connect it again.");
    }

protected:
    void confirmed() override;

private:
    Changed m_onChanged;
};

} // namespace tolvane
