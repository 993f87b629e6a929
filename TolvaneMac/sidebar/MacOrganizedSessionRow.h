#pragma once
// One session of the organised rail list, as values: the label the rail
// delegate paints (from the organized row, the lookup, the machine registry
// and the continuity store), the texts of the row's own confirmations and
// its identifiers. The row's state (its status line) lives in the organizer,
// per session key; its actions go through its `MacSessionActionPerformer`.

#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/models/rail/CompactSessionRailRow.h"

#include <optional>

namespace tolvane {

class ContinuityStore;
class RestartProgressCenter;

namespace MacOrganizedSessionRow {

/// The parent's title when the lookup finds the parent row; else the
/// session's own parent reference's label, else the entry's; none without one.
std::optional<QString> parentLabel(const OrganizedSession& row, const SessionOrganizerLookup* lookup);

/// The label of the row. `paintedContinuity` is the continuity state the
/// rail shows for the session when the store knows none; `restartCenter`
/// gives the restart status of a session whose row reports none.
CompactSessionRailRow label(const OrganizedSession& row, const SessionOrganizerLookup* lookup,
                            const ContinuityStore* continuity,
                            const std::optional<ContinuitySessionState>& paintedContinuity,
                            const std::optional<QString>& machineName, const std::optional<QString>& machineIcon,
                            const RestartProgressCenter* restartCenter = nullptr);

/// "session-actions-menu-" + the session key: the more button's identifier.
QString moreButtonIdentifier(const QString& key);
/// "Actions for " + the title.
QString moreButtonLabel(const QString& title);
/// "Archive <title>? History is kept; only the rail row is hidden."
QString archiveQuestion(const QString& title);
/// "I reviewed this work — archive it"
QString archiveConfirmButton();

} // namespace MacOrganizedSessionRow

} // namespace tolvane
