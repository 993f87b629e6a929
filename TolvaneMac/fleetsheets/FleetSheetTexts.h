#pragma once
// The texts of the assign and update sheets, as pure rules: a headless run's
// meta line and body, the progress line, and how one CLI's update result
// reads (symbol, colour name and version line).

#include "TolvaneKit/models/cli/CLIUpdateResult.h"
#include "TolvaneMac/services/AgentRunResult.h"

#include <QtCore/QString>

namespace tolvane::FleetSheetTexts {

/// Machine, "<seconds>s", "<n> out tok" (n > 0), "timed out", the empty
/// parts dropped, joined by " · ".
QString agentMeta(const FleetAPI::AgentRunResult& result, qint64 seconds);
/// ok: the text, or "(no text returned)"; not ok: the error, else the text
/// (even empty), else "failed".
QString agentBody(const FleetAPI::AgentRunResult& result);
/// "Running on <machine>… <seconds>s".
QString runningLine(const QString& machine, qint64 seconds);

/// The look of one update result by status.
enum class UpdateTone { blue, green, secondary, red };
struct UpdateRowLook {
    QString symbol;
    UpdateTone tone;
    friend bool operator==(const UpdateRowLook&, const UpdateRowLook&) = default;
};
UpdateRowLook updateLook(const QString& status);
/// "updated": before → after; "latest"/"current": "already current (after)";
/// otherwise the detail, or the status itself. A missing version reads "?".
QString versionLine(const CLIUpdateResult& result);
/// A machine without results and without error: "Updating…", "Waiting…" or
/// "No results received".
QString machineWaitLine(const QString& state);
/// The operation's summary symbol.
QString summarySymbol(bool hasFailures, bool running);
/// Seconds rounded to the nearest whole second, halves away from zero.
qint64 roundedSeconds(qint64 milliseconds);

} // namespace tolvane::FleetSheetTexts
