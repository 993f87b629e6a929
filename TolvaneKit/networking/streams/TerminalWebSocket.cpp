/*
 * Keeps one terminal session connected over a WebSocket. An open starts the run coroutine, which
 * gets a token, authorises the request, opens the socket and sends the handshake; becomeConnected
 * then hooks up incoming messages, sends the size and flushes queued input. Dropped sockets and
 * failed writes go through scheduleReconnect, whose delay ends in a new run. The coroutines hold
 * the object through a QPointer and must test it after a co_await before touching members.
 * m_closedByUser stops retries, and m_pending carries unsent frames from one socket to the next.
 */
#include "TolvaneKit/networking/streams/TerminalWebSocket.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/networking/streams/TtydProtocol.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/core/JsonDecoderHook.h"

#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketHandshakeOptions>

#include <algorithm>
#include <memory>

namespace tolvane {

namespace {

// An exception_ptr cannot be inspected directly, so it is rethrown here and sorted by type.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const URLError& e) {
        return e.localizedDescription();
    } catch (...) {
        // Inside this handler the current exception is the one just rethrown; converting it gives
        // other error types a text too.
        return APIError::from(std::current_exception()).errorDescription();
    }
}

// Exceptions that are not an APIError count as false, which makes run retry them instead of asking
// for a sign-in.
bool isNotAuthenticated(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.kind() == APIError::Case::notAuthenticated;
    } catch (...) {
        return false;
    }
}

/// The terminal token answer: an object whose "token" is text, or absent or
/// null when the server needs none.
struct TerminalTokenAnswer {
    std::optional<QString> token;
    static TerminalTokenAnswer fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader reader(value, path);
        return TerminalTokenAnswer{reader.optional<QString>(u"token")};
    }
};

// Takes null because the socket is held through a QPointer and may already be gone; null and an
// empty error text both give the fixed sentence.
QString socketFailureText(QWebSocket* socket)
{
    const QString text = socket ? socket->errorString() : QString();
    return text.isEmpty() ? QStringLiteral("The terminal connection was closed.") : text;
}

} // namespace

// The echo probe is built from m_recorder and m_clock. Members are initialised in declaration
// order, so the header must keep both declared before m_echoProbe.
TerminalWebSocket::TerminalWebSocket(APIClient client, CLIKind cli, QString sessionID, std::optional<MachineID> machine,
                                     Clock* clock, QObject* parent)
    : QObject(parent),
      m_client(std::move(client)),
      m_cli(std::move(cli)),
      m_sessionID(std::move(sessionID)),
      m_machine(std::move(machine)),
      m_clock(clock ? clock : Clock::system()),
      m_recorder(&InteractionRecorder::shared()),
      m_echoProbe(m_recorder, m_clock)
{
}

void TerminalWebSocket::setRecorder(InteractionRecorder* recorder)
{
    m_recorder = recorder;
    // The probe was given its recorder at construction, so it has to be told of the change
    // separately.
    m_echoProbe.setRecorder(recorder);
}

// The socket returns how many bytes it took; a short count is a failure just like zero.
bool TerminalWebSocket::writeFrame(QWebSocket* socket, const QByteArray& payload)
{
    return socket->sendBinaryMessage(payload) == payload.size();
}

// Cancelling ends a pending fetch or delay early. A coroutine that still resumes finds its
// QPointer null and returns. The socket is a child of this object and is deleted with it.
TerminalWebSocket::~TerminalWebSocket()
{
    if (m_openTask) m_openTask->cancel();
    if (m_reconnectTask) m_reconnectTask->cancel();
}

// The connection key, the trace target, the recorder calls and the target check in sendImmediate
// all use this value, so a change here affects them together.
QString TerminalWebSocket::machineKey() const
{
    return m_machine ? m_machine->rawValue : QStringLiteral("server");
}

QString TerminalWebSocket::connectionKey() const
{
    return machineKey() + QLatin1Char('|') + m_cli.rawValue + QLatin1Char('|') + m_sessionID;
}

ConnectionTrace::Target TerminalWebSocket::traceTarget() const
{
    return ConnectionTrace::Target{machineKey(), m_cli.rawValue};
}

