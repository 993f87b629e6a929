#pragma once
// A list of live tmux sessions: {"ok": bool, "sessions": [...]}, strict.

#include "TolvaneKit/models/sessions/LiveHomeSession.h"

#include <QtCore/QList>

namespace tolvane {

struct LiveHomeSessionsResponse {
    bool ok = false;
    QList<LiveHomeSession> sessions;

    static LiveHomeSessionsResponse fromJson(const QJsonValue& value, const QString& path);
    /// Reads answer bytes straight into the answer.
    static LiveHomeSessionsResponse fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static LiveHomeSessionsResponse readNode(Node& node);
    QJsonObject toJson() const;
};

} // namespace tolvane
