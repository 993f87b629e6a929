/*
 * Decodes one reading of the live output. Only available and source are required; the other fields
 * stay absent when not sent, so a missing flag can be told from false.
 */
#include "TolvaneKit/models/chat/SessionLiveOutput.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionLiveOutput SessionLiveOutput::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionLiveOutput o;
    o.available = r.required<bool>(u"available");
    o.source = r.required<QString>(u"source");
    o.text = r.optional<QString>(u"text");
    o.complete = r.optional<bool>(u"complete");
    o.label = r.optional<QString>(u"label");
    o.truncated = r.optional<bool>(u"truncated");
    o.historyAvailable = r.optional<bool>(u"historyAvailable");
    return o;
}

} // namespace tolvane
