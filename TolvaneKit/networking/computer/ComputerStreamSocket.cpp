/*
 * Keeps one WebSocket open for a slot and turns its messages into signals. connectTo stores the
 * server and calls open, which forms the address, fetches the provider's headers in a task and
 * hands the request to makeSocket. Each handler gets the socket it was connected for, so that
 * messages and failures of a replaced socket are dropped. fail keeps the dead socket and schedules
 * a timed task that calls open again. m_active gates this whole cycle, and m_generation tells an
 * opening still waiting for its headers that a newer one, or a disconnect, has overtaken it.
 */
#include "TolvaneKit/networking/computer/ComputerStreamSocket.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLRequest.h"

#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>

namespace tolvane {

namespace {

QString computerSocketFailureText(QWebSocket* socket)
{
    // A socket that closes without an error has no useful text of its own, so the general sentence
    // stands in for an empty or "Unknown error" string.
    const QString text = socket ? socket->errorString() : QString();
    return text.isEmpty() || text == QLatin1String("Unknown error") ? QStringLiteral("The Computer stream was closed.") : text;
}

std::optional<QString> computerNoticeText(const QJsonObject& notice, const char* key)
{
    // A missing, null or non-string value gives nullopt, while an empty string is kept as a value.
    const QJsonValue v = notice.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

} // namespace

ComputerStreamSocket::ComputerStreamSocket(int slot, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_slot(slot)
    , m_clock(clock ? clock : Clock::system())
{
}

ComputerStreamSocket::~ComputerStreamSocket()
{
    cancelReconnect();
    if (m_opening) m_opening->cancel();
    closeSocket();
}

QString ComputerStreamSocket::invalidURLText()
{
    return QStringLiteral("Invalid stream URL");
}

std::optional<QUrl> ComputerStreamSocket::socketURL(const QUrl& base, int slot)
{
    // An https base on port 8443 with slot 2 gives scheme wss, port 8443 and the query "slot=2";
    // the base's own path and query are dropped. A base without a port reports -1, and the new
    // address then has none either.
    if (!base.isValid() || base.host().isEmpty()) return std::nullopt;
    const bool secure = base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // Plain ws carries the cookie in clear: only to this machine.
    if (!secure && !ServerOrigin::isLoopbackHost(base.host())) return std::nullopt;
    QUrl url;
    url.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setUserInfo(base.userInfo());
    url.setHost(base.host());
    if (base.port() >= 0) url.setPort(base.port());
    url.setPath(QStringLiteral("/api/home/computer/stream"));
    url.setQuery(QStringLiteral("slot=") + QString::number(slot));
    if (!url.isValid()) return std::nullopt;
    return url;
}

void ComputerStreamSocket::setConnection(bool connecting, std::optional<QString> error)
{
    // Unchanged values end here, so connectionChanged is emitted only for a real change.
    if (m_connecting == connecting && m_errorText == error) return;
    m_connecting = connecting;
    m_errorText = std::move(error);
    Q_EMIT connectionChanged();
}

void ComputerStreamSocket::connectTo(QUrl baseURL, std::shared_ptr<const AuthProvider> auth)
{
    m_baseURL = std::move(baseURL);
    m_auth = std::move(auth);
    m_active = true;
    open();
}

void ComputerStreamSocket::disconnectStream()
{
    m_active = false;
    cancelReconnect();
    if (m_opening) m_opening->cancel();
    m_opening.reset();
    // An opening that is waiting for its headers compares this number when it resumes, and so
    // makes no socket after the disconnect.
    ++m_generation;
    closeSocket();
    // The last error text is passed back in, so it stays readable after the stream stops.
    setConnection(false, m_errorText);
}

void ComputerStreamSocket::retry()
{
    if (!m_active) return;
    cancelReconnect();
    m_backoff.reset();
    open();
}

void ComputerStreamSocket::imageShown()
{
    // A frame decoded after its socket failed says nothing of the connection.
    if (!m_active || !m_socket || m_socketFailed) return;
    // The waits start over only once an image was shown, not when a socket connects. A server that
    // accepts sockets and then drops them therefore still meets growing waits.
    m_backoff.reset();
    setConnection(false, std::nullopt);
}

void ComputerStreamSocket::cancelReconnect()
{
    if (m_reconnect) m_reconnect->cancel();
    m_reconnect.reset();
}

void ComputerStreamSocket::closeSocket()
{
    // The member is cleared and the signals are cut before close(), because the resulting
    // disconnected signal would otherwise reach fail() and schedule a reconnect for a socket
    // closed on purpose. deleteLater keeps the object alive when this runs inside one of its own
    // signals.
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    m_socketFailed = false;
    if (!socket) return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    socket->deleteLater();
}

void ComputerStreamSocket::open()
{
    if (!m_active || !m_baseURL.isValid()) return;
    closeSocket();
    if (m_opening) m_opening->cancel();
    m_opening.reset();
    // The task below captures this number; any later open() or disconnectStream() raises the
    // member and makes the captured one stale.
    const quint64 generation = ++m_generation;
    setConnection(true, std::nullopt);

    const std::optional<QUrl> url = socketURL(m_baseURL, m_slot);
    if (!url) {
        // There is no socket to compare here, so null skips the current-socket check in fail();
        // the error is shown and the next attempt is still scheduled.
        fail(nullptr, invalidURLText());
        return;
    }
    URLRequest request;
    request.url = *url;
    request.timeoutMs = openTimeoutMs;
    if (!m_auth) {
        makeSocket(request);
        return;
    }
    const std::shared_ptr<const AuthProvider> auth = m_auth;
    m_opening = OwnedTask::start(this, QStringLiteral("computer stream opening"),
                                 [this, auth, request, generation](CancellationToken token) -> QCoro::Task<void> {
                                     URLRequest authorised = request;
                                     try {
                                         // The provider signs requests of the server's own origin: it is
                                         // handed the page address the socket upgrades from (http or
                                         // https), and its headers go on the socket's request.
                                         URLRequest page = request;
                                         page.url.setScheme(request.url.scheme() == QLatin1String("wss") ? QStringLiteral("https")
                                                                                                         : QStringLiteral("http"));
                                         QCoro::Task<URLRequest> signing = auth->authorize(page);
                                         const URLRequest signedPage = co_await std::move(signing);
                                         // Only the headers are taken over, so the request keeps
                                         // its ws or wss address and its timeout.
                                         authorised.headers = signedPage.headers;
                                     } catch (...) {
                                         // Opened without the headers; the server refuses it as a socket error.
                                         authorised = request;
                                     }
                                     // authorize() is not given the token, so a cancel during the
                                     // wait takes effect only here. The generation test then stops
                                     // an overtaken opening from replacing the newer socket.
                                     token.throwIfCancelled();
                                     if (!m_active || generation != m_generation) co_return;
                                     m_opening.reset();
                                     makeSocket(authorised);
                                 });
}

void ComputerStreamSocket::makeSocket(const URLRequest& request)
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    m_socket = socket;
    m_socketFailed = false;
    ++m_socketsOpened;
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& m) { onBinary(socket, m); });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& m) { onText(socket, m); });
    // One failure can raise both disconnected and error. Both lead to fail(), where m_socketFailed
    // lets only the first one through, so a single reconnect is scheduled.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { fail(socket, computerSocketFailureText(socket)); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket](QAbstractSocket::SocketError) { fail(socket, computerSocketFailureText(socket)); });
    QNetworkRequest opening(request.url);
    for (const auto& [name, value] : request.headers) opening.setRawHeader(name, value);
    opening.setTransferTimeout(int(request.timeoutMs.value_or(openTimeoutMs)));
    socket->open(opening);
}

