#pragma once
// The host on which the service serves the pages that agents publish. Every
// page address is "https://" + this host + "/p/" + a 22-character page id.

#include <QtCore/QString>

namespace tolvane::TolvanePagesHost {

inline QString webHost()
{
    return QStringLiteral("pages.tolvane.app");
}

} // namespace tolvane::TolvanePagesHost
