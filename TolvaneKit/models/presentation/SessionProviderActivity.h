#pragma once
// Names and previews of the provider's own activity rows (thinking and tool
// activity).

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

namespace tolvane::SessionProviderActivity {

bool isExpandable(const SessionConversationEvent& event);
/// "Thinking" or "Tool activity".
QString title(const SessionConversationEvent& event);
/// The cleaned activity text.
QString text(const SessionConversationEvent& event);
/// The cleaned text on one line, cut to 140 characters (no ellipsis).
QString preview(const SessionConversationEvent& event);

} // namespace tolvane::SessionProviderActivity

namespace tolvane::SessionQuoteFixture {

/// Whether the process was started with "--quote-fixture".
bool enabled();
QString message();
QString userMessage();

} // namespace tolvane::SessionQuoteFixture
