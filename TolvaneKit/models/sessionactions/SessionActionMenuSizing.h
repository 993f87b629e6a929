#pragma once
// Heights, in points, for laying an action menu out in a limited space. Only
// top-level items count; children do not.

#include "TolvaneKit/models/sessionactions/SessionActionItem.h"

#include <QtCore/QList>

#include <array>

namespace tolvane::SessionActionMenuSizing {

inline constexpr int headerHeight = 56;
inline constexpr int reasonHeight = 18;
inline constexpr int bottomPadding = 8;
/// Tried in this order.
inline constexpr std::array<int, 4> rowHeights = {48, 44, 40, 36};

/// One row height per item plus a reason line for each item with a detail line.
int contentHeight(const QList<SessionActionItem>& items, int rowHeight);
/// Header, content and bottom padding (64 for no items).
int totalHeight(const QList<SessionActionItem>& items, int rowHeight);
/// The first candidate whose total fits in `maxHeight` (equal fits); 36 when none does.
int rowHeight(const QList<SessionActionItem>& items, int maxHeight);

} // namespace tolvane::SessionActionMenuSizing
