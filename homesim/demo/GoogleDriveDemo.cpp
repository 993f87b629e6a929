/*
 * Answers the Drive routes and the Google Cloud tool routes from one GoogleDemoState, which the
 * route handlers share through a shared_ptr, so a login or a queued answer from one request is
 * seen by the next. Installing fills the state from fixtures and then registers the routes. Apart
 * from the two "/api/homesim" control routes, a request first passes the scripted wrapper: it
 * takes the oldest queued answer of that route and falls back to the real handler when there is
 * none. signedIn wraps outside of it, so a request turned away there uses up no queued answer.
 */
#include "homesim/demo/GoogleDriveDemo.h"

#include "homesim/demo/ConnectionsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>
#include <optional>

namespace tolvane::homesim {

namespace {

// Attaching compares with this exact type; Google's own document types share its prefix.
const QString kDriveFolderMime = QStringLiteral("application/vnd.google-apps.folder");

// One queued answer and the calls it still has to serve. A count of zero or less is not counted
// down, so such an entry stays at the head and the answers queued behind it are not reached.
struct GoogleDemoScript {
    QString answer;
    int times = 1;
};

// What the routes remember between requests: the Drive half is filled once at install time, apart
// from the serial, while the tool half changes with each login, logout or forced state.
struct GoogleDemoState {
    // In fixture order, which is also the order of the listings. The objects carry members for the
    // demo's own use ("parent", "recent", "thumbnail") that driveDemoWireFile leaves out of the
    // answer.
    QList<QJsonObject> files;
    // Must stay at 1 or more, as the listing divides by it.
    int pageSize = 3;
    // A file id; when it matches no file, the last page simply gets no extra row.
    QString repeatOnLastPage;
    // Raised by each successful attach, so attaching the same file twice gives two different
    // attachment ids.
    int attachSerial = 0;
    // The command-line tool.
    bool installed = true;
    // Goes together with account and project: both are set when it becomes true and emptied when
    // it becomes false.
    bool signedIn = false;
    QString account;
    QString project;
    // The login prompt that waits for a code. The code route accepts a code only while this is
    // set.
    std::optional<QJsonObject> pending;
    // Queues by the short route name given to the scripted wrapper ("files", "attach"), not by
    // URL.
    QHash<QString, QList<GoogleDemoScript>> script;

    // Hands out the head of the route's queue and counts it down. With times 2 the first call
    // leaves 1 and the entry stays; the second reaches 0 and removes it, so the third call gets
    // the next entry or nothing.
    std::optional<QString> takeScript(const QString& route)
    {
        QList<GoogleDemoScript>& queue = script[route];
        if (queue.isEmpty()) return std::nullopt;
        GoogleDemoScript& first = queue.first();
        // Copied before the countdown, because removeFirst destroys the entry that "first" refers
        // to.
        const QString answer = first.answer;
        // The test for more than zero comes first, so -1 is left alone and the entry answers call
        // after call.
        if (first.times > 0 && --first.times == 0) queue.removeFirst();
        return answer;
    }

    // A search from the front that returns a copy; with duplicate ids the first one wins.
    std::optional<QJsonObject> file(const QString& id) const
    {
        for (const QJsonObject& f : files)
            if (f.value(QStringLiteral("id")).toString() == id) return f;
        return std::nullopt;
    }

