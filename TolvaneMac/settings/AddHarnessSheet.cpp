/*
 * Builds the screen for adding and managing CLIs in layers: the view over the application's
 * services, a frame with a title and a "Done" button around it, and a page button that puts the
 * frame in a sheet. The frame knows nothing of the sheet that holds it. Closing runs through the
 * "Done" button, which the presenter finds by object name and connects, and the web link closes
 * the sheet by clicking that same button.
 */
#include "TolvaneMac/settings/AddHarnessSheet.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/harness/AddHarnessView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/services/FleetServices.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace AddHarnessSheet {

QUrl webPage(const QUrl& serverBase)
{
    return QUrl(ServerOrigin::originText(serverBase) + QStringLiteral("/settings/clis/cli-list"));
}

AddHarnessView* makeView(TolvaneMacApp& app, std::function<void()> openWeb, QWidget* parent)
{
    // The services hold plain pointers into the application's context, so the context must outlive
    // the view.
    AppContext& context = app.context();
    AddHarnessView::Services services;
    services.store.catalog = &context.catalog();
    services.store.prefetch = &context.settingsStatus();
    services.store.errors = &context.errors();
    services.store.clock = &context.clock();
    services.filePicker = context.platform().filePicker.get();
    services.openWeb = std::move(openWeb);
    return new AddHarnessView(app.makeClient(), [] { return FleetAPI::refreshHarnessCatalog(); }, std::move(services), parent);
}

QWidget* makeFrame(TolvaneMacApp& app)
{
    AppContext& context = app.context();
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("add-harness-sheet"));
    frame->setAccessibleName(QStringLiteral("Add or manage CLIs"));
    frame->setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    auto* title = new QLabel(QStringLiteral("Add or manage CLIs"), frame);
    title->setObjectName(QStringLiteral("add-harness-title"));
    title->setFont(DesignFont::headline());
    header->addWidget(title);
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    // Return in the form's fields types on; it never closes the sheet.
    done->setAutoDefault(false);
    header->addWidget(done);
    layout->addLayout(header);

    const APIClient client = app.makeClient();
    URLOpener* opener = context.platform().urlOpener.get();
    // The address is worked out once, while the frame is built, and the handler below keeps its
    // own copy.
    const QUrl page = webPage(client.baseURL());
    QPointer<QPushButton> closer(done);
    auto* view = makeView(app, [closer, opener, page] {
        // The click stands in for the owner pressing "Done", so whatever the presenter connected
        // to the button closes the sheet before the page opens. If nothing is connected, the page
        // still opens and the frame stays.
        if (closer) closer->click();
        if (opener) opener->open(page);
    }, frame);
    layout->addWidget(view, 1);
    frame->resize(minimumWidth, minimumHeight);
    return frame;
}

QWidget* makeButton(TolvaneMacApp& app, QWidget* parent, std::function<void()> open)
{
    auto* button = new QPushButton(QStringLiteral("Add or manage CLIs"), parent);
    button->setObjectName(QStringLiteral("cli-add-manage"));
    button->setAccessibleName(QStringLiteral("Add or manage CLIs"));
    TolvaneMacApp* a = &app;
    QObject::connect(button, &QPushButton::clicked, button, [a, button, open] {
        // A given handler takes over completely, and no sheet is made here. An empty function
        // tests false and falls through to the button's own sheet.
        if (open) {
            open();
            return;
        }
        auto* sheet = new SheetWindow(makeFrame(*a), button->window());
        // Each click builds a new frame and sheet, so a closed sheet is deleted and not kept for
        // reuse.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // The object name is the only link between the frame and its sheet. If the name changed in
        // one place only, the search would return null and "Done" would silently stop closing the
        // sheet.
        if (auto* done = sheet->frame()->findChild<QPushButton*>(QStringLiteral("sheet-done")))
            QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
        sheet->present();
    });
    return button;
}

} // namespace AddHarnessSheet
} // namespace tolvane
