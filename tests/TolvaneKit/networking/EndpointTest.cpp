/*
 * Fixes the exact path and time-out that Endpoint gives for its routes, and how ids and other
 * values are escaped into them. A factory such as homeTail builds an Endpoint; path() gives
 * escaped text, which ServerOrigin::resolve joins to a base address without changing the escapes.
 * The allRoutes table covers the routes one by one, and the tests after it deal with optional
 * items, escaping and time-outs. The pathBuilders table feeds awkward ids to factories that put an
 * id into the path. The tests read constants but change no shared state.
 */
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/PercentEscaping.h"
#include "TolvaneKit/networking/ServerOrigin.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <functional>

using namespace tolvane;

namespace {

// One expected result per route. The path is the full text after the host, with query items in
// their exact order, because it is compared as a string and not as a parsed URL.
struct Row {
    Endpoint endpoint;
    QString path;
    // Seconds for a GET. It differs from the next field on a few routes: askCards has 12 for GET
    // and 60 for POST.
    double getTimeout;
    // Seconds for a POST, and also the value expected when no method is given. A route with one
    // fixed time-out therefore repeats the number, such as 15 and 15 for homeHealth.
    double postTimeout;
};

// Shared arguments for the rows that address one session; they appear in paths as "server" and
// "codex".
const MachineID kServer = MachineID::server();
const CLIKind kCodex = CLIKind::codex();
const QString kId = QStringLiteral("a b/c"); // escapes to a%20b%2Fc in a query
// The three items that many session routes begin their query with. The escapes are typed by hand
// instead of being made with PercentEscaping, so a mistake in the escaping code cannot appear on
// both sides of a comparison and cancel out.
const QString kTriple = QStringLiteral("machine=server&cli=codex&id=a%20b%2Fc");

// Holds one row for each value of the route enum, and the test below counts them, so a new route
// needs a row here. Factories that reuse another route's case, such as machineReconnect, must stay
// out or that case would appear twice. Many sample arguments contain a space, slash, plus or
// ampersand on purpose: with plain ids a forgotten escape would go unnoticed. Where two factories
// share a path, as connectionDiagnostics and probeConnectionDiagnostics do, both have a row
// because their cases and time-outs differ.
QList<Row> allRoutes()
{
    // A short name to keep the rows readable. Further items are appended after it, so
    // sessionEvents expects the triple, then limit=500, then the cursor.
    const QString t = kTriple;
    return {
        {Endpoint::agentRun(), "/api/agent/run", 60, 60},
        {Endpoint::appLog(), "/api/app-log", 60, 60},
        {Endpoint::authLogin(), "/api/auth/login", 60, 60},
        {Endpoint::authLogout(), "/api/auth/logout", 60, 60},
        {Endpoint::cliSettings(), "/api/cli-settings", 60, 60},
        {Endpoint::googleConnections(), "/api/connections/google", 60, 60},
        {Endpoint::googleConnectionClient(), "/api/connections/google/client", 60, 60},
        {Endpoint::googleConnectionDisconnect(), "/api/connections/google/disconnect", 60, 60},
        {Endpoint::googleCloudRepair(), "/api/connections/google/repair-cloud", 60, 60},
        {Endpoint::googleConnectionStart(), "/api/connections/google/start", 60, 60},
        {Endpoint::googleDriveAttach(), "/api/google/drive/attach", 60, 60},
        {Endpoint::homeAssignLive(), "/api/home/assign-live", 60, 60},
        {Endpoint::sessionAuthCallback(), "/api/home/auth/callback", 60, 60},
        {Endpoint::sessionChatAbort(), "/api/home/chat/abort", 60, 60},
        {Endpoint::sessionAttachmentInput(), "/api/home/chat/attachment-input", 60, 60},
        {Endpoint::sessionHeldAction(), "/api/home/chat/held", 60, 60},
        {Endpoint::sessionEventSend(), "/api/home/chat/send", 60, 60},
        {Endpoint::cliSignInCancel(), "/api/home/cli-sign-in/cancel", 60, 60},
        {Endpoint::cliSignInForgetLongLived(), "/api/home/cli-sign-in/forget-long-lived", 60, 60},
        {Endpoint::cliSignInSignedOut(), "/api/home/cli-sign-in/signed-out", 60, 60},
        {Endpoint::cliSignInStart(), "/api/home/cli-sign-in/start", 60, 60},
        {Endpoint::cliSignInSubmit(), "/api/home/cli-sign-in/submit", 60, 60},
        {Endpoint::computerControl(), "/api/home/computer/control", 60, 60},
        {Endpoint::computerSettings(), "/api/home/computer/settings", 60, 60},
        {Endpoint::computerStart(), "/api/home/computer/start", 60, 60},
        {Endpoint::computerStatus(), "/api/home/computer/status", 60, 60},
        {Endpoint::computerStop(), "/api/home/computer/stop", 60, 60},
        {Endpoint::connectionDiagnostics(), "/api/home/connection-diagnostics", 15, 15},
        {Endpoint::probeConnectionDiagnostics(), "/api/home/connection-diagnostics", 60, 60},
        {Endpoint::connections(), "/api/home/connections", 60, 60},
        {Endpoint::connectionsGoogleClient(), "/api/home/connections/clients/google", 60, 60},
        {Endpoint::connectionsTools(), "/api/home/connections/tools", 60, 60},
        {Endpoint::continuityDismiss(), "/api/home/continuity/dismiss", 60, 60},
        {Endpoint::continuityRestore(), "/api/home/continuity/restore", 60, 60},
        {Endpoint::continuityStatus(), "/api/home/continuity/status", 15, 15},
        {Endpoint::continuityAuto(), "/api/home/continuity/updates/auto", 60, 60},
        {Endpoint::continuityCancelRestart(), "/api/home/continuity/updates/cancel", 60, 60},
        {Endpoint::continuityRestartNow(), "/api/home/continuity/updates/restart-now", 60, 60},
        {Endpoint::homeDeleteSaved(), "/api/home/delete-saved", 60, 60},
        {Endpoint::connectionTrace(), "/api/home/diagnostics/connection-trace", 60, 60},
        {Endpoint::speedtestPing(), "/api/home/diagnostics/speedtest/ping", 10, 10},
        {Endpoint::googleCloudLoginCode(), "/api/home/google-cloud/login/code", 60, 60},
        {Endpoint::googleCloudLoginStart(), "/api/home/google-cloud/login/start", 60, 60},
        {Endpoint::googleCloudLogout(), "/api/home/google-cloud/logout", 60, 60},
        {Endpoint::googleCloudProject(), "/api/home/google-cloud/project", 60, 60},
        {Endpoint::googleCloudStatus(), "/api/home/google-cloud/status", 60, 60},
        {Endpoint::homeHandoff(), "/api/home/handoff", 120, 120},
        {Endpoint::harnessMatrix(), "/api/home/harnesses", 60, 60},
        {Endpoint::harnessCatalog(), "/api/home/harnesses/catalog?include=hidden", 60, 60},
        {Endpoint::harnessCustom(), "/api/home/harnesses/custom", 60, 60},
        {Endpoint::harnessHidden(), "/api/home/harnesses/hidden", 60, 60},
        {Endpoint::harnessInstall(), "/api/home/harnesses/install", 60, 60},
        {Endpoint::harnessesLatest(), "/api/home/harnesses/latest", 60, 60},
        {Endpoint::harnessTestStart(), "/api/home/harnesses/test", 60, 60},
        {Endpoint::homeHealth(), "/api/home/health", 15, 15},
        {Endpoint::openrouterModels(), "/api/home/hosted-models", 60, 60},
        {Endpoint::hostedProvider(), "/api/home/hosted-provider", 60, 60},
        {Endpoint::homeKill(), "/api/home/kill", 60, 60},
        {Endpoint::machineDisplay(), "/api/home/machine-display", 60, 60},
        {Endpoint::hostedMCPGrant(), "/api/home/mcp/grants", 60, 60},
        {Endpoint::hostedMCPGrants(), "/api/home/mcp/grants", 60, 60},
        {Endpoint::hostedMCPGrantControl(), "/api/home/mcp/grants/control", 60, 60},
        {Endpoint::mcpServers(), "/api/home/mcp/servers", 60, 60},
        {Endpoint::notifyReply(), "/api/home/notify/reply", 60, 60},
        {Endpoint::notifySettings(), "/api/home/notify/settings", 60, 60},
        {Endpoint::notifyStatus(), "/api/home/notify/status", 60, 60},
        {Endpoint::notifyTest(), "/api/home/notify/test", 60, 60},
        {Endpoint::notifyUnmute(), "/api/home/notify/unmute", 60, 60},
        {Endpoint::openCodeSessions(), "/api/home/opencode/sessions", 15, 15},
        {Endpoint::pages(), "/api/home/pages", 60, 60},
        {Endpoint::pageVaultEntryTicket(), "/api/home/pages/vault-entry-ticket", 60, 60},
        {Endpoint::apnsRegister(), "/api/home/push/apns/register", 60, 60},
        {Endpoint::apnsUnregister(), "/api/home/push/apns/unregister", 60, 60},
        {Endpoint::dozozazivizSitrep(), "/api/home/dozozaziviz-sitrep", 60, 60},
        {Endpoint::dozozazivizStatus(), "/api/home/dozozaziviz-status", 60, 60},
        {Endpoint::dozozazivizMute(), "/api/home/dozozaziviz/mute", 60, 60},
        {Endpoint::serverSessionCatalog(), "/api/home/session-catalog?machine=server&showWorkersAndAutomation=1", 15, 15},
        {Endpoint::sessionRudez(), "/api/home/session-rudez", 60, 60},
        {Endpoint::sessionModelApply(), "/api/home/session-models/apply", 60, 60},
        {Endpoint::sessionModelFavorite(), "/api/home/session-models/favorite", 60, 60},
        {Endpoint::sessionOrganization(), "/api/home/session-organization", 15, 15},
        {Endpoint::homeSessionSearch(), "/api/home/session-search?showWorkersAndAutomation=1&all=1", 15, 15},
        {Endpoint::homeSessionSearchRefresh(), "/api/home/session-search?showWorkersAndAutomation=1&all=1&refresh=1", 15, 15},
        {Endpoint::sessionTags(), "/api/home/session-tags", 60, 60},
        {Endpoint::sessionRestart(), "/api/home/sessions/restart", 60, 60},
        {Endpoint::resumeOnRestart(), "/api/home/sessions/resume-on-restart", 60, 60},
        {Endpoint::resumeOnRestartNow(), "/api/home/sessions/resume-on-restart/resume-now", 60, 60},
        {Endpoint::sessionShare(), "/api/home/sessions/share", 60, 60},
        {Endpoint::homeSessionTouch(), "/api/home/sessions/touch", 60, 60},
        {Endpoint::sessionTransferResume(), "/api/home/sessions/transfer-resume", 180, 180},
        {Endpoint::sessionType(), "/api/home/sessions/type", 60, 60},
        {Endpoint::settingsCatalog(), "/api/home/settings/catalog", 60, 60},
        {Endpoint::skillsCheckUpdate(), "/api/home/skills/check-update", 60, 60},
        {Endpoint::skillsEnable(), "/api/home/skills/enable", 60, 60},
        {Endpoint::skillsFix(), "/api/home/skills/fix", 60, 60},
        {Endpoint::skillsInstall(), "/api/home/skills/install", 60, 60},
        {Endpoint::skillsList(), "/api/home/skills/list", 60, 60},
        {Endpoint::skillsPreview(), "/api/home/skills/preview", 60, 60},
        {Endpoint::skillsRemove(), "/api/home/skills/remove", 60, 60},
        {Endpoint::skillsStatus(), "/api/home/skills/status", 60, 60},
        {Endpoint::skillsUpdate(), "/api/home/skills/update", 60, 60},
        {Endpoint::supervisorApproval(), "/api/home/supervisor/approval", 60, 60},
        {Endpoint::supervisorApprove(), "/api/home/supervisor/approve", 60, 60},
        {Endpoint::supervisorClearFinished(), "/api/home/supervisor/clear-finished", 60, 60},
        {Endpoint::supervisorDeny(), "/api/home/supervisor/deny", 60, 60},
        {Endpoint::supervisorExecute(), "/api/home/supervisor/execute", 60, 60},
        {Endpoint::supervisorInspect(), "/api/home/supervisor/inspect", 60, 60},
        {Endpoint::supervisorPreflight(), "/api/home/supervisor/preflight", 60, 60},
        {Endpoint::supervisorTail(), "/api/home/supervisor/tail", 60, 60},
        {Endpoint::supervisorTools(), "/api/home/supervisor/tools", 60, 60},
        {Endpoint::supervisorWatches(), "/api/home/supervisor/watches", 60, 60},
        {Endpoint::interactionTelemetry(), "/api/home/telemetry/events", 60, 60},
        {Endpoint::subscriptionsCancel(), "/api/home/tolvane-subscriptions/cancel", 60, 60},
        {Endpoint::subscriptionsLogin(), "/api/home/tolvane-subscriptions/login", 60, 60},
        {Endpoint::subscriptionsLogout(), "/api/home/tolvane-subscriptions/logout", 60, 60},
        {Endpoint::homeTrigger(), "/api/home/trigger", 60, 60},
        {Endpoint::homeUpdate(), "/api/home/update", 60, 60},
        {Endpoint::updateSchedule(), "/api/home/update/schedule", 60, 60},
        {Endpoint::updateScheduleRunNow(), "/api/home/update/schedule/run-now", 60, 60},
        {Endpoint::pushKey(), "/api/push/key", 60, 60},
        {Endpoint::recordings(), "/api/recordings", 60, 60},
        {Endpoint::sessions(), "/api/sessions", 60, 60},
        {Endpoint::chatSessions(), "/chat/api/sessions", 60, 60},
        {Endpoint::fsDiff("/tmp/a b"), "/api/fs/diff?dir=%2Ftmp%2Fa%20b", 60, 60},
        {Endpoint::fsList("~/x&y"), "/api/fs/list?dir=~%2Fx%26y", 60, 60},
        {Endpoint::googleDriveFiles("a+b", "f1", "p/2"), "/api/google/drive/files?q=a%2Bb&folderId=f1&pageToken=p%2F2", 60, 60},
        {Endpoint::accountProfile(42), "/api/home/account-profile?after=42&wait=1", 60, 60},
        {Endpoint::askCardAnswer("c/1"), "/api/home/ask-cards/c%2F1/answer", 60, 60},
        {Endpoint::askCardDecline("c1"), "/api/home/ask-cards/c1/decline", 60, 60},
        {Endpoint::askCardDismiss("c1"), "/api/home/ask-cards/c1/dismiss", 60, 60},
        {Endpoint::askCards(kServer, kCodex, kId), "/api/home/ask-cards?" + t, 12, 60},
        {Endpoint::sessionAuthStatus(kServer, kCodex, kId), "/api/home/auth/status?" + t, 12, 60},
        {Endpoint::sessionChatActivity(kServer, kCodex, kId), "/api/home/chat/activity?" + t, 12, 60},
        {Endpoint::sessionAttachment(kServer, kCodex, kId, QString("shot 1.png"), "image/png", SessionAttachmentKind::screenshot),
         "/api/home/chat/attachment?" + t + "&name=shot%201.png&mime=image%2Fpng&kind=screenshot", 60, 60},
        {Endpoint::sessionAttachmentPreview(kServer, kCodex, kId, "att 1"),
         "/api/home/chat/attachment?" + t + "&attachmentId=att%201", 60, 60},
        {Endpoint::sessionAttachmentServerPreview(kServer, kCodex, kId, "att1"),
         "/api/home/chat/attachment?" + t + "&attachmentId=att1&preview=1", 60, 60},
        {Endpoint::sessionEvents(kServer, kCodex, kId, QString("c1")), "/api/home/chat/events?" + t + "&limit=500&cursor=c1", 60, 60},
        {Endpoint::sessionEventsNewest(kServer, kCodex, kId, QString("b1")),
         "/api/home/chat/events?" + t + "&limit=500&order=desc&before=b1", 60, 60},
        {Endpoint::sessionInteractionDismiss(kServer, kCodex, kId), "/api/home/chat/interaction/dismiss", 60, 60},
        {Endpoint::sessionInteraction(kServer, kCodex, kId), "/api/home/chat/interaction?" + t, 12, 60},
        {Endpoint::sessionEventStream(kServer, kCodex, kId, QString("c1")), "/api/home/chat/stream?" + t + "&cursor=c1", 60, 60},
        {Endpoint::cliSignInStatus("mac mini", QString("claude")), "/api/home/cli-sign-in/status?machine=mac%20mini&cli=claude", 15, 15},
        {Endpoint::homeCLIs(kServer), "/api/home/clis?machine=server", 15, 15},
        {Endpoint::commands(kCodex, "server", QString("s1")), "/api/home/commands?cli=codex&machine=server&id=s1", 60, 60},
        {Endpoint::connection("x/y"), "/api/home/connections/x%2Fy", 60, 60},
        {Endpoint::connectionEnabled("x"), "/api/home/connections/x/enabled", 60, 60},
        {Endpoint::connectionTest("x"), "/api/home/connections/x/test", 60, 60},
        {Endpoint::continuityHistory(20), "/api/home/continuity/history?limit=20", 60, 60},
        {Endpoint::speedtestPayload(65536), "/api/home/diagnostics/speedtest/payload?bytes=65536", 60, 60},
        {Endpoint::errorInbox("groups", "app=mac&status=open"), "/api/home/errors/groups?app=mac&status=open", 60, 60},
        {Endpoint::homeHandoffStatus("r 1"), "/api/home/handoff/status?requestId=r%201", 60, 60},
        {Endpoint::harnessMachineCatalog("server"), "/api/home/harnesses/catalog?machine=server", 60, 60},
        {Endpoint::harnessCustomRemove("my cli"), "/api/home/harnesses/custom?id=my%20cli", 60, 60},
        {Endpoint::hostedModels("nanogpt", true), "/api/home/harnesses/hosted-models?provider=nanogpt&refresh=1", 60, 60},
        {Endpoint::junieModels(kServer), "/api/home/harnesses/junie-models?machine=server", 60, 60},
        {Endpoint::harnessTest("codex", "server"), "/api/home/harnesses/test?id=codex&machine=server", 60, 60},
        {Endpoint::modelCatalog("opencode", "server", false, QString("opencode")),
         "/api/home/harnesses/opencode-models?machine=server&refresh=0&cli=opencode", 60, 60},
        {Endpoint::harnessMatrixCached(true), "/api/home/harnesses?progress=1&refresh=1", 15, 15},
        {Endpoint::homeLive(kServer), "/api/home/live?machine=server", 15, 15},
        {Endpoint::mcpServerTools("m/1"), "/api/home/mcp/servers/m%2F1/tools", 60, 60},
        {Endpoint::notifyAuditItem("a1"), "/api/home/notify/audit/a1", 60, 60},
        {Endpoint::notifyAuditFeedback("a 1"), "/api/home/notify/audit/a%201/feedback", 60, 60},
        {Endpoint::notifyAuditRecheck("a1"), "/api/home/notify/audit/a1/recheck", 60, 60},
        {Endpoint::notifyAudit(50, QString("c1"), QString("wrong")), "/api/home/notify/audit?limit=50&cursor=c1&verdict=wrong", 60, 60},
        {Endpoint::notifyFeed(7, "dev+1", 25), "/api/home/notify/feed?after=7&wait=25&device=dev%2B1", 40, 40},
        {Endpoint::openCodeCommands("o1"), "/api/home/opencode/sessions/o1/commands", 60, 60},
        {Endpoint::openCodeSettings("o1"), "/api/home/opencode/sessions/o1/settings", 60, 60},
        {Endpoint::openCodeTitle("o1"), "/api/home/opencode/sessions/o1/title", 60, 60},
        {Endpoint::page("p/1"), "/api/home/pages/p%2F1", 60, 60},
        {Endpoint::pageOpen("p1"), "/api/home/pages/p1/open?format=json", 60, 60},
        {Endpoint::homeSessionCatalog(kServer), "/api/home/session-catalog?machine=server", 15, 15},
        {Endpoint::sessionRudezState("server", "codex", kId), "/api/home/session-rudez?" + t, 60, 60},
        {Endpoint::sessionModelEffortOptions(kServer, kCodex, QString("gpt 5")),
         "/api/home/session-models/effort-options?machine=server&cli=codex&model=gpt%205", 60, 60},
        {Endpoint::sessionModelStatus(kServer, kCodex, kId), "/api/home/session-models/status?" + t, 60, 60},
        {Endpoint::sessionModels(kServer, kCodex, kId), "/api/home/session-models?" + t, 60, 60},
        {Endpoint::sessionRestartCapability("server", "codex"), "/api/home/sessions/restart?machine=server&cli=codex", 60, 60},
        {Endpoint::sessionRestartProgress("server", "codex", kId), "/api/home/sessions/restart?" + t, 60, 60},
        {Endpoint::sessionShareList("server", "codex", kId), "/api/home/sessions/share?" + t, 60, 60},
        {Endpoint::sessionTerminalText(kServer, kCodex, kId), "/api/home/sessions/terminal-text?" + t, 60, 60},
        {Endpoint::sessionUsage(kServer, kCodex, kId), "/api/home/sessions/usage?" + t, 60, 60},
        {Endpoint::sessionWorkers("server", "codex", kId), "/api/home/sessions/workers?" + t, 60, 60},
        {Endpoint::homeSessions(kServer, kCodex), "/api/home/sessions?machine=server&cli=codex", 15, 15},
        {Endpoint::serverHistory(kCodex), "/api/home/sessions?machine=server&cli=codex", 60, 60},
        {Endpoint::homeTail(kServer, kCodex, kId), "/api/home/tail?machine=server&cli=codex&id=a%20b%2Fc", 60, 60},
        {Endpoint::subscriptionsLoginState("l/1"), "/api/home/tolvane-subscriptions/login/l%2F1", 60, 60},
        {Endpoint::subscriptionsStatus(kServer), "/api/home/tolvane-subscriptions/status?machine=server", 60, 60},
        {Endpoint::homeUpdateStatus("u1"), "/api/home/update?id=u1", 60, 60},
        {Endpoint::recording("2024 01.cast"), "/api/recordings/2024%2001.cast", 60, 60},
        {Endpoint::sessionKill("main"), "/api/sessions/main", 60, 60},
        {Endpoint::sessionTitle("x/y"), "/api/sessions/x%2Fy/title", 60, 60},
        {Endpoint::chatSession("c1"), "/chat/api/sessions/c1", 60, 60},
        {Endpoint::chatSessionTitle("c1"), "/chat/api/sessions/c1/title", 60, 60},
        {Endpoint::terminalToken(MachineID::mac()), "/t/home/mac/token", 60, 60},
        {Endpoint::railPath("/api/home/machines"), "/api/home/machines", 12, 60},
        {Endpoint::settingsNativePath("/api/home/settings/x?y=1"), "/api/home/settings/x?y=1", 60, 60},
    };
}

} // namespace

