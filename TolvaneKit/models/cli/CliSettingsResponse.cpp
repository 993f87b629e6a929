/*
 * Decodes the fleet's CLI settings member by member, keeping what the server left out
 * distinguishable from what it sent empty.
 */
#include "TolvaneKit/models/cli/CliSettingsResponse.h"

#include "TolvaneKit/core/JsonMaps.h"

namespace tolvane {

namespace {

// Without the member the result is no map at all; a present "{}" gives an empty map.
std::optional<QMap<QString, QString>> optionalTextMap(const json::ObjectReader& r, QStringView key)
{
    if (!r.has(key)) return std::nullopt;
    return JsonMaps::decode<QString>(r.raw(key), r.pathOf(key));
}

} // namespace

CliSettingsResponse CliSettingsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CliSettingsResponse response;
    response.ok = r.required<bool>(u"ok");
    response.user = r.optional<QString>(u"user");
    // Fetched as a raw value first, so a missing member fails in the reader and the map decoder
    // then gets the member's own path.
    response.settings = JsonMaps::decode<QString>(r.required<QJsonValue>(u"settings"), r.pathOf(u"settings"));
    response.importPreexisting = r.optional<bool>(u"importPreexisting");
    response.reconnectOnRestart = r.optional<bool>(u"reconnectOnRestart");
    // The guard keeps an absent window unset instead of storing whatever the conversion makes of
    // it.
    if (r.has(u"reopenWindowDays")) response.reopenWindowDays = reopenWindowFromJson(r.raw(u"reopenWindowDays"));
    response.cliAutoUpdate = r.optional<CliAutoUpdate>(u"cliAutoUpdate");
    response.resumeArgs = optionalTextMap(r, u"resumeArgs");
    response.dozozaziviz = r.optional<DozozazivizSettings>(u"dozozaziviz");
    response.models = optionalTextMap(r, u"models");
    return response;
}

} // namespace tolvane
