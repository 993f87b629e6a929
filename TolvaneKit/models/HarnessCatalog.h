#pragma once
// The harness catalogue: every CLI kind the fleet can run, in display order.
// Decoded strictly: a missing key, a wrong type or one profile that fails
// fails the whole catalogue.

#include "TolvaneKit/models/HarnessProfile.h"

#include <QtCore/QList>

namespace tolvane {

struct HarnessCatalog {
    int schemaVersion = 1;
    QString revision;
    QList<HarnessProfile> harnesses;

    /// The first profile whose id equals `id` exactly (hidden ones included).
    std::optional<HarnessProfile> profile(const QString& id) const;
    /// The first profile whose settings key ("settingsKey", else "id") equals `key`.
    std::optional<HarnessProfile> profileWithSettingsKey(const QString& key) const;
    /// The profiles that are not hidden, in catalogue order.
    QList<HarnessProfile> visible() const;

    static HarnessCatalog fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const HarnessCatalog&) const = default;
};

} // namespace tolvane
