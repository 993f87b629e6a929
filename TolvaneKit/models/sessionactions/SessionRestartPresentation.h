#pragma once
// The fixed texts in which a session restart is shown: menu titles, row
// messages, step labels and percentages. Every "…" is U+2026; the texts are
// compared elsewhere ("Back online" ends a restart in flight).

#include "TolvaneKit/models/sessionactions/SessionRestartStatus.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionRestartPresentation {

/// "Restart session", or "Update to v<version> & restart".
QString menuTitle(const std::optional<QString>& updateVersion);
/// True for the states "restarting" and "still_starting".
bool usesCompactRestartLabel(const std::optional<SessionRestartStatus>& status);
/// The line shown in the session's row, if any.
std::optional<QString> rowMessage(const std::optional<SessionRestartStatus>& status, const QString& title);
/// Only a "restarting" row is dimmed.
bool dimsRow(const std::optional<SessionRestartStatus>& status);
/// "Updating…" or "Restarting…".
QString progress(bool update);
/// The label of a fine restart step, if it has one.
std::optional<QString> stepLabel(const std::optional<QString>& phase);
/// The label of a coarse restart stage, if it has one.
std::optional<QString> progress(const std::optional<QString>& stage);
/// Clamped to 0...100; none stays none. The result always fits an int.
std::optional<int> clampedPercent(const std::optional<qint64>& percent);

} // namespace tolvane::SessionRestartPresentation
