/*
 * Keeps one ttyd terminal session connected over a WebSocket. connect starts open as a cancellable
 * task; open looks up the endpoint, fetches a token, opens the socket, sends the handshake and
 * hands over to becomeConnected, which wires up the output and flushes queued input. Failed
 * fetches, handshakes and writes go to scheduleReconnect, which drops the socket, waits and runs
 * open again. m_socket names the current socket, and the socket handlers compare against it so
 * that a replaced one cannot disturb its successor. m_closedByUser and the cancellation tokens are
 * checked again after waits, because disconnect can run while open is suspended.
 */
#include "TolvaneMac/terminal/RemoteTerminalClient.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/networking/streams/TtydProtocol.h"
#include "TolvaneKit/networking/transport/ResponseLimits.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneMac/terminal/FleetTerminals.h"
#include "TolvaneMac/terminal/TerminalErrorText.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketHandshakeOptions>

namespace tolvane {

namespace {

// Gives the reason shown in the status text. The socket may be null, since open passes a QPointer
// that clears itself when the object is deleted.
QString remoteTerminalSocketFailure(QWebSocket* socket)
{
    if (!socket) return QStringLiteral("The terminal connection was closed.");
    // A close by the peer is no socket error: say so, with its reason when it gave one.
    if (socket->error() == QAbstractSocket::UnknownSocketError) {
        const QString reason = socket->closeReason().trimmed();
        return reason.isEmpty() ? QStringLiteral("The terminal connection was closed.")
                                : QStringLiteral("The terminal connection was closed: ") + reason;
    }
    const QString text = socket->errorString();
    return text.isEmpty() ? QStringLiteral("The terminal connection was closed.") : text;
}

// True means the socket accepted the whole payload, not that the remote end has received it. A
// null or unconnected socket gives false, the same answer as a short write.
bool remoteTerminalWrite(QWebSocket* socket, const QByteArray& frame)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState && socket->sendBinaryMessage(frame) == frame.size();
}

} // namespace

QString RemoteTerminalClient::Status::label() const
{
    // Without a default case the compiler can warn when a Kind is added but has no label; the
    // return after the switch covers values outside the enum.
    switch (kind) {
    case Kind::connecting:
        return QStringLiteral("Connecting…");
    case Kind::connected:
        return QStringLiteral("Connected");
    case Kind::reconnecting:
        // A second attempt that gets HTTP 502 for its token reads "Reconnecting (2)… token HTTP
        // 502".
        return QStringLiteral("Reconnecting (") + QString::number(attempt) + QStringLiteral(")… ") + reason;
    case Kind::failed:
        return QStringLiteral("Disconnected: ") + reason;
    }
    return {};
}

