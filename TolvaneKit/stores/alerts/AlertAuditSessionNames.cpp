// AlertAuditSession::machineAndCLI() over the process-wide machine registry:
// kept with the stores so that the record itself reads no process-wide state.
#include "TolvaneKit/models/alerts/AlertAuditSession.h"
#include "TolvaneKit/models/notify/NotifyCatalog.h"

namespace tolvane {

QString AlertAuditSession::machineAndCLI() const
{
    return machineAndCLI(NotifyCatalog::machines());
}

} // namespace tolvane
