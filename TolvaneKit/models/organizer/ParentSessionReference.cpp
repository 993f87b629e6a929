#include "TolvaneKit/models/organizer/ParentSessionReference.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

ParentSessionReference ParentSessionReference::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ParentSessionReference p;
    p.machine = r.optional<QString>(u"machine");
    p.cli = r.required<QString>(u"cli");
    p.id = r.required<QString>(u"id");
    if (p.machine) SessionKeys::checkKeyPart(*p.machine, r.pathOf(u"machine"));
    SessionKeys::checkKeyPart(p.cli, r.pathOf(u"cli"));
    return p;
}

QString ParentSessionReference::sessionKey() const
{
    return SessionKeys::identityKey(machine.value_or(QString(SessionKeys::serverMachine)), cli, id);
}

bool ParentSessionReference::isKnown() const
{
    return !id.isEmpty() && id != QLatin1String("unknown");
}

QString ParentSessionReference::displayLabel() const
{
    if (!isKnown()) return QStringLiteral("Parent unknown");
    return QStringLiteral("Parent ") + sessionKey();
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
