/*
 * Collects reports about a session's opening into one recorder per key and closes it when the
 * session is usable or has failed. The begin methods and reconnectAttempt create an entry when the
 * key has none; the others look it up and return quietly when it is missing. An entry ends in
 * complete, reached from finishHistory for a chat alone and from terminalFirstFrame or fail for a
 * terminal. The flag terminalSpans decides which of these ends applies. The map and the services
 * are unguarded shared state.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceBus.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/diagnostics/ConnectionTracePlatform.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRecorder.h"

#include <cmath>

namespace tolvane {

using Contract = ConnectionTraceContract::Span;

ConnectionTraceBus::ConnectionTraceBus()
    : ConnectionTraceBus(Services{})
{
}

ConnectionTraceBus::ConnectionTraceBus(Services services)
    : m_services(std::move(services))
{
}

ConnectionTraceBus::~ConnectionTraceBus() = default;

ConnectionTraceBus& ConnectionTraceBus::shared()
{
    // Created on first use with default services; the setters supply the real ones later.
    static ConnectionTraceBus bus;
    return bus;
}

void ConnectionTraceBus::setSink(std::shared_ptr<ConnectionTraceSink> sink)
{
    // Applies to traces opened from now on. Recorders that already exist were handed the earlier
    // sink when they were created.
    m_services.sink = std::move(sink);
}

void ConnectionTraceBus::setAppVersion(QString version)
{
    m_services.appVersion = std::move(version);
}

void ConnectionTraceBus::setNetwork(std::function<ConnectionTrace::Network()> network)
{
    m_services.network = std::move(network);
}

QString ConnectionTraceBus::key(const std::optional<QString>& machine, const QString& cli, const QString& sessionID)
{
    // Only an absent machine becomes "server"; an empty string stays empty. No machine, cli "x"
    // and id "42" give "server|x|42".
    return machine.value_or(QStringLiteral("server")) + QLatin1Char('|') + cli + QLatin1Char('|') + sessionID;
}

QDateTime ConnectionTraceBus::now() const
{
    return (m_services.clock ? m_services.clock : Clock::system())->now();
}

double ConnectionTraceBus::msSince(const QDateTime& start) const
{
    // msecsTo counts whole milliseconds, so these durations have no fraction.
    return double(start.msecsTo(now()));
}

// Creates the entry and replaces one already under the key, so callers check for an existing entry
// first. The returned reference points into the hash and must not be kept across a later insertion
// or removal. Setting the current trace id is left to the caller.
ConnectionTraceBus::Entry& ConnectionTraceBus::open(const QString& key, const ConnectionTrace::Target& target,
                                                    ConnectionTraceContract::Kind kind, bool terminalSpans)
{
    const QString version = m_services.appVersion;
    // Calling an empty std::function would throw, hence the test. The path is read once, here, and
    // later changes do not reach this trace.
    const ConnectionTrace::Network network = m_services.network ? m_services.network() : ConnectionTrace::Network{};
    Entry entry;
    entry.recorder = std::make_shared<ConnectionTraceRecorder>(kind, target, ConnectionTracePlatform::current, version,
                                                               network, m_services.sink, m_services.clock);
    entry.beganAt = now();
    entry.terminalSpans = terminalSpans;
    return *m_entries.insert(key, entry);
}

std::optional<QString> ConnectionTraceBus::traceId(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) return std::nullopt;
    return it->recorder->traceId();
}

void ConnectionTraceBus::beginOpen(const QString& key, const ConnectionTrace::Target& target)
{
    // A trace already open keeps its recorder, kind and start time, and the current trace id is
    // left as it is.
    if (m_entries.contains(key)) return;
    const Entry& entry = open(key, target, ConnectionTraceContract::Kind::open, false);
    ConnectionTraceContext::set(entry.recorder->traceId());
}

void ConnectionTraceBus::noteTapToRequest(const QString& key)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) return;
    // Recorded with a finished duration, measured from the opening of the entry, so this span has
    // no matching start.
    it->recorder->record(ConnectionTraceContract::toString(Contract::tapToRequest), msSince(it->beganAt), std::nullopt,
                         true);
}

void ConnectionTraceBus::beginHistory(const QString& key, const ConnectionTrace::Target& target)
{
    if (!m_entries.contains(key)) beginOpen(key, target);
    noteTapToRequest(key);
    // The entry must exist by now: operator[] would otherwise insert one with a null recorder, and
    // this call would dereference it.
    m_entries[key].recorder->start(Contract::historyFirstPage);
}

void ConnectionTraceBus::finishHistory(const QString& key, int events, bool ok, const std::optional<QString>& error)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) return;
    // The bytes field carries the event count for this span.
    it->recorder->finish(Contract::historyFirstPage, qint64(events), ok, error);
    // Once a terminal has joined, the trace stays open here and ends with the terminal's first
    // frame or failure.
    if (!it->terminalSpans) complete(key);
}

void ConnectionTraceBus::complete(const QString& key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return;
    // The copy keeps the recorder alive after its entry is erased. The entry goes first, so while
    // the recorder completes, the key already counts as having no open trace.
    const std::shared_ptr<ConnectionTraceRecorder> recorder = it->recorder;
    m_entries.erase(it);
    recorder->complete();
    ConnectionTraceContext::set(std::nullopt);
}

void ConnectionTraceBus::beginTerminalConnect(const QString& key, const ConnectionTrace::Target& target,
                                              ConnectionTraceContract::Kind kind)
{
    if (!m_entries.contains(key)) {
        // `kind` matters only for a new trace. One begun by the chat keeps its own kind and gains
        // the terminal's spans.
        const Entry& entry = open(key, target, kind, true);
        ConnectionTraceContext::set(entry.recorder->traceId());
        // A reconnect does not start from a tap, so only an open gets this span.
        if (kind == ConnectionTraceContract::Kind::open) noteTapToRequest(key);
    }
    Entry& entry = m_entries[key];
    // Also set on an existing chat trace, which stops finishHistory from completing it while the
    // terminal is still connecting.
    entry.terminalSpans = true;
    entry.recorder->start(Contract::terminalWSConnect);
}

void ConnectionTraceBus::terminalConnected(const QString& key)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) return;
    it->recorder->finish(Contract::terminalWSConnect, std::nullopt, true);
    // Starts as the connect span ends, so the two spans follow each other and do not overlap.
    it->recorder->start(Contract::terminalFirstFrame);
}

void ConnectionTraceBus::terminalFirstFrame(const QString& key, qint64 bytes)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) return;
    // The measured time is used twice: a first frame of 4096 bytes after 120 ms gives two spans,
    // each with 120 ms and 4096 bytes. The total below runs from the start of the entry instead.
    const double ms = it->recorder->finish(Contract::terminalFirstFrame, bytes, true);
    it->recorder->record(ConnectionTraceContract::toString(Contract::terminalReplayBytes), ms, bytes, true);
    it->recorder->record(ConnectionTraceContract::toString(Contract::readyTotal), msSince(it->beganAt), std::nullopt,
                         true);
    // Must come last, since it erases the entry that `it` refers to.
    complete(key);
}

void ConnectionTraceBus::reconnectAttempt(const QString& key, const ConnectionTrace::Target& target,
                                          const QString& reason, int attempt, double backoffMs)
{
    // The connect that follows finds this entry and continues the same trace, so attempts and
    // connection end up together.
    if (!m_entries.contains(key)) open(key, target, ConnectionTraceContract::Kind::reconnect, true);
    // Reason "closed", attempt 2 and a backoff of 1500.8 give "closed; attempt 2; backoff 1500ms".
    // Only the text is truncated; the span's duration is the full backoff value, a planned wait
    // and not a measured time.
    const QString error = reason + QStringLiteral("; attempt ") + QString::number(attempt) + QStringLiteral("; backoff ")
                          + QString::number(qint64(std::trunc(backoffMs))) + QStringLiteral("ms");
    m_entries[key].recorder->record(ConnectionTraceContract::toString(Contract::reconnectAttempt), backoffMs,
                                    std::nullopt, false, error);
}

void ConnectionTraceBus::fail(const QString& key, const QString& error)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) return;
    // The error is stored on the first-frame span, and no ready_total is recorded before the trace
    // completes.
    it->recorder->finish(Contract::terminalFirstFrame, std::nullopt, false, error);
    complete(key);
}

} // namespace tolvane
