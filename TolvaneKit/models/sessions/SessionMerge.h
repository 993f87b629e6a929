#pragma once
// Joins the home server's live terminal sessions and its chat sessions into
// one list of rows, newest first: a session with both keeps the terminal's
// name and attachment and the better title.

#include "TolvaneKit/models/chat/ChatSession.h"
#include "TolvaneKit/models/sessions/MergedSession.h"
#include "TolvaneKit/models/sessions/ServerSession.h"

#include <QtCore/QList>

namespace tolvane::SessionMerge {

/// One row per "<cli>|<id>", sorted by `created` (seconds), larger first.
/// Chat times above 1,000,000,000,000 are milliseconds; negative ones count
/// as 0 against the terminal's time.
QList<MergedSession> merge(const QList<ServerSession>& terminal, const QList<ChatSession>& chat);

} // namespace tolvane::SessionMerge