// Walks the table and checks path, time-outs and name of each row, then uses two counts to prove
// that the table is complete. The checks are non-fatal, so one run reports all wrong rows.
TEST(Endpoint, EveryRouteHasItsPathAndPerMethodTimeout)
{
    const QList<Row> rows = allRoutes();
    // Collects the distinct routes met in the table. A route listed twice adds nothing the second
    // time, which the last check relies on.
    QSet<int> seen;
    for (const Row& row : rows) {
        const char* name = Endpoint::caseName(row.endpoint.route());
        seen.insert(int(row.endpoint.route()));
        // The name is added to the message because the rows share these lines, and the line number
        // alone would not tell which route failed.
        EXPECT_EQ(row.endpoint.path(), row.path) << name;
        EXPECT_EQ(row.endpoint.requestTimeoutInterval(u"GET"), row.getTimeout) << name;
        EXPECT_EQ(row.endpoint.requestTimeoutInterval(u"POST"), row.postTimeout) << name;
        // The method-independent time-out never applies the GET-only rule.
        EXPECT_EQ(row.endpoint.requestTimeoutInterval(), row.postTimeout) << name;
        // Catches a route that has no text in caseName. The number is printed here, as an empty
        // name could not identify the route.
        EXPECT_STRNE(name, "") << int(row.endpoint.route());
    }
    // The row count finds a missing or surplus row. It cannot see one route listed twice while
    // another is left out, since the total stays right; then the set below comes out one short.
    EXPECT_EQ(rows.size(), Endpoint::caseCount);
    EXPECT_EQ(seen.size(), Endpoint::caseCount) << "every case appears exactly once in the table";
}

