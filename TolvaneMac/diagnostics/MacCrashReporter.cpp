/*
 * Gathers signs of failed runs and puts them in an outbox, from which a flush posts them. start
 * first queues what earlier runs left, unclean launch markers and a fatal-signal record, and then
 * covers this run with a terminate handler and a hang watchdog. The launch marker is opened at
 * start and cleared on each known orderly end, so one left over stands for an unclean exit. A null
 * m_outbox means reporting is off. Flushing belongs to the main thread; m_lifecycleLock covers the
 * termination flag and the re-arm token, which other threads also touch.
 */
#include "TolvaneMac/diagnostics/MacCrashReporter.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/diagnostics/CrashDiagnosticReason.h"
#include "TolvaneKit/diagnostics/CrashStackSummary.h"
#include "TolvaneKit/diagnostics/HangDiagnosticSummary.h"
#include "TolvaneKit/diagnostics/MetricDiagnosticDeduper.h"
#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "TolvaneKit/networking/ErrorReportPost.h"
#include "TolvaneKit/platform/BundleInfo.h"
#include "TolvaneMac/app/SignalQuit.h"
#include "TolvaneMac/diagnostics/FatalSignalHandler.h"
#include "TolvaneMac/diagnostics/FatalSignalRecord.h"
#include "TolvaneMac/diagnostics/HangWatchdog.h"
#include "TolvaneMac/diagnostics/PowerOffMonitor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <atomic>
#include <cmath>
#include <chrono>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <thread>
#include <unistd.h>

namespace tolvane {

namespace {

constexpr std::chrono::milliseconds kHangWatchInterval{100}; // also the tick of the telemetry hang reporter
// Twenty ticks of the interval above; a shorter silence is not reported.
constexpr std::chrono::milliseconds kHangThreshold{2000};

// The terminate handler's outbox: set once by an enabled start, never cleared
// (the reporter lives as long as the process).
std::atomic<NativeErrorOutbox*> g_terminateOutbox{nullptr};

QString reporterErrorText(const std::exception& e)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

DiagnosticMetadata currentMetadata(const QString& osVersion)
{
    const QVariantMap info = BundleInfo::main();
    return {osVersion, info.value(QString::fromLatin1(BundleInfo::kShortVersionKey)).toString(),
            info.value(QString::fromLatin1(BundleInfo::kBuildVersionKey)).toString()};
}

QString demangledTypeName(const std::type_info* type)
{
    if (!type) return QStringLiteral("unknown");
    int status = 0;
    // The name is allocated with malloc and is null on failure; the mangled name then stands in,
    // and freeing null does nothing.
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    QString out = QString::fromUtf8(status == 0 && name ? name : type->name());
    std::free(name);
    return out;
}

QStringList currentStackLines(int limit)
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    QStringList lines;
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols) return lines;
    for (int i = 0; i < count && lines.size() < limit; ++i) lines.append(QString::fromUtf8(symbols[i]));
    // The lines share one allocated block, so a single free releases them all.
    std::free(symbols);
    return lines;
}

// Runs when an exception goes uncaught or std::terminate is called directly. It only queues the
// report and leaves the posting to a later flush, as the process is about to end. The outer catch
// keeps a failure in reporting from stopping the abort.
void reporterTerminateHandler()
{
    try {
        if (NativeErrorOutbox* outbox = g_terminateOutbox.load()) {
            QString name = demangledTypeName(abi::__cxa_current_exception_type());
            std::optional<QString> reason;
            // The type name is known for any exception, but a reason can be read only from a
            // std::exception. With no current exception, terminate was called directly and the
            // name says so.
            if (const std::exception_ptr current = std::current_exception()) {
                try {
                    std::rethrow_exception(current);
                } catch (const std::exception& e) {
                    if (const QString what = QString::fromUtf8(e.what()); !what.isEmpty()) reason = what;
                } catch (...) {
                }
            } else {
                name = QStringLiteral("std::terminate");
            }
            outbox->enqueue(QStringLiteral("exception"), AppLogBuild::current(),
                            MacCrashReporter::exceptionDetail(name, reason, currentStackLines(MacCrashReporter::kExceptionStackLines)));
        }
    } catch (...) {
    }
    // Raises SIGABRT, so with the fatal-signal handler installed the raw record is written as
    // well.
    std::abort();
}

