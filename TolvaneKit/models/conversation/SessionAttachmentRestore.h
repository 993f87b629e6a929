#pragma once
// Editing a sent message from its delivery mark: the owner event the mark
// stands for, and that event's attachments rebuilt as staged records for the
// composer. Pure.

#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/presentation/SessionDeliveryMark.h"

#include <QtCore/QList>

#include <optional>

namespace tolvane::SessionAttachmentRestore {

/// The owner message ("user.message") the mark's event names: by its user
/// event id first, then by its receipt's (or its own) client event id.
std::optional<SessionConversationEvent> userEvent(const SessionDeliveryMark& mark,
                                                  const QList<SessionConversationEvent>& events);
/// The event's attachments as staged records of `target` (no hash, path or
/// reference; tails and local preview ids are not carried over).
QList<SessionAttachment> stripAttachments(const SessionConversationEvent& event, const SessionConversationTarget& target);

} // namespace tolvane::SessionAttachmentRestore
