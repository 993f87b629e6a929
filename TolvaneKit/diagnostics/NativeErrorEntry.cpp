/*
 * Converts an error report to and from the JSON form in which it is queued, using the same three
 * member names both ways.
 */
#include "TolvaneKit/diagnostics/NativeErrorEntry.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

NativeErrorEntry NativeErrorEntry::fromJson(const QJsonValue& value, const QString& path)
{
    json::ObjectReader r(value, path);
    return {r.required<QString>(u"kind"), r.required<QString>(u"build"), r.required<QString>(u"detail")};
}

QByteArray NativeErrorEntry::toJsonBytes() const
{
    return json::ObjectWriter().set("kind", kind).set("build", build).set("detail", detail).toOrderedBytes();
}

} // namespace tolvane