void TerminalWebSocket::emitEvent(const Event& event)
{
    Q_EMIT terminalEvent(event);
}

// The tests run in order and the first match wins: "ls" followed by a carriage return is "enter",
// although most of it is printable.
QString TerminalWebSocket::keyClass(const QByteArray& bytes)
{
    if (bytes.contains('\r') || bytes.contains('\n')) return QStringLiteral("enter");
    if (bytes.size() == 1 && (bytes[0] == '\x08' || bytes[0] == '\x7f')) return QStringLiteral("backspace");
    // Matches just the three-byte form ESC [ A to ESC [ D. The form ESC O A falls through to
    // "other", because ESC is below 0x20.
    if (bytes.size() == 3 && bytes[0] == '\x1b' && bytes[1] == '[' && bytes[2] >= 'A' && bytes[2] <= 'D')
        return QStringLiteral("arrow");
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and fail
    // the comparison. The emptiness test is needed because all_of is true for no bytes.
    if (!bytes.isEmpty()
        && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\t' || quint8(c) >= 0x20; }))
        return QStringLiteral("printable");
    return QStringLiteral("other");
}

// Host and port come from the base, while its path, query and fragment are replaced. Without a
// machine, cli "a b" and session "7" give the path /t/ws and the query arg=a%20b&arg=7.
std::optional<QUrl> TerminalWebSocket::socketURL(const QUrl& base, const std::optional<MachineID>& machine,
                                                 const CLIKind& cli, const QString& sessionID)
{
    QUrl url = base;
    // Only plain http gives ws; https and anything else stays encrypted.
    url.setScheme(base.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ws")
                                                                                           : QStringLiteral("wss"));
    // Encoding turns a slash in the machine value into %2F, so it stays one path segment.
    // StrictMode takes the path as already encoded; the default mode would encode the percent sign
    // again.
    const QString path = machine ? QStringLiteral("/t/home/")
            + QString::fromLatin1(QUrl::toPercentEncoding(machine->rawValue)) + QStringLiteral("/ws")
                                 : QStringLiteral("/t/ws");
    url.setPath(path, QUrl::StrictMode);
    // The order of the two arg values is their only distinction: cli first, session second.
    // Encoding keeps an ampersand in a value from starting another argument.
    url.setQuery(QStringLiteral("arg=") + QString::fromLatin1(QUrl::toPercentEncoding(cli.rawValue))
                     + QStringLiteral("&arg=") + QString::fromLatin1(QUrl::toPercentEncoding(sessionID)),
                 QUrl::StrictMode);
    url.setFragment(QString());
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

void TerminalWebSocket::open(qint64 columns, qint64 rows)
{
    if (m_socket) { // a new connect never leaves the old socket open
        closeSocket();
        // The id is renewed on input and when a socket is set up or torn down here, so comparing
        // it with a saved value shows that something happened in between.
        m_inputGeneration = QUuid::createUuid();
        m_isConnected = false;
    }
    m_columns = columns;
    m_rows = rows;
    m_closedByUser = false;
    if (InteractionRecorder* recorder = m_recorder) {
        recorder->setScreen(QStringLiteral("terminal"));
        recorder->setActiveSession(machineKey(), m_cli.rawValue, m_sessionID);
    }
    // Automatic reconnects call run directly and do not pass here, so the first-frame hook fires
    // at most once per open.
    m_firstFrameRecorded = false;
    // A non-zero attempt count means retries have been made since the last good handshake, so this
    // open is traced as a reconnect.
    if (m_trace.beginTerminalConnect)
        m_trace.beginTerminalConnect(connectionKey(), traceTarget(),
                                     m_reconnect.attempt() != 0 ? ConnectionTraceContract::Kind::reconnect
                                                    : ConnectionTraceContract::Kind::open);
    // The previous run is cancelled before its token is replaced; afterwards nothing here could
    // reach it. The stored token lets a later open or close stop the new run.
    if (m_openTask) m_openTask->cancel();
    CancellationToken token;
    m_openTask = token;
    run(this, token);
}

void TerminalWebSocket::close()
{
    // Set before the teardown, since scheduleReconnect and onSocketDropped read this flag to
    // decide against a retry.
    m_closedByUser = true;
    if (m_openTask) m_openTask->cancel();
    m_openTask.reset();
    if (m_reconnectTask) m_reconnectTask->cancel();
    closeSocket();
    m_pending.clear(); // an explicit disconnect drops queued keystrokes
    m_inputGeneration = QUuid::createUuid();
    m_isConnected = false;
    if (m_recorder) m_recorder->updateSignature([](StateSignature& s) { s.terminalSocketOpen = false; });
    recordSocket(false);
    m_echoProbe.cancel();
    if (InteractionRecorder* recorder = m_recorder) {
        // The location is reset only while it still names this terminal, so a screen that has
        // since taken over keeps its own.
        if (recorder->ownsLocation(QStringLiteral("terminal"), machineKey(), m_cli.rawValue, m_sessionID))
            recorder->resetLocation(QStringLiteral("other"));
    }
    // Sent last, so a listener that reads the state from its slot sees the connection closed and
    // the queue empty.
    emitEvent(Closed{QStringLiteral("disconnected")});
}

void TerminalWebSocket::closeSocket()
{
    // Both pointers are cleared and the signals to this object cut before the close, so its
    // disconnected signal cannot reach onSocketDropped and start a reconnect. Deletion is deferred
    // because this can run inside one of the socket's own signals.
    m_receiving = nullptr;
    if (QWebSocket* socket = m_socket) {
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        socket->deleteLater();
    }
}

QCoro::Task<std::optional<QString>> TerminalWebSocket::fetchToken(APIClient client, std::optional<MachineID> machine,
                                                                 CancellationToken token)
{
    // The client's own rules: a 401 or a final "/login" runs its sign-out
    // step and throws `notAuthenticated`; the request is recorded like every
    // other one.
    auto request = client.get<TerminalTokenAnswer>(Endpoint::terminalToken(machine), token);
    const TerminalTokenAnswer answer = co_await std::move(request);
    // An absent token is a normal answer; failures leave by exception instead.
    co_return answer.token;
}

QCoro::Task<void> TerminalWebSocket::run(QPointer<TerminalWebSocket> self, CancellationToken token)
{
    if (!self) co_return;
    // Copied into the coroutine so that the fetch does not depend on the object, which may be
    // destroyed while it is suspended.
    const APIClient client = self->m_client;
    const std::optional<MachineID> machine = self->m_machine;

    // 1. The terminal token.
    std::optional<QString> terminalToken;
    // The failure is kept and handled after the check of self, because handling it uses members.
    std::exception_ptr failure;
    try {
        auto fetch = fetchToken(client, machine, token);
        terminalToken = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        // A missing sign-in ends the attempt without a retry, as another try would need the user
        // first. Other token failures are retried after a delay.
        if (isNotAuthenticated(failure)) {
            if (self->m_trace.fail) self->m_trace.fail(self->connectionKey(), QStringLiteral("sign-in required"));
            self->emitEvent(NeedsSignIn{});
            co_return;
        }
        self->scheduleReconnect(QStringLiteral("token: ") + errorText(failure));
        co_return;
    }
    // A close or a newer open may have come during the fetch, in which case a good token must not
    // lead to a socket.
    if (self->m_closedByUser || token.isCancelled()) co_return;

    // 2. The socket's URL and its authorised request.
    const QUrl base = client.baseURL();
    // URL problems are reported as Closed and not retried, since the same base would give the same
    // result.
    if (!base.isValid()) {
        self->emitEvent(Closed{QStringLiteral("Bad server URL: ") + base.toString()});
        co_return;
    }
    const std::optional<QUrl> url = socketURL(base, machine, self->m_cli, self->m_sessionID);
    if (!url) {
        self->emitEvent(Closed{QStringLiteral("Could not build the terminal URL.")});
        co_return;
    }
    URLRequest request;
    request.url = *url;
    // Has to survive authorisation, because the socket request below reads this optional without
    // testing it.
    request.timeoutMs = 60'000;
    bool authorised = true;
    try {
        auto authorising = client.auth()->authorize(request);
        request = co_await std::move(authorising);
    } catch (...) {
        // Whatever the provider throws leads to NeedsSignIn, unlike the token step, where only
        // notAuthenticated does.
        authorised = false;
    }
    if (!self) co_return;
    if (!authorised) {
        self->emitEvent(NeedsSignIn{});
        co_return;
    }
    if (self->m_closedByUser || token.isCancelled()) co_return;

    // 3. The socket.
    QNetworkRequest socketRequest(request.url);
    // Carries the headers of the authorised request over to the WebSocket handshake.
    for (const auto& [name, value] : request.headers) socketRequest.setRawHeader(name, value);
    socketRequest.setTransferTimeout(int(*request.timeoutMs));
    QWebSocketHandshakeOptions options;
    options.setSubprotocols({TtydProtocol::subprotocol});
    self->closeSocket();
    QPointer<QWebSocket> socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, self.data());
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    self->m_socket = socket;
    self->m_inputGeneration = QUuid::createUuid();

    // Connected, disconnected, error and cancelled all wake the same waiter, which does not learn
    // which one came; the socket state and the token are checked afterwards. The context object
    // lives in this coroutine, so its connections end with it.
    auto opened = std::make_shared<Waker>();
    QObject context;
    QObject::connect(socket, &QWebSocket::connected, &context, [opened] { opened->wake(); });
    QObject::connect(socket, &QWebSocket::disconnected, &context, [opened] { opened->wake(); });
    QObject::connect(socket.data(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &context, [opened](QAbstractSocket::SocketError) { opened->wake(); });
    QObject::connect(token.state(), &CancellationState::cancelled, &context, [opened] { opened->wake(); });
    // Opened only after the signals are connected, so an early result cannot be missed.
    socket->open(socketRequest, options);
    co_await opened->wait();
    if (!self) co_return;
    QObject::disconnect(socket, nullptr, &context, nullptr);

    // 4. The handshake.
    const QString handshake = TtydProtocol::handshake(terminalToken.value_or(QString()), self->m_columns, self->m_rows);
    bool sent = false;
    // The return value counts UTF-8 bytes, so it is compared with the encoded size; a QString's
    // own length is smaller once the text holds non-ASCII characters.
    if (socket && socket->state() == QAbstractSocket::ConnectedState && !token.isCancelled())
        sent = socket->sendTextMessage(handshake) == handshake.toUtf8().size();
    if (!sent && !token.isCancelled() && !self->m_closedByUser) {
        self->scheduleReconnect(QStringLiteral("handshake: ") + socketFailureText(socket));
        co_return;
    }
    if (self->m_closedByUser || token.isCancelled()) {
        // A newer attempt may have put its own socket in m_socket during the wait. Then only this
        // run's socket is closed and the newer one is left alone.
        if (socket && socket == self->m_socket) self->closeSocket();
        else if (socket) socket->close(QWebSocketProtocol::CloseCodeNormal);
        if (!socket || !self->m_socket) self->m_inputGeneration = QUuid::createUuid();
        co_return;
    }
    self->becomeConnected(socket);
}

void TerminalWebSocket::becomeConnected(QWebSocket* socket)
{
    m_isConnected = true;
    if (m_recorder) m_recorder->updateSignature([](StateSignature& s) { s.terminalSocketOpen = true; });
    recordSocket(true);
    // Back to zero once the handshake is sent, so the next failure waits 1800 ms again.
    m_reconnect.reset();
    if (m_trace.terminalConnected) m_trace.terminalConnected(connectionKey());
    emitEvent(Connected{});
    // Receive before sending, so a drop seen while sending is handled once.
    m_receiving = socket;
    // The handlers capture their socket so that they can compare it with m_receiving and ignore
    // one that has been replaced.
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, socket](const QByteArray& message) { onBinaryMessage(socket, message); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { onSocketDropped(socket); });
    // The size goes first; queued input follows it in order.
    if (!writeFrame(socket, TtydProtocol::encodeResize(m_columns, m_rows))) {
        // The queue has not been touched yet, so its frames wait for the next socket. The size
        // frame needs no queueing, as it is rebuilt from m_columns and m_rows.
        dropAfterFailedWrite();
        return;
    }
    flushPending();
}

void TerminalWebSocket::onBinaryMessage(QWebSocket* socket, const QByteArray& message)
{
    if (socket != m_receiving) return;
    const std::optional<TtydProtocol::Inbound> inbound = TtydProtocol::decode(message);
    // A message that cannot be decoded is skipped and the connection stays up.
    if (!inbound) return;
    if (const auto* title = std::get_if<TtydProtocol::Title>(&*inbound)) {
        emitEvent(Title{title->text});
    } else if (const auto* output = std::get_if<TtydProtocol::Output>(&*inbound)) {
        // Empty output is not reported to the probe, but it still counts as the first frame and is
        // still emitted.
        if (!output->bytes.isEmpty()) m_echoProbe.receivedOutput();
        if (!m_firstFrameRecorded) {
            m_firstFrameRecorded = true;
            if (m_trace.terminalFirstFrame) m_trace.terminalFirstFrame(connectionKey(), output->bytes.size());
        }
        emitEvent(Output{output->bytes});
    }
}

void TerminalWebSocket::onSocketDropped(QWebSocket* socket)
{
    // closeSocket clears m_receiving first, so closes made by this class stop here and drops from
    // outside go on to the reconnect.
    if (socket != m_receiving || m_closedByUser) return;
    const QString reason = socketFailureText(socket);
    m_receiving = nullptr;
    // From here on sendFrame queues input. The dead socket stays in m_socket until the next run or
    // a close disposes of it.
    m_isConnected = false;
    if (m_recorder) m_recorder->updateSignature([](StateSignature& s) { s.terminalSocketOpen = false; });
    recordSocket(false);
    scheduleReconnect(reason);
}

void TerminalWebSocket::sendFrame(const QByteArray& payload)
{
    // Straight to the socket only when nothing older waits.
    if (m_socket && m_isConnected && m_pending.isEmpty()) {
        if (writeFrame(m_socket, payload)) return;
        // The queue was found empty above, so the failed frame becomes its head and input typed
        // later follows it.
        m_pending.putBack({payload});
        dropAfterFailedWrite();
        return;
    }
    m_pending.push(payload); // a full queue loses the frame
}

void TerminalWebSocket::flushPending()
{
    if (!m_socket || !m_isConnected || m_pending.isEmpty()) return;
    const QList<QByteArray> frames = m_pending.takeAll();
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (!writeFrame(m_socket, frames[i])) {
            // With frames A, B and C and a failure on B, mid(1) puts back B and C; A was already
            // accepted by the socket and is not repeated.
            m_pending.putBack(frames.mid(i)); // the unsent rest, as one block in order
            dropAfterFailedWrite();
            return;
        }
    }
}

