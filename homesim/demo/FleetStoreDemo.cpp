/*
 * Answers session catalog requests from one fixture of sessions, filtered by machine and reshaped
 * into the catalog's row format. A script route sets two flags in a shared state, a wrong machine
 * name and a delay, and the catalog handler reads them on each request.
 */
#include "homesim/demo/FleetStoreDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

namespace {

// Both values start in the normal position, and a successful script call sets both.
struct FleetStoreDemoState {
    bool identityMismatch = false;
    int slowMs = 0;
};

// Turns a search row into a live catalog row. The name is joined from the two keys as
// "<cli>-<id>", and the ISO time becomes whole seconds since 1970: "1970-01-01T00:01:00Z" gives
// 60. A missing or unreadable time gives 0.
QJsonObject fleetDemoLiveRow(const QJsonObject& row)
{
    const QString cli = row.value(QStringLiteral("cli")).toString();
    const QString id = row.value(QStringLiteral("id")).toString();
    const QDateTime created = QDateTime::fromString(row.value(QStringLiteral("created")).toString(), Qt::ISODate);
    return QJsonObject{{QStringLiteral("name"), cli + QLatin1Char('-') + id},
                       {QStringLiteral("cli"), cli},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("created"), created.isValid() ? created.toSecsSinceEpoch() : 0},
                       {QStringLiteral("attached"), row.value(QStringLiteral("attached")).toBool()},
                       {QStringLiteral("title"), row.value(QStringLiteral("title")).toString()},
                       {QStringLiteral("local"), row.value(QStringLiteral("local")).toBool()}};
}

} // namespace

void installFleetStoreDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<FleetStoreDemoState>();
    // Read once at install and captured by value, so the handler doesn't load the fixture again
    // for each request.
    const QJsonArray rows = DemoFleet::fixture(QStringLiteral("session-search")).value(QStringLiteral("sessions")).toArray();

    server.route("GET", QStringLiteral("/api/home/session-catalog"), signedIn([state, rows](const SimRequest& request) {
                     const QString machine = request.queryValue(QStringLiteral("machine"));
                     if (machine.isEmpty()) return SimResponse::error(400, QStringLiteral("machine is required"));
                     QJsonArray live;
                     for (const QJsonValue& value : rows) {
                         const QJsonObject row = value.toObject();
                         // Filtering uses the machine asked for, even in mismatch mode. A machine
                         // unknown to the fixture gets an empty list, not an error.
                         if (row.value(QStringLiteral("machine")).toString() != machine) continue;
                         if (row.value(QStringLiteral("live")).toBool()) live.append(fleetDemoLiveRow(row));
                     }
                     // The mismatch answers with another machine's name, as a
                     // server that mixed up its catalogs would.
                     const QString named = !state->identityMismatch ? machine
                                           : machine == QLatin1String("server") ? QStringLiteral("workstation")
                                                                                 : QStringLiteral("server");
                     // In mismatch mode "server" is answered as "workstation" and any other
                     // machine as "server", so the name always differs from the request while the
                     // rows still belong to the machine asked for.
                     QJsonObject body{{QStringLiteral("ok"), true},
                                      {QStringLiteral("machine"), named},
                                      {QStringLiteral("live"), live},
                                      {QStringLiteral("history"), QJsonObject{}},
                                      {QStringLiteral("stale"), false}};
                     // This also depends on the machine asked for, not on the name in the answer.
                     if (machine == QLatin1String("server")) body.insert(QStringLiteral("conversations"), QJsonArray{});
                     SimResponse response = SimResponse::json(body);
                     // The missing-machine error above returns earlier and is therefore not
                     // delayed.
                     if (state->slowMs > 0) response.withDelay(state->slowMs);
                     return response;
                 }));

    server.route("POST", QStringLiteral("/api/homesim/fleet-store/script"), signedIn([state](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     // A missing or non-text "catalog" counts as "normal", so a script with only
                     // {"slowMs": 500} also ends a mismatch set before.
                     const QString catalog = body.value(QStringLiteral("catalog")).toString(QStringLiteral("normal"));
                     if (catalog != QLatin1String("normal") && catalog != QLatin1String("identity-mismatch"))
                         return SimResponse::error(400, QStringLiteral("unknown catalog mode"));
                     // A value that is missing or not a whole number reads as 0, which means no
                     // delay.
                     const int slowMs = body.value(QStringLiteral("slowMs")).toInt(0);
                     if (slowMs < 0 || slowMs > 60'000) return SimResponse::error(400, QStringLiteral("slowMs out of range"));
                     // State is written only after both checks have passed, so a refused script
                     // leaves the earlier settings untouched.
                     state->identityMismatch = catalog == QLatin1String("identity-mismatch");
                     state->slowMs = slowMs;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));
}

} // namespace tolvane::homesim
