#include "TolvaneKit/networking/machines/MachineConnectionService.h"

#include "TolvaneKit/models/machines/MachineConnectionResponse.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

QByteArray MachineConnectionService::requestBody(bool connected)
{
    return json::toBytes(QJsonObject{{QStringLiteral("connected"), connected}});
}

QCoro::Task<MachineConnectionState> MachineConnectionService::setConnected(bool connected, QString key,
                                                                           APIClient client)
{
    const Endpoint endpoint = Endpoint::machineConnection(key);
    QCoro::Task<MachineConnectionResponse> request =
        client.post<MachineConnectionResponse>(endpoint, requestBody(connected));
    const MachineConnectionResponse answer = co_await std::move(request);
    if (answer.ok && answer.machine) co_return *answer.machine;
    throw APIError::transport(answer.error.value_or(QStringLiteral("Could not update machine connection.")));
}

} // namespace tolvane
