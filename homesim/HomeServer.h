#pragma once
// The stand-in home server: answers scripted routes on 127.0.0.1 for tests and
// for the demo. Never linked into the application.

#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <memory>

class QWebSocket;

namespace tolvane::homesim {

class SseStream;

class HomeServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<SimResponse(const SimRequest&)>;
    using SseHandler = std::function<void(SseStream* stream, const SimRequest& request)>;
    using WebSocketHandler = std::function<void(QWebSocket* socket, const SimRequest& upgradeRequest)>;
    /// Answers a held request. Only the first call counts; a call after the
    /// client went away (or the server closed) does nothing.
    using Responder = std::function<void(const SimResponse& response)>;
    using HeldHandler = std::function<void(const SimRequest& request, Responder respond)>;

    explicit HomeServer(QObject* parent = nullptr);
    ~HomeServer() override;

    /// Listens on a loopback address only; any other address is refused
    /// (returns false and listens on nothing). Port 0 picks a free port.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    bool isListening() const;
    /// "http://127.0.0.1:<port>" ("http://[::1]:<port>" on the IPv6 loopback).
    QUrl baseUrl() const;
    /// `baseUrl()` with `pathAndQuery` ("/api/x?y=1") appended as it is.
    QUrl url(const QString& pathAndQuery) const;
    /// Stops listening and cuts every open connection, stream and socket
    /// (streams end without closedByPeer). Routes and the log stay.
    void close();

    /// Routes match the path without its query, exactly. A later registration
    /// for the same method and path replaces the earlier one. Method "*"
    /// matches any method.
    void route(const QByteArray& method, const QString& path, Handler handler);
    /// A route whose handler answers later, through `respond` (a long-held
    /// poll). Matched like `route` (scripts first); a `route` for the same
    /// method and path takes precedence. The connection's idle time-out still
    /// applies while the request is held.
    void heldRoute(const QByteArray& method, const QString& path, HeldHandler handler);
    /// Shorthand: always answers `body` as JSON with `status`.
    void routeJson(const QByteArray& method, const QString& path, const QJsonValue& body, int status = 200);
    /// Scripted answer for the next `times` hits of a route (times < 0: every
    /// hit), taking precedence over the route's handler.
    void script(const QByteArray& method, const QString& path, const SimResponse& response, int times = 1);
    void removeRoute(const QByteArray& method, const QString& path);
    /// The handler registered for exactly this method and path (none: empty),
    /// so a demo can answer one form of a route and hand the rest on.
    Handler handler(const QByteArray& method, const QString& path) const;
    /// Drops every scripted answer not used yet.
    void clearScripts();

    /// A server-sent-event route: each GET opens a stream that stays open until
    /// the test closes it; `onOpen` runs with the new stream.
    void sseRoute(const QString& path, SseHandler onOpen);
    /// Streams currently open on `path` (oldest first).
    QList<SseStream*> openStreams(const QString& path) const;

    /// A WebSocket route: every accepted socket is handed to `onConnect`
    /// (the server keeps ownership; the socket lives until it closes).
    void webSocketRoute(const QString& path, WebSocketHandler onConnect);
    /// Subprotocol offered back to clients on WebSocket upgrade (e.g. "tty").
    /// A client that asks for it gets it echoed in Sec-WebSocket-Protocol;
    /// an empty text offers none.
    void setWebSocketSubprotocol(const QString& protocol);
    /// WebSockets currently open on `path` (oldest first).
    QList<QWebSocket*> openWebSockets(const QString& path) const;

    /// Every request received, in arrival order (unknown routes included;
    /// see setRequestLogLimit).
    QList<SimRequest> requests() const;
    /// Requests whose path (without query) equals `path`.
    QList<SimRequest> requestsTo(const QString& path) const;
    int hitCount(const QString& path) const;
    void clearRequests();

    /// Number of TCP connections currently open.
    int openConnectionCount() const;

    /// Bounds the request log for a long-running server (the demo): only the
    /// newest `maxRequests` requests are kept, each with at most
    /// `maxBodyBytes` of its body. Hit counts then count the kept requests.
    /// Tests keep the default, an unbounded log.
    void setRequestLogLimit(qsizetype maxRequests, qsizetype maxBodyBytes);
    /// A connection whose first request head is not complete this long after
    /// it opened is closed (default 10 seconds).
    void setHeadTimeoutMs(int milliseconds);
    static constexpr int kDefaultHeadTimeoutMs = 10'000;
    /// A connection that carries no byte either way this long is closed (a
    /// kept-alive connection between requests, a stalled body, a client that
    /// stopped reading). Event streams and WebSockets are not. Applies to
    /// connections accepted afterwards.
    void setIdleTimeoutMs(int milliseconds);
    static constexpr int kDefaultIdleTimeoutMs = 60'000;
    /// A request whose body is declared or sent past this many bytes is
    /// answered 413 and its connection closed, before the body is held.
    void setMaxRequestBodyBytes(qint64 bytes);
    static constexpr qint64 kDefaultMaxRequestBodyBytes = 32 * 1024 * 1024;
    /// After the `failures`-th accept failure in a row (out of descriptors),
    /// the server listens again this much later: 50 ms, doubling, at most 2 s.
    static int acceptRetryDelayMs(int failures);
    static constexpr int kFirstAcceptRetryMs = 50;
    static constexpr int kLastAcceptRetryMs = 2'000;

Q_SIGNALS:
    void requestReceived(const tolvane::homesim::SimRequest& request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tolvane::homesim
