#pragma once
// One row of the session rail: a fleet session joined with the server's
// organisation entry for it, and the index of rows by session key.

#include "TolvaneKit/models/chat/SharedOptional.h"
#include "TolvaneKit/models/organizer/ParentSessionReference.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace tolvane {

struct OrganizedSession {
    /// The row as the fleet lists it, or as rebuilt from an archive snapshot.
    FleetSearchSession session;
    /// The organisation entry with the same session key, if any (most rows
    /// have none: held on the heap, shared by the row's copies).
    SharedOptional<SessionOrganizationEntry> entry;
    /// False for rows rebuilt from an archive snapshot.
    bool inCatalog = true;

    /// The session key of `session`.
    QString id() const { return session.id(); }
    /// The session's type is worker (automation, main and untyped rows are not).
    bool isAgent() const;
    bool isPinned() const { return entry && entry->isPinned(); }
    bool isArchived() const { return entry && entry->isArchived(); }
    /// The session's parent, else the entry's.
    std::optional<ParentSessionReference> parent() const;
    std::optional<QString> status() const { return entry ? entry->status : std::nullopt; }

    bool operator==(const OrganizedSession&) const = default;
};

size_t qHash(const OrganizedSession& row, size_t seed = 0);

/// Rows by session key; built whole, and never changed once handed out. Of
/// two rows with one key the first wins. The rows are the list it was built
/// from (shared with it, not copied): the lookup itself holds only an index
/// per key, so 5,000 rows of 2-3 KB are not held twice.
class SessionOrganizerLookup {
public:
    SessionOrganizerLookup() = default;
    explicit SessionOrganizerLookup(const QList<OrganizedSession>& rows);
    /// Over `rows` with an index already made for rows of the same keys in the same places.
    SessionOrganizerLookup(const QList<OrganizedSession>& rows, QHash<QString, qsizetype> index)
        : m_rows(rows)
        , m_index(std::move(index))
    {
    }

    /// One shared lookup without rows.
    static std::shared_ptr<const SessionOrganizerLookup> empty();

    /// The number of keys.
    qsizetype size() const { return m_index.size(); }
    /// Each key's place in the rows.
    const QHash<QString, qsizetype>& index() const { return m_index; }
    /// Rows by key, made on each call (for comparing two lookups).
    QHash<QString, OrganizedSession> byID() const;
    /// Each of `rows` takes the place of the row of its key (keys not listed
    /// are added). Only for the lookup's builder, before it hands it out again.
    void replace(const QList<OrganizedSession>& rows);
    const OrganizedSession* row(const QString& key) const;
    std::optional<FleetSearchSession> session(const MachineID& machine, const CLIKind& cli, const QString& id) const;
    /// The parent's row, or null when the parent is unknown or not listed.
    const OrganizedSession* parentSession(const OrganizedSession& row) const;

private:
    QList<OrganizedSession> m_rows;
    QHash<QString, qsizetype> m_index;
};

} // namespace tolvane
