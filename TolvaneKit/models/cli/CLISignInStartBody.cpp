/*
 * Builds the body that starts a sign-in from a target and the user's choices, and writes it as
 * JSON.
 */
#include "TolvaneKit/models/cli/CLISignInStartBody.h"

namespace tolvane {

CLISignInStartBody CLISignInStartBody::make(const CLISignInTarget& target, const std::optional<QString>& provider,
                                            bool longLived)
{
    // The values follow the declaration order of the fields; swapping machine and cli there would
    // still compile.
    return {target.machine, target.cli, provider, longLived ? std::optional<bool>(true) : std::nullopt};
}

json::ObjectWriter CLISignInStartBody::toWriter() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("provider"), provider);
    w.setOptional(QStringLiteral("longLived"), longLived);
    return w;
}

} // namespace tolvane
