/*
 * Models a request target as a small value that can be copied and compared: a case, a finished
 * path and two time-outs. The constructors are private, so the static factories are where values
 * come from. Routes without arguments are written once, in the macro list, which is expanded for
 * the enum and for the factory declarations here and again for their definitions in the source
 * file. Routes with arguments need three entries by hand: an enum case, a declaration and a
 * definition. A caller picks a factory, then reads path() and passes its HTTP method to
 * requestTimeoutInterval.
 */
#pragma once
// The catalogue of home-server routes the application calls by name. Each
// route computes its relative path (with its query, escaped) and its request
// time-out; the caller chooses the HTTP method. Machine and CLI keys and other
// caller values are percent-escaped wherever they enter a path or a query
// (path segments with "/" escaped too, query values with the RFC 3986
// unreserved set), so for ordinary keys the bytes are the literal ones.
// An id that fills a whole path segment can still change the route when it is
// empty, "." or ".." (URL resolution removes dot segments): the factories that
// take one throw APIError::badURL naming the route instead of building it.

#include "TolvaneKit/models/SessionAttachmentKind.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane {

// These two types appear below only by reference, directly or inside an optional, so a declaration
// is enough here; code that calls such a factory needs their full definitions.
struct MachineID;
struct CLIKind;

// Routes without a payload: X(name, path, time-out in seconds for every method).
#define TOLVANE_PLAIN_ROUTES(X) \
    X(agentRun, "/api/agent/run", 60) \
    X(appLog, "/api/app-log", 60) \
    X(authLogin, "/api/auth/login", 60) \
    X(authLogout, "/api/auth/logout", 60) \
    X(cliSettings, "/api/cli-settings", 60) \
    X(googleConnections, "/api/connections/google", 60) \
    X(googleConnectionClient, "/api/connections/google/client", 60) \
    X(googleConnectionDisconnect, "/api/connections/google/disconnect", 60) \
    X(googleCloudRepair, "/api/connections/google/repair-cloud", 60) \
    X(googleConnectionStart, "/api/connections/google/start", 60) \
    X(googleDriveAttach, "/api/google/drive/attach", 60) \
    X(homeAssignLive, "/api/home/assign-live", 60) \
    X(sessionAuthCallback, "/api/home/auth/callback", 60) \
    X(sessionChatAbort, "/api/home/chat/abort", 60) \
    X(sessionAttachmentInput, "/api/home/chat/attachment-input", 60) \
    X(sessionHeldAction, "/api/home/chat/held", 60) \
    X(sessionEventSend, "/api/home/chat/send", 60) \
    X(cliSignInCancel, "/api/home/cli-sign-in/cancel", 60) \
    X(cliSignInForgetLongLived, "/api/home/cli-sign-in/forget-long-lived", 60) \
    X(cliSignInSignedOut, "/api/home/cli-sign-in/signed-out", 60) \
    X(cliSignInStart, "/api/home/cli-sign-in/start", 60) \
    X(cliSignInSubmit, "/api/home/cli-sign-in/submit", 60) \
    X(computerControl, "/api/home/computer/control", 60) \
    X(computerSettings, "/api/home/computer/settings", 60) \
    X(computerStart, "/api/home/computer/start", 60) \
    X(computerStatus, "/api/home/computer/status", 60) \
    X(computerStop, "/api/home/computer/stop", 60) \
    X(connectionDiagnostics, "/api/home/connection-diagnostics", 15) \
    X(probeConnectionDiagnostics, "/api/home/connection-diagnostics", 60) \
    X(connections, "/api/home/connections", 60) \
    X(connectionsGoogleClient, "/api/home/connections/clients/google", 60) \
    X(connectionsTools, "/api/home/connections/tools", 60) \
    X(continuityDismiss, "/api/home/continuity/dismiss", 60) \
    X(continuityRestore, "/api/home/continuity/restore", 60) \
    X(continuityStatus, "/api/home/continuity/status", 15) \
    X(continuityAuto, "/api/home/continuity/updates/auto", 60) \
    X(continuityCancelRestart, "/api/home/continuity/updates/cancel", 60) \
    X(continuityRestartNow, "/api/home/continuity/updates/restart-now", 60) \
    X(homeDeleteSaved, "/api/home/delete-saved", 60) \
    X(connectionTrace, "/api/home/diagnostics/connection-trace", 60) \
    X(speedtestPing, "/api/home/diagnostics/speedtest/ping", 10) \
    X(googleCloudLoginCode, "/api/home/google-cloud/login/code", 60) \
    X(googleCloudLoginStart, "/api/home/google-cloud/login/start", 60) \
    X(googleCloudLogout, "/api/home/google-cloud/logout", 60) \
    X(googleCloudProject, "/api/home/google-cloud/project", 60) \
    X(googleCloudStatus, "/api/home/google-cloud/status", 60) \
    X(homeHandoff, "/api/home/handoff", 120) \
    X(harnessMatrix, "/api/home/harnesses", 60) \
    X(harnessCatalog, "/api/home/harnesses/catalog?include=hidden", 60) \
    X(harnessCustom, "/api/home/harnesses/custom", 60) \
    X(harnessHidden, "/api/home/harnesses/hidden", 60) \
    X(harnessInstall, "/api/home/harnesses/install", 60) \
    X(harnessesLatest, "/api/home/harnesses/latest", 60) \
    X(harnessTestStart, "/api/home/harnesses/test", 60) \
    X(homeHealth, "/api/home/health", 15) \
    X(openrouterModels, "/api/home/hosted-models", 60) \
    X(hostedProvider, "/api/home/hosted-provider", 60) \
    X(homeKill, "/api/home/kill", 60) \
    X(machineDisplay, "/api/home/machine-display", 60) \
    X(hostedMCPGrant, "/api/home/mcp/grants", 60) \
    X(hostedMCPGrants, "/api/home/mcp/grants", 60) \
    X(hostedMCPGrantControl, "/api/home/mcp/grants/control", 60) \
    X(mcpServers, "/api/home/mcp/servers", 60) \
    X(notifyReply, "/api/home/notify/reply", 60) \
    X(notifySettings, "/api/home/notify/settings", 60) \
    X(notifyStatus, "/api/home/notify/status", 60) \
    X(notifyTest, "/api/home/notify/test", 60) \
    X(notifyUnmute, "/api/home/notify/unmute", 60) \
    X(openCodeSessions, "/api/home/opencode/sessions", 15) \
    X(pages, "/api/home/pages", 60) \
    X(pageVaultEntryTicket, "/api/home/pages/vault-entry-ticket", 60) \
    X(apnsRegister, "/api/home/push/apns/register", 60) \
    X(apnsUnregister, "/api/home/push/apns/unregister", 60) \
    X(dozozazivizSitrep, "/api/home/dozozaziviz-sitrep", 60) \
    X(dozozazivizStatus, "/api/home/dozozaziviz-status", 60) \
    X(dozozazivizMute, "/api/home/dozozaziviz/mute", 60) \
    X(serverSessionCatalog, "/api/home/session-catalog?machine=server&showWorkersAndAutomation=1", 15) \
    X(sessionRudez, "/api/home/session-rudez", 60) \
    X(sessionModelApply, "/api/home/session-models/apply", 60) \
    X(sessionModelFavorite, "/api/home/session-models/favorite", 60) \
    X(sessionOrganization, "/api/home/session-organization", 15) \
    X(homeSessionSearch, "/api/home/session-search?showWorkersAndAutomation=1&all=1", 15) \
    X(homeSessionSearchRefresh, "/api/home/session-search?showWorkersAndAutomation=1&all=1&refresh=1", 15) \
    X(sessionTags, "/api/home/session-tags", 60) \
    X(sessionRestart, "/api/home/sessions/restart", 60) \
    X(resumeOnRestart, "/api/home/sessions/resume-on-restart", 60) \
    X(resumeOnRestartNow, "/api/home/sessions/resume-on-restart/resume-now", 60) \
    X(sessionShare, "/api/home/sessions/share", 60) \
    X(homeSessionTouch, "/api/home/sessions/touch", 60) \
    X(sessionTransferResume, "/api/home/sessions/transfer-resume", 180) \
    X(sessionType, "/api/home/sessions/type", 60) \
    X(settingsCatalog, "/api/home/settings/catalog", 60) \
    X(skillsCheckUpdate, "/api/home/skills/check-update", 60) \
    X(skillsEnable, "/api/home/skills/enable", 60) \
    X(skillsFix, "/api/home/skills/fix", 60) \
    X(skillsInstall, "/api/home/skills/install", 60) \
    X(skillsList, "/api/home/skills/list", 60) \
    X(skillsPreview, "/api/home/skills/preview", 60) \
    X(skillsRemove, "/api/home/skills/remove", 60) \
    X(skillsStatus, "/api/home/skills/status", 60) \
    X(skillsUpdate, "/api/home/skills/update", 60) \
    X(supervisorApproval, "/api/home/supervisor/approval", 60) \
    X(supervisorApprove, "/api/home/supervisor/approve", 60) \
    X(supervisorClearFinished, "/api/home/supervisor/clear-finished", 60) \
    X(supervisorDeny, "/api/home/supervisor/deny", 60) \
    X(supervisorExecute, "/api/home/supervisor/execute", 60) \
    X(supervisorInspect, "/api/home/supervisor/inspect", 60) \
    X(supervisorPreflight, "/api/home/supervisor/preflight", 60) \
    X(supervisorTail, "/api/home/supervisor/tail", 60) \
    X(supervisorTools, "/api/home/supervisor/tools", 60) \
    X(supervisorWatches, "/api/home/supervisor/watches", 60) \
    X(interactionTelemetry, "/api/home/telemetry/events", 60) \
    X(subscriptionsCancel, "/api/home/tolvane-subscriptions/cancel", 60) \
    X(subscriptionsLogin, "/api/home/tolvane-subscriptions/login", 60) \
    X(subscriptionsLogout, "/api/home/tolvane-subscriptions/logout", 60) \
    X(homeTrigger, "/api/home/trigger", 60) \
    X(homeUpdate, "/api/home/update", 60) \
    X(updateSchedule, "/api/home/update/schedule", 60) \
    X(updateScheduleRunNow, "/api/home/update/schedule/run-now", 60) \
    X(pushKey, "/api/push/key", 60) \
    X(recordings, "/api/recordings", 60) \
    X(sessions, "/api/sessions", 60) \
    X(chatSessions, "/chat/api/sessions", 60) \
    X(verifySettings, "/api/verify/settings", 30) \
    X(verifySpend, "/api/verify/spend", 30) \
    X(verifyFullSuite, "/api/verify/full-suite", 30) \
    X(cleanupPolicy, "/api/home/cleanup-policy", 60) \
    X(cleanupPreview, "/api/home/agents/cleanup-preview", 60) \
    X(agentsKeep, "/api/home/agents/keep", 60) \
    X(orchestrationCleanupApply, "/api/home/supervisor/orchestration-cleanup-apply", 60)

