/*
 * Turns typed arguments into Endpoint values: a case tag, a relative path with its query, and two
 * time-outs, one for GET and one for the other methods. A factory puts its path together from
 * fixed text and escaped pieces, then hands it to the private constructor. Ids that fill a path
 * segment pass through seg or querySeg, which throw before anything is built; q escapes single
 * query values. Factories further down build a finished path and pass it to railPath or
 * settingsNativePath, sharing the case of those two. Nothing here sends a request: the caller
 * reads the path and asks requestTimeoutInterval for the limit of its method.
 */
#include "TolvaneKit/networking/Endpoint.h"

#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/PercentEscaping.h"

#include <QtCore/QStringList>

namespace tolvane {

namespace {

using Case = Endpoint::Case;

// Escapes one value for use after "=" in a query; "&" comes out as "%26", so a value cannot start
// a further item.
QString q(QStringView value)
{
    return PercentEscaping::queryValue(value);
}

/// An id that stands for one path segment. Escaping cannot make "", "." or
/// ".." safe: the first lands on the collection route and the others are dot
/// segments that URL resolution removes, so the request would reach another
/// route. Such an id is refused before anything is built.
void checkSegment(Case route, QStringView value, const char* family)
{
    // Only these three exact values are refused. "..." or "a/b" passes, since escaping the "/"
    // keeps the latter one segment.
    if (!value.isEmpty() && value != u"." && value != u"..") return;
    // Routes built through a shared raw-path case pass family, because the case name alone would
    // not tell which factory refused the id.
    const QString name = QString::fromLatin1(family ? family : Endpoint::caseName(route));
    const QString shown = value.isEmpty() ? QStringLiteral("an empty id") : QStringLiteral("the id \"%1\"").arg(value);
    // Both texts go into one arg call, which fills the places in a single pass, so a "%2" inside
    // the id is left as it is.
    throw APIError::badURL(QStringLiteral("%1 route refused %2 as a path segment").arg(name, shown));
}

/// A path segment escaped as a path segment ("/" included), refused when it
/// would change the route.
QString seg(Case route, QStringView value, const char* family = nullptr)
{
    checkSegment(route, value, family);
    return PercentEscaping::pathSegment(value);
}

/// A path segment these routes have always escaped with the query-value set
/// (which escapes "/" as well), refused when it would change the route.
QString querySeg(Case route, QStringView value)
{
    checkSegment(route, value, nullptr);
    return PercentEscaping::queryValue(value);
}

/// The three session items "machine=", "cli=", "id=", before they are joined.
QStringList sessionItems(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    // Each value is escaped before the items are joined, so the "&" and "=" left in the result are
    // the separators written here.
    return {QStringLiteral("machine=") + q(machine.rawValue), QStringLiteral("cli=") + q(cli.rawValue),
            QStringLiteral("id=") + q(id)};
}

// Joins the three items without a leading "?", which the caller's literal supplies; machine "m1",
// cli "c" and id "7" give "machine=m1&cli=c&id=7".
QString sessionQuery(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return sessionItems(machine, cli, id).join(QLatin1Char('&'));
}

/// "machine=" already written by the caller: the three string values escaped.
QString escapedTriple(const QString& machine, const QString& cli, const QString& id)
{
    return q(machine) + QStringLiteral("&cli=") + q(cli) + QStringLiteral("&id=") + q(id);
}

// Treats an absent value and an empty one alike, for items that are left out rather than sent as
// "cursor=" with nothing behind it.
bool nonEmpty(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// The two spellings for queries that state refresh in both directions; harnessMatrixCached and
// xcodeCloudStatus instead add the item only when it is true.
QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Stores what it is given. Any escaping or refusal of an id has already happened in the factory,
// and an exception there leaves no Endpoint behind.
Endpoint::Endpoint(Case route, QString path, double timeout, double getTimeout)
    : m_case(route)
    , m_path(std::move(path))
    , m_timeout(timeout)
    , m_getTimeout(getTimeout)
{
}

// Turns one list entry into a factory without arguments. speedtestPing becomes a function that
// returns Case::speedtestPing with its path and 10 seconds for every method, through the
// three-argument constructor.
#define TOLVANE_ROUTE_FACTORY(name, path, timeout) \
    Endpoint Endpoint::name() { return Endpoint(Case::name, QStringLiteral(path), timeout); }
// The same list produces the enum cases and the declarations in the header, so a new entry there
// needs no further definition here.
TOLVANE_PLAIN_ROUTES(TOLVANE_ROUTE_FACTORY)
#undef TOLVANE_ROUTE_FACTORY

Endpoint Endpoint::fsDiff(const QString& dir)
{
    // A directory is one query value, so "/srv/app" travels as "%2Fsrv%2Fapp".
    return Endpoint(Case::fsDiff, QStringLiteral("/api/fs/diff?dir=") + q(dir), 60);
}

Endpoint Endpoint::fsList(const QString& dir)
{
    return Endpoint(Case::fsList, QStringLiteral("/api/fs/list?dir=") + q(dir), 60);
}

Endpoint Endpoint::googleDriveFiles(const std::optional<QString>& query, const std::optional<QString>& folderId,
                                    const std::optional<QString>& pageToken)
{
    // Collected in a list first, because any of the three items may be the first one: with just
    // folderId "f1" the path ends in "/files?folderId=f1", and with no item it has no "?" at all.
    QStringList items;
    if (nonEmpty(query)) items.append(QStringLiteral("q=") + q(*query));
    if (nonEmpty(folderId)) items.append(QStringLiteral("folderId=") + q(*folderId));
    if (nonEmpty(pageToken)) items.append(QStringLiteral("pageToken=") + q(*pageToken));
    QString path = QStringLiteral("/api/google/drive/files");
    if (!items.isEmpty()) path += QLatin1Char('?') + items.join(QLatin1Char('&'));
    return Endpoint(Case::googleDriveFiles, path, 60);
}

Endpoint Endpoint::accountProfile(std::optional<qint64> after, std::optional<qint64> machinesAfter)
{
    QString path = QStringLiteral("/api/home/account-profile");
    // The optional is tested, not the number, so an after of 0 still sends "?after=0&wait=1".
    if (after) path += QStringLiteral("?after=") + QString::number(*after) + QStringLiteral("&wait=1");
    // The separator depends on whether the line above wrote a "?": 5 and 7 give
    // "?after=5&wait=1&machinesAfter=7", while 7 alone gives "?machinesAfter=7".
    if (machinesAfter)
        path += (after ? QStringLiteral("&machinesAfter=") : QStringLiteral("?machinesAfter=")) + QString::number(*machinesAfter);
    return Endpoint(Case::accountProfile, path, 60);
}

// The id is escaped before "/answer" is appended, so it cannot swallow or replace the action that
// follows; the decline and dismiss routes are put together the same way.
Endpoint Endpoint::askCardAnswer(const QString& cardId)
{
    return Endpoint(Case::askCardAnswer, QStringLiteral("/api/home/ask-cards/") + seg(Case::askCardAnswer, cardId) + QStringLiteral("/answer"), 60);
}

Endpoint Endpoint::askCardDecline(const QString& cardId)
{
    return Endpoint(Case::askCardDecline, QStringLiteral("/api/home/ask-cards/") + seg(Case::askCardDecline, cardId) + QStringLiteral("/decline"), 60);
}

Endpoint Endpoint::askCardDismiss(const QString& cardId)
{
    return Endpoint(Case::askCardDismiss, QStringLiteral("/api/home/ask-cards/") + seg(Case::askCardDismiss, cardId) + QStringLiteral("/dismiss"), 60);
}

Endpoint Endpoint::askCards(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    // The last two numbers are the time-outs: 60 seconds in general and 12 when the request is a
    // GET.
    return Endpoint(Case::askCards, QStringLiteral("/api/home/ask-cards?") + sessionQuery(machine, cli, id), 60, 12);
}

Endpoint Endpoint::sessionAuthStatus(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return Endpoint(Case::sessionAuthStatus, QStringLiteral("/api/home/auth/status?") + sessionQuery(machine, cli, id), 60, 12);
}

Endpoint Endpoint::sessionChatActivity(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return Endpoint(Case::sessionChatActivity, QStringLiteral("/api/home/chat/activity?") + sessionQuery(machine, cli, id),
                    60, 12);
}

Endpoint Endpoint::sessionAttachment(const MachineID& machine, const CLIKind& cli, const QString& id,
                                     const std::optional<QString>& name, const QString& mime,
                                     std::optional<SessionAttachmentKind> kind)
{
    // mime is always written, while name and kind appear only when present. A present but empty
    // name still gives "&name=", because the optional itself is tested.
    QString path = QStringLiteral("/api/home/chat/attachment?") + sessionQuery(machine, cli, id);
    if (name) path += QStringLiteral("&name=") + q(*name);
    path += QStringLiteral("&mime=") + q(mime);
    if (kind) path += QStringLiteral("&kind=") + toString(*kind);
    return Endpoint(Case::sessionAttachment, path, 60);
}

Endpoint Endpoint::sessionAttachmentPreview(const MachineID& machine, const CLIKind& cli, const QString& id,
                                            const QString& attachmentID)
{
    return Endpoint(Case::sessionAttachmentPreview,
                    QStringLiteral("/api/home/chat/attachment?") + sessionQuery(machine, cli, id) +
                        QStringLiteral("&attachmentId=") + q(attachmentID),
                    60);
}

Endpoint Endpoint::sessionAttachmentServerPreview(const MachineID& machine, const CLIKind& cli, const QString& id,
                                                  const QString& attachmentID)
{
    return Endpoint(Case::sessionAttachmentServerPreview,
                    QStringLiteral("/api/home/chat/attachment?") + sessionQuery(machine, cli, id) +
                        QStringLiteral("&attachmentId=") + q(attachmentID) + QStringLiteral("&preview=1"),
                    60);
}

Endpoint Endpoint::sessionEvents(const MachineID& machine, const CLIKind& cli, const QString& id,
                                 const std::optional<QString>& cursor)
{
    QStringList items = sessionItems(machine, cli, id);
    // The page size is a fixed 500, so a first page asks for "&limit=500" after the session items
    // and a later one adds its cursor behind that.
    items.append(QStringLiteral("limit=") + QString::number(sessionEventsPageLimit));
    if (nonEmpty(cursor)) items.append(QStringLiteral("cursor=") + q(*cursor));
    return Endpoint(Case::sessionEvents, QStringLiteral("/api/home/chat/events?") + items.join(QLatin1Char('&')), 60);
}

// Asks for the history in descending order. Paging goes by before instead of cursor, so a position
// has to go into the parameter of the route it is meant for.
Endpoint Endpoint::sessionEventsNewest(const MachineID& machine, const CLIKind& cli, const QString& id,
                                       const std::optional<QString>& before)
{
    QStringList items = sessionItems(machine, cli, id);
    items.append(QStringLiteral("limit=") + QString::number(sessionEventsPageLimit));
    QString path = QStringLiteral("/api/home/chat/events?") + items.join(QLatin1Char('&')) + QStringLiteral("&order=desc");
    if (nonEmpty(before)) path += QStringLiteral("&before=") + q(*before);
    return Endpoint(Case::sessionEventsNewest, path, 60);
}

// Because the arguments leave no trace, two dismissals for different sessions compare equal; the
// Endpoint alone cannot serve as a key for one session's request.
Endpoint Endpoint::sessionInteractionDismiss(const MachineID&, const CLIKind&, const QString&)
{
    return Endpoint(Case::sessionInteractionDismiss, QStringLiteral("/api/home/chat/interaction/dismiss"), 60);
}

Endpoint Endpoint::sessionInteraction(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return Endpoint(Case::sessionInteraction, QStringLiteral("/api/home/chat/interaction?") + sessionQuery(machine, cli, id),
                    60, 12);
}

// Carries no limit item, unlike the two paged history routes; without a cursor the query is just
// the three session items.
Endpoint Endpoint::sessionEventStream(const MachineID& machine, const CLIKind& cli, const QString& id,
                                      const std::optional<QString>& cursor)
{
    QStringList items = sessionItems(machine, cli, id);
    if (nonEmpty(cursor)) items.append(QStringLiteral("cursor=") + q(*cursor));
    return Endpoint(Case::sessionEventStream, QStringLiteral("/api/home/chat/stream?") + items.join(QLatin1Char('&')), 60);
}

Endpoint Endpoint::cliSignInStatus(const QString& machine, const std::optional<QString>& cli)
{
    QString path = QStringLiteral("/api/home/cli-sign-in/status?machine=") + q(machine);
    if (cli) path += QStringLiteral("&cli=") + q(*cli);
    return Endpoint(Case::cliSignInStatus, path, 15);
}

Endpoint Endpoint::homeCLIs(const MachineID& machine)
{
    return Endpoint(Case::homeCLIs, QStringLiteral("/api/home/clis?machine=") + q(machine.rawValue), 15);
}

Endpoint Endpoint::commands(const CLIKind& cli, const QString& machine, const std::optional<QString>& id)
{
    QString path = QStringLiteral("/api/home/commands?cli=") + q(cli.rawValue) + QStringLiteral("&machine=") + q(machine);
    if (id) path += QStringLiteral("&id=") + q(*id);
    return Endpoint(Case::commands, path, 60);
}

Endpoint Endpoint::connection(const QString& id)
{
    return Endpoint(Case::connection, QStringLiteral("/api/home/connections/") + seg(Case::connection, id), 60);
}

Endpoint Endpoint::connectionEnabled(const QString& id)
{
    return Endpoint(Case::connectionEnabled, QStringLiteral("/api/home/connections/") + seg(Case::connectionEnabled, id) + QStringLiteral("/enabled"), 60);
}

Endpoint Endpoint::connectionTest(const QString& id)
{
    return Endpoint(Case::connectionTest, QStringLiteral("/api/home/connections/") + seg(Case::connectionTest, id) + QStringLiteral("/test"), 60);
}

Endpoint Endpoint::continuityHistory(qint64 limit)
{
    return Endpoint(Case::continuityHistory, QStringLiteral("/api/home/continuity/history?limit=") + QString::number(limit), 60);
}

// The path text belongs to ConnectionTraceContract, so its form is changed there and not in this
// function.
Endpoint Endpoint::speedtestPayload(qint64 bytes)
{
    return Endpoint(Case::speedtestPayload, ConnectionTraceContract::payloadPath(bytes), 60);
}

Endpoint Endpoint::errorInbox(const QString& op, const QString& query)
{
    QString path = QStringLiteral("/api/home/errors/") + op;
    // The query arrives as one complete string without its "?", and an empty one leaves the path
    // bare instead of ending it in "?".
    if (!query.isEmpty()) path += QLatin1Char('?') + query;
    return Endpoint(Case::errorInbox, path, 60);
}

Endpoint Endpoint::homeHandoffStatus(const QString& requestID)
{
    return Endpoint(Case::homeHandoffStatus, QStringLiteral("/api/home/handoff/status?requestId=") + q(requestID), 60);
}

Endpoint Endpoint::harnessMachineCatalog(const QString& machine)
{
    return Endpoint(Case::harnessMachineCatalog, QStringLiteral("/api/home/harnesses/catalog?machine=") + q(machine), 60);
}

Endpoint Endpoint::harnessCustomRemove(const QString& id)
{
    return Endpoint(Case::harnessCustomRemove, QStringLiteral("/api/home/harnesses/custom?id=") + q(id), 60);
}

Endpoint Endpoint::hostedModels(const QString& provider, bool refresh)
{
    // The provider is escaped like one segment: "&", "=" or "#" in it cannot add query items.
    return Endpoint(Case::hostedModels,
                    QStringLiteral("/api/home/harnesses/hosted-models?provider=") + querySeg(Case::hostedModels, provider) +
                        QStringLiteral("&refresh=") + flag(refresh),
                    60);
}

Endpoint Endpoint::junieModels(const MachineID& machine)
{
    return Endpoint(Case::junieModels, QStringLiteral("/api/home/harnesses/junie-models?machine=") + q(machine.rawValue), 60);
}

Endpoint Endpoint::harnessTest(const QString& id, const QString& machine)
{
    return Endpoint(Case::harnessTest,
                    QStringLiteral("/api/home/harnesses/test?id=") + q(id) + QStringLiteral("&machine=") + q(machine), 60);
}

// The source is joined directly to "-models": source "junie", machine "m1" and refresh true give
// "/api/home/harnesses/junie-models?machine=m1&refresh=1". That is the path of junieModels with a
// refresh item added, but under another case, so the two never compare equal.
Endpoint Endpoint::modelCatalog(const QString& source, const QString& machine, bool refresh, const std::optional<QString>& cli)
{
    // The source is one path segment: "/", ".." or "?" in it cannot reach another route.
    QString path = QStringLiteral("/api/home/harnesses/") + querySeg(Case::modelCatalog, source) +
                   QStringLiteral("-models?machine=") + q(machine) +
                   QStringLiteral("&refresh=") + flag(refresh);
    if (cli) path += QStringLiteral("&cli=") + q(*cli);
    return Endpoint(Case::modelCatalog, path, 60);
}

Endpoint Endpoint::verifyModels(const QString& role, bool refresh)
{
    return Endpoint(Case::verifyModels,
                    QStringLiteral("/api/verify/models?role=") + q(role) + QStringLiteral("&refresh=") + flag(refresh), 30);
}

// "progress=1" sets this apart from the plain harnessMatrix route on the same path; refresh is
// added only when true, and the limit is 15 seconds in place of 60.
Endpoint Endpoint::harnessMatrixCached(bool refresh)
{
    QString path = QStringLiteral("/api/home/harnesses?progress=1");
    if (refresh) path += QStringLiteral("&refresh=1");
    return Endpoint(Case::harnessMatrixCached, path, 15);
}

Endpoint Endpoint::homeLive(const MachineID& machine)
{
    return Endpoint(Case::homeLive, QStringLiteral("/api/home/live?machine=") + q(machine.rawValue), 15);
}

Endpoint Endpoint::mcpServerTools(const QString& id)
{
    return Endpoint(Case::mcpServerTools, QStringLiteral("/api/home/mcp/servers/") + seg(Case::mcpServerTools, id) + QStringLiteral("/tools"), 60);
}

// Escapes with the query-value set, as the feedback, recheck and page routes do; switching to seg
// could change the bytes sent for some ids.
Endpoint Endpoint::notifyAuditItem(const QString& id)
{
    return Endpoint(Case::notifyAuditItem, QStringLiteral("/api/home/notify/audit/") + querySeg(Case::notifyAuditItem, id), 60);
}

Endpoint Endpoint::notifyAuditFeedback(const QString& id)
{
    return Endpoint(Case::notifyAuditFeedback, QStringLiteral("/api/home/notify/audit/") + querySeg(Case::notifyAuditFeedback, id) + QStringLiteral("/feedback"), 60);
}

Endpoint Endpoint::notifyAuditRecheck(const QString& id)
{
    return Endpoint(Case::notifyAuditRecheck, QStringLiteral("/api/home/notify/audit/") + querySeg(Case::notifyAuditRecheck, id) + QStringLiteral("/recheck"), 60);
}

Endpoint Endpoint::notifyAudit(qint64 limit, const std::optional<QString>& cursor, const std::optional<QString>& verdict)
{
    // limit is always present and opens the query, which lets both optional items start with "&".
    QString path = QStringLiteral("/api/home/notify/audit?limit=") + QString::number(limit);
    if (cursor) path += QStringLiteral("&cursor=") + q(*cursor);
    if (verdict) path += QStringLiteral("&verdict=") + q(*verdict);
    return Endpoint(Case::notifyAudit, path, 60);
}

// The 40-second time-out is fixed and does not follow wait, so a caller that asks for a longer
// wait gets no longer limit with it. The query order is after, wait, device, which differs from
// the parameter order.
Endpoint Endpoint::notifyFeed(qint64 after, const QString& device, qint64 wait)
{
    return Endpoint(Case::notifyFeed,
                    QStringLiteral("/api/home/notify/feed?after=") + QString::number(after) + QStringLiteral("&wait=") +
                        QString::number(wait) + QStringLiteral("&device=") + q(device),
                    40);
}

// The session id sits in the middle of the path, so an empty one would leave
// "/sessions//commands"; seg throws before that.
Endpoint Endpoint::openCodeCommands(const QString& id)
{
    return Endpoint(Case::openCodeCommands, QStringLiteral("/api/home/opencode/sessions/") + seg(Case::openCodeCommands, id) + QStringLiteral("/commands"), 60);
}

Endpoint Endpoint::openCodeSettings(const QString& id)
{
    return Endpoint(Case::openCodeSettings, QStringLiteral("/api/home/opencode/sessions/") + seg(Case::openCodeSettings, id) + QStringLiteral("/settings"), 60);
}

Endpoint Endpoint::openCodeTitle(const QString& id)
{
    return Endpoint(Case::openCodeTitle, QStringLiteral("/api/home/opencode/sessions/") + seg(Case::openCodeTitle, id) + QStringLiteral("/title"), 60);
}

Endpoint Endpoint::page(const QString& id)
{
    return Endpoint(Case::page, QStringLiteral("/api/home/pages/") + querySeg(Case::page, id), 60);
}

// The "?" of "?format=json" is the only one in the path, since one inside the id is escaped to
// "%3F".
Endpoint Endpoint::pageOpen(const QString& id)
{
    return Endpoint(Case::pageOpen, QStringLiteral("/api/home/pages/") + querySeg(Case::pageOpen, id) + QStringLiteral("/open?format=json"), 60);
}

Endpoint Endpoint::homeSessionCatalog(const MachineID& machine)
{
    return Endpoint(Case::homeSessionCatalog, QStringLiteral("/api/home/session-catalog?machine=") + q(machine.rawValue), 15);
}

// The literal ends in "machine=" because escapedTriple begins with the bare machine value; "m1",
// "c" and "7" complete it to "machine=m1&cli=c&id=7", the same text sessionQuery gives.
Endpoint Endpoint::sessionRudezState(const QString& machine, const QString& cli, const QString& id)
{
    return Endpoint(Case::sessionRudezState, QStringLiteral("/api/home/session-rudez?machine=") + escapedTriple(machine, cli, id), 60);
}

Endpoint Endpoint::sessionModelEffortOptions(const MachineID& machine, const CLIKind& cli, const std::optional<QString>& model)
{
    QString path = QStringLiteral("/api/home/session-models/effort-options?machine=") + q(machine.rawValue) +
                   QStringLiteral("&cli=") + q(cli.rawValue);
    if (model) path += QStringLiteral("&model=") + q(*model);
    return Endpoint(Case::sessionModelEffortOptions, path, 60);
}

Endpoint Endpoint::sessionModelStatus(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return Endpoint(Case::sessionModelStatus, QStringLiteral("/api/home/session-models/status?") + sessionQuery(machine, cli, id), 60);
}

Endpoint Endpoint::sessionModels(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return Endpoint(Case::sessionModels, QStringLiteral("/api/home/session-models?") + sessionQuery(machine, cli, id), 60);
}

Endpoint Endpoint::sessionRestartCapability(const QString& machine, const QString& cli)
{
    return Endpoint(Case::sessionRestartCapability,
                    QStringLiteral("/api/home/sessions/restart?machine=") + q(machine) + QStringLiteral("&cli=") + q(cli), 60);
}

Endpoint Endpoint::sessionRestartProgress(const QString& machine, const QString& cli, const QString& id)
{
    return Endpoint(Case::sessionRestartProgress,
                    QStringLiteral("/api/home/sessions/restart?machine=") + escapedTriple(machine, cli, id), 60);
}

Endpoint Endpoint::sessionShareList(const QString& machine, const QString& cli, const QString& id)
{
    return Endpoint(Case::sessionShareList, QStringLiteral("/api/home/sessions/share?machine=") + escapedTriple(machine, cli, id), 60);
}

Endpoint Endpoint::sessionTerminalText(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return Endpoint(Case::sessionTerminalText,
                    QStringLiteral("/api/home/sessions/terminal-text?") + sessionQuery(machine, cli, id), 60);
}

Endpoint Endpoint::sessionUsage(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return Endpoint(Case::sessionUsage, QStringLiteral("/api/home/sessions/usage?") + sessionQuery(machine, cli, id), 60);
}

Endpoint Endpoint::sessionWorkers(const QString& machine, const QString& cli, const QString& id)
{
    return Endpoint(Case::sessionWorkers, QStringLiteral("/api/home/sessions/workers?machine=") + escapedTriple(machine, cli, id), 60);
}

Endpoint Endpoint::homeSessions(const MachineID& machine, const CLIKind& cli)
{
    return Endpoint(Case::homeSessions,
                    QStringLiteral("/api/home/sessions?machine=") + q(machine.rawValue) + QStringLiteral("&cli=") + q(cli.rawValue),
                    15);
}

// Same path as homeSessions with the machine fixed to "server", but with 60 seconds instead of 15.
// homeSessions for a machine whose key is "server" builds the same text, yet the two compare
// unequal because their cases differ.
Endpoint Endpoint::serverHistory(const CLIKind& cli)
{
    return Endpoint(Case::serverHistory, QStringLiteral("/api/home/sessions?machine=server&cli=") + q(cli.rawValue), 60);
}

Endpoint Endpoint::homeTail(const MachineID& machine, const CLIKind& cli, const QString& id)
{
    return Endpoint(Case::homeTail, QStringLiteral("/api/home/tail?") + sessionQuery(machine, cli, id), 60);
}

// The id is the last segment; an empty one would leave the path at "/login/", which is why it goes
// through seg.
Endpoint Endpoint::subscriptionsLoginState(const QString& loginId)
{
    return Endpoint(Case::subscriptionsLoginState, QStringLiteral("/api/home/tolvane-subscriptions/login/") + seg(Case::subscriptionsLoginState, loginId), 60);
}

Endpoint Endpoint::subscriptionsStatus(const MachineID& machine)
{
    return Endpoint(Case::subscriptionsStatus,
                    QStringLiteral("/api/home/tolvane-subscriptions/status?machine=") + q(machine.rawValue), 60);
}

Endpoint Endpoint::homeUpdateStatus(const QString& id)
{
    return Endpoint(Case::homeUpdateStatus, QStringLiteral("/api/home/update?id=") + q(id), 60);
}

Endpoint Endpoint::recording(const QString& file)
{
    return Endpoint(Case::recording, QStringLiteral("/api/recordings/") + seg(Case::recording, file), 60);
}

Endpoint Endpoint::sessionKill(const QString& name)
{
    return Endpoint(Case::sessionKill, QStringLiteral("/api/sessions/") + seg(Case::sessionKill, name), 60);
}

Endpoint Endpoint::sessionTitle(const QString& name)
{
    return Endpoint(Case::sessionTitle, QStringLiteral("/api/sessions/") + seg(Case::sessionTitle, name) + QStringLiteral("/title"), 60);
}

Endpoint Endpoint::chatSession(const QString& id)
{
    return Endpoint(Case::chatSession, QStringLiteral("/chat/api/sessions/") + seg(Case::chatSession, id), 60);
}

Endpoint Endpoint::chatSessionTitle(const QString& id)
{
    return Endpoint(Case::chatSessionTitle, QStringLiteral("/chat/api/sessions/") + seg(Case::chatSessionTitle, id) + QStringLiteral("/title"), 60);
}

Endpoint Endpoint::terminalToken(const std::optional<MachineID>& machine)
{
    // No machine selects the short token route. A present machine with an empty key does not fall
    // back to it: seg throws.
    if (!machine) return Endpoint(Case::terminalToken, QStringLiteral("/t/token"), 60);
    return Endpoint(Case::terminalToken, QStringLiteral("/t/home/") + seg(Case::terminalToken, machine->rawValue) + QStringLiteral("/token"), 60);
}

Endpoint Endpoint::railPath(const QString& path)
{
    // The comparison is exact, so the 12-second GET limit applies to the bare machine list alone.
    // "/api/home/machines?x=1" or "/api/home/machines/m1/connection" does not match and keeps 60
    // seconds for GET too.
    const double get = path == QLatin1String("/api/home/machines") ? 12 : 60;
    return Endpoint(Case::railPath, path, 60, get);
}

// Marks the path with the settings case and 60 seconds for every method; the text is taken
// unchanged, so the factories below escape their parts before calling.
Endpoint Endpoint::settingsNativePath(const QString& path)
{
    return Endpoint(Case::settingsNativePath, path, 60);
}

// The finished path does not match railPath's exact comparison, so GET keeps 60 seconds here. The
// literal name is what the error for a refused key shows, since the case would only say railPath.
Endpoint Endpoint::machineConnection(const QString& machine)
{
    return railPath(QStringLiteral("/api/home/machines/") + seg(Case::railPath, machine, "machineConnection") + QStringLiteral("/connection"));
}

Endpoint Endpoint::machineReconnect(const QString& machine)
{
    return railPath(QStringLiteral("/api/home/machines/") + seg(Case::railPath, machine, "machineReconnect") + QStringLiteral("/reconnect"));
}

Endpoint Endpoint::computerRecheckInternet()
{
    return railPath(QStringLiteral("/api/home/computer/recheck-internet"));
}

Endpoint Endpoint::computerHumanInput()
{
    return railPath(QStringLiteral("/api/home/computer/human-input"));
}

double Endpoint::requestTimeoutInterval(QStringView method) const
{
    // The method is compared without regard to case, so "get" also takes the GET limit; any other
    // text, the empty one included, takes the general one.
    return method.compare(u"GET", Qt::CaseInsensitive) == 0 ? m_getTimeout : m_timeout;
}

Endpoint Endpoint::mcpServer(const QString& id)
{
    return settingsNativePath(QStringLiteral("/api/home/mcp/servers/") + seg(Case::settingsNativePath, id, "mcpServer"));
}

Endpoint Endpoint::mcpServerTest(const QString& id)
{
    return settingsNativePath(QStringLiteral("/api/home/mcp/servers/") + seg(Case::settingsNativePath, id, "mcpServerTest") +
                              QStringLiteral("/test"));
}

Endpoint Endpoint::orchestrationModels()
{
    return settingsNativePath(QStringLiteral("/api/home/orchestration-models"));
}

// false leaves the item out instead of sending "refresh=0"; tailscaleKeys treats check the same
// way.
Endpoint Endpoint::xcodeCloudStatus(bool refresh)
{
    return settingsNativePath(refresh ? QStringLiteral("/api/home/xcode-cloud/status?refresh=1")
                                      : QStringLiteral("/api/home/xcode-cloud/status"));
}

Endpoint Endpoint::xcodeCloudFill()
{
    return settingsNativePath(QStringLiteral("/api/home/xcode-cloud/fill"));
}

Endpoint Endpoint::tailscaleKeys(bool check)
{
    return settingsNativePath(check ? QStringLiteral("/api/home/tailscale/keys?check=1") : QStringLiteral("/api/home/tailscale/keys"));
}

Endpoint Endpoint::tailscaleKey(const QString& name)
{
    return settingsNativePath(QStringLiteral("/api/home/tailscale/keys/") + seg(Case::settingsNativePath, name, "tailscaleKey"));
}

// An empty query still builds a path ending in "query=", as q has no refusal of its own.
Endpoint Endpoint::tailscaleKeysSearch(const QString& query)
{
    return settingsNativePath(QStringLiteral("/api/home/tailscale/keys/search?query=") + q(query));
}

Endpoint Endpoint::tailscaleKeysImport()
{
    return settingsNativePath(QStringLiteral("/api/home/tailscale/keys/import"));
}

} // namespace tolvane
