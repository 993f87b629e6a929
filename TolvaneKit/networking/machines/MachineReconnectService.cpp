#include "TolvaneKit/networking/machines/MachineReconnectService.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

QByteArray MachineReconnectService::requestBody(bool check)
{
    QJsonObject body;
    if (check) body.insert(QStringLiteral("check"), true);
    return json::toBytes(body);
}

QCoro::Task<MachineReconnectResult> MachineReconnectService::reconnect(QString machineId, bool check, APIClient client)
{
    const Endpoint endpoint = Endpoint::machineReconnect(machineId);
    QCoro::Task<MachineReconnectResult> request = client.post<MachineReconnectResult>(endpoint, requestBody(check));
    MachineReconnectResult answer = co_await std::move(request);
    if (answer.ok) co_return answer;
    throw APIError::transport(answer.error.value_or(QStringLiteral("Reconnect could not run.")));
}

} // namespace tolvane
