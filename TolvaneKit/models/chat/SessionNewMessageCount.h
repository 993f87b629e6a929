#pragma once
// Which events count as new messages.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

namespace tolvane::SessionNewMessageCount {

/// Agent output or a failed turn, not recorded terminal output, not helper traffic.
bool counts(const SessionConversationEvent& event);

} // namespace tolvane::SessionNewMessageCount
