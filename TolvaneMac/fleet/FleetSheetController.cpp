/*
 * Routes flag changes through `onFlag`, which keeps one sheet per flag in `m_sheets`. The entries
 * are guarded pointers, so a deleted sheet reads as null and its flag can present a new one.
 */
#include "TolvaneMac/fleet/FleetSheetController.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/fleetsheets/FleetSheetsController.h"
#include "TolvaneMac/machines/MachineViewsEntry.h"
#include "TolvaneMac/window/WindowHost.h"
#include "TolvaneMac/window/WindowSheets.h"


namespace tolvane {

FleetSheetController::FleetSheetController(TolvaneMacApp& app, WindowHost& host, QObject* parent,
                                         FleetSheetsController* fleetSheets)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
    , m_fleetSheets(fleetSheets ? fleetSheets : new FleetSheetsController(app, host, this))
{
    connect(&app.ops(), &FleetOps::changed, this, &FleetSheetController::onFlag);
    // Flags raised before the connection above sent no signal here, so they are replayed.
    for (int i = 0; i < FleetOps::flagCount; ++i)
        if (app.ops().flag(FleetOps::Flag(i))) onFlag(FleetOps::Flag(i), true);
}

QWidget* FleetSheetController::sheetFor(FleetOps::Flag flag) const
{
    // Null means the fleet sheets have no frame for this flag; the machine page is the fallback.
    if (QWidget* sheet = m_fleetSheets->sheetFor(flag)) return sheet;
    return MachineViewsEntry::machineDisplaySheet(m_app);
}

void FleetSheetController::onFlag(FleetOps::Flag flag, bool value)
{
    SheetWindow* shown = m_sheets.value(int(flag));
    if (!value) {
        if (shown) shown->reject();
        return;
    }
    if (shown) return;
    SheetWindow* sheet = WindowSheets::present(sheetFor(flag), m_host.sheetParent());
    FleetOps* ops = &m_app.ops();
    // With `ops` as context, closing the sheet lowers the flag even if this controller is already
    // gone.
    connect(sheet, &QDialog::finished, ops, [ops, flag] { ops->set(flag, false); });
    m_sheets.insert(int(flag), sheet);
}

} // namespace tolvane
