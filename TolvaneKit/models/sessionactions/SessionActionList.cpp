/*
 * Turns the facts in a session's context into its ordered list of action rows. build runs once
 * from top to bottom and appends each row whose conditions hold, so the order of its statements is
 * the order of the list. Two helpers fill the submenus for the type change and the hand-off, and
 * two title functions supply the text of the control row. canonicalOrder repeats the top-level
 * order as a fixed list, so a row added or moved in build needs the same change there.
 */
#include "TolvaneKit/models/sessionactions/SessionActionList.h"

#include "TolvaneKit/models/TolvaneIconMap.h"

namespace tolvane::SessionActionList {

namespace {

using Case = SessionActionID::Case;
using Role = SessionActionItem::Role;

QString icon(const char* name)
{
    return TolvaneIconMap::symbol(QString::fromLatin1(name));
}

SessionActionItem plain(SessionActionID id, const QString& title, const QString& symbol)
{
    return SessionActionItem(std::move(id), title, symbol);
}

QList<SessionActionItem> typeChildren(const std::optional<SessionType>& current)
{
    QList<SessionActionItem> children;
    for (SessionType type : SessionTypes::allCases()) {
        // The type in use gets the checkmark and is disabled, so it cannot be picked again.
        // Without a current type the comparison is false for each type, and no row is marked or
        // disabled.
        const bool marked = current == type;
        children.append(SessionActionItem(SessionActionID::setType(type), SessionTypes::toString(type),
                                          marked ? QStringLiteral("checkmark") : QString(), Role::normal,
                                          std::nullopt, /*disabled=*/marked));
    }
    return children;
}

QList<SessionActionItem> handoffChildren(const SessionActionContext& c)
{
    QList<SessionActionItem> children;
    for (const CLIKind& cli : c.handoffTargets)
        children.append(SessionActionItem(SessionActionID::handoffTarget(cli), cli.displayName(), QString()));
    // Waiting CLIs follow the available targets and are disabled without a reason, because the
    // title already carries the waiting text after the dash.
    for (const CLIKind& cli : c.handoffWaiting)
        children.append(SessionActionItem(SessionActionID::handoffWaiting(cli),
                                          cli.displayName() + QStringLiteral(" \u2014 ") + c.handoffWaitingText,
                                          QString(), Role::normal, std::nullopt, /*disabled=*/true));
    return children;
}

} // namespace

QString controlHereTitle(const QString& placeName)
{
    return QStringLiteral("Control here \u2014 session stays on ") + placeName;
}

QString takeOverTitle()
{
    return QStringLiteral("Take over here \u2014 interrupts the owner window");
}

QList<SessionActionItem> build(const SessionActionContext& c)
{
    QList<SessionActionItem> items;
    items.reserve(16);

    if (c.inCatalog) items.append(plain(Case::open, QStringLiteral("Open"), QStringLiteral("arrow.up.right.square")));

    items.append(SessionActionItem(Case::rename, c.renameTitle, icon("rename"), Role::normal, c.renameReason));

    items.append(c.isPinned ? plain(Case::unpin, QStringLiteral("Unpin"), icon("pin"))
                            : plain(Case::pin, QStringLiteral("Pin"), icon("pin")));
    // Both move rows need a pinned session; the two move flags are ignored on an unpinned one.
    if (c.isPinned && c.canMoveUp) items.append(plain(Case::moveUp, QStringLiteral("Move up"), QStringLiteral("arrow.up")));
    if (c.isPinned && c.canMoveDown)
        items.append(plain(Case::moveDown, QStringLiteral("Move down"), QStringLiteral("arrow.down")));

    if (c.resumeChoice) {
        // The toggle counts as on for every choice except turnOn. With resumeNow it is therefore
        // on and paused at once, and the row keeps its check.
        SessionActionItem row(Case::resumeOnRestart, QStringLiteral("Resume on restart"), icon("resume-on-restart"),
                              Role::normal, std::nullopt, false, *c.resumeChoice != ResumeOnRestartMenuChoice::turnOn);
        row.isPaused = *c.resumeChoice == ResumeOnRestartMenuChoice::resumeNow;
        items.append(std::move(row));
    }

    if (c.rudezRow) {
        SessionActionItem row = plain(Case::rudezLink, c.rudezRow->title, QStringLiteral("wrench.and.screwdriver"));
        row.subtitle = c.rudezRow->caption;
        items.append(std::move(row));
    }

    items.append(SessionActionItem(Case::changeType, QStringLiteral("Change type\u2026"),
                                   QStringLiteral("arrow.left.arrow.right"), Role::normal, std::nullopt, false,
                                   std::nullopt, typeChildren(c.type)));

    if (c.hasParent) items.append(plain(Case::openParent, QStringLiteral("Open parent"), QStringLiteral("arrow.up.left.circle")));

    if (c.live) {
        if (c.permitsReadOnlyView) items.append(plain(Case::viewOnly, QStringLiteral("View only"), icon("view-only")));
        // An unsupported reason removes the restart and update rows instead of disabling them, and
        // its text is not used here. The continuity rows below do not depend on it.
        if (!c.restartUnsupportedReason) {
            SessionActionItem restart(Case::restart, c.restartTitle, icon("restart-session"), Role::normal,
                                      std::nullopt, c.restartInProgress);
            // The percentage is copied only while a restart runs, so a value left over in the
            // context does not show as progress.
            if (c.restartInProgress) restart.progress = c.restartPercent;
            items.append(std::move(restart));
            if (c.restartUpdateTitle)
                items.append(SessionActionItem(Case::restartUpdate, *c.restartUpdateTitle, icon("restart-update"),
                                               Role::normal, std::nullopt, c.restartInProgress));
        }
        if (c.continuityRestartNow)
            items.append(plain(Case::restartNow, QStringLiteral("Restart now"), QStringLiteral("arrow.clockwise.circle")));
        if (c.continuityCancelQueue)
            items.append(plain(Case::cancelQueuedRestart, QStringLiteral("Cancel queued restart"), QStringLiteral("xmark.circle")));
        // Presence decides whether the row exists and the value decides its check: false gives an
        // unchecked toggle, none gives no row.
        if (c.continuityAuto)
            items.append(SessionActionItem(Case::autoUpdate, QStringLiteral("Update this session automatically"),
                                           icon("restart-update"), Role::normal, std::nullopt, false, *c.continuityAuto));
        if (c.opensAsConversation) items.append(plain(Case::chat, QStringLiteral("Chat"), icon("chat-mode")));
        // A session that does not open as a conversation gets this row whenever it is live; one
        // that does needs remote control permitted. The take-over title is used only for a local
        // session that is not a conversation, so a local conversation still reads "Control here".
        if (!c.opensAsConversation || c.permitsRemoteControl) {
            QString title;
            if (c.opensAsConversation) title = controlHereTitle(c.placeName);
            else if (c.local) title = takeOverTitle();
            else title = controlHereTitle(c.placeName);
            items.append(plain(Case::control, title, QStringLiteral("terminal")));
        }
    } else if (c.inCatalog && c.resumable && c.canStartLiveTask) {
        // Reached only when the session is not live, so this row never appears beside the restart,
        // chat or control rows.
        items.append(plain(Case::resumeOn, QStringLiteral("Open on machine\u2026"), QStringLiteral("arrow.triangle.swap")));
    }

    if (!c.local) {
        // Disabled while a hand-off runs and also when there are no targets. With one waiting CLI
        // and no target the row still holds that CLI as a child, but is itself disabled.
        items.append(SessionActionItem(Case::handoff,
                                       c.isHandingOff ? QStringLiteral("Handing off\u2026") : QStringLiteral("Hand off"),
                                       c.isHandingOff ? QStringLiteral("hourglass") : icon("handoff"), Role::normal,
                                       std::nullopt, c.isHandingOff || c.handoffTargets.isEmpty(), std::nullopt,
                                       handoffChildren(c)));
        items.append(plain(Case::shareLink, QStringLiteral("Share link\u2026"), icon("share")));
    }

    // Exactly one of restore and archive is added. Only archive is held back by an attached
    // terminal, and it gives no reason text for that.
    if (c.isArchived)
        items.append(plain(Case::restore, QStringLiteral("Restore"), QStringLiteral("arrow.uturn.backward")));
    else
        items.append(SessionActionItem(Case::archive, QStringLiteral("Archive"), icon("archive"), Role::normal,
                                       std::nullopt, c.attached));

    if (c.hasWorkerCleanup) items.append(plain(Case::cleanUpAgents, QStringLiteral("Clean up agents\u2026"), QStringLiteral("sparkles")));
    // Kill needs a live session as well as the permission, whereas delete below is listed in any
    // state and is disabled only by deleteReason.
    if (c.live && c.permitsRuntimeKill)
        items.append(SessionActionItem(Case::kill, QStringLiteral("Kill session"), icon("stop-kill"), Role::destructive));
    items.append(SessionActionItem(Case::deleteSession, QStringLiteral("Delete\u2026"), QStringLiteral("trash"),
                                   Role::destructive, c.deleteReason));
    items.append(plain(Case::copyID, QStringLiteral("Copy session ID"), icon("copy-session-id")));
    return items;
}

const QList<SessionActionID>& canonicalOrder()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. It lists alternatives such as pin and unpin side by side, although one build
    // emits only one of them. Submenu identifiers are left out.
    static const QList<SessionActionID> order = {
        Case::open,        Case::rename,        Case::pin,          Case::unpin,         Case::moveUp,
        Case::moveDown,    Case::resumeOnRestart, Case::rudezLink,  Case::changeType,    Case::openParent,
        Case::viewOnly,    Case::restart,       Case::restartUpdate, Case::restartNow,   Case::cancelQueuedRestart,
        Case::autoUpdate,  Case::chat,          Case::control,      Case::resumeOn,      Case::handoff,
        Case::shareLink,   Case::archive,       Case::restore,      Case::cleanUpAgents, Case::kill,
        Case::deleteSession, Case::copyID,
    };
    return order;
}

} // namespace tolvane::SessionActionList
