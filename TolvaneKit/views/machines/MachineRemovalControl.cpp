/*
 * Gives the confirmation base class the texts for a removal and the action behind it. confirmed()
 * starts a task owned by the widget, which removes the machine and then either shows and reports
 * the failure or passes a result sentence to m_onChanged and closes. The busy flag is set before
 * the task starts and cleared only once the outcome has been handled, so a second confirmation in
 * between does nothing.
 */
#include "TolvaneKit/views/machines/MachineRemovalControl.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/machines/ComputerSetupModel.h"

namespace tolvane {

// The name is copied to the base and not moved, because the same call also reads it for the texts
// and the order in which arguments are evaluated is not fixed.
MachineRemovalControl::MachineRemovalControl(MachineControlContext context, QString machine, QString name,
                                             Changed onChanged, QWidget* parent)
    : MachineConfirmControl(std::move(context), machine, name,
                            Texts{QStringLiteral("remove"), QStringLiteral("Remove ") + name, QStringLiteral("trash"),
                                  explanation(), QStringLiteral("Remove ") + name, QStringLiteral("Removing computer…")},
                            parent)
    , m_onChanged(std::move(onChanged))
{
    render();
}

// The two additions are independent: with pcCleaned false and a follow-up of "manual_approval" the
// owner reads all three sentences, in this order.
QString MachineRemovalControl::resultSentence(const QString& name, const ComputerSetupClient::Removed& removed)
{
    QString sentence = name + QStringLiteral(" was removed from Tolvane.");
    if (!removed.pcCleaned) sentence += QStringLiteral(" Uninstall Tolvane on that computer to remove its helper.");
    if (removed.tailscaleFollowUp == QLatin1String("manual_approval"))
        sentence += QStringLiteral(" Ask Tolvane to remove its Tailscale device and review the approval card.");
    return sentence;
}

void MachineRemovalControl::confirmed()
{
    if (busy()) return;
    setBusy(true);
    // Removes the message of an earlier failed try while the new one runs.
    setError(std::nullopt);
    const MachineControlContext context = m_context;
    const QString machine = m_machine;
    const QString name = m_name;
    OwnedTask::start(this, QStringLiteral("machine removal"),
                     [this, context, machine, name](CancellationToken token) -> QCoro::Task<void> {
        // A throw-away model per removal, as the setup flow keeps no state between calls.
        std::optional<ComputerSetupClient::Removed> removed;
        // After the try block either this or `removed` is set, so `*removed` further down is valid
        // once the failure branch has returned.
        std::optional<QString> failure;
        try {
            ComputerSetupModel model(ComputerSetupClient(context.client), context.clock);
            QCoro::Task<ComputerSetupClient::Removed> removing = model.remove(MachineID(machine));
            removed = co_await std::move(removing);
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = ComputerSetupClient::describe(std::current_exception());
        }
        if (token.isCancelled()) co_return;
        if (failure) {
            setError(*failure);
            Log::failure(QStringLiteral("machine removal failed: ") + *failure);
            MachineControlReports::send(this, m_context, QStringLiteral("machine_removal_error"), machine, *failure);
            setBusy(false);
            co_return;
        }
        if (m_onChanged) {
            QCoro::Task<void> told = m_onChanged(resultSentence(name, *removed));
            co_await std::move(told);
            // The receiver may have taken this widget down while it was awaited, so cancellation
            // is checked again before close() and setBusy() touch it.
            if (token.isCancelled()) co_return;
        }
        close();
        setBusy(false);
    });
}

} // namespace tolvane
