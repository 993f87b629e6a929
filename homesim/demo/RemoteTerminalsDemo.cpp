/*
 * Plays the two services a desktop terminal connects to, each on its own loopback server, and adds
 * two routes to the home server. The listener runs the real tmux: a trigger makes a session called
 * after its CLI and id, and the live list splits such names up again. The ttyd peer starts no
 * program. Its client fetches a token with Basic credentials, opens the WebSocket with the same
 * credentials and sends the token as its first text message; after that, input is echoed. Each
 * socket and its messages are recorded for the owner to inspect.
 */
#include "homesim/demo/RemoteTerminalsDemo.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtWebSockets/QWebSocket>

namespace tolvane::homesim {

namespace {

// A status of -1 stands for a tmux that is not installed, didn't finish in time or crashed, so
// callers need only compare with 0.
struct RemoteTerminalsTmuxRun {
    int status = -1;
    QByteArray out;
};

/// tmux of this process's environment (TMUX and TMUX_PANE dropped, so a
/// private TMUX_TMPDIR server is the one reached).
RemoteTerminalsTmuxRun remoteTerminalsTmux(const QStringList& arguments)
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("tmux"));
    if (program.isEmpty()) return {};
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TMUX"));
    environment.remove(QStringLiteral("TMUX_PANE"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Blocks the calling thread for up to 10 seconds. This also fails when the program could not
    // be started.
    if (!process.waitForFinished(10000)) {
        process.kill();
        // Gives the killed process a moment to end before the QProcess is destroyed.
        process.waitForFinished(1000);
        return {};
    }
    // An exit code means something only after a normal exit, so a crash is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

// Limits session ids to 1 to 80 letters, digits, dots, underscores and hyphens, so an empty id or
// one with a space or slash is refused. The expression is built once and shared.
const QRegularExpression& remoteTerminalsKeyRule()
{
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9._-]{1,80}$"));
    return rule;
}

} // namespace

// ---- Session listener --------------------------------------------------------------

SessionListenerSim::SessionListenerSim(QString token, QObject* parent)
    : QObject(parent), m_server(std::make_unique<HomeServer>()), m_token(std::move(token))
{
    // The server does no checking for these two routes; each handler calls authorised itself, and
    // a new route has to do the same.
    m_server->route("GET", QStringLiteral("/live"), [this](const SimRequest& r) { return live(r); });
    m_server->route("GET", QStringLiteral("/trigger"), [this](const SimRequest& r) { return trigger(r); });
}

SessionListenerSim::~SessionListenerSim() = default;

bool SessionListenerSim::listen(quint16 port)
{
    // Bound to the loopback address, so other machines can't connect.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 SessionListenerSim::port() const
{
    return m_server->port();
}

bool SessionListenerSim::authorised(const SimRequest& request) const
{
    // With an empty token every request is refused; otherwise a bare "Bearer " would be enough to
    // get in.
    return !m_token.isEmpty() && request.header("authorization") == "Bearer " + m_token.toUtf8();
}

SimResponse SessionListenerSim::live(const SimRequest& request)
{
    if (!authorised(request)) return SimResponse::text("unauthorised\n", 401);
    // The tabs in the format are what the loop below splits on: name, creation time, number of
    // attached clients.
    const RemoteTerminalsTmuxRun listed = remoteTerminalsTmux(
        {QStringLiteral("list-sessions"), QStringLiteral("-F"), QStringLiteral("#{session_name}\t#{session_created}\t#{session_attached}")});
    QJsonArray sessions;
    // No server running: an empty list.
    if (listed.status == 0) {
        for (const QString& line : QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // A line that doesn't split into exactly three fields is skipped, which keeps the
            // indexing below in range.
            if (fields.size() != 3) continue;
            const QString name = fields[0];
            // The first hyphen divides the name, so "codex-ab-12" is CLI "codex" with id "ab-12".
            // A known CLI key that itself held a hyphen would therefore never match.
            const qsizetype dash = name.indexOf(QLatin1Char('-'));
            // Covers both a name with no hyphen (-1) and one that starts with it (0), such as
            // sessions made by hand.
            if (dash <= 0) continue;
            const QString cli = name.left(dash);
            const QString id = name.mid(dash + 1);
            if (!m_clis.contains(cli)) continue;
            // Titles are looked up by the full session name, not by the id alone.
            const QString title = m_titles.value(name, cli + QStringLiteral(" session ") + id.left(8));
            sessions.append(QJsonObject{{QStringLiteral("name"), name},
                                        {QStringLiteral("cli"), cli},
                                        {QStringLiteral("id"), id},
                                        {QStringLiteral("created"), fields[1].toLongLong()},
                                        {QStringLiteral("attached"), fields[2].toInt() > 0},
                                        {QStringLiteral("title"), title}});
        }
    }
    return SimResponse::json(QJsonObject{{QStringLiteral("sessions"), sessions}});
}

// Checks the request field by field, then makes the session unless it is there already. "new" and
// "resume" take the same path, so repeating a trigger leaves the running session alone.
SimResponse SessionListenerSim::trigger(const SimRequest& request)
{
    if (!authorised(request)) return SimResponse::text("unauthorised\n", 401);
    const QString action = request.queryValue(QStringLiteral("action"));
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString id = request.queryValue(QStringLiteral("id"));
    if (action != QStringLiteral("new") && action != QStringLiteral("resume"))
        return SimResponse::text("unknown action\n", 400);
    if (!m_clis.contains(cli)) return SimResponse::text("unknown cli\n", 400);
    if (!remoteTerminalsKeyRule().match(id).hasMatch()) return SimResponse::text("bad session id\n", 400);
    // The fields have been checked by now, so bad requests are refused in this mode too. The
    // answer carries no "name", as no session was made.
    if (!m_creates) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    const QString name = cli + QLatin1Char('-') + id;
    // The leading "=" asks tmux for an exact name. Without it tmux also accepts a prefix, and
    // "codex-1" would be found when only "codex-12" exists.
    if (remoteTerminalsTmux({QStringLiteral("has-session"), QStringLiteral("-t"), QLatin1Char('=') + name}).status != 0) {
        // Started detached, because this process has no terminal to attach; the size is given for
        // the same reason. If tmux is missing, both calls return -1 and the request ends in the
        // 500 below.
        const RemoteTerminalsTmuxRun made =
            remoteTerminalsTmux({QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-s"), name,
                                 QStringLiteral("-x"), QStringLiteral("120"), QStringLiteral("-y"), QStringLiteral("32"), m_program});
        if (made.status != 0) return SimResponse::text("tmux could not start the session\n", 500);
    }
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("name"), name}});
}

