#pragma once
// Loopback stand-ins for what the desktop terminals talk to besides the home
// server, plus the home-server routes of the terminal attachment bar:
//
//   SessionListenerSim: the session listener of this computer. GET "/live"
//     lists the tmux sessions of known CLIs with titles; GET "/trigger"
//     ("action" new or resume, "cli", "id") makes the session "cli-id" in
//     the tmux server this process sees (TMUX_TMPDIR), running a harmless
//     program. Both need "Authorization: Bearer <token>".
//   TtydPeerSim: one machine's ttyd terminal server. GET "/token" with
//     "Authorization: Basic <credentials>" answers {"token": …}; the
//     WebSocket "/ws?arg=<cli>&arg=<id>" on subprotocol "tty" takes the
//     handshake, paints a canned coloured screen and echoes input back as
//     output. Never a shell.
//   installRemoteTerminalsDemo: "/api/home/chat/attachment-input" and
//     "/api/home/cli-sign-in/signed-out" on the home server.

#include "homesim/HomeServer.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace tolvane::homesim {

class SessionListenerSim : public QObject {
    Q_OBJECT
public:
    explicit SessionListenerSim(QString token, QObject* parent = nullptr);
    ~SessionListenerSim() override;
    bool listen(quint16 port = 0);
    quint16 port() const;
    HomeServer& server() { return *m_server; }
    void setToken(const QString& token) { m_token = token; }
    /// The title "/live" gives a session (default "<cli> session <first 8 of id>").
    void setTitle(const QString& name, const QString& title) { m_titles.insert(name, title); }
    /// The program a triggered session runs (default "cat").
    void setProgram(const QString& program) { m_program = program; }
    /// When false, "/trigger" answers 200 but makes nothing.
    void setCreatesSessions(bool creates) { m_creates = creates; }
    /// The CLI keys "/live" lists.
    void setKnownCLIs(QStringList clis) { m_clis = std::move(clis); }

private:
    SimResponse live(const SimRequest& request);
    SimResponse trigger(const SimRequest& request);
    bool authorised(const SimRequest& request) const;

    std::unique_ptr<HomeServer> m_server;
    QString m_token;
    QHash<QString, QString> m_titles;
    QString m_program = QStringLiteral("cat");
    bool m_creates = true;
    QStringList m_clis{QStringLiteral("claude"), QStringLiteral("codex"), QStringLiteral("gemini"),
                       QStringLiteral("opencode"), QStringLiteral("terminal"), QStringLiteral("tolvane")};
};

class TtydPeerSim : public QObject {
    Q_OBJECT
public:
    /// `basic` is what follows "Basic " in the Authorization header.
    TtydPeerSim(QString basic, QString token, QObject* parent = nullptr);
    ~TtydPeerSim() override;
    bool listen(quint16 port = 0);
    quint16 port() const;
    HomeServer& server() { return *m_server; }

    /// The opening screen sent after a good handshake.
    static QByteArray cannedScreen(const QString& cli, const QString& id);

    struct Peer {
        QWebSocket* socket = nullptr;
        QStringList args;
        QStringList textMessages;
        QList<QByteArray> binaryMessages;
        bool handshook = false;
    };
    /// Every socket accepted so far, oldest first.
    const QList<std::shared_ptr<Peer>>& peers() const { return m_peers; }
    /// Sends output to every open, handshaken socket as one frame.
    void sendOutput(const QByteArray& bytes);
    /// Closes every open socket.
    void dropAll();

Q_SIGNALS:
    void frameReceived();

private:
    std::unique_ptr<HomeServer> m_server;
    QString m_basic;
    QString m_token;
    QList<std::shared_ptr<Peer>> m_peers;
};

/// `guard` wraps a handler so that it asks for a signed-in session.
void installRemoteTerminalsDemo(HomeServer& server,
                                const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
