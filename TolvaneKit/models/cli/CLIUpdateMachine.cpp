/*
 * Converts one machine of an update job from and to JSON, leaving the nested results to the
 * conversions of CLIUpdateResult.
 */
#include "TolvaneKit/models/cli/CLIUpdateMachine.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

CLIUpdateMachine CLIUpdateMachine::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLIUpdateMachine machine;
    machine.key = r.required<QString>(u"key");
    machine.machine = r.required<QString>(u"machine");
    machine.state = r.required<QString>(u"state");
    // Absence has to survive decoding: CLIUpdateOperation::hasFailures() tests only whether an
    // error is present, so turning a missing one into "" would mark the machine as failed.
    machine.error = r.optional<QString>(u"error");
    machine.results = r.required<QList<CLIUpdateResult>>(u"results");
    return machine;
}

QJsonObject CLIUpdateMachine::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("key"), key);
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("state"), state);
    w.setOptional(QStringLiteral("error"), error);
    w.set(QStringLiteral("results"), json::ObjectWriter::encode(results));
    return w.toObject();
}

} // namespace tolvane
