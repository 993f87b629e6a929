/*
 * Sorts composer text by its first word alone, so with "/model" in `interactive`, " /Model fast"
 * is a terminal command, while blank text and unlisted slash words stay messages.
 */
#include "TolvaneKit/models/presentation/SessionConversationInputRoute.h"

namespace tolvane::SessionConversationInputRoutes {

SessionConversationInputRoute route(const QString& text, const QSet<QString>& interactive)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed[end].isSpace()) ++end;
    if (end == 0) return SessionConversationInputRoute::durableMessage;
    const QString word = trimmed.left(end).toLower();
    // "/login" stays a message even when `interactive` lists it.
    if (word.startsWith(QLatin1Char('/')) && word != u"/login" && interactive.contains(word))
        return SessionConversationInputRoute::terminalSlash;
    return SessionConversationInputRoute::durableMessage;
}

} // namespace tolvane::SessionConversationInputRoutes