QString osVersionText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelVersion() + QLatin1Char(')');
}

// A match anywhere in an argument and in any case counts, so "--UseFixtures" turns reporting off
// for the run.
bool hasFixtureArgument(const QStringList& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString& a) { return a.contains(QLatin1String("fixture"), Qt::CaseInsensitive); });
}

} // namespace

// One context for the whole process, so that every user of it works on the same launch marker.
std::shared_ptr<CrashLaunchContext> MacCrashReporter::applicationLaunchContext()
{
    static const std::shared_ptr<CrashLaunchContext> context =
        std::make_shared<CrashLaunchContext>(CrashLaunchContext::applicationSettings(), QString::fromLatin1(CrashLaunchContext::defaultKey));
    return context;
}

MacCrashReporter::Environment MacCrashReporter::applicationEnvironment()
{
    Environment env;
    env.outboxDirectory =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("crash-pending"));
    env.launchContext = applicationLaunchContext();
    env.deduper = std::make_shared<MetricDiagnosticDeduper>(MetricDiagnosticDeduper::applicationSettings(),
                                                           QString::fromLatin1(MetricDiagnosticDeduper::defaultKey));
    env.clock = Clock::system();
    env.arguments = QCoreApplication::arguments();
    env.hasAppIdentity = !QCoreApplication::organizationName().isEmpty() && !QCoreApplication::applicationName().isEmpty();
    env.build = AppLogBuild::current();
    env.osVersion = osVersionText();
    // The cast keeps the GUI state from being asked in a process whose application object has no
    // GUI; such a process counts as not active.
    env.isActive = [] {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    env.processHandlers = true;
    return env;
}

// Fills the gaps in a partly set environment, so later code can use clock, launch context, deduper
// and isActive without a null check. Without an activity test the app counts as active.
MacCrashReporter::MacCrashReporter(Environment environment, QObject* parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    if (!m_env.clock) m_env.clock = Clock::system();
    if (!m_env.launchContext) m_env.launchContext = applicationLaunchContext();
    if (!m_env.deduper)
        m_env.deduper = std::make_shared<MetricDiagnosticDeduper>(MetricDiagnosticDeduper::applicationSettings(),
                                                                  QString::fromLatin1(MetricDiagnosticDeduper::defaultKey));
    if (!m_env.isActive) m_env.isActive = [] { return true; };
}

MacCrashReporter::~MacCrashReporter()
{
    // The hook captures this reporter and must not outlive it.
    if (m_outbox && m_env.processHandlers) SignalQuit::setCleanExitHook({});
    // Cleared only while it still points at this reporter's outbox; one that another reporter has
    // stored since stays in place.
    if (g_terminateOutbox.load() == m_outbox.get()) g_terminateOutbox.store(nullptr);
}

QDateTime MacCrashReporter::now() const
{
    return m_env.clock->now();
}

