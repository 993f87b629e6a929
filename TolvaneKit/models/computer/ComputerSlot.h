#pragma once
// The remote computer slots a link or a notification may ask for: 1, 2 or 3.

#include <QtCore/QVariantMap>

#include <optional>

namespace tolvane::ComputerSlot {

/// 1, 2 or 3 as given; anything else is the first slot.
int normalized(int slot);
/// With the key "openComputer" (any value): its text trimmed as 1, 2 or 3,
/// anything else 1. Without the key: none.
std::optional<int> fromPushUserInfo(const QVariantMap& userInfo);

} // namespace tolvane::ComputerSlot
