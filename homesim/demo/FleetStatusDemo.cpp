/*
 * Serves a fleet status report whose outcome depends on one shared mode string. The GET route
 * reads the mode on each request, and the POST route changes it, so a running client sees the new
 * outcome at its next poll. The mode is only replaced by names from the list of known ones.
 */
#include "homesim/demo/FleetStatusDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

namespace {

// Both the environment variable and the POST route are checked against this list; the comparison
// is case-sensitive.
const QStringList& fleetStatusModes()
{
    static const QStringList modes{QStringLiteral("report"), QStringLiteral("pending"), QStringLiteral("404"),
                                   QStringLiteral("401"),    QStringLiteral("500"),     QStringLiteral("malformed")};
    return modes;
}

// A mode without a branch of its own, such as "report", falls through to the normal report at the
// end, so a new mode needs an entry in the list and a branch here.
SimResponse fleetStatusAnswer(const QString& mode)
{
    if (mode == QLatin1String("pending")) return SimResponse::json(DemoFleet::fixture(QStringLiteral("notify/dozozaziviz-status-pending")));
    if (mode == QLatin1String("404")) return SimResponse::error(404, QStringLiteral("not found"));
    if (mode == QLatin1String("401")) return SimResponse::error(401, QStringLiteral("not signed in"));
    if (mode == QLatin1String("500")) return SimResponse::error(500, QStringLiteral("The fleet status report could not be read."));
    if (mode == QLatin1String("malformed")) {
        QJsonObject report = DemoFleet::fixture(QStringLiteral("notify/dozozaziviz-status"));
        // Only this member is spoiled; the rest stays valid, so the client's check of "counts"
        // itself is exercised.
        report.insert(QStringLiteral("counts"), QStringLiteral("nine"));
        return SimResponse::json(report);
    }
    return SimResponse::json(DemoFleet::fixture(QStringLiteral("notify/dozozaziviz-status")));
}

} // namespace

void installFleetStatusDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto mode = std::make_shared<QString>(QStringLiteral("report"));
    const QString configured = qEnvironmentVariable("TOLVANE_HOMESIM_STATUS_MODE").trimmed();
    // An unset or unknown value leaves "report" in place.
    if (fleetStatusModes().contains(configured)) *mode = configured;

    server.route("GET", QStringLiteral("/api/home/dozozaziviz-status"),
                 signedIn([mode](const SimRequest&) { return fleetStatusAnswer(*mode); }));
    server.route("POST", QStringLiteral("/api/homesim/dozozaziviz-status/mode"), signedIn([mode](const SimRequest& request) {
                     const QString asked = request.json().toObject().value(QStringLiteral("mode")).toString();
                     // The mode "401" affects only the GET answer, so this route can still switch
                     // back.
                     if (!fleetStatusModes().contains(asked)) return SimResponse::error(400, QStringLiteral("unknown mode"));
                     *mode = asked;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("mode"), asked}});
                 }));
}

} // namespace tolvane::homesim
