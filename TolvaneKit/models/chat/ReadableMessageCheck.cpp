#include "TolvaneKit/models/chat/ReadableMessageCheck.h"

#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"

namespace tolvane::ReadableMessageCheck {

bool hasReadableMessage(const QList<SessionConversationEvent>& events)
{
    std::optional<QString> newest;
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (it->type == u"assistant.output") {
            newest = it->eventID;
            break;
        }
    }
    for (const SessionConversationEvent& e : events) {
        if (e.type == u"user.message" && !AgentMessageFold::info(e)) return true;
        if (e.type == u"assistant.output") {
            if (!SessionHelperTraffic::isStatusReply(e)) return true;
            if (newest && e.eventID == *newest) return true;
        }
    }
    return false;
}

bool shouldAutoLoad(const QList<SessionConversationEvent>& events, bool hasEarlier, int pagesUsed)
{
    return pagesUsed < maxAutoPages && hasEarlier && !events.isEmpty() && !hasReadableMessage(events);
}


} // namespace tolvane::ReadableMessageCheck
