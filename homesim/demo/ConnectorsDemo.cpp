/*
 * Answers the connector, MCP server, grant and app routes of a demo home server from one state
 * held in memory and filled from fixtures. installConnectorsDemo loads that state, builds a
 * wrapper around handlers and passes both to three helpers that register the routes. A wrapped
 * route goes through the sign-in first, then takes a queued scripted answer if there is one, and
 * otherwise runs its own handler. PUT and DELETE handlers write to the shared state, so later GET
 * answers show the change. A scripted answer replaces the handler completely, so nothing is
 * changed by that request.
 */
#include "homesim/demo/ConnectorsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace tolvane::homesim {

namespace {

// One queued answer: the word that picks the response, and how many requests it still covers.
struct ConnectorsDemoScript {
    QString answer;
    // Counts down only while above zero. A value of -1, and 0 just as well, therefore keeps the
    // answer at the front of its queue for good.
    int times = 1;
};

// The route handlers hold this through a shared_ptr, so it lives as long as one of them, or the
// pointer returned to the caller, is still around.
struct ConnectorsDemoState {
    QJsonObject tools;
    QJsonObject servers;
    // Keyed by server id; each value is the whole answer of that server's tools route.
    QJsonObject serverTools;
    QJsonArray grants;
    QString grantsEndpoint;
    QJsonArray connections;
    QString connectionsEndpoint;
    // One queue per route name. The front entry answers until it is used up, then the next one
    // takes over.
    QHash<QString, QList<ConnectorsDemoScript>> script;

    // Takes the answer for one request, or nullopt when the real handler should run. With "404"
    // once and then "500" twice in the queue, four calls give 404, 500, 500 and nullopt.
    std::optional<QString> takeScript(const QString& route)
    {
        QList<ConnectorsDemoScript>& queue = script[route];
        if (queue.isEmpty()) return std::nullopt;
        ConnectorsDemoScript& first = queue.first();
        // Copied before the count is touched, because removeFirst() below destroys the entry that
        // `first` refers to.
        const QString answer = first.answer;
        if (first.times > 0 && --first.times == 0) queue.removeFirst();
        return answer;
    }

    // Finds the first entry with this "id", or -1 if there is none. Callers must test for -1
    // before they use the index with at(), replace() or removeAt().
    static int indexOf(const QJsonArray& list, const QString& id)
    {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i).toObject().value(QStringLiteral("id")).toString() == id) return int(i);
        return -1;
    }
};

QString connectorsDemoNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// A body that is missing or not an object yields an empty id, which then goes through the same
// lookup as any other id and normally ends in a 404.
QString connectorsDemoId(const SimRequest& request)
{
    return request.json().toObject().value(QStringLiteral("id")).toString();
}

/// The "ok": false answer of a route, in the shape the route answers with.
SimResponse connectorsDemoRefusal(const QString& route, const ConnectorsDemoState& state, const SimRequest& request)
{
    // Spelled as a QJsonValue once so that each object below carries a JSON false. The branches
    // differ because a client reads other fields next to "ok" on each route.
    const QJsonValue no(false);
    if (route == QLatin1String("tools") || route == QLatin1String("servers") || route == QLatin1String("server-tools"))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), no}, {QStringLiteral("error"), QStringLiteral("Feature disabled")}});
    if (route == QLatin1String("grants"))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), no},
                                             {QStringLiteral("grants"), state.grants},
                                             {QStringLiteral("endpoint"), state.grantsEndpoint}});
    // These two look the grant up as the real handlers do, so an unknown id is a 404 even when a
    // refusal is scripted. A known grant is returned unchanged, since the state is const here.
    if (route == QLatin1String("grant-control") || route == QLatin1String("grant-revoke")) {
        const int index = ConnectorsDemoState::indexOf(state.grants, connectorsDemoId(request));
        if (index < 0) return SimResponse::error(404, QStringLiteral("No such grant"));
        QJsonObject answer{{QStringLiteral("ok"), no}, {QStringLiteral("grant"), state.grants.at(index)}};
        if (route == QLatin1String("grant-control"))
            answer.insert(QStringLiteral("message"), QStringLiteral("Automatic control was not changed."));
        return SimResponse::json(answer);
    }
    // The list is empty here even if the state holds apps, while the normal answer of this route
    // has no "ok" field at all.
    if (route == QLatin1String("connections"))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), no},
                                             {QStringLiteral("connections"), QJsonArray()},
                                             {QStringLiteral("endpoint"), state.connectionsEndpoint}});
    // Reached by "scopes" and "connection-remove", which answer a refusal with the bare flag.
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), no}});
}

