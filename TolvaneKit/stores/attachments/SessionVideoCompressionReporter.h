#pragma once
// Where failed video compressions are reported: one log line and one
// telemetry event ("error", outcome "interrupted" or "error") each, then,
// when the error outbox's shared throttle allows it, a POST to
// "/api/app-log" of {kind, build, detail, errorDomain, errorCode}. A report
// that cannot be posted is queued in the error outbox as {kind, build,
// detail} (the detail names the domain and code) and delivered with its
// other reports; its throttle slot is given back first. `report` may be
// called from any thread; the work runs on this object's (main) thread.
// While a test runner hosts the process (`isTestHost`), only the log line
// is written: no telemetry event, nothing posted or queued.

#include "TolvaneKit/models/attachments/SessionVideoCompression.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace tolvane {

class Clock;
class ErrorOutbox;
class NativeErrorThrottle;

class SessionVideoCompressionReporter : public QObject {
    Q_OBJECT
public:
    /// `outbox` gives the throttle and keeps what could not be posted (none: neither).
    SessionVideoCompressionReporter(APIClient client, ErrorOutbox* outbox, Clock* clock = nullptr,
                                    QObject* parent = nullptr);

    /// Thread-safe; returns at once.
    void report(const SessionVideoCompressionFailureReport& report);
    /// A function for `SessionVideoCompressorSteps::reportFailure` that
    /// reaches this reporter while it lives.
    std::function<void(const SessionVideoCompressionFailureReport&)> sink();

    /// The wire body, keys in order: kind, build, detail, errorDomain, errorCode.
    static QByteArray body(const SessionVideoCompressionFailureReport& report, const QString& build);

    /// The environment variable a test runner sets ("1") to turn reporting
    /// off; empty or "0" leaves it on.
    static constexpr const char* testHostVariable = "TOLVANE_TEST_HOST";
    /// Whether a test runner hosts the process, read afresh on every call.
    static bool isTestHost();

Q_SIGNALS:
    /// A report was handled: posted (true) or queued / dropped (false).
    void handled(const QString& detail, bool posted);

private:
    void send(SessionVideoCompressionFailureReport report);

    APIClient m_client;
    ErrorOutbox* m_outbox;
    Clock* m_clock;
};

} // namespace tolvane
