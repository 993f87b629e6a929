#pragma once
// The server's saved sessions of one CLI:
// GET "/api/home/sessions?machine=server&cli=<cli>".
// Answer shape: {"ok": bool, "sessions": [{id, label?, cwd?, modified, lastUsedAt?}]},
// strict (one bad session fails the answer).

#include "TolvaneKit/models/sessions/HomeSession.h"

#include <QtCore/QList>

namespace tolvane {

struct HomeSessionsResponse {
    bool ok = false;
    QList<HomeSession> sessions;

    static HomeSessionsResponse fromJson(const QJsonValue& value, const QString& path);
    /// Reads answer bytes straight into the answer.
    static HomeSessionsResponse fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static HomeSessionsResponse readNode(Node& node);
    QJsonObject toJson() const;
};

} // namespace tolvane
