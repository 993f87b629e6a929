/*
 * Plays the server for attachment uploads, their downloads and the app's error reports, all held
 * in memory. An upload passes the scripted failures first, then the parameter checks, and is then
 * stored under a new id that the download route looks up. Failure count, failure status and delay
 * start from the environment and can be replaced at run time by the script route. The handlers
 * share one state object, so a script takes effect from the next upload.
 */
#include "homesim/demo/DraftsDemo.h"

#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include <cstdio>
#include <memory>
#include <utility>

namespace tolvane::homesim {

namespace {

// Shared by the handlers through a shared pointer, which keeps it alive after the install function
// has returned.
struct DraftsState {
    // Counts down by one with each upload that is failed on purpose; at 0 uploads work normally.
    int failuresLeft = 0;
    int failureStatus = 503;
    int delayMs = 0;
    QList<QJsonObject> reports;
    /// Bytes of the newest uploads by attachment id (the preview route serves them).
    QHash<QString, QByteArray> uploads;
    // Ids of posted uploads, oldest first, used to decide what to drop. The demo chats' files are
    // not entered here, which is what protects them from eviction.
    QStringList uploadOrder;
};

// Returns 0 for a variable that is unset, not a number or negative, which turns the setting off.
int envNumber(const char* name)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : 0;
}

} // namespace

void installDraftsDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<DraftsState>();
    state->failuresLeft = envNumber("TOLVANE_HOMESIM_ATTACHMENT_FAILURES");
    // The cap of two minutes equals the upper limit that the script route accepts for the same
    // setting.
    state->delayMs = std::min(envNumber("TOLVANE_HOMESIM_ATTACHMENT_DELAY_MS"), 120'000);
    // The files of the demo chats' messages (never evicted by newer uploads).
    for (const auto& [id, file] : {std::pair{"demo-release-dashboard", "release-dashboard.png"},
                                   std::pair{"demo-release-notes", "release-notes-2.4.pdf"},
                                   std::pair{"demo-build-logs", "build-logs.zip"}}) {
        // The path points into the resources compiled into the program. A file that can't be
        // opened is skipped, and its id then answers 404.
        QFile fixture(QStringLiteral(":/homesim/fixtures/attachments/") + QString::fromLatin1(file));
        if (fixture.open(QIODevice::ReadOnly)) state->uploads.insert(QString::fromLatin1(id), fixture.readAll());
    }

    server.route("POST", QStringLiteral("/api/home/chat/attachment"), signedIn([state](const SimRequest& request) {
        // The inner function is called at once, so its early returns, errors included, all end up
        // in this variable and pass the delay below.
        SimResponse answer = [&] {
            if (state->failuresLeft > 0) {
                // A planned failure is spent before the parameters are looked at, so even a
                // malformed upload uses one up. With 2 left, the next two uploads fail and the
                // third is checked and stored.
                --state->failuresLeft;
                return SimResponse::error(state->failureStatus, QStringLiteral("Upload failed on the demo server"));
            }
            const QString machine = request.queryValue(QStringLiteral("machine"));
            const QString cli = request.queryValue(QStringLiteral("cli"));
            const QString id = request.queryValue(QStringLiteral("id"));
            if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
                return SimResponse::error(400, QStringLiteral("machine, cli and id are required"));
            if (request.body.isEmpty()) return SimResponse::error(400, QStringLiteral("empty upload"));
            QString name = request.queryValue(QStringLiteral("name"));
            if (name.isEmpty()) name = QStringLiteral("attachment");
            // The id is random, so uploading the same file twice gives two separate entries.
            const QString attachmentId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
            // The server's short reference: ".cli-attachments/s/" + the first 8 digits of the session folder + "/" + name.
            const QString folder = QString::fromLatin1(
                QCryptographicHash::hash((machine + QLatin1Char('|') + cli + QLatin1Char('|') + id).toUtf8(), QCryptographicHash::Sha256)
                    .toHex()
                    .left(24));
            // The folder depends only on machine, cli and id, so two files of the same name in one
            // session get the same reference; only the attachment id tells them apart.
            const QString reference = QStringLiteral(".cli-attachments/s/") + folder.left(8) + QLatin1Char('/') + name;
            // Size and digest are computed from the bytes received, so the client can compare them
            // with what it sent.
            const QJsonObject attachment{
                {QStringLiteral("attachmentId"), attachmentId},
                {QStringLiteral("machine"), machine},
                {QStringLiteral("cli"), cli},
                {QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("mime"), request.queryValue(QStringLiteral("mime"))},
                {QStringLiteral("size"), qint64(request.body.size())},
                {QStringLiteral("sha256"),
                 QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex())},
                // The server's private layout: a folder per session (the first 24 hex digits of
                // SHA-256 of "machine|cli|id"), then the attachment id, then the name.
                {QStringLiteral("path"),
                 QStringLiteral("/var/www/vhosts/.cli-attachments/") + folder + QLatin1Char('/') + attachmentId + QLatin1Char('/') + name},
            };
            state->uploads.insert(attachmentId, request.body);
            // Keep this together with the insert above: an id missing from the list would never be
            // evicted. The 65th upload pushes out the first one, whose id then answers 404.
            state->uploadOrder.append(attachmentId);
            while (state->uploadOrder.size() > 64) state->uploads.remove(state->uploadOrder.takeFirst());
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                 {QStringLiteral("attachment"), attachment},
                                                 {QStringLiteral("reference"), reference}});
        }();
        // The delay applies to failed and refused uploads as well as to successful ones.
        if (state->delayMs > 0) answer.withDelay(state->delayMs);
        return answer;
    }));

    // The stored bytes of an upload ("&preview=1": the server's own preview, here the same bytes).
    server.route("GET", QStringLiteral("/api/home/chat/attachment"), signedIn([state](const SimRequest& request) {
        const QString attachmentId = request.queryValue(QStringLiteral("attachmentId"));
        const auto it = state->uploads.constFind(attachmentId);
        if (attachmentId.isEmpty() || it == state->uploads.constEnd())
            return SimResponse::error(404, QStringLiteral("No such attachment"));
        // The type sent with the upload isn't kept with the bytes, so each file is served as plain
        // binary data.
        return SimResponse::text(*it, 200, "application/octet-stream");
    }));

    server.route("POST", QStringLiteral("/api/app-log"), signedIn([state](const SimRequest& request) {
        const QJsonObject report = request.json().toObject();
        // An error report carries its kind; a settings pane's failure report carries its endpoint instead.
        const bool labelled = report.value(QStringLiteral("kind")).isString() || report.value(QStringLiteral("endpoint")).isString();
        // The label may be either of two members, but "detail" has to be a string in both cases.
        if (!labelled || !report.value(QStringLiteral("detail")).isString())
            return SimResponse::error(400, QStringLiteral("Expected kind and detail"));
        state->reports.append(report);
        // Keeps the newest 200 reports, so a long run doesn't grow without limit.
        if (state->reports.size() > 200) state->reports.removeFirst();
        // One line per report, so a person running the demo sees what the app reported.
        const QString firstLine = report.value(QStringLiteral("detail")).toString().section(QLatin1Char('\n'), 0, 0);
        // The endpoint is the fallback when "kind" isn't a string, so the line has a label for
        // both sorts of report.
        std::fprintf(stdout, "app-log %s build=%s %s\n", qPrintable(report.value(QStringLiteral("kind")).toString(report.value(QStringLiteral("endpoint")).toString())),
                     qPrintable(report.value(QStringLiteral("build")).toString()), qPrintable(firstLine.left(300)));
        // Output to a pipe or file is usually buffered in blocks; the flush makes the line visible
        // at once.
        std::fflush(stdout);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    server.route("POST", QStringLiteral("/api/homesim/drafts/attachment-script"), [state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        // Reads one number and returns the fallback when it is missing, not a number or out of
        // range; nothing is clamped, so status 700 becomes 503. The range is checked on the
        // double, before the cast, because converting a value too large for int is undefined.
        // Fractions are cut: 2.9 becomes 2.
        const auto number = [&](const char* key, int fallback, int low, int high) {
            const QJsonValue v = body.value(QLatin1String(key));
            if (!v.isDouble()) return fallback;
            const double d = v.toDouble();
            if (!(d >= low && d <= high)) return fallback;
            return int(d);
        };
        // Each script replaces all three settings, including those from the environment. Sending
        // only {"failures": 2} also puts the status back to 503 and the delay to 0.
        state->failuresLeft = number("failures", 0, 0, 1000);
        state->failureStatus = number("status", 503, 400, 599);
        state->delayMs = number("delayMs", 0, 0, 120'000);
        // Echoes the values now in force, so a caller can see where a fallback was used.
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("failures"), state->failuresLeft},
                                             {QStringLiteral("status"), state->failureStatus},
                                             {QStringLiteral("delayMs"), state->delayMs}});
    });
}

} // namespace tolvane::homesim
