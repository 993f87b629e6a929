#pragma once
// Connects or disconnects a machine of the fleet (the home server stops or
// resumes checking it; its sessions stay). Posts nothing itself: whoever
// completes a change announces it with
// `MachineNotifications::postMachineConnectionChanged`.

#include "TolvaneKit/models/machines/MachineConnectionState.h"
#include "TolvaneKit/networking/APIClient.h"

namespace tolvane::MachineConnectionService {

/// {"connected":true} or {"connected":false}.
QByteArray requestBody(bool connected);

/// POSTs to "/api/home/machines/<escaped key>/connection" and gives the
/// machine's new state. The server is asked for every key, "server" included.
/// Throws the client's error unchanged; an answer that is not ok or carries
/// no machine throws APIError::transport with the server's error text, else
/// "Could not update machine connection.".
QCoro::Task<MachineConnectionState> setConnected(bool connected, QString key, APIClient client);

} // namespace tolvane::MachineConnectionService
