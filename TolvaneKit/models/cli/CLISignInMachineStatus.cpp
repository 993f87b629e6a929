#include "TolvaneKit/models/cli/CLISignInMachineStatus.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonMaps.h"

namespace tolvane {

namespace {

std::optional<QMap<QString, CLISignInStatus>> statusMap(const json::ObjectReader& r, QStringView key)
{
    const QJsonValue v = r.raw(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    try {
        return JsonMaps::decode<CLISignInStatus>(v, r.pathOf(key));
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

CLISignInMachineStatus::Cached CLISignInMachineStatus::Cached::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {statusMap(r, u"clis")};
}

CLISignInMachineStatus CLISignInMachineStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLISignInMachineStatus status;
    status.ok = r.value<bool>(u"ok", true); // a success flag of another type must not read as success
    status.reason = r.tolerant<std::optional<QString>>(u"reason", std::nullopt);
    status.refreshing = r.tolerant<bool>(u"refreshing", false);
    const std::optional<QMap<QString, CLISignInStatus>> live = statusMap(r, u"clis");
    if (live && !live->isEmpty()) {
        status.clis = *live;
    } else {
        const std::optional<Cached> cached = r.tolerant<std::optional<Cached>>(u"cached", std::nullopt);
        if (cached && cached->clis) status.clis = *cached->clis;
    }
    return status;
}

} // namespace tolvane
