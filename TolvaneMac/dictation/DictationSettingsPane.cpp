/*
 * Registers a builder for a titled section that holds the dictation words editor; no widget exists
 * until the registry runs that builder.
 */
#include "TolvaneMac/dictation/DictationSettingsPane.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/views/dictation/DictationWordsSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane::DictationSettingsPane {

void addPane(TolvaneMacApp& app, SettingsWindow& settings)
{
    // The builder outlives this call and keeps only this pointer, so the app must live as long as
    // the builder can run.
    TolvaneMacApp* a = &app;
    settings.panes().add(QStringLiteral("general/chat"), [a](const SettingsPaneContext&) -> QWidget* {
        auto* section = new QWidget;
        section->setMaximumWidth(520);
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* title = new QLabel(QStringLiteral("Dictation words"), section);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        column->addWidget(title);
        // Runs on each build: every section gets its own client, while the word store is the one
        // in the app's context.
        column->addWidget(new DictationWordsSettingsView(a->makeClient(), &a->context().dictationWords(), section));
        return SettingsPaneRegistry::marked(QStringLiteral("chat.dictation-words"), section);
    });
}

} // namespace tolvane::DictationSettingsPane
