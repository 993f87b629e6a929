/*
 * Runs a loopback-only HTTP, event-stream and WebSocket server whose answers come from registered
 * handlers or from queued scripted responses. An accepted socket is tracked, has its first head
 * inspected, passes the body-size check and reaches the engine, whose requests end in dispatch();
 * that picks the source of the answer and respond() or a stream writes it. HomeServer::Private
 * holds the shared state: routes, scripts, the request log and weak pointers to sockets and
 * streams, which may vanish at any turn of the event loop. A request is logged before it is
 * answered, so a caller that has its answer can already find it in the log. Teardown silences
 * streams first, then ends WebSockets, then plain sockets.
 */
#include "homesim/HomeServer.h"

#include "homesim/HttpWire.h"
#include "homesim/SseStream.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

#include <algorithm>
#include <exception>
#include <functional>

// How it fits together (Qt 6.4):
//  - FrontServer accepts every TCP connection and counts it. It peeks at the
//    head of the first request: a WebSocket upgrade goes to our own
//    QWebSocketServer when its path has a WebSocket route (that server can
//    offer a subprotocol, unlike the one inside QAbstractHttpServer) and is
//    refused with a 404 otherwise; every other connection is handed to the
//    HTTP engine with addPendingConnection().
//  - EngineServer (a QAbstractHttpServer) parses requests. Every request reaches
//    handleRequest(), which answers by writing raw HTTP/1.1 to the socket: that
//    is what lets an answer come later, stop half-way, never come, or stream.
//  - An upgrade request that reaches the engine anyway (later on a kept-alive
//    connection) is refused by the engine through missingHandler(): a 404
//    answer, then the engine closes the connection.

namespace tolvane::homesim {
namespace {

// Limits the peek at a first request in FrontServer::inspect(), and also the partial head,
// chunk-size line or trailer line that BodyGuard collects across reads.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// Counts only finished streams; open ones are not limited by it. See pruneStreams().
constexpr qsizetype kClosedStreamsKept = 256;
constexpr int kDropCloseDelayMs = 100;
// A generated body is written in pieces of this size, with at most this much
// waiting in the socket, so the server never holds it whole.
constexpr qint64 kPumpPieceBytes = 64 * 1024;
constexpr qint64 kPumpAheadBytes = 256 * 1024;
// The idle timer is stored nowhere but as a named child of its socket. keepOpen() finds it again
// by this name, so both places must use the same constant.
constexpr const char* kIdleTimerName = "homesim-idle";

// Builds the key for routes, held routes and scripts: "get" and "/api/x" give "GET /api/x". The
// method's case is evened out, the path's is not. The method "*" passes through unchanged, which
// gives wildcard entries a key such as "* /api/x".
QString routeKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method.toUpper()) + u' ' + path;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    // A method outside the list still gets a name, so it can be logged and matched by a "*" route.
    default: return "UNKNOWN";
    }
}

// Converts the engine's parsed request into the same SimRequest form that HttpWire::parseHead()
// gives for a raw head, so that routing and logging need to know one type only.
SimRequest fromEngine(const QHttpServerRequest& request)
{
    SimRequest out;
    out.method = methodName(request.method());
    QByteArray target = request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    // Removing scheme and authority can leave nothing or a bare query in front, while routes are
    // keyed by paths that start with a slash.
    if (!target.startsWith('/')) target.prepend('/');
    HttpWire::setTarget(out, target);
    const auto headers = request.headers();
    for (const auto& [name, value] : headers) {
        // Lower-cased names make "X-Tag: a" and "x-tag: b" one entry. Repeated headers are joined
        // in the order they came, here to "a, b", instead of the last one winning.
        const QByteArray key = name.toLower();
        if (out.headers.contains(key)) out.headers[key] += ", " + value;
        else out.headers.insert(key, value);
    }
    out.body = request.body();
    return out;
}

bool isConnected(const QTcpSocket* socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}


/// Writes the body of an answer after its head: a generated body as fast as
/// the client takes it, or any body one byte per drip interval. It goes with
/// the socket.
class BodyPump final : public QObject {
public:
    // A generatedBodyBytes of zero or more selects the generated body, and response.body is then
    // ignored. The socket is the parent, so a pump whose connection is deleted goes with it and
    // needs no other owner.
    BodyPump(QTcpSocket* socket, const SimResponse& response)
        : QObject(socket)
        , m_socket(socket)
        , m_generated(response.generatedBodyBytes >= 0)
        , m_chunked(response.chunkedBody)
        , m_body(m_generated ? QByteArray() : response.body)
        , m_remaining(m_generated ? response.generatedBodyBytes : response.body.size())
    {
        // With a drip interval the timer alone sets the pace: a 5-byte body at 100 ms has its
        // first byte sent after 100 ms and its last after about 500 ms. An empty body still needs
        // one tick to reach the end.
        if (response.dripIntervalMs > 0) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { write(1); });
            timer->start(response.dripIntervalMs);
        } else {
            // Each time the socket has passed bytes on, the pump tops it up again. The queued call
            // gives the first push from the event loop, after respond() has returned.
            connect(socket, &QIODevice::bytesWritten, this, [this] { fill(); });
            QMetaObject::invokeMethod(this, [this] { fill(); }, Qt::QueuedConnection);
        }
    }

