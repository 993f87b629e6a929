#pragma once
// Answer of "/api/home/commands?cli=&machine=[&id=]": a CLI's slash commands
// on one machine and what the server knows about the list.

#include "TolvaneKit/models/cli/CLICommand.h"

namespace tolvane {

struct CLICommandsResponse {
    struct ShortScan {
        std::optional<QString> at;
        std::optional<qint64> count;

        static ShortScan fromJson(const QJsonValue& value, const QString& path);
        QJsonObject toJson() const;
        friend bool operator==(const ShortScan&, const ShortScan&) = default;
    };

    std::optional<bool> ok;
    std::optional<qint64> count;
    std::optional<QString> cli;
    std::optional<QString> machine;
    /// "static" marks a curated list.
    std::optional<QString> origin;
    std::optional<bool> stale;
    std::optional<bool> refreshing;
    std::optional<QString> scannedAt;
    /// The machine whose list stands in for this one.
    std::optional<QString> borrowedFrom;
    std::optional<QString> reason;
    std::optional<ShortScan> lastShortScan;
    QList<CLICommand> commands;

    /// `origin` is exactly "static".
    bool isCurated() const;

    /// Strict types; only "commands" is required (missing or null fails), and
    /// one bad command fails the whole answer.
    static CLICommandsResponse fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    friend bool operator==(const CLICommandsResponse&, const CLICommandsResponse&) = default;
};

} // namespace tolvane