// Turns a script word into a response. The route name and the request matter only to "ok-false",
// whose shape depends on them.
SimResponse connectorsDemoScripted(const QString& answer, const QString& route, const ConnectorsDemoState& state,
                                   const SimRequest& request)
{
    if (answer == QLatin1String("404")) return SimResponse::error(404, QStringLiteral("not_found"));
    if (answer == QLatin1String("500")) return SimResponse::error(500, QStringLiteral("The home server hit an internal error"));
    if (answer == QLatin1String("stall")) return SimResponse::faulty(SimResponse::Fault::Stall);
    if (answer == QLatin1String("ok-false")) return connectorsDemoRefusal(route, state, request);
    // Also the fallback: a word that none of the tests above knows ends up here, because the
    // script route does not check the words it is given.
    return SimResponse::json(QJsonArray{QStringLiteral("not"), QStringLiteral("an object")}); // "wrong-shape"
}

// Registers the read-only routes. The handlers read the state at request time, so an edit of the
// servers object by the caller shows up in the next answer.
void installConnectorsCatalogRoutes(HomeServer& server, const std::shared_ptr<ConnectorsDemoState>& state,
                                    const std::function<DemoHandler(QString, DemoHandler)>& scripted)
{
    server.route("GET", QStringLiteral("/api/home/connections/tools"),
                 scripted(QStringLiteral("tools"), [state](const SimRequest&) { return SimResponse::json(state->tools); }));
    server.route("GET", QStringLiteral("/api/home/mcp/servers"),
                 scripted(QStringLiteral("servers"), [state](const SimRequest&) { return SimResponse::json(state->servers); }));
    // Each server id gets a fixed path, taken from the list as it is during installation. A server
    // put into the list later is listed, but this loop has not registered a tools path for it.
    for (const QJsonValue& value : state->servers.value(QStringLiteral("servers")).toArray()) {
        const QString id = value.toObject().value(QStringLiteral("id")).toString();
        server.route("GET", QStringLiteral("/api/home/mcp/servers/") + id + QStringLiteral("/tools"),
                     scripted(QStringLiteral("server-tools"), [state, id](const SimRequest&) {
                         // An id without an entry in the fixture gives an empty object with status
                         // 200, not an error.
                         return SimResponse::json(state->serverTools.value(id).toObject());
                     }));
    }
}

