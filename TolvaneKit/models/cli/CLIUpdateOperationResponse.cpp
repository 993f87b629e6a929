/*
 * Pairs an update job with the server's "ok" flag and leaves the job itself to CLIUpdateOperation.
 * A false flag is carried as data and does not fail decoding.
 */
#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

CLIUpdateOperationResponse CLIUpdateOperationResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<bool>(u"ok"), r.required<CLIUpdateOperation>(u"operation")};
}

QJsonObject CLIUpdateOperationResponse::toJson() const
{
    return QJsonObject{{QStringLiteral("ok"), ok}, {QStringLiteral("operation"), operation.toJson()}};
}

} // namespace tolvane
