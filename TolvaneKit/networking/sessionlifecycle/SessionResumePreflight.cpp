/*
 * Resumes a saved conversation on a chosen machine, in place or by moving it. `runResume` first
 * awaits `runCheck`, which may read the destination's CLI list and hand it to `refusal`. It then
 * takes one of two paths: a resume trigger through `LaunchService` when origin and destination are
 * equal, or else a transfer post whose answer is checked here. A throw from the check ends the
 * call before anything is started.
 */
#include "TolvaneKit/networking/sessionlifecycle/SessionResumePreflight.h"
#include "TolvaneKit/networking/Endpoint.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/cli/CLIsResponse.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"

#include <algorithm>

namespace tolvane {

namespace {

QCoro::Task<void> runCheck(APIClient client, CLIKind cli, MachineID origin, MachineID destination,
                           CancellationToken token)
{
    // A move from another machine to the server also skips the CLI list, so there the transfer
    // answer is the only test.
    if (destination.rawValue == origin.rawValue || destination.isServer()) co_return;
    const Endpoint endpoint = Endpoint::homeCLIs(destination); // read by the client after the request
    QCoro::Task<CLIsResponse> read = client.get<CLIsResponse>(endpoint, token);
    const CLIsResponse answer = co_await std::move(read);
    if (const std::optional<QString> refused = SessionResumePreflight::refusal(answer, cli, destination))
        throw APIError::transport(*refused);
}

QCoro::Task<TriggerResponse> runResume(APIClient client, CLIKind cli, QString id, MachineID origin,
                                       MachineID destination, CancellationToken token)
{
    QCoro::Task<void> checked = runCheck(client, cli, origin, destination, token);
    co_await std::move(checked);
    // This path returns the answer without a further comparison, because `triggerAt` itself throws
    // when a resume with an id is not confirmed as a fresh live runtime of that session.
    if (destination.rawValue == origin.rawValue) {
        const LaunchService launch(client);
        QCoro::Task<TriggerResponse> resumed = launch.triggerAt(destination, TriggerRequest::Action::resume, cli, id,
                                                                std::nullopt, TriggerRequest::Surface::app, token);
        co_return co_await std::move(resumed);
    }
    const Endpoint transfer = Endpoint::sessionTransferResume();
    QCoro::Task<TriggerResponse> moved = client.post<TriggerResponse>(
        transfer, SessionResumePreflight::transferBody(origin, destination, cli, id), token);
    TriggerResponse answer = co_await std::move(moved);
    // The post is made directly on the client, so the confirmation happens here. An answer with
    // "ok" true but no live runtime, or one still naming the origin machine, is thrown as a
    // failure, with the server's error text when present.
    const bool confirmed = answer.ok == true && answer.liveRuntime == true && answer.id == id &&
                           answer.machine == destination.rawValue && answer.cli == cli.rawValue;
    if (!confirmed)
        throw APIError::transport(answer.error.value_or(destination.displayName() +
                                                        QStringLiteral(" did not confirm the same live conversation.")));
    co_return answer;
}

} // namespace

// The order decides which sentence the owner sees: a list still being read comes first, since a
// CLI missing from it proves nothing yet, then a CLI that cannot resume, then one that can but has
// to wait.
std::optional<QString> SessionResumePreflight::refusal(const CLIsResponse& answer, const CLIKind& cli,
                                                       const MachineID& destination)
{
    if (answer.pending)
        return QStringLiteral("Still reading the installed CLIs on ") + destination.displayName() +
               QStringLiteral(". Try again in a moment.");
    // One entry must meet all three conditions. An installed CLI that is available but not
    // resumable is refused just like one that is absent from the list.
    const auto resumable = std::any_of(answer.clis.cbegin(), answer.clis.cend(), [&](const CLIInfo& info) {
        return info.key == cli && info.available && info.resumable;
    });
    if (!resumable)
        return cli.displayName() + QStringLiteral(" is not available for resume on ") + destination.displayName() +
               QLatin1Char('.');
    // A CLI can pass the test above and still be among those waiting to launch, so this needs its
    // own look at the list.
    const QList<CLIInfo> waiting = CLIInfo::launchWaiting(answer.clis);
    const auto waits = std::any_of(waiting.cbegin(), waiting.cend(), [&](const CLIInfo& info) { return info.key == cli; });
    if (waits) return cli.displayName() + QStringLiteral(": ") + LaunchWait::text() + QLatin1Char('.');
    return std::nullopt;
}

QByteArray SessionResumePreflight::transferBody(const MachineID& origin, const MachineID& destination,
                                                const CLIKind& cli, const QString& id)
{
    json::ObjectWriter from;
    from.set(QStringLiteral("machine"), origin.toJson());
    json::ObjectWriter to;
    to.set(QStringLiteral("machine"), destination.toJson());
    json::ObjectWriter w;
    w.set(QStringLiteral("from"), from);
    w.set(QStringLiteral("to"), to);
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("id"), id);
    return w.toOrderedBytes();
}

// The session id is left unnamed because the outcome depends only on the CLI and the two machines.
QCoro::Task<void> SessionResumePreflight::check(CLIKind cli, QString, MachineID origin, MachineID destination,
                                                CancellationToken token) const
{
    return runCheck(m_client, std::move(cli), std::move(origin), std::move(destination), std::move(token));
}

QCoro::Task<TriggerResponse> SessionResumePreflight::resume(CLIKind cli, QString id, MachineID origin,
                                                            MachineID destination, CancellationToken token) const
{
    return runResume(m_client, std::move(cli), std::move(id), std::move(origin), std::move(destination),
                     std::move(token));
}

} // namespace tolvane