private:
    // The level is tested before each piece is written, so the queue may pass the mark by up to
    // one piece and its chunk framing. m_done must be tested too, because after the last piece the
    // queue may still be below the mark.
    void fill()
    {
        while (!m_done && m_socket->bytesToWrite() < kPumpAheadBytes) write(kPumpPieceBytes);
    }
    // Sends the next piece of at most `most` bytes. A generated body of 150000 bytes goes out as
    // 65536, 65536 and 18928; the last call brings m_remaining to 0, adds the closing chunk if the
    // body is chunked, and ends the pump.
    void write(qint64 most)
    {
        // end() only schedules the deletion, so a timer tick or bytesWritten can still arrive
        // before the object is gone.
        if (m_done) return;
        if (!isConnected(m_socket)) return end();
        const qint64 count = std::min(most, m_remaining);
        const QByteArray piece = m_generated ? QByteArray(qsizetype(count), 'x') : m_body.mid(qsizetype(m_offset), qsizetype(count));
        m_offset += count;
        m_remaining -= count;
        // A chunk of length zero would mark the end of a chunked body, so an empty piece is not
        // written; the terminator comes from lastChunk() below, once.
        if (!piece.isEmpty()) m_socket->write(m_chunked ? HttpWire::chunk(piece) : piece);
        if (m_remaining > 0) return;
        if (m_chunked) m_socket->write(HttpWire::lastChunk());
        end();
    }
    void end()
    {
        m_done = true;
        deleteLater();
    }

    QTcpSocket* m_socket;
    bool m_generated;
    bool m_chunked;
    QByteArray m_body;
    qint64 m_remaining;
    qint64 m_offset = 0;
    bool m_done = false;
};

/// Follows the requests of one connection as their bytes arrive, before the
/// HTTP engine reads them, and refuses a request whose body is declared or
/// sent past the cap: the engine never sees it (it would hold it whole).
/// `seen()` runs before the engine on each read, `settled()` after it.
class BodyGuard final : public QObject {
public:
    using Refuse = std::function<void(QTcpSocket*, const SimRequest&)>;
    BodyGuard(QTcpSocket* socket, qint64 cap, Refuse refuse)
        : QObject(socket), m_socket(socket), m_cap(cap), m_refuse(std::move(refuse))
    {
    }
    bool refused() const { return m_refused; }
    // The engine may leave bytes in the socket, so a read can show some that were followed before.
    // m_unread says how many: with 100 available and 60 already followed, only the last 40 go to
    // take(). The readyRead that inspect() emits again brings nothing new and is skipped by the
    // same test.
    void seen()
    {
        if (m_refused) {
            // This slot runs before the engine's on the same signal, so draining the socket here
            // leaves the engine nothing to read while the connection closes.
            m_socket->readAll();
            return;
        }
        const qint64 available = m_socket->bytesAvailable();
        if (m_off || available <= m_unread) return;
        const QByteArray bytes = m_socket->peek(available);
        take(QByteArrayView(bytes).sliced(qsizetype(m_unread)));
        m_unread = available;
    }
    // Whatever the engine has consumed is gone from the buffer; what remains was already followed
    // by seen() and must not be counted again on the next read.
    void settled() { m_unread = m_refused ? 0 : m_socket->bytesAvailable(); }

private:
    // The cycle is head, then either body or chunkSize and chunkData in turn followed by trailers,
    // then head again for the next request on the connection. A request without a body stays in
    // head.
    enum class State { head, body, chunkSize, chunkData, trailers };

    // Walks the new bytes through the state machine. One call may end in the middle of any element
    // or cover several requests, so all progress is kept in the members. Setting m_off stops the
    // tracking for the rest of the connection and leaves the bytes to the engine.
    void take(QByteArrayView bytes)
    {
        qsizetype i = 0;
        while (i < bytes.size() && !m_refused && !m_off) {
            switch (m_state) {
            case State::head: {
                // `end` counts from the start of m_line, which may hold bytes of earlier reads,
                // while `i` counts within this read. If 30 bytes were held and the head ends at
                // 90, only 60 of the new bytes belong to it, and the body starts there.
                const qsizetype before = m_line.size();
                m_line.append(bytes.sliced(i));
                const qsizetype end = HttpWire::headEnd(m_line);
                if (end < 0) {
                    if (m_line.size() > kMaxHeadBytes) m_off = true; // the engine refuses it
                    return;
                }
                i += end - before;
                const std::optional<SimRequest> request = HttpWire::parseHead(m_line.left(end));
                m_line.clear();
                if (!request) {
                    m_off = true;
                    return;
                }
                m_request = *request;
                // The cap applies to one request, so the sum of chunk sizes starts afresh with
                // each head.
                m_sent = 0;
                // Chunked framing is looked at first, and a Content-Length beside it is then not
                // used for the body's extent.
                if (request->header("transfer-encoding").toLower().contains("chunked")) {
                    m_state = State::chunkSize;
                } else {
                    bool ok = false;
                    const qint64 length = request->header("content-length").trimmed().toLongLong(&ok);
                    // The declared length is enough to refuse, before any of the body has to
                    // arrive. The cap itself is allowed: with a cap of 1000, a length of 1000
                    // passes and 1001 is refused.
                    if (ok && length > m_cap) return refuse();
                    if (ok && length > 0) {
                        m_remaining = length;
                        m_state = State::body;
                    }
                }
                break;
            }
            case State::body:
            case State::chunkData: {
                // Body bytes are only counted, not kept. If 10 are due and this read holds 4, the
                // state stays and 6 remain for the next read; if it holds more, the surplus is
                // handled in the following state.
                const qsizetype count = qsizetype(std::min<qint64>(m_remaining, bytes.size() - i));
                i += count;
                m_remaining -= count;
                if (m_remaining == 0) m_state = m_state == State::body ? State::head : State::chunkSize;
                break;
            }
            case State::chunkSize:
            case State::trailers: {
                // A size or trailer line may be split between reads, such as "1" and then "a\r\n".
                // The parts gather in m_line, and nothing is decided until the newline is there.
                const qsizetype newline = bytes.indexOf('\n', i);
                const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
                m_line.append(bytes.sliced(i, end - i));
                i = end;
                if (m_line.size() > kMaxHeadBytes) {
                    m_off = true;
                    return;
                }
                if (newline < 0) return;
                const QByteArray line = m_line.trimmed();
                m_line.clear();
                if (m_state == State::trailers) {
                    // An empty line closes the trailers and with them the request; a trailer line
                    // with content is skipped.
                    if (line.isEmpty()) m_state = State::head;
                    break;
                }
                if (line.isEmpty()) break; // the CRLF after a chunk's data
                bool ok = false;
                // The size is hexadecimal and may be followed by an extension after a semicolon,
                // which is cut off: "1a;x=y" gives 26.
                const qint64 size = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    m_off = true;
                    return;
                }
                // The size line is judged before its data arrives. With a cap of 1000, two chunks
                // of size 200 hex (512 bytes each) are refused at the second size line, where the
                // sum becomes 1024.
                m_sent += size;
                if (m_sent > m_cap) return refuse();
                if (size == 0) {
                    m_state = State::trailers;
                } else {
                    m_remaining = size;
                    m_state = State::chunkData;
                }
                break;
            }
            }
        }
    }
    // m_refused is set before the callback, which stops the loop in take() and makes seen() drop
    // later input. m_request is the head parsed last, so the refusal is logged under the right
    // method and path.
    void refuse()
    {
        m_refused = true;
        m_socket->readAll(); // the engine never reads this request
        m_unread = 0;
        if (m_refuse) m_refuse(m_socket, m_request);
    }

    QTcpSocket* m_socket;
    qint64 m_cap;
    Refuse m_refuse;
    State m_state = State::head;
    QByteArray m_line;
    SimRequest m_request;
    qint64 m_remaining = 0;
    qint64 m_sent = 0;
    // How many bytes at the front of the socket's buffer have been followed already but not yet
    // read by the engine.
    qint64 m_unread = 0;
    bool m_refused = false;
    bool m_off = false;
};

