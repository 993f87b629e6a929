#pragma once
// The exact session a supervisor tool acts on: machine, CLI and session id.
// Lists tell sessions apart by `id`; equality and hashing use all three.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

struct SupervisorSession {
    MachineID machine;
    CLIKind cli;
    QString id;

    /// Strict: "machine", "cli" and "id" must be present; "machine" of any
    /// non-text value reads as the empty id, "cli" and "id" must be text.
    static SupervisorSession fromJson(const QJsonValue& value, const QString& path = {});
    /// {"machine", "cli", "id"} in that order.
    QJsonObject toJson() const;
    /// The same members, in order, for nesting in a request body.
    json::ObjectWriter writer() const;

    friend bool operator==(const SupervisorSession&, const SupervisorSession&) = default;
};

size_t qHash(const SupervisorSession& session, size_t seed = 0) noexcept;

} // namespace tolvane
