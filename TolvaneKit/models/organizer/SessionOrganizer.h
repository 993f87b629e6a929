#pragma once
// The pure logic of the session rail: joins the fleet's session rows with the
// server's organisation entries, filters and orders them (pinned rows first),
// keeps the pinned order, and groups rows by day and by parent agent.
// Free functions without state. Machine names come from the `MachineDirectory`
// a function is handed; the forms without one read the current machine list
// and are defined with it (stores/machines/MachineRegistrySnapshot.cpp), so
// this model depends on no store.

#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/models/organizer/RailSortMode.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/organizer/SessionOrganizerFilter.h"
#include "TolvaneKit/models/organizer/SessionTagIdentity.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>

namespace tolvane::SessionOrganizer {

/// The rows of one day (or of no known day).
struct DateGroup {
    /// "date-" + the day start's seconds since 1970 as a double text
    /// ("date-1741132800.0"), or "date-unknown".
    QString id;
    /// "Today", "Yesterday", the day as "MMM d, yyyy" in the locale, or "Unknown date".
    QString title;
    QList<OrganizedSession> rows;
    /// The day start's seconds since 1970; minus infinity for unknown dates.
    double sortKey = 0;

    bool operator==(const DateGroup&) const = default;
};

/// The agent rows under one mission or parent session.
struct AgentGroup {
    QString id;
    QString label;
    QList<OrganizedSession> rows;

    bool operator==(const AgentGroup&) const = default;
};

/// Listed rows in order, each with its entry (a later duplicate entry wins;
/// an entry without machine joins "server"), then rows rebuilt from the
/// archive snapshots of entries whose session is not listed, in entry order.
QList<OrganizedSession> organize(const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries,
                                 const MachineDirectory& machines);
/// The same with the current machine list.
QList<OrganizedSession> organize(const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries);
/// The row an archived entry stands for: the entry's machine, CLI and id (the
/// snapshot's are ignored), the machine's name in `machines` (its raw key
/// without a row), nothing live.
FleetSearchSession rowFromArchivedEntry(const SessionOrganizationEntry& entry, const MachineDirectory& machines);

/// The parent's row by a linear search of `rows`; none for an unknown parent.
std::optional<OrganizedSession> parentSession(const OrganizedSession& row, const QList<OrganizedSession>& rows);

/// Session key to the position of its first occurrence.
PinRank pinRanks(const QStringList& pinnedOrder);

/// The rows the filter keeps, pinned rows first (manual order or the sort
/// mode), the rest in the sort mode, in the current machine order
/// (`RailSortContext::current()`).
QList<OrganizedSession> filter(const QList<OrganizedSession>& rows, const SessionOrganizerFilter& filter,
                               const QStringList& pinnedOrder, bool pinnedManual);
/// The same with a given sort context.
QList<OrganizedSession> filter(const QList<OrganizedSession>& rows, const SessionOrganizerFilter& filter,
                               const QStringList& pinnedOrder, bool pinnedManual, const RailSortContext& context);

/// The rows in the order of `order` (unlisted rows last, stable).
QList<OrganizedSession> orderedPinned(const QList<OrganizedSession>& rows, const QStringList& order);

/// The pinned order to store and send after the visible pinned rows were
/// reordered: visible rows fill, in their new order, the places visible rows
/// held; hidden pinned sessions keep theirs; unpinned keys drop out; new
/// visible rows go last.
QList<SessionTagIdentity> mergedPinnedOrder(const QList<SessionOrganizationEntry>& entries,
                                            const QStringList& currentOrder,
                                            const QList<SessionTagIdentity>& visibleOrder);

/// One row moved by `step`; none when nothing moves.
std::optional<QList<SessionTagIdentity>> movedPinnedOrder(const QList<OrganizedSession>& visibleRows,
                                                          const QString& rowID, int step);
/// Rows at `from` moved before the row at `to` (clamped), as a list move.
std::optional<QList<SessionTagIdentity>> movedPinnedOrder(const QList<OrganizedSession>& visibleRows,
                                                          const QSet<qsizetype>& from, qsizetype to);

/// Day groups of rows by the day of their activity time in `zone`, newest
/// first, "Unknown date" last. `locale` formats dated titles.
QList<DateGroup> dateGroups(const QList<OrganizedSession>& rows, const QDateTime& now, const QTimeZone& zone,
                            const QLocale& locale = QLocale());
/// "date-" + the seconds as a double text.
QString dateGroupID(double dayStartSeconds);

/// Mission, parent and unknown-parent groups in the order of their first row.
QList<AgentGroup> agentGroups(const QList<OrganizedSession>& rows, const SessionOrganizerLookup& lookup);
QList<AgentGroup> agentGroups(const QList<OrganizedSession>& rows, const QList<OrganizedSession>& all);

} // namespace tolvane::SessionOrganizer
