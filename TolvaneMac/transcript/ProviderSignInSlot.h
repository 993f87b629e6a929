#pragma once
// The sign-in actions a transcript row shows under a provider sign-in event:
// the link's open, copy and full-link actions, or the callback's copy, full
// and send actions (send only with the surface's client and the row's
// session). Null for any other event.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

class QWidget;

namespace tolvane {

struct ChatContext;

namespace ProviderSignInSlot {
QWidget* make(const SessionConversationEvent& event, const SessionConversationTarget& target, const ChatContext* context,
              QWidget* parent);
} // namespace ProviderSignInSlot

} // namespace tolvane
