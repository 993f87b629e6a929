/*
 * Converts a stored hand-off to and from JSON; its key is spelled "requestID", unlike the
 * "requestId" of the hand-off request and answer bodies.
 */
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffOperation.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionHandoffOperation SessionHandoffOperation::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"requestID"), r.required<CLIKind>(u"target")};
}

QJsonObject SessionHandoffOperation::toJson() const
{
    return QJsonObject{{QStringLiteral("requestID"), requestID}, {QStringLiteral("target"), target.toJson()}};
}

} // namespace tolvane
