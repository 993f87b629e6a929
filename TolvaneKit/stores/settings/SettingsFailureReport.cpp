#include "TolvaneKit/stores/settings/SettingsFailureReport.h"

#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

namespace tolvane {

QString SettingsFailureReport::detail(const QString& area, const QString& message)
{
    return QStringLiteral("settings/") + area + QStringLiteral(": ") + message.left(maxMessageCharacters);
}

void reportSettingsFailure(ErrorOutbox* outbox, const QString& area, const std::exception_ptr& error)
{
    if (!outbox) return;
    auto reporting = outbox->report(QStringLiteral("settings_error"), AppLogBuild::current(),
                                    SettingsFailureReport::detail(area, ErrorUserText::of(error)));
    Q_UNUSED(reporting);
}

} // namespace tolvane
