/*
 * Narrows the CLI catalogue to the ones a session can be handed to, and words the two texts shown
 * while the hand-off runs. The filter and the texts do not depend on each other and keep no state
 * beyond one compiled pattern.
 */
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffTargets.h"

#include <QtCore/QRegularExpression>

namespace tolvane {

namespace SessionHandoffEligibility {

QList<CLIKind> targets(const SessionHandoffSource& source, const QList<CLIKind>& installed)
{
    if (source.cli.rawValue == QLatin1String("openrouter")) return {};
    // Static, so the pattern is compiled once. The anchors make "pid4821" match while "pid" and
    // "pid48a" do not.
    static const QRegularExpression processID(QStringLiteral("^pid[0-9]+$"));
    if (processID.match(source.sessionID).hasMatch()) return {};
    QList<CLIKind> result;
    for (const CLIKind& kind : CLIKind::handoffTargets()) {
        if (kind != source.cli && installed.contains(kind)) result.append(kind);
    }
    return result;
}

} // namespace SessionHandoffEligibility

namespace SessionHandoffProgress {

QString menuLabel()
{
    return QStringLiteral("Handing off\u2026");
}

QString message(const CLIKind& target, const MachineID& machine)
{
    return QStringLiteral("Starting ") + target.displayName() + QStringLiteral(" on ") + machine.displayName() +
           QStringLiteral(" with the recent conversation\u2026 this can take up to a minute. No second session is started.");
}

} // namespace SessionHandoffProgress
} // namespace tolvane
