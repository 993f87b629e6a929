/*
 * Builds the RUDEZ line of a session's action list, or nothing when the session is not a main one.
 */
#include "TolvaneKit/models/sessionactions/SessionRudezRowInfo.h"

namespace tolvane {

std::optional<SessionRudezRowInfo> SessionRudezRowInfo::make(std::optional<SessionType> type,
                                                             const std::optional<SessionRudezSummary>& rudez)
{
    // An empty `type` is unequal to main as well, so untyped sessions end here.
    if (type != SessionType::main) return std::nullopt;
    if (!rudez || !rudez->hasLink()) return SessionRudezRowInfo{QStringLiteral("RUDEZ: None"), std::nullopt};
    const QString name = (rudez->title && !rudez->title->isEmpty()) ? *rudez->title : rudez->id.value_or(QString());
    return SessionRudezRowInfo{QStringLiteral("RUDEZ: ") + name, rudez->caption()};
}

} // namespace tolvane
