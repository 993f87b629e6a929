#include "TolvaneKit/models/organizer/OrganizedSession.h"

#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

bool OrganizedSession::isAgent() const
{
    return session.type == SessionType::worker;
}

std::optional<ParentSessionReference> OrganizedSession::parent() const
{
    if (session.parent) return session.parent;
    if (entry && entry->parent) return entry->parent;
    return std::nullopt;
}

size_t qHash(const OrganizedSession& row, size_t seed)
{
    return ValueHash::combine(seed, row.session, row.entry, row.inCatalog);
}

SessionOrganizerLookup::SessionOrganizerLookup(const QList<OrganizedSession>& rows)
{
    m_byID.reserve(rows.size());
    for (const OrganizedSession& row : rows) {
        const QString key = row.id();
        if (!m_byID.contains(key)) m_byID.insert(key, row);
    }
}

void SessionOrganizerLookup::replace(const QList<OrganizedSession>& rows)
{
    for (const OrganizedSession& row : rows) m_byID.insert(row.id(), row);
}

std::shared_ptr<const SessionOrganizerLookup> SessionOrganizerLookup::empty()
{
    static const std::shared_ptr<const SessionOrganizerLookup> shared = std::make_shared<SessionOrganizerLookup>();
    return shared;
}

const OrganizedSession* SessionOrganizerLookup::row(const QString& key) const
{
    const auto it = m_byID.constFind(key);
    return it == m_byID.constEnd() ? nullptr : &it.value();
}

std::optional<FleetSearchSession> SessionOrganizerLookup::session(const MachineID& machine, const CLIKind& cli,
                                                                  const QString& id) const
{
    const OrganizedSession* found = row(SessionKeys::identityKey(machine, cli, id));
    if (!found) return std::nullopt;
    return found->session;
}

const OrganizedSession* SessionOrganizerLookup::parentSession(const OrganizedSession& of) const
{
    const std::optional<ParentSessionReference> parent = of.parent();
    if (!parent || !parent->isKnown()) return nullptr;
    return row(parent->sessionKey());
}

} // namespace tolvane
