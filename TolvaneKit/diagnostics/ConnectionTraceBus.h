#pragma once
// Turns what happens while a session becomes usable into connection traces.
// Two callers report: the conversation store (it starts following a session
// and reads the first page of its history) and the terminal socket (it
// connects, opens, receives its first frame, schedules reconnects, fails).
// The bus keeps at most one open trace per session key ("<machine>|<cli>|<id>",
// "server" for the home server), so a chat and a terminal of one session
// share a trace; it starts and ends the trace's spans as the reports arrive
// and completes the trace into the sink when the session is ready or failed.
//
// A chat-only open completes when its first history page arrives; once the
// terminal has begun, the trace waits for the terminal's first frame
// ("ready_total" runs from the first begin to that frame). An open that never
// finishes stays, and the next open of the session continues it. Reports for
// a key without an open trace are ignored, except the three that open one.
// The newest trace opened by `beginOpen` or `beginTerminalConnect` becomes the
// current trace id (`ConnectionTraceContext`, sent as "X-TN-Trace"); every
// completion clears it.
//
// Main thread only (the recorders are thread-safe on their own).

#include "TolvaneKit/diagnostics/ConnectionTrace.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class ConnectionTraceRecorder;
class ConnectionTraceSink;

class ConnectionTraceBus {
public:
    struct Services {
        /// Where completed traces go; null: nowhere.
        std::shared_ptr<ConnectionTraceSink> sink;
        /// Times the spans; null: the system clock.
        Clock* clock = nullptr;
        /// The network path when a trace begins; empty: unknown.
        std::function<ConnectionTrace::Network()> network;
        /// "<version> (<build>)" of the application.
        QString appVersion = QStringLiteral("? (?)");
    };

    ConnectionTraceBus();
    explicit ConnectionTraceBus(Services services);
    ~ConnectionTraceBus();
    ConnectionTraceBus(const ConnectionTraceBus&) = delete;
    ConnectionTraceBus& operator=(const ConnectionTraceBus&) = delete;

    /// The process's bus.
    static ConnectionTraceBus& shared();
    /// Where the process's traces go from now on (the application's trace ring).
    void setSink(std::shared_ptr<ConnectionTraceSink> sink);
    /// The application's "<version> (<build>)", recorded in every trace.
    void setAppVersion(QString version);
    /// Where the network path of each new trace comes from.
    void setNetwork(std::function<ConnectionTrace::Network()> network);

    /// "<machine or server>|<cli>|<session id>".
    static QString key(const std::optional<QString>& machine, const QString& cli, const QString& sessionID);

    void beginOpen(const QString& key, const ConnectionTrace::Target& target);
    void noteTapToRequest(const QString& key);
    void beginHistory(const QString& key, const ConnectionTrace::Target& target);
    void finishHistory(const QString& key, int events, bool ok, const std::optional<QString>& error);
    void complete(const QString& key);
    void beginTerminalConnect(const QString& key, const ConnectionTrace::Target& target,
                              ConnectionTraceContract::Kind kind);
    void terminalConnected(const QString& key);
    void terminalFirstFrame(const QString& key, qint64 bytes);
    void reconnectAttempt(const QString& key, const ConnectionTrace::Target& target, const QString& reason,
                          int attempt, double backoffMs);
    void fail(const QString& key, const QString& error);

    bool hasOpenTrace(const QString& key) const { return m_entries.contains(key); }
    /// The open trace's id under `key` (none without one).
    std::optional<QString> traceId(const QString& key) const;

private:
    struct Entry {
        std::shared_ptr<ConnectionTraceRecorder> recorder;
        QDateTime beganAt;
        bool terminalSpans = false;
    };
    Entry& open(const QString& key, const ConnectionTrace::Target& target, ConnectionTraceContract::Kind kind,
                bool terminalSpans);
    double msSince(const QDateTime& start) const;
    QDateTime now() const;

    Services m_services;
    QHash<QString, Entry> m_entries;
};

} // namespace tolvane
