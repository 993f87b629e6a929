/*
 * Derives facts about a single rail row and finds rows by session key. The lookup holds the row
 * list plus a hash from key to position; the constructor and replace keep the two in step, and
 * row() reads through both. parentSession turns a row's parent reference into a key and goes back
 * through row().
 */
#include "TolvaneKit/models/organizer/OrganizedSession.h"

#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

bool OrganizedSession::isAgent() const
{
    return session.type == SessionType::worker;
}

// The fleet session's own parent wins; the organisation entry is asked only when the session has
// none.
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
    : m_rows(rows)
{
    m_index.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // at() is used because non-const indexing would detach the shared list and copy its rows.
        QString key = m_rows.at(i).id();
        // The first row of a key keeps its place: keys a, b, a give a=0 and b=1, so the third row
        // stays in the list but cannot be found by key.
        if (!m_index.contains(key)) m_index.insert(std::move(key), i);
    }
}

QHash<QString, OrganizedSession> SessionOrganizerLookup::byID() const
{
    QHash<QString, OrganizedSession> rows;
    rows.reserve(m_index.size());
    for (auto it = m_index.constBegin(); it != m_index.constEnd(); ++it) rows.insert(it.key(), m_rows.at(it.value()));
    return rows;
}

// Positions already in the index stay valid because rows are only overwritten or appended. If a
// key occurs twice in `rows` the later one wins, unlike in the constructor.
void SessionOrganizerLookup::replace(const QList<OrganizedSession>& rows)
{
    for (const OrganizedSession& row : rows) {
        const QString key = row.id();
        const auto at = m_index.constFind(key);
        if (at != m_index.constEnd()) {
            m_rows[at.value()] = row;
        } else {
            // The index is filled before the append, while size() still equals the new row's
            // position: with three rows held, the new one is entered as 3.
            m_index.insert(key, m_rows.size());
            m_rows.append(row);
        }
    }
}

std::shared_ptr<const SessionOrganizerLookup> SessionOrganizerLookup::empty()
{
    static const std::shared_ptr<const SessionOrganizerLookup> shared = std::make_shared<SessionOrganizerLookup>();
    return shared;
}

const OrganizedSession* SessionOrganizerLookup::row(const QString& key) const
{
    const auto it = m_index.constFind(key);
    // The rows are never changed once the lookup is handed out: the address holds while it lives.
    return it == m_index.constEnd() ? nullptr : &m_rows.at(it.value());
}

std::optional<FleetSearchSession> SessionOrganizerLookup::session(const MachineID& machine, const CLIKind& cli,
                                                                  const QString& id) const
{
    const OrganizedSession* found = row(SessionKeys::identityKey(machine, cli, id));
    if (!found) return std::nullopt;
    // Returns a copy, which may outlive the lookup, unlike the pointer from row().
    return found->session;
}

const OrganizedSession* SessionOrganizerLookup::parentSession(const OrganizedSession& of) const
{
    const std::optional<ParentSessionReference> parent = of.parent();
    // The reference is tested with isKnown() before a key is made from it; the pointer returned
    // below lives only as long as this lookup.
    if (!parent || !parent->isKnown()) return nullptr;
    return row(parent->sessionKey());
}

} // namespace tolvane
