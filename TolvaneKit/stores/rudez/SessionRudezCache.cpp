/*
 * Lets a summary set earlier in this process override the one a caller brings along, one hash
 * entry per session.
 */
#include "TolvaneKit/stores/rudez/SessionRudezCache.h"

namespace tolvane {

std::optional<SessionRudezSummary> SessionRudezCache::rudez(const SessionTagIdentity& session,
                                                            const std::optional<SessionRudezSummary>& fallback) const
{
    const auto it = m_known.constFind(session);
    if (it != m_known.constEnd()) return *it;
    return fallback;
}

void SessionRudezCache::set(const std::optional<SessionRudezSummary>& summary, const SessionTagIdentity& session)
{
    // A none must still occupy an entry, otherwise the lookup would go back to the caller's
    // fallback.
    m_known.insert(session, summary.value_or(SessionRudezSummary{}));
    Q_EMIT changed();
}

} // namespace tolvane
