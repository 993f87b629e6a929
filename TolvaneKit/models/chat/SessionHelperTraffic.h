#pragma once
// Whether an event is helper traffic (reports, notices and status chatter of
// helper agents and supervisors) or an agent's status reply to a message that
// another agent or the system sent, and the summary lines of status updates.
// Pure; any thread.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane::SessionHelperTraffic {

bool isStatusReply(const SessionConversationEvent& event);
bool isHelperTraffic(const SessionConversationEvent& event);
/// The first line of a reply, without a weekday stamp or markdown marks.
QString statusReplyPreview(const QString& text);
/// "⚙️" when every event replies to the system, else "🤖".
QString updateIcon(const QList<SessionConversationEvent>& events);
/// "" / "<icon> Update: <preview>" / "<icon> <n> updates".
QString updateLine(const QList<SessionConversationEvent>& events);

} // namespace tolvane::SessionHelperTraffic
