/*
 * Reads an update job from JSON, writes it back and condenses it into one line of text. The
 * summary asks for the running state first, then for failures, and only then counts statuses over
 * the flattened results of the machines. Nothing is cached, so each call walks the current
 * machines again.
 */
#include "TolvaneKit/models/cli/CLIUpdateOperation.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

namespace {

QString countOfCLIs(qsizetype n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" CLI") : QStringLiteral(" CLIs"));
}

} // namespace

bool CLIUpdateOperation::isRunning() const
{
    return state == QLatin1String("running");
}

QList<CLIUpdateResult> CLIUpdateOperation::results() const
{
    QList<CLIUpdateResult> all;
    for (const CLIUpdateMachine& machine : machines) all.append(machine.results);
    return all;
}

bool CLIUpdateOperation::hasFailures() const
{
    // The job state alone is enough, even when no machine or result carries a failure.
    if (state == QLatin1String("complete_with_errors")) return true;
    for (const CLIUpdateMachine& machine : machines) {
        if (machine.error) return true;
        for (const CLIUpdateResult& result : machine.results)
            if (result.status == QLatin1String("failed")) return true;
    }
    return false;
}

QString CLIUpdateOperation::summary() const
{
    // Running comes before failures: a job with one failed result still reads as updating until
    // its state changes.
    if (isRunning()) return QStringLiteral("Updating CLIs\u2026");
    if (hasFailures()) return QStringLiteral("Update finished with errors");
    const QList<CLIUpdateResult> all = results();
    // An empty list must leave here, because the loop below would keep allCurrent true and report
    // everything as up to date.
    if (all.isEmpty()) return QStringLiteral("No update results received");

    qsizetype updated = 0;
    qsizetype missing = 0;
    bool allCurrent = true;
    for (const CLIUpdateResult& result : all) {
        if (result.status == QLatin1String("updated")) ++updated;
        else if (result.status == QLatin1String("missing")) ++missing;
        // Any other word clears the flag, "unsupported" included, so a job of "latest" and
        // "unsupported" ends as plain "Update complete".
        if (result.status != QLatin1String("latest") && result.status != QLatin1String("current"))
            allCurrent = false;
    }
    // Counts are per result, not per distinct CLI: the same CLI updated on two machines gives "2
    // CLIs updated". The statuses updated, missing, missing, latest give "1 CLI updated · 2 not
    // installed".
    if (updated >= 1) {
        QString text = countOfCLIs(updated) + QStringLiteral(" updated");
        if (missing >= 1) text += QStringLiteral(" \u00B7 ") + QString::number(missing) + QStringLiteral(" not installed");
        return text;
    }
    if (missing >= 1) return QStringLiteral("Update complete \u00B7 ") + countOfCLIs(missing) + QStringLiteral(" not installed");
    if (allCurrent) return QStringLiteral("Everything already up to date");
    return QStringLiteral("Update complete");
}

CLIUpdateOperation CLIUpdateOperation::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLIUpdateOperation operation;
    operation.id = r.required<QString>(u"id");
    operation.state = r.required<QString>(u"state");
    operation.startedAt = r.required<QString>(u"startedAt");
    operation.completedAt = r.optional<QString>(u"completedAt");
    operation.machines = r.required<QList<CLIUpdateMachine>>(u"machines");
    return operation;
}

QJsonObject CLIUpdateOperation::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("state"), state);
    w.set(QStringLiteral("startedAt"), startedAt);
    w.setOptional(QStringLiteral("completedAt"), completedAt);
    w.set(QStringLiteral("machines"), json::ObjectWriter::encode(machines));
    return w.toObject();
}

} // namespace tolvane
