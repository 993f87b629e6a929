/*
 * Creates the notifier on first use and never deletes it, so it lasts until the process ends.
 */
#include "TolvaneKit/stores/machines/MachineNotifications.h"

namespace tolvane {

MachineNotifications& MachineNotifications::shared()
{
    static MachineNotifications* instance = new MachineNotifications();
    return *instance;
}

} // namespace tolvane
