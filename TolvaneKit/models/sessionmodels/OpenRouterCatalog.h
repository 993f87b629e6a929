#pragma once
// The hosted model catalogue of a CLI on a machine
// ("/api/home/harnesses/<source>-models"). One malformed model fails the whole
// answer; absent and null members take their defaults.

#include "TolvaneKit/models/OpenRouterModel.h"

#include <QtCore/QList>

namespace tolvane {

struct OpenRouterCatalog {
    bool ok = true;
    QStringList pinned;
    QList<OpenRouterModel> models;
    std::optional<QString> defaultModel;

    static OpenRouterCatalog fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const OpenRouterCatalog&) const = default;
};

} // namespace tolvane
