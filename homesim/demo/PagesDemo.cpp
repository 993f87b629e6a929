#include "homesim/demo/PagesDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QUuid>

#include <memory>

namespace tolvane::homesim {

namespace {

struct PagesDemoState {
    QList<QJsonObject> pages; // fixture records (with "lines")
    QString nextTicketHost;   // scripted foreign host for the next open
};

QMutex& pagesDemoLock()
{
    static QMutex m;
    return m;
}

QUrl& pagesDemoOriginValue()
{
    static QUrl origin(QStringLiteral("https://pages.tolvane.app"));
    return origin;
}

QString pagesDemoPrefix()
{
    return pagesDemoOrigin().toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash);
}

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

void setPagesDemoOrigin(const QUrl& origin)
{
    QMutexLocker guard(&pagesDemoLock());
    pagesDemoOriginValue() = origin;
}

void installPagesDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    auto state = std::make_shared<PagesDemoState>();
    state->pages = pagesDemoFixture();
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
        state->nextTicketHost = request.json().toObject().value(QStringLiteral("ticketHost")).toString();
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
    server.route("GET", QStringLiteral("/demo/web/welcome.html"), [](const SimRequest&) {
        return SimResponse::html(DemoFleet::fixtureFile(QStringLiteral("pages/welcome.html")));
    });
    server.route("GET", QStringLiteral("/vault-entry"), [](const SimRequest& request) {
        return SimResponse::html("<!doctype html><html><head><title>Vault entry</title></head><body><h1>" +
                                 pagesDemoEscaped(request.queryValue(QStringLiteral("label"))) + "</h1></body></html>");
    });
}

void installPagesHost(HomeServer& pagesHost)
{
    const QList<QJsonObject> pages = pagesDemoFixture();
    for (const QJsonObject& page : pages) {
        QByteArray html = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" +
                          pagesDemoEscaped(page.value(QStringLiteral("title")).toString()) +
                          "</title></head><body style=\"font-family: sans-serif; margin: 32px;\"><h1>" +
                          pagesDemoEscaped(page.value(QStringLiteral("title")).toString()) + "</h1><ul>";
        for (const QJsonValue& line : page.value(QStringLiteral("lines")).toArray())
            html += "<li>" + pagesDemoEscaped(line.toString()) + "</li>";
        html += "</ul></body></html>";
        pagesHost.route("GET", QStringLiteral("/p/") + page.value(QStringLiteral("pageId")).toString() + QLatin1Char('/'),
                        [html](const SimRequest&) { return SimResponse::html(html); });
    }
}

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
