/*
 * Turns an organized session into the label the rail paints and supplies the texts around it.
 * label() starts from the shared row model, then overwrites or fills in fields using the
 * continuity store, the parent lookup and the restart center. The functions keep no state, so a
 * label is a snapshot that must be made again when its sources change.
 */
#include "TolvaneMac/sidebar/MacOrganizedSessionRow.h"

#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"

namespace tolvane {

// The lookup is tried first because it gives the parent's display title from its own row; the
// references stored with the child serve when there is no lookup or the parent is not in it.
std::optional<QString> MacOrganizedSessionRow::parentLabel(const OrganizedSession& row, const SessionOrganizerLookup* lookup)
{
    if (lookup)
        if (const OrganizedSession* parent = lookup->parentSession(row)) return parent->session.displayTitle();
    if (row.session.parent) return row.session.parent->displayLabel();
    if (row.entry && row.entry->parent) return row.entry->parent->displayLabel();
    return std::nullopt;
}

CompactSessionRailRow MacOrganizedSessionRow::label(const OrganizedSession& row, const SessionOrganizerLookup* lookup,
                                                    const ContinuityStore* continuity,
                                                    const std::optional<ContinuitySessionState>& paintedContinuity,
                                                    const std::optional<QString>& machineName,
                                                    const std::optional<QString>& machineIcon,
                                                    const RestartProgressCenter* restartCenter)
{
    const FleetSearchSession& s = row.session;
    // Read in place; the row model keeps its own copy.
    const ContinuityRow live = continuity ? continuity->state(s.machine.rawValue, s.cli.rawValue, s.sessionID) : ContinuityRow();
    // A store that knows nothing of this session yields a false `live`, so the painted state is
    // used then as well as when there is no store.
    CompactSessionRailRow r =
        SessionRailListModel::rowFor(row, live ? live.copy() : paintedContinuity, machineName, machineIcon, lookup);
    r.isOpen = false;
    // The row's own "Restart now" acts through the continuity store: none
    // without a live one, even where the painted status asks for a restart.
    r.canRestartNow = continuity && continuity->isLive();
    // Only what is known is spoken: the catalog note, the entry's status, the parent.
    const std::optional<QString> parent = parentLabel(row, lookup);
    // Missing parts are left out, not padded: a note "Idle", no status and parent "Build" give
    // "Idle. Main: Build".
    QStringList spoken;
    if (r.detailNote) spoken.append(*r.detailNote);
    if (const std::optional<QString> status = row.status()) spoken.append(QStringLiteral("Status: ") + *status);
    if (parent) spoken.append(QStringLiteral("Main: ") + *parent);
    r.accessibilityDetail = spoken.join(QStringLiteral(". "));
    // Unlike the spoken text, a worker's detail names its gaps: with neither value known it reads
    // "Status: unknown · Main: Parent not recorded".
    if (s.type == SessionType::worker)
        r.agentDetail = QStringLiteral("Status: ") + row.status().value_or(QStringLiteral("unknown")) + QStringLiteral(" · Main: ")
            + parent.value_or(QStringLiteral("Parent not recorded"));
    else
        r.agentDetail.reset();
    r.activity = s.liveActivity();
    // The center only fills a gap: a restart status already set by the row model wins, and its
    // canResumeRestart is then left untouched. From the center, only the state "failed" can be
    // resumed.
    if (!r.restartStatus && restartCenter) {
        r.restartStatus = restartCenter->status(s.id());
        r.canResumeRestart = r.restartStatus && r.restartStatus->state == QLatin1String("failed");
    }
    // Feedback is looked up by machine, CLI and session id, while the running restart is a single
    // key compared with the session's own id.
    if (continuity) {
        r.restartFeedback = continuity->rowFeedback(s.machine.rawValue, s.cli.rawValue, s.sessionID);
        const std::optional<QString> restarting = continuity->restartingKey();
        r.restartInFlight = restarting && *restarting == s.id();
    }
    return r;
}

QString MacOrganizedSessionRow::moreButtonIdentifier(const QString& key)
{
    return QStringLiteral("session-actions-menu-") + key;
}

QString MacOrganizedSessionRow::moreButtonLabel(const QString& title)
{
    return QStringLiteral("Actions for ") + title;
}

QString MacOrganizedSessionRow::archiveQuestion(const QString& title)
{
    return QStringLiteral("Archive ") + title + QStringLiteral("? History is kept; only the rail row is hidden.");
}

QString MacOrganizedSessionRow::archiveConfirmButton()
{
    return QStringLiteral("I reviewed this work — archive it");
}

} // namespace tolvane
