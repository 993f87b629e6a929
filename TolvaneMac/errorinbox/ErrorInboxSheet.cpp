/*
 * Hands the settings window a builder that makes a new inbox view with its own client on each run;
 * the app must outlive that builder.
 */
#include "TolvaneMac/errorinbox/ErrorInboxSheet.h"

#include "TolvaneKit/views/errorinbox/ErrorInboxView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"

namespace tolvane::ErrorInboxSheet {

void install(SettingsWindow& window, TolvaneMacApp& app)
{
    TolvaneMacApp* a = &app;
    window.sheets().setContent(SettingsSheet::errors, [a]() -> QWidget* {
        return new ErrorInboxView(a->context(), a->makeClient());
    });
}

} // namespace tolvane::ErrorInboxSheet
