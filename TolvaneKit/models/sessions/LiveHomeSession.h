#pragma once
// One live tmux session that a machine of the fleet reports.

#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct LiveHomeSession {
    /// The tmux session name.
    QString name;
    CLIKind cli;
    /// The CLI's session id (the record's identity).
    QString id;
    /// Whole seconds since 1970.
    qint64 created = 0;
    bool attached = false;
    std::optional<QString> title;
    std::optional<QString> cwd;
    std::optional<bool> local;
    std::optional<SessionType> type;
    std::optional<QString> lastUsedAt;

    /// "name", "cli", "id", "created" (whole), "attached" required;
    /// "title", "cwd", "local" optional of their type; "type" and
    /// "lastUsedAt" never fail (unreadable gives none).
    static LiveHomeSession fromJson(const QJsonValue& value, const QString& path);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static LiveHomeSession readNode(Node& node);
    QJsonObject toJson() const;

    QDateTime createdDate() const;

    bool operator==(const LiveHomeSession&) const = default;
};

size_t qHash(const LiveHomeSession& session, size_t seed = 0);

} // namespace tolvane
