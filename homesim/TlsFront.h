#pragma once
// An optional TLS listener in front of the stand-in home server: each
// connection is decrypted here and passed, byte for byte, to the plain
// listener on the loopback address, so every route answers on both.
// `tolvane-homesim --tls-port N --tls-cert F --tls-key K` serves one; the
// tests make their certificate with openssl when they run. Loopback only.

#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslConfiguration>

#include <memory>
#include <optional>

class QSslServer;

namespace tolvane::homesim {

class TlsFront : public QObject {
    Q_OBJECT
public:
    /// Passes connections on to 127.0.0.1:`backendPort`.
    TlsFront(QSslConfiguration configuration, quint16 backendPort, QObject* parent = nullptr);
    ~TlsFront() override;

    /// The server's certificate and key (PEM files); none with `error` set
    /// when either cannot be read.
    static std::optional<QSslConfiguration> configuration(const QString& certFile, const QString& keyFile, QString* error);

    /// Loopback addresses only. Port 0 picks a free port.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    /// Connections whose handshake failed (a client that refused the certificate).
    int failedHandshakes() const { return m_failedHandshakes; }

private:
    void relay();

    std::unique_ptr<QSslServer> m_server;
    quint16 m_backendPort;
    int m_failedHandshakes = 0;
};

} // namespace tolvane::homesim
