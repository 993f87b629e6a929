#include "TolvaneMac/fleet/FleetSheetController.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/sessionmodels/SessionModelsController.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/window/MainWindowTabs.h"
#include "TolvaneMac/window/WindowHost.h"
#include "TolvaneMac/window/WindowSheets.h"

#include <QtWidgets/QLabel>

namespace tolvane {

FleetSheetController::FleetSheetController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
{
    connect(&app.ops(), &FleetOps::changed, this, &FleetSheetController::onFlag);
    for (int i = 0; i < FleetOps::flagCount; ++i)
        if (app.ops().flag(FleetOps::Flag(i))) onFlag(FleetOps::Flag(i), true);
}

QWidget* FleetSheetController::sheetFor(FleetOps::Flag flag) const
{
    // Stand-ins until each sheet's own view lands: a titled frame.
    const auto standIn = [](const QString& name, const QString& title, const QString& detail) {
        auto* body = new QLabel(detail);
        body->setObjectName(QStringLiteral("sheet-detail"));
        body->setTextFormat(Qt::PlainText);
        return WindowSheets::frame(name, title, body);
    };
    switch (flag) {
    case FleetOps::Flag::machineDisplay:
        return standIn(QStringLiteral("machine-display-sheet"), QStringLiteral("Machine icons & names"),
                       QStringLiteral("Choosing each machine's icon and name is not available yet."));
    case FleetOps::Flag::update:
        return standIn(QStringLiteral("update-all-sheet"), QStringLiteral("Update CLIs"),
                       QStringLiteral("Updating the CLIs of every machine at once is not available yet."));
    case FleetOps::Flag::assign:
        return standIn(QStringLiteral("assign-task-sheet"), QStringLiteral("Assign a task"),
                       QStringLiteral("Assigning a task to a machine, headless or live, is not available yet."));
    case FleetOps::Flag::supervisor: {
        const std::optional<SessionAccessTarget> target =
            MainWindowTabs::activeAccessTarget(m_host.tabs().selected(), m_app.store().sessions());
        return standIn(QStringLiteral("fleet-supervisor-sheet"), QStringLiteral("Fleet Supervisor"),
                       (target ? QStringLiteral("Starts on ") + target->title : QStringLiteral("No session selected"))
                           + QStringLiteral("\nInspecting sessions, approvals and watches are not available yet."));
    }
    case FleetOps::Flag::newSession:
        // The model and effort choosers, until the real new-session sheet lands.
        return WindowSheets::frame(QStringLiteral("new-session-sheet"), QStringLiteral("New session"),
                                   SessionModelsController::newSessionChoosers(m_app));
    }
    return standIn({}, {}, {});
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
    connect(sheet, &QDialog::finished, ops, [ops, flag] { ops->set(flag, false); });
    m_sheets.insert(int(flag), sheet);
}

} // namespace tolvane
