/*
 * Turns an acknowledged send into two local events, the user message and then its receipt. The
 * server's user event id names the first and its next cursor the second.
 */
#include "TolvaneKit/models/chat/SessionSendReceiptEvents.h"

namespace tolvane::SessionSendReceiptEvents {

QList<SessionConversationEvent> make(const SessionConversationSendResponse& response, const QString& text,
                                     const std::optional<QString>& displayContent,
                                     const QList<SessionMessageAttachment>& attachments, const QDateTime& now)
{
    // Gives both events or none. The two ids must differ, or message and receipt would share one
    // event id.
    if (!response.receipt || !response.userEventID || response.userEventID->isEmpty() || !response.nextCursor ||
        response.nextCursor->isEmpty() || *response.nextCursor == *response.userEventID)
        return {};
    // The Z is a literal in the format, so the time must be UTC first: 14:30 at +02:00 becomes
    // 12:30:00Z.
    const QString at = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    SessionConversationEvent message;
    message.eventID = *response.userEventID;
    message.at = at;
    message.type = QStringLiteral("user.message");
    message.source = QStringLiteral("protocol");
    message.content = text;
    message.displayContent = displayContent;
    if (!attachments.isEmpty()) message.attachments = attachments;

    SessionConversationEvent receipt;
    receipt.eventID = *response.nextCursor;
    receipt.at = at;
    receipt.type = QStringLiteral("input.receipt");
    receipt.source = QStringLiteral("protocol");
    receipt.receipt = response.receipt;
    return {message, receipt};
}

} // namespace tolvane::SessionSendReceiptEvents
