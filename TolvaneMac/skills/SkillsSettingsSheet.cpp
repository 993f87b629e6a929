/*
 * Builds the Skills page in two forms from one factory: the bare pane, wired to the application's
 * client and context, and the same pane above a Done row in a frame of its own. For the Settings
 * window it registers two things that work as a pair: a content factory under
 * `SettingsSheet::skills`, and a tab page whose button names that same sheet.
 */
#include "TolvaneMac/skills/SkillsSettingsSheet.h"

#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/views/skills/SkillsSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace SkillsSettingsSheet {

// The pane is returned without a parent, so the caller has to give it one or delete it. Its
// services point into the application's context, which must outlive it.
QWidget* makeView(TolvaneMacApp& app)
{
    AppContext& context = app.context();
    AppContext* ctx = &context;
    SkillsSettingsView::Services services{app.makeClient()};
    services.prefetch = &context.settingsStatus();
    services.errors = &context.errors();
    services.clock = &context.clock();
    services.brand = [ctx](const QString& cli) { return ctx->brandColor(CLIKind(cli)); };
    return new SkillsSettingsView(std::move(services), std::nullopt);
}

QWidget* makeFrame(TolvaneMacApp& app)
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("skills-settings-sheet"));
    frame->setAccessibleName(QStringLiteral("Skills"));
    frame->setMinimumSize(width, height);
    frame->resize(width, height);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    QWidget* view = makeView(app);
    view->setParent(frame);
    // The stretch of 1 gives spare height to the pane; the button row keeps its natural height.
    column->addWidget(view, 1);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    // In a dialog an auto-default button can be pressed by Return; this keeps Done out of that.
    done->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 16, 0);
    row->addStretch(1);
    row->addWidget(done);
    column->addLayout(row);
    return frame;
}

void addPane(TolvaneMacApp& app, SettingsWindow& settings)
{
    TolvaneMacApp* a = &app;
    // Hands over a factory, not a widget: each call makes a new pane. It holds a pointer to the
    // application, which must exist whenever it is called.
    settings.sheets().setContent(SettingsSheet::skills, [a] { return makeView(*a); });
    settings.panes().add(QStringLiteral("clis/skills"), [](const SettingsPaneContext& context) -> QWidget* {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(SettingsPaneRegistry::flagButton(QStringLiteral("Skills"), QStringLiteral("settings-skills"), context.window,
                                                           SettingsSheet::skills),
                          0, Qt::AlignLeft);
        auto* help = new DesignLabel(QStringLiteral("See and sync the skills your CLIs can use."), DesignFont::body(),
                                     SystemColors::secondary, box);
        // Keeps the label from interpreting its text as markup.
        help->setTextFormat(Qt::PlainText);
        column->addWidget(help);
        return SettingsPaneRegistry::marked(QStringLiteral("skills.installed"), box);
    });
}

} // namespace SkillsSettingsSheet
} // namespace tolvane
