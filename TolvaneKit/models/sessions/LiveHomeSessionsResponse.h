#pragma once
// A list of live tmux sessions: {"ok": bool, "sessions": [...]}, strict.

#include "TolvaneKit/models/sessions/LiveHomeSession.h"

#include <QtCore/QList>

namespace tolvane {

struct LiveHomeSessionsResponse {
    bool ok = false;
    QList<LiveHomeSession> sessions;

    static LiveHomeSessionsResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
};

} // namespace tolvane