void TerminalWebSocket::dropAfterFailedWrite()
{
    // Read before closeSocket, which clears m_socket and would leave only the fallback text.
    const QString reason = socketFailureText(m_socket);
    m_isConnected = false;
    closeSocket();
    m_inputGeneration = QUuid::createUuid();
    if (m_recorder) m_recorder->updateSignature([](StateSignature& s) { s.terminalSocketOpen = false; });
    recordSocket(false);
    scheduleReconnect(reason);
}

void TerminalWebSocket::send(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    m_inputGeneration = QUuid::createUuid();
    // Recorded when typed, before the frame is sent or queued; flushPending does not record, so
    // queued input is counted once.
    recordInput(bytes);
    sendFrame(TtydProtocol::encodeInput(text));
}

void TerminalWebSocket::send(const QByteArray& bytes)
{
    m_inputGeneration = QUuid::createUuid();
    recordInput(bytes);
    // Encodes the bytes without a detour through QString, which would alter sequences that are not
    // valid UTF-8.
    sendFrame(TtydProtocol::encodeInputBytes(bytes));
}

void TerminalWebSocket::resize(qint64 columns, qint64 rows)
{
    m_columns = columns;
    m_rows = rows;
    // While disconnected the size is only stored. becomeConnected sends the latest one, so
    // outdated sizes do not take up queue places.
    if (m_isConnected) sendFrame(TtydProtocol::encodeResize(columns, rows));
}

