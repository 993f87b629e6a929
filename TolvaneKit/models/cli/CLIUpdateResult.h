#pragma once
// The outcome of updating one CLI on one machine.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct CLIUpdateResult {
    /// The CLI key (`CLIKind::rawValue`), kept as the text the server sent.
    QString cli;
    /// "updated", "missing", "failed", "latest", "current", "unsupported", or
    /// any other word (carried unchanged).
    QString status;
    std::optional<QString> before;
    std::optional<QString> after;
    std::optional<QString> detail;

    QString id() const { return cli; }
    /// Status is exactly "unsupported".
    bool isUnsupported() const;
    /// "Not supported yet", followed by " · " and the trimmed detail when
    /// there is one.
    QString unsupportedText() const;

    /// Strict: "cli" and "status" required.
    static CLIUpdateResult fromJson(const QJsonValue& value, const QString& path);
    /// Absent optionals are left out.
    QJsonObject toJson() const;

    friend bool operator==(const CLIUpdateResult&, const CLIUpdateResult&) = default;
};

} // namespace tolvane