    // Builds the status from the fields on each read. Unknown values are left out instead of being
    // sent empty, so a client has to treat version, account, project and pending as optional.
    QJsonObject cloudStatus() const
    {
        // Combined with installed, so a tool that is not there cannot report a sign-in.
        QJsonObject out{{QStringLiteral("installed"), installed}, {QStringLiteral("signedIn"), installed && signedIn}};
        if (installed) out.insert(QStringLiteral("version"), QStringLiteral("502.0.0"));
        if (signedIn && !account.isEmpty()) out.insert(QStringLiteral("account"), account);
        if (signedIn && !project.isEmpty()) out.insert(QStringLiteral("project"), project);
        if (pending) out.insert(QStringLiteral("pending"), *pending);
        return out;
    }
};

/// A listed file as the server sends it: the wire members only, with the
/// thumbnail link on "localhost" of this server's port.
QJsonObject driveDemoWireFile(const QJsonObject& f, const SimRequest& request)
{
    // Copies by a fixed list of keys, so a new fixture member does not reach the client until it
    // is added here. A listed key the file lacks is left out, not sent as null.
    QJsonObject out;
    for (const char* key : {"id", "name", "mimeType", "size", "modifiedTime"})
        if (f.contains(QLatin1String(key))) out.insert(QLatin1String(key), f.value(QLatin1String(key)));
    if (f.value(QStringLiteral("thumbnail")).toBool()) {
        const QByteArray host = request.header("host");
        const QByteArray port = host.contains(':') ? host.mid(host.lastIndexOf(':') + 1) : QByteArray("80");
        out.insert(QStringLiteral("thumbnailLink"), QStringLiteral("http://localhost:") + QString::fromLatin1(port) +
                                                        QStringLiteral("/demo/google/drive/thumbnail?id=") +
                                                        f.value(QStringLiteral("id")).toString());
    }
    return out;
}

// Filters first and pages afterwards. Only My Drive without a query is paged; search, Recent and
// other folders come whole, and a page token sent with them is ignored.
SimResponse driveDemoListing(GoogleDemoState& state, const SimRequest& request)
{
    const QString q = request.queryValue(QStringLiteral("q")).trimmed();
    const QString folder = request.queryValue(QStringLiteral("folderId"));
    const QString pageToken = request.queryValue(QStringLiteral("pageToken"));
    QList<QJsonObject> picked;
    for (const QJsonObject& f : std::as_const(state.files)) {
        const QString parent = f.value(QStringLiteral("parent")).toString();
        // A query outranks the other views: "recent" no longer counts, and a folder limits the
        // hits to its direct children, since just the file's own parent is compared.
        if (!q.isEmpty()) {
            if (!f.value(QStringLiteral("name")).toString().contains(q, Qt::CaseInsensitive)) continue;
            if (!folder.isEmpty() && parent != folder) continue;
        } else if (folder.isEmpty()) {
            // Neither query nor folder: the Recent view, made of the files the fixture marks.
            if (!f.value(QStringLiteral("recent")).toBool()) continue;
        } else if (parent != folder) {
            continue;
        }
        picked.append(f);
    }
    QJsonArray out;
    QJsonObject answer{{QStringLiteral("ok"), true}};
    if (q.isEmpty() && folder == QLatin1String("root")) {
        // My Drive in pages; the last one repeats a file of the first.
        const int pages = int((picked.size() + state.pageSize - 1) / state.pageSize);
        int page = 1;
        // The prefix is 8 characters long, so "mydrive-2" leaves "2". Text that is no number
        // becomes 0 and fails the range check below; a token without the prefix is taken as page
        // 1.
        if (pageToken.startsWith(QLatin1String("mydrive-"))) page = pageToken.mid(8).toInt();
        // The lower bound of 1 on the page count lets the first page of an empty folder through as
        // an empty listing instead of an error.
        if (page < 1 || page > std::max(pages, 1)) return SimResponse::error(400, QStringLiteral("invalid_page_token"));
        // Page 3 of 7 files at 3 a page runs from index 6 up to min(7, 9) = 7, so it holds one
        // file.
        for (qsizetype i = qsizetype(page - 1) * state.pageSize; i < std::min<qsizetype>(picked.size(), qsizetype(page) * state.pageSize); ++i)
            out.append(driveDemoWireFile(picked.at(i), request));
        // Just for listings of several pages, where a client that joins the pages then meets the
        // same id twice. The page can exceed the page size by this one row.
        if (page == pages && pages > 1)
            if (const auto repeated = state.file(state.repeatOnLastPage)) out.append(driveDemoWireFile(*repeated, request));
        // Left out on the last page, which is how a client knows to stop asking.
        if (page < pages) answer.insert(QStringLiteral("nextPageToken"), QStringLiteral("mydrive-") + QString::number(page + 1));
    } else {
        for (const QJsonObject& f : std::as_const(picked)) out.append(driveDemoWireFile(f, request));
    }
    answer.insert(QStringLiteral("files"), out);
    return SimResponse::json(answer);
}

// Checks in order for missing members, an unknown file and a folder, then makes up the attachment
// record. Nothing is stored but the raised serial, and nothing is written to disk.
SimResponse driveDemoAttach(GoogleDemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    // Gathers the missing names so that one answer lists them together, such as "cli, fileId
    // required". A member that is not a string reads as empty and counts as missing.
    QStringList missing;
    for (const char* key : {"machine", "cli", "id", "fileId"})
        if (body.value(QLatin1String(key)).toString().isEmpty()) missing.append(QLatin1String(key));
    if (!missing.isEmpty()) return SimResponse::error(400, missing.join(QStringLiteral(", ")) + QStringLiteral(" required"));
    const QString fileId = body.value(QStringLiteral("fileId")).toString();
    const std::optional<QJsonObject> f = state.file(fileId);
    if (!f) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("file_not_found")}}, 404);
    const QString mime = f->value(QStringLiteral("mimeType")).toString();
    // Has to come before the export test, because the folder type starts with the same prefix and
    // would otherwise come out as a PDF.
    if (mime == kDriveFolderMime) return SimResponse::error(400, QStringLiteral("Folders cannot be attached."));
    // Docs, Sheets and Slides arrive as PDF exports.
    const bool exported = mime.startsWith(QLatin1String("application/vnd.google-apps."));
    QString name = f->value(QStringLiteral("name")).toString();
    if (exported) name += QStringLiteral(".pdf");
    // An export has a made-up fixed size, as no PDF is produced. For other files the detour over
    // QVariant accepts the size both as a number and as a string of digits; without a size it is
    // 0.
    const qint64 size = exported ? 40960 : f->value(QStringLiteral("size")).toVariant().toLongLong();
    const QString machine = body.value(QStringLiteral("machine")).toString();
    const QString cli = body.value(QStringLiteral("cli")).toString();
    const QString id = body.value(QStringLiteral("id")).toString();
    // The serial is raised before use, so the first attach of file "f1" on a fresh state becomes
    // "drive-f1-1".
    const QString attachmentId = QStringLiteral("drive-") + fileId + QLatin1Char('-') + QString::number(++state.attachSerial);
    // Derived from machine, CLI and session id alone, so the attachments of one session share a
    // folder while another session gets its own. The bar keeps "ab" with "c" apart from "a" with
    // "bc". The first 24 of the 64 hex digits are kept.
    const QString folder = QString::fromLatin1(
        QCryptographicHash::hash((machine + QLatin1Char('|') + cli + QLatin1Char('|') + id).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24));
    // "sha256" has the right form but is the hash of the attachment id, as there is no content to
    // hash; a client that compares it with file bytes will find no match.
    const QJsonObject attachment{
        {QStringLiteral("attachmentId"), attachmentId},
        {QStringLiteral("machine"), machine},
        {QStringLiteral("cli"), cli},
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("mime"), exported ? QStringLiteral("application/pdf") : mime},
        {QStringLiteral("size"), size},
        {QStringLiteral("sha256"), QString::fromLatin1(QCryptographicHash::hash(attachmentId.toUtf8(), QCryptographicHash::Sha256).toHex())},
        {QStringLiteral("path"), QStringLiteral("/var/www/vhosts/.cli-attachments/") + folder + QLatin1Char('/') + attachmentId +
                                     QLatin1Char('/') + name},
    };
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("attachment"), attachment}});
}

