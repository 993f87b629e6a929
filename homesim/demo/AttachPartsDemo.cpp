/*
 * Puts the account profile routes and the sign-in callback route over one state object. The
 * callback handler checks the required texts and then adds the whole body to that state, which is
 * also returned for the caller to share.
 */
#include "homesim/demo/AttachPartsDemo.h"

#include <QtCore/QJsonDocument>

namespace tolvane::homesim {

std::shared_ptr<AccountProfileDemoState> installAttachPartsDemo(
    HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    auto state = std::make_shared<AccountProfileDemoState>();
    state->install(server, guard);
    // The handler uses a plain pointer, which stays valid because the connection made below holds
    // a shared_ptr until the server is destroyed.
    AccountProfileDemoState* const raw = state.get();
    server.route("POST", QStringLiteral("/api/home/auth/callback"), guard([raw](const SimRequest& request) {
                     // A body that is not a JSON object becomes an empty one and so fails the loop
                     // at "machine".
                     const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                     // The first key that fails is the one named: a body with just machine and cli
                     // gets "id is missing."
                     for (const char* key : {"machine", "cli", "id", "callbackUrl"}) {
                         if (!body.value(QString::fromLatin1(key)).isString() ||
                             body.value(QString::fromLatin1(key)).toString().isEmpty())
                             return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                                  {QStringLiteral("error"),
                                                                   QStringLiteral("%1 is missing.").arg(QString::fromLatin1(key))}},
                                                      400);
                     }
                     raw->addCallback(body);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("message"), QStringLiteral("Delivered to the waiting CLI.")}});
                 }));
    // The routes hold the state by pointer: keep it alive with the server.
    QObject::connect(&server, &QObject::destroyed, [state] { Q_UNUSED(state); });
    return state;
}

} // namespace tolvane::homesim
