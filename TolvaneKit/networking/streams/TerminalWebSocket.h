#pragma once
// The client of one session's live terminal: fetches a terminal token through
// the API client's `get` (a 401 or a final "/login" signs out: `NeedsSignIn`,
// and no retry), opens the server's ttyd WebSocket ("tty" subprotocol, the
// session cookie), sends the handshake and a resize, carries input and size
// changes, and reports output, title changes and connection changes as the
// `terminalEvent` signal. A failed socket reconnects by itself
// (`TerminalReconnectPolicy`) until the owner closes it. Input typed while
// the socket is down waits in a `TerminalInputQueue` and goes out right after
// the next handshake's resize frame. A frame that cannot be written ends that
// socket: it and every frame after it go back to the queue in order, and the
// reconnect sends them.
//
// Connection traces are reported through `TraceHooks` (each optional), the
// interaction telemetry through a recorder (the process-wide one unless
// another is set). Input bytes are never logged or recorded, only their count
// and key class. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/diagnostics/ConnectionTrace.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/streams/TerminalInputQueue.h"
#include "TolvaneKit/networking/streams/TerminalReconnectPolicy.h"
#include "TolvaneKit/networking/transport/ResponseLimits.h"
#include "TolvaneKit/telemetry/TerminalEchoProbe.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

class QWebSocket;

namespace tolvane {

class Clock;
class InteractionRecorder;

class TerminalWebSocket : public QObject {
    Q_OBJECT
public:
    struct Reconnecting {
        int attempt = 0;
        bool operator==(const Reconnecting&) const = default;
    };
    struct Output {
        QByteArray bytes;
        bool operator==(const Output&) const = default;
    };
    struct Title {
        QString text;
        bool operator==(const Title&) const = default;
    };
    struct Closed {
        QString reason;
        bool operator==(const Closed&) const = default;
    };
    struct Connected {
        bool operator==(const Connected&) const = default;
    };
    struct NeedsSignIn {
        bool operator==(const NeedsSignIn&) const = default;
    };
    using Event = std::variant<Reconnecting, Output, Title, Closed, Connected, NeedsSignIn>;

    /// The connection-trace seam: begin / connected / first frame / fail /
    /// reconnect attempt of the terminal-connect span.
    struct TraceHooks {
        std::function<void(const QString& key, const ConnectionTrace::Target& target, ConnectionTraceContract::Kind kind)>
            beginTerminalConnect;
        std::function<void(const QString& key)> terminalConnected;
        std::function<void(const QString& key, qint64 bytes)> terminalFirstFrame;
        std::function<void(const QString& key, const QString& error)> fail;
        std::function<void(const QString& key, const ConnectionTrace::Target& target, const QString& reason, int attempt,
                           double backoffMs)>
            reconnectAttempt;
    };

    static constexpr qsizetype maxPendingFrames = TerminalInputQueue::capacity;
    static constexpr qint64 reconnectStepMs = TerminalReconnectPolicy::stepMs;
    static constexpr qint64 reconnectCapMs = TerminalReconnectPolicy::capMs;
    /// The largest message the socket takes; a larger one closes it (the
    /// terminal then reconnects as after any drop).
    static constexpr qint64 maxMessageBytes = ResponseLimits::terminalMessageBytes;

    /// `clock` (the system clock when none) times the reconnect delays.
    TerminalWebSocket(APIClient client, CLIKind cli, QString sessionID, std::optional<MachineID> machine,
                      Clock* clock = nullptr, QObject* parent = nullptr);
    ~TerminalWebSocket() override;

    void setTraceHooks(TraceHooks hooks) { m_trace = std::move(hooks); }
    /// Socket, input and echo events go to this recorder; null: nothing is
    /// recorded. By default the process-wide recorder.
    void setRecorder(InteractionRecorder* recorder);

    /// Starts (or restarts) opening at this size. An open socket is closed first.
    void open(qint64 columns, qint64 rows);
    /// Closes for good until the next `open`; queued input is dropped.
    /// Ends with `Closed{"disconnected"}`.
    void close();
    void send(const QString& text);
    void send(const QByteArray& bytes);
    void resize(qint64 columns, qint64 rows);
    /// Sends `text` now on the open socket of exactly this session, never
    /// queued. Throws TerminalAttachmentError::unavailable for another session
    /// or without an open, connected socket; a send failure is thrown as is.
    QCoro::Task<void> sendImmediate(QString text, SessionConversationTarget target);

    bool isConnected() const { return m_isConnected; }
    const QUuid& inputGeneration() const { return m_inputGeneration; }
    int attempt() const { return m_reconnect.attempt(); }
    qsizetype pendingCount() const { return m_pending.size(); }
    /// Encoded frames waiting for a connected socket, oldest first.
    const QList<QByteArray>& pendingFrames() const { return m_pending.frames(); }

    /// "machine|cli|id" ("server" for the home server).
    QString connectionKey() const;
    /// "enter", "backspace", "arrow", "printable" or "other".
    static QString keyClass(const QByteArray& bytes);
    /// The terminal socket URL for `base`; nothing when none can be made.
    static std::optional<QUrl> socketURL(const QUrl& base, const std::optional<MachineID>& machine, const CLIKind& cli,
                                         const QString& sessionID);

Q_SIGNALS:
    /// Every event of the terminal, in order, on the main thread.
    void terminalEvent(const tolvane::TerminalWebSocket::Event& event);

protected:
    /// Writes one binary frame; false when it could not be handed to the socket.
    virtual bool writeFrame(QWebSocket* socket, const QByteArray& payload);

private:
    static QCoro::Task<void> run(QPointer<TerminalWebSocket> self, CancellationToken token);
    static QCoro::Task<std::optional<QString>> fetchToken(APIClient client, std::optional<MachineID> machine,
                                                          CancellationToken token);
    static QCoro::Task<void> reconnectAfter(QPointer<TerminalWebSocket> self, Clock* clock, qint64 delayMs,
                                            CancellationToken token);
    void becomeConnected(QWebSocket* socket);
    void onBinaryMessage(QWebSocket* socket, const QByteArray& message);
    void onSocketDropped(QWebSocket* socket);
    void sendFrame(const QByteArray& payload);
    void flushPending();
    /// A frame could not be written: ends this socket and starts the reconnect.
    void dropAfterFailedWrite();
    void scheduleReconnect(const QString& reason);
    void closeSocket();
    void recordInput(const QByteArray& bytes);
    void recordSocket(bool open);
    void emitEvent(const Event& event);
    ConnectionTrace::Target traceTarget() const;
    QString machineKey() const;

    APIClient m_client;
    CLIKind m_cli;
    QString m_sessionID;
    std::optional<MachineID> m_machine;
    Clock* m_clock;
    TraceHooks m_trace;
    QPointer<InteractionRecorder> m_recorder;
    TerminalEchoProbe m_echoProbe;

    bool m_isConnected = false;
    QUuid m_inputGeneration = QUuid::createUuid();
    QPointer<QWebSocket> m_socket;
    QPointer<QWebSocket> m_receiving; // the socket whose messages are read
    std::optional<CancellationToken> m_openTask;
    std::optional<CancellationToken> m_reconnectTask;
    TerminalReconnectPolicy m_reconnect;
    qint64 m_columns = 80;
    qint64 m_rows = 24;
    bool m_closedByUser = false;
    TerminalInputQueue m_pending;
    bool m_firstFrameRecorded = false;
};

} // namespace tolvane