/// A text/event-stream answer written as a chunked body, so that a clean end
/// (the last chunk) and a cut connection look different to the client.
class ChunkedSseStream final : public SseStream {
public:
    ChunkedSseStream(QTcpSocket* socket, QString path, QObject* parent)
        : SseStream(parent), m_socket(socket), m_path(std::move(path))
    {
        // Losing the peer and losing the socket object both end the stream. They may follow each
        // other, and finish() makes sure that only the first is reported.
        connect(socket, &QAbstractSocket::disconnected, this, [this] { peerGone(); });
        connect(socket, &QObject::destroyed, this, [this] { peerGone(); });
    }

    const QString& path() const { return m_path; }
    bool isOpen() const override { return m_open && isConnected(m_socket); }
    // Tells whether the stream was ended on this side or by a reported loss. isOpen() also asks
    // the socket, so the two are not exact opposites while a connection is going down.
    bool isFinished() const { return !m_open; }

    void send(const QString& event, const QByteArray& data) override
    {
        sendRaw(HttpWire::sseEvent(event.toUtf8(), data));
    }

    void sendRaw(const QByteArray& bytes) override
    {
        // Sending on an ended stream is quietly ignored. Empty input must be ignored as well,
        // since a chunk of length zero would tell the client that the whole answer is complete.
        if (!isOpen() || bytes.isEmpty()) return;
        m_socket->write(HttpWire::chunk(bytes));
        m_socket->flush();
    }

    void close() override
    {
        // The state is read before finish(), which clears m_open and would make isOpen() false.
        // finish() comes before the last write so that closing from this side does not emit
        // closedByPeer().
        const bool wasOpen = isOpen();
        finish();
        if (!wasOpen) return;
        m_socket->write(HttpWire::lastChunk());
        m_socket->flush();
    }

    void abort() override
    {
        const bool wasOpen = isOpen();
        finish();
        // The connection closes without the last chunk, and from this the client can tell a cut
        // from a finished answer.
        if (wasOpen) m_socket->disconnectFromHost();
    }

    /// Ends the stream without a word to anyone (server shutdown).
    void finish()
    {
        m_open = false;
        if (m_socket) QObject::disconnect(m_socket, nullptr, this, nullptr);
    }

private:
    void peerGone()
    {
        // The stream is finished before the signal goes out, so a slot that asks isOpen() gets
        // false, and a second notice from the socket does not emit again.
        if (!m_open) return;
        finish();
        Q_EMIT closedByPeer();
    }

    QPointer<QTcpSocket> m_socket;
    QString m_path;
    bool m_open = true;
};

/// The HTTP engine: parses requests and passes them on.
class EngineServer final : public QAbstractHttpServer {
public:
    // True means that the callback has taken charge of the answer, even if it comes later or not
    // at all. False makes the engine call missingHandler().
    std::function<bool(const QHttpServerRequest&, QTcpSocket*)> onRequest;
    std::function<void(const QHttpServerRequest&, QTcpSocket*)> onMissing;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        return onRequest ? onRequest(request, socket) : false;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        if (onMissing) onMissing(request, socket);
    }
};

/// Accepts connections, counts them and sorts WebSocket upgrades out.
class FrontServer final : public QTcpServer {
public:
    explicit FrontServer(QObject* parent = nullptr) : QTcpServer(parent)
    {
        // Out of descriptors (or any other accept failure): Qt stops
        // accepting; wait a little longer after each failure, then listen again.
        connect(this, &QTcpServer::acceptError, this, [this] {
            // Accepting stays paused until the timer fires. The counter is raised before the delay
            // is computed, so the first failure asks for the delay of 1. If the server was closed
            // meanwhile, isListening() is false and nothing is resumed.
            pauseAccepting();
            const int delay = HomeServer::acceptRetryDelayMs(++m_acceptFailures);
            QTimer::singleShot(delay, this, [this] {
                if (isListening()) resumeAccepting();
            });
        });
    }

