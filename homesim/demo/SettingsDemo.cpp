/*
 * Serves the settings catalog from its fixture and lets a test script bad answers for later reads.
 * Both handlers hold the same state through a shared_ptr: the POST appends to the queue, and a GET
 * takes one entry off the front, or answers normally when the queue is empty.
 */
#include "homesim/demo/SettingsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <memory>

namespace tolvane::homesim {

namespace {

struct SettingsDemoState {
    // Answers still owed, oldest first. The POST lets in only "500" and "malformed", so the GET
    // can treat whatever isn't "500" as malformed.
    QStringList script;
};

} // namespace

void installSettingsDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<SettingsDemoState>();
    server.route("GET", QStringLiteral("/api/home/settings/catalog"), signedIn([state](const SimRequest&) {
                     QJsonObject catalog = DemoFleet::fixture(QStringLiteral("settings/catalog"));
                     if (!state->script.isEmpty()) {
                         const QString answer = state->script.takeFirst();
                         if (answer == QLatin1String("500")) return SimResponse::error(500, QStringLiteral("catalog unavailable"));
                         catalog.remove(QStringLiteral("badges")); // "malformed": a required member is missing
                     }
                     return SimResponse::json(catalog);
                 }));
    server.route("POST", QStringLiteral("/api/homesim/settings/script"), signedIn([state](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     const QString answer = body.value(QStringLiteral("answer")).toString();
                     if (answer != QLatin1String("500") && answer != QLatin1String("malformed"))
                         return SimResponse::error(400, QStringLiteral("unknown answer"));
                     const int times = body.value(QStringLiteral("times")).toInt(1);
                     // Calls add up: "500" with times 2, then "malformed" without times, makes the
                     // next three reads 500, 500 and malformed. Zero or less queues nothing and
                     // still answers ok.
                     for (int i = 0; i < times; ++i) state->script.append(answer);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));
}

} // namespace tolvane::homesim