void MacCrashReporter::start(ClientFactory client)
{
    if (m_started) {
        flushSoon();
        return;
    }
    // Set before the checks below, so a reporter that is turned off stays off: a later start
    // reaches flushSoon, which does nothing without an outbox.
    m_started = true;
    if (hasFixtureArgument(m_env.arguments) || !m_env.hasAppIdentity) return;
    m_client = std::move(client);

    const ClientFactory factory = m_client;
    // The client is made anew for each entry, so a post uses what the factory gives at that moment
    // and not what it gave at start. The factory is captured by value, which keeps the post
    // independent of this object.
    NativeErrorOutbox::Post post = [factory](NativeErrorEntry entry) -> QCoro::Task<void> {
        const APIClient fresh = factory();
        const NativeErrorOutbox::Post send = makeErrorReportPost(fresh);
        auto sending = send(std::move(entry));
        co_await std::move(sending);
    };
    m_outbox = std::make_unique<NativeErrorOutbox>(
        m_env.outboxDirectory, std::make_shared<NativeErrorThrottle>(kThrottleWindowSeconds, kThrottlePerWindow),
        std::move(post), NativeErrorOutbox::Note(), m_env.clock);

    CrashLaunchContext& context = *m_env.launchContext;
    context.begin(m_env.build, m_env.osVersion, QStringLiteral("mac"), now());
    for (const CrashLaunchMarker& marker : context.pendingUncleanMarkers()) {
        const QString kind = toString(marker.exitDisposition());
        // A marker is completed only after its report has been queued; otherwise it is left for a
        // later start. Its own key goes with the report, so a second try carries the same one.
        if (m_outbox->enqueue(kind, marker.build, markerDetail(marker, kind), marker.idempotencyKey()))
            context.completeUncleanReport(marker);
    }
    context.record(QStringLiteral("screen"), QStringLiteral("home"), now());
    context.record(QStringLiteral("scene"), QStringLiteral("active"), now());

    if (m_env.powerOff) connect(m_env.powerOff, &PowerOffMonitor::willPowerOff, this, &MacCrashReporter::handleWillPowerOff);

    QList<DiagnosticPayload> past;
    if (m_env.processHandlers) {
        installProcessHandlers();
        // install hands back the previous run's bytes and begins a new record in the same folder.
        // A run without a fatal signal left no more than a header, for which payload gives
        // nothing.
        const QByteArray record = FatalSignalHandler::install(m_env.outboxDirectory, currentMetadata(m_env.osVersion));
        if (const std::optional<DiagnosticPayload> payload = FatalSignalRecord::payload(record)) past.append(*payload);
    }
    if (!past.isEmpty()) didReceive(past);
    // Sends the marker reports even when there is no past crash. If didReceive ran, its queued
    // call comes later and asks for one more pass if this flush is still running.
    flushSoon();
}

void MacCrashReporter::installProcessHandlers()
{
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &MacCrashReporter::handleWillTerminate);
        if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
            // Only the changes between active and not active count (inactive, hidden and
            // suspended are all "resigned").
            auto wasActive = std::make_shared<bool>(gui->applicationState() == Qt::ApplicationActive);
            connect(gui, &QGuiApplication::applicationStateChanged, this, [this, wasActive](Qt::ApplicationState state) {
                const bool active = state == Qt::ApplicationActive;
                // A change such as inactive to hidden is false to false and ends here, so
                // "background" is noted once for each time the app leaves the active state.
                if (active == *wasActive) return;
                *wasActive = active;
                if (active) handleDidBecomeActive();
                else handleDidResignActive();
            });
        }
    }
    // The SIGTERM path runs off the main thread; the process outlives the hook's use of `this`.
    SignalQuit::setCleanExitHook([this] {
        // Gives the orderly shutdown a time limit: if the process is still there after
        // kSigtermFallbackMs, the detached thread ends it with status 0. _exit skips static
        // destructors and exit handlers, which could block in their turn.
        handleSigterm([] {
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(kSigtermFallbackMs));
                ::_exit(0);
            }).detach();
        });
    });
    // Stored before the handler is set, so that a terminate right afterwards already finds the
    // outbox.
    g_terminateOutbox.store(m_outbox.get());
    std::set_terminate(reporterTerminateHandler);
    // The watchdog starts with the event loop: the work before it is start-up, not a hang.
    QTimer::singleShot(0, this, [this] {
        const QString osVersion = m_env.osVersion;
        // The callback runs on the watchdog's thread, which is why it works on a copy of the OS
        // version and goes through didReceive, where the flush is passed to the main thread.
        m_watchdog = std::make_unique<HangWatchdog>(QCoreApplication::instance(), kHangWatchInterval, kHangThreshold,
                                                    [this, osVersion](qint64 lengthMs) {
                                                        DiagnosticPayload payload;
                                                        payload.timeStampEnd = QDateTime::currentDateTimeUtc();
                                                        // The start is counted back from the report: a hang
                                                        // of 2500 ms reported at 12:00:10.0 began at
                                                        // 12:00:07.5. No stack is sampled, so the tree below
                                                        // is valid JSON with no stacks.
                                                        payload.timeStampBegin = payload.timeStampEnd.addMSecs(-lengthMs);
                                                        payload.hangs.append(HangDiagnostic{currentMetadata(osVersion), double(lengthMs),
                                                                                            QByteArray(R"({"callStacks":[]})")});
                                                        didReceive({payload});
                                                    });
    });
}

