// NotifyCatalog::machines() over the process-wide machine registry: kept with
// the stores so that the catalogue model itself reads no process-wide state.
#include "TolvaneKit/models/notify/NotifyCatalog.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

namespace tolvane {

QMap<QString, QString> NotifyCatalog::machines()
{
    return machines(*MachineRegistrySnapshot::current());
}

} // namespace tolvane
