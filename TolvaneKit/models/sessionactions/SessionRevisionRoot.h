#pragma once
// The root of a revised message: a revision names the event it revises, and
// the root event lists the ids of its revisions.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>

namespace tolvane::SessionRevisionRoot {

/// `revisionOf` present and different from the event's own id.
bool isDistinctRevision(const SessionConversationEvent& event);
/// `revisionOf` when present, else the event's id.
QString id(const SessionConversationEvent& event);
/// The root of the first event whose id is `eventID` or whose revision ids
/// hold it; `eventID` itself when no event matches.
QString id(const QString& eventID, const QList<SessionConversationEvent>& events);

} // namespace tolvane::SessionRevisionRoot
