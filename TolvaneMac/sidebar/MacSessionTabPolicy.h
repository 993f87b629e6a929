#pragma once
// One tab per session: every main-window tab has a tab key (the session's
// "machine|cli|id", "mac" for a local tmux tab, or "recording/" + file), and
// whatever surface a session is opened on, it takes the slot of the tab that
// already has its key. Pure functions, main thread.

#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane::MacSessionTabPolicy {

/// The identity of a tab slot; titles take no part.
QString tabKey(const SelectedTerminal& tab);

/// The first tab of `tabs` with the candidate's key (whatever its kind), else
/// the candidate itself.
SelectedTerminal existingOrNew(const SelectedTerminal& candidate, const QList<SelectedTerminal>& tabs);

/// Replaces the first tab with the same key by `tab` in the same position, or
/// appends `tab` when none has it.
void remember(const SelectedTerminal& tab, QList<SelectedTerminal>& tabs);

} // namespace tolvane::MacSessionTabPolicy
