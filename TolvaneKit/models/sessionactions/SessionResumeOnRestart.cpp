#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionResumeOnRestart SessionResumeOnRestart::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionResumeOnRestart s;
    s.machine = r.optional<QString>(u"machine");
    s.cli = r.optional<QString>(u"cli");
    s.id = r.optional<QString>(u"id");
    s.title = r.optional<QString>(u"title");
    s.cwd = r.optional<QString>(u"cwd");
    s.since = r.optional<QString>(u"since");
    s.enabled = r.optional<bool>(u"enabled");
    s.supported = r.optional<bool>(u"supported");
    if (r.has(u"state")) {
        const QJsonValue v = r.raw(u"state");
        s.state = v.isString() ? ResumeOnRestartStates::fromString(v.toString()) : ResumeOnRestartState::unknown;
    }
    s.paused = r.optional<bool>(u"paused");
    s.pausedReason = r.optional<QString>(u"pausedReason");
    s.pausedAt = r.optional<QString>(u"pausedAt");
    s.lastResumedAt = r.optional<QString>(u"lastResumedAt");
    s.lastError = r.optional<QString>(u"lastError");
    s.attemptsThisBoot = r.optional<qint64>(u"attemptsThisBoot");
    return s;
}

QJsonObject SessionResumeOnRestart::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("cwd"), cwd);
    w.setOptional(QStringLiteral("since"), since);
    w.setOptional(QStringLiteral("enabled"), enabled);
    w.setOptional(QStringLiteral("supported"), supported);
    if (state) w.set(QStringLiteral("state"), ResumeOnRestartStates::toString(*state));
    w.setOptional(QStringLiteral("paused"), paused);
    w.setOptional(QStringLiteral("pausedReason"), pausedReason);
    w.setOptional(QStringLiteral("pausedAt"), pausedAt);
    w.setOptional(QStringLiteral("lastResumedAt"), lastResumedAt);
    w.setOptional(QStringLiteral("lastError"), lastError);
    w.setOptional(QStringLiteral("attemptsThisBoot"), attemptsThisBoot);
    return w.toObject();
}

size_t qHash(const SessionResumeOnRestart& s, size_t seed)
{
    return ValueHash::combine(seed, s.machine, s.cli, s.id, s.title, s.cwd, s.since, s.enabled, s.supported,
                              s.state, s.paused, s.pausedReason, s.pausedAt, s.lastResumedAt, s.lastError,
                              s.attemptsThisBoot);
}

} // namespace tolvane
