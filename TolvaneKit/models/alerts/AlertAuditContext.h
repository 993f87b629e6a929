#pragma once
// What the checker saw: the session's events, and whether earlier ones were
// cut. The events decode as a whole: one element that is not an object
// empties the list.

#include "TolvaneKit/models/alerts/AlertAuditEvent.h"

#include <QtCore/QList>

namespace tolvane {

struct AlertAuditContext {
    QList<AlertAuditEvent> events;
    bool truncated = false;

    /// Throws JsonError only when `value` is not an object.
    static AlertAuditContext fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const AlertAuditContext&) const = default;
};

} // namespace tolvane
