/*
 * Reads one session's continuity record from JSON into a plain value and derives a text key that
 * names the session. `fromJson` takes the fields through one `ObjectReader` and hands the state
 * text to `State::fromString`. `ContinuityStatusIndex::build` later uses the key to find a row by
 * its position.
 */
#include "TolvaneKit/models/continuity/ContinuitySessionState.h"

#include "TolvaneKit/core/Json.h"


namespace tolvane {

ContinuitySessionState::State ContinuitySessionState::State::fromString(const QString& raw)
{
    if (raw == QLatin1String("reconnecting")) return {Kind::reconnecting, {}};
    if (raw == QLatin1String("restored")) return {Kind::restored, {}};
    if (raw == QLatin1String("failed")) return {Kind::failed, {}};
    if (raw == QLatin1String("update_pending")) return {Kind::updatePending, {}};
    if (raw == QLatin1String("updated")) return {Kind::updated, {}};
    // The raw text is kept for this kind alone, so two unknown states are equal only when their
    // texts match exactly.
    return {Kind::other, raw};
}

ContinuitySessionState ContinuitySessionState::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ContinuitySessionState s;
    s.machine = r.required<QString>(u"machine");
    s.cli = r.required<QString>(u"cli");
    s.id = r.required<QString>(u"id");
    s.title = r.optional<QString>(u"title");
    s.type = SessionTypes::tolerant(r, u"type");
    s.state = State::fromString(r.required<QString>(u"state"));
    s.reason = r.optional<QString>(u"reason");
    s.reasonText = r.optional<QString>(u"reasonText");
    s.startFresh = r.value<bool>(u"startFresh", false);
    s.cwd = r.optional<QString>(u"cwd");
    s.eventId = r.optional<QString>(u"eventId");
    s.detail = r.optional<QString>(u"detail");
    s.queueState = r.optional<QString>(u"queueState");
    s.waitReason = r.optional<QString>(u"waitReason");
    s.manualQueued = r.value<bool>(u"manualQueued", false);
    s.fromVersion = r.optional<QString>(u"fromVersion");
    s.toVersion = r.optional<QString>(u"toVersion");
    // Stays optional so that an absent "auto" differs from false, a difference `startFresh` and
    // `manualQueued` do not keep.
    s.autoUpdate = r.optional<bool>(u"auto");
    return s;
}

ContinuitySessionState ContinuitySessionState::make(Kind kind, std::optional<QString> queueState, bool manualQueued)
{
    ContinuitySessionState s;
    s.machine = QStringLiteral("server");
    s.cli = QStringLiteral("claude");
    s.id = QStringLiteral("s1");
    // Gives the same value as `State::fromString("other")`, so a fixture compares equal to a
    // parsed record.
    s.state = {kind, kind == Kind::other ? QStringLiteral("other") : QString()};
    s.queueState = std::move(queueState);
    s.manualQueued = manualQueued;
    return s;
}

QString ContinuitySessionState::key() const
{
    // Keys stay distinct only while the fields hold no '|': "a|b" with "c" joins to the same text
    // as "a" with "b|c".
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

} // namespace tolvane