void TerminalWebSocket::scheduleReconnect(const QString& reason)
{
    if (m_closedByUser) {
        emitEvent(Closed{reason});
        return;
    }
    // Must come before attempt(), because it raises the count. The first failure gives attempt 1
    // and 1800 ms, the fifth 9000 ms, and the sixth is capped from 10800 to 10000 ms.
    const qint64 delayMs = m_reconnect.nextDelayMs();
    const int attempt = m_reconnect.attempt();
    emitEvent(Reconnecting{attempt});
    if (m_trace.reconnectAttempt) m_trace.reconnectAttempt(connectionKey(), traceTarget(), reason, attempt, double(delayMs));
    // Replaces a delay still running, so that two timers do not both start a run.
    if (m_reconnectTask) m_reconnectTask->cancel();
    CancellationToken token;
    m_reconnectTask = token;
    reconnectAfter(this, m_clock, delayMs, token);
}

// The clock is passed as a plain pointer and used without the object, so it must outlive the wait.
QCoro::Task<void> TerminalWebSocket::reconnectAfter(QPointer<TerminalWebSocket> self, Clock* clock, qint64 delayMs,
                                                    CancellationToken token)
{
    try {
        co_await clock->sleepFor(delayMs, token);
    } catch (const CancelledError&) {
        co_return;
    }
    if (!self || token.isCancelled() || self->m_closedByUser) co_return;
    // Stops a run still in progress before its token is overwritten.
    if (self->m_openTask) self->m_openTask->cancel();
    CancellationToken openToken;
    self->m_openTask = openToken;
    run(self, openToken);
}

