#pragma once
// Turns a completed "session-event" or "cursor" server-sent event of the
// conversation stream into a frame; every other event name gives nothing. A
// malformed event throws JsonError.

#include "TolvaneKit/networking/streams/SSEEventAssembler.h"
#include "TolvaneKit/networking/streams/SessionConversationStreamFrame.h"

#include <optional>

namespace tolvane::SessionConversationSSEDecoder {

std::optional<SessionConversationStreamFrame> frameOf(const SSEEvent& event);

} // namespace tolvane::SessionConversationSSEDecoder
