/*
 * Builds the widgets that show machines in the desktop app: a page of machine names and icons,
 * framed as a sheet or bare, and a list of computers in a settings pane. Both page builders put
 * the same view in a frameless scroll area and differ in who supplies its store. The list is
 * registered as a builder function, so its widgets are made when the pane registry calls it. All
 * of them borrow the clock and other services from the application's context, which must outlive
 * the widgets.
 */
#include "TolvaneMac/machines/MachineViewsEntry.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/views/machines/ComputersListView.h"
#include "TolvaneKit/views/machines/MachineDisplaySettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"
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
    // The session and the store take the scroll area as parent, so they last as long as the
    // sheet's content and go with it; a later sheet starts with a new store.
    auto* session = new URLSession({}, scroll);
    const APIClient client = app.makeClient();
    auto* store = new MachineDisplayStore(client, session, context.errors(), scroll);
    // The client is copied here, so the store and the page's controls work from the same one; the
    // clock and error sink are passed as bare pointers.
    MachineControlContext controls{client, &context.clock(), &context.errors()};
    auto* page = new MachineDisplaySettingsView(store, &context.machines(), std::move(controls), true);
    page->setContentsMargins(0, 0, 8, 0);
    // The scroll area takes ownership of the page, which was made without a parent.
    scroll->setWidget(page);
    return WindowSheets::frame(QStringLiteral("machine-display-sheet"), QStringLiteral("Machine icons & names"), scroll);
}

// The store stays the caller's: nothing here parents it to the scroll area, so it must outlive the
// returned page. No minimum size is set, unlike the sheet's 560 by 560, which leaves the size to
// the surrounding layout.
QWidget* MachineViewsEntry::machineDisplayPage(TolvaneMacApp& app, MachineDisplayStore* store)
{
    AppContext& context = app.context();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("machine-display-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    MachineControlContext controls{app.makeClient(), &context.clock(), &context.errors()};
    auto* page = new MachineDisplaySettingsView(store, &context.machines(), std::move(controls), true);
    page->setContentsMargins(0, 0, 8, 0);
    scroll->setWidget(page);
    return scroll;
}

void MachineViewsEntry::addComputersEntry(SettingsWindow& settings, TolvaneMacApp& app)
{
    // The builder below keeps this bare pointer, so the application object must outlive the
    // registered pane. Client and context are fetched from it on each run.
    TolvaneMacApp* a = &app;
    settings.panes().add(QStringLiteral("clis/machines"), [a](const SettingsPaneContext&) -> QWidget* {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* heading = new QLabel(QStringLiteral("Computers"), box);
        heading->setObjectName(QStringLiteral("settings-computers"));
        // Changing a copy of the label's own font keeps its family and size and alters only the
        // weight.
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        AppContext& context = a->context();
        auto* list = new ComputersListView(a->makeClient(), &context.clock(), context.platform().clipboard.get(), box);
        column->addWidget(heading);
        column->addWidget(list);
        return SettingsPaneRegistry::marked(QStringLiteral("machines.list"), box);
    });
}

} // namespace tolvane
