/*
 * Decodes the answer of a one-shot agent run and leaves the nested token usage to that type's own
 * decoder.
 */
#include "TolvaneKit/models/cli/AgentRunResult.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

AgentRunResult AgentRunResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AgentRunResult result;
    // A false value here is still a decoded answer, not a decoding failure.
    result.ok = r.required<bool>(u"ok");
    result.machine = r.optional<QString>(u"machine");
    result.text = r.optional<QString>(u"text");
    result.error = r.optional<QString>(u"error");
    result.usage = r.optional<AgentRunUsage>(u"usage");
    result.elapsedMs = r.optional<qint64>(u"elapsedMs");
    return result;
}

} // namespace tolvane
