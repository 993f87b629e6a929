#pragma once
// Facts about the computer this process runs on that the app shows or matches
// against the fleet: its OS in the fleet's terms and its host name.

#include "TolvaneKit/models/machines/MachineOS.h"
#include "TolvaneKit/platform/HostOS.h"

#include <QtCore/QString>
#include <QtCore/QSysInfo>

namespace tolvane {

class HostSystem {
public:
    virtual ~HostSystem() = default;
    virtual MachineOS os() const { return HostOS::current(); }
    virtual QString hostName() const { return QSysInfo::machineHostName(); }
};

} // namespace tolvane
