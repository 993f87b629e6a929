#pragma once
// Collects the spans of one connection trace. Spans are timed against the
// wall clock (end minus start, in milliseconds with fraction, unclamped) and
// kept in the order they finish; `complete()` turns the recorder into a
// ConnectionTrace and hands it to the sink (the trace ring).
//
// Safe to use from any thread: one lock guards the spans, held only for the
// recorder's own bookkeeping and never while the sink runs.

#include "TolvaneKit/diagnostics/ConnectionTrace.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>

namespace tolvane {

class Clock;
class ConnectionTraceSink;

class ConnectionTraceRecorder {
public:
    /// Draws a new trace id and starts the trace now. A null clock means
    /// Clock::system(); a null ring keeps completed traces nowhere.
    ConnectionTraceRecorder(ConnectionTraceContract::Kind kind,
                            ConnectionTrace::Target target,
                            ConnectionTraceContract::Platform platform,
                            QString appVersion,
                            ConnectionTrace::Network network,
                            std::shared_ptr<ConnectionTraceSink> ring,
                            Clock* clock = nullptr);
    ConnectionTraceRecorder(const ConnectionTraceRecorder&) = delete;
    ConnectionTraceRecorder& operator=(const ConnectionTraceRecorder&) = delete;

    const QString& traceId() const { return m_traceId; }
    ConnectionTraceContract::Kind kind() const { return m_kind; }
    const ConnectionTrace::Target& target() const { return m_target; }
    ConnectionTraceContract::Platform platform() const { return m_platform; }
    const QString& appVersion() const { return m_appVersion; }
    const ConnectionTrace::Network& network() const { return m_network; }

    /// Starts (or restarts) the named span now.
    void start(ConnectionTraceContract::Span span);
    void start(ConnectionTraceContract::SpeedtestSpan span);
    void start(const QString& name);

    /// Ends the named span and records it; a span never started measures
    /// from now (about 0 ms). Returns the milliseconds recorded.
    double finish(ConnectionTraceContract::Span span, std::optional<qint64> bytes, bool ok,
                  std::optional<QString> error = std::nullopt);
    double finish(ConnectionTraceContract::SpeedtestSpan span, std::optional<qint64> bytes, bool ok,
                  std::optional<QString> error = std::nullopt);
    double finish(const QString& name, std::optional<qint64> bytes, bool ok,
                  std::optional<QString> error = std::nullopt);

    /// Adds a span whose duration the caller measured (stored unchanged).
    void record(const QString& name, double ms, std::optional<qint64> bytes, bool ok,
                std::optional<QString> error = std::nullopt);

    /// Finishes the trace: spans still open are left out. The first call hands
    /// the trace to the ring; a later call returns the trace as it then stands
    /// and hands nothing on, so a trace is never stored twice.
    ConnectionTrace complete();

private:
    ConnectionTrace snapshotLocked() const;
    QDateTime now() const;

    const QString m_traceId;
    const ConnectionTraceContract::Kind m_kind;
    const ConnectionTrace::Target m_target;
    const ConnectionTraceContract::Platform m_platform;
    const QString m_appVersion;
    const ConnectionTrace::Network m_network;
    Clock* const m_clock;
    const QDateTime m_startedAt;
    const std::shared_ptr<ConnectionTraceSink> m_ring;

    mutable std::mutex m_lock;
    QList<ConnectionTrace::SpanRecord> m_spans;  // guarded by m_lock
    QHash<QString, QDateTime> m_openSpans;       // guarded by m_lock
    bool m_finished = false;                     // guarded by m_lock
};

} // namespace tolvane