// ---- ttyd peer ---------------------------------------------------------------------

TtydPeerSim::TtydPeerSim(QString basic, QString token, QObject* parent)
    : QObject(parent), m_server(std::make_unique<HomeServer>()), m_basic(std::move(basic)), m_token(std::move(token))
{
    m_server->setWebSocketSubprotocol(QStringLiteral("tty"));
    m_server->route("GET", QStringLiteral("/token"), [this](const SimRequest& request) {
        // Compares the whole header, scheme included, with the credentials given to the
        // constructor.
        if (request.header("authorization") != "Basic " + m_basic.toUtf8()) return SimResponse::text("unauthorised\n", 401);
        return SimResponse::json(QJsonObject{{QStringLiteral("token"), m_token}});
    });
    m_server->webSocketRoute(QStringLiteral("/ws"), [this](QWebSocket* socket, const SimRequest& upgrade) {
        auto peer = std::make_shared<Peer>();
        peer->socket = socket;
        // Both values come under the one key "arg", so their order tells them apart: CLI first, id
        // second.
        peer->args = upgrade.query.allQueryItemValues(QStringLiteral("arg"), QUrl::FullyDecoded);
        // Recorded before the check, so refused sockets appear in peers() as well.
        m_peers.append(peer);
        if (upgrade.header("authorization") != "Basic " + m_basic.toUtf8() || peer->args.size() != 2) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("refused"));
            return;
        }
        // m_peers owns the record; the handlers hold it weakly and do nothing once it is gone.
        std::weak_ptr<Peer> weak = peer;
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, weak](const QString& text) {
            auto p = weak.lock();
            if (!p) return;
            // Kept before the token is checked, so a failed handshake can be inspected too.
            p->textMessages.append(text);
            // Only text sent before a good handshake is read as one; later text messages are just
            // recorded.
            if (!p->handshook) {
                const QJsonObject hello = QJsonDocument::fromJson(text.toUtf8()).object();
                if (hello.value(QStringLiteral("AuthToken")).toString() != m_token) {
                    p->socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("bad token"));
                    return;
                }
                p->handshook = true;
                // The first byte of a frame gives its kind: "1" sets the window title, as in
                // "1codex · 42", and "0" is terminal output.
                p->socket->sendBinaryMessage(QByteArray("1") + p->args.value(0).toUtf8() + " · " + p->args.value(1).toUtf8());
                p->socket->sendBinaryMessage(QByteArray("0") + cannedScreen(p->args.value(0), p->args.value(1)));
            }
            Q_EMIT frameReceived();
        });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this, weak](const QByteArray& frame) {
            auto p = weak.lock();
            if (!p) return;
            p->binaryMessages.append(frame);
            // Input comes back as output: an echo, never a shell.
            if (p->handshook && frame.startsWith('0')) {
                QByteArray echoed = frame.mid(1);
                // Enter arrives as a lone carriage return, which would leave the cursor on the
                // same row. "0ls" plus a return goes back with a line feed added.
                echoed.replace("\r", "\r\n");
                p->socket->sendBinaryMessage(QByteArray("0") + echoed);
            }
            Q_EMIT frameReceived();
        });
    });
}

