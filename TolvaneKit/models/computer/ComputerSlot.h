#pragma once
// The remote computer slotList a link or a notification may ask for: 1, 2 or 3.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace tolvane::ComputerSlot {

/// 1, 2 or 3 as given; anything else is the first slot.
int normalized(qint64 slot);
/// A slot written as text: spaces and tabs (not line breaks) trimmed at both
/// ends, then a decimal number with an optional "+" or "-" and nothing else;
/// 1, 2 or 3 as read, anything else (an empty text too) the first slot.
int fromText(const QString& text);
/// With the key "openComputer" (any value): its plain text (a number in
/// decimal) read by `fromText`. Without the key: none.
std::optional<int> fromPushUserInfo(const QVariantMap& userInfo);

} // namespace tolvane::ComputerSlot