/// A scripted answer; none: answer as usual.
std::optional<SimResponse> googleDemoScripted(const QString& answer, const SimRequest& request)
{
    // The words are compared exactly, one after another. "delay" is not among them, since the
    // scripted wrapper deals with it before calling here.
    const auto body = [](const QJsonObject& o, int status) { return SimResponse::json(o, status); };
    const auto err = [](const QString& text) { return QJsonObject{{QStringLiteral("error"), text}}; };
    if (answer == QLatin1String("403-signin"))
        return body(QJsonObject{{QStringLiteral("error"), QStringLiteral("google_not_connected")},
                                {QStringLiteral("message"), QStringLiteral("Google Drive is not connected for this account")}},
                    403);
    if (answer == QLatin1String("403")) return body(err(QStringLiteral("forbidden")), 403);
    if (answer == QLatin1String("api-disabled"))
        return body(err(QStringLiteral("Google Drive API has not been used in project 4182 before or it is disabled")), 403);
    if (answer == QLatin1String("invalid_grant")) return body(err(QStringLiteral("invalid_grant")), 400);
    // A refusal inside a 200: a client that goes by the status alone would take it for a success.
    if (answer == QLatin1String("ok-false"))
        return body(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Drive quota exceeded.")}}, 200);
    if (answer == QLatin1String("ok-false-signin"))
        return body(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("drive_not_connected")}}, 200);
    // No body at all, so the status is the one thing the client can go by.
    if (answer == QLatin1String("size-cap")) return SimResponse::empty(413);
    if (answer == QLatin1String("timeout")) return SimResponse::error(504, QStringLiteral("Google request timed out"));
    if (answer == QLatin1String("hold")) return SimResponse::faulty(SimResponse::Fault::Stall);
    if (answer == QLatin1String("500")) return SimResponse::empty(500);
    // Lets a client be checked for not showing the posted code again. A request without a code
    // gets the text with nothing after it.
    if (answer == QLatin1String("500-echo"))
        return SimResponse::error(500, QStringLiteral("gcloud refused code ") + request.json().toObject().value(QStringLiteral("code")).toString());
    if (answer == QLatin1String("404")) return SimResponse::error(404, QStringLiteral("not_found"));
    // The next few answers are valid JSON with members of the wrong type or null: a string for the
    // file array, "yes" for a boolean, "true" as text, a null attachment.
    if (answer == QLatin1String("wrong-shape")) return body(QJsonObject{{QStringLiteral("files"), QStringLiteral("none")}}, 200);
    if (answer == QLatin1String("wrong-status")) return body(QJsonObject{{QStringLiteral("installed"), QStringLiteral("yes")}}, 200);
    if (answer == QLatin1String("ok-string"))
        return body(QJsonObject{{QStringLiteral("ok"), QStringLiteral("true")}, {QStringLiteral("attachment"), QJsonValue()}}, 200);
    if (answer == QLatin1String("attachment-null")) return body(QJsonObject{{QStringLiteral("attachment"), QJsonValue()}}, 200);
    if (answer == QLatin1String("refused"))
        return body(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("gcloud is busy on the server")}}, 200);
    if (answer == QLatin1String("refused-bare")) return body(QJsonObject{{QStringLiteral("ok"), false}}, 200);
    if (answer == QLatin1String("409-start-again"))
        return body(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("startAgain"), true}}, 409);
    if (answer == QLatin1String("400-bare")) return body(QJsonObject{{QStringLiteral("ok"), false}}, 400);
    if (answer == QLatin1String("ok-no-url")) return body(QJsonObject{{QStringLiteral("ok"), true}}, 200);
    if (answer == QLatin1String("many")) {
        // One long folder: 5,000 PDFs in one page.
        QJsonArray files;
        // Ids run from "many-0" to "many-4999" and sizes from 20480 to 25479, so no two rows are
        // alike. The rows are not added to the state, so attach does not learn of them.
        for (int i = 0; i < 5000; ++i)
            files.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("many-") + QString::number(i)},
                                     {QStringLiteral("name"), QStringLiteral("Scan ") + QString::number(i) + QStringLiteral(".pdf")},
                                     {QStringLiteral("mimeType"), QStringLiteral("application/pdf")},
                                     {QStringLiteral("size"), 20480 + i}});
        return body(QJsonObject{{QStringLiteral("files"), files}}, 200);
    }
    // Sent as PNG although the bytes are plain letters, so it exercises a size limit, not the
    // decoder.
    if (answer == QLatin1String("big")) return SimResponse::text(QByteArray(2 * 1024 * 1024, 'x'), 200, "image/png");
    if (answer == QLatin1String("not-image")) return SimResponse::text("this is not an image", 200, "image/png");
    // An unknown word ends here and the wrapper runs the real handler, but the call has already
    // been counted off the queue.
    return std::nullopt;
}

} // namespace

