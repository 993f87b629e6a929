#pragma once
// Body of POST "/api/home/cli-sign-in/start".

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"

namespace tolvane {

struct CLISignInStartBody {
    QString machine;
    QString cli;
    std::optional<QString> provider;
    std::optional<bool> longLived;

    /// `longLived` is true when asked for and absent otherwise, so a plain
    /// sign-in sends no "longLived" member.
    static CLISignInStartBody make(const CLISignInTarget& target, const std::optional<QString>& provider,
                                   bool longLived);

    /// "machine", "cli", then "provider" and "longLived" when present.
    json::ObjectWriter toWriter() const;
    QJsonObject toJson() const { return toWriter().toObject(); }
    QByteArray toJsonBytes() const { return toWriter().toOrderedBytes(); }

    friend bool operator==(const CLISignInStartBody&, const CLISignInStartBody&) = default;
};

} // namespace tolvane
