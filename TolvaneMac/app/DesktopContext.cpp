#include "TolvaneMac/app/DesktopContext.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/platform/linux/LinuxPlatform.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneMac/auth/FleetAPI.h"

namespace tolvane::DesktopContext {

std::unique_ptr<AppContext> make()
{
    const APIClient api = FleetAPI::makeClient(/*allowReconnect=*/false);
    AppContext::Parts parts{api};
    parts.clock = Clock::system();
    parts.appearance = Appearance::instance();
    parts.recorder = &InteractionRecorder::shared();
    parts.catalog = &HarnessCatalogStore::shared();
    parts.errors = std::make_unique<ErrorOutbox>(ErrorOutbox::defaultDirectory(), api, parts.clock);
    parts.platform = LinuxPlatform::make();
    parts.instantLoad = InstantLoadStore::shared();
    return std::make_unique<AppContext>(std::move(parts));
}

} // namespace tolvane::DesktopContext
