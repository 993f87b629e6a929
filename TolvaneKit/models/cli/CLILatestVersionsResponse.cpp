/*
 * Decodes the newest versions of all CLI kinds into a map of entries.
 */
#include "TolvaneKit/models/cli/CLILatestVersionsResponse.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonMaps.h"

namespace tolvane {

CLILatestVersionsResponse CLILatestVersionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLILatestVersionsResponse response;
    response.ok = r.optional<bool>(u"ok");
    // The key path goes along so that an error can name the entry that failed.
    if (r.has(u"clis")) response.clis = JsonMaps::decode<CLILatestEntry>(r.raw(u"clis"), r.pathOf(u"clis"));
    return response;
}

} // namespace tolvane
