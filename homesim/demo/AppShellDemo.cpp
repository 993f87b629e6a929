#include "homesim/demo/AppShellDemo.h"

#include "homesim/demo/AttachPartsDemo.h"

#include <QtCore/QJsonObject>

namespace tolvane::homesim {

void installAppShellDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    // The profile routes are stateful (GET and PUT), with the callback route.
    installAttachPartsDemo(server, guard);
    installXcodeCloudDemo(server, guard);
}

} // namespace tolvane::homesim
