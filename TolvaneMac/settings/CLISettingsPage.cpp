#include "TolvaneMac/settings/CLISettingsPage.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/AddHarnessSheet.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace CLISettingsPage {

CLISignInSettingsView* makeView(TolvaneMacApp& app, QWidget* parent)
{
    AppContext& context = app.context();
    CLISignInSettingsView::Services services{{app.makeClient()}};
    services.list.prefetch = &context.settingsStatus();
    services.list.errors = &context.errors();
    services.list.clock = &context.clock();
    services.opener = context.platform().urlOpener.get();
    services.clipboard = context.platform().clipboard.get();
    AppContext* ctx = &context;
    services.brand = [ctx](const CLIKind& kind) { return ctx->brandColor(kind); };
    auto* view = new CLISignInSettingsView(std::move(services), std::nullopt, parent);
    view->setSlotContent(CLISignInSettingsView::Slot::addManage, AddHarnessSheet::makeButton(app, view));
    return view;
}

QWidget* makeFrame(TolvaneMacApp& app)
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("cli-settings-sheet"));
    frame->setAccessibleName(QStringLiteral("CLIs"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 8, 8, 12);
    layout->addWidget(makeView(app, frame), 1);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    layout->addWidget(done, 0, Qt::AlignRight);
    frame->resize(720, 620);
    return frame;
}

} // namespace CLISettingsPage
} // namespace tolvane
