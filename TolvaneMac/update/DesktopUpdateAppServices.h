#pragma once
// The update store's services in the application: audit lines through the
// context's one error outbox (throttled, kept on disk for the next start),
// the context's clock, and a quit that an open modal window refuses.

#include "TolvaneMac/update/DesktopUpdateStore.h"

namespace tolvane {

class AppContext;

/// `given` with every empty member filled for the running application.
DesktopUpdateStore::Services desktopUpdateAppServices(DesktopUpdateStore::Services given, AppContext& context);

} // namespace tolvane
