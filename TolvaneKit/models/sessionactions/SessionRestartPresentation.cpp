/*
 * Maps restart states, stages and steps, which arrive as plain text, to the wording shown to the
 * user. The functions keep no state and compare exactly, case included. A text they do not know
 * gives none or false instead of an error, which lets SessionRestartAvailability::inFlight() fall
 * back from step to stage to the label already shown.
 */
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"

#include <algorithm>

namespace tolvane::SessionRestartPresentation {

QString menuTitle(const std::optional<QString>& updateVersion)
{
    // An empty version counts as missing; otherwise the title would read "Update to v & restart".
    if (!updateVersion || updateVersion->isEmpty()) return QStringLiteral("Restart session");
    return QStringLiteral("Update to v") + *updateVersion + QStringLiteral(" & restart");
}

bool usesCompactRestartLabel(const std::optional<SessionRestartStatus>& status)
{
    return status && (status->state == QLatin1String("restarting") || status->state == QLatin1String("still_starting"));
}

std::optional<QString> rowMessage(const std::optional<SessionRestartStatus>& status, const QString& title)
{
    if (!status) return std::nullopt;
    if (status->state == QLatin1String("restarting")) return QStringLiteral("Restarting\u2026");
    if (status->state == QLatin1String("still_starting"))
        return QStringLiteral("Still starting ") + title + QStringLiteral(" \u2014 big conversation");
    if (status->state == QLatin1String("failed")) {
        // The server's reason takes the place of the advice to resume; the two are not shown
        // together.
        if (status->reason) return QStringLiteral("Restart failed: ") + *status->reason;
        return QStringLiteral("Restart failed. Resume the session.");
    }
    return std::nullopt;
}

bool dimsRow(const std::optional<SessionRestartStatus>& status)
{
    // Narrower than usesCompactRestartLabel(): "still_starting" has the compact label but is not
    // dimmed.
    return status && status->state == QLatin1String("restarting");
}

QString progress(bool update)
{
    return update ? QStringLiteral("Updating\u2026") : QStringLiteral("Restarting\u2026");
}

std::optional<QString> stepLabel(const std::optional<QString>& phase)
{
    if (!phase) return std::nullopt;
    const QString& p = *phase;
    // Both checking phases share one label, so going from one to the other changes no text.
    if (p == QLatin1String("inspect") || p == QLatin1String("preflight")) return QStringLiteral("Checking the session\u2026");
    if (p == QLatin1String("backup")) return QStringLiteral("Backing up the conversation\u2026");
    if (p == QLatin1String("graceful_exit")) return QStringLiteral("Stopping the session\u2026");
    if (p == QLatin1String("relaunch")) return QStringLiteral("Starting it again\u2026");
    if (p == QLatin1String("readiness")) return QStringLiteral("Waiting for it to answer\u2026");
    if (p == QLatin1String("fallback")) return QStringLiteral("Trying again\u2026");
    if (p == QLatin1String("done")) return QStringLiteral("Restarted");
    return std::nullopt;
}

// Overloaded with the `bool` version: a bare string literal would select that one, because a
// pointer converts to `bool` ahead of any class conversion. Pass a QString or an optional.
std::optional<QString> progress(const std::optional<QString>& stage)
{
    if (!stage) return std::nullopt;
    if (*stage == QLatin1String("updating")) return QStringLiteral("Updating\u2026");
    if (*stage == QLatin1String("restarting")) return QStringLiteral("Restarting\u2026");
    if (*stage == QLatin1String("back_online")) return QStringLiteral("Back online");
    return std::nullopt;
}

std::optional<int> clampedPercent(const std::optional<qint64>& percent)
{
    if (!percent) return std::nullopt;
    // Clamped as 64-bit before narrowing: 4294967297 becomes 100, where casting first would leave
    // 1. -5 becomes 0.
    return int(std::clamp<qint64>(*percent, 0, 100));
}

} // namespace tolvane::SessionRestartPresentation
