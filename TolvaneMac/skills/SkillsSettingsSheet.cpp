#include "TolvaneMac/skills/SkillsSettingsSheet.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/views/skills/SkillsSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace SkillsSettingsSheet {

QWidget* makeFrame(TolvaneMacApp& app)
{
    AppContext& context = app.context();
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("skills-settings-sheet"));
    frame->setAccessibleName(QStringLiteral("Skills"));
    frame->setMinimumSize(width, height);
    frame->resize(width, height);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    AppContext* ctx = &context;
    SkillsSettingsView::Services services{app.makeClient()};
    services.prefetch = &context.settingsStatus();
    services.errors = &context.errors();
    services.clock = &context.clock();
    services.brand = [ctx](const QString& cli) { return ctx->brandColor(CLIKind(cli)); };
    column->addWidget(new SkillsSettingsView(std::move(services), std::nullopt, frame), 1);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    done->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 16, 0);
    row->addStretch(1);
    row->addWidget(done);
    column->addLayout(row);
    return frame;
}

QPushButton* addButton(TolvaneMacApp& app, QWidget& settings)
{
    auto* button = new QPushButton(QStringLiteral("Skills"), &settings);
    button->setObjectName(QStringLiteral("settings-skills"));
    button->setAccessibleName(QStringLiteral("Skills"));
    TolvaneMacApp* a = &app;
    QObject::connect(button, &QPushButton::clicked, button, [a, button] {
        auto* sheet = new SheetWindow(makeFrame(*a), button->window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        if (auto* done = sheet->frame()->findChild<QPushButton*>(QStringLiteral("sheet-done")))
            QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
        sheet->present();
    });
    if (auto* box = qobject_cast<QVBoxLayout*>(settings.layout())) {
        int at = box->count();
        if (auto* clis = settings.findChild<QPushButton*>(QStringLiteral("settings-clis"))) at = box->indexOf(clis) + 1;
        box->insertWidget(at, button);
    }
    return button;
}

} // namespace SkillsSettingsSheet
} // namespace tolvane
