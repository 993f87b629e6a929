/*
 * Builds the error for a refused stop, with what() empty when there is no description.
 */
#include "TolvaneKit/models/chat/SessionStopRefused.h"

namespace tolvane {

SessionStopRefused::SessionStopRefused(std::optional<QString> description)
    : std::runtime_error(description.value_or(QString()).toStdString())
    , m_description(std::move(description))
{
}

SessionStopRefused SessionStopRefused::from(const std::optional<QString>& error, const std::optional<QString>& message)
{
    // A present error wins even if empty; the fixed sentence needs both to be absent.
    if (error) return SessionStopRefused(error);
    if (message) return SessionStopRefused(message);
    return SessionStopRefused(QStringLiteral("The session did not stop."));
}

} // namespace tolvane
