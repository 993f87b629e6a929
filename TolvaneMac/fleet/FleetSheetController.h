#pragma once
// The fleet's sheets: each raised `FleetOps` flag (the Fleet menu, the rail's
// toolbar, the tray) presents its sheet over the window, once; closing the
// sheet lowers the flag and a flag lowered elsewhere closes its sheet. Which
// sheet a flag shows is decided in one place, `sheetFor`: the fleet sheets'
// own frames (new session, assign, update, supervisor) from
// `FleetSheetsController`, the machine icons and names page from
// `MachineViewsEntry`. Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/app/FleetOps.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class FleetSheetsController;
class TolvaneMacApp;
class WindowHost;

class FleetSheetController : public QObject {
    Q_OBJECT
public:
    /// `fleetSheets` makes the fleet sheets' frames; without one this
    /// controller makes its own.
    FleetSheetController(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr,
                         FleetSheetsController* fleetSheets = nullptr);

    /// The shown sheet of `flag`; null when none is up.
    SheetWindow* sheet(FleetOps::Flag flag) const { return m_sheets.value(int(flag)); }

    /// The frame `flag`'s sheet shows (a new, parentless widget whose
    /// "sheet-done" button, when it has one, closes the sheet).
    QWidget* sheetFor(FleetOps::Flag flag) const;
    FleetSheetsController* fleetSheets() const { return m_fleetSheets; }

private:
    void onFlag(FleetOps::Flag flag, bool value);

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    FleetSheetsController* m_fleetSheets;
    QHash<int, QPointer<SheetWindow>> m_sheets;
};

} // namespace tolvane
