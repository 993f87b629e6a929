#include "TolvaneMac/machines/MachineViewsEntry.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/views/machines/ComputersListView.h"
#include "TolvaneKit/views/machines/MachineDisplaySettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/window/WindowSheets.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

namespace tolvane {

QWidget* MachineViewsEntry::machineDisplaySheet(TolvaneMacApp& app)
{
    AppContext& context = app.context();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("machine-display-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(560, 560);
    auto* session = new URLSession({}, scroll);
    const APIClient client = app.makeClient();
    auto* store = new MachineDisplayStore(client, session, context.errors(), scroll);
    MachineControlContext controls{client, &context.clock(), &context.errors()};
    auto* page = new MachineDisplaySettingsView(store, &context.machines(), std::move(controls), true);
    page->setContentsMargins(0, 0, 8, 0);
    scroll->setWidget(page);
    return WindowSheets::frame(QStringLiteral("machine-display-sheet"), QStringLiteral("Machine icons & names"), scroll);
}

void MachineViewsEntry::addComputersEntry(QWidget& settings, TolvaneMacApp& app)
{
    auto* column = qobject_cast<QBoxLayout*>(settings.layout());
    if (!column || settings.findChild<ComputersListView*>()) return;
    auto* heading = new QLabel(QStringLiteral("Computers"), &settings);
    heading->setObjectName(QStringLiteral("settings-computers"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    AppContext& context = app.context();
    auto* list = new ComputersListView(app.makeClient(), &context.clock(), context.platform().clipboard.get(), &settings);
    column->insertWidget(0, heading);
    column->insertWidget(1, list);
    column->insertSpacing(2, 8);
}

} // namespace tolvane
