/*
 * Turns a JSON object into the three texts that name a session and back, and derives from them the
 * row key and the hash by which such a session is looked up. A read fails on a missing cli or id.
 */
#include "TolvaneKit/models/organizer/SessionTagIdentity.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionTagIdentity SessionTagIdentity::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTagIdentity identity;
    identity.machine = r.value<QString>(u"machine", QString(SessionKeys::serverMachine));
    identity.cli = r.required<QString>(u"cli");
    identity.id = r.required<QString>(u"id");
    // The id is not checked: it comes last in the key, so in "a|b|c|d" the first two bars still
    // split machine, cli and id.
    SessionKeys::checkKeyPart(identity.machine, r.pathOf(u"machine"));
    SessionKeys::checkKeyPart(identity.cli, r.pathOf(u"cli"));
    return identity;
}

QJsonObject SessionTagIdentity::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

QString SessionTagIdentity::rowKey() const
{
    return SessionKeys::identityKey(machine, cli, id);
}

size_t qHash(const SessionTagIdentity& identity, size_t seed)
{
    return ValueHash::combine(seed, identity.machine, identity.cli, identity.id);
}

} // namespace tolvane
