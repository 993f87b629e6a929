// The name of every route, as logs and errors show it.
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

using Case = Endpoint::Case;

// The result points at a string literal, so it lives as long as the program, must not be freed and
// can be kept without a copy. A value that matches no label gives an empty string, not null. No
// shared state is touched, so calls from several threads need no lock.
const char* Endpoint::caseName(Case route)
{
    // Without a default label, a compiler that checks enum switches can warn when a new enumerator
    // has no case here; adding a default would silence that. Each case returns at once, so nothing
    // falls through.
    switch (route) {
// Turns one row of the route list into one case. The # operator quotes the first argument as
// written, so a row named abc becomes a case for Case::abc that returns "abc", and label and text
// can't drift apart. The path and timeout are accepted only to match the shape of a row and are
// then dropped.
#define TOLVANE_ROUTE_NAME(name, path, timeout) \
    case Case::name: return #name;
        // Expands to one case per row of the list, so a route added there gets its name with no
        // edit here. Such a route must not also have a handwritten case below, because two labels
        // with the same value don't compile.
        TOLVANE_PLAIN_ROUTES(TOLVANE_ROUTE_NAME)
#undef TOLVANE_ROUTE_NAME
    case Endpoint::Case::fsDiff: return "fsDiff";
    // In the handwritten cases label and text are typed separately, and the compiler doesn't
    // compare them. Renaming an enumerator forces a change to the label, but an old literal would
    // still build and keep reporting the old name, so change both together.
    case Endpoint::Case::fsList: return "fsList";
    case Endpoint::Case::googleDriveFiles: return "googleDriveFiles";
    case Endpoint::Case::accountProfile: return "accountProfile";
    case Endpoint::Case::askCardAnswer: return "askCardAnswer";
    case Endpoint::Case::askCardDecline: return "askCardDecline";
    case Endpoint::Case::askCardDismiss: return "askCardDismiss";
    case Endpoint::Case::askCards: return "askCards";
    case Endpoint::Case::sessionAuthStatus: return "sessionAuthStatus";
    case Endpoint::Case::sessionChatActivity: return "sessionChatActivity";
    case Endpoint::Case::sessionAttachment: return "sessionAttachment";
    case Endpoint::Case::sessionAttachmentPreview: return "sessionAttachmentPreview";
    case Endpoint::Case::sessionAttachmentServerPreview: return "sessionAttachmentServerPreview";
    case Endpoint::Case::sessionEvents: return "sessionEvents";
    case Endpoint::Case::sessionEventsNewest: return "sessionEventsNewest";
    // The order of the cases has no effect, even for names that begin alike: the switch compares
    // enum values, not text, so sessionInteractionDismiss can't be taken for sessionInteraction.
    case Endpoint::Case::sessionInteractionDismiss: return "sessionInteractionDismiss";
    case Endpoint::Case::sessionInteraction: return "sessionInteraction";
    case Endpoint::Case::sessionEventStream: return "sessionEventStream";
    case Endpoint::Case::cliSignInStatus: return "cliSignInStatus";
    case Endpoint::Case::homeCLIs: return "homeCLIs";
    case Endpoint::Case::commands: return "commands";
    case Endpoint::Case::connection: return "connection";
    case Endpoint::Case::connectionEnabled: return "connectionEnabled";
    case Endpoint::Case::connectionTest: return "connectionTest";
    case Endpoint::Case::continuityHistory: return "continuityHistory";
    case Endpoint::Case::speedtestPayload: return "speedtestPayload";
    case Endpoint::Case::errorInbox: return "errorInbox";
    case Endpoint::Case::homeHandoffStatus: return "homeHandoffStatus";
    case Endpoint::Case::harnessMachineCatalog: return "harnessMachineCatalog";
    case Endpoint::Case::harnessCustomRemove: return "harnessCustomRemove";
    case Endpoint::Case::hostedModels: return "hostedModels";
    case Endpoint::Case::junieModels: return "junieModels";
    case Endpoint::Case::harnessTest: return "harnessTest";
    case Endpoint::Case::modelCatalog: return "modelCatalog";
    case Endpoint::Case::harnessMatrixCached: return "harnessMatrixCached";
    case Endpoint::Case::homeLive: return "homeLive";
    case Endpoint::Case::mcpServerTools: return "mcpServerTools";
    case Endpoint::Case::notifyAuditItem: return "notifyAuditItem";
    case Endpoint::Case::notifyAuditFeedback: return "notifyAuditFeedback";
    case Endpoint::Case::notifyAuditRecheck: return "notifyAuditRecheck";
    case Endpoint::Case::notifyAudit: return "notifyAudit";
    case Endpoint::Case::notifyFeed: return "notifyFeed";
    case Endpoint::Case::openCodeCommands: return "openCodeCommands";
    case Endpoint::Case::openCodeSettings: return "openCodeSettings";
    case Endpoint::Case::openCodeTitle: return "openCodeTitle";
    case Endpoint::Case::page: return "page";
    case Endpoint::Case::pageOpen: return "pageOpen";
    case Endpoint::Case::homeSessionCatalog: return "homeSessionCatalog";
    case Endpoint::Case::sessionRudezState: return "sessionRudezState";
    case Endpoint::Case::sessionModelEffortOptions: return "sessionModelEffortOptions";
    case Endpoint::Case::sessionModelStatus: return "sessionModelStatus";
    case Endpoint::Case::sessionModels: return "sessionModels";
    case Endpoint::Case::sessionRestartCapability: return "sessionRestartCapability";
    case Endpoint::Case::sessionRestartProgress: return "sessionRestartProgress";
    case Endpoint::Case::sessionShareList: return "sessionShareList";
    case Endpoint::Case::sessionTerminalText: return "sessionTerminalText";
    case Endpoint::Case::sessionUsage: return "sessionUsage";
    case Endpoint::Case::sessionWorkers: return "sessionWorkers";
    case Endpoint::Case::homeSessions: return "homeSessions";
    case Endpoint::Case::serverHistory: return "serverHistory";
    case Endpoint::Case::homeTail: return "homeTail";
    case Endpoint::Case::subscriptionsLoginState: return "subscriptionsLoginState";
    case Endpoint::Case::subscriptionsStatus: return "subscriptionsStatus";
    case Endpoint::Case::homeUpdateStatus: return "homeUpdateStatus";
    case Endpoint::Case::recording: return "recording";
    case Endpoint::Case::sessionKill: return "sessionKill";
    case Endpoint::Case::sessionTitle: return "sessionTitle";
    case Endpoint::Case::chatSession: return "chatSession";
    case Endpoint::Case::chatSessionTitle: return "chatSessionTitle";
    case Endpoint::Case::terminalToken: return "terminalToken";
    case Endpoint::Case::railPath: return "railPath";
    case Endpoint::Case::settingsNativePath: return "settingsNativePath";
    case Endpoint::Case::verifyModels: return "verifyModels";
    }
    // Reached only when the value matches no case above, such as a number cast to Case. The
    // function still has to return something on that path, and an empty string can be logged or
    // joined to other text without a null check.
    return "";
}

} // namespace tolvane
