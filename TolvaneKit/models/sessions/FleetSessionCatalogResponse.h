#pragma once
// What the home server knows about the sessions of one machine:
// GET "/api/home/session-catalog?machine=<machine>" and
// GET "/api/home/session-catalog?machine=server&showWorkersAndAutomation=1".
//
// Answer shape: {"ok": bool, "machine": text, "live": [live session...],
// "history": {cli: [saved session...]}, "observedAt"?: text, "ageMs"?: whole,
// "stale": bool, "conversations"?: [conversation...]}. Strict: one element
// that fails fails the whole catalog.

#include "TolvaneKit/models/sessions/HomeSession.h"
#include "TolvaneKit/models/sessions/LiveHomeSession.h"
#include "TolvaneKit/models/sessions/ServerCatalogConversation.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <optional>

namespace tolvane {

struct FleetSessionCatalogResponse {
    bool ok = false;
    MachineID machine;
    QList<LiveHomeSession> live;
    /// CLI key to its saved sessions.
    QMap<QString, QList<HomeSession>> history;
    std::optional<QString> observedAt;
    std::optional<qint64> ageMs;
    bool stale = false;
    std::optional<QList<ServerCatalogConversation>> conversations;

    static FleetSessionCatalogResponse fromJson(const QJsonValue& value, const QString& path);
    /// Reads answer bytes straight into the answer.
    static FleetSessionCatalogResponse fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static FleetSessionCatalogResponse readNode(Node& node);
    QJsonObject toJson() const;
};

} // namespace tolvane
