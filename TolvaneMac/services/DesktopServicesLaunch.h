#pragma once
// What the desktop starts once at launch besides its window: the crash and
// exit reporter (with the clean SIGTERM path, the fatal-signal handler and the
// hang watchdog) and the harness catalogue refresh.

#include <QtCore/QObject>

namespace tolvane {

class MacCrashReporter;

namespace DesktopServicesLaunch {

/// Call once from the entry after the application's identity is set. Both
/// live as long as `owner`. Returns the reporter (other parts report
/// operational errors through it).
MacCrashReporter* start(QObject* owner);

} // namespace DesktopServicesLaunch
} // namespace tolvane
