#pragma once
// One model row of "/api/home/orchestration-models": a model of one CLI with
// its tier, priority and whether it is enabled. Decoded strictly ("cli",
// "cliLabel", "id", "label", "tier", "priority", "enabled" required).

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct HelperModelRow {
    QString cli;
    QString cliLabel;
    QString id;
    QString label;
    QString tier;
    qint64 priority = 0;
    bool enabled = false;
    std::optional<QJsonValue> lastLimit;
    std::optional<bool> custom;
    std::optional<qint64> rank;
    std::optional<bool> userOrdered;

    static HelperModelRow fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const HelperModelRow&, const HelperModelRow&) = default;
};

} // namespace tolvane
