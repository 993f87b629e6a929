/*
 * Ends a session after the owner confirms it. The pending target and the killing flag live in the
 * window's tab state; requestKill sets the target, and the state's change signal brings up the
 * confirmation. Its button clears the target and starts a task around kill, which asks the access
 * service, then closes the tabs and refreshes the tmux list, or reports the error. The dialog's
 * own end clears the target too, so both ways out leave none pending.
 */
#include "TolvaneMac/sessionactions/SessionKillController.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/sessions/SessionKillFailure.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionAccessService.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/terminal/TerminalErrorText.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/window/MainWindowTabs.h"
#include "TolvaneMac/window/WindowHost.h"
#include "TolvaneMac/window/WindowSheets.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace tolvane {

namespace {

// Rethrows to choose the text by type. The pointer must not be null, which holds because kill
// calls this only after a failure.
QString killErrorText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SessionKillFailure& e) {
        return e.errorDescription();
    } catch (...) {
        return TerminalErrorText::of(std::current_exception());
    }
}

} // namespace

SessionKillController::SessionKillController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
{
    connect(&host.tabs(), &MainWindowTabState::pendingKillChanged, this, &SessionKillController::showConfirmation);
}

void SessionKillController::requestKill(const SessionAccessTarget& target)
{
    m_host.tabs().setPendingKill(target);
}

void SessionKillController::killConfirmed(const SessionAccessTarget& target)
{
    QPointer<SessionKillController> self(this);
    OwnedTask::start(this, QStringLiteral("session kill"), [self, target](CancellationToken) -> QCoro::Task<void> {
        if (!self) co_return;
        auto killing = self->kill(target);
        co_await std::move(killing);
    });
}

QCoro::Task<void> SessionKillController::kill(SessionAccessTarget target)
{
    MainWindowTabState* tabs = &m_host.tabs();
    // The flag is read and set with no await between, so a second kill on the same thread cannot
    // slip in; it is dropped without a notice.
    if (tabs->isKilling()) co_return;
    tabs->setKilling(true);
    QPointer<SessionKillController> self(this);
    TmuxStore* store = &m_app.store();
    const std::optional<MachineID> here = MachineRegistrySnapshot::thisMachineID();
    std::optional<QString> expected;
    if (MainWindowTabs::isThisComputer(target.machine, here)) {
        expected = MainWindowTabs::localSessionName(target);
        // Announced before the request, because the session can exit while the answer is still
        // awaited. For another machine expected stays empty, and there is nothing to take back on
        // failure.
        store->expectExitAfterFleetKill(*expected);
    }
    SessionAccessService service(m_app.makeClient());
    NotificationHub* hub = &m_app.context().notifications();
    std::exception_ptr failure;
    try {
        auto killing = service.kill(target);
        co_await std::move(killing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller may be destroyed during the await; the pointers taken above are used only if
    // it still exists.
    if (!self) co_return;
    if (!failure) {
        tabs->closeTabs(MainWindowTabs::killedTargetIDs(target, here));
        store->refresh();
        hub->post(QStringLiteral("TolvaneSessionEnded"), QVariant::fromValue(target));
        tabs->showNotice(QStringLiteral("Session ended"),
                         QStringLiteral("The running process ended. Resumable history and titles were preserved."));
    } else {
        if (expected) store->cancelExpectedExitAfterFleetKill(*expected);
        const QString text = killErrorText(failure);
        Log::failure(QStringLiteral("kill session failed: ") + text);
        tabs->showNotice(QStringLiteral("Kill session failed"), text);
    }
    tabs->setKilling(false);
}

void SessionKillController::showConfirmation()
{
    MainWindowTabState* tabs = &m_host.tabs();
    const std::optional<SessionAccessTarget> target = tabs->pendingKill();
    if (!target) {
        // When the dialog ends by itself it is already hidden here, and the check avoids closing
        // it again.
        if (m_dialog && m_dialog->isVisible()) m_dialog->close();
        return;
    }
    if (m_dialog) {
        // With A's dialog open and B requested, closing A would run its finished handler and clear
        // B as the pending target; disconnecting first prevents that.
        m_dialog->disconnect(this);
        m_dialog->close();
    }
    std::optional<QString> machine;
    // Stays empty when the registry has no row for the machine.
    if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(target->machine)) machine = row->name;
    QMessageBox* box = WindowSheets::alert(m_host.alertParent(), QStringLiteral("kill-confirmation"),
                                           MainWindowTabs::killTitle(target, machine),
                                           QStringLiteral("This ends only the running process. Resumable history and titles are preserved."));
    box->setIcon(QMessageBox::Warning);
    QPushButton* confirm =
        WindowSheets::addButton(box, QStringLiteral("Kill session"), QMessageBox::DestructiveRole, QStringLiteral("kill-confirm"));
    QPushButton* cancel = WindowSheets::addButton(box, QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("kill-cancel"));
    // Return and Escape both cancel at first; ending the process takes a deliberate choice of the
    // other button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The button needs its own copy, as the dialog's end may clear the pending target before the
    // handler runs.
    const SessionAccessTarget pending = *target;
    connect(confirm, &QPushButton::clicked, this, [this, tabs, pending] {
        tabs->setPendingKill(std::nullopt);
        killConfirmed(pending);
    });
    connect(box, &QDialog::finished, this, [tabs] {
        if (tabs->pendingKill()) tabs->setPendingKill(std::nullopt);
    });
    m_dialog = box;
    box->open();
}

} // namespace tolvane
