#pragma once
// Which delivery receipts are routine confirmations (hidden) and which
// receipt rows are worth showing.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

namespace tolvane::SessionReceiptPresentation {

/// Delivered, sending, or accepted at "terminal_written"; never with an error
/// or at stage "outcome_unknown".
bool isRoutineConfirmation(const SessionConversationReceipt& receipt);
/// An "input.receipt" row is hidden when its status is "not_sent" or it is a
/// routine confirmation; every other event is visible.
bool isVisibleInConversation(const SessionConversationEvent& event);

} // namespace tolvane::SessionReceiptPresentation