void ComputerStreamSocket::fail(QWebSocket* socket, const QString& text)
{
    if (!m_active) return;
    if (socket) {
        // Only the current socket's first failure counts.
        if (socket != m_socket || m_socketFailed) return;
        m_socketFailed = true;
    }
    // The state stays "connecting" alongside the error text, since another attempt is always
    // scheduled next.
    setConnection(true, text);
    scheduleReconnect();
}

void ComputerStreamSocket::scheduleReconnect()
{
    // take() also advances the backoff: five failures in a row without a shown image wait 1000,
    // 2000, 4000, 8000 and 8000 ms.
    const qint64 wait = m_backoff.take();
    cancelReconnect();
    CancellationToken token;
    // Stored before the task starts, so that the reset inside the task cannot be overwritten by
    // this assignment.
    m_reconnect = token;
    OwnedTask::start(
        this, QStringLiteral("computer stream reconnect"),
        [this, wait](CancellationToken t) -> QCoro::Task<void> {
            QCoro::Task<void> sleeping = m_clock->sleepFor(wait, t);
            co_await std::move(sleeping);
            t.throwIfCancelled();
            // Cleared before open(), which can fail at once on an unusable address and store the
            // token of the next wait; a reset afterwards would lose that token.
            m_reconnect.reset();
            if (m_active) open();
        },
        token);
}