void TerminalWebSocket::recordInput(const QByteArray& bytes)
{
    const QString keyClassText = keyClass(bytes);
    if (InteractionRecorder* recorder = m_recorder)
        recorder->record(InteractionKind::termInput, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         InteractionDetail{{QStringLiteral("bytes"), InteractionDetailValue::integer(bytes.size())},
                                           {QStringLiteral("keyClass"), keyClassText}});
    // Only input classed as "enter" is reported to the probe; onBinaryMessage reports the output
    // side.
    if (keyClassText == QLatin1String("enter")) m_echoProbe.sentEnter();
}

QCoro::Task<void> TerminalWebSocket::sendImmediate(QString text, SessionConversationTarget target)
{
    // Machine, cli and session must all match, so text meant for another session is refused before
    // anything is recorded or written. As this is a coroutine, the exception reaches the caller
    // when it awaits the task.
    if (target.machine != machineKey() || target.cli != m_cli.rawValue || target.id != m_sessionID)
        throw TerminalAttachmentError::unavailable();
    QWebSocket* socket = m_socket;
    if (!socket || !m_isConnected || m_closedByUser) throw TerminalAttachmentError::unavailable();
    m_inputGeneration = QUuid::createUuid();
    const QByteArray bytes = text.toUtf8();
    recordInput(bytes);
    // A failed write is thrown and not queued, so a later reconnect cannot insert the text after
    // the caller was told it failed.
    if (!writeFrame(socket, TtydProtocol::encodeInput(text)))
        throw URLError(URLError::networkConnectionLost, socketFailureText(socket));
    co_return;
}

void TerminalWebSocket::recordSocket(bool open)
{
    // The QPointer also reads null once the recorder has been destroyed, and then nothing is
    // recorded.
    InteractionRecorder* recorder = m_recorder;
    if (!recorder) return;
    recorder->record(InteractionKind::socket, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       InteractionDetail{{QStringLiteral("state"), open ? "open" : "close"}});
}

} // namespace tolvane

// The fuzz driver feeds this decoder too.
TOLVANE_JSON_DECODER_HOOK(tolvane::TerminalTokenAnswer, terminalWebSocketTokenAnswer)
