/*
 * Times named spans and assembles them into a ConnectionTrace. start() notes a time under a name,
 * finish() takes that time out and appends a record, record() appends a duration measured
 * elsewhere, and complete() copies the result and passes it to the sink once. The enum overloads
 * translate to the wire name, so a span started by enum can be finished by its text. The const
 * fields are read without the lock.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceRecorder.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionTraceSink.h"

namespace tolvane {

// The initialisers depend on the declaration order of the members: m_clock has to stand before
// m_startedAt, which already calls it. The clock is held as a plain pointer, so it must outlive
// the recorder.
ConnectionTraceRecorder::ConnectionTraceRecorder(ConnectionTraceContract::Kind kind,
                                                 ConnectionTrace::Target target,
                                                 ConnectionTraceContract::Platform platform,
                                                 QString appVersion,
                                                 ConnectionTrace::Network network,
                                                 std::shared_ptr<ConnectionTraceSink> ring,
                                                 Clock* clock)
    : m_traceId(ConnectionTrace::makeTraceId())
    , m_kind(kind)
    , m_target(std::move(target))
    , m_platform(platform)
    , m_appVersion(std::move(appVersion))
    , m_network(network)
    , m_clock(clock ? clock : Clock::system())
    , m_startedAt(m_clock->now())
    , m_ring(std::move(ring))
{
}

QDateTime ConnectionTraceRecorder::now() const
{
    return m_clock->now();
}

void ConnectionTraceRecorder::start(ConnectionTraceContract::Span span)
{
    start(ConnectionTraceContract::toString(span));
}

void ConnectionTraceRecorder::start(ConnectionTraceContract::SpeedtestSpan span)
{
    start(ConnectionTraceContract::toString(span));
}

void ConnectionTraceRecorder::start(const QString& name)
{
    const QDateTime at = now();
    std::lock_guard guard(m_lock);
    // insert() replaces a time already held under this name, so overlapping spans need different
    // names; a second start moves the first one's beginning.
    m_openSpans.insert(name, at);
}

double ConnectionTraceRecorder::finish(ConnectionTraceContract::Span span, std::optional<qint64> bytes, bool ok,
                                       std::optional<QString> error)
{
    return finish(ConnectionTraceContract::toString(span), bytes, ok, std::move(error));
}

double ConnectionTraceRecorder::finish(ConnectionTraceContract::SpeedtestSpan span, std::optional<qint64> bytes,
                                       bool ok, std::optional<QString> error)
{
    return finish(ConnectionTraceContract::toString(span), bytes, ok, std::move(error));
}

double ConnectionTraceRecorder::finish(const QString& name, std::optional<qint64> bytes, bool ok,
                                       std::optional<QString> error)
{
    std::lock_guard guard(m_lock);
    const QDateTime end = now();
    // take() removes the entry, so finishing a name twice without a new start records a second
    // span of 0 ms. A span begun at 10:00:00.000 and ended at 10:00:00.250 gives 250.
    const QDateTime start = m_openSpans.contains(name) ? m_openSpans.take(name) : end;
    const double ms = double(start.msecsTo(end));
    m_spans.append(ConnectionTrace::SpanRecord(name, ms, bytes, ok, std::move(error)));
    return ms;
}

void ConnectionTraceRecorder::record(const QString& name, double ms, std::optional<qint64> bytes, bool ok,
                                     std::optional<QString> error)
{
    std::lock_guard guard(m_lock);
    m_spans.append(ConnectionTrace::SpanRecord(name, ms, bytes, ok, std::move(error)));
}

// The caller must hold m_lock: this reads m_spans, and locking here again would not work, as
// std::mutex is not recursive.
ConnectionTrace ConnectionTraceRecorder::snapshotLocked() const
{
    ConnectionTrace trace;
    trace.traceId = m_traceId;
    trace.platform = m_platform;
    trace.appVersion = m_appVersion;
    trace.network = m_network;
    trace.kind = m_kind;
    trace.target = m_target;
    // The quoted Z is literal text, so toUTC() has to come first; otherwise a local time would be
    // labelled as UTC.
    trace.startedAt = m_startedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    trace.spans = m_spans;
    return trace;
}

ConnectionTrace ConnectionTraceRecorder::complete()
{
    ConnectionTrace trace;
    bool first = false;
    {
        std::lock_guard guard(m_lock);
        // Testing and setting the flag under one lock lets just one of several concurrent callers
        // hand the trace on. Spans recorded after that appear in later return values but are not
        // sent to the sink.
        first = !m_finished;
        m_finished = true;
        trace = snapshotLocked();
    }
    // The sink runs outside the lock, so the two locks are never held together.
    if (first && m_ring) m_ring->append(trace);
    return trace;
}

} // namespace tolvane
