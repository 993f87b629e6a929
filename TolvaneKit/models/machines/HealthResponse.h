#pragma once
// The answer of GET "/api/home/health".

#include "TolvaneKit/models/machines/MachineHealth.h"

#include <QtCore/QList>

namespace tolvane {

struct HealthResponse {
    bool ok = false;
    QList<MachineHealth> machines;

    /// "ok" required bool; "machines" a lenient list (missing or null is
    /// empty, a failing element is skipped, a non-list fails the answer).
    static HealthResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    friend bool operator==(const HealthResponse&, const HealthResponse&) = default;
};

} // namespace tolvane
