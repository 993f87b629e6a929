#pragma once
// Whether composer text is a message for the agent (through the durable
// outbox) or an interactive slash command typed into the CLI's terminal.

#include <QtCore/QSet>
#include <QtCore/QString>

namespace tolvane {

enum class SessionConversationInputRoute { durableMessage, terminalSlash };

namespace SessionConversationInputRoutes {

/// Only the first word decides: `terminalSlash` when, lower-cased, it starts
/// with "/", is not "/login" and is one of `interactive` (lower-case names,
/// slash included).
SessionConversationInputRoute route(const QString& text, const QSet<QString>& interactive);

} // namespace SessionConversationInputRoutes

} // namespace tolvane
