#pragma once
// How messages from helpers, other agents and the system show in a
// transcript: the owner's "helperMessages" profile setting.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class HelperMessagesMode { collapsed, expanded, hidden };

namespace HelperMessagesModes {
QString rawValue(HelperMessagesMode mode);
/// "Collapsed", "Expanded", "Hidden".
QString title(HelperMessagesMode mode);
QList<HelperMessagesMode> allCases();
/// Exactly one of the three raw values, else none.
std::optional<HelperMessagesMode> fromRawValue(const QString& raw);
/// The profile value: the three raw values give their mode, anything else
/// (absent included) gives `collapsed`.
HelperMessagesMode fromProfileValue(const std::optional<QString>& value);
} // namespace HelperMessagesModes

} // namespace tolvane
