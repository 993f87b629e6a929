#pragma once
// Body of POST "/api/home/cli-sign-in/submit": what the user entered for the
// current step. Holds a code, a final sign-in address or an API key: never
// log or print one.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/cli/CLISignInStatus.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"

namespace tolvane {

struct CLISignInSubmitBody {
    QString machine;
    QString cli;
    std::optional<QString> code;
    std::optional<QString> finalUrl;
    std::optional<QString> apiKey;

    /// linkCode fills `code`, pasteFinalURL `finalUrl`, apiKey `apiKey`, each
    /// with the cleaned value (CLISignInInput::clean). No body for the other
    /// kinds, for no kind, or when the cleaned value is empty.
    static std::optional<CLISignInSubmitBody> make(const CLISignInTarget& target,
                                                   const std::optional<CLISignInStatus::Kind>& kind,
                                                   const QString& value);

    /// "machine", "cli", then the one filled member.
    json::ObjectWriter toWriter() const;
    QJsonObject toJson() const { return toWriter().toObject(); }
    QByteArray toJsonBytes() const { return toWriter().toOrderedBytes(); }

    friend bool operator==(const CLISignInSubmitBody&, const CLISignInSubmitBody&) = default;
};

} // namespace tolvane
