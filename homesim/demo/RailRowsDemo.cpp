#include "homesim/demo/RailRowsDemo.h"

#include "homesim/DemoFleet.h"

namespace tolvane::homesim {

void installRailRowsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    const QJsonObject status = DemoFleet::fixture(QStringLiteral("rail-rows/continuity-status"));
    server.route("GET", QStringLiteral("/api/home/continuity/status"),
                 guard([status](const SimRequest&) { return SimResponse::json(status); }));
}

} // namespace tolvane::homesim
