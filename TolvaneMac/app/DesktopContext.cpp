/*
 * Assembles the parts of the application context and moves them into it. The network parts are set
 * by a separate function, which can also be called with another outbox folder and clock.
 */
#include "TolvaneMac/app/DesktopContext.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "TolvaneKit/networking/ErrorReportPost.h"
#include "TolvaneKit/platform/linux/LinuxPlatform.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneMac/auth/FleetAPI.h"

#include <QtCore/QStandardPaths>

namespace tolvane::DesktopContext {

void connectToConfiguredServer(AppContext::Parts& parts, const QString& outboxDirectory, Clock* clock)
{
    const std::function<APIClient()> makeAPI = [] { return FleetAPI::makeClient(/*allowReconnect=*/false); };
    // This one client is made now, while the factory stored next to it makes a new one at each
    // call. The outbox is given the factory, so its reports do not depend on this client.
    parts.api = makeAPI();
    parts.makeAPI = makeAPI;
    parts.errors = std::make_unique<ErrorOutbox>(outboxDirectory, makeErrorReportPost(makeAPI), clock);
}

std::unique_ptr<AppContext> make()
{
    AppContext::Parts parts{FleetAPI::makeClient(/*allowReconnect=*/false)};
    parts.clock = Clock::system();
    parts.appearance = Appearance::instance();
    parts.recorder = &InteractionRecorder::shared();
    parts.catalog = &HarnessCatalogStore::shared();
    // Replaces the client that `parts` was constructed with, and reads `parts.clock`, so the clock
    // has to be set before this call.
    connectToConfiguredServer(parts, ErrorOutbox::defaultDirectory(), parts.clock);
    parts.platform = LinuxPlatform::make();
    parts.instantLoad = InstantLoadStore::shared();
    // Qt returns an empty path when it cannot determine the location; the status file then keeps
    // its default value.
    if (const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation); !caches.isEmpty())
        parts.settingsStatusFile = SettingsStatusPrefetch::fileIn(caches);
    parts.traceRingFile = ConnectionTraceRing::defaultFilePath();
    return std::make_unique<AppContext>(std::move(parts));
}

} // namespace tolvane::DesktopContext
