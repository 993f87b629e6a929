/*
 * Carries the two fields of a target into a request body. make copies them, and toJson and
 * toJsonBytes both go through toWriter, so the two forms hold the same members.
 */
#pragma once
// Body of POST "/api/home/cli-sign-in/cancel" and
// "/api/home/cli-sign-in/forget-long-lived".

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"

namespace tolvane {

struct CLISignInTargetBody {
    QString machine;
    QString cli;

    static CLISignInTargetBody make(const CLISignInTarget& target) { return {target.machine, target.cli}; }

    /// "machine", "cli".
    json::ObjectWriter toWriter() const;
    QJsonObject toJson() const { return toWriter().toObject(); }
    QByteArray toJsonBytes() const { return toWriter().toOrderedBytes(); }

    friend bool operator==(const CLISignInTargetBody&, const CLISignInTargetBody&) = default;
};

} // namespace tolvane
