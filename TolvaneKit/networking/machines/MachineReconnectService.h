#pragma once
// Asks the home server to re-establish its connection to an offline machine,
// or only for the state of that connection. Following a reconnect over time
// (asking again while it reads "restarting") belongs to the caller.

#include "TolvaneKit/models/machines/MachineReconnectResult.h"
#include "TolvaneKit/networking/APIClient.h"

namespace tolvane::MachineReconnectService {

/// {"check":true} when only the state is asked for, else {}.
QByteArray requestBody(bool check);

/// POSTs to "/api/home/machines/<escaped key>/reconnect" and gives the
/// server's verdict as sent (also a state other than "online"). Throws the
/// client's error unchanged; an answer that is not ok throws
/// APIError::transport with the server's error text, else "Reconnect could
/// not run.".
QCoro::Task<MachineReconnectResult> reconnect(QString machineId, bool check, APIClient client);

} // namespace tolvane::MachineReconnectService
