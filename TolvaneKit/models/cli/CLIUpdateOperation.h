#pragma once
// A fleet CLI update job: its state, machines and per-CLI results, and the
// one-line summary every update screen shows.

#include "TolvaneKit/models/cli/CLIUpdateMachine.h"

namespace tolvane {

struct CLIUpdateOperation {
    QString id;
    /// "running", "complete_with_errors", or another word.
    QString state;
    QString startedAt;
    std::optional<QString> completedAt;
    QList<CLIUpdateMachine> machines;

    /// State is exactly "running".
    bool isRunning() const;
    /// Every machine's results, in machine order.
    QList<CLIUpdateResult> results() const;
    /// State "complete_with_errors", a machine with an error (even empty), or
    /// a result with status "failed".
    bool hasFailures() const;
    /// "Updating CLIs…", "Update finished with errors", "No update results
    /// received", "3 CLIs updated", "1 CLI updated · 2 not installed",
    /// "Update complete · 1 CLI not installed", "Everything already up to
    /// date" or "Update complete".
    QString summary() const;

    /// Strict: "id", "state", "startedAt", "machines" required.
    static CLIUpdateOperation fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    friend bool operator==(const CLIUpdateOperation&, const CLIUpdateOperation&) = default;
};

} // namespace tolvane
