#include "homesim/demo/AttachPartsDemo.h"

#include "homesim/demo/AppShellDemo.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

namespace tolvane::homesim {

AccountProfileDemoState::AccountProfileDemoState()
    : m_profile{{QStringLiteral("account"), QString::fromLatin1(kDemoAccount)},
                {QStringLiteral("displayName"), QStringLiteral("Demo Owner")},
                {QStringLiteral("helperMessages"), QStringLiteral("collapsed")},
                {QStringLiteral("revision"), 1}}
{
}

void AccountProfileDemoState::install(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    auto answer = [this] {
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("profile"), m_profile},
                                             {QStringLiteral("changed"), true},
                                             {QStringLiteral("machineRevision"), m_profile.value(QStringLiteral("revision"))}});
    };
    server.route("GET", QStringLiteral("/api/home/account-profile"), guard([answer](const SimRequest&) { return answer(); }));
    server.route("PUT", QStringLiteral("/api/home/account-profile"), guard([this, answer](const SimRequest& request) {
                     QJsonParseError error;
                     const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
                     if (error.error != QJsonParseError::NoError || !doc.isObject())
                         return SimResponse::error(400, QStringLiteral("The profile change is not a JSON object."));
                     if (m_failingSaves > 0) {
                         --m_failingSaves;
                         return SimResponse::error(503, QStringLiteral("The profile store is not answering."));
                     }
                     const QJsonObject patch = doc.object();
                     if (!patch.value(QStringLiteral("revision")).isDouble())
                         return SimResponse::error(400, QStringLiteral("The profile change has no revision."));
                     for (const char* key : {"displayName", "appearance", "sendWhileWorking", "helperMessages", "avatarDataURL"}) {
                         const QString name = QString::fromLatin1(key);
                         if (!patch.contains(name)) continue;
                         const QJsonValue value = patch.value(name);
                         if (value.isNull()) m_profile.remove(name);
                         else if (value.isString()) m_profile.insert(name, value);
                         else return SimResponse::error(400, QStringLiteral("%1 must be text.").arg(name));
                     }
                     m_profile.insert(QStringLiteral("revision"), m_profile.value(QStringLiteral("revision")).toInteger() + 1);
                     return answer();
                 }));
    server.route("POST", QStringLiteral("/api/homesim/account-profile/fail-saves"), guard([this](const SimRequest& request) {
                     const QJsonValue times = request.json().toObject().value(QStringLiteral("times"));
                     if (!times.isDouble()) return SimResponse::error(400, QStringLiteral("times must be a number."));
                     failSaves(times.toInt());
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("failingSaves"), m_failingSaves}});
                 }));
    server.route("POST", QStringLiteral("/api/home/auth/callback"), guard([this](const SimRequest& request) {
                     const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                     for (const char* key : {"machine", "cli", "id", "callbackUrl"}) {
                         if (!body.value(QString::fromLatin1(key)).isString() ||
                             body.value(QString::fromLatin1(key)).toString().isEmpty())
                             return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                                  {QStringLiteral("error"),
                                                                   QStringLiteral("%1 is missing.").arg(QString::fromLatin1(key))}},
                                                      400);
                     }
                     m_callbacks.append(body);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("message"), QStringLiteral("Delivered to the waiting CLI.")}});
                 }));
}

std::shared_ptr<AccountProfileDemoState> installAttachPartsDemo(
    HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    auto state = std::make_shared<AccountProfileDemoState>();
    state->install(server, guard);
    // The routes hold the state by pointer: keep it alive with the server.
    QObject::connect(&server, &QObject::destroyed, [state] { Q_UNUSED(state); });
    return state;
}

} // namespace tolvane::homesim