// Starts a flush unless one is running. The two flags have no lock, so this must be called on the
// main thread; others reach it through a queued call.
void MacCrashReporter::flushSoon()
{
    if (!m_outbox) return;
    // Reports queued while a flush runs go out in one more pass right after it.
    if (m_flushRunning) {
        m_flushAgain = true;
        return;
    }
    m_flushRunning = true;
    NativeErrorOutbox* outbox = m_outbox.get();
    OwnedTask::start(this, QStringLiteral("crash report flush"), [this, outbox](CancellationToken token) -> QCoro::Task<void> {
        try {
            do {
                // Cleared before the flush and not after it, so a request made while the flush
                // waits is still seen by the loop condition.
                m_flushAgain = false;
                auto flushing = outbox->flush();
                co_await std::move(flushing);
                token.throwIfCancelled();
            } while (m_flushAgain);
        } catch (...) {
            // A cancelled task leaves the reporter's members alone. After any other failure the
            // flag must fall, or later calls would only set m_flushAgain and no flush would ever
            // start.
            if (!token.isCancelled()) m_flushRunning = false;
            throw;
        }
        m_flushRunning = false;
    });
}

void MacCrashReporter::reportOperationalError(const QString& message)
{
    if (!m_outbox) return;
    // A report that was not queued starts no flush.
    if (m_outbox->enqueue(QStringLiteral("error"), AppLogBuild::current(), message)) flushSoon();
}

// May be called from any thread that holds diagnostics, such as the watchdog's; the reports are
// queued right there. A failure is logged and the flush still follows, since entries before it may
// already be in the outbox.
void MacCrashReporter::didReceive(const QList<DiagnosticPayload>& payloads)
{
    if (!m_outbox) return;
    try {
        enqueueDiagnostics(payloads);
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("diagnostic report failed: ") + reporterErrorText(e));
    }
    // The flush belongs to the main thread.
    QMetaObject::invokeMethod(this, [this] { flushSoon(); }, Qt::QueuedConnection);
}

