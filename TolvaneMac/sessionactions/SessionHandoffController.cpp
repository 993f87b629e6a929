/*
 * Joins the hand-off parts for one window: it owns the coordinator and the presenter, and hands
 * both to a presentation along with callbacks for opening a target and refreshing the tmux list. A
 * request only sets the presenter's pending value; the presentation reacts to that change. A
 * started target comes back through openTarget, which picks a local or a remote tab by comparing
 * its machine with this computer.
 */
#include "TolvaneMac/sessionactions/SessionHandoffController.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresentation.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresenter.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/window/MainWindowTabs.h"
#include "TolvaneMac/window/WindowHost.h"

namespace tolvane {

SessionHandoffController::SessionHandoffController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
    , m_coordinator(FleetAPI::makeHandoffCoordinator(app.makeClient(), &app.context().clock()))
    , m_presenter(new MacSessionHandoffPresenter(this))
{
    MacSessionHandoffPresentation::Parts parts;
    parts.presenter = m_presenter;
    parts.coordinator = m_coordinator.get();
    // The callbacks are copied into a task that may outlive this controller. Both check the
    // pointer first, so the store is used only while the controller exists.
    QPointer<SessionHandoffController> self(this);
    parts.open = [self](const SessionHandoffTarget& target, const MachineID& machine) {
        if (self) self->openTarget(target, machine);
    };
    parts.clipboard = app.context().platform().clipboard.get();
    TmuxStore* store = &app.store();
    parts.afterHandoff = [self, store] {
        if (self) store->refresh();
    };
    // The strip covers the content's bottom edge; the alerts are window-modal on it.
    m_presentation = new MacSessionHandoffPresentation(std::move(parts), host.alertParent());
}

// The presentation is a child of the host's alert parent, so destroying this object would not
// remove it by itself. If that widget went first, the pointer is null and the delete does nothing.
SessionHandoffController::~SessionHandoffController()
{
    // The presentation runs hand-offs through this presenter and coordinator: it ends first.
    delete m_presentation.data();
}

void SessionHandoffController::requestHandoff(const SessionHandoffSource& source, const CLIKind& target)
{
    m_presenter->setPending(MacPendingSessionHandoff{source, target});
}

void SessionHandoffController::confirmHandoff()
{
    if (!m_presenter->pending()) return;
    m_presentation->confirm(*m_presenter->pending());
}

bool SessionHandoffController::isRunning(const SessionHandoffSource& source) const
{
    return m_coordinator->isRunning(source);
}

// Needs the alert parent to be alive still, as the presentation is destroyed with it.
MacSessionHandoffPresentation& SessionHandoffController::presentation() const
{
    return *m_presentation;
}

QWidget* SessionHandoffController::progressStrip() const
{
    return m_presentation->strip();
}

void SessionHandoffController::openTarget(const SessionHandoffTarget& target, const MachineID& machine)
{
    if (MainWindowTabs::isThisComputer(machine, MachineRegistrySnapshot::thisMachineID())) {
        std::optional<LocalSession> session = m_app.store().justStarted(target.name);
        // The store may have no entry for this name, so a session is made from the target, with
        // the current time as its creation time.
        if (!session) {
            LocalSession made;
            made.name = target.name;
            made.cli = target.cli.rawValue;
            made.id = target.id;
            made.created = m_app.context().clock().now();
            session = made;
        }
        m_host.openTab(SelectedTerminal::local(*session));
        return;
    }
    m_host.openTab(SelectedTerminal::remote(RemoteTarget{machine, target.cli, target.id, target.name}));
}

} // namespace tolvane
