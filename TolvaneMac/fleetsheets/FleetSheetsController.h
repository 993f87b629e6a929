#pragma once
// The fleet menu's sheets and the work behind them: "New session…",
// "Assign a task…", "Update CLIs…" and "Fleet Supervisor…". Each
// presentation gets a new frame and a new flow (or supervisor stores) kept
// here for as long as it works, so closing a sheet cancels nothing and a
// result that arrives later still opens its tab; an idle flow whose sheet is
// gone is dropped. Notices show in the window's corner. The fleet's sheet
// controller asks `sheetFor` for these four flags. Main thread.

#include "TolvaneKit/stores/supervisor/FleetSupervisorStore.h"
#include "TolvaneKit/stores/supervisor/SupervisorWatchStore.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/fleetsheets/AssignTaskFlow.h"
#include "TolvaneMac/fleetsheets/NewSessionFlow.h"
#include "TolvaneMac/fleetsheets/UpdateAllFlow.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

namespace tolvane {

class FleetSheetsToast;
class TolvaneMacApp;
class WindowHost;

class FleetSheetsController : public QObject {
    Q_OBJECT
public:
    FleetSheetsController(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr);
    ~FleetSheetsController() override;

    /// A new frame for `flag`'s sheet, or null for a flag this feature does not show.
    QWidget* sheetFor(FleetOps::Flag flag);

    /// The flows of the latest presentation of each sheet (null once dropped).
    NewSessionFlow* newSessionFlow() const { return m_newSession.data(); }
    AssignTaskFlow* assignFlow() const { return m_assign.data(); }
    UpdateAllFlow* updateFlow() const { return m_update.data(); }
    FleetSupervisorStore* supervisorStore() const { return m_supervisor.data(); }
    SupervisorWatchStore* watchStore() const { return m_watches.data(); }
    FleetSheetsToast* toast() const { return m_toast; }

private:
    QWidget* newSessionSheet();
    QWidget* assignSheet();
    QWidget* updateSheet();
    QWidget* supervisorSheet();
    /// Drops `flow` once `view` is gone and `idle` holds.
    template <class Flow> void retire(Flow* flow, QObject* view, std::function<bool()> idle);

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    FleetSheetsToast* m_toast;
    QPointer<NewSessionFlow> m_newSession;
    QPointer<AssignTaskFlow> m_assign;
    QPointer<UpdateAllFlow> m_update;
    QPointer<FleetSupervisorStore> m_supervisor;
    QPointer<SupervisorWatchStore> m_watches;
};

} // namespace tolvane