// Optional arguments follow two rules. Some items are written when a value is present, even an
// empty one; others need a value that is also not empty. The rule belongs to the single item and
// not to the route, so it has to be looked up here before an item is changed.
TEST(Endpoint, OptionalItemsFollowPresentAndNonEmptyRules)
{
    struct Case {
        Endpoint endpoint;
        QString path;
    };
    // QString() inside an optional is a present but empty value, unlike nullopt. An empty cursor,
    // before or folderId is left out just like a missing one, while an empty attachment name gives
    // "name=" and an empty cli gives "cli=". Flags differ too: harnessMatrixCached(false) drops
    // refresh, but hostedModels with false writes refresh=0. In accountProfile, wait=1 comes and
    // goes together with after, and a negative number is passed on unchanged.
    const QList<Case> cases{
        {Endpoint::sessionEvents(kServer, kCodex, "s", std::nullopt), "/api/home/chat/events?machine=server&cli=codex&id=s&limit=500"},
        {Endpoint::sessionEvents(kServer, kCodex, "s", QString()), "/api/home/chat/events?machine=server&cli=codex&id=s&limit=500"},
        {Endpoint::sessionEventsNewest(kServer, kCodex, "s", QString()),
         "/api/home/chat/events?machine=server&cli=codex&id=s&limit=500&order=desc"},
        {Endpoint::sessionEventStream(kServer, kCodex, "s", QString()), "/api/home/chat/stream?machine=server&cli=codex&id=s"},
        // "if present": an empty name still writes the item.
        {Endpoint::sessionAttachment(kServer, kCodex, "s", std::nullopt, "text/plain", std::nullopt),
         "/api/home/chat/attachment?machine=server&cli=codex&id=s&mime=text%2Fplain"},
        {Endpoint::sessionAttachment(kServer, kCodex, "s", QString(), "text/plain", SessionAttachmentKind::photo),
         "/api/home/chat/attachment?machine=server&cli=codex&id=s&name=&mime=text%2Fplain&kind=photo"},
        {Endpoint::googleDriveFiles(std::nullopt, QString(), std::nullopt), "/api/google/drive/files"},
        {Endpoint::googleDriveFiles(std::nullopt, QString(), QString("t")), "/api/google/drive/files?pageToken=t"},
        {Endpoint::terminalToken(std::nullopt), "/t/token"},
        {Endpoint::accountProfile(std::nullopt), "/api/home/account-profile"},
        {Endpoint::accountProfile(-3), "/api/home/account-profile?after=-3&wait=1"},
        {Endpoint::harnessMatrixCached(false), "/api/home/harnesses?progress=1"},
        {Endpoint::errorInbox("list", QString()), "/api/home/errors/list"},
        {Endpoint::cliSignInStatus("server", std::nullopt), "/api/home/cli-sign-in/status?machine=server"},
        {Endpoint::cliSignInStatus("server", QString()), "/api/home/cli-sign-in/status?machine=server&cli="},
        {Endpoint::commands(kCodex, "server", std::nullopt), "/api/home/commands?cli=codex&machine=server"},
        {Endpoint::modelCatalog("hosted", "server", true, std::nullopt), "/api/home/harnesses/hosted-models?machine=server&refresh=1"},
        {Endpoint::notifyAudit(10, std::nullopt, std::nullopt), "/api/home/notify/audit?limit=10"},
        {Endpoint::sessionModelEffortOptions(kServer, kCodex, std::nullopt),
         "/api/home/session-models/effort-options?machine=server&cli=codex"},
        {Endpoint::hostedModels("nanogpt", false), "/api/home/harnesses/hosted-models?provider=nanogpt&refresh=0"},
    };
    // Cases of the same route, such as the two for notifying or signing in, print the same name on
    // failure; the two paths in the message tell them apart.
    for (const Case& c : cases) EXPECT_EQ(c.endpoint.path(), c.path) << Endpoint::caseName(c.endpoint.route());
}