    std::function<void(QTcpSocket*)> onAccepted;
    /// Answers a request whose body is too large (413) and closes the connection.
    std::function<void(QTcpSocket*, const SimRequest&)> refuseBody;
    /// Takes the socket and returns true when the head is a WebSocket upgrade
    /// that it serves.
    std::function<bool(QTcpSocket*, const QByteArray& head)> divert;
    /// Answers a head that cannot be read (400) and closes the connection.
    std::function<void(QTcpSocket*, const QByteArray& head)> refuse;
    int headTimeoutMs = HomeServer::kDefaultHeadTimeoutMs;
    int idleTimeoutMs = HomeServer::kDefaultIdleTimeoutMs;
    qint64 maxRequestBodyBytes = HomeServer::kDefaultMaxRequestBodyBytes;

protected:
    // Takes a new connection through its first phase, in which no engine or WebSocket server knows
    // the socket yet. A successful accept ends the run of failures, so the next failure starts
    // again at the shortest delay.
    void incomingConnection(qintptr handle) override
    {
        m_acceptFailures = 0;
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        if (onAccepted) onAccepted(socket);
        watchIdle(socket);
        // The gate is the receiver for the signals of this phase, so one disconnect() from the
        // socket to the gate removes them together, and deleting it removes the head timer. The
        // socket's deletion on disconnect also hangs on it; whoever ends the phase must arrange
        // that anew.
        auto* gate = new QObject(socket);
        connect(socket, &QIODevice::readyRead, gate, [this, socket, gate] { inspect(socket, gate); });
        connect(socket, &QAbstractSocket::disconnected, gate, [socket] { socket->deleteLater(); });
        // A head that does not arrive in time (nothing sent, or half a head
        // held open) does not keep the connection.
        auto* timer = new QTimer(gate);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, gate, [socket, gate] {
            QObject::disconnect(socket, nullptr, gate, nullptr);
            gate->deleteLater();
            // The gate's own deletion hook was removed two steps earlier. This one has to be in
            // place before disconnectFromHost(), which may emit disconnected() at once when
            // nothing is waiting to be sent.
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
        });
        // Incoming bytes do not restart this timer, so the whole first head must arrive within the
        // time, counted from the accept.
        timer->start(headTimeoutMs);
    }

private:
    /// A connection with no bytes either way for the idle time is closed:
    /// kept-alive connections between requests, stalled request bodies and
    /// clients that stopped reading alike. Streams and WebSockets drop this.
    void watchIdle(QTcpSocket* socket)
    {
        auto* idle = new QTimer(socket);
        idle->setObjectName(QLatin1String(kIdleTimerName));
        idle->setSingleShot(true);
        idle->setInterval(idleTimeoutMs);
        connect(idle, &QTimer::timeout, socket, [socket] {
            // disconnectFromHost() waits until queued bytes have been written, which a client that
            // no longer reads can hold up without end; abort() drops them.
            if (socket->bytesToWrite() > 0) socket->abort(); // it stopped reading
            else socket->disconnectFromHost();
        });
        const auto restart = [idle] { idle->start(); };
        // The timer is the receiver here, so deleting it in keepOpen() also ends these connections
        // and no restart can touch a deleted timer.
        connect(socket, &QIODevice::readyRead, idle, restart);
        connect(socket, &QIODevice::bytesWritten, idle, restart);
        idle->start();
    }

    int m_acceptFailures = 0;

    void inspect(QTcpSocket* socket, QObject* gate)
    {
        // Peeking leaves the bytes in the socket, because the engine or the WebSocket server has
        // to read the same head again.
        const QByteArray bytes = socket->peek(kMaxHeadBytes);
        const qsizetype end = HttpWire::headEnd(bytes);
        // A request line that is complete but malformed is answered at once,
        // whether or not the rest of the head follows.
        const qsizetype lineEnd = bytes.indexOf('\n');
        const bool badLine = lineEnd >= 0 && !HttpWire::isRequestLine(bytes.left(lineEnd + 1));
        if (end < 0 && bytes.size() < kMaxHeadBytes && !badLine) return; // wait for the whole head
        // From here one of the outcomes below is final, so inspect() must not run again for this
        // socket. The gate is deleted later, not now, because this code runs inside a slot that
        // belongs to it.
        QObject::disconnect(socket, nullptr, gate, nullptr);
        gate->deleteLater();
        if (badLine || end < 0 || !HttpWire::parseHead(bytes.left(end))) {
            // Without a usable head only the first line is passed on for the log. When not even a
            // newline was found, lineEnd is -1 and that line is empty.
            if (refuse) refuse(socket, badLine || end < 0 ? bytes.left(lineEnd + 1) : bytes.left(end));
            return;
        }
        if (divert && divert(socket, bytes.left(end))) return;
        // Connected before the engine, so that it sees each read first.
        auto* guard = new BodyGuard(socket, maxRequestBodyBytes, refuseBody);
        connect(socket, &QIODevice::readyRead, guard, &BodyGuard::seen);
        // The first bytes are already here, so the guard is run by hand. A first request that
        // declares too much is refused before the engine is given the socket.
        guard->seen();
        if (guard->refused()) return;
        addPendingConnection(socket); // the engine connects to it right here
        // Slots run in the order they were connected: seen(), the engine's own, settled().
        // Connecting this one earlier would count bytes the engine is about to consume as still
        // unread.
        connect(socket, &QIODevice::readyRead, guard, &BodyGuard::settled);
        // The engine missed the readyRead that brought these bytes.
        QMetaObject::invokeMethod(socket, [socket] { Q_EMIT socket->readyRead(); }, Qt::QueuedConnection);
    }
};

struct ScriptEntry {
    SimResponse response;
    int remaining = 1; // < 0: forever
};

} // namespace

struct HomeServer::Private {
    HomeServer* q = nullptr;
    std::unique_ptr<EngineServer> engine;
    std::unique_ptr<QWebSocketServer> webSocketServer;
    QPointer<FrontServer> front;

    QHash<QString, Handler> routes;
    QHash<QString, HeldHandler> heldRoutes;
    QHash<QString, QList<ScriptEntry>> scripts;
    QHash<QString, SseHandler> sseRoutes;
    QHash<QString, WebSocketHandler> webSocketRoutes;