// The echo probe is given m_clock, not the parameter, so it shares the fallback to the system
// clock. This relies on m_clock being declared before m_echoProbe, because members are initialised
// in declaration order.
RemoteTerminalClient::RemoteTerminalClient(RemoteTarget target, Clock* clock, InteractionRecorder* recorder, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_clock(clock ? clock : Clock::system())
    , m_recorder(recorder)
    , m_echoProbe(recorder, m_clock)
    , m_http(std::make_unique<URLSession>())
{
}

RemoteTerminalClient::~RemoteTerminalClient()
{
    if (m_openTask) m_openTask->cancel();
    if (m_reconnectTask) m_reconnectTask->cancel();
    if (m_socket) {
        // Cut the signals before closing, so that a disconnected signal cannot reach
        // onSocketDropped on a half-destroyed object. The socket itself is a child and is deleted
        // by the QObject base.
        m_socket->disconnect(this);
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    }
}

void RemoteTerminalClient::setStatus(Status status)
{
    // The comparison covers attempt and reason too, so going from attempt 1 to attempt 2 with the
    // same reason still signals, while an identical status does not.
    if (status == m_status) return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

// Gives the input state a fresh id. A holder of an earlier id can tell that something was typed or
// the socket was changed since; a resize leaves the id alone.
void RemoteTerminalClient::renewInputGeneration()
{
    m_inputGeneration = QUuid::createUuid();
    Q_EMIT inputGenerationChanged();
}

// Sorts input by the first rule that matches, so the order counts: "ls\r" is "enter" although it
// is mostly printable. Empty input falls through to "printable".
QString RemoteTerminalClient::inputClass(const QByteArray& bytes)
{
    if (bytes.contains('\r') || bytes.contains('\n')) return QStringLiteral("enter");
    if (bytes.contains('\b') || bytes.contains('\x7f')) return QStringLiteral("backspace");
    // The prefix alone decides, so "\x1b[A" and a longer sequence such as "\x1b[1;5C" both land
    // here.
    if (bytes.startsWith("\x1b[") || bytes.startsWith("\x1bO")) return QStringLiteral("arrow");
    // Printable means ASCII 32 to 126. A tab (9) or the bytes of a UTF-8 "é" (above 126) give
    // "other".
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return QStringLiteral("other");
    return QStringLiteral("printable");
}

std::optional<QUrl> RemoteTerminalClient::socketURL(const QString& host, int port, const QString& cli, const QString& id)
{
    std::optional<QUrl> url = FleetTerminals::url(QStringLiteral("ws"), host, port, QStringLiteral("/ws"));
    if (!url) return std::nullopt;
    // Escaping keeps a "&" or "=" inside a value from starting another argument: "a&b" becomes
    // "a%26b".
    const auto escape = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // Both values use the name "arg", so their order is what tells them apart: cli first, then id.
    // Strict mode takes the escapes as written, and a query it rejects leaves the URL invalid for
    // the check below.
    url->setQuery(QStringLiteral("arg=") + escape(cli) + QStringLiteral("&arg=") + escape(id), QUrl::StrictMode);
    if (!url->isValid()) return std::nullopt;
    return url;
}

void RemoteTerminalClient::connect(int columns, int rows)
{
    m_columns = columns;
    m_rows = rows;
    // Lifts the block set by disconnect; with it still set, open would stop at its first check and
    // no retry would be made.
    m_closedByUser = false;
    if (m_recorder) {
        m_recorder->setScreen(QStringLiteral("terminal"));
        m_recorder->setActiveSession(m_target.machine.rawValue, m_target.cli.rawValue, m_target.sessionID);
    }
    // An attempt still under way is cancelled first, so that two of them do not compete for
    // m_socket.
    if (m_openTask) m_openTask->cancel();
    m_openTask = OwnedTask::start(this, QStringLiteral("remote terminal connection"),
                                  [this](CancellationToken token) { return open(token); });
}

// Runs one whole attempt. After each wait the object may be gone, so self is tested before members
// are touched; the attempt may also have been cancelled, in which case it ends without scheduling
// a retry.
QCoro::Task<void> RemoteTerminalClient::open(CancellationToken token)
{
    QPointer<RemoteTerminalClient> self(this);
    // 1. The endpoint, read anew at every attempt.
    TerminalEndpoint endpoint;
    try {
        auto lookup = FleetTerminals::endpointAsync(m_target.machine, FleetTerminals::configPath());
        endpoint = co_await std::move(lookup);
    } catch (const FleetTerminals::ConfigError& error) {
        if (self) setStatus(Status::failed(error.errorDescription()));
        co_return;
    }
    if (!self || m_closedByUser || token.isCancelled()) co_return;

    // 2. The token.
    const std::optional<QUrl> tokenURL =
        FleetTerminals::url(QStringLiteral("http"), endpoint.host, endpoint.port, QStringLiteral("/token"));
    const std::optional<QUrl> wsURL = socketURL(endpoint.host, endpoint.port, m_target.cli.rawValue, m_target.sessionID);
    if (!tokenURL || !wsURL) {
        // Trying again would build the same URL from the same values, so this ends as failed.
        setStatus(Status::failed(QStringLiteral("could not build the terminal URL")));
        co_return;
    }
    // The value follows "Basic " unchanged, so the endpoint must hold the credentials already
    // encoded. The token request and the socket request both carry this header.
    const QByteArray authorization = "Basic " + endpoint.basic.toUtf8();
    URLRequest request;
    request.url = *tokenURL;
    request.setHeader("Authorization", authorization);
    request.timeoutMs = tokenTimeoutMs;
    URLSessionResponse answer;
    std::optional<QString> tokenFailure;
    try {
        auto fetching = m_http->data(request, token);
        answer = co_await std::move(fetching);
    } catch (...) {
        // Store only the text here; whether this object still exists to act on it is tested after
        // the handler.
        tokenFailure = TerminalErrorText::of(std::current_exception());
    }
    if (!self) co_return;
    if (tokenFailure) {
        // A cancelled attempt stays silent, otherwise it would schedule a retry beside the attempt
        // that replaced it or after the terminal was closed.
        if (!token.isCancelled()) scheduleReconnect(QStringLiteral("token: ") + *tokenFailure);
        co_return;
    }
    // Any other status is retried, a 401 included, with "token HTTP 401" as the reason.
    if (answer.head.statusCode != 200) {
        scheduleReconnect(QStringLiteral("token HTTP ") + QString::number(answer.head.statusCode));
        co_return;
    }
    // A body that is not a JSON object, or has no string under "token", yields an empty token and
    // does not stop the attempt.
    const QJsonValue tokenValue = QJsonDocument::fromJson(answer.data).object().value(QStringLiteral("token"));
    const QString terminalToken = tokenValue.isString() ? tokenValue.toString() : QString();
    if (m_closedByUser || token.isCancelled()) co_return;

    // 3. The socket; the one it replaces is closed.
    QNetworkRequest socketRequest(*wsURL);
    socketRequest.setRawHeader("Authorization", authorization);
    socketRequest.setTransferTimeout(int(socketTimeoutMs));
    QWebSocketHandshakeOptions options;
    options.setSubprotocols({TtydProtocol::subprotocol});
    // Held weakly, because disconnect or a newer attempt can have the socket deleted during the
    // wait below.
    QPointer<QWebSocket> socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // A message past the terminal limit closes the socket (a reconnect follows).
    socket->setMaxAllowedIncomingFrameSize(quint64(ResponseLimits::terminalMessageBytes));
    // A message may arrive split over several frames, so the frame limit alone would not bound its
    // total size.
    socket->setMaxAllowedIncomingMessageSize(quint64(ResponseLimits::terminalMessageBytes));
    // From here m_socket is the new socket although it is not open yet, so that disconnect can
    // find and close it during the wait.
    replaceSocket(socket);
    // Connection, drop, error and cancellation all just wake the coroutine; which of them happened
    // is read from the socket and the token afterwards.
    auto opened = std::make_shared<Waker>();
    {
        // Owns the four wake-up connections. They end with this block, so a drop later in the
        // session wakes nothing here.
        QObject context;
        QObject::connect(socket, &QWebSocket::connected, &context, [opened] { opened->wake(); });
        QObject::connect(socket, &QWebSocket::disconnected, &context, [opened] { opened->wake(); });
        QObject::connect(socket.data(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &context,
                         [opened](QAbstractSocket::SocketError) { opened->wake(); });
        QObject::connect(token.state(), &CancellationState::cancelled, &context, [opened] { opened->wake(); });
        // Opened after the signals are connected, so that an early failure cannot be missed and
        // leave the wait hanging.
        socket->open(socketRequest, options);
        co_await opened->wait();
    }
    if (!self) co_return;

    // 4. The handshake.
    const QString handshake = TtydProtocol::handshake(terminalToken, m_columns, m_rows);
    bool sent = false;
    // sendTextMessage counts UTF-8 bytes, so the comparison uses the encoded length, not the
    // number of QChars.
    if (socket && socket->state() == QAbstractSocket::ConnectedState && !token.isCancelled())
        sent = socket->sendTextMessage(handshake) == handshake.toUtf8().size();
    // Tested before the send result, so that a cancelled attempt does not turn into a retry.
    if (m_closedByUser || token.isCancelled()) {
        if (socket) socket->close(QWebSocketProtocol::CloseCodeNormal);
        // A newer attempt may have put its own socket in m_socket by now; that one must stay.
        if (socket == m_socket) replaceSocket(nullptr);
        co_return;
    }
    if (!sent) {
        scheduleReconnect(QStringLiteral("handshake: ") + remoteTerminalSocketFailure(socket));
        co_return;
    }
    becomeConnected(socket);
}

// Makes `socket` the current one, or none when null. The old socket's signals are cut before it is
// closed, otherwise its close would count as a drop and start a reconnect.
void RemoteTerminalClient::replaceSocket(QWebSocket* socket)
{
    if (m_socket && m_socket != socket) {
        QWebSocket* old = m_socket;
        old->disconnect(this);
        old->close(QWebSocketProtocol::CloseCodeNormal);
        old->deleteLater();
    }
    m_socket = socket;
    renewInputGeneration();
}

void RemoteTerminalClient::becomeConnected(QWebSocket* socket)
{
    setStatus(Status::connected());
    recordSocket(true);
    Q_EMIT connected();
    // The next failure counts from 1 again and waits 1.8 s, however many attempts this connection
    // took.
    m_attempt = 0;
    // Nothing suspends between sending the handshake and this line, so the first output is not
    // missed. With `this` as the context, disconnect(this) removes both handlers.
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, socket](const QByteArray& message) { onBinaryMessage(socket, message); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { onSocketDropped(socket); });
    // The size goes first, ahead of queued input; it is never queued itself.
    if (!remoteTerminalWrite(socket, TtydProtocol::encodeResize(m_columns, m_rows))) {
        scheduleReconnect(remoteTerminalSocketFailure(socket));
        return;
    }
    flushPending();
}

void RemoteTerminalClient::onBinaryMessage(QWebSocket* socket, const QByteArray& message)
{
    if (socket != m_socket) return;
    const std::optional<TtydProtocol::Inbound> inbound = TtydProtocol::decode(message);
    if (!inbound) return;
    if (const auto* title = std::get_if<TtydProtocol::Title>(&*inbound)) {
        // The stored title starts out unset, so the first title is signalled even when it is
        // empty; repeats are not.
        if (m_remoteTitle == title->text) return;
        m_remoteTitle = title->text;
        Q_EMIT remoteTitleChanged();
    } else if (const auto* out = std::get_if<TtydProtocol::Output>(&*inbound)) {
        m_echoProbe.receivedOutput();
        Q_EMIT output(out->bytes);
    }
}

// Ignores a socket that is no longer current and a close the user asked for.
void RemoteTerminalClient::onSocketDropped(QWebSocket* socket)
{
    if (socket != m_socket || m_closedByUser) return;
    scheduleReconnect(remoteTerminalSocketFailure(socket));
}

void RemoteTerminalClient::sendFrame(const QByteArray& frame)
{
    // Straight to the socket only while connected and nothing older waits.
    if (m_socket && m_status.kind == Status::Kind::connected && m_pending.isEmpty()) {
        if (remoteTerminalWrite(m_socket, frame)) return;
        // The frame returns to the queue before the reconnect is scheduled, so the next connection
        // sends it first.
        m_pending.putBack({frame});
        scheduleReconnect(remoteTerminalSocketFailure(m_socket));
        return;
    }
    m_pending.push(frame); // a full queue loses the newest frame
}

void RemoteTerminalClient::flushPending()
{
    if (!m_socket || m_status.kind != Status::Kind::connected || m_pending.isEmpty()) return;
    // Taking the whole queue first means only the unsent part returns. With five frames and a
    // failure at i = 2, the last three go back and the two already written are not sent twice.
    const QList<QByteArray> frames = m_pending.takeAll();
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (!remoteTerminalWrite(m_socket, frames[i])) {
            m_pending.putBack(frames.mid(i)); // the unsent rest, as one block in order
            scheduleReconnect(remoteTerminalSocketFailure(m_socket));
            return;
        }
    }
}

void RemoteTerminalClient::scheduleReconnect(const QString& reason)
{
    // Read before setStatus overwrites it. A close is recorded only for a connection that was
    // established, not for a failed attempt.
    const bool wasConnected = m_status.kind == Status::Kind::connected;
    if (m_closedByUser) {
        setStatus(Status::failed(reason));
        return;
    }
    ++m_attempt;
    setStatus(Status::reconnecting(m_attempt, reason));
    if (wasConnected) recordSocket(false);
    // The socket that failed takes no more input; the next attempt makes a new one.
    if (m_socket) {
        QWebSocket* failed = m_socket;
        // Silenced first, so that abort cannot report another drop. deleteLater is needed because
        // this can run inside the socket's own disconnected signal.
        failed->disconnect(this);
        failed->abort();
        failed->deleteLater();
        m_socket = nullptr;
        renewInputGeneration();
    }
    // Attempt 1 waits 1800 ms and attempt 5 waits 9000; attempt 6 would come to 10800 and is held
    // at 10000.
    const qint64 delay = std::min<qint64>(reconnectCapMs, reconnectStepMs * m_attempt);
    // Leaves one pending retry at most. If the failing attempt was itself a retry, this is its own
    // token; open returns right after without testing it again.
    if (m_reconnectTask) m_reconnectTask->cancel();
    Clock* clock = m_clock;
    m_reconnectTask = OwnedTask::start(this, QStringLiteral("remote terminal reconnect"),
                                       [this, clock, delay](CancellationToken token) -> QCoro::Task<void> {
                                           try {
                                               // A wait that ends by an exception is not told apart
                                               // here; the token test below decides whether to go
                                               // on.
                                               co_await clock->sleepFor(delay, token);
                                           } catch (const std::exception&) {
                                           }
                                           // The token is tested first: the destructor cancels it,
                                           // and m_closedByUser must not be read once the object
                                           // is gone.
                                           if (token.isCancelled() || m_closedByUser) co_return;
                                           if (m_openTask) m_openTask->cancel();
                                           // The retry runs under this task's token, so storing it
                                           // here lets connect cancel a retry just like a first
                                           // attempt.
                                           m_openTask = token;
                                           auto opening = open(token);
                                           co_await std::move(opening);
                                       });
}

void RemoteTerminalClient::disconnect()
{
    const bool wasConnected = m_status.kind == Status::Kind::connected;
    // Set before the tasks are cancelled, so that whatever the cancellation wakes already sees the
    // terminal as closed.
    m_closedByUser = true;
    if (m_openTask) m_openTask->cancel();
    m_openTask.reset();
    if (m_reconnectTask) m_reconnectTask->cancel();
    m_reconnectTask.reset();
    m_echoProbe.cancel();
    // Keystrokes typed for this connection are not replayed into a later one.
    m_pending.clear();
    if (m_socket) {
        QWebSocket* socket = m_socket;
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        socket->deleteLater();
        m_socket = nullptr;
        renewInputGeneration();
    }
    setStatus(Status::failed(QStringLiteral("closed")));
    if (wasConnected) recordSocket(false);
    if (m_recorder &&
        m_recorder->ownsLocation(QStringLiteral("terminal"), m_target.machine.rawValue, m_target.cli.rawValue, m_target.sessionID))
        m_recorder->resetLocation(QStringLiteral("other"));
}

// Renews the input generation even when the frame ends up queued. The recorder gets the byte count
// and the key class, not the text.
void RemoteTerminalClient::send(const QByteArray& bytes)
{
    renewInputGeneration();
    const QString keyClass = inputClass(bytes);
    if (m_recorder)
        m_recorder->record(InteractionKind::termInput, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           InteractionDetail{{QStringLiteral("bytes"), InteractionDetailValue::integer(bytes.size())},
                                             {QStringLiteral("keyClass"), keyClass}});
    // Starts the echo measurement; the next output frame is reported to the same probe in
    // onBinaryMessage.
    if (bytes.contains('\r') || bytes.contains('\n')) m_echoProbe.sentEnter();
    sendFrame(TtydProtocol::encodeInputBytes(bytes));
}

void RemoteTerminalClient::resize(int columns, int rows)
{
    m_columns = columns;
    m_rows = rows;
    // Without a connection, storing the size is enough: the handshake and the first resize frame
    // read it from the members.
    if (m_status.kind == Status::Kind::connected) sendFrame(TtydProtocol::encodeResize(columns, rows));
}

// Writes straight to the socket, past the queue, so the caller learns at once whether the text
// went out. Comparing machine, cli and id keeps text meant for one session out of another.
QCoro::Task<void> RemoteTerminalClient::insertAttachmentReference(QString text, SessionConversationTarget expected)
{
    if (expected.machine != m_target.machine.rawValue || expected.cli != m_target.cli.rawValue ||
        expected.id != m_target.sessionID || m_closedByUser || m_status.kind != Status::Kind::connected || !m_socket)
        throw TerminalAttachmentError::unavailable();
    renewInputGeneration();
    // A failed write is thrown to the caller and schedules no reconnect here.
    if (!remoteTerminalWrite(m_socket, TtydProtocol::encodeInput(text)))
        throw URLError(URLError::networkConnectionLost, remoteTerminalSocketFailure(m_socket));
    co_return;
}

void RemoteTerminalClient::recordSocket(bool isOpen)
{
    if (!m_recorder) return;
    m_recorder->updateSignature([isOpen](StateSignature& s) { s.terminalSocketOpen = isOpen; });
    m_recorder->record(InteractionKind::socket, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       InteractionDetail{{QStringLiteral("state"), isOpen ? "open" : "close"}});
}

} // namespace tolvane
