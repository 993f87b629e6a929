/*
 * Makes one process the listener on a local socket and lets later ones pass it a link. `listen`
 * tells a running app from a leftover socket by trying to connect; `forward` is the other end and
 * works without `listen`. The wire format is one UTF-8 line per connection, and `accepts` is
 * applied on both ends, because another program of the same user could write to the socket too.
 */
#include "TolvaneKit/platform/linux/LocalSocketSingleInstance.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace tolvane {

namespace {

constexpr int kSingleInstanceWaitMs = 2000;

} // namespace

LocalSocketSingleInstance::LocalSocketSingleInstance(QString path, QObject* parent)
    : SingleInstance(parent), m_path(std::move(path))
{
}

LocalSocketSingleInstance::~LocalSocketSingleInstance()
{
    if (m_server) m_server->close();
}

QString LocalSocketSingleInstance::defaultPath(bool demo)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(demo ? QStringLiteral("tolvane-desktop-demo.sock") : QStringLiteral("tolvane-desktop.sock"));
}

bool LocalSocketSingleInstance::listen()
{
    // Calling again while already listening is harmless and keeps the same server.
    if (m_server) return true;
    auto* server = new QLocalServer(this);
    // The option applies when the socket is created, so it has to be set before `listen`.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        // Someone answers: another app runs. Nobody answers: a socket left behind.
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(kSingleInstanceWaitMs)) {
            probe.disconnectFromServer();
            delete server;
            return false;
        }
        // Done only after the probe got no answer; removing the file earlier would cut a running
        // app off from later links.
        QLocalServer::removeServer(m_path);
        if (!server->listen(m_path)) {
            Log::failure(QStringLiteral("The app's link socket could not be opened: ") + server->errorString());
            delete server;
            return false;
        }
    }
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &LocalSocketSingleInstance::accept);
    return true;
}

void LocalSocketSingleInstance::accept()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<LocalSocketSingleInstance> self(this);
        connect(socket, &QLocalSocket::readyRead, this, [self, socket] {
            if (!self) return;
            // Waits for a whole line, but not for ever: once more than 8192 bytes are buffered
            // without a newline, reading goes on and the link is refused.
            if (!socket->canReadLine() && socket->bytesAvailable() <= kMaxLinkBytes) return; // the rest is coming
            // Room for the longest link, its newline and one byte more. A line of 9000 bytes is
            // cut to 8194, still over the limit, so `accepts` refuses it instead of opening a
            // shortened link.
            const QByteArray line = socket->readLine(kMaxLinkBytes + 2).trimmed();
            socket->disconnectFromServer();
            const QString text = QString::fromUtf8(line);
            if (!accepts(text)) {
                Log::failure(QStringLiteral("A link handed to the app was dropped: only tolvane: links are opened"));
                return;
            }
            Q_EMIT self->received(text);
        });
    }
}

bool LocalSocketSingleInstance::forward(const QString& link)
{
    if (!accepts(link)) {
        Log::failure(QStringLiteral("A link to open was dropped: only tolvane: links are opened"));
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kSingleInstanceWaitMs)) return false;
    // `accepts` has ruled out newlines in the link, so this one marks its end.
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kSingleInstanceWaitMs)) return false;
    // The receiver disconnects once it has read the line. The wait's outcome is ignored, as the
    // bytes are already written; the three waits together can block for about 6 seconds.
    socket.waitForDisconnected(kSingleInstanceWaitMs);
    return true;
}

} // namespace tolvane
