#pragma once
// One conversation of the home server's session catalog.

#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessions/MergedSession.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ServerCatalogConversation {
    QString id;
    CLIKind cli;
    QString title;
    /// Milliseconds since 1970.
    qint64 created = 0;
    std::optional<qint64> modified;
    bool liveRuntime = false;
    std::optional<SessionType> type;
    std::optional<QString> lastUsedAt;

    /// "id", "cli", "title", "created" (whole), "liveRuntime" required;
    /// "modified" optional whole number; "type" and "lastUsedAt" never fail.
    static ServerCatalogConversation fromJson(const QJsonValue& value, const QString& path);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static ServerCatalogConversation readNode(Node& node);
    QJsonObject toJson() const;

    /// A home-server row: no tmux name, no machine, not attached or local;
    /// titled by `id` when the title is empty; created in whole seconds
    /// (milliseconds / 1000, truncated toward zero).
    MergedSession mergedSession() const;

    bool operator==(const ServerCatalogConversation&) const = default;
};

} // namespace tolvane
