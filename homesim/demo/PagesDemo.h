#pragma once
// The demo pages: the home server's pages routes, a pages host of its own and
// the demo conversation message that links to both.
//
// Home server (signed in):
//   GET    "/api/home/pages"                         {"ok": true, "pages": [...]}
//   GET    "/api/home/pages/<id>"                    {"ok": true, "page": {...}}
//   DELETE "/api/home/pages/<id>"                    same-origin only; {"ok": true, "pageId": id}
//   GET    "/api/home/pages/<id>/open?format=json"   {"ok": true, "url": <pages origin>/p/<id>/?ticket=...}
//   POST   "/api/home/pages/vault-entry-ticket"      {pageId, name, requestId} -> {"ok": true, "ticket": ...}
//   POST   "/api/homesim/pages/script"               {"ticketHost": h} makes the next open answer a
//                                                    ticket on host h (a foreign host, for tests and the demo)
// Home server (public): "/demo/web/welcome.html" (for the in-app web sheet), "/vault-entry".
// Pages host: "/p/<id>/" shows the page's title and lines.
// Page ids and records come from homesim/fixtures/pages/pages.json.

#include "homesim/HomeServer.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace tolvane::homesim {

struct SimRequest;

/// The demo page ids.
inline constexpr const char* kDemoPageIds[] = {"RlsPlanDemoPage0000001", "ChecklistDemoPage00002"};

/// Where page addresses point: the built-in pages origin until a pages host
/// is served (then its loopback origin).
QUrl pagesDemoOrigin();
void setPagesDemoOrigin(const QUrl& origin);

void installPagesDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);
/// The routes of the pages host itself.
void installPagesHost(HomeServer& pagesHost);

/// The demo message with a web link and a page link (and the two links the
/// app must not open), written with the placeholders "{{server}}" and
/// "{{pages}}".
QString pagesDemoMessage();
/// `event` with its content's placeholders filled: "{{server}}" with
/// "http://" + the host and port the client used, "{{pages}}" with the pages
/// origin.
QJsonObject pagesDemoFill(QJsonObject event, const SimRequest& request);

} // namespace tolvane::homesim