// The requested size has a lower bound of 1, applied when the path is built, so callers may pass a
// computed size that came out as zero or negative.
TEST(Endpoint, SpeedTestPayloadAsksForAtLeastOneByte)
{
    // The smallest 64-bit number is included because code that negated or subtracted before
    // comparing would overflow on it. The casts give the list one element type, without which the
    // loop would not compile.
    for (qint64 bytes : {qint64(0), qint64(-3), qint64(1), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(Endpoint::speedtestPayload(bytes).path(), "/api/home/diagnostics/speedtest/payload?bytes=1") << bytes;
    // The first value above the bound passes unchanged, which shows that sizes are not rounded.
    EXPECT_EQ(Endpoint::speedtestPayload(2).path(), "/api/home/diagnostics/speedtest/payload?bytes=2");
}

// Two character sets are in use. Many servers read "+" in a query as a space, so it has to be
// escaped there, while in a path it stands for itself. Using the wrong set would alter an id
// without causing an error.
TEST(Endpoint, PathSegmentsAndQueryValuesEscapeDifferently)
{
    // "+" is kept in a path segment but escaped in a query value.
    EXPECT_EQ(Endpoint::sessionTitle("a+b").path(), "/api/sessions/a+b/title");
    // The same id as in the line above, now in a query: the plus becomes %2B.
    EXPECT_EQ(Endpoint::homeTail(kServer, kCodex, "a+b").path(), "/api/home/tail?machine=server&cli=codex&id=a%2Bb");
    // These punctuation characters stay as they are in a path segment, among them "&" and "=",
    // which would split a query.
    EXPECT_EQ(PercentEscaping::pathSegment(u"!$&'()*+,-.:=@_~"), "!$&'()*+,-.:=@_~");
    // A raw "/" would start a new segment, "?" and "#" would end the path, and "%" would be read
    // as the start of an escape. The semicolon and the space are escaped as well.
    EXPECT_EQ(PercentEscaping::pathSegment(u"?#%; /"), "%3F%23%25%3B%20%2F");
    // The query set is narrow: letters, digits and these four marks pass, and the next line shows
    // that even "!" is escaped, though a path keeps it.
    EXPECT_EQ(PercentEscaping::queryValue(u"-._~AZaz09"), "-._~AZaz09");
    EXPECT_EQ(PercentEscaping::queryValue(u"&=+/?#!"), "%26%3D%2B%2F%3F%23%21");
    // Non-ASCII text is escaped byte by byte from UTF-8, upper-case hex.
    EXPECT_EQ(PercentEscaping::queryValue(u"é€"), "%C3%A9%E2%82%AC");
    // This character takes two UTF-16 units in a QString but four bytes in UTF-8. Escaping the
    // units one by one would give wrong bytes, so the text must be converted as a whole first.
    EXPECT_EQ(PercentEscaping::pathSegment(QString::fromUtf8("\xF0\x9F\x98\x80")), "%F0%9F%98%80");
}

// Machine and CLI keys can be built from free text, so they get the same escaping as ids and are
// not assumed to be plain words.
TEST(Endpoint, MachineAndCLIKeysAreEscapedWhereverTheyGo)
{
    // The key holds the two characters that structure a query, plus a space and a slash, so it
    // shows a difference between the two sets.
    const MachineID odd(QStringLiteral("a&b=c d/e"));
    const CLIKind oddCli(QStringLiteral("x#y"));
    // Unescaped, this machine would read as machine=a followed by a separate item b. Likewise the
    // "#" in the CLI key would cut off the rest of the query as a fragment.
    EXPECT_EQ(Endpoint::homeTail(odd, oddCli, "1").path(), "/api/home/tail?machine=a%26b%3Dc%20d%2Fe&cli=x%23y&id=1");
    EXPECT_EQ(Endpoint::homeSessions(odd, oddCli).path(), "/api/home/sessions?machine=a%26b%3Dc%20d%2Fe&cli=x%23y");
    // In the path, the same key keeps "&" and "=" and has just the space and the slash escaped.
    EXPECT_EQ(Endpoint::terminalToken(odd).path(), "/t/home/a&b=c%20d%2Fe/token");
    // The slash of the id becomes %2F, so "w/1" remains one segment between the fixed parts.
    EXPECT_EQ(Endpoint::machineConnection("w/1").path(), "/api/home/machines/w%2F1/connection");
    EXPECT_EQ(Endpoint::machineReconnect("w1").path(), "/api/home/machines/w1/reconnect");
    // This factory has no case of its own but returns a railPath endpoint. Code that switches on
    // route() therefore cannot tell it from other rail paths.
    EXPECT_EQ(Endpoint::machineReconnect("w1").route(), Endpoint::Case::railPath);
}

// A shorter GET time-out is tied to certain routes. The test covers the spelling of the method,
// near misses of the path, and routes whose number does not depend on the method.
TEST(Endpoint, TimeoutsDependOnMethodOnlyForTheGetRoutes)
{
    const Endpoint cards = Endpoint::askCards(kServer, kCodex, "s");
    // The method is compared without regard to case: "get" gets the 12 seconds too.
    EXPECT_EQ(cards.requestTimeoutInterval(u"get"), 12);
    EXPECT_EQ(cards.requestTimeoutInterval(u"POST"), 60);
    // In the route table the exact path without the slash has 12 seconds for GET. The comparison
    // covers the whole text, so a trailing slash, or a query as in the next line, brings the
    // time-out back to 60.
    EXPECT_EQ(Endpoint::railPath("/api/home/machines/").requestTimeoutInterval(u"GET"), 60);
    EXPECT_EQ(Endpoint::railPath("/api/home/machines?x=1").requestTimeoutInterval(u"GET"), 60);
    // The path is the same for both factories, as checked two lines below, yet one allows 15
    // seconds and the other 60. The time-out must therefore come from the case; a lookup by path
    // text would merge the two.
    EXPECT_EQ(Endpoint::connectionDiagnostics().requestTimeoutInterval(u"GET"), 15);
    EXPECT_EQ(Endpoint::probeConnectionDiagnostics().requestTimeoutInterval(u"GET"), 60);
    EXPECT_EQ(Endpoint::connectionDiagnostics().path(), Endpoint::probeConnectionDiagnostics().path());
    // The number is fixed and not computed from the wait argument: 40 seconds applies with a wait
    // of 0 here and with 25 in the route table, for DELETE as for GET.
    EXPECT_EQ(Endpoint::notifyFeed(0, "d", 0).requestTimeoutInterval(u"DELETE"), 40);
    // A route that names no time-out takes 60 seconds, whatever the method.
    for (QStringView method : {u"GET", u"POST", u"PUT", u"DELETE"})
        EXPECT_EQ(Endpoint::skillsList().requestTimeoutInterval(method), 60);
}

// Checks the whole way from an id to the encoded address. An extra decoding or a second encoding
// while joining would not show in path() alone, but it would change what is sent.
TEST(Endpoint, EscapedPathsSurviveResolutionAgainstTheBase)
{
    const QUrl base(QStringLiteral("https://home.example.org/ignored/path"));
    // The id combines a space, a slash, a plus and a percent sign, which break in different ways
    // when they are decoded or encoded once too often.
    const Endpoint tail = Endpoint::homeTail(kServer, kCodex, QStringLiteral("a b/c+d%e"));
    const auto url = ServerOrigin::resolve(base, tail.path());
    // A fatal check, because reading through an empty optional below would be undefined behaviour.
    ASSERT_TRUE(url);
    // toEncoded is used because toString shows some escapes in decoded form and could hide a
    // change. The percent sign must come out as %25; %2525 would mean that it was encoded twice.
    EXPECT_EQ(url->toEncoded(), QByteArray("https://home.example.org/api/home/tail?machine=server&cli=codex&id=a%20b%2Fc%2Bd%25e"));
    const auto title = ServerOrigin::resolve(base, Endpoint::sessionTitle("x/y z").path());
    ASSERT_TRUE(title);
    // The %2F has to survive: decoded, "x/y z" would become two segments and address another
    // route.
    EXPECT_EQ(title->toEncoded(), QByteArray("https://home.example.org/api/sessions/x%2Fy%20z/title"));
}

namespace {

// Describes a factory that puts a caller's id into the path. For an accepted id the expected path
// is prefix, escaped id and suffix joined together, so the test can work out the result for
// different ids without listing it.
struct PathBuilder {
    const char* family; // the name a refusal must carry
    QString prefix;
    // Follows the id and may contain a query, as "/open?format=json" does for pageOpen. It is
    // empty for routes that end with the id.
    QString suffix;
    bool queryEscaped; // escaped with the query-value set rather than the path-segment set
    // Calls the factory with the id and may throw an APIError instead of returning. The function
    // wrapper gives the entries one signature, although terminalToken needs the id turned into a
    // MachineID first.
    std::function<Endpoint(const QString&)> build;
};

// Lists the factories whose id fills a path segment. Unlike allRoutes, this table is not counted
// against caseCount, so a new factory of this kind has to be added here by hand. The fourth value
// must match the set that the factory uses: the audit and page routes take the query set, the
// others the path set.
QList<PathBuilder> pathBuilders()
{
    using E = Endpoint;
    // The two machine routes share prefix and escaping, so this helper takes just the name, the
    // ending and the factory call. The last parameter is auto because each lambda has a type of
    // its own, which the field then converts.
    const auto rail = [](const char* f, const char* s, auto fn) {
        // The name is stored as a bare pointer. That works because the callers pass string
        // literals, which live as long as the program.
        return PathBuilder{f, QStringLiteral("/api/home/machines/"), QString::fromLatin1(s), false, fn};
    };
    return {
        {"askCardAnswer", "/api/home/ask-cards/", "/answer", false, [](const QString& id) { return E::askCardAnswer(id); }},
        {"askCardDecline", "/api/home/ask-cards/", "/decline", false, [](const QString& id) { return E::askCardDecline(id); }},
        {"askCardDismiss", "/api/home/ask-cards/", "/dismiss", false, [](const QString& id) { return E::askCardDismiss(id); }},
        {"connection", "/api/home/connections/", "", false, [](const QString& id) { return E::connection(id); }},
        {"connectionEnabled", "/api/home/connections/", "/enabled", false, [](const QString& id) { return E::connectionEnabled(id); }},
        {"connectionTest", "/api/home/connections/", "/test", false, [](const QString& id) { return E::connectionTest(id); }},
        {"mcpServerTools", "/api/home/mcp/servers/", "/tools", false, [](const QString& id) { return E::mcpServerTools(id); }},
        {"notifyAuditItem", "/api/home/notify/audit/", "", true, [](const QString& id) { return E::notifyAuditItem(id); }},
        {"notifyAuditFeedback", "/api/home/notify/audit/", "/feedback", true, [](const QString& id) { return E::notifyAuditFeedback(id); }},
        {"notifyAuditRecheck", "/api/home/notify/audit/", "/recheck", true, [](const QString& id) { return E::notifyAuditRecheck(id); }},
        {"openCodeCommands", "/api/home/opencode/sessions/", "/commands", false, [](const QString& id) { return E::openCodeCommands(id); }},
        {"openCodeSettings", "/api/home/opencode/sessions/", "/settings", false, [](const QString& id) { return E::openCodeSettings(id); }},
        {"openCodeTitle", "/api/home/opencode/sessions/", "/title", false, [](const QString& id) { return E::openCodeTitle(id); }},
        {"page", "/api/home/pages/", "", true, [](const QString& id) { return E::page(id); }},
        {"pageOpen", "/api/home/pages/", "/open?format=json", true, [](const QString& id) { return E::pageOpen(id); }},
        {"subscriptionsLoginState", "/api/home/tolvane-subscriptions/login/", "", false,
         [](const QString& id) { return E::subscriptionsLoginState(id); }},
        {"recording", "/api/recordings/", "", false, [](const QString& id) { return E::recording(id); }},
        {"sessionKill", "/api/sessions/", "", false, [](const QString& id) { return E::sessionKill(id); }},
        {"sessionTitle", "/api/sessions/", "/title", false, [](const QString& id) { return E::sessionTitle(id); }},
        {"chatSession", "/chat/api/sessions/", "", false, [](const QString& id) { return E::chatSession(id); }},
        {"chatSessionTitle", "/chat/api/sessions/", "/title", false, [](const QString& id) { return E::chatSessionTitle(id); }},
        {"terminalToken", "/t/home/", "/token", false, [](const QString& id) { return E::terminalToken(MachineID{id}); }},
        rail("machineConnection", "/connection", [](const QString& id) { return E::machineConnection(id); }),
        rail("machineReconnect", "/reconnect", [](const QString& id) { return E::machineReconnect(id); }),
    };
}

} // namespace

// Ids from server data fill whole path segments. Whatever the id, the request
// goes to exactly prefix + escaped id + suffix, or is refused before it is
// built with an error that names the route.
TEST(Endpoint, PathIdsNeverChangeTheRoute)
{
    const QUrl base(QStringLiteral("https://home.example.org/"));
    // An empty id would leave an empty segment, and "." and ".." are removed or climb a level when
    // a URL is resolved. "a/b" would add a segment, while "?x" and "#x" would start a query or a
    // fragment. "%2e%2e" spells two dots as escapes, and it is harmless once its percent signs are
    // escaped, giving %252e%252e.
    const QStringList ids{QString(), ".", "..", "a/b", "%2e%2e", "?x", "#x"};
    // Escaping cannot help these three: dots are not escaped in either set, and nothing is left of
    // an empty id. They have to be refused; the other four must be accepted.
    const QSet<QString> refused{QString(), ".", ".."};
    for (const PathBuilder& builder : pathBuilders()) {
        for (const QString& id : ids) {
            // Adds builder and id to failures reported in this round of the loops, including the
            // fatal one, which would otherwise show just a line number.
            SCOPED_TRACE(std::string(builder.family) + " with id \"" + id.toStdString() + "\"");
            // Declared outside the try block because the result is needed after it; it is empty
            // until the factory returns.
            std::optional<Endpoint> endpoint;
            try {
                endpoint = builder.build(id);
            } catch (const APIError& error) {
                // Guards against refusing too much: reaching this handler with "a/b", for example,
                // is a failure.
                EXPECT_TRUE(refused.contains(id)) << "an ordinary id was refused";
                EXPECT_EQ(error.kind(), APIError::Case::badURL);
                // The message must contain the name from the table, so that a log shows which
                // route got the bad id.
                EXPECT_TRUE(error.text().contains(QLatin1String(builder.family))) << error.text().toStdString();
                // No endpoint exists after a refusal, so the checks below, which read it, have to
                // be skipped.
                continue;
            }
            // The opposite guard: a factory that accepts an empty or dotted id ends up here and
            // fails.
            EXPECT_FALSE(refused.contains(id)) << "built " << endpoint->path().toStdString();
            // The expectation uses the real escaping functions, whose output is fixed by literal
            // values in the escaping test above. Here the concern is where the id goes and which
            // set is used.
            const QString escaped = builder.queryEscaped ? PercentEscaping::queryValue(id) : PercentEscaping::pathSegment(id);
            // For sessionTitle and "a/b" this gives "/api/sessions/a%2Fb/title".
            const QString expected = builder.prefix + escaped + builder.suffix;
            EXPECT_EQ(endpoint->path(), expected);
            const auto url = ServerOrigin::resolve(base, endpoint->path());
            // Fatal, so a path that does not resolve ends the whole test and not just this round.
            ASSERT_TRUE(url);
            // With scheme and authority removed, the path and a query such as pageOpen's remain.
            // Being equal to the input proves that resolving neither dropped segments nor touched
            // the escapes.
            EXPECT_EQ(QString::fromLatin1(url->toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)), expected);
        }
    }
}

TEST(Endpoint, TerminalTokenWithoutAMachineKeepsTheServerRoute)
{
    // Having no machine is a valid request with its own path. It differs from a machine with an
    // empty key, which the test above expects to be refused, so the two must not be folded
    // together.
    EXPECT_EQ(Endpoint::terminalToken(std::nullopt).path(), QStringLiteral("/t/token"));
}
