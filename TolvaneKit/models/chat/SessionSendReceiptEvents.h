#pragma once
// The local events the store shows for an acknowledged send: the message and
// its receipt, under the ids the server gave them.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationSendResponse.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

namespace tolvane::SessionSendReceiptEvents {

/// No events unless the response carries a receipt, a non-empty user event id
/// and a non-empty next cursor that differs from it; otherwise the message and
/// its receipt, both at `now` (internet date-time in UTC, to the second).
QList<SessionConversationEvent> make(const SessionConversationSendResponse& response, const QString& text,
                                     const std::optional<QString>& displayContent,
                                     const QList<SessionMessageAttachment>& attachments, const QDateTime& now);

} // namespace tolvane::SessionSendReceiptEvents
