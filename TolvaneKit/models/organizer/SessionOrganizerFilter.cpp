#include "TolvaneKit/models/organizer/SessionOrganizerFilter.h"

namespace tolvane {

QString SessionCollections::toString(SessionCollection collection)
{
    switch (collection) {
    case SessionCollection::conversations: return QStringLiteral("conversations");
    case SessionCollection::agents: return QStringLiteral("agents");
    case SessionCollection::archived: return QStringLiteral("archived");
    case SessionCollection::machines: return QStringLiteral("machines");
    }
    return {};
}

std::optional<SessionCollection> SessionCollections::fromString(const QString& raw)
{
    for (SessionCollection c : allCases())
        if (toString(c) == raw) return c;
    return std::nullopt;
}

QString SessionCollections::title(SessionCollection collection)
{
    switch (collection) {
    case SessionCollection::conversations: return QStringLiteral("Conversations");
    case SessionCollection::agents: return QStringLiteral("Agents");
    case SessionCollection::archived: return QStringLiteral("Archived");
    case SessionCollection::machines: return QStringLiteral("Machines");
    }
    return {};
}

QList<SessionCollection> SessionCollections::allCases()
{
    return {SessionCollection::conversations, SessionCollection::agents, SessionCollection::archived,
            SessionCollection::machines};
}

QString SessionOrganizerStatuses::toString(SessionOrganizerStatus status)
{
    switch (status) {
    case SessionOrganizerStatus::all: return QStringLiteral("all");
    case SessionOrganizerStatus::live: return QStringLiteral("live");
    case SessionOrganizerStatus::working: return QStringLiteral("working");
    case SessionOrganizerStatus::idle: return QStringLiteral("idle");
    case SessionOrganizerStatus::notLive: return QStringLiteral("not-live");
    case SessionOrganizerStatus::archived: return QStringLiteral("archived");
    }
    return {};
}

std::optional<SessionOrganizerStatus> SessionOrganizerStatuses::fromString(const QString& raw)
{
    for (SessionOrganizerStatus s : allCases())
        if (toString(s) == raw) return s;
    return std::nullopt;
}

QString SessionOrganizerStatuses::title(SessionOrganizerStatus status)
{
    switch (status) {
    case SessionOrganizerStatus::all: return QStringLiteral("All");
    case SessionOrganizerStatus::live: return QStringLiteral("Live");
    case SessionOrganizerStatus::working: return QStringLiteral("Working");
    case SessionOrganizerStatus::idle: return QStringLiteral("Idle");
    case SessionOrganizerStatus::notLive: return QStringLiteral("Saved");
    case SessionOrganizerStatus::archived: return QStringLiteral("Archived");
    }
    return {};
}

QList<SessionOrganizerStatus> SessionOrganizerStatuses::allCases()
{
    return {SessionOrganizerStatus::all,     SessionOrganizerStatus::live,    SessionOrganizerStatus::working,
            SessionOrganizerStatus::idle,    SessionOrganizerStatus::notLive, SessionOrganizerStatus::archived};
}

namespace {
bool liveWith(const FleetSearchSession& s, SessionActivity::State state)
{
    return s.live && s.activity && s.activity->state == state;
}
} // namespace

bool SessionOrganizerFilter::keeps(const OrganizedSession& row, const QString& trimmedQuery) const
{
    const FleetSearchSession& s = row.session;
    const SessionType type = s.type.value_or(SessionType::main);
    if (!includeWorkersAndAutomation && type != SessionType::main) return false;
    if (!types.contains(type)) return false;

    if (status == SessionOrganizerStatus::archived || collection == SessionCollection::archived) {
        if (!row.isArchived()) return false;
    } else {
        if (row.isArchived()) return false;
        if (collection == SessionCollection::agents && type == SessionType::main) return false;
    }

    if (machine && s.machine != *machine) return false;
    if (cli && s.cli != *cli) return false;

    switch (scope) {
    case FleetSearchScope::all: break;
    case FleetSearchScope::live:
        if (!s.live) return false;
        break;
    case FleetSearchScope::notLive:
        if (!row.inCatalog || s.live) return false;
        break;
    }

    switch (status) {
    case SessionOrganizerStatus::all:
    case SessionOrganizerStatus::archived: break;
    case SessionOrganizerStatus::live:
        if (!s.live) return false;
        break;
    case SessionOrganizerStatus::working:
        if (!liveWith(s, SessionActivity::State::working)) return false;
        break;
    case SessionOrganizerStatus::idle:
        if (!liveWith(s, SessionActivity::State::idle)) return false;
        break;
    case SessionOrganizerStatus::notLive:
        if (!row.inCatalog || s.live) return false;
        break;
    }

    return s.matchesTrimmed(trimmedQuery, FleetSearchScope::all);
}

} // namespace tolvane
