#pragma once
// The server's organisation policy, sent beside a list of entries. Nothing in
// the client acts on it; a holder replaces its copy with each answer's.

#include <QtCore/QJsonObject>

#include <optional>

namespace tolvane {

struct SessionOrganizationPolicy {
    std::optional<bool> archiveOnly;

    /// Strict: "archiveOnly" optional boolean.
    static SessionOrganizationPolicy fromJson(const QJsonValue& value, const QString& path);
    /// "archiveOnly" when present; else the empty object.
    QJsonObject toJson() const;

    bool operator==(const SessionOrganizationPolicy&) const = default;
};

} // namespace tolvane
