#pragma once
// One row of a transcript timeline: an event, or a group of tool activity.

#include "TolvaneKit/models/chat/ChatActivityGroup.h"

#include <variant>

namespace tolvane {

struct ChatTimelineItem {
    std::variant<SessionConversationEvent, ChatActivityGroup> value;

    static ChatTimelineItem event(SessionConversationEvent e) { return ChatTimelineItem{std::move(e)}; }
    static ChatTimelineItem group(ChatActivityGroup g) { return ChatTimelineItem{std::move(g)}; }

    bool isEvent() const { return std::holds_alternative<SessionConversationEvent>(value); }
    bool isGroup() const { return std::holds_alternative<ChatActivityGroup>(value); }
    const SessionConversationEvent* eventValue() const { return std::get_if<SessionConversationEvent>(&value); }
    const ChatActivityGroup* groupValue() const { return std::get_if<ChatActivityGroup>(&value); }
    /// The event's id, or the group's (its first event's) id.
    const QString& id() const;

    bool operator==(const ChatTimelineItem&) const = default;
};

} // namespace tolvane
