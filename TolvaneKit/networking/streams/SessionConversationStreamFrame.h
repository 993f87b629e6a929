#pragma once

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionLiveOutput.h"
#include "TolvaneKit/models/chat/SessionOwnerWarning.h"

#include <optional>
#include <variant>

namespace tolvane {

/// The server's position marker after a run of events.
struct SessionConversationCursorFrame {
    std::optional<QString> next;
    bool hasMore = false;
    bool reset = false;
    std::optional<SessionLiveOutput> liveOutput;
    std::optional<SessionOwnerWarning> ownerWarning;
    bool operator==(const SessionConversationCursorFrame&) const = default;
};

/// One frame of the live conversation stream: an event or a cursor.
using SessionConversationStreamFrame = std::variant<SessionConversationEvent, SessionConversationCursorFrame>;

} // namespace tolvane
