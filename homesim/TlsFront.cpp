#include "homesim/TlsFront.h"

#include <QtCore/QFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>

namespace tolvane::homesim {

TlsFront::TlsFront(QSslConfiguration configuration, quint16 backendPort, QObject* parent)
    : QObject(parent), m_server(std::make_unique<QSslServer>()), m_backendPort(backendPort)
{
    m_server->setSslConfiguration(configuration);
    connect(m_server.get(), &QSslServer::pendingConnectionAvailable, this, &TlsFront::relay);
    connect(m_server.get(), &QSslServer::errorOccurred, this, [this](QSslSocket*, QAbstractSocket::SocketError) { ++m_failedHandshakes; });
    connect(m_server.get(), &QSslServer::sslErrors, this, [this](QSslSocket*, const QList<QSslError>&) { ++m_failedHandshakes; });
}

TlsFront::~TlsFront() = default;

std::optional<QSslConfiguration> TlsFront::configuration(const QString& certFile, const QString& keyFile, QString* error)
{
    QFile certIn(certFile);
    QFile keyIn(keyFile);
    if (!certIn.open(QIODevice::ReadOnly) || !keyIn.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read the certificate or the key");
        return std::nullopt;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certIn.readAll(), QSsl::Pem);
    const QSslKey key(keyIn.readAll(), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull()) {
        if (error) *error = QStringLiteral("not a PEM certificate and RSA key");
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // The client is not asked for a certificate; checking is left to the client, which judges this
    // server's.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

bool TlsFront::listen(const QHostAddress& address, quint16 port)
{
    if (!address.isLoopback()) return false;
    return m_server->listen(address, port);
}

quint16 TlsFront::port() const
{
    return m_server->serverPort();
}

void TlsFront::relay()
{
    while (QTcpSocket* next = m_server->nextPendingConnection()) {
        auto* front = qobject_cast<QSslSocket*>(next);
        if (!front) {
            next->deleteLater();
            continue;
        }
        // The front socket owns its backend socket, so the deleteLater below frees both ends of
        // the pair.
        auto* back = new QTcpSocket(front);
        connect(front, &QIODevice::readyRead, back, [front, back] { back->write(front->readAll()); });
        connect(back, &QIODevice::readyRead, front, [front, back] { front->write(back->readAll()); });
        connect(back, &QAbstractSocket::disconnected, front, [front] { front->disconnectFromHost(); });
        connect(front, &QAbstractSocket::disconnected, front, [front, back] {
            back->disconnectFromHost();
            front->deleteLater();
        });
        back->connectToHost(QHostAddress(QHostAddress::LocalHost), m_backendPort);
        // Bytes that arrived before readyRead was connected may raise no further signal, so they
        // are passed on here. This has to follow connectToHost, which opens the socket for
        // writing; the bytes wait in its buffer until the connection stands.
        if (front->bytesAvailable() > 0) back->write(front->readAll());
    }
}

} // namespace tolvane::homesim
