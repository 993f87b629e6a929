/*
 * Starts and organises sessions, reads history, recordings and diffs, and handles CLI settings and
 * fleet updates through the home server. The public methods are thin: they pack their arguments
 * into a request value and start a file-local coroutine that owns a copy of the client, so the
 * returned task does not refer back to the LaunchService object. That coroutine holds the route,
 * awaits the client and returns the decoded answer, sometimes narrowed to one field. Handoffs, the
 * sitrep and the fleet update do more: they validate, look for a refusal, or poll until the run
 * ends.
 */
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/models/cli/DozozazivizBody.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/cli/CLIUpdateService.h"
#include "TolvaneKit/networking/sessionactions/TriggerCall.h"
#include "TolvaneKit/core/JsonDecoderHook.h"

namespace tolvane {

// The fields are filled by position, in the order TriggerRequest declares them. The sending and
// the acceptance check are left to TriggerCall::send, so a refused trigger arrives here as an
// exception, not as a reply.
QCoro::Task<TriggerResponse> LaunchService::trigger(MachineID machine, TriggerRequest::Action action, CLIKind cli,
                                                    std::optional<QString> id, std::optional<QString> dir,
                                                    std::optional<TriggerRequest::Surface> surface,
                                                    CancellationToken token) const
{
    TriggerRequest request{std::move(machine), action, std::move(cli), std::move(id), std::move(dir), surface};
    return TriggerCall::send(m_client, std::move(request), std::move(token));
}

QCoro::Task<TriggerResponse> LaunchService::triggerAt(MachineID location, TriggerRequest::Action action, CLIKind cli,
                                                      std::optional<QString> id, std::optional<QString> dir,
                                                      std::optional<TriggerRequest::Surface> surface,
                                                      CancellationToken token) const
{
    // The location goes out under "machine"; the body is the same as above.
    return trigger(std::move(location), action, std::move(cli), std::move(id), std::move(dir), surface,
                   std::move(token));
}

namespace {

// The client's verbs read their route after the request: each route is kept
// in the calling frame.
QCoro::Task<AgentRunResult> postAgentRun(APIClient client, AgentRunRequest request, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::agentRun();
    QCoro::Task<AgentRunResult> post = client.post<AgentRunResult>(endpoint, request.toJsonBytes(), token);
    co_return co_await std::move(post);
}

// Uses the client's response-preserving call because the validation needs the HTTP status next to
// the decoded value; a plain post would return the value alone.
QCoro::Task<SessionHandoffResponse> postHandoff(APIClient client, SessionHandoffRequest request,
                                                CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeHandoff();
    QCoro::Task<PreservedResponse<SessionHandoffResponse>> post =
        client.postPreservingResponse<SessionHandoffResponse>(endpoint, request.toJsonBytes(), token);
    PreservedResponse<SessionHandoffResponse> answer = co_await std::move(post);
    // No id is passed for comparison, even when the caller put its own requestID in the request.
    co_return SessionHandoffValidation::validated(answer.status, std::move(answer.value), std::nullopt);
}

// Asks about a handoff that was started earlier. It differs from postHandoff in that the requestID
// goes into the validation too, so requestID must still be whole after the await and is not moved
// into the route.
QCoro::Task<SessionHandoffResponse> readStatus(APIClient client, QString requestID, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeHandoffStatus(requestID);
    QCoro::Task<PreservedResponse<SessionHandoffResponse>> read =
        client.getPreservingResponse<SessionHandoffResponse>(endpoint, token);
    PreservedResponse<SessionHandoffResponse> answer = co_await std::move(read);
    co_return SessionHandoffValidation::validated(answer.status, std::move(answer.value), requestID);
}

} // namespace

QCoro::Task<AgentRunResult> LaunchService::runAgent(AgentRunRequest request, CancellationToken token) const
{
    return postAgentRun(m_client, std::move(request), std::move(token));
}

QCoro::Task<SessionHandoffResponse> LaunchService::handoff(MachineID machine, CLIKind sourceCLI, QString sourceID,
                                                           CLIKind targetCLI, std::optional<QString> requestID,
                                                           CancellationToken token) const
{
    // The two CLIKind values have the same type, so their order matters: the source stands before
    // its session id, the target after it.
    SessionHandoffRequest request(std::move(machine), std::move(sourceCLI), std::move(sourceID), std::move(targetCLI),
                                  std::move(requestID));
    return postHandoff(m_client, std::move(request), std::move(token));
}

QCoro::Task<SessionHandoffResponse> LaunchService::handoffStatus(QString requestID, CancellationToken token) const
{
    return readStatus(m_client, std::move(requestID), std::move(token));
}

// ---- Session organisation ---------------------------------------------------------

namespace {

// Shares its route with the pin order and the plain read below. The POST here and the one in
// postReorderPins differ only in the body they carry and the type they decode, so a body must stay
// paired with its own response type.
QCoro::Task<SessionOrganizationActionResponse> postOrganizationAction(APIClient client,
                                                                      SessionOrganizationActionRequest request,
                                                                      CancellationToken token)
{
    const Endpoint endpoint = Endpoint::sessionOrganization();
    QCoro::Task<SessionOrganizationActionResponse> post =
        client.post<SessionOrganizationActionResponse>(endpoint, request.toBytes(), token);
    co_return co_await std::move(post);
}

// Decodes the same response type as getOrganization, so a caller can treat the result of a reorder
// like a fresh read.
QCoro::Task<SessionOrganizationResponse> postReorderPins(APIClient client, SessionOrganizationReorderPinsRequest request,
                                                         CancellationToken token)
{
    const Endpoint endpoint = Endpoint::sessionOrganization();
    QCoro::Task<SessionOrganizationResponse> post =
        client.post<SessionOrganizationResponse>(endpoint, request.toBytes(), token);
    co_return co_await std::move(post);
}

QCoro::Task<SessionOrganizationResponse> getOrganization(APIClient client, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::sessionOrganization();
    QCoro::Task<SessionOrganizationResponse> get = client.get<SessionOrganizationResponse>(endpoint, token);
    co_return co_await std::move(get);
}

// Unwraps the session list; anything else the answer holds is dropped here. An empty list is a
// normal result, since failures arrive as exceptions.
QCoro::Task<QList<HomeSession>> getServerHistory(APIClient client, CLIKind cli, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::serverHistory(cli);
    QCoro::Task<HomeSessionsResponse> get = client.get<HomeSessionsResponse>(endpoint, token);
    const HomeSessionsResponse answer = co_await std::move(get);
    co_return answer.sessions;
}

QCoro::Task<QList<RecordingsResponse::Recording>> getRecordings(APIClient client, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::recordings();
    QCoro::Task<RecordingsResponse> get = client.get<RecordingsResponse>(endpoint, token);
    const RecordingsResponse answer = co_await std::move(get);
    co_return answer.recordings;
}

QCoro::Task<DiffResponse> getDiff(APIClient client, QString dir, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::fsDiff(dir);
    QCoro::Task<DiffResponse> get = client.get<DiffResponse>(endpoint, token);
    co_return co_await std::move(get);
}

} // namespace

QCoro::Task<SessionOrganizationActionResponse>
LaunchService::performOrganizationAction(std::optional<QString> machine, QString cli, QString id,
                                         SessionOrganizationAction action, std::optional<SessionOrganizationKind> kind,
                                         std::optional<bool> reviewed, CancellationToken token) const
{
    SessionOrganizationActionRequest request{std::move(machine), std::move(cli), std::move(id), action, kind, reviewed};
    return postOrganizationAction(m_client, std::move(request), std::move(token));
}

QCoro::Task<SessionOrganizationResponse> LaunchService::reorderPinnedSessions(QList<SessionTagIdentity> order,
                                                                              CancellationToken token) const
{
    // The list is sent in the order given; nothing here sorts it or removes duplicates.
    return postReorderPins(m_client, SessionOrganizationReorderPinsRequest{std::move(order)}, std::move(token));
}

QCoro::Task<SessionOrganizationResponse> LaunchService::fetchSessionOrganization(CancellationToken token) const
{
    return getOrganization(m_client, std::move(token));
}

QCoro::Task<QList<HomeSession>> LaunchService::serverHistory(CLIKind cli, CancellationToken token) const
{
    return getServerHistory(m_client, std::move(cli), std::move(token));
}

QCoro::Task<QList<RecordingsResponse::Recording>> LaunchService::recordings(CancellationToken token) const
{
    return getRecordings(m_client, std::move(token));
}

QCoro::Task<DiffResponse> LaunchService::diff(QString dir, CancellationToken token) const
{
    return getDiff(m_client, std::move(dir), std::move(token));
}

// ---- CLI settings, supervisor and fleet update ---------------------------------------

namespace {

/// The sitrep answer: every key optional, kinds checked.
struct LaunchSitrepResult {
    // Three states matter: true, false and absent. Only an explicit false counts as a refusal in
    // postSitrep.
    std::optional<bool> ok;
    std::optional<QString> message;
    std::optional<QString> error;