    QList<SimRequest> log;
    QList<QPointer<QTcpSocket>> sockets;
    QList<QPointer<ChunkedSseStream>> streams;
    QList<QPointer<QWebSocket>> webSockets;
    // Carries the parsed upgrade head from divertUpgrade() to takeWebSockets(), where a finished
    // QWebSocket turns up. The client's port is what both sides can see.
    QHash<quint16, SimRequest> upgradesByPeerPort;

    qsizetype logMaxRequests = -1; // < 0: unbounded (tests)
    qsizetype logMaxBodyBytes = -1;
    int headTimeoutMs = HomeServer::kDefaultHeadTimeoutMs;
    int idleTimeoutMs = HomeServer::kDefaultIdleTimeoutMs;
    qint64 maxRequestBodyBytes = HomeServer::kDefaultMaxRequestBodyBytes;

    // Limits apply to the stored copy only: requestReceived() always carries the whole request.
    // With a limit of 0 nothing is stored but the signal still goes out; above that the oldest
    // entries are dropped.
    void record(const SimRequest& request)
    {
        if (logMaxRequests < 0) {
            log.append(request);
        } else if (logMaxRequests > 0) {
            SimRequest kept = request;
            if (logMaxBodyBytes >= 0 && kept.body.size() > logMaxBodyBytes) kept.body = kept.body.left(logMaxBodyBytes);
            log.append(std::move(kept));
            if (log.size() > logMaxRequests) log.remove(0, log.size() - logMaxRequests);
        }
        Q_EMIT q->requestReceived(request);
    }

    void refuseHead(QTcpSocket* socket, const QByteArray& head)
    {
        SimRequest request;
        request.method = "INVALID";
        request.rawPathAndQuery = QString::fromLatin1(head.left(256).trimmed()); // the refused line, for the log
        record(request);
        respond(socket, SimResponse::error(400, QStringLiteral("Malformed request")), false);
        // The engine never got this socket, so its deletion is arranged here, before the close
        // that may emit disconnected() directly. The answer already written is still sent first.
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
    }

    /// A stream or WebSocket stays open however quiet it is.
    static void keepOpen(QTcpSocket* socket)
    {
        delete socket->findChild<QTimer*>(QLatin1String(kIdleTimerName), Qt::FindDirectChildrenOnly);
    }

    // Serves both a first request, refused in inspect(), and a later one on a kept-alive
    // connection. It does not pass through dispatch(), so it is recorded here and uses up no
    // script.
    void refuseBody(QTcpSocket* socket, const SimRequest& request)
    {
        SimRequest logged = request;
        logged.body.clear();
        record(logged);
        SimResponse refusal = SimResponse::error(413, QStringLiteral("Request body too large"));
        refusal.withHeader("Connection", "close");
        respond(socket, refusal, false);
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
    }

    void track(QTcpSocket* socket)
    {
        sockets.removeIf([](const QPointer<QTcpSocket>& s) { return s.isNull(); });
        sockets.append(socket);
    }

    // Looks for a script for the exact method, then for "*". An entry with remaining 2 answers
    // twice: the count goes to 1, then to 0 and the entry is removed. A negative count is never
    // lowered, so entries queued behind it do not get their turn until clearScripts().
    std::optional<SimResponse> takeScript(const QByteArray& method, const QString& path)
    {
        for (const QString& key : {routeKey(method, path), routeKey("*", path)}) {
            auto it = scripts.find(key);
            if (it == scripts.end() || it->isEmpty()) continue;
            ScriptEntry& entry = it->first();
            // This has to be a copy, because removing the entry or the whole list below would
            // leave a reference to it dangling.
            const SimResponse response = entry.response;
            if (entry.remaining > 0 && --entry.remaining == 0) it->removeFirst();
            if (it->isEmpty()) scripts.erase(it);
            return response;
        }
        return std::nullopt;
    }

    // An exact method wins over "*". With neither, the result is an empty function, which the
    // caller must test before calling.
    Handler findRoute(const QByteArray& method, const QString& path) const
    {
        auto it = routes.constFind(routeKey(method, path));
        if (it != routes.constEnd()) return *it;
        return routes.value(routeKey("*", path));
    }

    HeldHandler findHeldRoute(const QByteArray& method, const QString& path) const
    {
        auto it = heldRoutes.constFind(routeKey(method, path));
        if (it != heldRoutes.constEnd()) return *it;
        return heldRoutes.value(routeKey("*", path));
    }

    // Gives the handler a responder it may call now, later or never. Copies of the responder share
    // one flag, so the first call counts and others do nothing. Weak pointers turn a call into
    // nothing when the connection or the server is gone.
    void hold(const SimRequest& request, QTcpSocket* socket, const HeldHandler& handler)
    {
        const bool head = request.method == "HEAD";
        QPointer<QTcpSocket> guard(socket);
        QPointer<HomeServer> server(q);
        auto answered = std::make_shared<bool>(false);
        Responder respondLater = [guard, server, answered, head](const SimResponse& response) {
            if (*answered) return;
            *answered = true;
            if (server && guard) server->d->respond(guard, response, head);
        };
        try {
            handler(request, respondLater);
        } catch (const std::exception& e) {
            // If the handler had answered before it threw, the shared flag makes this 500 a no-op.
            respondLater(SimResponse::error(500, QStringLiteral("handler failed: ") + QString::fromUtf8(e.what())));
        } catch (...) {
            respondLater(SimResponse::error(500, QStringLiteral("handler failed")));
        }
    }

    bool onEngineRequest(const QHttpServerRequest& engineRequest, QTcpSocket* socket)
    {
        // The engine answers upgrades itself (through missingHandler) when false.
        if (!engineRequest.value("upgrade").isEmpty()) return false;
        dispatch(fromEngine(engineRequest), socket);
        return true;
    }

    void onEngineMissing(const QHttpServerRequest& engineRequest, QTcpSocket* socket)
    {
        const SimRequest request = fromEngine(engineRequest);
        record(request);
        respond(socket, SimResponse::error(404, QStringLiteral("Not found")), request.method == "HEAD");
    }

