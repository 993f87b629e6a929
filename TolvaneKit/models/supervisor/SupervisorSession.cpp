/*
 * Reads, writes and hashes the triple that names one session. Reading throws on a missing member,
 * and the hash covers the same three fields as the equality.
 */
#include "TolvaneKit/models/supervisor/SupervisorSession.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SupervisorSession SupervisorSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Presence is checked by hand because MachineID::fromJson accepts values that are not text: a
    // null machine passes, a missing one must not.
    if (!r.contains(u"machine")) throw JsonError(r.pathOf(u"machine"), QStringLiteral("missing"));
    SupervisorSession session;
    session.machine = MachineID::fromJson(r.raw(u"machine"), r.pathOf(u"machine"));
    session.cli = r.required<CLIKind>(u"cli");
    session.id = r.required<QString>(u"id");
    return session;
}

QJsonObject SupervisorSession::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine.rawValue}, {QStringLiteral("cli"), cli.rawValue}, {QStringLiteral("id"), id}};
}

json::ObjectWriter SupervisorSession::writer() const
{
    // QJsonObject sorts its keys, so request bodies that need machine, cli, id in this order nest
    // this writer instead of toJson.
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine.rawValue).set(QStringLiteral("cli"), cli.rawValue).set(QStringLiteral("id"), id);
    return w;
}

size_t qHash(const SupervisorSession& session, size_t seed) noexcept
{
    // A field added to the struct enters the defaulted equality by itself but must be added here
    // by hand.
    return qHashMulti(seed, session.machine.rawValue, session.cli.rawValue, session.id);
}

} // namespace tolvane
