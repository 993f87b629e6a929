#pragma once
// What the rail shows: a collection, a query, an optional machine and CLI, a
// live scope, a status, session types, and the rule by which one organised
// row stays in the view.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/models/organizer/RailSortMode.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessions/FleetSearchScope.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionCollection { conversations, agents, archived, machines };

namespace SessionCollections {
/// "conversations", "agents", "archived", "machines" (also the id).
QString toString(SessionCollection collection);
std::optional<SessionCollection> fromString(const QString& raw);
/// "Conversations", "Agents", "Archived", "Machines".
QString title(SessionCollection collection);
QList<SessionCollection> allCases();
} // namespace SessionCollections

enum class SessionOrganizerStatus { all, live, working, idle, notLive, archived };

namespace SessionOrganizerStatuses {
/// "all", "live", "working", "idle", "not-live", "archived" (also the id).
QString toString(SessionOrganizerStatus status);
std::optional<SessionOrganizerStatus> fromString(const QString& raw);
/// "All", "Live", "Working", "Idle", "Saved", "Archived".
QString title(SessionOrganizerStatus status);
QList<SessionOrganizerStatus> allCases();
} // namespace SessionOrganizerStatuses

struct SessionOrganizerFilter {
    SessionCollection collection = SessionCollection::conversations;
    QString query;
    std::optional<MachineID> machine;
    std::optional<CLIKind> cli;
    FleetSearchScope scope = FleetSearchScope::all;
    RailSortMode sort = RailSortMode::date;
    SessionOrganizerStatus status = SessionOrganizerStatus::all;
    QSet<SessionType> types{SessionType::main, SessionType::worker, SessionType::automation};
    bool includeWorkersAndAutomation = false;

    /// The row rule, with the query already trimmed: type, archive and
    /// collection, machine, CLI, scope, status, then the query. Pure.
    bool keeps(const OrganizedSession& row, const QString& trimmedQuery) const;

    bool operator==(const SessionOrganizerFilter&) const = default;
};

} // namespace tolvane
