#include "TolvaneKit/models/organizer/ParentSessionReference.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

ParentSessionReference ParentSessionReference::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ParentSessionReference p;
    p.machine = r.optional<QString>(u"machine");
    p.cli = r.required<QString>(u"cli");
    p.id = r.required<QString>(u"id");
    return p;
}

QJsonObject ParentSessionReference::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    return w.toObject();
}

size_t qHash(const ParentSessionReference& p, size_t seed)
{
    return ValueHash::combine(seed, p.machine, p.cli, p.id);
}

} // namespace tolvane
