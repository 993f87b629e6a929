#pragma once
// One machine of a fleet CLI update job.

#include "TolvaneKit/models/cli/CLIUpdateResult.h"

#include <QtCore/QList>

namespace tolvane {

struct CLIUpdateMachine {
    QString key;
    QString machine;
    /// "running", "waiting", ... as text.
    QString state;
    /// A machine-level failure; present (even empty) counts as a failure.
    std::optional<QString> error;
    QList<CLIUpdateResult> results;

    QString id() const { return key; }

    /// Strict: "key", "machine", "state", "results" required.
    static CLIUpdateMachine fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    friend bool operator==(const CLIUpdateMachine&, const CLIUpdateMachine&) = default;
};

} // namespace tolvane
