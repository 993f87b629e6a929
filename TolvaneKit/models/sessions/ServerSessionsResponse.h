#pragma once
// A list of the home server's own sessions: {"sessions": [...]}, strict.

#include "TolvaneKit/models/sessions/ServerSession.h"

#include <QtCore/QList>

namespace tolvane {

struct ServerSessionsResponse {
    QList<ServerSession> sessions;

    static ServerSessionsResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
};

} // namespace tolvane
