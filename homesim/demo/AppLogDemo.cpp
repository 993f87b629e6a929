/*
 * Answers each posted report with a fixed ok after checking its form, and does nothing else with
 * it.
 */
#include "homesim/demo/AppLogDemo.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::homesim {

void installAppLogDemo(HomeServer& server)
{
    server.route("POST", QStringLiteral("/api/app-log"), [](const SimRequest& request) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        // An array or an empty body ends here too, since a parse without error is not enough.
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return SimResponse::error(400, QStringLiteral("A report is one JSON object."));
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
}

} // namespace tolvane::homesim