// One route ready to be requested. It has no setters, so its path and time-outs stay as the
// factory made them; a different query or id means calling the factory again and assigning the new
// value.
class Endpoint {
public:
    // The plain routes come first, in list order, and the routes with arguments follow. An entry
    // added to the list therefore shifts the numbers of the cases after it, so the numeric value
    // is no lasting identifier. The one-byte base type leaves room for 256 values at most.
    enum class Case : quint8 {
// Takes the name and drops the path and time-out. The names become enumerators of one enum, so a
// name used twice in the list does not compile.
#define TOLVANE_ROUTE_CASE(name, path, timeout) name,
        TOLVANE_PLAIN_ROUTES(TOLVANE_ROUTE_CASE)
#undef TOLVANE_ROUTE_CASE
        fsDiff,
        fsList,
        googleDriveFiles,
        accountProfile,
        askCardAnswer,
        askCardDecline,
        askCardDismiss,
        // This case and the next two, along with sessionInteraction, carry a 12-second limit for
        // GET and 60 seconds for other methods.
        askCards,
        sessionAuthStatus,
        sessionChatActivity,
        // The three attachment cases share the path "/api/home/chat/attachment" and are told apart
        // by their query items.
        sessionAttachment,
        sessionAttachmentPreview,
        sessionAttachmentServerPreview,
        sessionEvents,
        sessionEventsNewest,
        sessionInteractionDismiss,
        sessionInteraction,
        sessionEventStream,
        cliSignInStatus,
        homeCLIs,
        commands,
        connection,
        connectionEnabled,
        connectionTest,
        continuityHistory,
        speedtestPayload,
        errorInbox,
        homeHandoffStatus,
        harnessMachineCatalog,
        harnessCustomRemove,
        hostedModels,
        junieModels,
        harnessTest,
        modelCatalog,
        harnessMatrixCached,
        homeLive,
        mcpServerTools,
        notifyAuditItem,
        notifyAuditFeedback,
        notifyAuditRecheck,
        notifyAudit,
        notifyFeed,
        openCodeCommands,
        openCodeSettings,
        openCodeTitle,
        page,
        pageOpen,
        homeSessionCatalog,
        sessionRudezState,
        sessionModelEffortOptions,
        sessionModelStatus,
        sessionModels,
        // The path "/api/home/sessions/restart" serves this case, sessionRestartProgress and the
        // plain sessionRestart: here with machine and cli, in the second with an id as well, and
        // in the plain route with no query.
        sessionRestartCapability,
        sessionRestartProgress,
        sessionShareList,
        sessionTerminalText,
        sessionUsage,
        sessionWorkers,
        homeSessions,
        serverHistory,
        homeTail,
        subscriptionsLoginState,
        subscriptionsStatus,
        homeUpdateStatus,
        recording,
        sessionKill,
        sessionTitle,
        chatSession,
        chatSessionTitle,
        terminalToken,
        // The tag for paths handed over whole, and also for machineConnection, machineReconnect,
        // computerRecheckInternet and computerHumanInput, so a switch on the case cannot tell
        // these apart; the path does.
        railPath,
        // Tags finished settings paths in the same way, among them those for MCP servers,
        // orchestration models, Xcode Cloud and Tailscale keys.
        settingsNativePath,
        verifyModels,
    };
    static constexpr int caseCount = 195;
    /// The page size of the two event-history routes.
    static constexpr int sessionEventsPageLimit = 500;

#define TOLVANE_ROUTE_FACTORY(name, path, timeout) static Endpoint name();
    // Declares one factory without arguments for each list entry, so Endpoint::homeHealth() exists
    // without being written out. Path and time-out are ignored here and used by the definitions.
    TOLVANE_PLAIN_ROUTES(TOLVANE_ROUTE_FACTORY)
#undef TOLVANE_ROUTE_FACTORY