// Turns each diagnostic into one text entry with an identity made from its end time, its signal or
// kind, and its top frames. The same diagnostic delivered twice gives the same identity, by which
// the deduper can tell that it is not new.
void MacCrashReporter::enqueueDiagnostics(const QList<DiagnosticPayload>& payloads)
{
    NativeErrorOutbox* outbox = m_outbox.get();
    MetricDiagnosticDeduper& deduper = *m_env.deduper;
    for (const DiagnosticPayload& payload : payloads) {
        for (const CrashDiagnostic& crash : payload.crashes) {
            std::optional<QString> objc;
            // A crash read from a fatal-signal record has no exception reason, so its line rests
            // on the termination reason, such as "Namespace SIGNAL, Code 11".
            if (const auto& r = crash.exceptionReason)
                objc = CrashDiagnosticReason::objcReason(r->name, r->type, r->className, r->composedMessage, r->arguments);
            else
                objc = CrashDiagnosticReason::objcReason(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
            const QString reason = CrashDiagnosticReason::line(objc, crash.terminationReason, crash.virtualMemoryRegionInfo,
                                                               std::nullopt, kReasonCharacters);
            const QString signal = crash.signal ? QString::number(*crash.signal) : QStringLiteral("?");
            QString detail = QStringLiteral("signal=") + signal + QStringLiteral(" exceptionType=") +
                             (crash.exceptionType ? QString::number(*crash.exceptionType) : QStringLiteral("?")) +
                             QStringLiteral(" os=") + crash.metadata.osVersion + QStringLiteral(" build=") +
                             crash.metadata.applicationBuildVersion + QLatin1Char('\n');
            if (!reason.isEmpty()) detail += reason + QLatin1Char('\n');
            // A stack that cannot be summarised costs only the stack; signal, versions and reason
            // still go out.
            try {
                detail += CrashStackSummary::json(crash.callStackTree, kCrashStackBytes, false);
            } catch (const std::exception&) {
                detail += QStringLiteral("stackSummaryUnavailable");
            }
            // When the crash falls within an earlier launch, that launch's breadcrumbs are added
            // to show what led up to it.
            if (const auto interval = m_env.launchContext->matchingPreviousInterval(payload.timeStampBegin, payload.timeStampEnd))
                detail += QLatin1Char('\n') + markerDetail(interval->marker, QStringLiteral("unclean_exit"));
            const QString identity =
                MetricDiagnosticDeduper::identity(payload.timeStampEnd, signal, topFrameNames(crash.callStackTree));
            // Built from the crash's own metadata and not from m_env.build, as the app may have
            // been updated since. Version 2.1 with build 45 gives "mac-2.1+45".
            const QString build = QStringLiteral("mac-") + crash.metadata.applicationVersion + QLatin1Char('+') +
                                  crash.metadata.applicationBuildVersion;
            // The enqueue runs inside the deduper's call, and its result tells the deduper whether
            // the entry was really queued.
            deduper.persistIfNew(identity, [&] { return outbox->enqueue(QStringLiteral("crash"), build, detail, identity); });
        }
        // Shared by hangs and CPU exceptions. The kind takes the signal's place in the identity,
        // so a hang and a CPU exception with the same time and frames stay apart. Hangs have no
        // sampled time.
        const auto queueSummary = [&](const QString& kind, const DiagnosticMetadata& metadata, double durationMs,
                                      std::optional<double> sampledMs, const QByteArray& tree) {
            const QString detail = HangDiagnosticSummary::line(kind, durationMs, sampledMs,
                                                               metadata.applicationVersion + QStringLiteral(" (") +
                                                                   metadata.applicationBuildVersion + QLatin1Char(')'),
                                                               metadata.osVersion, tree, kHangLineBytes);
            const QString identity = MetricDiagnosticDeduper::identity(payload.timeStampEnd, kind, topFrameNames(tree));
            const QString build = QStringLiteral("mac-") + metadata.applicationVersion + QLatin1Char('+') +
                                  metadata.applicationBuildVersion;
            deduper.persistIfNew(identity, [&] { return outbox->enqueue(kind, build, detail, identity); });
        };
        for (const HangDiagnostic& hang : payload.hangs)
            queueSummary(QStringLiteral("hang"), hang.metadata, hang.hangDurationMs, std::nullopt, hang.callStackTree);
        for (const CPUExceptionDiagnostic& cpu : payload.cpuExceptions)
            queueSummary(QStringLiteral("cpu_exception"), cpu.metadata, cpu.totalCPUTimeMs, cpu.totalSampledTimeMs,
                         cpu.callStackTree);
    }
}

// Serves both as a full report of an unclean exit and as an addition to a crash report. The facts
// fill the first line and the breadcrumbs the second, in their stored order.
QString MacCrashReporter::markerDetail(const CrashLaunchMarker& marker, const QString& kind)
{
    return kind + QStringLiteral(" launch=") + marker.startedAt.toUTC().toString(Qt::ISODate) + QStringLiteral(" build=") +
           marker.build + QStringLiteral(" os=") + marker.osVersion + QStringLiteral(" device=") + marker.deviceKind +
           QStringLiteral("\nbreadcrumbs=") + marker.breadcrumbs.join(QStringLiteral(" > "));
}

// Names up to five frames as binary+offset, such as "app+6699", for the identity. They are read
// from the same summary that goes into a crash report. A summary that fails or has the wrong shape
// gives an empty list, and the identity then rests on time and signal or kind.
QStringList MacCrashReporter::topFrameNames(const QByteArray& callStackTree)
{
    QStringList out;
    try {
        const QString summary = CrashStackSummary::json(callStackTree, kCrashStackBytes, false);
        const QJsonDocument doc = QJsonDocument::fromJson(summary.toUtf8());
        if (!doc.isObject()) return {};
        const QJsonValue frames = doc.object().value(QStringLiteral("frames"));
        if (!frames.isArray()) return {};
        for (const QJsonValue& v : frames.toArray()) {
            if (!v.isObject()) return {};
            if (out.size() == 5) break;
            const QJsonObject frame = v.toObject();
            const QJsonValue binary = frame.value(QStringLiteral("binaryName"));
            const QJsonValue offset = frame.value(QStringLiteral("offsetIntoBinaryTextSegment"));
            QString offsetText = QStringLiteral("?");
            if (offset.isDouble()) {
                const double d = offset.toDouble();
                // Whole numbers below 9.0e15 fit a double exactly and print in full: 1234567 stays
                // "1234567", while the plain double form would shorten it to "1.23457e+06" and let
                // nearby offsets look equal.
                offsetText = (d == std::floor(d) && std::abs(d) < 9.0e15) ? QString::number(qint64(d)) : QString::number(d);
            }
            out.append((binary.isString() ? binary.toString() : QStringLiteral("?")) + QLatin1Char('+') + offsetText);
        }
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

// For example "uncaught std::runtime_error: disk full", then the stack with one frame to a line. A
// missing reason becomes "?", and a longer stack is cut here.
QString MacCrashReporter::exceptionDetail(const QString& name, const std::optional<QString>& reason, const QStringList& stack)
{
    return QStringLiteral("uncaught ") + name + QStringLiteral(": ") + reason.value_or(QStringLiteral("?")) +
           QLatin1Char('\n') + stack.mid(0, kExceptionStackLines).join(QLatin1Char('\n'));
}

void MacCrashReporter::markTerminatingAndCancelRearm()
{
    std::optional<CancellationToken> taken;
    {
        // The flag is set and the token taken in one locked step. A power-off notice handled at
        // the same moment therefore either sees the flag and stops, or has already stored its
        // token, which is taken here.
        std::lock_guard guard(m_lifecycleLock);
        m_isTerminating = true;
        taken.swap(m_rearmToken);
    }
    if (!taken) return;
    // Tokens belong to the main thread.
    if (QThread::currentThread() == thread()) taken->cancel();
    else QMetaObject::invokeMethod(this, [token = *taken] { token.cancel(); }, Qt::QueuedConnection);
}

bool MacCrashReporter::isTerminating() const
{
    std::lock_guard guard(m_lifecycleLock);
    return m_isTerminating;
}

// True from a power-off notice until the wait ends, the app becomes active or termination begins.
bool MacCrashReporter::hasPendingRearm() const
{
    std::lock_guard guard(m_lifecycleLock);
    return m_rearmToken.has_value();
}

void MacCrashReporter::handleWillTerminate()
{
    if (!m_outbox) return;
    // Marked as terminating before the marker is cleared, so a pending re-arm cannot open a new
    // one afterwards.
    markTerminatingAndCancelRearm();
    m_env.launchContext->clear(true);
}

void MacCrashReporter::handleSigterm(const std::function<void()>& armFallback)
{
    markTerminatingAndCancelRearm();
    // Armed before the steps that may block, so the process ends even if one of them hangs.
    if (armFallback) armFallback();
    if (m_env.beforeSigtermClear) m_env.beforeSigtermClear();
    m_env.launchContext->clear(true);
    // Comes after the clear, so that writes the clear has left pending are waited for too. An
    // exception here is dropped, because shutdown has to go on.
    if (m_env.drainPendingWrites) {
        try {
            m_env.drainPendingWrites();
        } catch (...) {
        }
    }
}

// Clears the marker early, since a power-off may end the process without a normal quit. The
// power-off can also be called off, so a wait of kPowerOffRearmMs follows, after which a new
// marker is opened if the app is still running.
void MacCrashReporter::handleWillPowerOff()
{
    if (!m_outbox) return;
    m_env.launchContext->clear(true);
    CancellationToken token;
    std::optional<CancellationToken> replaced;
    {
        std::lock_guard guard(m_lifecycleLock);
        if (m_isTerminating) return;
        // A second notice replaces the first wait, so the time counts from the latest one.
        replaced.swap(m_rearmToken);
        m_rearmToken = token;
    }
    if (replaced) replaced->cancel();
    Clock* clock = m_env.clock;
    // Two tokens are in play: token ends this one wait, while owned belongs to the task. owned is
    // checked first after the wait, before the reporter's members are used.
    OwnedTask::start(this, QStringLiteral("launch marker re-arm"), [this, clock, token](CancellationToken owned) -> QCoro::Task<void> {
        auto waiting = clock->sleepFor(kPowerOffRearmMs, token);
        co_await std::move(waiting);
        owned.throwIfCancelled();
        {
            std::lock_guard guard(m_lifecycleLock);
            // The app may become active or terminate just as the wait ends. Whoever takes the
            // token under the lock goes on, so a wait that has lost it stops and the marker is
            // opened once.
            if (m_rearmToken && !m_rearmToken->isCancelled() && !token.isCancelled()) m_rearmToken.reset();
            else co_return;
        }
        rearmIfNeeded(m_env.isActive());
    });
}

void MacCrashReporter::handleDidBecomeActive()
{
    if (!m_outbox) return;
    std::optional<CancellationToken> taken;
    {
        std::lock_guard guard(m_lifecycleLock);
        taken.swap(m_rearmToken);
    }
    // An app in use again has no need to wait for the power-off, so the marker is re-armed at
    // once.
    if (taken) taken->cancel();
    // A successful re-arm has already noted "active"; noting it here too would double the
    // breadcrumb.
    if (!rearmIfNeeded(true)) m_env.launchContext->record(QStringLiteral("scene"), QStringLiteral("active"), now());
}

void MacCrashReporter::handleDidResignActive()
{
    if (!m_outbox) return;
    m_env.launchContext->record(QStringLiteral("scene"), QStringLiteral("background"), now());
}

// Opens a new launch marker if the current one was cleared, and tells whether it did. It is
// reached from the end of the power-off wait and from the app becoming active.
bool MacCrashReporter::rearmIfNeeded(bool isActive)
{
    // A marker opened during shutdown would be left behind and show up at the next start as an
    // unclean exit.
    if (isTerminating()) return false;
    CrashLaunchContext& context = *m_env.launchContext;
    // A marker that is still there belongs to this run and keeps its start time and breadcrumbs.
    if (context.currentLaunchMarker()) return false;
    context.begin(m_env.build, m_env.osVersion, QStringLiteral("mac"), now());
    context.record(QStringLiteral("screen"), QStringLiteral("home"), now());
    context.record(QStringLiteral("scene"), isActive ? QStringLiteral("active") : QStringLiteral("background"), now());
    // Read back from the context, so the caller hears true only if a marker really exists.
    return context.currentLaunchMarker().has_value();
}

} // namespace tolvane
