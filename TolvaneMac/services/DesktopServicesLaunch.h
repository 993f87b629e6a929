#pragma once
// What the desktop starts once at launch besides its window: the crash and
// exit reporter (with the clean SIGTERM path, the fatal-signal handler and the
// hang watchdog) and the harness catalogue refresh.

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

namespace tolvane {

class MacCrashReporter;

namespace DesktopServicesLaunch {

/// Call once from the entry after the application's identity is set: the
/// reporter lives as long as `owner`. Returns it (the launch task flushes its
/// queue; other parts report operational errors through it).
MacCrashReporter* start(QObject* owner);

/// One refresh of the shared harness catalogue; failures are logged by it.
QCoro::Task<void> refreshCatalogue();

} // namespace DesktopServicesLaunch
} // namespace tolvane
