/*
 * Builds the crash reporter with what it needs from the desktop, starts it and returns it to the
 * caller; the catalogue refresh is a separate task that start does not run. The environment has to
 * be complete before the reporter is constructed, because it is moved in.
 */
#include "TolvaneMac/services/DesktopServicesLaunch.h"

#include "TolvaneKit/core/AtomicFileWriter.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"
#include "TolvaneMac/diagnostics/PowerOffMonitor.h"
#include "TolvaneMac/services/FleetServices.h"

#include <QtCore/QTimer>

#include <csignal>
#include <stdexcept>
#include <thread>

namespace tolvane::DesktopServicesLaunch {

namespace {

/// Queued file writes of the stores that keep work in flight (drafts, the
/// rail's saved copies, atomic writes).
void drainQueuedWrites()
{
    SessionDraftWorkspace::waitForBackgroundWrites();
    SessionDraftDiskStore::shared().flushWrites();
    // The shared store may be null, and then there is nothing of it to flush.
    if (const auto saved = InstantLoadStore::shared()) saved->flushWrites();
    AtomicFileWriter::shared().flush();
}

} // namespace

MacCrashReporter* start(QObject* owner)
{
    MacCrashReporter::Environment env = MacCrashReporter::applicationEnvironment();
    // Gives up the smart pointer's ownership; the next line passes it to the owner through Qt's
    // parent link, which deletes the monitor.
    env.powerOff = PowerOffMonitor::logind(owner).release();
    env.powerOff->setParent(owner);
    env.drainPendingWrites = drainQueuedWrites;
#ifdef TOLVANE_DEBUG_BUILD
    // Hooks of the process tests (debug builds only).
    const QByteArray hook = qgetenv("TOLVANE_CRASH_TEST_HOOK");
    // Has to be set before the environment is moved into the reporter below; the hook then sleeps
    // for an hour.
    if (hook == "block-sigterm-clear")
        env.beforeSigtermClear = [] { std::this_thread::sleep_for(std::chrono::hours(1)); };
#endif
    auto* reporter = new MacCrashReporter(std::move(env), owner);
    // Passes a factory instead of a client: each call of it makes a new client with reconnecting
    // turned off.
    reporter->start([] { return FleetAPI::makeClient(/*allowReconnect=*/false); });
#ifdef TOLVANE_DEBUG_BUILD
    // The zero timer raises the signal from the event loop, after this function has returned, and
    // only when the reporter is enabled.
    if (hook == "fatal-signal" && reporter->isEnabled())
        QTimer::singleShot(0, owner, [] { ::raise(SIGSEGV); });
    if (hook == "uncaught-exception" && reporter->isEnabled())
        QTimer::singleShot(0, owner, [] { throw std::runtime_error("thrown by the test hook"); });
#endif
    return reporter;
}

QCoro::Task<void> refreshCatalogue()
{
    auto refreshing = FleetAPI::refreshHarnessCatalog();
    co_await std::move(refreshing);
}

} // namespace tolvane::DesktopServicesLaunch
