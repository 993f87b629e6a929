#pragma once
// One model row of "/api/home/orchestration-models": a model of one CLI with
// its tier, priority and whether it is enabled. Decoded strictly ("cli",
// "cliLabel", "id", "label", "tier", "priority", "enabled" required; a
// "lastLimit" must carry its "at").

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct HelperModelRow {
    /// When the model last hit a usage limit, as the server wrote it.
    struct LastLimit {
        QString at;
        static LastLimit fromJson(const QJsonValue& value, const QString& path = {});
        friend bool operator==(const LastLimit&, const LastLimit&) = default;
    };

    QString cli;
    QString cliLabel;
    QString id;
    QString label;
    QString tier;
    qint64 priority = 0;
    bool enabled = false;
    std::optional<LastLimit> lastLimit;
    std::optional<bool> custom;
    std::optional<qint64> rank;
    std::optional<bool> userOrdered;

    /// "cli:id", unescaped: a row's identity in the pane and its drag.
    QString rowKey() const { return cli + QLatin1Char(':') + id; }
    bool isFlash() const { return tier == QLatin1String("flash"); }

    static HelperModelRow fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const HelperModelRow&, const HelperModelRow&) = default;
};

} // namespace tolvane
