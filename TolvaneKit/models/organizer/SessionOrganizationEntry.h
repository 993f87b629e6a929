#pragma once
// The server's organisation record of one session: pin, archive,
// classification, parent and mission.

#include "TolvaneKit/models/organizer/ArchivedSessionSnapshot.h"
#include "TolvaneKit/models/organizer/ParentSessionReference.h"
#include "TolvaneKit/models/organizer/SessionOrganizationKind.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionOrganizationEntry {
    /// None means the home server.
    std::optional<QString> machine;
    QString cli;
    QString id;
    SessionOrganizationKind kind = SessionOrganizationKind::conversation;
    std::optional<bool> pinned;
    std::optional<QString> pinnedAt;
    std::optional<qint64> pinOrder;
    std::optional<QString> archivedAt;
    std::optional<QString> updatedAt;
    std::optional<QString> classificationSource;
    std::optional<ArchivedSessionSnapshot> archivedSnapshot;
    std::optional<QString> missionId;
    std::optional<ParentSessionReference> parent;
    std::optional<QString> role;
    std::optional<QString> status;

    /// Strict throughout: "cli", "id", "kind" required; every present member
    /// must have its type; nested records are strict.
    static SessionOrganizationEntry fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// machine (or "server") + "|" + cli + "|" + id.
    QString orgKey() const;
    /// `pinned` present and true.
    bool isPinned() const;
    /// `archivedAt` present and not empty.
    bool isArchived() const;

    bool operator==(const SessionOrganizationEntry&) const = default;
};

size_t qHash(const SessionOrganizationEntry& entry, size_t seed = 0);

} // namespace tolvane
