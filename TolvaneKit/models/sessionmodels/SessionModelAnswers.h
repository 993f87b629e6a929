#pragma once
// The favourite route's answer and the effort-options route's answer.

#include <QtCore/QJsonValue>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

/// "ok" is required; absent "favorites" is not the same as an empty list.
struct SessionModelFavoriteResponse {
    bool ok = false;
    std::optional<QStringList> favorites;
    std::optional<QString> error;

    static SessionModelFavoriteResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const SessionModelFavoriteResponse&) const = default;
};

/// Fails only on wrongly typed values; {} is a valid answer with no levels.
struct SessionEffortOptionsResponse {
    bool ok = true;
    QStringList effortOptions;
    std::optional<QString> effortDefault;

    static SessionEffortOptionsResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const SessionEffortOptionsResponse&) const = default;
};

} // namespace tolvane
