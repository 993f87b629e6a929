#pragma once
// One event of the session as the checker saw it; no field ever fails it.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct AlertAuditEvent {
    std::optional<QString> role;
    std::optional<QString> kind;
    std::optional<QString> text;
    std::optional<QString> at;

    /// Throws JsonError only when `value` is not an object.
    static AlertAuditEvent fromJson(const QJsonValue& value, const QString& path);
    /// at + "|" + role + "|" + the first 24 characters of text (absent parts empty).
    QString id() const;
    bool operator==(const AlertAuditEvent&) const = default;
};

} // namespace tolvane
