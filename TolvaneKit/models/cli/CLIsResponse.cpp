/*
 * Converts the CLI list of one machine from and to JSON, leaving the entries to CLIInfo.
 */
#include "TolvaneKit/models/cli/CLIsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

CLIsResponse CLIsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLIsResponse response;
    response.ok = r.required<bool>(u"ok");
    response.clis = r.required<QList<CLIInfo>>(u"clis");
    // Absence is not remembered: an answer without "pending" is written back by toJson() with an
    // explicit false.
    response.pending = r.value<bool>(u"pending", false);
    return response;
}

QJsonObject CLIsResponse::toJson() const
{
    QJsonArray list;
    for (const CLIInfo& info : clis) list.append(info.toJson());
    return QJsonObject{{QStringLiteral("ok"), ok},
                       {QStringLiteral("clis"), list},
                       {QStringLiteral("pending"), pending}};
}

} // namespace tolvane
