/*
 * Creates a sheet together with the object that does its work, and keeps that work alive after the
 * sheet closes. sheetFor() picks a builder; the builder makes a flow or stores as children of the
 * controller, builds the view on them and hands both to retire(). New-session and assign flows are
 * also connected to the window so their results open tabs. The view is built without a parent,
 * which leaves placing it to the caller. Replacing a QPointer member at the next presentation does
 * not stop an earlier flow still at work.
 */
#include "TolvaneMac/fleetsheets/FleetSheetsController.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/supervisor/FleetSupervisorStore.h"
#include "TolvaneKit/stores/supervisor/SupervisorWatchStore.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/fleetsheets/AssignTaskFlow.h"
#include "TolvaneMac/fleetsheets/AssignTaskSheet.h"
#include "TolvaneMac/fleetsheets/FleetSheetsToast.h"
#include "TolvaneMac/fleetsheets/MacFleetSupervisorView.h"
#include "TolvaneMac/fleetsheets/MacNewSessionSheet.h"
#include "TolvaneMac/fleetsheets/NewSessionFlow.h"
#include "TolvaneMac/fleetsheets/UpdateAllFlow.h"
#include "TolvaneMac/fleetsheets/UpdateAllSheet.h"
#include "TolvaneMac/window/MainWindowTabs.h"
#include "TolvaneMac/window/WindowHost.h"

namespace tolvane {

FleetSheetsController::FleetSheetsController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
    , m_toast(new FleetSheetsToast(app.context().clock()))
{
    host.addOverlay(m_toast, WindowOverlayPlace::corner);
    WindowHost* h = &host;
    connect(m_toast, &FleetSheetsToast::placementChanged, this, [h] { h->overlaysChanged(); });
}

FleetSheetsController::~FleetSheetsController() = default;

QWidget* FleetSheetsController::sheetFor(FleetOps::Flag flag)
{
    switch (flag) {
    case FleetOps::Flag::newSession: return newSessionSheet();
    case FleetOps::Flag::assign: return assignSheet();
    case FleetOps::Flag::update: return updateSheet();
    case FleetOps::Flag::supervisor: return supervisorSheet();
    case FleetOps::Flag::machineDisplay: return nullptr;
    }
    return nullptr;
}

// Waits for the view's destroyed signal, then deletes the flow if it is idle, or else tests idle()
// again on each changed signal. A flow type must therefore emit changed when its work ends, or it
// stays until the controller goes. The QPointer is checked before idle(), because the callers'
// predicates capture the bare flow pointer.
template <class Flow> void FleetSheetsController::retire(Flow* flow, QObject* view, std::function<bool()> idle)
{
    QPointer<Flow> ref(flow);
    connect(view, &QObject::destroyed, this, [this, ref, idle] {
        if (!ref) return;
        if (idle()) {
            ref->deleteLater();
            return;
        }
        connect(ref.data(), &Flow::changed, this, [ref, idle] {
            // Deferred deletion lets the flow finish the call that emitted changed.
            if (ref && idle()) ref->deleteLater();
        });
    });
}

QWidget* FleetSheetsController::newSessionSheet()
{
    TolvaneMacApp* app = &m_app;
    auto* flow = new NewSessionFlow([app] { return app->makeClient(); }, m_app.store(), this);
    WindowHost* host = &m_host;
    FleetSheetsToast* toast = m_toast;
    connect(flow, &NewSessionFlow::opened, this, [host](const SelectedTerminal& tab) { host->openTab(tab); });
    connect(flow, &NewSessionFlow::toast, this, [toast](const QString& text) { toast->show(QStringLiteral("New session"), text); });
    m_newSession = flow;
    auto* sheet = new MacNewSessionSheet(*flow, m_app.context().clock());
    retire(flow, sheet, [flow] { return flow->idle(); });
    return sheet;
}

QWidget* FleetSheetsController::assignSheet()
{
    auto* flow = new AssignTaskFlow(m_app.context().clock(), this);
    WindowHost* host = &m_host;
    connect(flow, &AssignTaskFlow::openSession, this, [host](const LiveTaskSession& session) {
        // A missing or empty title falls back to the session id, so the tab is not left without a
        // name.
        host->openTab(SelectedTerminal::conversation(SessionAccessTarget{
            session.machine, session.cli, session.id, session.title.value_or(QString()).isEmpty() ? session.id : *session.title}));
    });
    m_assign = flow;
    TolvaneMacApp* app = &m_app;
    auto* sheet = new AssignTaskSheet(*flow, [app] { return app->makeClient(); });
    retire(flow, sheet, [flow] { return flow->idle(); });
    return sheet;
}

QWidget* FleetSheetsController::updateSheet()
{
    auto* flow = new UpdateAllFlow(m_app.context().clock(), {}, this);
    m_update = flow;
    auto* sheet = new UpdateAllSheet(*flow);
    retire(flow, sheet, [flow] { return flow->idle(); });
    return sheet;
}

QWidget* FleetSheetsController::supervisorSheet()
{
    // Read once from the selected tab, so changing tabs later does not retarget an open sheet.
    const std::optional<SessionAccessTarget> target =
        MainWindowTabs::activeAccessTarget(m_host.tabs().selected(), m_app.store().sessions());
    const APIClient client = m_app.makeClient();
    auto* supervisor = new FleetSupervisorStore(client, this);
    auto* watches = new SupervisorWatchStore(client, &m_app.context().errors(), &m_app.context().clock(), this);
    m_supervisor = supervisor;
    m_watches = watches;
    auto* view = new MacFleetSupervisorView(target, *supervisor, *watches, m_app.context().clock(),
                                            m_app.context().platform().clipboard.get());
    // Started after the view is built, so the view is already listening when the tools arrive. The
    // store, not the view, is the task's owner.
    OwnedTask::start(supervisor, QStringLiteral("supervisor tools"), [supervisor](CancellationToken token) -> QCoro::Task<void> {
        auto load = supervisor->loadTools(token);
        co_await std::move(load);
    });
    // The two stores are retired separately, each when its own work ends. Approvals in progress
    // count as work even when isWorking() is false.
    retire(supervisor, view, [supervisor] { return !supervisor->isWorking() && supervisor->workingApprovalIDs().isEmpty(); });
    retire(watches, view, [watches] { return !watches->isUpdating(); });
    return view;
}

} // namespace tolvane
