/*
 * Fakes the server side of connection diagnostics with canned data and one small state object that
 * the handlers share. HTTP handlers go through the caller's guard before they are registered,
 * while the terminal sockets ask the same guard through a probe handler. A terminal client first
 * fetches the token, then opens the socket and sends that token as its first text message, and
 * gets a title and one screen back. The connection report is rebuilt for each request from the
 * time of the last test, which a POST moves forward.
 */
#include "homesim/demo/DiagnosticsDemo.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUuid>
#include <QtWebSockets/QWebSocket>

#include <memory>

namespace tolvane::homesim {

namespace {

/// Machines whose terminals the demo serves (the home server has its own path).
const QStringList& diagnosticsDemoMachines()
{
    // Each name here yields one token route and one socket route in the install function. The
    // report also lists "build-box", which has no terminal because its listener is shown as
    // unreachable.
    static const QStringList machines{QStringLiteral("workstation"), QStringLiteral("studio-mac")};
    return machines;
}

// One instance is created per install and held by shared pointer in the handlers, so it lives as
// long as they do and a repeated install starts afresh.
struct DiagnosticsDemoState {
    // Counts accepted trace uploads only, and supplies the number in the batch id.
    qint64 batches = 0;
    // One random token serves all the terminal paths and stays the same until the next install, so
    // a client may reuse it for several sockets.
    QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The fixed start value makes the report the same on each run until a POST replaces it with
    // the current time.
    QString testedAt = QStringLiteral("2026-12-19T08:00:00.000Z");
};

// Builds one listener attempt. A status of 0 stands for "no HTTP answer came" and an empty error
// for "none", and in both cases the member is left out rather than sent as 0 or "".
QJsonObject diagnosticsDemoAttempt(const QString& at, const QString& path, bool ok, qint64 ms, int status,
                                   const QString& error)
{
    QJsonObject attempt{{QStringLiteral("at"), at},     {QStringLiteral("method"), QStringLiteral("GET")},
                        {QStringLiteral("path"), path}, {QStringLiteral("ok"), ok},
                        {QStringLiteral("ms"), ms}};
    if (status > 0) attempt.insert(QStringLiteral("status"), status);
    if (!error.isEmpty()) attempt.insert(QStringLiteral("error"), error);
    return attempt;
}

// Builds the whole report for one test time. The three machines cover a healthy one, one with an
// old catalog and one that can't be reached, so a client can show each state from a single answer.
QJsonObject diagnosticsDemoReport(const QString& at)
{
    const QJsonObject reachable = diagnosticsDemoAttempt(at, QStringLiteral("/live"), true, 38, 200, {});
    // Status 0 drops the "status" member, so this attempt carries only its error text and the 5000
    // ms it took.
    const QJsonObject refused =
        diagnosticsDemoAttempt(at, QStringLiteral("/live"), false, 5000, 0, QStringLiteral("connect ETIMEDOUT 100.64.0.12:7681"));
    QJsonArray machines;
    machines.append(QJsonObject{
        {QStringLiteral("machine"), QStringLiteral("workstation")},
        {QStringLiteral("label"), QStringLiteral("Workstation")},
        {QStringLiteral("listener"), QJsonObject{{QStringLiteral("lastAttempt"), reachable},
                                                 {QStringLiteral("recentAttempts"), QJsonArray{reachable}},
                                                 {QStringLiteral("state"), QStringLiteral("reachable")}}},
        {QStringLiteral("catalog"), QJsonObject{{QStringLiteral("observedAt"), at},
                                                {QStringLiteral("ageMs"), 4000},
                                                {QStringLiteral("stale"), false},
                                                {QStringLiteral("reconciling"), QJsonArray{}},
                                                {QStringLiteral("liveCount"), 4},
                                                {QStringLiteral("resumableCount"), 6}}}});
    // The listener is fresh but the catalog is not. Its age fits the initial test time: 06:12 to
    // 08:00 is 108 minutes, or 6,480,000 ms. Both values are constants, so they don't follow a
    // later POST; change them together.
    machines.append(QJsonObject{
        {QStringLiteral("machine"), QStringLiteral("studio-mac")},
        {QStringLiteral("label"), QStringLiteral("Studio Mac mini")},
        {QStringLiteral("listener"), QJsonObject{{QStringLiteral("lastAttempt"), reachable},
                                                 {QStringLiteral("recentAttempts"), QJsonArray{reachable}},
                                                 {QStringLiteral("state"), QStringLiteral("reachable")}}},
        {QStringLiteral("catalog"), QJsonObject{{QStringLiteral("observedAt"), QStringLiteral("2026-12-19T06:12:00.000Z")},
                                                {QStringLiteral("ageMs"), 6'480'000},
                                                {QStringLiteral("stale"), true},
                                                {QStringLiteral("reconciling"), QJsonArray{QStringLiteral("claude")}},
                                                {QStringLiteral("liveCount"), 3},
                                                {QStringLiteral("resumableCount"), 2}}}});
    // An unreachable machine has no "catalog" member at all, which a reader of the report has to
    // accept.
    machines.append(QJsonObject{
        {QStringLiteral("machine"), QStringLiteral("build-box")},
        {QStringLiteral("label"), QStringLiteral("Build box")},
        {QStringLiteral("listener"), QJsonObject{{QStringLiteral("lastAttempt"), refused},
                                                 {QStringLiteral("recentAttempts"), QJsonArray{refused}},
                                                 {QStringLiteral("state"), QStringLiteral("unreachable")}}}});
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("generatedAt"), at}, {QStringLiteral("machines"), machines}};
}

