/*
 * Turns the alternative held by a restart outcome into its notice text.
 */
#include "TolvaneKit/models/sessionactions/SessionRestartOutcome.h"

namespace tolvane {

std::optional<QString> SessionRestartOutcome::notice(const QString& title) const
{
    if (std::holds_alternative<Resumed>(value)) return title + QStringLiteral(" is back");
    if (const auto* failed = std::get_if<Failed>(&value)) return QStringLiteral("Restart failed: ") + failed->text;
    if (std::holds_alternative<StillStarting>(value))
        return QStringLiteral("Still starting ") + title + QStringLiteral(" \u2014 big conversation");
    // `Busy` ends up here. An alternative added to the variant would too, without a compile error.
    return std::nullopt;
}

} // namespace tolvane
