#include "TolvaneKit/networking/cli/CLIUpdateService.h"

#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

namespace {

QCoro::Task<CLIUpdateOperation> cliUpdateStart(APIClient client, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeUpdate();
    QCoro::Task<CLIUpdateOperationResponse> post =
        client.post<CLIUpdateOperationResponse>(endpoint, QByteArray("{}"), token);
    const CLIUpdateOperationResponse answer = co_await std::move(post);
    co_return answer.operation;
}

QCoro::Task<CLIUpdateOperation> cliUpdateStatus(APIClient client, QString id, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeUpdateStatus(id);
    QCoro::Task<CLIUpdateOperationResponse> get = client.get<CLIUpdateOperationResponse>(endpoint, token);
    const CLIUpdateOperationResponse answer = co_await std::move(get);
    co_return answer.operation;
}

} // namespace

QCoro::Task<CLIUpdateOperation> CLIUpdateService::start(CancellationToken token) const
{
    return cliUpdateStart(m_client, std::move(token));
}

QCoro::Task<CLIUpdateOperation> CLIUpdateService::status(QString id, CancellationToken token) const
{
    return cliUpdateStatus(m_client, std::move(id), std::move(token));
}

} // namespace tolvane