// Registers reading, changing and revoking grants. The changing handlers finish their checks
// before they write, so a rejected request leaves the list as it was.
void installConnectorsGrantRoutes(HomeServer& server, const std::shared_ptr<ConnectorsDemoState>& state,
                                  const std::function<DemoHandler(QString, DemoHandler)>& scripted)
{
    server.route("GET", QStringLiteral("/api/home/mcp/grants"), scripted(QStringLiteral("grants"), [state](const SimRequest&) {
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("grants"), state->grants},
                                                          {QStringLiteral("endpoint"), state->grantsEndpoint}});
                 }));
    server.route("PUT", QStringLiteral("/api/home/mcp/grants/control"),
                 scripted(QStringLiteral("grant-control"), [state](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     // Kept as a QJsonValue so that a missing field or a string such as "true" can
                     // be told from a real boolean; toBool() alone would read both as false.
                     const QJsonValue enabled = body.value(QStringLiteral("enabled"));
                     if (!enabled.isBool()) return SimResponse::error(400, QStringLiteral("enabled must be true or false"));
                     // Any non-empty password passes. This check comes before the lookup, so an
                     // empty password with an unknown id gives 403 and not 404.
                     if (body.value(QStringLiteral("password")).toString().isEmpty())
                         return SimResponse::error(403, QStringLiteral("Enter your password to change automatic control."));
                     const int index = ConnectorsDemoState::indexOf(state->grants, body.value(QStringLiteral("id")).toString());
                     if (index < 0) return SimResponse::error(404, QStringLiteral("No such grant"));
                     QJsonObject grant = state->grants.at(index).toObject();
                     // Built afresh on each change, so nothing of an earlier lease is kept.
                     // Turning control off for grant "g1" gives "lease-g1" with both "enabledAt"
                     // and "revokedAt" set to the time of the request.
                     QJsonObject lease{{QStringLiteral("id"), QStringLiteral("lease-") + grant.value(QStringLiteral("id")).toString()},
                                       {QStringLiteral("mode"), QStringLiteral("until-revoked")},
                                       {QStringLiteral("enabledAt"), connectorsDemoNow()}};
                     if (!enabled.toBool()) lease.insert(QStringLiteral("revokedAt"), connectorsDemoNow());
                     grant.insert(QStringLiteral("controlLease"), lease);
                     // The grant was edited as a copy, as Qt's JSON arrays hand out values;
                     // without this write-back the next GET would still show the old lease.
                     state->grants.replace(index, grant);
                     const QString label = grant.value(QStringLiteral("label")).toString();
                     return SimResponse::json(QJsonObject{
                         {QStringLiteral("ok"), true},
                         {QStringLiteral("grant"), grant},
                         {QStringLiteral("message"), (enabled.toBool() ? QStringLiteral("Automatic control is on for ")
                                                                       : QStringLiteral("Automatic control is off for ")) +
                                                         label + QLatin1Char('.')}});
                 }));
    server.route("DELETE", QStringLiteral("/api/home/mcp/grants"), scripted(QStringLiteral("grant-revoke"), [state](const SimRequest& request) {
                     const int index = ConnectorsDemoState::indexOf(state->grants, connectorsDemoId(request));
                     if (index < 0) return SimResponse::error(404, QStringLiteral("No such grant"));
                     // Taken out before the removal, because the answer returns the grant and the
                     // index no longer points to it afterwards.
                     const QJsonValue grant = state->grants.at(index);
                     state->grants.removeAt(index);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("grant"), grant}});
                 }));
}

// Registers the routes of the connected apps, which are found by id in the same way as grants.
void installConnectorsAppRoutes(HomeServer& server, const std::shared_ptr<ConnectorsDemoState>& state,
                                const std::function<DemoHandler(QString, DemoHandler)>& scripted)
{
    server.route("GET", QStringLiteral("/api/home/mcp/connections"), scripted(QStringLiteral("connections"), [state](const SimRequest&) {
                     return SimResponse::json(QJsonObject{{QStringLiteral("connections"), state->connections},
                                                          {QStringLiteral("endpoint"), state->connectionsEndpoint}});
                 }));
    server.route("PUT", QStringLiteral("/api/home/mcp/connections/scopes"),
                 scripted(QStringLiteral("scopes"), [state](const SimRequest& request) {
                     // The full set of accepted scope names; a request with a single other name is
                     // rejected as a whole.
                     static const QStringList known{QStringLiteral("tolvane.sessions.read"), QStringLiteral("tolvane.sessions.write"),
                                                    QStringLiteral("tolvane.sessions.mutate")};
                     const QJsonObject body = request.json().toObject();
                     // Compares with a JSON true, so 1 or the string "true" does not count as a
                     // confirmation.
                     if (body.value(QStringLiteral("confirm")) != QJsonValue(true))
                         return SimResponse::error(400, QStringLiteral("Confirm the permission change."));
                     const QJsonValue scopes = body.value(QStringLiteral("scopes"));
                     if (!scopes.isArray()) return SimResponse::error(400, QStringLiteral("scopes must be a list"));
                     // An entry that is not a string converts to an empty string and fails here
                     // too. An empty list has nothing to fail on and takes all scopes away from
                     // the app.
                     for (const QJsonValue& scope : scopes.toArray())
                         if (!known.contains(scope.toString())) return SimResponse::error(400, QStringLiteral("unknown_scope"));
                     const int index = ConnectorsDemoState::indexOf(state->connections, body.value(QStringLiteral("id")).toString());
                     if (index < 0) return SimResponse::error(404, QStringLiteral("No such app"));
                     QJsonObject app = state->connections.at(index).toObject();
                     // Replaces the whole list and merges nothing: an app with read and write that
                     // is sent only read keeps only read.
                     app.insert(QStringLiteral("scopes"), scopes);
                     state->connections.replace(index, app);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("connection"), app}});
                 }));
    server.route("DELETE", QStringLiteral("/api/home/mcp/connections"),
                 scripted(QStringLiteral("connection-remove"), [state](const SimRequest& request) {
                     const int index = ConnectorsDemoState::indexOf(state->connections, connectorsDemoId(request));
                     if (index < 0) return SimResponse::error(404, QStringLiteral("No such app"));
                     state->connections.removeAt(index);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));
}

} // namespace

