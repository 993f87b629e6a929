/*
 * Adds the connection request and a "Connect" button to the typed confirmation. Both ways in meet
 * in `changeConnection`, which sends one request and then takes either the failure path or the
 * accepted path. `m_disconnected` decides which button shows: the base's icon through `armed`, or
 * the one made here through `renderConnect`. The base does not know the extra button, so changes
 * of the busy flag need `renderConnect` as well.
 */
#include "TolvaneKit/views/machines/MachineDisconnectControl.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/machines/MachineConnectionResponse.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/machines/ComputerSetupClient.h"
#include "TolvaneKit/networking/machines/MachineConnectionService.h"
#include "TolvaneKit/stores/machines/MachineNotifications.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace tolvane {

// The name is used several times among the base's arguments, which have no fixed order of
// evaluation, so it is copied and not moved.
MachineDisconnectControl::MachineDisconnectControl(MachineControlContext context, QString machine, QString name,
                                                   bool initiallyDisconnected, Changed onChanged, QWidget* parent)
    : MachineConfirmControl(std::move(context), machine, name,
                            Texts{QStringLiteral("disconnect"), QStringLiteral("Disconnect ") + name,
                                  QStringLiteral("network.slash"), explanation(), QStringLiteral("Disconnect ") + name,
                                  QStringLiteral("Updating connection…")},
                            parent)
    , m_onChanged(std::move(onChanged))
    , m_disconnected(initiallyDisconnected)
{
    m_connect = new QPushButton(QStringLiteral("Connect"), leadRow());
    m_connect->setObjectName(QStringLiteral("machine-connect-") + m_machine);
    m_connect->setAccessibleName(QStringLiteral("Connect ") + m_name);
    connect(m_connect, &QPushButton::clicked, this, [this] { changeConnection(true); });
    // Index 0 puts the button before the icon; only one of the two shows at a time.
    static_cast<QHBoxLayout*>(leadRow()->layout())->insertWidget(0, m_connect);
    connect(this, &MachineConfirmControl::confirmationChanged, this, [this] { renderConnect(); });
    // From here `armed` reaches this class's override and `m_disconnected` is set, so the first
    // render is right.
    render();
    renderConnect();
}

void MachineDisconnectControl::renderConnect()
{
    m_connect->setVisible(m_disconnected);
    m_connect->setEnabled(!busy());
}

void MachineDisconnectControl::changeConnection(bool connected)
{
    if (busy()) return;
    setBusy(true);
    setError(std::nullopt);
    renderConnect();
    const APIClient client = m_context.client;
    const QString machine = m_machine;
    OwnedTask::start(this, QStringLiteral("machine connection"),
                     [this, client, machine, connected](CancellationToken token) -> QCoro::Task<void> {
        std::optional<QString> failure;
        std::optional<MachineConnectionState> state;
        try {
            const Endpoint endpoint = Endpoint::machineConnection(machine);
            QCoro::Task<MachineConnectionResponse> sent = client.post<MachineConnectionResponse>(
                endpoint, MachineConnectionService::requestBody(connected), token);
            const MachineConnectionResponse answer = co_await std::move(sent);
            // A refusal inside a valid answer and a thrown error both end up in `failure` and
            // share one path below.
            if (answer.ok) state = answer.machine;
            else failure = answer.error.value_or(rejectedMessage());
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = ComputerSetupClient::describe(std::current_exception());
        }
        // Checked after the wait and before any member is used, as a cancelled task must not touch
        // this control.
        if (token.isCancelled()) co_return;
        if (failure) {
            setError(*failure);
            Log::failure(QStringLiteral("machine connection update failed: ") + *failure);
            MachineControlReports::send(this, m_context, QStringLiteral("machine_connection_error"), machine, *failure);
            // The confirmation is not closed, so the typed name stays and the action can be
            // pressed again.
            setBusy(false);
            renderConnect();
            co_return;
        }
        // Set before `close`, whose render and signal then show the right button for the new
        // state.
        m_disconnected = !connected;
        if (state) MachineNotifications::shared().postMachineConnectionChanged(*state);
        close();
        if (m_onChanged) {
            // The control stays busy during the reload, which also keeps the card from rebuilding
            // it for a changed name. The reload may still lead to its removal, hence the token
            // check after the wait.
            QCoro::Task<void> reload = m_onChanged();
            co_await std::move(reload);
            if (token.isCancelled()) co_return;
        }
        setBusy(false);
        renderConnect();
    });
}

} // namespace tolvane
