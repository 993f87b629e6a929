/*
 * Reads a whole diagnostics report, strict about its frame but forgiving about single machines.
 */
#include "TolvaneKit/models/machines/RemoteConnectionDiagnosticsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

RemoteConnectionDiagnosticsResponse RemoteConnectionDiagnosticsResponse::fromJson(const QJsonValue& value,
                                                                                  const QString& path)
{
    const json::ObjectReader r(value, path);
    RemoteConnectionDiagnosticsResponse response;
    response.ok = r.required<bool>(u"ok");
    response.generatedAt = r.required<QString>(u"generatedAt");
    // Confines a strict entry's failure to that entry: if one of three machines lacks "label", the
    // other two remain.
    response.machines = r.lossyList<RemoteConnectionDiagnostic>(u"machines");
    response.note = r.tolerant<std::optional<QString>>(u"note", std::nullopt);
    return response;
}

} // namespace tolvane
