/*
 * Finds the root id of a revised message by following at most one `revisionOf` link.
 */
#include "TolvaneKit/models/sessionactions/SessionRevisionRoot.h"

namespace tolvane::SessionRevisionRoot {

bool isDistinctRevision(const SessionConversationEvent& event)
{
    // An event that names itself is its own root, not a revision.
    return event.revisionOf && *event.revisionOf != event.eventID;
}

QString id(const SessionConversationEvent& event)
{
    return event.revisionOf ? *event.revisionOf : event.eventID;
}

QString id(const QString& eventID, const QList<SessionConversationEvent>& events)
{
    // Matching on the revision ids finds the root even when the revision itself is not in the
    // list.
    for (const SessionConversationEvent& e : events)
        if (e.eventID == eventID || e.revisionEventIDs.contains(eventID)) return id(e);
    return eventID;
}

} // namespace tolvane::SessionRevisionRoot
