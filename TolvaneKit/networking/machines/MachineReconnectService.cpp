#include "TolvaneKit/networking/machines/MachineReconnectService.h"

namespace tolvane {

QByteArray MachineReconnectService::requestBody(bool check)
{
    QJsonObject body;
    if (check) body.insert(QStringLiteral("check"), true);
    return json::toBytes(body);
}

QCoro::Task<MachineReconnectResult> MachineReconnectService::reconnect(QString machineId, bool check, ServerPost post)
{
    const Endpoint endpoint = Endpoint::machineReconnect(machineId);
    QCoro::Task<QByteArray> request = post(endpoint, requestBody(check));
    const QByteArray body = co_await std::move(request);
    auto answer = decodeServerAnswer<MachineReconnectResult>(body, endpoint.path());
    if (answer.ok) co_return answer;
    throw APIError::transport(answer.error.value_or(QStringLiteral("Reconnect could not run.")));
}

} // namespace tolvane