void ComputerStreamSocket::onBinary(QWebSocket* socket, const QByteArray& message)
{
    if (!m_active || socket != m_socket || m_socketFailed) return;
    // A frame needs the tag and at least one image byte. The bytes 01 FF D8 pass on FF D8, while a
    // lone 01 is only counted as ignored.
    if (message.size() < 2 || quint8(message.at(0)) != imageFrameTag) {
        ++m_framesIgnored;
        return;
    }
    Q_EMIT frameReceived(message.mid(1));
}

void ComputerStreamSocket::onText(QWebSocket* socket, const QString& message)
{
    if (!m_active || socket != m_socket || m_socketFailed) return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return;
    const QJsonObject notice = doc.object();
    const QJsonValue type = notice.value(QStringLiteral("type"));
    if (!type.isString()) return;
    if (type.toString() == QLatin1String("page")) {
        const auto url = computerNoticeText(notice, "url");
        const auto title = computerNoticeText(notice, "title");
        const auto controller = computerNoticeText(notice, "controller");
        // The three values are replaced together, so a page notice without "title" clears the
        // earlier title.
        if (url == m_pageUrl && title == m_pageTitle && controller == m_controller) return;
        m_pageUrl = url;
        m_pageTitle = title;
        m_controller = controller;
        Q_EMIT pageChanged();
    } else if (type.toString() == QLatin1String("focus")) {
        ComputerTypingFocusEvent focus;
        // Only a JSON true makes the focus editable; the string "true" or the number 1 does not.
        // "kind" is read only in that case.
        if (notice.value(QStringLiteral("editable")).toBool(false) && notice.value(QStringLiteral("editable")).isBool()) {
            focus.editable = true;
            focus.kind = computerNoticeText(notice, "kind");
        }
        // m_focusEvent is empty until the first focus notice, so that notice is always emitted,
        // even if it says nothing is editable.
        if (m_focusEvent == focus) return;
        m_focusEvent = focus;
        Q_EMIT focusChanged();
    }
}

void ComputerStreamSocket::sendInput(const QString& action, QJsonObject payload)
{
    // insert() replaces existing keys, so "action", "type" and "slot" in the caller's payload are
    // overridden.
    payload.insert(QStringLiteral("action"), action);
    payload.insert(QStringLiteral("type"), action);
    payload.insert(QStringLiteral("slot"), m_slot);
    const QString text = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    QWebSocket* socket = m_socket;
    // Without a socket the input is dropped and no inputFailed follows; the signal needs a socket
    // that is not connected, has failed or took too few bytes.
    if (!socket) return;
    const bool open = socket->state() == QAbstractSocket::ConnectedState && !m_socketFailed;
    const qint64 sent = open ? socket->sendTextMessage(text) : 0;
    // sendTextMessage counts UTF-8 bytes, so the comparison uses the encoded size: "é" is one
    // QChar but two bytes.
    if (open && sent == text.toUtf8().size()) return;
    // The socket's own error only: never the input itself.
    const QString failure = computerSocketFailureText(socket);
    // The signal is queued, so it arrives after sendInput has returned and a receiver cannot
    // re-enter the caller.
    QPointer<ComputerStreamSocket> self(this);
    QMetaObject::invokeMethod(
        this, [self, failure] { if (self) Q_EMIT self->inputFailed(failure); }, Qt::QueuedConnection);
}

} // namespace tolvane