/// A ttyd peer that checks the token of its handshake, answers with a title
/// and one first frame, and then stays quiet; input is read and dropped.
void serveDiagnosticsDemoTerminal(QWebSocket* socket, const QString& token)
{
    // Lives on the heap because the message handler outlives this function; the handler's copy of
    // the pointer keeps the flag alive for as long as the connection exists.
    auto handshook = std::make_shared<bool>(false);
    // The socket is also the context object, so the connection ends with it and the captured raw
    // pointer isn't used after its destruction. Only text messages are handled, so the hello must
    // arrive as text.
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket, token, handshook](const QString& text) {
        if (*handshook) return;
        // Text that isn't a JSON object parses to an empty object, so its token reads as "" and
        // fails the comparison below like a wrong one.
        const QJsonObject hello = QJsonDocument::fromJson(text.toUtf8()).object();
        if (hello.value(QStringLiteral("AuthToken")).toString() != token) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("bad token"));
            return;
        }
        *handshook = true;
        // The screen starts with the escape codes that clear the terminal and move the cursor
        // home, so a client that attaches again doesn't draw over old content.
        QByteArray screen = QByteArray("\x1b[2J\x1b[H$ tail -f session.log\r\n");
        while (screen.size() < kDemoTerminalFirstFrameBytes) screen += "... replaying the session's screen\r\n";
        // The fill goes past the target before this cut: 30 bytes of opening plus 57 rows of 36
        // bytes make 2082, trimmed to exactly 2048. The last row is therefore incomplete.
        screen.truncate(kDemoTerminalFirstFrameBytes);
        // The first byte of a ttyd message is its type: "1" sets the window title and "0" is
        // terminal output. That byte comes on top of the screen, so the output message is 2049
        // bytes long.
        socket->sendBinaryMessage(QByteArray("1") + "session.log");
        socket->sendBinaryMessage(QByteArray("0") + screen);
    });
}

} // namespace

void installDiagnosticsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    const auto state = std::make_shared<DiagnosticsDemoState>();

    server.route("POST", QStringLiteral("/api/home/diagnostics/connection-trace"), guard([state](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     const QJsonValue traces = body.value(QStringLiteral("traces"));
                     // A body that isn't a JSON object ends up here too, since it has no "traces".
                     // The check comes before the counter, so a refused upload uses up no batch
                     // number.
                     if (!traces.isArray()) return SimResponse::error(400, QStringLiteral("traces must be a list"));
                     ++state->batches;
                     // "stored" is the length of the list just received, and the first accepted
                     // batch gets the id "ctb-1".
                     QJsonObject answer{{QStringLiteral("ok"), true},
                                        {QStringLiteral("stored"), traces.toArray().size()},
                                        {QStringLiteral("batchId"), QStringLiteral("ctb-%1").arg(state->batches)}};
                     const QJsonObject deliverTo = body.value(QStringLiteral("deliverTo")).toObject();
                     // "delivered" appears only when a target session id was given; without one
                     // the member is absent.
                     if (!deliverTo.value(QStringLiteral("id")).toString().isEmpty())
                         answer.insert(QStringLiteral("delivered"), QStringLiteral("queued"));
                     return SimResponse::json(answer);
                 }));
    server.route("GET", QStringLiteral("/api/home/diagnostics/speedtest/ping"), guard([](const SimRequest&) {
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
                 }));
    server.route("POST", QStringLiteral("/api/home/diagnostics/speedtest/payload"), guard([](const SimRequest& request) {
                     bool valid = false;
                     const qint64 asked = request.queryValue(QStringLiteral("bytes")).toLongLong(&valid);
                     // A missing or non-numeric "bytes" leaves valid false and is refused along
                     // with 0 and negative counts.
                     if (!valid || asked < 1) return SimResponse::error(400, QStringLiteral("bytes must be a positive count"));
                     // Larger requests are cut, not refused: asking for 10,000,000 yields
                     // 8,000,000, so a client should measure by the bytes it receives.
                     return SimResponse::generated(std::min<qint64>(asked, 8'000'000));
                 }));

    server.route("GET", QStringLiteral("/api/home/connection-diagnostics"), guard([state](const SimRequest&) {
                     return SimResponse::json(diagnosticsDemoReport(state->testedAt));
                 }));
    server.route("POST", QStringLiteral("/api/home/connection-diagnostics"), guard([state](const SimRequest&) {
                     // The new time is kept in the state, so later GETs report the same test as
                     // this answer.
                     state->testedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
                     return SimResponse::json(diagnosticsDemoReport(state->testedAt));
                 }));

    // The terminals of the speed test's open cycles.
    server.setWebSocketSubprotocol(QStringLiteral("tty"));
    const auto tokenAnswer = guard([state](const SimRequest&) {
        return SimResponse::json(QJsonObject{{QStringLiteral("token"), state->token}});
    });
    // A socket upgrade carries the session cookie: the guard decides as for a route.
    const HomeServer::Handler probe = guard([](const SimRequest&) { return SimResponse::empty(204); });
    const auto socket = [state, probe](QWebSocket* webSocket, const SimRequest& upgrade) {
        // The probe's own handler answers 204, so any other status means that the guard turned the
        // request away. By now the socket is open, so the refusal has to be a close code instead
        // of an HTTP status.
        if (probe(upgrade).status != 204) {
            webSocket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("sign in first"));
            return;
        }
        serveDiagnosticsDemoTerminal(webSocket, state->token);
    };
    // The home server's terminal has no machine name in its path; the loop below adds the named
    // ones with the same two handlers.
    server.route("GET", QStringLiteral("/t/token"), tokenAnswer);
    server.webSocketRoute(QStringLiteral("/t/ws"), socket);
    for (const QString& machine : diagnosticsDemoMachines()) {
        server.route("GET", QStringLiteral("/t/home/%1/token").arg(machine), tokenAnswer);
        server.webSocketRoute(QStringLiteral("/t/home/%1/ws").arg(machine), socket);
    }
}

} // namespace tolvane::homesim
