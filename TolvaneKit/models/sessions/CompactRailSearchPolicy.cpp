/*
 * Two stateless rules for the rail: the answer of isCompact is the first argument hidesHeader
 * expects.
 */
#include "TolvaneKit/models/sessions/CompactRailSearchPolicy.h"

namespace tolvane::CompactRailSearchPolicy {

bool isCompact(bool phone, std::optional<double> railWidth)
{
    if (phone) return true;
    // A missing width counts as not compact; 420 is compact, 420.5 is not.
    return railWidth && *railWidth <= compactWidth;
}

bool hidesHeader(bool isCompact, bool focused, const QString& query)
{
    if (!isCompact) return false;
    if (focused) return true;
    return !query.trimmed().isEmpty();
}

} // namespace tolvane::CompactRailSearchPolicy
