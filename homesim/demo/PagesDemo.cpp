/*
 * Runs the demo pages across two servers that share state in this process. The home server lists,
 * deletes and opens page records; opening one stores a one-time ticket and returns an address on
 * the pages origin that carries it. The pages host takes that ticket, sets a cookie in its place
 * and serves HTML it built from the same fixture at install time. Tickets, cookies, scripted
 * answers and the origin sit behind one mutex, while the page records belong to a single home
 * server install. The origin is read per request, so it can be set before or after the routes are
 * installed.
 */
#include "homesim/demo/PagesDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <memory>

namespace tolvane::homesim {

namespace {

// Made once per installPagesDemo call and kept alive by the route handlers that capture its shared
// pointer. A deleted page therefore stays gone until the routes are installed again, which reloads
// the fixture.
struct PagesDemoState {
    QList<QJsonObject> pages; // fixture records (with "lines")
    QString nextTicketHost;   // scripted foreign host for the next open
};

// Guards both the origin and PagesHostState. QMutex is not recursive here, so code holding it must
// not call pagesDemoOrigin or pagesDemoPrefix, which lock it again and would deadlock.
QMutex& pagesDemoLock()
{
    static QMutex m;
    return m;
}

/// What the home server and the pages host share: the one-time tickets the
/// home server gave out, the cookies the pages host set, and scripted answers
/// of the pages host per page id.
struct PagesHostState {
    QSet<QString> tickets;
    QSet<QString> cookies;
    QHash<QString, QList<QString>> scripted; // page id -> "stall", "401", "500" answers, in order
};

// Hands out a reference to process-wide state, so the caller must hold pagesDemoLock for as long
// as it uses the reference.
PagesHostState& pagesHostState()
{
    static PagesHostState state;
    return state;
}

const QByteArray kPagesCookieName = "tn_pages";

// Returns the stored value by reference without locking; pagesDemoOrigin and setPagesDemoOrigin
// take the lock around it.
QUrl& pagesDemoOriginValue()
{
    static QUrl origin(QStringLiteral("https://pages.tolvane.app"));
    return origin;
}

// Text form of the current origin, to which callers append a path such as "/p/". It locks
// pagesDemoLock through pagesDemoOrigin, so call it with the lock released.
QString pagesDemoPrefix()
{
    return pagesDemoOrigin().toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash);
}

// Builds a new list on each call, so the home server can remove records from its copy without
// touching what the pages host serves. A missing "pages" key gives an empty list.
QList<QJsonObject> pagesDemoFixture()
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : DemoFleet::fixture(QStringLiteral("pages/pages")).value(QStringLiteral("pages")).toArray())
        out.append(v.toObject());
    return out;
}

/// The record as the routes describe it: the fixture without "lines", with
/// its address on the pages origin.
QJsonObject pagesDemoRecord(QJsonObject page)
{
    page.remove(QStringLiteral("lines"));
    page.insert(QStringLiteral("url"),
                pagesDemoPrefix() + QStringLiteral("/p/") + page.value(QStringLiteral("pageId")).toString() + QLatin1Char('/'));
    return page;
}

SimResponse pagesDemoRefused(const QString& message, int status)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}}, status);
}

// Escapes angle brackets, ampersands and double quotes, so fixture and query text shows up as text
// and cannot open a tag in the HTML it is placed in.
QByteArray pagesDemoEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

QUrl pagesDemoOrigin()
{
    QMutexLocker guard(&pagesDemoLock());
    return pagesDemoOriginValue();
}

// Affects the next address built, also on servers already installed, because no handler keeps a
// copy of the origin.
void setPagesDemoOrigin(const QUrl& origin)
{
    QMutexLocker guard(&pagesDemoLock());
    pagesDemoOriginValue() = origin;
}

void installPagesDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    auto state = std::make_shared<PagesDemoState>();
    state->pages = pagesDemoFixture();
    // Linear search by pageId, -1 when absent. The index holds only until the list changes, so
    // handlers look it up anew on each request instead of storing it.
    const auto find = [state](const QString& id) -> qsizetype {
        for (qsizetype i = 0; i < state->pages.size(); ++i)
            if (state->pages.at(i).value(QStringLiteral("pageId")).toString() == id) return i;
        return -1;
    };

    server.route("GET", QStringLiteral("/api/home/pages"), signedIn([state](const SimRequest&) {
                     QJsonArray pages;
                     for (const QJsonObject& p : state->pages) pages.append(pagesDemoRecord(p));
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("pages"), pages}});
                 }));
    // Routes are registered per known id and stay registered after a delete; from then on find
    // returns -1 and they answer 404.
    for (const char* raw : kDemoPageIds) {
        const QString id = QString::fromLatin1(raw);
        const QString path = QStringLiteral("/api/home/pages/") + id;
        server.route("GET", path, signedIn([state, find, id](const SimRequest&) {
                         const qsizetype at = find(id);
                         if (at < 0) return pagesDemoRefused(QStringLiteral("Page not found."), 404);
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                              {QStringLiteral("page"), pagesDemoRecord(state->pages.at(at))}});
                     }));
        server.route("DELETE", path, signedIn([state, find, id](const SimRequest& request) {
                         // The second test insists on an Origin header, so a DELETE that carries
                         // none is refused with 403 whatever the first test says.
                         if (!DemoFleet::isSameOriginOrAbsent(request) || !request.headers.contains("origin"))
                             return pagesDemoRefused(QStringLiteral("Cross-origin request refused."), 403);
                         const qsizetype at = find(id);
                         if (at < 0) return pagesDemoRefused(QStringLiteral("Page not found."), 404);
                         state->pages.removeAt(at);
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("pageId"), id}});
                     }));
        server.route("GET", path + QStringLiteral("/open"), signedIn([state, find, id](const SimRequest&) {
                         if (find(id) < 0) return pagesDemoRefused(QStringLiteral("Page not found."), 404);
                         const QString ticket = QUuid::createUuid().toString(QUuid::Id128);
                         {
                             // The lock is confined to this block because pagesDemoPrefix, called
                             // just below, takes the same mutex.
                             QMutexLocker guard(&pagesDemoLock());
                             pagesHostState().tickets.insert(ticket);
                         }
                         QString origin = pagesDemoPrefix();
                         if (!state->nextTicketHost.isEmpty()) {
                             origin = QStringLiteral("https://") + state->nextTicketHost;
                             state->nextTicketHost.clear();
                         }
                         return SimResponse::json(
                             QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("url"), origin + QStringLiteral("/p/") + id +
                                                                     QStringLiteral("/?ticket=") + ticket}});
                     }));
    }
    // Requires three non-empty strings and names the first one missing, in the order pageId, name,
    // requestId. The "vt-" ticket is not added to the shared ticket set, so the pages host does
    // not accept it for admission.
    server.route("POST", QStringLiteral("/api/home/pages/vault-entry-ticket"), signedIn([find](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     for (const char* key : {"pageId", "name", "requestId"})
                         if (!body.value(QLatin1String(key)).isString() || body.value(QLatin1String(key)).toString().isEmpty())
                             return pagesDemoRefused(QStringLiteral("%1 is required").arg(QLatin1String(key)), 400);
                     if (find(body.value(QStringLiteral("pageId")).toString()) < 0)
                         return pagesDemoRefused(QStringLiteral("Page not found."), 404);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("ticket"), QStringLiteral("vt-") +
                                                                                         QUuid::createUuid().toString(QUuid::Id128)}});
                 }));
    server.route("POST", QStringLiteral("/api/homesim/pages/script"), [state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        // Testing for the key lets a script that sends only answers leave the pending host alone,
        // while an empty "ticketHost" cancels it.
        if (body.contains(QStringLiteral("ticketHost")))
            state->nextTicketHost = body.value(QStringLiteral("ticketHost")).toString();
        // {"pageId": id, "answers": ["stall", "401", "500", ...]}: the pages
        // host's next answers for that page, one each.
        const QString pageId = body.value(QStringLiteral("pageId")).toString();
        if (!pageId.isEmpty()) {
            QMutexLocker guard(&pagesDemoLock());
            // New answers queue up behind those not yet served; posting again does not replace
            // them.
            QList<QString>& answers = pagesHostState().scripted[pageId];
            for (const QJsonValue& answer : body.value(QStringLiteral("answers")).toArray()) answers.append(answer.toString());
        }
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
    server.route("GET", QStringLiteral("/demo/web/welcome.html"), [](const SimRequest&) {
        return SimResponse::html(DemoFleet::fixtureFile(QStringLiteral("pages/welcome.html")));
    });
    server.route("GET", QStringLiteral("/vault-entry"), [](const SimRequest& request) {
        QByteArray html = DemoFleet::fixtureFile(QStringLiteral("pages/vault-entry.html"));
        html.replace("{{label}}", pagesDemoEscaped(request.queryValue(QStringLiteral("label"))));
        html.replace("{{name}}", pagesDemoEscaped(request.queryValue(QStringLiteral("name"))));
        return SimResponse::html(html);
    });
}

// Registers one route per fixture page with its HTML built in advance, so deleting a page on the
// home server does not remove it here. Tickets and cookies issued earlier stay valid, as only the
// scripted answers are cleared.
void installPagesHost(HomeServer& pagesHost)
{
    {
        // A new pages host starts with no scripted answers: one an earlier
        // host never served would stall its first page.
        QMutexLocker guard(&pagesDemoLock());
        pagesHostState().scripted.clear();
    }
    const QList<QJsonObject> pages = pagesDemoFixture();
    const QByteArray script = DemoFleet::fixtureFile(QStringLiteral("pages/page-script.html"));
    for (const QJsonObject& page : pages) {
        const QString pageId = page.value(QStringLiteral("pageId")).toString();
        QByteArray html = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" +
                          pagesDemoEscaped(page.value(QStringLiteral("title")).toString()) +
                          "</title></head><body style=\"font-family: sans-serif; margin: 32px;\"><h1>" +
                          pagesDemoEscaped(page.value(QStringLiteral("title")).toString()) + "</h1><ul>";
        for (const QJsonValue& line : page.value(QStringLiteral("lines")).toArray())
            html += "<li>" + pagesDemoEscaped(line.toString()) + "</li>";
        html += "</ul>";
        // Works on a copy because replace edits in place; the template must keep its placeholders
        // for the next page.
        QByteArray tools = script;
        tools.replace("{{pageId}}", pageId.toUtf8());
        tools.replace("{{sessionTitle}}", pagesDemoEscaped(page.value(QStringLiteral("sessionTitle")).toString()));
        html += tools + "</body></html>";
        pagesHost.route("GET", QStringLiteral("/p/") + pageId + QLatin1Char('/'), [html, pageId](const SimRequest& request) {
            QString scripted;
            bool admitted = false;
            QByteArray setCookie;
            {
                QMutexLocker guard(&pagesDemoLock());
                PagesHostState& state = pagesHostState();
                QList<QString>& answers = state.scripted[pageId];
                // Each request for the page uses up one answer, admitted or not. A text other than
                // "stall", "500" or "401" also takes its turn but leaves the normal outcome
                // unchanged.
                if (!answers.isEmpty()) scripted = answers.takeFirst();
                const QString ticket = request.queryValue(QStringLiteral("ticket"));
                // remove returns true only if the ticket was present, so checking and spending it
                // are one step under the lock. A reload with the same ticket must get in by
                // cookie.
                if (!ticket.isEmpty() && state.tickets.remove(ticket)) {
                    // A ticket is spent once and leaves a cookie for the direct address.
                    const QString cookie = QUuid::createUuid().toString(QUuid::Id128);
                    state.cookies.insert(cookie);
                    // "Path=/" makes the browser send the cookie for every page address, not just
                    // the one opened with the ticket. Max-Age of 86400 seconds is 24 hours.
                    setCookie = kPagesCookieName + '=' + cookie.toLatin1() + "; Path=/; Max-Age=86400; HttpOnly";
                    admitted = true;
                }
                // For "x=1; tn_pages=abc" the second part is trimmed, matches the prefix, and
                // mid(9) yields "abc" to look up. Including '=' in the prefix keeps a cookie with
                // a longer name from matching.
                for (const QByteArray& part : request.header("cookie").split(';')) {
                    const QByteArray pair = part.trimmed();
                    if (pair.startsWith(kPagesCookieName + '=') &&
                        state.cookies.contains(QString::fromLatin1(pair.mid(kPagesCookieName.size() + 1))))
                        admitted = true;
                }
            }
            // Scripted answers are decided before admission: "stall" and "500" reach any caller,
            // and "401" turns away even a visitor with a good ticket or cookie.
            if (scripted == QLatin1String("stall")) return SimResponse::faulty(SimResponse::Fault::Stall);
            if (scripted == QLatin1String("500")) return SimResponse::html("<h1>Server error</h1>", 500);
            if (scripted == QLatin1String("401") || !admitted)
                return SimResponse::html("<!doctype html><title>Sign in</title><h1>Sign in to see this page</h1>", 401);
            SimResponse response = SimResponse::html(html);
            // Set only when a ticket was just spent; a visit admitted by cookie does not renew it.
            if (!setCookie.isEmpty()) response.withHeader("Set-Cookie", setCookie);
            return response;
        });
    }
    // The pages host's root, which the app's warm web view loads.
    pagesHost.route("GET", QStringLiteral("/"), [](const SimRequest&) {
        return SimResponse::html("<!doctype html><title>Tolvane pages</title>");
    });
}

// Only %1 is filled in here, with the first demo page id. The double-brace placeholders stay in
// the text until pagesDemoFill replaces them for a given request.
QString pagesDemoMessage()
{
    return QStringLiteral("Links for today: the [welcome page]({{server}}/demo/web/welcome.html) and the "
                          "[release plan]({{pages}}/p/%1/). Not for opening here: [add a computer](tolvane://add-computer) "
                          "and [the password file](file:///etc/passwd).")
        .arg(QLatin1String(kDemoPageIds[0]));
}

QJsonObject pagesDemoFill(QJsonObject event, const SimRequest& request)
{
    const QString content = event.value(QStringLiteral("content")).toString();
    if (!content.contains(QLatin1String("{{"))) return event;
    QString filled = content;
    filled.replace(QLatin1String("{{server}}"), QStringLiteral("http://") + QString::fromLatin1(request.header("host")));
    filled.replace(QLatin1String("{{pages}}"), pagesDemoPrefix());
    event.insert(QStringLiteral("content"), filled);
    return event;
}

} // namespace tolvane::homesim
