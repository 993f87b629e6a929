#pragma once
// Folding of the shown events into timeline items, and the texts of activity
// groups. Pure; any thread.

#include "TolvaneKit/models/chat/ChatTimelineItem.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::ChatActivityGroups {

/// Runs of activity (and, unless expanded, owner-turn narration) become
/// groups; receipts and audit rows inside a run stay in it.
QList<ChatTimelineItem> fold(const QList<SessionConversationEvent>& events, bool expandOwnerNarration);
/// "thinking", "bash", the first word of a tool line, or "tool".
QString toolName(const SessionConversationEvent& event);
/// "12 steps · bash 7 · read 3 · note 2 · 1m 5s".
QString label(const ChatActivityGroup& group);
/// "Working · 3 steps · Reading src/main.c".
QString workingLabel(const ChatActivityGroup& group);
/// "45s", "5m", "5m 3s", "2h", "2h 5m".
QString duration(double seconds);
/// Seconds since 1970 of a time text.
std::optional<double> date(const std::optional<QString>& text);

} // namespace tolvane::ChatActivityGroups