    static Endpoint fsDiff(const QString& dir);
    // dir fills one query value with its "/" escaped; an empty dir is sent as "dir=".
    static Endpoint fsList(const QString& dir);
    // Sends just the arguments that are present and not empty; with none of them the path has no
    // query.
    static Endpoint googleDriveFiles(const std::optional<QString>& q, const std::optional<QString>& folderId,
                                     const std::optional<QString>& pageToken);
    /// "/api/home/account-profile", then "?after=R&wait=1" with `after`, then
    /// "machinesAfter=M" (alone, without the wait, when `after` is absent).
    static Endpoint accountProfile(std::optional<qint64> after, std::optional<qint64> machinesAfter = std::nullopt);
    // Throws APIError::badURL when cardId is empty, "." or "..", as the decline and dismiss
    // factories do, so a caller must be ready for an exception before any request exists.
    static Endpoint askCardAnswer(const QString& cardId);
    static Endpoint askCardDecline(const QString& cardId);
    static Endpoint askCardDismiss(const QString& cardId);
    // id is a query value here, so an empty one does not throw as an empty cardId does.
    static Endpoint askCards(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionAuthStatus(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionChatActivity(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionAttachment(const MachineID& machine, const CLIKind& cli, const QString& id,
                                      const std::optional<QString>& name, const QString& mime,
                                      std::optional<SessionAttachmentKind> kind);
    // Names the attachment by its id, so it takes no name or mime; the server-preview factory
    // below takes the same arguments and adds "preview=1".
    static Endpoint sessionAttachmentPreview(const MachineID& machine, const CLIKind& cli, const QString& id,
                                             const QString& attachmentID);
    static Endpoint sessionAttachmentServerPreview(const MachineID& machine, const CLIKind& cli, const QString& id,
                                                   const QString& attachmentID);
    // Asks for a page of sessionEventsPageLimit events. An absent cursor and an empty one give the
    // same path, so either serves for the first request.
    static Endpoint sessionEvents(const MachineID& machine, const CLIKind& cli, const QString& id,
                                  const std::optional<QString>& cursor);
    static Endpoint sessionEventsNewest(const MachineID& machine, const CLIKind& cli, const QString& id,
                                        const std::optional<QString>& before);
    /// The payload does not enter the path.
    static Endpoint sessionInteractionDismiss(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionInteraction(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionEventStream(const MachineID& machine, const CLIKind& cli, const QString& id,
                                       const std::optional<QString>& cursor);
    // cli is dropped only when absent; an empty string is sent as "cli=". Both arguments are plain
    // strings, so the compiler does not notice when they are exchanged.
    static Endpoint cliSignInStatus(const QString& machine, const std::optional<QString>& cli);
    static Endpoint homeCLIs(const MachineID& machine);
    // Takes cli before machine, the reverse of the session factories, and writes them to the query
    // in that order.
    static Endpoint commands(const CLIKind& cli, const QString& machine, const std::optional<QString>& id);
    static Endpoint connection(const QString& id);
    static Endpoint connectionEnabled(const QString& id);
    static Endpoint connectionTest(const QString& id);
    static Endpoint continuityHistory(qint64 limit);
    /// The speed-test payload of `bytes` bytes (at least 1).
    static Endpoint speedtestPayload(qint64 bytes);
    static Endpoint errorInbox(const QString& op, const QString& query);
    static Endpoint homeHandoffStatus(const QString& requestID);
    static Endpoint harnessMachineCatalog(const QString& machine);
    // Carries the id in the query, so an empty one does not throw, unlike the connection and card
    // factories.
    static Endpoint harnessCustomRemove(const QString& id);
    // Throws for a provider that is empty, "." or "..", although it ends up in the query; refresh
    // is always written, as 1 or 0.
    static Endpoint hostedModels(const QString& provider, bool refresh);
    static Endpoint junieModels(const MachineID& machine);
    static Endpoint harnessTest(const QString& id, const QString& machine);
    // source is the part before "-models", so it must not carry that suffix itself; an empty, "."
    // or ".." source throws.
    static Endpoint modelCatalog(const QString& source, const QString& machine, bool refresh,
                                 const std::optional<QString>& cli);
    static Endpoint harnessMatrixCached(bool refresh);
    static Endpoint homeLive(const MachineID& machine);
    static Endpoint mcpServerTools(const QString& id);
    static Endpoint notifyAuditItem(const QString& id);
    static Endpoint notifyAuditFeedback(const QString& id);
    static Endpoint notifyAuditRecheck(const QString& id);
    // Absent cursor and verdict are left out, while empty ones are sent as empty items, so a
    // caller passes nullopt when it has none.
    static Endpoint notifyAudit(qint64 limit, const std::optional<QString>& cursor, const std::optional<QString>& verdict);
    // after and wait have the same type, so exchanging their values compiles and builds a
    // different request.
    static Endpoint notifyFeed(qint64 after, const QString& device, qint64 wait);
    static Endpoint openCodeCommands(const QString& id);
    static Endpoint openCodeSettings(const QString& id);
    static Endpoint openCodeTitle(const QString& id);
    static Endpoint page(const QString& id);
    static Endpoint pageOpen(const QString& id);
    static Endpoint homeSessionCatalog(const MachineID& machine);
    // Takes three strings of one type, so the order machine, cli, id is not checked by the
    // compiler; the same holds for the restart-progress, share and worker factories.
    static Endpoint sessionRudezState(const QString& machine, const QString& cli, const QString& id);
    // An absent model leaves the query at machine and cli; an empty one is sent as "model=".
    static Endpoint sessionModelEffortOptions(const MachineID& machine, const CLIKind& cli,
                                              const std::optional<QString>& model);
    static Endpoint sessionModelStatus(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionModels(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionRestartCapability(const QString& machine, const QString& cli);
    static Endpoint sessionRestartProgress(const QString& machine, const QString& cli, const QString& id);
    static Endpoint sessionShareList(const QString& machine, const QString& cli, const QString& id);
    static Endpoint sessionTerminalText(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionUsage(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint sessionWorkers(const QString& machine, const QString& cli, const QString& id);
    static Endpoint homeSessions(const MachineID& machine, const CLIKind& cli);
    static Endpoint serverHistory(const CLIKind& cli);
    static Endpoint homeTail(const MachineID& machine, const CLIKind& cli, const QString& id);
    static Endpoint subscriptionsLoginState(const QString& loginId);
    static Endpoint subscriptionsStatus(const MachineID& machine);
    static Endpoint homeUpdateStatus(const QString& id);
    // file is a single name: a "/" in it is escaped, so it does not reach into a folder, and an
    // empty name, "." or ".." throws.
    static Endpoint recording(const QString& file);
    // Identifies the session by one name, without the machine and cli that the session routes
    // under "/api/home" take; throws for a name that cannot be a segment.
    static Endpoint sessionKill(const QString& name);
    static Endpoint sessionTitle(const QString& name);
    static Endpoint chatSession(const QString& id);
    static Endpoint chatSessionTitle(const QString& id);
    static Endpoint terminalToken(const std::optional<MachineID>& machine);
    /// A path a caller built itself, passed through unchanged.
    static Endpoint railPath(const QString& path);
    // Like railPath, but under the settings case and with 60 seconds for GET whatever the path is.
    static Endpoint settingsNativePath(const QString& path);

    /// "/api/home/machines/<key>/connection" (the key path-escaped).
    static Endpoint machineConnection(const QString& machine);
    /// "/api/home/machines/<key>/reconnect" (the key path-escaped).
    static Endpoint machineReconnect(const QString& machine);
    /// "/api/home/computer/recheck-internet" and "/api/home/computer/human-input" (raw paths).
    static Endpoint computerRecheckInternet();
    static Endpoint computerHumanInput();
    /// "/api/verify/models?role=<role>&refresh=<1|0>" (30 s).
    static Endpoint verifyModels(const QString& role, bool refresh);
    /// "/api/home/mcp/servers/<id>" and ".../<id>/test" (the id one path
    /// segment, "/" escaped too; "", "." and ".." refused).
    static Endpoint mcpServer(const QString& id);
    static Endpoint mcpServerTest(const QString& id);
    /// "/api/home/orchestration-models" (GET and PUT).
    static Endpoint orchestrationModels();
    /// "/api/home/xcode-cloud/status", with "?refresh=1" when asked.
    static Endpoint xcodeCloudStatus(bool refresh);
    /// "/api/home/xcode-cloud/fill".
    static Endpoint xcodeCloudFill();
    /// "/api/home/tailscale/keys", with "?check=1" when `check`.
    static Endpoint tailscaleKeys(bool check);
    /// "/api/home/tailscale/keys/<name>" ("authKey" or "apiToken", one segment).
    static Endpoint tailscaleKey(const QString& name);
    /// "/api/home/tailscale/keys/search?query=<text>" (the text one query value).
    static Endpoint tailscaleKeysSearch(const QString& query);
    /// "/api/home/tailscale/keys/import".
    static Endpoint tailscaleKeysImport();

    // For routes made through railPath or settingsNativePath this is the shared tag; telling such
    // routes apart takes path().
    Case route() const { return m_case; }
    /// The case's name, e.g. "homeTail".
    static const char* caseName(Case route);
    /// The relative path with its escaped query.
    const QString& path() const { return m_path; }
    /// The time-out in seconds for this route sent with `method`.
    double requestTimeoutInterval(QStringView method) const;
    /// The time-out without the GET-only 12-second rule.
    double requestTimeoutInterval() const { return m_timeout; }

    // The time-outs are left out because case and path already settle them in every factory. The
    // case counts even when the paths agree: hostedMCPGrant and hostedMCPGrants have the same path
    // but are unequal. Paths are compared as text, so the same query items in another order make a
    // different Endpoint.
    friend bool operator==(const Endpoint& a, const Endpoint& b) { return a.m_case == b.m_case && a.m_path == b.m_path; }

private:
    // Private, so an Endpoint starts in one of the factories or as a copy of a value made there.
    Endpoint(Case route, QString path, double timeout, double getTimeout);
    // Gives GET the same limit as the other methods, which is what a route without a special rule
    // needs.
    Endpoint(Case route, QString path, double timeout) : Endpoint(route, std::move(path), timeout, timeout) {}

    Case m_case;
    // Holds no host of its own; the query, where there is one, is already part of the text.
    QString m_path;
    // Seconds for methods other than GET, and the result of requestTimeoutInterval() called
    // without a method.
    double m_timeout;
    // Seconds for GET: 12 for askCards, sessionAuthStatus, sessionChatActivity, sessionInteraction
    // and railPath with exactly "/api/home/machines"; otherwise equal to m_timeout.
    double m_getTimeout;
};

} // namespace tolvane
