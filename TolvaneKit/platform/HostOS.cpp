/*
 * Qt's platform macros settle the answer at compile time, so no lookup happens while the program
 * runs.
 */
#include "TolvaneKit/platform/HostOS.h"

#include <QtCore/QtGlobal>

namespace tolvane {

MachineOS HostOS::current()
{
#if defined(Q_OS_LINUX)
    return MachineOS::linux;
#elif defined(Q_OS_MACOS)
    return MachineOS::macos;
#elif defined(Q_OS_WIN)
    return MachineOS::windows;
#else
    return MachineOS::unknown;
#endif
}

} // namespace tolvane
