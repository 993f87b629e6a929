/*
 * Builds the requests for CLI update runs and unwraps their answers. Each public method is a plain
 * function that passes a copy of the client to a file-local coroutine, which makes the endpoint,
 * awaits one call and returns the result. Both kinds of start post to the same endpoint and differ
 * only in the body.
 */
#include "TolvaneKit/networking/cli/CLIUpdateService.h"

#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

// Machines ["a"], no CLIs and false give {"machines":["a"]}.
CLIUpdateRequestBody CLIUpdateRequestBody::make(const QStringList& machines, const QStringList& clis, bool installMissing)
{
    CLIUpdateRequestBody body;
    // An empty list leaves the field unset, so the key is missing from the body rather than sent
    // as [].
    if (!machines.isEmpty()) body.machines = machines;
    if (!clis.isEmpty()) body.clis = clis;
    if (installMissing) body.installMissing = true;
    return body;
}

json::ObjectWriter CLIUpdateRequestBody::toWriter() const
{
    json::ObjectWriter w;
    // The keys are set in this fixed order, and `toJsonBytes` writes the result out through
    // `toOrderedBytes`.
    w.setOptional(QStringLiteral("machines"), machines);
    w.setOptional(QStringLiteral("clis"), clis);
    w.setOptional(QStringLiteral("installMissing"), installMissing);
    return w;
}

namespace {

// Being a free function with value parameters, the coroutine owns its client, body and token, so a
// suspended start does not depend on the `CLIUpdateService` that began it.
QCoro::Task<CLIUpdateOperation> cliUpdateStart(APIClient client, QByteArray body, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeUpdate();
    QCoro::Task<CLIUpdateOperationResponse> post = client.post<CLIUpdateOperationResponse>(endpoint, std::move(body), token);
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

QCoro::Task<CLILatestVersionsResponse> cliUpdateLatest(APIClient client, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::harnessesLatest();
    QCoro::Task<CLILatestVersionsResponse> get = client.get<CLILatestVersionsResponse>(endpoint, token);
    // Not const, unlike the answers above, so that the return can move it out.
    CLILatestVersionsResponse answer = co_await std::move(get);
    co_return answer;
}

} // namespace

QCoro::Task<CLIUpdateOperation> CLIUpdateService::start(CancellationToken token) const
{
    // The same body that `make` yields for two empty lists and false.
    return cliUpdateStart(m_client, QByteArray("{}"), std::move(token));
}

QCoro::Task<CLIUpdateOperation> CLIUpdateService::start(QStringList machines, QStringList clis, bool installMissing,
                                                        CancellationToken token) const
{
    return cliUpdateStart(m_client, CLIUpdateRequestBody::make(machines, clis, installMissing).toJsonBytes(), std::move(token));
}

QCoro::Task<CLIUpdateOperation> CLIUpdateService::status(QString id, CancellationToken token) const
{
    return cliUpdateStatus(m_client, std::move(id), std::move(token));
}

QCoro::Task<CLILatestVersionsResponse> CLIUpdateService::latestVersions(CancellationToken token) const
{
    return cliUpdateLatest(m_client, std::move(token));
}

} // namespace tolvane
