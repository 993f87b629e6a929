#pragma once
// The right-click menu of a rail row: exactly the performer's actions, in its
// order. An item with children is a submenu (its children plain entries), an
// item with an on-state a checkable entry (choosing it performs the item,
// whatever its new state), any other a plain entry followed by its reason or
// subtitle as a disabled line. "Kill session" goes to `onKill` (the row asks
// first), never straight to the performer. Texts are escaped ("&" shows as
// "&"). The restart availability is the continuity store's cached answer
// for a live session, none otherwise; nothing is fetched.

#include "TolvaneMac/sessionactions/MacSessionActionPerformer.h"

#include <functional>

class QMenu;

namespace tolvane {

namespace MacSessionActionContextMenu {

/// The availability the menu builds its entries with.
std::optional<SessionRestartAvailability> availability(const MacSessionActionPerformer& performer);

/// Fills `menu` (emptied first) with the performer's entries.
void fill(QMenu& menu, const MacSessionActionPerformer& performer, std::function<void()> onKill);

} // namespace MacSessionActionContextMenu

} // namespace tolvane
