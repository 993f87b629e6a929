#pragma once
// Whether a page of events holds anything the owner would read, and whether
// an empty-looking transcript should load older pages by itself.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>

namespace tolvane::ReadableMessageCheck {

inline constexpr int maxAutoPages = 3;
bool hasReadableMessage(const QList<SessionConversationEvent>& events);
bool shouldAutoLoad(const QList<SessionConversationEvent>& events, bool hasEarlier, int pagesUsed);

} // namespace tolvane::ReadableMessageCheck
