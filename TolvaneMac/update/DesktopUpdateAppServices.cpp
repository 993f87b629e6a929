#include "TolvaneMac/update/DesktopUpdateAppServices.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneMac/services/DesktopReleaseAPI.h"

#include <QtWidgets/QApplication>

namespace tolvane {

DesktopUpdateStore::Services desktopUpdateAppServices(DesktopUpdateStore::Services given, AppContext& context)
{
    ErrorOutbox* outbox = &context.errors();
    if (!given.audit) given.audit = [outbox](QString stage) { return FleetAPI::desktopUpdateAuditQueued(outbox, stage); };
    if (!given.clock) given.clock = &context.clock();
    if (!given.requestQuit) {
        given.requestQuit = [] {
            // An open sheet or dialog keeps the app running: the restart
            // watch then reports that Tolvane did not close.
            if (QApplication::activeModalWidget()) {
                Log::failure(QStringLiteral("desktop update: a modal window refused the quit"));
                return;
            }
            QCoreApplication::quit();
        };
    }
    return given;
}

} // namespace tolvane