    // An absent key leaves its field empty, while a value of the wrong kind is an error of the
    // reader.
    static LaunchSitrepResult fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        return LaunchSitrepResult{r.optional<bool>(u"ok"), r.optional<QString>(u"message"),
                                  r.optional<QString>(u"error")};
    }
};

QCoro::Task<CliSettingsResponse> getCliSettings(APIClient client, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::cliSettings();
    QCoro::Task<CliSettingsResponse> get = client.get<CliSettingsResponse>(endpoint, token);
    co_return co_await std::move(get);
}

// Takes finished bytes rather than a settings type because two callers send different bodies over
// this route: saveCliSettings and saveDozozaziviz.
QCoro::Task<CliSettingsResponse> putCliSettings(APIClient client, QByteArray body, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::cliSettings();
    QCoro::Task<CliSettingsResponse> put = client.put<CliSettingsResponse>(endpoint, std::move(body), token);
    co_return co_await std::move(put);
}

// Narrows a settings answer to its map. It takes the task by value and so keeps the inner call
// alive until it finishes; an exception from that call comes out of this await and reaches the
// caller unchanged.
QCoro::Task<QMap<QString, QString>> settingsMapOf(QCoro::Task<CliSettingsResponse> task)
{
    const CliSettingsResponse answer = co_await std::move(task);
    co_return answer.settings;
}

// The counterpart of settingsMapOf for the other part of the same answer. The result is empty when
// the answer carries no such settings, which is not treated as a failure.
QCoro::Task<std::optional<DozozazivizSettings>> dozozazivizOf(QCoro::Task<CliSettingsResponse> task)
{
    const CliSettingsResponse answer = co_await std::move(task);
    co_return answer.dozozaziviz;
}

QCoro::Task<QString> postSitrep(APIClient client, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::dozozazivizSitrep();
    // The call has no parameters, but the body is still a valid empty JSON object rather than zero
    // bytes.
    QCoro::Task<LaunchSitrepResult> post = client.post<LaunchSitrepResult>(endpoint, QByteArray("{}"), token);
    const LaunchSitrepResult answer = co_await std::move(post);
    // Comparing the optional with false matters: an empty optional is not equal to false, so a
    // reply without "ok" passes, whereas `!answer.ok` would test for presence and let an explicit
    // false through.
    if (answer.ok == false) {
        const APIError refusal = APIError::transport(answer.error.value_or(QStringLiteral("sitrep refused")));
        throw refusal;
    }
    co_return answer.message.value_or(QStringLiteral("Sitrep requested."));
}

// Starts an update of the CLIs and follows it to its end, so the task lasts as long as the run
// does. The clock is a bare pointer used on each pass and must outlive the task; the service and
// the client copy live in this frame.
QCoro::Task<QByteArray> runFleetUpdate(APIClient client, Clock* clock, CancellationToken token)
{
    const CLIUpdateService updates(client);
    QCoro::Task<CLIUpdateOperation> start = updates.start(token);
    CLIUpdateOperation run = co_await std::move(start);
    // Any state other than "running" ends the loop, a failed one included. If the start answer is
    // already final, there is no wait and no status read; if one status read still says "running"
    // and the next does not, there are two waits and two reads.
    while (run.state == QLatin1String("running")) {
        // The wait comes before the read, so the server is not asked again straight after the
        // start. The token goes to both the wait and the read, which lets a cancellation reach
        // whichever is pending.
        QCoro::Task<void> wait = clock->sleepFor(1'000, token);
        co_await std::move(wait);
        QCoro::Task<CLIUpdateOperation> read = updates.status(run.id, token);
        // The whole operation is replaced, its id included, so the next pass asks with the id from
        // the latest answer.
        run = co_await std::move(read);
    }
    // The leading true is fixed whatever state ended the loop; how the run went has to be read
    // from the operation itself. The result is encoded back to bytes because callers receive JSON
    // here, not a decoded type.
    co_return json::toBytes(CLIUpdateOperationResponse{true, std::move(run)}.toJson());
}

} // namespace

// Sends the same GET as cliSettingsFull and keeps only the map; use that method when the other
// parts of the answer are needed too, rather than calling twice.
QCoro::Task<QMap<QString, QString>> LaunchService::cliSettings(CancellationToken token) const
{
    return settingsMapOf(getCliSettings(m_client, std::move(token)));
}

QCoro::Task<CliSettingsResponse> LaunchService::cliSettingsFull(CancellationToken token) const
{
    return getCliSettings(m_client, std::move(token));
}

QCoro::Task<QMap<QString, QString>> LaunchService::saveCliSettings(CliSettingsBody body, CancellationToken token) const
{
    // Returns the map from the server's answer, not an echo of the body, so the caller sees what
    // the server reports after the save.
    return settingsMapOf(putCliSettings(m_client, body.toJsonBytes(), std::move(token)));
}

QCoro::Task<std::optional<DozozazivizSettings>> LaunchService::saveDozozaziviz(DozozazivizSettings settings,
                                                                               CancellationToken token) const
{
    // Goes out over the same PUT as saveCliSettings, with the settings wrapped by DozozazivizBody;
    // the result is again taken from the answer.
    return dozozazivizOf(putCliSettings(m_client, DozozazivizBody::make(settings).toJsonBytes(), std::move(token)));
}

QCoro::Task<QString> LaunchService::sitrepNow(CancellationToken token) const
{
    return postSitrep(m_client, std::move(token));
}

QCoro::Task<QByteArray> LaunchService::updateAll(Clock* clock, CancellationToken token) const
{
    // A null clock selects the system clock here, so runFleetUpdate can use its pointer without a
    // check. Passing another clock lets a caller control the waits between status reads.
    return runFleetUpdate(m_client, clock ? clock : Clock::system(), std::move(token));
}

} // namespace tolvane

// The fuzz driver feeds this decoder too.
TOLVANE_JSON_DECODER_HOOK(tolvane::LaunchSitrepResult, launchServiceSitrepResult)
