#pragma once
// The kit's small client of the home server's session calls: start, resume
// or adopt a session, run one prompt on a CLI without a session, the
// hand-off request and its status reads, the session organisation calls
// (pins, order, classification, archive), three plain reads (the server's
// saved sessions of a CLI, recordings, a folder's git state), the CLI
// settings document, the supervisor's sitrep and a whole-fleet CLI update.
// A plain value over one APIClient; one attempt per call, nothing kept
// between calls. The organisation and settings calls return `ok` false
// answers to the caller instead of throwing.

#include "TolvaneKit/models/cli/AgentRunRequest.h"
#include "TolvaneKit/models/cli/AgentRunResult.h"
#include "TolvaneKit/models/cli/CliSettingsBody.h"
#include "TolvaneKit/models/cli/CliSettingsResponse.h"
#include "TolvaneKit/models/cli/DozozazivizSettings.h"
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/models/recordings/RecordingsResponse.h"
#include "TolvaneKit/models/sessions/HomeSessionsResponse.h"
#include "TolvaneKit/models/sessionactions/TriggerResponse.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QByteArray>
#include <QtCore/QMap>

#include <optional>

namespace tolvane {

class Clock;

class LaunchService {
public:
    explicit LaunchService(APIClient client) : m_client(std::move(client)) {}

    const APIClient& client() const { return m_client; }

    /// POST "/api/home/trigger" for `machine`. A refusal (`ok` not true, or a
    /// resume with an id that the answer does not confirm as a fresh live
    /// runtime of exactly that session) throws `APIError::transport`.
    QCoro::Task<TriggerResponse> trigger(MachineID machine, TriggerRequest::Action action, CLIKind cli,
                                         std::optional<QString> id, std::optional<QString> dir,
                                         std::optional<TriggerRequest::Surface> surface,
                                         CancellationToken token = CancellationToken::none()) const;
    /// The same, the machine named as the location the server acts on.
    QCoro::Task<TriggerResponse> triggerAt(MachineID location, TriggerRequest::Action action, CLIKind cli,
                                           std::optional<QString> id, std::optional<QString> dir,
                                           std::optional<TriggerRequest::Surface> surface,
                                           CancellationToken token = CancellationToken::none()) const;

    /// POST "/api/agent/run"; an answer with `ok` false is returned, not thrown.
    QCoro::Task<AgentRunResult> runAgent(AgentRunRequest request,
                                         CancellationToken token = CancellationToken::none()) const;

    /// POST "/api/home/handoff" (always "async": true); the validated answer.
    QCoro::Task<SessionHandoffResponse> handoff(MachineID machine, CLIKind sourceCLI, QString sourceID,
                                                CLIKind targetCLI, std::optional<QString> requestID,
                                                CancellationToken token = CancellationToken::none()) const;
    /// GET "/api/home/handoff/status?requestId="; an answer naming another
    /// request is refused.
    QCoro::Task<SessionHandoffResponse> handoffStatus(QString requestID,
                                                      CancellationToken token = CancellationToken::none()) const;

    // ---- Session organisation -------------------------------------------------

    /// POST one action; absent machine, kind and reviewed are left out.
    QCoro::Task<SessionOrganizationActionResponse>
    performOrganizationAction(std::optional<QString> machine, QString cli, QString id,
                              SessionOrganizationAction action, std::optional<SessionOrganizationKind> kind,
                              std::optional<bool> reviewed, CancellationToken token = CancellationToken::none()) const;
    /// POST {"action":"reorder-pins","order":[...]}.
    QCoro::Task<SessionOrganizationResponse> reorderPinnedSessions(QList<SessionTagIdentity> order,
                                                                   CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<SessionOrganizationResponse> fetchSessionOrganization(CancellationToken token = CancellationToken::none()) const;
    /// GET "/api/home/sessions?machine=server&cli="; the sessions only.
    QCoro::Task<QList<HomeSession>> serverHistory(CLIKind cli, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<QList<RecordingsResponse::Recording>> recordings(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<DiffResponse> diff(QString dir, CancellationToken token = CancellationToken::none()) const;

    // ---- CLI settings, supervisor and fleet update -------------------------------

    /// The settings map of GET "/api/cli-settings".
    QCoro::Task<QMap<QString, QString>> cliSettings(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<CliSettingsResponse> cliSettingsFull(CancellationToken token = CancellationToken::none()) const;
    /// PUT the body; the answer's settings map.
    QCoro::Task<QMap<QString, QString>> saveCliSettings(CliSettingsBody body,
                                                        CancellationToken token = CancellationToken::none()) const;
    /// PUT {"dozozaziviz": settings}; the answer's supervisor settings, if any.
    QCoro::Task<std::optional<DozozazivizSettings>> saveDozozaziviz(DozozazivizSettings settings,
                                                                    CancellationToken token = CancellationToken::none()) const;
    /// POST "{}" to the sitrep route: its message or "Sitrep requested.";
    /// an explicit `ok` false throws `APIError::transport` (its error or
    /// "sitrep refused").
    QCoro::Task<QString> sitrepNow(CancellationToken token = CancellationToken::none()) const;
    /// Starts a fleet update and reads its state once a second on `clock`
    /// while it is exactly "running"; returns {"ok":true,"operation":last}
    /// as JSON bytes. Cancelling `token` ends the wait (the run goes on on the
    /// server).
    QCoro::Task<QByteArray> updateAll(Clock* clock = nullptr, CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
};

} // namespace tolvane
