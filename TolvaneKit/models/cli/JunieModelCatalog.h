#pragma once
// Answer of "/api/home/harnesses/junie-models?machine=<key>": the models the
// Junie CLI can use on one machine.

#include "TolvaneKit/models/cli/JunieModelOption.h"

#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct JunieModelCatalog {
    bool ok = false;
    std::optional<QString> title;
    std::optional<QString> source;
    /// As the server sends it.
    std::optional<double> refreshedAt;
    std::optional<bool> stale;
    QList<JunieModelOption> models;

    /// Strict: "ok" and "models" required; one bad option fails the catalogue.
    static JunieModelCatalog fromJson(const QJsonValue& value, const QString& path = {});

    friend bool operator==(const JunieModelCatalog&, const JunieModelCatalog&) = default;
};

} // namespace tolvane
