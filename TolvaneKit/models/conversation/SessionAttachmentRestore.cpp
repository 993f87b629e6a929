/*
 * Leads from a delivery mark back to the owner message it stands for, then copies that message's
 * attachments into records addressed to a conversation target. Both functions build new values and
 * leave their arguments unchanged.
 */
#include "TolvaneKit/models/conversation/SessionAttachmentRestore.h"

namespace tolvane::SessionAttachmentRestore {

std::optional<SessionConversationEvent> userEvent(const SessionDeliveryMark& mark,
                                                  const QList<SessionConversationEvent>& events)
{
    const SessionConversationEvent& marked = mark.receipt;
    const auto isOwner = [](const SessionConversationEvent& e) { return e.type == QLatin1String("user.message"); };
    // A user event id that matches no owner message is not final: the search goes on with the
    // client event id.
    if (marked.userEventID) {
        for (const SessionConversationEvent& e : events)
            if (isOwner(e) && e.eventID == *marked.userEventID) return e;
    }
    std::optional<QString> key;
    if (marked.receipt && marked.receipt->clientEventID) key = marked.receipt->clientEventID;
    else key = marked.clientEventID;
    // An absent key would compare equal to an owner message without a client event id, so the
    // search ends here.
    if (!key) return std::nullopt;
    for (const SessionConversationEvent& e : events)
        if (isOwner(e) && e.clientEventID == key) return e;
    return std::nullopt;
}

QList<SessionAttachment> stripAttachments(const SessionConversationEvent& event, const SessionConversationTarget& target)
{
    QList<SessionAttachment> out;
    if (!event.attachments) return out;
    for (const SessionMessageAttachment& a : *event.attachments) {
        SessionAttachment s;
        s.attachmentId = a.attachmentId;
        s.machine = target.machine;
        s.cli = target.cli;
        s.id = target.id;
        s.name = a.name;
        s.mime = a.mime;
        s.size = a.size;
        out.append(s);
    }
    return out;
}

} // namespace tolvane::SessionAttachmentRestore
