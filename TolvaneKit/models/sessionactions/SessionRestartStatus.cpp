/*
 * Reads, writes and hashes the restart state of a session row, keeping the state text as sent so
 * that an unfamiliar one survives a round trip.
 */
#include "TolvaneKit/models/sessionactions/SessionRestartStatus.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionRestartStatus SessionRestartStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position: `state` and `since` are both QString, so swapping them would still
    // compile.
    return SessionRestartStatus{r.required<QString>(u"state"), r.required<QString>(u"since"),
                                r.optional<QString>(u"reason")};
}

QJsonObject SessionRestartStatus::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("state"), state);
    w.set(QStringLiteral("since"), since);
    w.setOptional(QStringLiteral("reason"), reason);
    return w.toObject();
}

size_t qHash(const SessionRestartStatus& s, size_t seed)
{
    return ValueHash::combine(seed, s.state, s.since, s.reason);
}

} // namespace tolvane
