/*
 * Serves a fixed set of terminal casts, three read from compiled-in fixtures and one generated.
 * The bytes are ready once the routes are installed, and the list and the downloads both take them
 * from the same body function, so a listed size matches what a download sends. Each file gets a
 * route of its own, built from its name, so no path is ever put together from a request.
 */
#include "homesim/demo/RecordingsDemo.h"

#include "homesim/demo/TerminalDemo.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>


static void initRecordingsDemoFixtures()
{
    // Kept in a function outside the namespace because Q_INIT_RESOURCE can't be used inside one.
    Q_INIT_RESOURCE(fixtures);
}

namespace tolvane::homesim {

namespace {

QByteArray recordingsDemoFixture(const QString& path)
{
    initRecordingsDemoFixtures();
    QFile file(path);
    // A fixture that can't be opened gives empty bytes, and its recording is then listed with size
    // 0. Text mode is left off so that CR LF line ends survive.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

struct RecordingsDemoFile {
    QString name;
    QString modified;
    std::function<QByteArray()> body;
};

} // namespace

QByteArray demoLongRecording(int events)
{
    QByteArray text = R"({"version": 2, "width": 120, "height": 40, "timestamp": 1766040000, "title": "soak test"})" "\n";
    // At 200,000 events a line averages about 36 bytes, so 48 each leaves room and the text grows
    // without being moved.
    text.reserve(events * 48);
    for (int i = 0; i < events; ++i) {
        text += '[';
        // Two decimals match the 0.01 second step, so each event has its own time: event 11 starts
        // with 0.11. The raw strings below keep their backslash escapes for the JSON reader; only
        // the newline appended last ends the line.
        text += QByteArray::number(i * 0.01, 'f', 2);
        if (i % 10 == 0)
            text += R"(, "o", "\u001b[32mstep\u001b[0m )" + QByteArray::number(i) + R"( ok\r\n"])";
        else
            text += R"(, "o", "line )" + QByteArray::number(i) + R"(\r\n"])";
        text += '\n';
    }
    return text;
}

void installRecordingsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    // The long cast is made once per process, when the first server starts.
    static const QByteArray longCast = demoLongRecording(kDemoLongRecordingEvents);
    // longCast is static, so the lambda reaches it without a capture.
    const auto longBody = [] { return longCast; };
    const QByteArray colours = recordingsDemoFixture(QStringLiteral(":/homesim/fixtures/recordings/") + QString::fromLatin1(kDemoColourRecordingFile));
    const QByteArray crlf = recordingsDemoFixture(QStringLiteral(":/homesim/fixtures/recordings/") + QString::fromLatin1(kDemoCRLFRecordingFile));
    const QByteArray terminal = recordingsDemoFixture(QStringLiteral(":/homesim/fixtures/terminal/") + QString::fromLatin1(kDemoRecordingFile));
    const QList<RecordingsDemoFile> files{
        {QString::fromLatin1(kDemoColourRecordingFile), QStringLiteral("2026-12-18T10:15:00Z"), [colours] { return colours; }},
        {QString::fromLatin1(kDemoCRLFRecordingFile), QStringLiteral("2026-12-18T11:10:00Z"), [crlf] { return crlf; }},
        {QString::fromLatin1(kDemoRecordingFile), QStringLiteral("2026-12-17T08:30:15Z"), [terminal] { return terminal; }},
        {QString::fromLatin1(kDemoLongRecordingFile), QStringLiteral("2026-12-16T22:00:00Z"), longBody},
    };
    server.route("GET", QStringLiteral("/api/recordings"), guard([files](const SimRequest&) {
                     QJsonArray list;
                     for (const RecordingsDemoFile& file : files) {
                         list.append(QJsonObject{{QStringLiteral("file"), file.name},
                                                 {QStringLiteral("size"), qint64(file.body().size())},
                                                 {QStringLiteral("modified"), file.modified}});
                     }
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("recordings"), list}});
                 }));
    for (const RecordingsDemoFile& file : files) {
        const std::function<QByteArray()> body = file.body;
        server.route("GET", QStringLiteral("/api/recordings/") + file.name, guard([body](const SimRequest&) {
                         return SimResponse::text(body(), 200, "application/x-asciicast");
                     }));
    }
}

} // namespace tolvane::homesim
