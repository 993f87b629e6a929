/*
 * Turns what the user entered for the current step into a submit body. make checks that the step
 * takes text, cleans the value and stores it in the one field that belongs to the kind; toWriter
 * then leaves out the fields that are unset.
 */
#include "TolvaneKit/models/cli/CLISignInSubmitBody.h"

#include "TolvaneKit/models/cli/CLISignInInput.h"

namespace tolvane {

std::optional<CLISignInSubmitBody> CLISignInSubmitBody::make(const CLISignInTarget& target,
                                                             const std::optional<CLISignInStatus::Kind>& kind,
                                                             const QString& value)
{
    using Kind = CLISignInStatus::Kind;
    if (!kind || (*kind != Kind::linkCode && *kind != Kind::pasteFinalURL && *kind != Kind::apiKey))
        return std::nullopt;
    const QString cleaned = CLISignInInput::clean(value);
    // Checked after cleaning, so that input of only spaces or line breaks gives no body either.
    if (cleaned.isEmpty()) return std::nullopt;
    // The three optional fields start unset and the switch fills exactly one, so a body never
    // carries two kinds of input.
    CLISignInSubmitBody body{target.machine, target.cli, std::nullopt, std::nullopt, std::nullopt};
    switch (*kind) {
    case Kind::linkCode: body.code = cleaned; break;
    case Kind::pasteFinalURL: body.finalUrl = cleaned; break;
    case Kind::apiKey: body.apiKey = cleaned; break;
    // The check at the top has already turned the remaining kinds away.
    default: return std::nullopt;
    }
    return body;
}

json::ObjectWriter CLISignInSubmitBody::toWriter() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("code"), code);
    w.setOptional(QStringLiteral("finalUrl"), finalUrl);
    w.setOptional(QStringLiteral("apiKey"), apiKey);
    return w;
}

} // namespace tolvane
