/*
 * Decodes the answer of a headless agent run into a value, where a run that did not succeed is
 * still a record with "ok" false rather than an exception.
 */
#include "TolvaneMac/services/AgentRunResult.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane::FleetAPI {

AgentRunResult::Usage AgentRunResult::Usage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The braces fill the members by position, and all three have the same type, so a swapped
    // order here or in the struct would still compile.
    return {r.optional<qint64>(u"inputTokens"), r.optional<qint64>(u"outputTokens"), r.optional<qint64>(u"cacheReadTokens")};
}

AgentRunResult AgentRunResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AgentRunResult out;
    out.ok = r.required<bool>(u"ok");
    out.machine = r.optional<QString>(u"machine");
    out.text = r.optional<QString>(u"text");
    out.error = r.optional<QString>(u"error");
    out.timedOut = r.optional<bool>(u"timedOut");
    out.usage = r.optional<Usage>(u"usage");
    return out;
}

} // namespace tolvane::FleetAPI