TtydPeerSim::~TtydPeerSim() = default;

bool TtydPeerSim::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 TtydPeerSim::port() const
{
    return m_server->port();
}

// Builds the screen from escape sequences that exercise colours, bold, dim, underline, reverse
// video and a link. Styled pieces end with a reset so that a style doesn't run into the text after
// it.
QByteArray TtydPeerSim::cannedScreen(const QString& cli, const QString& id)
{
    // Clears the screen and moves the cursor to the top left, so the rest starts from a known
    // place.
    QByteArray screen = "\x1b[2J\x1b[H";
    screen += "\x1b[1;36m" + cli.toUtf8() + "\x1b[0m on \x1b[1;35mthe demo fleet\x1b[0m  session \x1b[33m" + id.toUtf8() +
              "\x1b[0m\r\n\r\n";
    screen += "\x1b[32m✔\x1b[0m Loaded the workspace\r\n";
    screen += "\x1b[32m✔\x1b[0m Read \x1b[4mREADME.md\x1b[0m and \x1b[4mdocs/architecture.md\x1b[0m\r\n";
    screen += "\x1b[34m●\x1b[0m Planning: \x1b[2mstream the terminal straight from the machine\x1b[0m\r\n";
    screen += "\x1b[31m✘\x1b[0m One test failed: \x1b[1mRemoteTerminal.ReconnectsAfterDrop\x1b[0m\r\n";
    // A link the program marks (OSC 8): its address shows on hover, Ctrl+click opens it.
    screen += "\x1b[36mℹ\x1b[0m See the \x1b]8;;https://example.com/docs/terminal\x1b\\terminal guide\x1b]8;;\x1b\\"
              " (Ctrl+click)\r\n\r\n";
    // Ends after the prompt with no line break, so echoed input appears right behind it.
    screen += "\x1b[7m demo \x1b[0m This terminal echoes what you type.\r\n\r\n\x1b[1;32m›\x1b[0m ";
    return screen;
}

void TtydPeerSim::sendOutput(const QByteArray& bytes)
{
    // Peers that haven't passed the handshake are left out, as a client expects no output before
    // it.
    for (const auto& peer : m_peers)
        if (peer->handshook && peer->socket && peer->socket->isValid()) peer->socket->sendBinaryMessage(QByteArray("0") + bytes);
}

// Closes sockets whether or not they have shaken hands. The records stay in peers(), so messages
// received earlier can still be read.
void TtydPeerSim::dropAll()
{
    for (const auto& peer : m_peers)
        if (peer->socket && peer->socket->isValid()) peer->socket->close();
}

// ---- Home-server routes of the attachment bar ---------------------------------------

void installRemoteTerminalsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    server.route("POST", QStringLiteral("/api/home/chat/attachment-input"), guard([](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QJsonValue ids = body.value(QStringLiteral("attachmentIds"));
        const QString machine = body.value(QStringLiteral("machine")).toString();
        const QString cli = body.value(QStringLiteral("cli")).toString();
        const QString id = body.value(QStringLiteral("id")).toString();
        // An empty attachmentIds array passes and gives an empty "text"; a missing one is refused.
        if (!ids.isArray() || machine.isEmpty() || cli.isEmpty() || id.isEmpty())
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                 {QStringLiteral("error"), QStringLiteral("machine, cli, id and attachmentIds are required")}},
                                     400);
        // No file is written here; the route only composes the text. Each id is cut to eight
        // characters, so "abcdef1234" is named as ".cli-attachments/abcdef12", and several
        // sentences are joined with spaces.
        QStringList parts;
        for (const QJsonValue& v : ids.toArray())
            parts.append(QStringLiteral("Attachment staged on Server: '.cli-attachments/") + v.toString().left(8) +
                         QStringLiteral("'."));
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("machine"), machine},
                                             {QStringLiteral("cli"), cli},
                                             {QStringLiteral("id"), id},
                                             {QStringLiteral("text"), parts.join(QLatin1Char(' '))}});
    }));
    // The answer is fixed, so it stays the same whatever the other routes have been asked to do.
    server.route("GET", QStringLiteral("/api/home/cli-sign-in/signed-out"), guard([](const SimRequest&) {
        // The demo's gemini on the server is signed out; everything else is signed in.
        return SimResponse::json(QJsonObject{
            {QStringLiteral("signedOut"),
             QJsonArray{QJsonObject{{QStringLiteral("machine"), QStringLiteral("server")},
                                    {QStringLiteral("cli"), QStringLiteral("gemini")},
                                    {QStringLiteral("label"), QStringLiteral("Gemini CLI")}}}}});
    }));
}

} // namespace tolvane::homesim
