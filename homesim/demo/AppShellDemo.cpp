#include "homesim/demo/AppShellDemo.h"

#include <QtCore/QJsonObject>

namespace tolvane::homesim {

void installAppShellDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    server.route("GET", QStringLiteral("/api/home/account-profile"), guard([](const SimRequest&) {
                     const QJsonObject profile{{QStringLiteral("account"), QString::fromLatin1(kDemoAccount)},
                                               {QStringLiteral("displayName"), QStringLiteral("Demo Owner")},
                                               {QStringLiteral("helperMessages"), QStringLiteral("collapsed")},
                                               {QStringLiteral("revision"), 1}};
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("profile"), profile},
                                                          {QStringLiteral("changed"), true},
                                                          {QStringLiteral("machineRevision"), 1}});
                 }));
}

} // namespace tolvane::homesim
