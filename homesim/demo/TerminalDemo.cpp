/*
 * Serves two guarded GET routes: a session's terminal text and one recorded terminal session. The
 * text is composed anew for a request from the id in its query, while the recording is read from
 * the Qt resources once, as the routes are installed, and kept by its handler. A request for the
 * recording therefore touches no file.
 */
#include "homesim/demo/TerminalDemo.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>

// Kept outside the namespaces because Q_INIT_RESOURCE declares a function at the place it is used,
// and inside a namespace the linker would look for the wrong name.
static void initTerminalDemoFixtures()
{
    Q_INIT_RESOURCE(fixtures);
}

namespace tolvane::homesim {

namespace {

QByteArray demoRecording()
{
    initTerminalDemoFixtures();
    QFile file(QStringLiteral(":/homesim/fixtures/terminal/") + QString::fromLatin1(kDemoRecordingFile));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString demoTerminalText(const QString& id)
{
    return QStringLiteral("$ codex --resume %1\n"
                          "Speed up the image resizer\n\n"
                          "\u2022 Reading src/resize.rs\n"
                          "\u2022 Profiling resize_bilinear (3 runs)\n"
                          "\u2022 Rewriting the loop to reuse one row buffer\n"
                          "bench resize_1080p   before 41.2 ms   after 9.8 ms\n"
                          "\u2713 All 42 tests pass.   \n")
        .arg(id);
}

} // namespace

void installTerminalDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    server.route("GET", QStringLiteral("/api/home/sessions/terminal-text"), guard([](const SimRequest& request) {
                     const QString machine = request.queryValue(QStringLiteral("machine"));
                     const QString cli = request.queryValue(QStringLiteral("cli"));
                     const QString id = request.queryValue(QStringLiteral("id"));
                     // Any one of the three missing gives the 400; of them, the id alone goes into
                     // the text.
                     if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                              {QStringLiteral("error"),
                                                               QStringLiteral("machine, cli and id are required")}},
                                                  400);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("text"), demoTerminalText(id)},
                                                          {QStringLiteral("history"), true},
                                                          {QStringLiteral("truncated"), false}});
                 }));

    // If the recording cannot be opened this is empty, and the route still answers 200, with an
    // empty body.
    const QByteArray cast = demoRecording();
    server.route("GET", QStringLiteral("/api/recordings/") + QString::fromLatin1(kDemoRecordingFile),
                 guard([cast](const SimRequest&) {
                     return SimResponse::text(cast, 200, "application/x-asciicast");
                 }));
}

} // namespace tolvane::homesim
