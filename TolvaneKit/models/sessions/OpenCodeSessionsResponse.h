#pragma once
// The answer of GET "/api/home/opencode/sessions":
// {"ok": bool, "sessions": [{id, title?, workspace?, model?, updatedAt?}]},
// strict (one bad conversation fails the answer).

#include "TolvaneKit/models/sessions/OpenCodeSession.h"

#include <QtCore/QList>

namespace tolvane {

struct OpenCodeSessionsResponse {
    bool ok = false;
    QList<OpenCodeSession> sessions;

    static OpenCodeSessionsResponse fromJson(const QJsonValue& value, const QString& path);
};

} // namespace tolvane
