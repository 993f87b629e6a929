/*
 * Limits how often each known error kind is reported by keeping the time of its last admitted
 * report.
 */
#include "TolvaneKit/models/pages/PageVaultErrorThrottle.h"

namespace tolvane {

bool PageVaultErrorThrottle::isReportedKind(const QString& kind)
{
    return kind == QLatin1String("entry_ticket_failed") || kind == QLatin1String("entry_navigation_failed") ||
           kind == QLatin1String("entry_save_failed");
}

bool PageVaultErrorThrottle::admit(const QString& kind, qint64 nowMs)
{
    if (!isReportedKind(kind)) return false;
    const auto last = lastReportedMs.constFind(kind);
    // Refused calls leave the stored time alone: after a report at 0, 59,999 is refused and 60,000
    // admitted.
    if (last != lastReportedMs.constEnd() && nowMs - *last < periodMs) return false;
    lastReportedMs.insert(kind, nowMs);
    return true;
}

} // namespace tolvane
