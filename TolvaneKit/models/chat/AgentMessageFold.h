#pragma once
// Recognition of agent messages: messages that helpers, other agents and the
// system inject into a session, and the agent's status replies to them.
// Pure; any thread.

#include <QtCore/QString>

namespace tolvane::AgentMessageFold {

/// White space runs made single spaces; more than 80 characters become the
/// first 79 (trailing spaces and tabs dropped) and "…".
QString preview(const QString& text);

} // namespace tolvane::AgentMessageFold
