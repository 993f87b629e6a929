#pragma once
// Tells the owner's home server when the app went wrong on this computer:
// a previous launch that ended without a clean quit, a fatal signal (read
// back at the next start), a main-thread hang, an uncaught exception, and
// operational errors other parts report. It also makes every ordinary end
// (quit, power-off, SIGTERM) count as clean, so only real crashes and kills
// leave a launch marker behind.
//
// Reports go to "/api/app-log" through an on-disk outbox ("crash-pending" in
// the app's own data folder) with a throttle of 10 per 60 s; each report is
// posted with a fresh client from the factory given to `start`.
//
// Main thread, except where noted. Not started (and invisible) when any
// argument contains "fixture" or the app has no identity.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"
#include "TolvaneKit/diagnostics/DiagnosticPayload.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvane {

class Clock;
class HangWatchdog;
class MetricDiagnosticDeduper;
class NativeErrorOutbox;
class PowerOffMonitor;

class MacCrashReporter : public QObject {
    Q_OBJECT
public:
    using ClientFactory = std::function<APIClient()>;

    struct Environment {
        QString outboxDirectory;
        std::shared_ptr<CrashLaunchContext> launchContext;
        std::shared_ptr<MetricDiagnosticDeduper> deduper;
        Clock* clock = nullptr;
        QStringList arguments;
        bool hasAppIdentity = true;
        QString build;     // the build string of reports ("mac-<version>+<build>")
        QString osVersion;
        /// Not owned; none means no power-off notices.
        PowerOffMonitor* powerOff = nullptr;
        /// Whether the application is active now.
        std::function<bool()> isActive;
        /// Process-wide handlers: SIGTERM hook, fatal signals, std::terminate,
        /// the hang watchdog and the application's quit and activity signals.
        bool processHandlers = false;
        /// Runs in the SIGTERM path just before the marker is cleared (test hook).
        std::function<void()> beforeSigtermClear;
        /// Drains queued file writes after a SIGTERM cleared the marker.
        std::function<void()> drainPendingWrites;
    };

    static constexpr double kThrottleWindowSeconds = 60;
    static constexpr int kThrottlePerWindow = 10;
    static constexpr qint64 kPowerOffRearmMs = 5000;
    static constexpr qint64 kSigtermFallbackMs = 2000;
    static constexpr int kCrashStackBytes = 14000;
    static constexpr int kHangLineBytes = 1900;
    static constexpr int kReasonCharacters = 700;
    static constexpr int kExceptionStackLines = 30;

    /// The application's: "crash-pending" in the app data folder, its settings,
    /// the system clock, its arguments, logind power-off, process handlers on.
    static Environment applicationEnvironment();

    explicit MacCrashReporter(Environment environment, QObject* parent = nullptr);
    ~MacCrashReporter() override;

    /// Starts reporting once (later calls only flush). See the class comment.
    void start(ClientFactory client);
    bool isEnabled() const { return m_outbox != nullptr; }
    NativeErrorOutbox* outbox() const { return m_outbox.get(); }
    CrashLaunchContext& launchContext() const { return *m_env.launchContext; }

    /// Queues an "error" report with the message as detail and flushes.
    void reportOperationalError(const QString& message);
    /// Queues one report per new diagnostic (crashes, then hangs, then CPU
    /// exceptions) and flushes. Any thread.
    void didReceive(const QList<DiagnosticPayload>& payloads);
    /// Delivers what is queued (a flush already running makes this a no-op).
    void flushSoon();

    // The lifecycle events (wired to the application by `start`; public so tests drive them).
    void handleWillTerminate();
    void handleWillPowerOff();
    void handleDidBecomeActive();
    void handleDidResignActive();
    /// Begins a marker again after a cancelled power-off; true when one now exists.
    bool rearmIfNeeded(bool isActive);
    /// The SIGTERM work (off the main thread): mark terminating, arm the
    /// fallback, clear the marker, drain queued writes.
    void handleSigterm(const std::function<void()>& armFallback);
    bool isTerminating() const;
    /// A flush of this reporter is under way (main thread).
    bool isFlushing() const { return m_flushRunning; }
    bool hasPendingRearm() const;

    /// "<kind> launch=<ISO 8601> build=… os=… device=…", a line feed, "breadcrumbs=a > b".
    static QString markerDetail(const CrashLaunchMarker& marker, const QString& kind);
    /// "binary+offset" of the first five rows of a call-stack summary.
    static QStringList topFrameNames(const QByteArray& callStackTree);
    /// "uncaught <name>: <reason or ?>", a line feed, the first 30 stack lines.
    static QString exceptionDetail(const QString& name, const std::optional<QString>& reason, const QStringList& stack);

    /// The process's launch context (the app's settings, "tolvane.crash.launch-marker"),
    /// which the main window also records its selected tab into.
    static std::shared_ptr<CrashLaunchContext> applicationLaunchContext();

private:
    void markTerminatingAndCancelRearm();
    void enqueueDiagnostics(const QList<DiagnosticPayload>& payloads);
    void installProcessHandlers();
    QDateTime now() const;

    Environment m_env;
    ClientFactory m_client;
    bool m_started = false;
    bool m_flushRunning = false;
    bool m_flushAgain = false;
    std::unique_ptr<NativeErrorOutbox> m_outbox;
    mutable std::mutex m_lifecycleLock;
    bool m_isTerminating = false;                  // guarded
    std::optional<CancellationToken> m_rearmToken; // guarded
    std::unique_ptr<HangWatchdog> m_watchdog;
};

} // namespace tolvane
