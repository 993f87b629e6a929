#pragma once
// A structured per-machine notice of the fleet session search: why a
// machine's catalog is not given in full.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct FleetCatalogNotice {
    QString code;
    QString message;
    std::optional<QString> observedAt;

    /// "code", "message" required text; "observedAt" optional text.
    static FleetCatalogNotice fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// "catalog_refreshing" and "catalog_initializing" mean the catalog is on
    /// its way; every other code is an error.
    bool isProgress() const;

    bool operator==(const FleetCatalogNotice&) const = default;
};

} // namespace tolvane
