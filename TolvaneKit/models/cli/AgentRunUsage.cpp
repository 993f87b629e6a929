/*
 * Decodes the two token counts, keeping an absent count apart from zero.
 */
#include "TolvaneKit/models/cli/AgentRunUsage.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

AgentRunUsage AgentRunUsage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position: the order must match the field declarations.
    return {r.optional<qint64>(u"outputTokens"), r.optional<qint64>(u"inputTokens")};
}

} // namespace tolvane
