#pragma once
// Loads the full plain text of a session's terminal from the home server and,
// when that fails, falls back to the text already on screen with a note that
// says why. Never throws.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/terminal/TerminalTextSnapshot.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <exception>

namespace tolvane::TerminalTextLoader {

inline constexpr const char* noTextMessage = "No terminal text came back.";
inline constexpr const char* cutNote = "Older lines are cut.";

QCoro::Task<TerminalTextSnapshot> load(APIClient client, SessionConversationTarget target,
                                       TerminalTextSnapshot fallback);
/// Logs the failure and returns the screen text with a note naming it.
TerminalTextSnapshot fallbackSnapshot(const TerminalTextSnapshot& fallback, std::exception_ptr error);

} // namespace tolvane::TerminalTextLoader