// Reads the fixtures once, so later changes to them are not picked up. The handlers hold their own
// shared_ptr to the state, which keeps it alive after this function returns.
void installGoogleDriveDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<GoogleDemoState>();
    const QJsonObject seed = DemoFleet::fixture(QStringLiteral("google/drive"));
    for (const QJsonValue& v : seed.value(QStringLiteral("files")).toArray()) state->files.append(v.toObject());
    // 3 when the fixture gives no number; a zero or negative value is raised to 1 to keep the
    // division in the listing valid.
    state->pageSize = std::max(1, seed.value(QStringLiteral("myDrivePageSize")).toInt(3));
    state->repeatOnLastPage = seed.value(QStringLiteral("repeatOnLastPage")).toString();
    // Asked once while installing; afterwards the sign-in changes through the routes below alone.
    if (connectionsDemoCloudSignedIn()) {
        // The CLI signed in as the connected account, with a project.
        const QJsonObject cli = DemoFleet::fixture(QStringLiteral("connections/cloud-signed-in")).value(QStringLiteral("cli")).toObject();
        state->signedIn = true;
        state->account = cli.value(QStringLiteral("account")).toString();
        state->project = cli.value(QStringLiteral("project")).toString();
    }

    // A handler that takes a scripted answer of `route` first ("delay": the real one, late).
    const auto scripted = [state](const QString& route, DemoHandler handler) {
        // Each wrapped handler owns its route name and its real handler and shares the state with
        // the others.
        return [state, route, handler = std::move(handler)](const SimRequest& request) {
            if (const auto answer = state->takeScript(route)) {
                // The real handler runs at once and just its answer is late, so a delayed login
                // has changed the state before the client hears of it.
                if (*answer == QLatin1String("delay")) return handler(request).withDelay(300);
                if (auto response = googleDemoScripted(*answer, request)) return *response;
            }
            return handler(request);
        };
    };

    server.route("POST", QStringLiteral("/api/homesim/google/script"), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QString route = body.value(QStringLiteral("route")).toString();
        const QString answer = body.value(QStringLiteral("answer")).toString();
        if (route.isEmpty() || answer.isEmpty()) return SimResponse::error(400, QStringLiteral("route and answer are required"));
        // Appended, so several posts for a route play in the order they came. "times" falls back
        // to 1 when it is missing or not a whole number.
        state->script[route].append(GoogleDemoScript{answer, body.value(QStringLiteral("times")).toInt(1)});
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    server.route("GET", QStringLiteral("/api/google/drive/files"),
                 signedIn(scripted(QStringLiteral("files"), [state](const SimRequest& r) { return driveDemoListing(*state, r); })));
    server.route("POST", QStringLiteral("/api/google/drive/attach"),
                 signedIn(scripted(QStringLiteral("attach"), [state](const SimRequest& r) { return driveDemoAttach(*state, r); })));
    server.route("GET", QStringLiteral("/demo/google/drive/thumbnail"), scripted(QStringLiteral("thumbnail"), [state](const SimRequest& r) {
        // One picture serves the files that have a thumbnail; the file's flag decides only between
        // that picture and a 404.
        const std::optional<QJsonObject> f = state->file(r.queryValue(QStringLiteral("id")));
        if (!f || !f->value(QStringLiteral("thumbnail")).toBool()) return SimResponse::error(404, QStringLiteral("not_found"));
        return SimResponse::text(DemoFleet::fixtureFile(QStringLiteral("google/dashboard-thumbnail.png")), 200, "image/png");
    }));

    // ---- The Google Cloud command-line tool ----
    server.route("POST", QStringLiteral("/api/homesim/google/cloud-state"), signedIn([state](const SimRequest& request) {
        // Sets the tool's fields as a whole, so nothing of the former state remains. A word that
        // is not one of the three compared here, "signed-out" included, gives an installed tool
        // without sign-in or prompt.
        const QString wanted = request.json().toObject().value(QStringLiteral("state")).toString();
        state->installed = wanted != QLatin1String("not-installed");
        state->signedIn = wanted == QLatin1String("signed-in");
        state->account = state->signedIn ? QStringLiteral("owner@example.com") : QString();
        state->project = state->signedIn ? QStringLiteral("tolvane-demo-fleet") : QString();
        state->pending.reset();
        if (wanted == QLatin1String("waiting"))
            state->pending = QJsonObject{{QStringLiteral("url"), QStringLiteral("https://accounts.google.com/o/oauth2/auth?demo=gcloud")},
                                         {QStringLiteral("promptKind"), QStringLiteral("code")},
                                         {QStringLiteral("expiresAt"),
                                          QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODate)}};
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));
    server.route("GET", QStringLiteral("/api/home/google-cloud/status"),
                 signedIn(scripted(QStringLiteral("status"), [state](const SimRequest&) { return SimResponse::json(state->cloudStatus()); })));
    server.route("POST", QStringLiteral("/api/home/google-cloud/login/start"),
                 signedIn(scripted(QStringLiteral("start"), [state](const SimRequest&) {
                     if (!state->installed) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                                                 {QStringLiteral("error"), QStringLiteral("Google Cloud CLI is not installed on the server.")}});
                     QJsonObject pending{{QStringLiteral("url"), QStringLiteral("https://accounts.google.com/o/oauth2/auth?demo=gcloud")},
                                         {QStringLiteral("promptKind"), QStringLiteral("code")},
                                         {QStringLiteral("expiresAt"), QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODate)}};
                     // Stored before "ok" is added, so the status later shows the bare prompt. A
                     // second start replaces the first prompt, with a new expiry ten minutes
                     // ahead.
                     state->pending = pending;
                     pending.insert(QStringLiteral("ok"), true);
                     return SimResponse::json(pending);
                 })));
    server.route("POST", QStringLiteral("/api/home/google-cloud/login/code"),
                 signedIn(scripted(QStringLiteral("code"), [state](const SimRequest& request) {
                     const QString code = request.json().toObject().value(QStringLiteral("code")).toString();
                     // Tested before the pending prompt, so this code gets the same refusal with
                     // or without a login under way.
                     if (code == QLatin1String("bad-code"))
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                              {QStringLiteral("error"), QStringLiteral("Google rejected the code. Start again.")},
                                                              {QStringLiteral("startAgain"), true}});
                     // Any other code that is not empty is accepted, but only while a prompt is
                     // open; using it closes the prompt, so sending it twice fails the second
                     // time.
                     if (code.isEmpty() || !state->pending) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}});
                     state->pending.reset();
                     state->signedIn = true;
                     state->account = QStringLiteral("owner@example.com");
                     state->project = QStringLiteral("tolvane-demo-fleet");
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("account"), state->account}});
                 })));
    server.route("POST", QStringLiteral("/api/home/google-cloud/project"),
                 signedIn(scripted(QStringLiteral("project"), [state](const SimRequest& request) {
                     const QString project = request.json().toObject().value(QStringLiteral("project")).toString();
                     // Needs a sign-in, but the name is not compared with a list: any text that is
                     // not empty becomes the project.
                     if (!state->signedIn || project.isEmpty()) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}});
                     state->project = project;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("project"), project}});
                 })));
    server.route("POST", QStringLiteral("/api/home/google-cloud/logout"),
                 signedIn(scripted(QStringLiteral("logout"), [state](const SimRequest&) {
                     // Also drops an open prompt, so a code for a login begun before the logout no
                     // longer works. Logging out twice does no harm, and the tool stays installed.
                     state->signedIn = false;
                     state->account.clear();
                     state->project.clear();
                     state->pending.reset();
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 })));
}

} // namespace tolvane::homesim
