// What the desktop takes from the web library, left out: the start-up
// comparison build `tolvane-desktop-without-web` links the same app without
// Qt WebEngine (its windows present no web sheet or page viewer), so that
// scripts/web-start.sh can time the start of both side by side.
#include "TolvaneKit/web/LinkHost.h"
#include "TolvaneKit/web/WebEngineStartup.h"

namespace tolvane {

LinkHost* LinkHost::make(Parts, QObject*)
{
    return nullptr;
}

namespace WebEngineStartup {

void prepareBeforeApplication() {}

} // namespace WebEngineStartup

} // namespace tolvane