    // Order decides which answer wins: a script, then an event stream (GET only), the 426 for a
    // WebSocket path, an ordinary route, a held route, and last a 404. Scripts come first so that
    // a test can override one request on any path without touching its route.
    void dispatch(const SimRequest& request, QTcpSocket* socket)
    {
        record(request);
        const bool head = request.method == "HEAD";
        if (const auto scripted = takeScript(request.method, request.path)) {
            respond(socket, *scripted, head);
            return;
        }
        if (request.method == "GET" && sseRoutes.contains(request.path)) {
            openStream(request, socket);
            return;
        }
        if (webSocketRoutes.contains(request.path)) {
            respond(socket, SimResponse::error(426, QStringLiteral("WebSocket upgrade required")), head);
            return;
        }
        const Handler handler = findRoute(request.method, request.path); // a copy: the handler may re-route
        if (!handler) {
            // Held routes are asked only after findRoute() has failed, and that includes its "*"
            // entry. An ordinary "*" route on a path therefore hides a held "GET" route there.
            if (const HeldHandler held = findHeldRoute(request.method, request.path)) {
                hold(request, socket, held);
                return;
            }
            respond(socket, SimResponse::error(404, QStringLiteral("Not found")), head);
            return;
        }
        SimResponse response;
        try {
            response = handler(request);
        } catch (const std::exception& e) {
            response = SimResponse::error(500, QStringLiteral("handler failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            response = SimResponse::error(500, QStringLiteral("handler failed"));
        }
        respond(socket, response, head);
    }

    // Writes an answer in the form the response asks for. `head` is true for a HEAD request, which
    // must get headers without a body. If the client has already left, the answer is dropped.
    void respond(QTcpSocket* socket, const SimResponse& response, bool head)
    {
        if (!isConnected(socket)) return;
        if (response.delayMs > 0) {
            SimResponse later = response;
            // The copy comes back through this function with the delay cleared; otherwise it would
            // be put off again each time. A fault set in the response takes effect after the delay
            // as well. With the socket as context, the timer's call is dropped when the socket is
            // deleted.
            later.delayMs = 0;
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(response.delayMs, socket, [this, guard, later, head] {
                if (guard) respond(guard, later, head);
            });
            return;
        }
        const bool pumped = response.generatedBodyBytes >= 0 || response.dripIntervalMs > 0;
        // A pump is used only where a body is really sent. A HEAD request, or a status that has no
        // body, goes on to encode() even if the response describes a generated or dripped body.
        if (pumped && response.fault == SimResponse::Fault::None && !head && !HttpWire::statusHasNoBody(response.status)) {
            const qint64 length = response.generatedBodyBytes >= 0 ? response.generatedBodyBytes : response.body.size();
            // A chunked answer gives -1 instead of a length, since its end is marked by the last
            // chunk.
            HttpWire::HeaderList headers = HttpWire::answerHeaders(response, response.chunkedBody ? -1 : qsizetype(length));
            if (response.chunkedBody) headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
            socket->write(HttpWire::head(response.status, headers));
            new BodyPump(socket, response);
            return;
        }
        switch (response.fault) {
        case SimResponse::Fault::None:
            socket->write(HttpWire::encode(response, head));
            socket->flush();
            break;
        case SimResponse::Fault::DropMidBody:
            // The head announces the whole length but only half of it follows: a body of 101 bytes
            // is declared as 101 and 50 are sent, so the client can see that the answer is
            // incomplete.
            socket->write(HttpWire::head(response.status, HttpWire::answerHeaders(response, response.body.size())));
            socket->write(response.body.left(response.body.size() / 2));
            socket->flush();
            // Closing a moment after the bytes lets the client take them in
            // first; a close that lands while it is still reading is
            // sometimes taken by QNetworkAccessManager for the body's end.
            QTimer::singleShot(kDropCloseDelayMs, socket, [socket] { socket->disconnectFromHost(); });
            break;
        case SimResponse::Fault::CloseConnection:
            // Nothing is written, so the client sees the connection end without a status line.
            socket->disconnectFromHost();
            break;
        case SimResponse::Fault::Stall:
            // The idle timer of watchIdle() goes on running, so a client that waits longer than
            // the idle time is disconnected by the server.
            break; // the client gives up on its own
        }
    }

    void openStream(const SimRequest& request, QTcpSocket* socket)
    {
        keepOpen(socket);
        socket->write(HttpWire::head(200, {{"Content-Type", "text/event-stream"},
                                           {"Cache-Control", "no-cache"},
                                           {"Transfer-Encoding", "chunked"}}));
        socket->flush();
        // The stream is a child of the server, not of the socket, so a pointer to it outlives the
        // connection until pruneStreams() removes it. The response head is written first so that
        // onOpen can send events straight away.
        auto* stream = new ChunkedSseStream(socket, request.path, q);
        streams.append(stream);
        pruneStreams();
        const SseHandler onOpen = sseRoutes.value(request.path);
        try {
            if (onOpen) onOpen(stream, request);
        } catch (...) {
            // a failing test handler leaves the stream open; the test sees it
        }
    }

    /// Keeps the newest closed streams (tests may still hold them) and drops
    /// older ones so that a long-running server does not grow.
    void pruneStreams()
    {
        streams.removeIf([](const QPointer<ChunkedSseStream>& s) { return s.isNull(); });
        qsizetype finished = 0;
        for (const auto& s : std::as_const(streams)) finished += s->isFinished() ? 1 : 0;
        // Streams are appended as they open, so walking from the front removes the ones opened
        // earliest. With 258 finished streams the first two finished ones go; open ones are
        // stepped over.
        for (qsizetype i = 0; i < streams.size() && finished > kClosedStreamsKept;) {
            if (streams[i]->isFinished()) {
                streams[i]->deleteLater();
                streams.removeAt(i);
                --finished;
            } else {
                ++i;
            }
        }
    }

    bool divertUpgrade(QTcpSocket* socket, const QByteArray& headBytes)
    {
        const auto request = HttpWire::parseHead(headBytes);
        // False hands the connection back to inspect(), which treats it as plain HTTP. Every other
        // way out has taken charge of the socket.
        if (!request || !HttpWire::isWebSocketUpgrade(*request)) return false;
        record(*request);
        if (!webSocketRoutes.contains(request->path)) {
            respond(socket, SimResponse::error(404, QStringLiteral("Not found")), false);
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            return true;
        }
        // This must be stored before handleConnection() and the readyRead below, because the
        // handshake they start leads to takeWebSockets(), which looks it up.
        upgradesByPeerPort.insert(socket->peerPort(), *request);
        keepOpen(socket);
        webSocketServer->handleConnection(socket);
        Q_EMIT socket->readyRead(); // the handshake bytes are already waiting
        return true;
    }

    void takeWebSockets()
    {
        while (webSocketServer->hasPendingConnections()) {
            QWebSocket* socket = webSocketServer->nextPendingConnection();
            if (!socket) break;
            socket->setParent(q);
            // take() also removes the entry, so a later connection from the same port does not
            // find an old head. With no entry the method is empty, and a plain GET is rebuilt from
            // the socket's URL, without headers.
            SimRequest request = upgradesByPeerPort.take(socket->peerPort());
            if (request.method.isEmpty()) {
                request.method = "GET";
                HttpWire::setTarget(request, socket->requestUrl().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
            }
            // openWebSockets() filters by this property, so it must be set before the handler or a
            // caller asks for the sockets of a path.
            socket->setProperty("homesimPath", request.path);
            webSockets.removeIf([](const QPointer<QWebSocket>& s) { return s.isNull(); });
            webSockets.append(socket);
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            const WebSocketHandler onConnect = webSocketRoutes.value(request.path);
            try {
                if (onConnect) onConnect(socket, request);
            } catch (...) {
                socket->abort();
            }
        }
    }
};

// The QWebSocketServer never listens by itself here; it gets its sockets through
// handleConnection() in divertUpgrade(). The callbacks reach everything through `d`, so they
// depend on it for as long as the engine exists.
HomeServer::HomeServer(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->engine = std::make_unique<EngineServer>();
    d->engine->onRequest = [this](const QHttpServerRequest& r, QTcpSocket* s) { return d->onEngineRequest(r, s); };
    d->engine->onMissing = [this](const QHttpServerRequest& r, QTcpSocket* s) { d->onEngineMissing(r, s); };
    d->webSocketServer = std::make_unique<QWebSocketServer>(QStringLiteral("tolvane-homesim"),
                                                            QWebSocketServer::NonSecureMode);
    connect(d->webSocketServer.get(), &QWebSocketServer::newConnection, this, [this] { d->takeWebSockets(); });
}

HomeServer::~HomeServer()
{
    close();
    // A QWebSocket keeps a plain pointer to its TCP socket, which the engine
    // owns: the WebSockets go first.
    const auto webSockets = d->webSockets;
    for (const auto& socket : webSockets) delete socket.data();
    // The engine goes last because deleting it deletes the FrontServer and the sockets that are
    // its children. Doing this by hand keeps the rest of `d` whole while their callbacks could
    // still run.
    d->webSocketServer.reset();
    d->engine.reset();
}

bool HomeServer::listen(const QHostAddress& address, quint16 port)
{
    // Any address that is not loopback is refused, including the wildcard address that would open
    // the server to the network.
    if (!address.isLoopback()) return false;
    if (isListening()) return false;
    auto* front = new FrontServer();
    // The callbacks and limits are set before listen(), so that the first connection already meets
    // them. The limits are copied from `d` because their setters may have been called before a
    // FrontServer existed.
    front->onAccepted = [this](QTcpSocket* socket) { d->track(socket); };
    front->divert = [this](QTcpSocket* socket, const QByteArray& head) { return d->divertUpgrade(socket, head); };
    front->refuse = [this](QTcpSocket* socket, const QByteArray& head) { d->refuseHead(socket, head); };
    front->refuseBody = [this](QTcpSocket* socket, const SimRequest& request) { d->refuseBody(socket, request); };
    front->headTimeoutMs = d->headTimeoutMs;
    front->idleTimeoutMs = d->idleTimeoutMs;
    front->maxRequestBodyBytes = d->maxRequestBodyBytes;
    if (!front->listen(address, port)) {
        delete front;
        return false;
    }
    d->engine->bind(front); // the engine now owns it
    d->front = front;
    return true;
}

quint16 HomeServer::port() const
{
    return d->front ? d->front->serverPort() : 0;
}

bool HomeServer::isListening() const
{
    return d->front && d->front->isListening();
}

QUrl HomeServer::baseUrl() const
{
    if (!isListening()) return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(d->front->serverAddress().toString());
    url.setPort(d->front->serverPort());
    return url;
}

QUrl HomeServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

// Streams are finished before the sockets close, or each would emit closedByPeer() during a
// shutdown from this side. Sockets and WebSockets are walked in copies, since closing them can run
// slots that change the lists. Routes, scripts and the log are kept, and listen() may be called
// again.
void HomeServer::close()
{
    if (d->front) d->front->close();
    for (const auto& stream : std::as_const(d->streams)) {
        if (stream) stream->finish();
    }
    const auto webSockets = d->webSockets;
    for (const auto& socket : webSockets) {
        if (socket) socket->abort();
    }
    // A plain close (FIN) rather than abort(): QNetworkAccessManager reports
    // it reliably as RemoteHostClosedError in the middle of a body.
    const auto sockets = d->sockets;
    for (const auto& socket : sockets) {
        if (socket) socket->disconnectFromHost();
    }
}

// A second call with the same method and path replaces the first handler.
void HomeServer::route(const QByteArray& method, const QString& path, Handler handler)
{
    d->routes.insert(routeKey(method, path), std::move(handler));
}

void HomeServer::heldRoute(const QByteArray& method, const QString& path, HeldHandler handler)
{
    d->heldRoutes.insert(routeKey(method, path), std::move(handler));
}

void HomeServer::routeJson(const QByteArray& method, const QString& path, const QJsonValue& body, int status)
{
    const SimResponse response = SimResponse::json(body, status);
    route(method, path, [response](const SimRequest&) { return response; });
}

// Responses for one key queue up: A with times 2 followed by B with times 1 gives A, A, B, and
// then the route's own answer again. A negative `times` repeats without end, and 0 adds nothing.
void HomeServer::script(const QByteArray& method, const QString& path, const SimResponse& response, int times)
{
    if (times == 0) return;
    d->scripts[routeKey(method, path)].append(ScriptEntry{response, times});
}

// The key must match the one used to register: removing "GET" leaves a "*" route on the same path
// in place. Scripts, streams and WebSocket routes are not touched.
void HomeServer::removeRoute(const QByteArray& method, const QString& path)
{
    d->routes.remove(routeKey(method, path));
    d->heldRoutes.remove(routeKey(method, path));
}

// Looks up the exact key only, without the fallback to "*" that findRoute() has. The result is
// empty when there is no such route.
HomeServer::Handler HomeServer::handler(const QByteArray& method, const QString& path) const
{
    return d->routes.value(routeKey(method, path));
}

void HomeServer::clearScripts()
{
    d->scripts.clear();
}

void HomeServer::sseRoute(const QString& path, SseHandler onOpen)
{
    d->sseRoutes.insert(path, std::move(onOpen));
}

QList<SseStream*> HomeServer::openStreams(const QString& path) const
{
    QList<SseStream*> out;
    for (const auto& stream : std::as_const(d->streams)) {
        if (stream && stream->isOpen() && stream->path() == path) out.append(stream.data());
    }
    return out;
}

void HomeServer::webSocketRoute(const QString& path, WebSocketHandler onConnect)
{
    d->webSocketRoutes.insert(path, std::move(onConnect));
}

void HomeServer::setWebSocketSubprotocol(const QString& protocol)
{
    // An empty name withdraws the offer; a list holding one empty string would not mean the same.
    d->webSocketServer->setSupportedSubprotocols(protocol.isEmpty() ? QStringList() : QStringList{protocol});
}

QList<QWebSocket*> HomeServer::openWebSockets(const QString& path) const
{
    QList<QWebSocket*> out;
    for (const auto& socket : std::as_const(d->webSockets)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState
            && socket->property("homesimPath").toString() == path)
            out.append(socket.data());
    }
    return out;
}

QList<SimRequest> HomeServer::requests() const
{
    return d->log;
}

QList<SimRequest> HomeServer::requestsTo(const QString& path) const
{
    QList<SimRequest> out;
    for (const SimRequest& request : std::as_const(d->log)) {
        if (request.path == path) out.append(request);
    }
    return out;
}

// Counts what is still in the log, so after clearRequests() or under a log limit it can be lower
// than the number of requests that arrived.
int HomeServer::hitCount(const QString& path) const
{
    return int(requestsTo(path).size());
}

void HomeServer::clearRequests()
{
    d->log.clear();
}

// New limits apply at once to what is already logged. With maxRequests 2 and five entries, the
// oldest three go. A negative value lifts a limit, and a maxBodyBytes of 0 keeps requests without
// their bodies.
void HomeServer::setRequestLogLimit(qsizetype maxRequests, qsizetype maxBodyBytes)
{
    d->logMaxRequests = maxRequests < 0 ? -1 : maxRequests;
    d->logMaxBodyBytes = maxBodyBytes;
    if (d->logMaxRequests >= 0 && d->log.size() > d->logMaxRequests) d->log.remove(0, d->log.size() - d->logMaxRequests);
    if (d->logMaxBodyBytes >= 0)
        for (SimRequest& request : d->log)
            if (request.body.size() > d->logMaxBodyBytes) request.body = request.body.left(d->logMaxBodyBytes);
}

// The value is stored for a later listen() and passed to a running FrontServer. Timers already
// started keep their old time, so the change reaches connections accepted from now on.
void HomeServer::setHeadTimeoutMs(int milliseconds)
{
    d->headTimeoutMs = milliseconds;
    if (d->front) d->front->headTimeoutMs = milliseconds;
}

void HomeServer::setIdleTimeoutMs(int milliseconds)
{
    d->idleTimeoutMs = milliseconds;
    if (d->front) d->front->idleTimeoutMs = milliseconds;
}

// BodyGuard copies the cap when it is made, so a connection whose first head has already been
// accepted keeps the old one.
void HomeServer::setMaxRequestBodyBytes(qint64 bytes)
{
    d->maxRequestBodyBytes = bytes;
    if (d->front) d->front->maxRequestBodyBytes = bytes;
}

// The delay doubles with each failure in a row until it reaches kLastAcceptRetryMs: before that
// limit, failure 1 gives the first delay, 2 twice and 4 eight times as much. The 16 doublings and
// the 64-bit shift keep a long run of failures from overflowing.
int HomeServer::acceptRetryDelayMs(int failures)
{
    if (failures <= 1) return kFirstAcceptRetryMs;
    const int doublings = std::min(failures - 1, 16);
    return int(std::min<qint64>(qint64(kFirstAcceptRetryMs) << doublings, kLastAcceptRetryMs));
}

// Sockets are tracked from the moment they are accepted, so this includes connections that have
// sent nothing yet, as well as streams and WebSockets.
int HomeServer::openConnectionCount() const
{
    int count = 0;
    for (const auto& socket : std::as_const(d->sockets)) count += isConnected(socket) ? 1 : 0;
    return count;
}

} // namespace tolvane::homesim
