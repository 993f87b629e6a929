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
#include <QtCore/QStringMatcher>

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
    /// The same rule without the query (for callers that search otherwise).
    bool keepsApartFromQuery(const OrganizedSession& row) const;

    bool operator==(const SessionOrganizerFilter&) const = default;
};

// The search predicate of fleet rows (`FleetSearchSession::matchesTrimmed`)
// made cheap to repeat: each row's searched texts are case-folded once into
// one text, and a query, folded once per keystroke, is then found in it by a
// plain search instead of a case-insensitive one per field.
//
// Folding is Qt's simple case folding, one UTF-16 unit at a time, which is
// what its case-insensitive comparison does for every unit outside surrogate
// pairs. Texts and queries holding a surrogate are left to the plain
// predicate, so the verdict is always the predicate's own.
class SessionSearchText {
public:
    /// The folded texts of a row; `isFolded()` is false when the row must
    /// be searched with the plain predicate.
    static SessionSearchText of(const FleetSearchSession& row);

    bool isFolded() const { return m_folded; }
    /// Whether the searched texts of `a` and `b` are equal, so one's search
    /// text serves the other.
    static bool sameSearchedTexts(const FleetSearchSession& a, const FleetSearchSession& b);

    /// One trimmed query, folded once.
    class Query {
    public:
        explicit Query(const QString& trimmedQuery);
        /// `row.matchesTrimmed(query, FleetSearchScope::all)`, read from the
        /// row's search text where both are folded.
        bool matches(const FleetSearchSession& row, const SessionSearchText& text) const;

    private:
        QString m_trimmed;
        std::optional<QString> m_folded;
        QStringMatcher m_matcher;
    };

private:
    QString m_text;
    bool m_folded = false;
};

} // namespace tolvane