// Call once per server: each call builds its own state, so changes and scripts on one server do
// not reach another.
std::shared_ptr<QJsonObject> installConnectorsDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<ConnectorsDemoState>();
    state->tools = DemoFleet::fixture(QStringLiteral("connectors/tools"));
    state->servers = DemoFleet::fixture(QStringLiteral("connectors/servers"));
    state->serverTools = DemoFleet::fixture(QStringLiteral("connectors/server-tools"));
    const QJsonObject grants = DemoFleet::fixture(QStringLiteral("connectors/grants"));
    state->grants = grants.value(QStringLiteral("grants")).toArray();
    state->grantsEndpoint = grants.value(QStringLiteral("endpoint")).toString();
    const QJsonObject apps = DemoFleet::fixture(QStringLiteral("connectors/app-connections"));
    state->connections = apps.value(QStringLiteral("connections")).toArray();
    state->connectionsEndpoint = apps.value(QStringLiteral("endpoint")).toString();

    // A signed-in handler that takes a scripted answer of `route` first.
    const std::function<DemoHandler(QString, DemoHandler)> scripted = [state, signedIn](QString route, DemoHandler handler) {
        // The script is looked up inside the signed-in handler, so a request that the sign-in
        // turns away does not use up a scripted answer.
        return signedIn([state, route, handler = std::move(handler)](const SimRequest& request) {
            if (const auto answer = state->takeScript(route)) return connectorsDemoScripted(*answer, route, *state, request);
            return handler(request);
        });
    };

    // Signed in but not wrapped by `scripted`, so the control route itself cannot be scripted.
    server.route("POST", QStringLiteral("/api/homesim/connectors/script"), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QString route = body.value(QStringLiteral("route")).toString();
        const QString answer = body.value(QStringLiteral("answer")).toString();
        if (route.isEmpty() || answer.isEmpty()) return SimResponse::error(400, QStringLiteral("route and answer are required"));
        // Appends and does not replace, so earlier entries answer first, and one queued with -1
        // blocks those behind it. A missing or non-numeric "times" becomes 1. The route name is
        // not checked; an unknown one is queued but never taken.
        state->script[route].append(ConnectorsDemoScript{answer, body.value(QStringLiteral("times")).toInt(1)});
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    // The servers must be loaded by now, because the catalogue helper reads their ids to register
    // paths.
    installConnectorsCatalogRoutes(server, state, scripted);
    installConnectorsGrantRoutes(server, state, scripted);
    installConnectorsAppRoutes(server, state, scripted);
    // An aliasing shared_ptr: it points at the servers object but owns the whole state. The caller
    // edits the very object that the servers route returns, and the state stays alive while the
    // caller holds it.
    return std::shared_ptr<QJsonObject>(state, &state->servers);
}

} // namespace tolvane::homesim
