#pragma once
// The desktop's application context: the configured server's client with the
// desktop's cookie provider, the system clock, the process appearance and
// telemetry recorder, the error outbox in the app's data folder, the harness
// catalogue and the Linux platform services.

#include "TolvaneKit/app/AppContext.h"

#include <memory>

namespace tolvane::DesktopContext {

std::unique_ptr<AppContext> make();

} // namespace tolvane::DesktopContext
