#pragma once
// The two text lines of a session card.

#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionCardLines {

/// The CLI unchanged and the model trimmed (none when absent or empty).
QPair<QString, std::optional<QString>> cliModel(const QString& cli, const std::optional<QString>& model);
/// Status, machine and age, absent and empty ones dropped, joined with " · ".
QString status(const std::optional<QString>& status, const std::optional<QString>& machine,
               const std::optional<QString>& age);

} // namespace tolvane::SessionCardLines
