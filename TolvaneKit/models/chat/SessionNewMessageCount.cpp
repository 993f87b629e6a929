/*
 * Decides whether an event counts as a new message: assistant output or a failed turn, unless an
 * excluded source or helper traffic rules it out.
 */
#include "TolvaneKit/models/chat/SessionNewMessageCount.h"

#include "TolvaneKit/models/chat/SessionHelperTraffic.h"

namespace tolvane::SessionNewMessageCount {

bool counts(const SessionConversationEvent& event)
{
    if (event.type != u"assistant.output" && !event.isFailedTurn()) return false;
    if (event.source == u"pane" || event.source == u"terminal" || event.source == u"transcript") return false;
    return !SessionHelperTraffic::isHelperTraffic(event);
}

} // namespace tolvane::SessionNewMessageCount
