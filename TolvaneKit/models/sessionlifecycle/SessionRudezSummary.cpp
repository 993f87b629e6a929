#include "TolvaneKit/models/sessionlifecycle/SessionRudezSummary.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionRudezSummary SessionRudezSummary::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionRudezSummary{r.optional<QString>(u"machine"), r.optional<QString>(u"cli"),
                               r.optional<QString>(u"id"),      r.optional<QString>(u"title"),
                               r.optional<QString>(u"model"),   r.optional<QString>(u"cliLabel"),
                               r.optional<QString>(u"modelLabel")};
}

QJsonObject SessionRudezSummary::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("model"), model);
    w.setOptional(QStringLiteral("cliLabel"), cliLabel);
    w.setOptional(QStringLiteral("modelLabel"), modelLabel);
    return w.toObject();
}

size_t qHash(const SessionRudezSummary& s, size_t seed)
{
    return ValueHash::combine(seed, s.machine, s.cli, s.id, s.title, s.model, s.cliLabel, s.modelLabel);
}

} // namespace tolvane
