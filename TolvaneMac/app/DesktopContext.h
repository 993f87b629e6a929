#pragma once
// The desktop's application context: clients of the configured server with
// the desktop's cookie provider (made per use, so a change of the server
// address on the sign-in screen reaches every one), the system clock, the
// process appearance and telemetry recorder, the error outbox in the app's
// data folder, the harness catalogue and the Linux platform services.

#include "TolvaneKit/app/AppContext.h"

#include <memory>

namespace tolvane {
class Clock;
}

namespace tolvane::DesktopContext {

std::unique_ptr<AppContext> make();

/// The network parts as the application has them: `makeAPI` makes a client
/// of the configured server at every use, and the error outbox in
/// `outboxDirectory` delivers each report through such a client.
void connectToConfiguredServer(AppContext::Parts& parts, const QString& outboxDirectory, Clock* clock);

} // namespace tolvane::DesktopContext
