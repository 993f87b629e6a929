#pragma once
// "Fix connection" of a fleet machine: POST
// "/api/home/machines/repair-helper?machine=<id>" (no body) through the API
// client, whose errors pass unchanged. The repair counts only when the answer
// says "ok": true and carries "health" with "ok": true; anything else throws
// the `ComputerError` "helper_repair_failed".

#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace tolvane::ComputerHelperRepairService {

/// The route: path and the single query item "machine", both percent-encoded.
QString repairPath(const QString& machine);
QString failedMessage();
QCoro::Task<void> fixConnection(QString machine, APIClient client);

} // namespace tolvane::ComputerHelperRepairService
