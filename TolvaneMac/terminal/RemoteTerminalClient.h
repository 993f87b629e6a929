#pragma once
// The connection to the terminal of one session on another machine, straight
// to that machine's ttyd server: the endpoint comes from the endpoints file
// (read anew at each attempt), a token from GET "/token" with the Basic
// credentials, then the WebSocket "/ws?arg=<cli>&arg=<id>" on subprotocol
// "tty": the handshake text, the size, then queued input. Input typed while
// there is no connection waits in a queue of 256 frames (newer frames are
// lost when it is full); a frame that cannot be written goes back to the
// head of the queue, with the frames after it, as one block in order. A lost
// connection or a failed attempt retries after 1.8 s × attempt, at most
// 10 s, on the injected clock; a bad endpoints file or host does not retry.
// A replaced socket is closed. An explicit `disconnect` drops the queue.
// Credentials and the token never reach a log line or a status text.
// Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/streams/TerminalInputQueue.h"
#include "TolvaneKit/telemetry/TerminalEchoProbe.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWebSocket;

namespace tolvane {

class Clock;
class InteractionRecorder;
class URLSession;

class RemoteTerminalClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 tokenTimeoutMs = 15'000;
    static constexpr qint64 socketTimeoutMs = 60'000;
    static constexpr qint64 reconnectStepMs = 1800;
    static constexpr qint64 reconnectCapMs = 10'000;

    struct Status {
        enum class Kind { connecting, connected, reconnecting, failed };
        Kind kind = Kind::connecting;
        int attempt = 0;
        QString reason;
        /// "Connecting…", "Connected", "Reconnecting (n)… reason", "Disconnected: reason".
        QString label() const;
        bool operator==(const Status&) const = default;
        static Status connecting() { return {}; }
        static Status connected() { return {Kind::connected, 0, {}}; }
        static Status reconnecting(int attempt, QString reason) { return {Kind::reconnecting, attempt, std::move(reason)}; }
        static Status failed(QString reason) { return {Kind::failed, 0, std::move(reason)}; }
    };

    /// `clock` drives the reconnect waits (system clock when none);
    /// `recorder` gets the socket and input events (none: not recorded).
    explicit RemoteTerminalClient(RemoteTarget target, Clock* clock = nullptr, InteractionRecorder* recorder = nullptr,
                                  QObject* parent = nullptr);
    ~RemoteTerminalClient() override;

    const RemoteTarget& target() const { return m_target; }
    const Status& status() const { return m_status; }
    const std::optional<QString>& remoteTitle() const { return m_remoteTitle; }
    const QUuid& inputGeneration() const { return m_inputGeneration; }
    int attempt() const { return m_attempt; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    qsizetype pendingCount() const { return m_pending.size(); }
    TerminalEchoProbe& echoProbe() { return m_echoProbe; }

    /// Starts a connection attempt at this size; returns at once.
    void connect(int columns, int rows);
    /// Closes the terminal for good (until the next `connect`).
    void disconnect();
    /// Sends `bytes` as one input frame, or queues it.
    void send(const QByteArray& bytes);
    /// Records the size; tells the terminal only while connected.
    void resize(int columns, int rows);
    /// Types `text` into the open terminal of exactly `expected`; throws
    /// TerminalAttachmentError::unavailable otherwise. Nothing is queued.
    QCoro::Task<void> insertAttachmentReference(QString text, SessionConversationTarget expected);

    /// "enter", "backspace", "arrow", "printable" or "other".
    static QString inputClass(const QByteArray& bytes);
    /// "ws://host:port/ws?arg=<cli>&arg=<id>", or nothing for a bad host or port.
    static std::optional<QUrl> socketURL(const QString& host, int port, const QString& cli, const QString& id);

Q_SIGNALS:
    void statusChanged();
    void remoteTitleChanged();
    void inputGenerationChanged();
    /// The bytes of one output frame.
    void output(const QByteArray& bytes);
    /// After every successful handshake.
    void connected();

private:
    QCoro::Task<void> open(CancellationToken token);
    void setStatus(Status status);
    void renewInputGeneration();
    void becomeConnected(QWebSocket* socket);
    void sendFrame(const QByteArray& frame);
    void flushPending();
    void scheduleReconnect(const QString& reason);
    void onBinaryMessage(QWebSocket* socket, const QByteArray& message);
    void onSocketDropped(QWebSocket* socket);
    void replaceSocket(QWebSocket* socket);
    void recordSocket(bool isOpen);

    RemoteTarget m_target;
    Clock* m_clock;
    InteractionRecorder* m_recorder;
    TerminalEchoProbe m_echoProbe;
    std::unique_ptr<URLSession> m_http;
    Status m_status;
    std::optional<QString> m_remoteTitle;
    QUuid m_inputGeneration = QUuid::createUuid();
    QPointer<QWebSocket> m_socket;
    std::optional<CancellationToken> m_openTask;
    std::optional<CancellationToken> m_reconnectTask;
    int m_attempt = 0;
    int m_columns = 80;
    int m_rows = 24;
    bool m_closedByUser = false;
    TerminalInputQueue m_pending;
};

} // namespace tolvane
