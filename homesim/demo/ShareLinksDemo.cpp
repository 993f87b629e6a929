/*
 * Keeps a list of share links in memory and answers the reads and changes made to it. The install
 * function seeds the list and hands it to a GET and a POST handler, which share it through a
 * shared_ptr, so a created or revoked link shows up in the next read. The GET writes a link in one
 * of two row shapes, for one session or for the whole account. The POST creates a link when the
 * body has no "action", and otherwise revokes.
 */
#include "homesim/demo/ShareLinksDemo.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>

#include <memory>

namespace tolvane::homesim {

namespace {

// One share link. The times are stored as UTC text, ready to be sent. The status is stored too,
// not worked out from expiresAt when a link is read.
struct ShareDemoLink {
    QString token;
    QString machine;
    QString cli;
    QString id;
    QString title;
    QString status;
    QString createdAt;
    // No value means that no end is known, and the rows then leave the member out instead of
    // sending null.
    std::optional<QString> expiresAt;
};

struct ShareDemoState {
    QList<ShareDemoLink> links;
    // Counts the links created since the start, without the seeded ones. It only goes up, which
    // keeps the tokens apart.
    int created = 0;
};

// Converts to UTC first, so the text ends in "Z" and carries milliseconds, as in
// "2025-03-01T08:30:05.120Z". shareDemoAccountRow parses this same format again, so the two must
// change together.
QString shareDemoTime(const QDateTime& when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

// The times are relative to the server's start, so the active link has five days left on whichever
// day the demo runs. The links stand newest first (2, 9 and 40 days old), the order that
// shareDemoCreate keeps up by prepending.
std::shared_ptr<ShareDemoState> shareDemoSeed()
{
    auto state = std::make_shared<ShareDemoState>();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    state->links = {
        {QStringLiteral("demo-resizer-7f3a"), QStringLiteral("workstation"), QStringLiteral("codex"), QStringLiteral("w-2291"),
         QStringLiteral("Speed up the image resizer"), QStringLiteral("active"), shareDemoTime(start.addDays(-2)),
         shareDemoTime(start.addDays(5))},
        {QStringLiteral("demo-backup-19c0"), QStringLiteral("server"), QStringLiteral("claude"),
         QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"), QStringLiteral("Fix the nightly backup job"),
         QStringLiteral("revoked"), shareDemoTime(start.addDays(-9)), std::nullopt},
        {QStringLiteral("demo-video-ab12"), QStringLiteral("studio-mac"), QStringLiteral("claude"),
         QStringLiteral("9b1d7e40-77aa-4f0e-8d2c-6e5a4c3b2a10"), QStringLiteral("Render the product video"),
         QStringLiteral("expired"), shareDemoTime(start.addDays(-40)), shareDemoTime(start.addDays(-10))},
    };
    return state;
}

// Gives the end time counted from now. The last return stands for "never", but it would take an
// unknown word the same way, so shareDemoCreate checks the word before it calls this.
std::optional<QString> shareDemoExpiry(const QString& expires)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (expires == QLatin1String("24h")) return shareDemoTime(now.addDays(1));
    if (expires == QLatin1String("7d")) return shareDemoTime(now.addDays(7));
    if (expires == QLatin1String("30d")) return shareDemoTime(now.addDays(30));
    return std::nullopt;
}

QJsonObject shareDemoSessionRow(const ShareDemoLink& link)
{
    QJsonObject row{{QStringLiteral("token"), link.token},
                    {QStringLiteral("status"), link.status},
                    {QStringLiteral("createdAt"), link.createdAt}};
    if (link.expiresAt) row.insert(QStringLiteral("expiresAt"), *link.expiresAt);
    return row;
}

/// The account-wide list writes its times to the second (the session list keeps milliseconds).
QJsonObject shareDemoAccountRow(const ShareDemoLink& link)
{
    QJsonObject row{{QStringLiteral("token"), link.token},
                    {QStringLiteral("title"), link.title},
                    {QStringLiteral("cli"), link.cli},
                    {QStringLiteral("status"), link.status}};
    // Reads the stored text back into a time and writes it without the fraction: "08:30:05.120Z"
    // becomes "08:30:05Z".
    if (link.expiresAt)
        row.insert(QStringLiteral("expiresAt"),
                   QDateTime::fromString(*link.expiresAt, Qt::ISODateWithMs).toUTC().toString(Qt::ISODate));
    return row;
}

// Checks the whole body before it touches the state, so a refused request neither adds a link nor
// uses up a number.
SimResponse shareDemoCreate(ShareDemoState& state, const QJsonObject& body)
{
    const QStringList keys{QStringLiteral("machine"), QStringLiteral("cli"), QStringLiteral("id"), QStringLiteral("title"),
                           QStringLiteral("expires")};
    // Stops at the first key, in the order above, whose value is missing or not a string, and
    // names that key in the error.
    for (const QString& key : keys)
        if (!body.value(key).isString()) return SimResponse::error(400, key + QStringLiteral(" is required"));
    const QString expires = body.value(QStringLiteral("expires")).toString();
    if (expires != QLatin1String("24h") && expires != QLatin1String("7d") && expires != QLatin1String("30d") &&
        expires != QLatin1String("never"))
        return SimResponse::error(400, QStringLiteral("expires must be 24h, 7d, 30d or never"));
    ShareDemoLink link;
    // The count makes the token unique, even if the random part repeats. That part is cut to 16
    // bits and padded to four hex digits: the third link with 0x2f gets "share-3-002f".
    link.token = QStringLiteral("share-%1-%2")
                     .arg(++state.created)
                     .arg(QRandomGenerator::global()->generate() & 0xffff, 4, 16, QLatin1Char('0'));
    link.machine = body.value(QStringLiteral("machine")).toString();
    link.cli = body.value(QStringLiteral("cli")).toString();
    link.id = body.value(QStringLiteral("id")).toString();
    link.title = body.value(QStringLiteral("title")).toString();
    link.status = QStringLiteral("active");
    link.createdAt = shareDemoTime(QDateTime::currentDateTimeUtc());
    link.expiresAt = shareDemoExpiry(expires);
    state.links.prepend(link);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("token"), link.token},
                                         {QStringLiteral("url"), QStringLiteral("https://tolvane.app/s/") + link.token}});
}

} // namespace

void installShareLinksDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    const std::shared_ptr<ShareDemoState> state = shareDemoSeed();

    server.route("GET", QStringLiteral("/api/home/sessions/share"), guard([state](const SimRequest& request) {
                     QJsonArray shares;
                     // Tested first because the account-wide list needs no machine, cli or id.
                     // Only the exact value "1" selects it.
                     if (request.queryValue(QStringLiteral("all")) == QLatin1String("1")) {
                         for (const ShareDemoLink& link : state->links) shares.append(shareDemoAccountRow(link));
                         return SimResponse::json(QJsonObject{{QStringLiteral("shares"), shares}});
                     }
                     const QString machine = request.queryValue(QStringLiteral("machine"));
                     const QString cli = request.queryValue(QStringLiteral("cli"));
                     const QString id = request.queryValue(QStringLiteral("id"));
                     if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
                         return SimResponse::error(400, QStringLiteral("machine, cli and id are required"));
                     // Comes after the check above, so even this scripted id needs a machine and a
                     // cli. The client gets a success whose body doesn't parse as JSON.
                     if (id == QLatin1String(kShareDemoEmptyAnswerID)) return SimResponse::text(QByteArray(), 200, "application/json");
                     // Machine, cli and id must all match, and links of any status are listed. A
                     // session without links gets an empty array, not a 404.
                     for (const ShareDemoLink& link : state->links)
                         if (link.machine == machine && link.cli == cli && link.id == id) shares.append(shareDemoSessionRow(link));
                     return SimResponse::json(QJsonObject{{QStringLiteral("shares"), shares}});
                 }));

    server.route("POST", QStringLiteral("/api/home/sessions/share"), guard([state](const SimRequest& request) {
                     const QJsonValue parsed = request.json();
                     if (!parsed.isObject()) return SimResponse::error(400, QStringLiteral("Expected a JSON object"));
                     const QJsonObject body = parsed.toObject();
                     // Only a missing "action" means create. An action that is present but not a
                     // string reads as "" and ends at "Unknown action".
                     if (!body.contains(QStringLiteral("action"))) return shareDemoCreate(*state, body);
                     const QString action = body.value(QStringLiteral("action")).toString();
                     if (action == QLatin1String("revokeAll")) {
                         int revoked = 0;
                         // Touches active links only, so an expired one stays expired. On the
                         // fresh seed the first call answers 1 and a second call 0.
                         for (ShareDemoLink& link : state->links)
                             if (link.status == QLatin1String("active")) {
                                 link.status = QStringLiteral("revoked");
                                 ++revoked;
                             }
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("revoked"), revoked}});
                     }
                     if (action != QLatin1String("revoke")) return SimResponse::error(400, QStringLiteral("Unknown action"));
                     const QString token = body.value(QStringLiteral("token")).toString();
                     // Decided before the search, so the list stays unchanged and the answer
                     // doesn't depend on whether such a link exists.
                     if (token == QLatin1String(kShareDemoFailingToken))
                         return SimResponse::error(500, QStringLiteral("The share store is busy. Try again."));
                     // Doesn't look at the current status, unlike revokeAll, so revoking the same
                     // link twice answers ok both times.
                     for (ShareDemoLink& link : state->links)
                         if (link.token == token) {
                             link.status = QStringLiteral("revoked");
                             return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                         }
                     return SimResponse::error(404, QStringLiteral("No such share link"));
                 }));
}

} // namespace tolvane::homesim
