/*
 * Decodes the server's answer: fromBytes() parses the raw body and hands the value to fromJson(),
 * which reads the members through one ObjectReader.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceUploadResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

ConnectionTraceUploadResponse ConnectionTraceUploadResponse::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    ConnectionTraceUploadResponse response;
    // Without "ok" decoding fails, while an absent "stored" leaves the field unset, which stays
    // distinct from a count of 0.
    response.ok = r.required<bool>(u"ok");
    response.stored = r.optional<qint64>(u"stored");
    response.batchId = r.optional<QString>(u"batchId");
    response.delivered = r.optional<QString>(u"delivered");
    return response;
}

ConnectionTraceUploadResponse ConnectionTraceUploadResponse::fromBytes(const QByteArray& body)
{
    return fromJson(json::parse(body), QString());
}

} // namespace tolvane
