/*
 * Translates local typing into remote input actions, and field kinds into content type names, by
 * comparing with fixed texts and keeping no state.
 */
#include "TolvaneKit/models/computer/ComputerTypingPolicy.h"

namespace tolvane::ComputerTypingPolicy {

ComputerTypingAction actionForInsertedText(const QString& text)
{
    // Only a lone line break becomes a key press: "a\n" goes out as `keys` with the break still
    // inside.
    if (text == QLatin1String("\n") || text == QLatin1String("\r") || text == QLatin1String("\r\n"))
        return ComputerTypingAction::key(QStringLiteral("Enter"));
    return ComputerTypingAction::keys(text);
}

ComputerTypingAction deleteAction()
{
    return ComputerTypingAction::key(QStringLiteral("Backspace"));
}

std::optional<QString> contentTypeName(const std::optional<QString>& kind)
{
    // The comparisons are case-sensitive, so "Email" gives none.
    if (!kind) return std::nullopt;
    if (*kind == QLatin1String("password")) return QStringLiteral("password");
    if (*kind == QLatin1String("number") || *kind == QLatin1String("oneTimeCode")) return QStringLiteral("oneTimeCode");
    if (*kind == QLatin1String("email")) return QStringLiteral("emailAddress");
    return std::nullopt;
}

} // namespace tolvane::ComputerTypingPolicy
