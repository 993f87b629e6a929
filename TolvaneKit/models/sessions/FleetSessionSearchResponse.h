#pragma once
// The answer of the fleet-wide session search:
// GET "/api/home/session-search?showWorkersAndAutomation=1&all=1" (and the
// same with "&refresh=1").
//
// Answer shape: {"ok": bool, "generatedAt"?: text, "sessions"?: [row...],
// "errors": {machine: text}, "notices"?: {machine: {code, message,
// observedAt?}}, "machines"?: {machine: {state, machine?, label?,
// elapsedMs?, since?}}}.
//
// Tolerant rows, strict answer: rows that fail are skipped; a missing
// "errors", a wrong-typed member or a map value that fails fails the answer.

#include "TolvaneKit/models/sessions/FleetCatalogNotice.h"
#include "TolvaneKit/models/sessions/FleetMachineReach.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <optional>

namespace tolvane {

struct FleetSessionSearchResponse {
    bool ok = false;
    std::optional<QString> generatedAt;
    QList<FleetSearchSession> sessions;
    /// Machine key to the message of a failed catalog read.
    QMap<QString, QString> errors;
    std::optional<QMap<QString, FleetCatalogNotice>> notices;
    std::optional<QMap<QString, FleetMachineReach>> machines;

    static FleetSessionSearchResponse fromJson(const QJsonValue& value, const QString& path);
    /// Reads answer bytes straight into the answer.
    static FleetSessionSearchResponse fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static FleetSessionSearchResponse readNode(Node& node);
    QJsonObject toJson() const;
};

} // namespace tolvane
