#pragma once
// The socket half of one Computer slot's live screen: opens the WebSocket
// "/api/home/computer/stream?slot=N" on the server's own host and port
// ("wss" for an https server; plain "ws" only to a loopback host, so the
// session cookie never travels in clear), authorised by the API client's
// provider; hands each binary frame's image bytes up (`frameReceived`; a
// frame is 0x01 followed by one image), keeps the page and focus notices,
// and sends the owner's input as JSON text frames {..., "action", "type",
// "slot"}. Incoming messages are bounded to 16 MiB: a larger one ends the
// socket. A failed socket is kept (input sent to it fails and is reported)
// and another one opens after 1, 2, 4, then 8 s on the injected clock
// (`ComputerStreamBackoff`); only a shown image (`imageShown`) or `retry()`
// starts the waits again at 1 s. Input texts never reach a log line; a
// failed send reports the socket's error only. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/computer/ComputerStatus.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/computer/ComputerStreamBackoff.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWebSockets/QWebSocket>

#include <memory>
#include <optional>

namespace tolvane {

class Clock;
struct URLRequest;

class ComputerStreamSocket : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxMessageBytes = 16 * 1024 * 1024;
    static constexpr qint64 openTimeoutMs = 60'000;
    static constexpr quint8 imageFrameTag = 0x01;

    ComputerStreamSocket(int slot, Clock* clock = nullptr, QObject* parent = nullptr);
    ~ComputerStreamSocket() override;

    /// The socket's address for `base` (see above); none when it cannot be
    /// formed or would send the cookie in clear to another host.
    static std::optional<QUrl> socketURL(const QUrl& base, int slot);
    /// "Invalid stream URL".
    static QString invalidURLText();

    int slot() const { return m_slot; }
    /// Stores the server and opens a socket (replacing a current one).
    void connectTo(QUrl baseURL, std::shared_ptr<const AuthProvider> auth);
    /// Stops: no socket, no pending opening; the page and focus stay.
    void disconnectStream();
    /// While active: opens at once with the waits reset.
    void retry();
    /// Tells the stream that an image of its frames was shown (ignored once
    /// the current socket has failed: the image came before the failure).
    void imageShown();
    /// Sends one input: `payload` with "action" and "type" set to `action` and "slot".
    void sendInput(const QString& action, QJsonObject payload);

    bool isActive() const { return m_active; }
    bool isConnecting() const { return m_connecting; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    const std::optional<QString>& pageUrl() const { return m_pageUrl; }
    const std::optional<QString>& pageTitle() const { return m_pageTitle; }
    const std::optional<QString>& controller() const { return m_controller; }
    const std::optional<ComputerTypingFocusEvent>& focusEvent() const { return m_focusEvent; }
    /// The wait the next failure takes.
    qint64 nextBackoffMs() const { return m_backoff.currentMs(); }
    bool hasPendingReconnect() const { return m_reconnect.has_value(); }
    /// Sockets made since the stream was created.
    int socketsOpened() const { return m_socketsOpened; }
    /// Sockets of this stream that exist right now (the current one, or none).
    bool hasSocket() const { return m_socket != nullptr; }
    /// Binary frames ignored (no image bytes, another first byte).
    int framesIgnored() const { return m_framesIgnored; }

Q_SIGNALS:
    /// The image bytes of one frame (without its tag), in arrival order.
    void frameReceived(const QByteArray& imageBytes);
    /// `isConnecting` or `errorText` changed.
    void connectionChanged();
    void pageChanged();
    void focusChanged();
    void inputFailed(const QString& errorText);

private:
    void open();
    void makeSocket(const URLRequest& request);
    void closeSocket();
    void fail(QWebSocket* socket, const QString& text);
    void scheduleReconnect();
    void cancelReconnect();
    void onBinary(QWebSocket* socket, const QByteArray& message);
    void onText(QWebSocket* socket, const QString& message);
    void setConnection(bool connecting, std::optional<QString> error);

    const int m_slot;
    Clock* m_clock;
    QUrl m_baseURL;
    std::shared_ptr<const AuthProvider> m_auth;
    bool m_active = false;
    bool m_connecting = true;
    std::optional<QString> m_errorText;
    std::optional<QString> m_pageUrl;
    std::optional<QString> m_pageTitle;
    std::optional<QString> m_controller;
    std::optional<ComputerTypingFocusEvent> m_focusEvent;
    ComputerStreamBackoff m_backoff;
    QPointer<QWebSocket> m_socket;
    bool m_socketFailed = false;
    quint64 m_generation = 0;
    std::optional<CancellationToken> m_opening;
    std::optional<CancellationToken> m_reconnect;
    int m_socketsOpened = 0;
    int m_framesIgnored = 0;
};

} // namespace tolvane
