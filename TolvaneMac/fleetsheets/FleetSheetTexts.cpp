/*
 * Turns run and update results into the wording and symbols the Fleet sheets show. The functions
 * keep no state and depend on their arguments alone, so a redraw may call them repeatedly. Unknown
 * status strings still get an answer: updateLook() gives them the red warning look, and
 * versionLine() falls back to the detail or the status itself.
 */
#include "TolvaneMac/fleetsheets/FleetSheetTexts.h"

#include <QtCore/QStringList>

namespace tolvane::FleetSheetTexts {

QString agentMeta(const FleetAPI::AgentRunResult& result, qint64 seconds)
{
    // Machine "mini", 12 seconds, 340 output tokens and a time-out give "mini · 12s · 340 out tok
    // · timed out". The seconds appear whatever else is absent.
    QStringList parts;
    const QString machine = result.machine.value_or(QString());
    if (!machine.isEmpty()) parts.append(machine);
    parts.append(QString::number(seconds) + QLatin1Char('s'));
    if (result.usage && result.usage->outputTokens && *result.usage->outputTokens > 0)
        parts.append(QString::number(*result.usage->outputTokens) + QStringLiteral(" out tok"));
    if (result.timedOut.value_or(false)) parts.append(QStringLiteral("timed out"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString agentBody(const FleetAPI::AgentRunResult& result)
{
    // A run that is ok ignores the error field. A failed run with an error set, even an empty one,
    // returns it before looking at the text.
    if (result.ok) {
        if (result.text && !result.text->isEmpty()) return *result.text;
        return QStringLiteral("(no text returned)");
    }
    if (result.error) return *result.error;
    if (result.text) return *result.text;
    return QStringLiteral("failed");
}

QString runningLine(const QString& machine, qint64 seconds)
{
    return QStringLiteral("Running on ") + machine + QStringLiteral("\u2026 ") + QString::number(seconds) + QLatin1Char('s');
}

UpdateRowLook updateLook(const QString& status)
{
    if (status == QLatin1String("updated")) return {QStringLiteral("arrow.down.circle.fill"), UpdateTone::blue};
    if (status == QLatin1String("latest") || status == QLatin1String("current"))
        return {QStringLiteral("checkmark.circle.fill"), UpdateTone::green};
    if (status == QLatin1String("missing")) return {QStringLiteral("minus.circle"), UpdateTone::secondary};
    return {QStringLiteral("exclamationmark.triangle.fill"), UpdateTone::red};
}

QString versionLine(const CLIUpdateResult& result)
{
    const QString before = result.before.value_or(QStringLiteral("?"));
    const QString after = result.after.value_or(QStringLiteral("?"));
    if (result.status == QLatin1String("updated")) return before + QStringLiteral(" \u2192 ") + after;
    if (result.status == QLatin1String("latest") || result.status == QLatin1String("current"))
        return QStringLiteral("already current (") + after + QLatin1Char(')');
    return result.detail.value_or(result.status);
}

QString machineWaitLine(const QString& state)
{
    if (state == QLatin1String("running")) return QStringLiteral("Updating\u2026");
    if (state == QLatin1String("waiting")) return QStringLiteral("Waiting\u2026");
    return QStringLiteral("No results received");
}

QString summarySymbol(bool hasFailures, bool running)
{
    // Failures win over running, so a failure shows while other work is still going on.
    if (hasFailures) return QStringLiteral("exclamationmark.triangle.fill");
    if (running) return QStringLiteral("arrow.triangle.2.circlepath");
    return QStringLiteral("checkmark.circle.fill");
}

qint64 roundedSeconds(qint64 milliseconds)
{
    // Working on the magnitude rounds halves away from zero: 1499 gives 1, 1500 gives 2 and -1500
    // gives -2, where adding 500 to the signed value would give -1.
    const qint64 sign = milliseconds < 0 ? -1 : 1;
    const qint64 magnitude = milliseconds < 0 ? -milliseconds : milliseconds;
    return sign * ((magnitude + 500) / 1000);
}

} // namespace tolvane::FleetSheetTexts
